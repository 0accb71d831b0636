// The library's one source of time: the system millisecond tick count, from
// which the sessions derive their local and net ticks. A test installs its own
// source to drive every retry schedule without waiting. Portable.
#ifndef IPDRIVE_CLOCK_H
#define IPDRIVE_CLOCK_H

#include <cstdint>

typedef uint32_t (*TickSource)();

// Milliseconds of a monotonic system clock, wrapping at 32 bits.
uint32_t systemTickCount();

// Installs `source` (NULL restores the system clock); returns the one before.
TickSource setTickSource(TickSource source);

#endif
