// The render benchmark's yardsticks, measured in the same run as the
// renderer so that the ratios carry from one machine to the next: a bare
// affine texture loop (the limit of a span fill), the peer engine's
// render-only timedemo rate, and busy neighbours that load the machine.
#ifndef BENCH_YARDSTICKS_H
#define BENCH_YARDSTICKS_H

#include <cstdint>
#include <string>

// Fills a 320 x 200 frame `frames` times from a 64 x 64 texture, one texel
// fetch and one store per pixel and nothing else; returns Mpixel/s. The
// frame's checksum is written so that the work cannot be dropped.
double BareAffineLoop(int frames, uint32_t* checksum);

// The peer's render-only timedemo rate in frames/s, or a negative value
// with *why set when it is not installed or did not report.
double PeerTimedemo(std::string* why);

// Busy neighbours on other cores until stopped: each streams through a
// buffer larger than the shared cache, as a compiler or linker does, or,
// with spin, only computes in registers (no memory traffic), which tells a
// shared cache or memory bus apart from a shared core or clock.
void StartNeighbours(int count, bool spin);
void StopNeighbours();

#endif
