// The host's replay window: none, so a picture copy is only counted (tests
// read the count).
#ifndef MATCH_REPLAY_ABSENT_H
#define MATCH_REPLAY_ABSENT_H

#include <cstdint>

extern uint32_t ReplayPresentCount;

#endif
