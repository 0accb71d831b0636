// The render benchmark's yardsticks, measured in the same run as the
// renderer so that the ratios carry from one machine to the next: a bare
// affine texture loop (the limit of a span fill), the peer engine's
// render-only timedemo rate, and busy neighbours that load the machine.
#ifndef BENCH_YARDSTICKS_H
#define BENCH_YARDSTICKS_H

#include <cstdint>
#include <string>
#include <vector>

// Every timed figure is the fastest of many short batches: on a shared
// machine a batch that lost the processor to another program says nothing
// about the code measured, and the shorter the batches, the likelier some
// ran untouched. FRAMES frames make FRAMES / 20 batches of 20 (one batch of
// FRAMES when fewer).
const int BENCH_BATCH_FRAMES = 20;
inline void BenchBatches(int frames, int* batches, int* per) {
    *batches = frames >= 2 * BENCH_BATCH_FRAMES ? frames / BENCH_BATCH_FRAMES : 1;
    *per = frames >= 2 * BENCH_BATCH_FRAMES ? BENCH_BATCH_FRAMES : frames;
}

// The bare affine texture loop: a 320 x 200 frame filled from a 64 x 64
// texture, one texel fetch and one store per pixel and nothing else, each
// line at its own slant, moving with each frame. The checksum of the frame
// keeps the work from being dropped.
struct BareLoop {
    std::vector<uint8_t> texture, frame;
    uint32_t frames = 0;
};
void BareLoopInit(BareLoop* loop);
void BareLoopFrame(BareLoop* loop);
uint32_t BareLoopChecksum(const BareLoop& loop);

// One run of the peer's render-only timedemo: its rate in frames/s (from
// its own 1/35 s timer), the frames and the processor time the run used
// (user and system, with its display server's when one was started for it).
// A negative rate with *why set when it is not installed or did not report.
// With draw false the peer runs the demo without drawing it (-nodraw), so
// that the difference of two runs' processor time is the drawing alone.
struct PeerRun {
    double fps = -1;
    long frames = 0;
    double cpuSeconds = 0;
};
PeerRun PeerTimedemo(bool draw, std::string* why);

// Busy neighbours on other cores until stopped: each streams through a
// buffer larger than the shared cache, as a compiler or linker does, or,
// with spin, only computes in registers (no memory traffic), which tells a
// shared cache or memory bus apart from a shared core or clock.
void StartNeighbours(int count, bool spin);
void StopNeighbours();

#endif
