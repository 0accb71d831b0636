// Playing one period: the period clock, the line-up, the network start and
// end handshakes, the display and fly-in, the match loop with its pump, CD
// music and pauses, and at the end the period-over picture and the teardown.
#ifndef MATCH_PERIOD_H
#define MATCH_PERIOD_H

#include <cstdint>

#include "match/period_rules.h"

struct GameSettings;

// 1 when the period was played (to its end, or left by a quit), 0 when it
// could not start.
uint16_t PlayGame(void* instance, void* window, int16_t minutes, GameSettings* settings);

// CD music state of the match loop.
extern uint16_t CdAudioOn;
extern uint32_t CdCheckTime;

// Shows the period-over picture, then holds for 6000 ms of match clock.
void ShowPeriodOverMessage(GameSettings* settings);

#endif
