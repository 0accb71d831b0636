// zxbrains DATADIR FIELD LINEUP [TICKS] [PLAYER...] [--trace N] [--map OUT.bmp]
// zxbrains DATADIR --table [TICKS] [--short] [--check]
//
// Plays computer players headless in the sandbox world on FIELD (a file of
// DATADIR\Fields): the ball and the skates of LINEUP for TICKS ticks
// (default 18000, five minutes) through the game's own tick on a driven
// clock, firing the chatter each frame. The line-ups: "solo" (two solo
// brains, linked), "pair" (lead and support against lead and support),
// "trio" (captain and two supports a side), and "human-solo", "human-pair",
// "human-trio" (the local human skate, driven by the sandbox autopilot, with
// its computer teammates against all-computer opponents). PLAYER names the
// computer players' files in start order, team 1 first (the defaults are the
// table's first row of the line-up; the human is Player1.ply). Prints per
// match the goals per team, the possession share per team and per skate, the
// possession changes, completed passes per team, role swaps, each skate's
// shots and completed/aimed passes, the chatter lines said, the longest time
// a skate was stuck (thrusting while it moved less than 50.0 in five
// seconds), upside down or holding the ball, and each brain's time per
// state. --trace N prints every N ticks each skate's state, position,
// has-ball count and ball-action word; --map draws a top view with the
// tracks. --table plays a fixed set of matches (every line-up on both fields,
// all eight computer players), one line each and the totals; --short plays
// its first four; --check fails (exit 3) when a match breaks the limits of a
// game. No player file is written back.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/log.h"
#include "tools/brains/match_runner.h"

