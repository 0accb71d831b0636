// zxperiod DATADIR FIELD PLAYERS-PER-TEAM MINUTES [SHOT-TICK OUT.bmp]
//
// Plays one period of a single game headless: on a copy of DATADIR (the
// skates write their player files back when a period ends), the period
// reset, the clocks as the match loop sets them, the single-game line-up of
// PLAYERS-PER-TEAM a side on FIELD, the local skate (slot 3, team 1) on the
// sandbox autopilot, and one frame per tick of a fake clock until the period
// is over; then the period's objects are removed. Prints the goals, the
// seconds at which the clock wave sounds, samples of the score history, the
// ball's farthest distance beyond the field's boundary and the score. With
// SHOT-TICK and OUT.bmp (host tree: the memory display) writes the frame of
// that tick, or with SHOT-TICK 0 the period-over picture, as a BMP.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/palette.h"
#include "engine/pspace.h"
#include "match/collide.h"
#include "match/field.h"
#include "match/frame.h"
#include "match/game_object.h"
#include "match/hud.h"
#include "match/keyboard.h"
#include "match/lineup.h"
#include "match/game_sounds.h"
#include "match/world.h"
#include "match/rules.h"
#include "match/session.h"
#include "match/ship_state.h"
#include "match/skate_links.h"
#include "shell/program_links.h"
#include "tools/matchbox/autopilot.h"
#include "tools/sandbox/sandbox_world.h"
#include "tools/writers/image_writers.h"
#ifndef _WIN32
#include "engine/display_absent.h"
#endif

