// What the ball, the collisions and the rules read and write of the game
// session, the period and the frame: the period clock, the scores, the ball
// object and the goal shapes' animation words. Those parts define them; until
// they land, session_seams.cpp holds the plain globals.
#ifndef MATCH_SESSION_SEAMS_H
#define MATCH_SESSION_SEAMS_H

#include <cstdint>

struct GameObject;

enum { MATCH_TEAMS = 2 };

// Index of a team (1 away/red, 2 home/blue) in the per-team arrays below.
inline int TeamIndex(uint16_t team) { return team == 2 ? 1 : 0; }
inline uint16_t OtherTeam(uint16_t team) { return team == 2 ? 1 : 2; }

extern uint32_t SecondsLeft;    // whole seconds left in the period
extern uint32_t EndClock;       // match clock (ms) at which the period ends
extern uint32_t SecondsAtGoal;  // SecondsLeft at the last goal
extern uint16_t TeamScore[MATCH_TEAMS];
extern uint16_t TeamScored[MATCH_TEAMS];  // the team has just scored
extern uint16_t GoalScoredFlag;           // set in the tick of a goal
extern GameObject* TheBall;

// Goal shape animation, per team's goal: ticks of the flash after a score;
// 1 shown, 5 flashing then taken away, 2 taken away, 4 flashing and kept;
// the shape is to be put back at the next frame.
extern int16_t GoalFlashTimer[MATCH_TEAMS];
extern uint16_t GoalState[MATCH_TEAMS];
extern uint16_t GoalReturn[MATCH_TEAMS];

#endif
