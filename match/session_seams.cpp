// Plain globals of the session, period and frame; they stand here until
// those parts land and take them over.
#include "match/session_seams.h"

uint32_t SecondsLeft = 0;
uint32_t EndClock = 0;
uint32_t SecondsAtGoal = 0;
uint16_t TeamScore[MATCH_TEAMS] = {0, 0};
uint16_t TeamScored[MATCH_TEAMS] = {0, 0};
uint16_t GoalScoredFlag = 0;
GameObject* TheBall = nullptr;
int16_t GoalFlashTimer[MATCH_TEAMS] = {0, 0};
uint16_t GoalState[MATCH_TEAMS] = {1, 1};
uint16_t GoalReturn[MATCH_TEAMS] = {0, 0};