namespace {

struct TableRow {
    const char* field;
    Lineup lineup;
    std::vector<std::string> team1;
    std::vector<std::string> team2;
};

// Every line-up on both fields, every computer player at both ends.
const TableRow kTable[] = {
    {"ice.fld", LINEUP_SOLO, {"Rookie.ply"}, {"Blocker.ply"}},
    {"meadow.fld", LINEUP_SOLO, {"Sniper.ply"}, {"Dasher.ply"}},
    {"ice.fld", LINEUP_HUMAN_SOLO, {"Player1.ply"}, {"Veteran.ply"}},
    {"meadow.fld", LINEUP_SOLO, {"Trickster.ply"}, {"Ace.ply"}},
    {"ice.fld", LINEUP_SOLO, {"Wall.ply"}, {"Veteran.ply"}},
    {"meadow.fld", LINEUP_SOLO, {"Blocker.ply"}, {"Rookie.ply"}},
    {"ice.fld", LINEUP_SOLO, {"Dasher.ply"}, {"Sniper.ply"}},
    {"meadow.fld", LINEUP_SOLO, {"Ace.ply"}, {"Trickster.ply"}},
    {"meadow.fld", LINEUP_HUMAN_SOLO, {"Player1.ply"}, {"Wall.ply"}},
    {"ice.fld", LINEUP_SOLO, {"Veteran.ply"}, {"Dasher.ply"}},
    {"ice.fld", LINEUP_PAIR, {"Dasher.ply", "Blocker.ply"}, {"Wall.ply", "Veteran.ply"}},
    {"meadow.fld", LINEUP_PAIR, {"Veteran.ply", "Wall.ply"}, {"Trickster.ply", "Ace.ply"}},
    {"ice.fld", LINEUP_TRIO, {"Ace.ply", "Trickster.ply", "Veteran.ply"}, {"Dasher.ply", "Wall.ply", "Sniper.ply"}},
    {"meadow.fld", LINEUP_TRIO, {"Ace.ply", "Blocker.ply", "Wall.ply"}, {"Veteran.ply", "Trickster.ply", "Dasher.ply"}},
    {"ice.fld", LINEUP_HUMAN_PAIR, {"Player1.ply", "Veteran.ply"}, {"Trickster.ply", "Wall.ply"}},
    {"meadow.fld", LINEUP_HUMAN_PAIR, {"Player1.ply", "Ace.ply"}, {"Sniper.ply", "Blocker.ply"}},
    {"ice.fld", LINEUP_HUMAN_TRIO, {"Player1.ply", "Dasher.ply", "Rookie.ply"},
     {"Trickster.ply", "Blocker.ply", "Sniper.ply"}},
    {"meadow.fld", LINEUP_HUMAN_TRIO, {"Player1.ply", "Blocker.ply", "Rookie.ply"},
     {"Wall.ply", "Trickster.ply", "Sniper.ply"}},
};
const size_t kShortRows = 4;

// The default players of a line-up run alone: the first row of it.
const TableRow* FirstRow(Lineup lineup) {
    for (const TableRow& row : kTable) {
        if (row.lineup == lineup) return &row;
    }
    return nullptr;
}

int Usage() {
    fprintf(stderr,
            "usage: zxbrains DATADIR FIELD LINEUP [TICKS] [PLAYER...] [--trace N] [--map OUT.bmp]\n"
            "       zxbrains DATADIR --table [TICKS] [--short] [--check]\n");
    return 2;
}

bool ParseTicks(const char* text, uint32_t* ticks) {
    char* end = nullptr;
    const long v = strtol(text, &end, 10);
    if (!end || *end || v < 1 || v > 10 * 60 * 60 * 60) return false;
    *ticks = uint32_t(v);
    return true;
}

int RunTable(const std::string& dataDir, uint32_t ticks, bool shortTable, bool check) {
    const size_t rows = shortTable ? kShortRows : sizeof kTable / sizeof kTable[0];
    uint32_t goals[2] = {0, 0}, changes = 0, failures = 0, swaps = 0;
    int32_t completed = 0;
    uint64_t held = 0, played = 0;
    uint32_t longestStuck = 0, longestHold = 0;
    for (size_t i = 0; i < rows; ++i) {
        MatchSpec plan;
        plan.field = kTable[i].field;
        plan.lineup = kTable[i].lineup;
        plan.team1 = kTable[i].team1;
        plan.team2 = kTable[i].team2;
        plan.ticks = ticks;
        MatchFigures f;
        if (!RunMatch(dataDir, plan, &f)) return 1;
        const PlayCriteria c = CheckPlay(plan, f);
        printf("%s%s%s\n", MatchLine(plan, f).c_str(), c.failed ? "  FAILS: " : "", c.why.c_str());
        fflush(stdout);
        failures += c.failed ? 1 : 0;
        goals[0] += f.score[0];
        goals[1] += f.score[1];
        changes += f.changes;
        swaps += f.swaps;
        completed += TeamPassesMade(f, 1) + TeamPassesMade(f, 2);
        held += f.heldTicks;
        played += f.ticks;
        for (const SkateFigures& s : f.skates) {
            if (s.longestStuck > longestStuck) longestStuck = s.longestStuck;
            if (s.longestHold > longestHold) longestHold = s.longestHold;
        }
    }
    printf("totals: %zu matches, goals %u:%u, ball held %.0f%%, changes %u, completed passes %d, role swaps %u, "
           "longest stuck %.1fs, longest hold %.1fs, %u failing\n",
           rows, goals[0], goals[1], played ? 100.0 * held / played : 0.0, changes, completed, swaps,
           longestStuck / 60.0, longestHold / 60.0, failures);
    return check && failures ? 3 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    MatchSpec plan;
    bool table = false, shortTable = false, check = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--trace" && i + 1 < argc) {
            if (!ParseTicks(argv[++i], &plan.traceEvery)) return Usage();
        } else if (a == "--map" && i + 1 < argc) {
            plan.mapFile = std::filesystem::absolute(argv[++i]).string();
        } else if (a == "--table") {
            table = true;
        } else if (a == "--short") {
            shortTable = true;
        } else if (a == "--check") {
            check = true;
        } else if (a.rfind("--", 0) == 0) {
            return Usage();
        } else {
            args.push_back(a);
        }
    }
    if (args.empty()) return Usage();
    std::error_code failed;
    const std::string dataDir = std::filesystem::absolute(args[0], failed).string();
    if (failed) return Usage();
    // The debug log lands in the data folder, where the game writes it.
    std::filesystem::current_path(dataDir, failed);
    if (failed) {
        fprintf(stderr, "zxbrains: no folder %s\n", dataDir.c_str());
        return 1;
    }
    OpenDebugLog("zintrix.log");
    int result = 0;
    if (table) {
        uint32_t ticks = 18000;
        if (args.size() > 2 || (args.size() == 2 && !ParseTicks(args[1].c_str(), &ticks))) return Usage();
        result = RunTable(dataDir, ticks, shortTable, check);
    } else {
        if (args.size() < 3 || !ParseLineup(args[2].c_str(), &plan.lineup)) return Usage();
        plan.field = args[1];
        size_t next = 3;
        if (args.size() > next && ParseTicks(args[next].c_str(), &plan.ticks)) ++next;
        // Player files after the ticks replace the defaults in start order,
        // team 1 first; the human's (team 1's first in a human- line-up)
        // is always Player1.ply.
        const TableRow* row = FirstRow(plan.lineup);
        plan.team1 = row->team1;
        plan.team2 = row->team2;
        std::vector<std::string*> seats;
        for (size_t i = LineupHasHuman(plan.lineup) ? 1 : 0; i < plan.team1.size(); ++i) seats.push_back(&plan.team1[i]);
        for (std::string& p : plan.team2) seats.push_back(&p);
        for (std::string* seat : seats) {
            if (args.size() > next) *seat = args[next++];
        }
        if (args.size() > next) return Usage();
        MatchFigures f;
        if (!RunMatch(dataDir, plan, &f)) {
            result = 1;
        } else {
            const PlayCriteria c = CheckPlay(plan, f);
            printf("%s%s%s\n", MatchLine(plan, f).c_str(), c.failed ? "  FAILS: " : "", c.why.c_str());
            printf("time per state:\n%s", StateTimes(f).c_str());
        }
    }
    CloseDebugLog();
    return result;
}
