// Brain benchmark: plays the runner's trio line-up (captain and two supports
// a side) on ice.fld for N ticks and prints the mean and worst time per tick
// of the six brains' frames (the tick message to the brain objects) and of
// the whole GameTick (brains, ball and its path prediction, collisions,
// rules), and the allocations made during the ticks. zxbench_brains [TICKS]
// (default 18000, five minutes). The play is deterministic: the two passes
// (the brains' frames timed one by one, then the whole tick) play the same
// match. Writes the data set it plays on into its working folder.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "brains/brain_kinds.h"
#include "match/collide.h"
#include "match/frame.h"
#include "match/game_object.h"
#include "match/session.h"
#include "tools/brains/match_runner.h"
#include "tools/writers/chatter_files.h"
#include "tools/writers/data_set.h"
#include "tools/writers/match_files.h"

// Allocations counted by the link's wrapping of malloc, calloc and realloc
// (where the toolchain wraps them; otherwise the count says "not counted").
extern "C" {
void* __real_malloc(size_t n);
void* __real_calloc(size_t n, size_t size);
void* __real_realloc(void* p, size_t n);
}
namespace {
volatile bool gCounting = false;
volatile unsigned long gAllocations = 0;
}  // namespace
extern "C" {
void* __wrap_malloc(size_t n)
{
    if (gCounting) gAllocations = gAllocations + 1;
    return __real_malloc(n);
}
void* __wrap_calloc(size_t n, size_t size)
{
    if (gCounting) gAllocations = gAllocations + 1;
    return __real_calloc(n, size);
}
void* __wrap_realloc(void* p, size_t n)
{
    if (gCounting) gAllocations = gAllocations + 1;
    return __real_realloc(p, n);
}
}

namespace {
typedef std::chrono::steady_clock Clock;

struct Figures {
    double total = 0, worst = 0;
    void Add(double us)
    {
        total += us;
        if (us > worst) worst = us;
    }
};

double Micro(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::micro>(b - a).count();
}

MatchSpec Plan(uint32_t ticks)
{
    MatchSpec plan;
    plan.field = "ice.fld";
    plan.lineup = LINEUP_TRIO;
    plan.ticks = ticks;
    plan.team1 = {"Rookie.ply", "Blocker.ply", "Wall.ply"};
    plan.team2 = {"Sniper.ply", "Dasher.ply", "Ace.ply"};
    return plan;
}

// One pass; brains: time the brain objects' tick messages in a tick built
// as GameTick builds it, else time GameTick itself.
bool Pass(const std::string& data, uint32_t ticks, bool brains, Figures* f, unsigned long* allocations)
{
    std::vector<GameObject*> skates;
    if (!OpenMatch(data, Plan(ticks), &skates)) return false;
    uint32_t played = 0;
    for (uint32_t tick = 0; tick < ticks && GameState == GAME_RUNNING; ++tick, ++played) {
        SetMatchTick(tick);
        gCounting = true;
        if (brains) {
            double us = 0;
            if (TheBall && !TheBall->remote) SendObjectMessageMasked(TheBall, MSG_ACTION);
            ListNode* sentinel = WorldObjectList->sentinel;
            for (ListNode* n = sentinel->next; n != sentinel; n = n->next) {
                auto* o = static_cast<GameObject*>(n->data);
                if (!o || !(o->messageMask & MSG_TICK)) continue;
                if (BrainKindOf(o)) {
                    const Clock::time_point a = Clock::now();
                    SendObjectMessage(o, MSG_TICK);
                    us += Micro(a, Clock::now());
                } else {
                    SendObjectMessage(o, MSG_TICK);
                }
            }
            ResolveAllCollisions();
            f->Add(us);
        } else {
            const Clock::time_point a = Clock::now();
            GameTick();
            f->Add(Micro(a, Clock::now()));
        }
        gCounting = false;
        FinishMatchTick();
    }
    *allocations += gAllocations;
    gAllocations = 0;
    CloseMatch(&skates);
    f->total /= played ? played : 1;
    return true;
}
}  // namespace

int main(int argc, char** argv)
{
    const long ticks = argc > 1 ? strtol(argv[1], nullptr, 10) : 18000;
    if (ticks < 1 || ticks > 10 * 60 * 60 * 60) {
        fprintf(stderr, "usage: zxbench_brains [TICKS]\n");
        return 2;
    }
    const std::string data = std::filesystem::absolute("data").string();
    if (!WriteDataSet(data.c_str()) || !WriteMatchFiles(data) || !WriteChatterFiles(data)) {
        fprintf(stderr, "zxbench_brains: cannot write the data set\n");
        return 1;
    }
    Figures brains, tick;
    unsigned long allocations = 0;
    // A probe: with the wrapping in place one allocation here is counted.
    gCounting = true;
    void* volatile probe = malloc(16);
    gCounting = false;
    free(probe);
    const bool counted = gAllocations == 1;
    gAllocations = 0;
    if (!Pass(data, uint32_t(ticks), true, &brains, &allocations) ||
        !Pass(data, uint32_t(ticks), false, &tick, &allocations)) {
        fprintf(stderr, "zxbench_brains: the trio line-up could not be set up\n");
        return 1;
    }
    printf("trio on ice.fld, %ld ticks\n", ticks);
    printf("six brains' frames: mean %.1f us, worst %.1f us per tick\n", brains.total, brains.worst);
    printf("whole GameTick:     mean %.1f us, worst %.1f us per tick\n", tick.total, tick.worst);
    if (counted) {
        printf("allocations during the ticks: %lu\n", allocations);
    } else {
        printf("allocations during the ticks: not counted by this build\n");
    }
    return 0;
}
