// Tick benchmark: simulation ticks per second of the 1-, 2- and 3-a-side
// single-game line-ups on ice.fld (ball goal check, every object's tick,
// collisions, history, goal timers), and how long a one-second stall takes
// to catch up. zxbench_tick [TICKS] (default 20000). Writes the data set it
// plays on into its working folder.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/pspace.h"
#include "match/collide.h"
#include "match/frame.h"
#include "match/lineup.h"
#include "match/game_sounds.h"
#include "match/world.h"
#include "match/rules.h"
#include "match/session.h"
#include "shell/program_links.h"
#include "tools/sandbox/sandbox_world.h"
#include "tools/writers/data_set.h"
#include "tools/writers/match_files.h"

namespace {
typedef std::chrono::steady_clock Clock;

// Milliseconds that FakeClock hands to the match. Nothing here advances it, so the match clock
// stands at 1000 however long the timed loop runs.
uint32_t ClockMs = 1000;
uint32_t FakeClock() { return ClockMs; }

// One player file per slot. Slot 3, which Run makes the local human, names the same file as
// LocalPlayerRecord does there.
const char* const FILES[GAME_SLOTS] = {"Rookie.ply", "Blocker.ply", "Sniper.ply",
                                        "Player1.ply", "Dasher.ply", "Veteran.ply"};

// Sets up one line-up, times the calls of GameTick and takes everything down again. A failed setup
// skips the timing but still reaches the cleanup, and the result tells main which of the two
// happened.
bool Run(uint16_t perTeam, long ticks) {
    const std::filesystem::path home = std::filesystem::current_path();
    bool ok = SandboxOpenWorld("zxbench_tick", "data", "ice.fld") && InitCollisions();
    GameSettings settings;
    memset(&settings, 0, sizeof settings);
    strcpy(settings.fieldFile, "ice.fld");
    for (int s = 0; s < GAME_SLOTS; ++s) {
        strcpy(settings.playerFiles[s], FILES[s]);
        strcpy(settings.skateFiles[s], "Racer.skt");
        settings.playerKinds[s] = s == 3 ? PLAYER_LOCAL_HUMAN : PLAYER_COMPUTER;
    }
    settings.playersPerTeam = perTeam;
    settings.rules = DefaultRules;
    strcpy(LocalPlayerRecord.fileName, "Player1.ply");
    SetGameRules(&settings.rules);
    MatchClock = FakeClock;
    if (ok) {
        ResetPeriod(1);
        EndClock = ClockMs + 60u * 60000u;  // the period never runs out here
        StartClock = ClockMs;
        TicksDone = 0;
        ok = CreateLineUp(&settings) == 1;
    }
    if (ok) {
        // Taken only once the line-up exists, so that setup stays out of the rate.
        const Clock::time_point start = Clock::now();
        for (long t = 0; t < ticks; ++t) GameTick();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // For example 20000 ticks in 0.5 s give 40000 ticks per second, and the 60 ticks of a
        // stall 1.5 ms. A zero duration yields a rate of 0 instead of a division by zero.
        const double rate = seconds > 0 ? ticks / seconds : 0;
        printf("%u a side: %ld ticks in %.3f s: %.0f ticks per second, a one-second stall (60 ticks) in %.2f ms\n",
               perTeam, ticks, seconds, rate, rate > 0 ? 60.0 / rate * 1000.0 : 0.0);
        DestroyGameObjects();
    } else {
        fprintf(stderr, "zxbench_tick: %u a side could not be set up\n", perTeam);
    }
    FreeTemplates();
    FreeCollisions();
    if (ThePspace) SandboxCloseWorld();
    // Back to the starting folder, so that the relative name "data" means the same folder for the
    // next line-up.
    std::filesystem::current_path(home);
    return ok;
}
}  // namespace

int main(int argc, char** argv) {
    const long ticks = argc > 1 ? strtol(argv[1], nullptr, 10) : 20000;
    if (ticks < 1) {
        fprintf(stderr, "usage: zxbench_tick [TICKS]\n");
        return 2;
    }
    if (!WriteDataSet("data") || !WriteMatchFiles("data")) {
        fprintf(stderr, "zxbench_tick: cannot write the data set\n");
        return 1;
    }
    bool ok = true;
    // Run stands before the && so that a size that failed does not keep the larger ones from
    // running.
    for (uint16_t size = 1; size <= 3; ++size) ok = Run(size, ticks) && ok;
    return ok ? 0 : 1;
}
