// The frame and the 60 Hz tick of the match.
#include "match/frame.h"

int16_t GoalFlashTimer[MATCH_TEAMS] = {0, 0};
uint16_t GoalState[MATCH_TEAMS] = {GOAL_SHOWN, GOAL_SHOWN};
uint16_t GoalReturn[MATCH_TEAMS] = {0, 0};
uint16_t FrameCount = 0;
