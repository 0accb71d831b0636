// The ball's steps shared between its modules: the skates' fields acting on
// it, the goal check, and its replay track.
#ifndef MATCH_BALL_PARTS_H
#define MATCH_BALL_PARTS_H

#include <cstdint>

#include "engine/fixed.h"

struct GameObject;
struct BallState;

// Step 4 and 5 of the ball's tick: every skate's field acts on the ball at
// position; the knock-away is announced.
void BallFieldsAct(GameObject* ball, BallState* state, const VECTOR* position);
// The goal check of the action message.
void BallGoalCheck(GameObject* ball, BallState* state);
// What a goal of team shows and sets from the scoreboard message on: the
// HUD lines, the goal sounds, the scored flags, the seconds at the goal and
// the conceding team's goal flash and state. The goal check runs it, and so
// does a score message from the machine that drives the ball.
void ShowGoalScored(uint16_t team);

#endif
