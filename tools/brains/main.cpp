// zxbrains DATADIR FIELD LINEUP [TICKS] [PLAYER...] [--trace N] [--map OUT.bmp]
// zxbrains DATADIR --table [TICKS] [--short] [--check]
//
// Plays computer players headless in the sandbox world on FIELD (a file of
// DATADIR\Fields): the ball and the skates of LINEUP, "solo" (two solo
// brains, linked) or "human-solo" (the local human skate, driven by the
// sandbox autopilot, against the solo brain), for TICKS ticks (default 18000,
// five minutes) on a driven clock, firing the chatter each frame. PLAYER
// names the player files: for solo the team-1 and team-2 computer players
// (default Rookie.ply and Blocker.ply), for human-solo the computer player
// (default Veteran.ply; the human is Player1.ply). Prints per match the goals
// per team, the possession share per team and per skate, the possession
// changes, shots, passes, the chatter lines said, and the longest time a skate
// was stuck (thrusting while it moved less than 50.0 in five seconds), upside
// down or holding the ball. --trace N prints every N ticks each skate's state,
// position, has-ball count and ball-action word; --map draws a top view with
// the tracks. --table plays a fixed set of matches (both fields, both ends,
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
    const char* team1;
    const char* team2;
};

// Every computer player at least once, on both fields and at both ends.
const TableRow kTable[] = {
    {"ice.fld", LINEUP_SOLO, "Rookie.ply", "Blocker.ply"},
    {"meadow.fld", LINEUP_SOLO, "Sniper.ply", "Dasher.ply"},
    {"ice.fld", LINEUP_HUMAN_SOLO, "Player1.ply", "Veteran.ply"},
    {"meadow.fld", LINEUP_SOLO, "Trickster.ply", "Ace.ply"},
    {"ice.fld", LINEUP_SOLO, "Wall.ply", "Veteran.ply"},
    {"meadow.fld", LINEUP_SOLO, "Blocker.ply", "Rookie.ply"},
    {"ice.fld", LINEUP_SOLO, "Dasher.ply", "Sniper.ply"},
    {"meadow.fld", LINEUP_SOLO, "Ace.ply", "Trickster.ply"},
    {"meadow.fld", LINEUP_HUMAN_SOLO, "Player1.ply", "Wall.ply"},
    {"ice.fld", LINEUP_SOLO, "Veteran.ply", "Dasher.ply"},
};
const size_t kShortRows = 4;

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
    uint32_t goals[2] = {0, 0}, changes = 0, failures = 0;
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
        held += f.heldTicks;
        played += f.ticks;
        for (const SkateFigures& s : f.skates) {
            if (s.longestStuck > longestStuck) longestStuck = s.longestStuck;
            if (s.longestHold > longestHold) longestHold = s.longestHold;
        }
    }
    printf("totals: %zu matches, goals %u:%u, ball held %.0f%%, changes %u, longest stuck %.1fs, longest hold %.1fs, "
           "%u failing\n",
           rows, goals[0], goals[1], played ? 100.0 * held / played : 0.0, changes, longestStuck / 60.0,
           longestHold / 60.0, failures);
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
        if (plan.lineup == LINEUP_SOLO) {
            plan.team1 = args.size() > next ? args[next++] : "Rookie.ply";
            plan.team2 = args.size() > next ? args[next++] : "Blocker.ply";
        } else {
            plan.team1 = "Player1.ply";
            plan.team2 = args.size() > next ? args[next++] : "Veteran.ply";
        }
        if (args.size() > next) return Usage();
        MatchFigures f;
        if (!RunMatch(dataDir, plan, &f)) {
            result = 1;
        } else {
            const PlayCriteria c = CheckPlay(plan, f);
            printf("%s%s%s\n", MatchLine(plan, f).c_str(), c.failed ? "  FAILS: " : "", c.why.c_str());
        }
    }
    CloseDebugLog();
    return result;
}