namespace {

const char* const LOCAL_FILE = "Player1.ply";
const int LOCAL_SLOT = 3;
// FillSettings indexes these tables unchecked: this one needs an entry for every slot but
// LOCAL_SLOT, and SKATE_FILES one for every slot.
const char* const COMPUTER_FILES[] = {"Rookie.ply", "Blocker.ply", "Sniper.ply", "Dasher.ply", "Veteran.ply"};
const char* const SKATE_FILES[] = {"Tank.skt", "Glider.skt", "Racer.skt", "Beginner.skt", "Tank.skt", "Glider.skt"};
const int32_t SHOOT_FROM_Y = 100 << 16;
const uint32_t CHARGE_TICKS = 30;
const uint32_t HISTORY_SAMPLE_TICKS = 600;
const uint32_t START_MS = 1000;
// Ends the loop even if the game state never leaves GAME_RUNNING.
const uint32_t MAX_TICKS = 60 * 60 * 60;  // an hour of play at most

// Moves only when main assigns it, so the play does not depend on how fast the machine runs.
uint32_t ClockMs = 0;
uint32_t FakeClock() { return ClockMs; }

double Units(int32_t v) { return v / 65536.0; }

// How far (x, y) lies outside the field's boundary polygon; 0 inside.
double BeyondBoundary(const Field* field, double x, double y) {
    const int32_t n = field->boundaryCount;
    // Without a real polygon there is no outside, so the distance is reported as 0.
    if (n < 3 || !field->boundary) return 0;
    bool inside = false;
    double nearest = 1e30;
    for (int32_t i = 0; i < n; ++i) {
        const double ax = Units(field->boundary[i].x), ay = Units(field->boundary[i].y);
        // Edge i joins points i and i + 1, so the array must hold boundaryCount + 1 points, the
        // last repeating the first to close the polygon.
        const double bx = Units(field->boundary[i + 1].x), by = Units(field->boundary[i + 1].y);
        // Even-odd test: a ray from the point toward +x flips the flag at each edge it crosses.
        // The first condition also rejects horizontal edges, which keeps by - ay from being zero
        // in the division, and counts a shared corner once.
        if ((ay > y) != (by > y) && x < ax + (y - ay) * (bx - ax) / (by - ay)) inside = !inside;
        const double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
        // Projects the point on the edge and clamps to its ends. For the edge (0,0)-(10,0) and the
        // point (12,3), t is 120 / 100 = 1.2, clamped to 1, so the distance is measured to (10,0)
        // and is about 3.6. A zero-length edge uses its start point.
        double t = len > 0 ? ((x - ax) * dx + (y - ay) * dy) / len : 0;
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        const double ex = ax + t * dx - x, ey = ay + t * dy - y;
        nearest = std::fmin(nearest, std::sqrt(ex * ex + ey * ey));
    }
    return inside ? 0 : nearest;
}

// Sets *to to a fresh folder name under the system's temporary directory; two random numbers keep
// simultaneous runs apart. The caller owns the copy and must delete it.
bool CopyDataSet(const char* from, std::filesystem::path* to) {
    std::random_device random;
    *to = std::filesystem::temp_directory_path() /
          ("zxperiod_" + std::to_string(random()) + "_" + std::to_string(random()));
    std::error_code failed;
    // The error_code form reports a failed copy through the return value instead of throwing.
    std::filesystem::copy(from, *to,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks,
                          failed);
    if (failed) fprintf(stderr, "zxperiod: cannot copy %s: %s\n", from, failed.message().c_str());
    return !failed;
}

void FillSettings(GameSettings* s, const char* field, uint16_t perTeam) {
    // Fields not set below stay zero.
    memset(s, 0, sizeof *s);
    snprintf(s->fieldFile, sizeof s->fieldFile, "%s", field);
    snprintf(s->homeTeamName, sizeof s->homeTeamName, "Blue Comets");
    snprintf(s->awayTeamName, sizeof s->awayTeamName, "Red Giants");
    // Advances only for computer slots, so slots 0 to 2 take files 0 to 2, slot 3 is the local
    // player, and slot 4 continues with file 3.
    int computer = 0;
    for (int slot = 0; slot < GAME_SLOTS; ++slot) {
        const bool local = slot == LOCAL_SLOT;
        snprintf(s->playerFiles[slot], GAME_NAME_BYTES, "%s", local ? LOCAL_FILE : COMPUTER_FILES[computer++]);
        s->playerKinds[slot] = local ? PLAYER_LOCAL_HUMAN : PLAYER_COMPUTER;
        snprintf(s->skateFiles[slot], GAME_NAME_BYTES, "%s", SKATE_FILES[slot]);
    }
    // Every slot above is filled whatever the team size; this number tells the line-up how many a
    // side are wanted.
    s->playersPerTeam = perTeam;
    s->rules = DefaultRules;
}

// The period-over picture of a one-period game for the local team.
const char* PeriodOverMask() {
    // Falls back to team 1 when there is no local skate. The skate's state is read here, so this
    // must run before the game objects are destroyed.
    const uint16_t local = LocalShip ? static_cast<const ShipState*>(LocalShip->state)->team : 1;
    const uint16_t mine = TeamScore[TeamIndex(local)], theirs = TeamScore[TeamIndex(OtherTeam(local))];
    if (mine == theirs) return ".\\Masks\\tie.msk";
    return mine > theirs ? ".\\Masks\\won.msk" : ".\\Masks\\lost.msk";
}

bool WriteScreen(const std::string& path) {
#ifdef _WIN32
    // Reports success although nothing is written, so asking for a picture does not fail the run
    // on Windows.
    fprintf(stderr, "zxperiod: pictures are written by the host tree only (%s)\n", path.c_str());
    return true;
#else
    const PALETTE* palette = ThePspace ? ThePspace->palette : nullptr;
    // Stays all zero when no palette is loaded; the picture is still written.
    uint16_t colours[256] = {};
    if (palette) memcpy(colours, palette->colour, sizeof colours);
    if (!WriteFileBytes(path.c_str(), WriteBmp8(AbsentDisplayPixels(), ABSENT_DISPLAY_WIDTH,
                                                ABSENT_DISPLAY_HEIGHT, colours))) {
        fprintf(stderr, "zxperiod: cannot write %s\n", path.c_str());
        return false;
    }
    printf("picture %s\n", path.c_str());
    return true;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<const char*> args(argv + 1, argv + argc);
    // SHOT-TICK and OUT.bmp come together or not at all, so five arguments are refused.
    if (args.size() != 4 && args.size() != 6) {
        fprintf(stderr, "usage: zxperiod DATADIR FIELD PLAYERS-PER-TEAM MINUTES [SHOT-TICK OUT.bmp]\n");
        return 2;
    }
    const long perTeam = strtol(args[2], nullptr, 10);
    const long minutes = strtol(args[3], nullptr, 10);
    // -1 matches neither the in-play picture (above 0) nor the period-over one (exactly 0).
    const long shotTick = args.size() == 6 ? strtol(args[4], nullptr, 10) : -1;
    if (perTeam < 1 || perTeam > 3 || minutes < 0 || minutes > 60) {
        fprintf(stderr, "zxperiod: PLAYERS-PER-TEAM 1-3, MINUTES 0-60\n");
        return 2;
    }
    // Resolved now, against the starting directory, so a later change of directory cannot move the
    // output.
    const std::string picture = args.size() == 6 ? std::filesystem::absolute(args[5]).string() : std::string();
    std::filesystem::path copy;
    if (!CopyDataSet(args[0], &copy)) return 1;
    const std::filesystem::path home = std::filesystem::current_path();
    // Stays 1 until the world opens. From here on failures only set status and skip the later
    // stages, so the clean-up at the end runs on every path and the temporary copy is removed.
    int status = 1;
    if (SandboxOpenWorld("zxperiod", copy.string().c_str(), args[1])) status = 0;
    if (status == 0 && !InitCollisions()) {
        fprintf(stderr, "zxperiod: no collision records\n");
        status = 1;
    }
    GameSettings settings;
    FillSettings(&settings, args[1], static_cast<uint16_t>(perTeam));
    snprintf(LocalPlayerRecord.fileName, sizeof LocalPlayerRecord.fileName, "%s", LOCAL_FILE);
    SetGameRules(&settings.rules);
    strcpy(ScoreboardText[0], "Red     0");
    strcpy(ScoreboardText[1], "Blue    0");
    // Must be in place before the frames run, so that code reading MatchClock sees the fake time.
    MatchClock = FakeClock;
    InputType = 2;  // the keyboard, which the autopilot presses

    if (status == 0) {
        // The period reset, then the clocks as the match loop sets them.
        ResetPeriod(1);
        ClockMs = START_MS;
        // The extra half second keeps the whole-second count at the full period at the start: for
        // 2 minutes MsLeft is 120500 and SecondsLeft is 120.
        EndClock = ClockMs + static_cast<uint32_t>(minutes) * 60000 + 500;
        MsLeft = EndClock - ClockMs;
        SecondsLeft = MsLeft / 1000;
        if (!CreateLineUp(&settings)) {
            fprintf(stderr, "zxperiod: the line-up failed\n");
            status = 1;
        }
    }
    if (status == 0) {
        DDInit(nullptr);  // the host's memory display; no display elsewhere
        // ClockMs has not moved since the reset, so the end time is the same as before the
        // line-up; the start time and tick count are set against that same instant.
        EndClock = ClockMs + static_cast<uint32_t>(minutes) * 60000 + 500;
        StartClock = ClockMs;
        TicksDone = 0;
        printf("field %s, %ld a side, %ld minute%s: local skate slot %d at position %u\n", args[1], perTeam, minutes,
               minutes == 1 ? "" : "s", LOCAL_SLOT, LocalPosition);
        Autopilot pilot = {PHASE_CHASE, SHOOT_FROM_Y, CHARGE_TICKS, 0};
        uint16_t scores[2] = {0, 0};
        double farthest = 0;
        uint32_t tick = 0;
        bool shot = false;
        std::string waves;
        while (GameState == GAME_RUNNING && tick < MAX_TICKS) {
            // Ticks count from 1. The clock below is the tick's time at 60 per second, rounded up
            // to whole milliseconds: tick 1 gives 1059 / 60 = 17. Rounding down would give 16,
            // short of a full tick.
            ++tick;
            // The keys must be set before GameFrame so that they apply to this tick. Either object
            // may be null, and then the keys are left as they were.
            if (LocalShip && TheBall) AutopilotKeys(&pilot, LocalShip, TheBall);
            // One tick due per frame.
            ClockMs = START_MS + static_cast<uint32_t>((uint64_t(tick) * 1000 + 59) / 60);
            const uint32_t secondsBefore = SecondsLeft;
            GameFrame();
            // Notes a second only when the countdown has just changed, so several frames within
            // one second add it once. The list comes from the countdown, not from the sound calls;
            // a change that ends the period is left out.
            if (SecondsLeft != secondsBefore && GameState == GAME_RUNNING &&
                (SecondsLeft == 60 || SecondsLeft == 30 || SecondsLeft <= 10)) {
                waves += " " + std::to_string(SecondsLeft);
            }
            if (TheBall && CurrentField) {
                farthest = std::fmax(farthest, BeyondBoundary(CurrentField, Units(TheBall->transform.w[3]),
                                                              Units(TheBall->transform.w[7])));
            }
            for (int t = 0; t < 2; ++t) {
                if (TeamScore[t] == scores[t]) continue;
                printf("%6u  goal for team %d: %d : %d (team 1 : team 2), %u seconds left\n", tick, t + 1,
                       TeamScore[0], TeamScore[1], SecondsLeft);
                scores[t] = TeamScore[t];
            }
            if (tick % HISTORY_SAMPLE_TICKS == 0) {
                // The newest record sits just before ScoreHistoryIndex in the ring. Adding the
                // ring size first keeps the index from going below zero: index 0 reads the last
                // element.
                const ScoreHistoryRecord& r =
                    ScoreHistory[(ScoreHistoryIndex + SCORE_HISTORY_TICKS - 1) % SCORE_HISTORY_TICKS];
                printf("%6u  history %u : %u, %u seconds left\n", tick, r.team1Score, r.team2Score, r.secondsLeft);
            }
            // A tick beyond the end of the period is never reached, and then no picture is
            // written.
            if (!picture.empty() && shotTick > 0 && tick == static_cast<uint32_t>(shotTick)) {
                shot = WriteScreen(picture);
                if (!shot) status = 1;
            }
        }
        const ScoreHistoryRecord& last =
            ScoreHistory[(ScoreHistoryIndex + SCORE_HISTORY_TICKS - 1) % SCORE_HISTORY_TICKS];
        printf("clock wave at%s\n", waves.c_str());
        printf("period over at tick %u (game state %u), %u seconds left\n", TicksDone, GameState, SecondsLeft);
        printf("last history record %u : %u, %u seconds left\n", last.team1Score, last.team2Score, last.secondsLeft);
        printf("ball at most %.1f beyond the boundary\n", farthest);
        printf("final score team 1 %d : team 2 %d\n", TeamScore[0], TeamScore[1]);
        // Has to come before DestroyGameObjects, because the mask depends on the local skate's
        // team, and before DDRelease, because the pixels are read from the display.
        if (!picture.empty() && shotTick == 0) {
            ShowMaskScreen(PeriodOverMask());
            if (!WriteScreen(picture)) status = 1;
        }
        DestroyGameObjects();
        // Counts what survived the removal. The number is only printed and does not change the
        // exit status.
        uint32_t left = 0;
        for (auto* o = static_cast<GameObject*>(ListFirst(WorldObjectList)); o;
             o = static_cast<GameObject*>(ListNext(WorldObjectList))) {
            if (o->kind == KIND_SHIP || o->kind == KIND_BALL || o->kind == KIND_GAME_CAMERA) ++left;
        }
        printf("skates, ball and camera left: %u\n", left);
        DDRelease();
    }
    FreeTemplates();
    FreeCollisions();
    // Also reached when opening the world failed, when there may be no ThePspace.
    if (ThePspace) SandboxCloseWorld();
    std::error_code ignored;
    // Leaves the copy before deleting it, since Windows refuses to remove a process's current
    // directory. Errors in both steps are ignored, so they neither throw nor alter the status.
    std::filesystem::current_path(home, ignored);
    std::filesystem::remove_all(copy, ignored);
    return status;
}
