// The delay measurement a network game runs after the lobby: every machine
// probes every peer sixteen times, waits until all peers have finished
// probing, and derives from the mean one-way delay how far a received bullet
// is advanced, how long a ball-control change is protected against the next
// one and how many state messages an object ignores after a collision.
#ifndef SHELL_NET_DELAY_H
#define SHELL_NET_DELAY_H

#include <cstdint>

// Mean one-way delay: ms while it is computed, then seconds in 16.16.
extern int32_t NetworkDelay;
// The delay in 60 Hz ticks, at least 4.
extern int16_t NetworkDelayTicks;
// Ticks a ball-control change is protected against the next, at least 28.
extern int16_t BallHoldOffTicks;
// Copied into collideIgnore of the objects a collision response acts on:
// 3 x the delay in seconds + 2 (0 until a network game measures it).
extern int16_t CollideIgnoreCount;
// The clock value the current round's probe carried; an answer counts only
// when it echoes it (set by SendNetworkDelayMessage).
extern uint32_t DelayProbeClock;

enum {
    DELAY_LAST_ROUND = 15,      // the probe of round 15 is the last: 16 probes
    DELAY_UNCOUNTED_ROUND = 14, // besides round 0, its round trips are not summed
    DELAY_ROUNDS_SUMMED = 13,   // the divisor of the sums, as the peers use it
    DELAY_TIMEOUT_MS = 20000,   // a loop ends after this long without progress
    DELAY_MEAN_LIMIT_MS = 10000,
    DELAY_LEAST_TICKS = 4,
    DELAY_LEAST_HOLD_OFF = 28,
};

// One pass over the network while the measurement waits: UDP reads one
// waiting datagram into the set-up handler and resends what is due;
// DirectPlay pumps the set-up queue. Tests replace it with their peers.
extern void (*ServeNetworkOnce)();
void ServeNetworkOnceDefault();

// Runs the measurement to its end over parent (the status window's owner).
void FindNetworkDelay(void* parent);
// Steps 8-11: meanMs (clamped to 0..10000) into NetworkDelay (16.16
// seconds), NetworkDelayTicks, BallHoldOffTicks and CollideIgnoreCount.
void SetNetworkDelay(int32_t meanMs);

#endif
