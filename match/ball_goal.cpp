// The goal check, every tick for a ball this machine drives: a crossing of a
// goal line between the posts scores for the attacking team, with the rules'
// distance, backwards and quick scoring.
#include <cstring>

#include "match/ball.h"
#include "match/ball_parts.h"
#include "match/collide_math.h"
#include "match/field.h"
#include "match/game_object.h"
#include "match/hud.h"
#include "shell/game_messages.h"
#include "match/game_sounds.h"
#include "match/world.h"
#include "match/rules.h"
#include "match/frame.h"
#include "match/session.h"
#include "match/ship_state.h"
#include "match/skate_links.h"
#include "match/sound.h"

namespace {
const int32_t STEEP_VY = 1966;                // about 0.03: slower balls cross where they are
const int32_t THREE_POINTS_FROM = 2000 << 16;
const int32_t TWO_POINTS_FROM = 1000 << 16;
const uint16_t GOAL_HINT = 4;
const uint32_t CHATTER_TEAM_GOAL = 0;
const int16_t GOAL_FLASH_TICKS = 20;
const int NAME_CHARACTERS = 4;

// The first post of a goal: post 2 of the +1950.0 goal, post 0 of the other.
int32_t PointsFor(uint16_t team) {
    if (!CurrentRules.multiplePointScoring) return 1;
    if (!CurrentField) return 1;
    const VECTOR& post = CurrentField->goalPostPositions[team == 2 ? 2 : 0];
    const int32_t d = PlaneDistance(ShotOrigin, post);
    if (d > THREE_POINTS_FROM) return 3;
    if (d > TWO_POINTS_FROM) return 2;
    return 1;
}

// A team's earlier concession is answered: its goal comes back or stays.
void AdvanceGoalState(uint16_t team) {
    const int i = TeamIndex(team);
    if (GoalState[i] == 2) {
        GoalState[i] = 1;
        GoalReturn[i] = 1;
    } else if (GoalState[i] == 5) {
        GoalState[i] = 4;
    }
}

void ScoreGoal(uint16_t team) {
    const int i = TeamIndex(team);
    TeamScore[i] = static_cast<uint16_t>(TeamScore[i] + PointsFor(team));
    GoalScoredFlag = 1;
    if (BeginnerHintsOn && PendingHint == 0 && !(ShownHints & GOAL_HINT)) PendingHint = GOAL_HINT;
    if (CurrentRules.quickScoring && PossessionCount < QUICK_SCORING_TICKS) {
        TeamScore[i] = static_cast<uint16_t>(TeamScore[i] + 1);
    }
    ShowGoalScored(team);
    // A ball bumped in has no holder: no goal to count, no chatter.
    GameObject* holder = BallHolder;
    CountGoalByShot(holder);
    if (holder && holder->kind == KIND_SHIP && holder->state &&
        static_cast<ShipState*>(holder->state)->team == team) {
        SendObjectMessage(holder, MSG_CHATTER, CHATTER_TEAM_GOAL);
    }
    if (NetworkGame) SendScoreMessage();
}

enum Crossing { NO_CROSSING, MISSED, SCORED };

// line: the goal line's y; sign +1 for the +1950.0 end (crossed going up in
// y), -1 for the other.
Crossing CheckEnd(const BallState* state, int32_t x, int32_t y, int32_t line, int sign) {
    const int32_t py = state->previousY;
    const bool forward = sign > 0 ? (y > line && py < line) : (y < line && py > line);
    const bool backward = sign > 0 ? (y < line && py > line) : (y > line && py < line);
    if (!forward && !(CurrentRules.backwardsScoring && backward)) return NO_CROSSING;
    int32_t crossX = x;
    const int32_t vy = state->velocity.y;
    if (Magnitude32(vy) > static_cast<uint32_t>(STEEP_VY)) {
        crossX = WrapAdd(state->previousX, FixedMul(state->velocity.x, FixedDiv(WrapSub(line, py), vy)));
    }
    return Magnitude32(crossX) >= static_cast<uint32_t>(GOAL_HALF_WIDTH) ? MISSED : SCORED;
}
}  // namespace

void ShowGoalScored(uint16_t team) {
    const int i = TeamIndex(team);
    const uint16_t other = OtherTeam(team);
    char* name = ScoreboardText[i];
    name[NAME_CHARACTERS] = 0;
    SetMessageLines(name, "Scored", "", 1);
    name[NAME_CHARACTERS] = ' ';
    if (SoundOn) {
        PlayWave(GoalWave);
        PlayWave(CheerWave);
    }
    TeamScored[i] = 1;
    const int32_t msLeft = static_cast<int32_t>(EndClock - MatchClock());
    SecondsAtGoal = static_cast<uint32_t>(msLeft / 1000);
    if (TeamScored[TeamIndex(other)]) {
        TeamScored[TeamIndex(other)] = 0;
        AdvanceGoalState(team);
    }
    GoalFlashTimer[TeamIndex(other)] = GOAL_FLASH_TICKS;
    GoalState[TeamIndex(other)] = 5;
}

uint16_t GoalScoredFlag = 0;

void BallGoalCheck(GameObject* ball, BallState* state) {
    GoalScoredFlag = 0;
    const int32_t x = ball->transform.w[3];
    const int32_t y = ball->transform.w[7];
    if (Magnitude32(y) < static_cast<uint32_t>(GOAL_CHECK_Y)) return;
    Crossing home = NO_CROSSING;
    if (!TeamScored[TeamIndex(2)]) home = CheckEnd(state, x, y, GOAL_LINE_Y, +1);
    if (home == SCORED) {
        ScoreGoal(2);
    } else if (home == NO_CROSSING && !TeamScored[TeamIndex(1)]) {
        if (CheckEnd(state, x, y, WrapNeg(GOAL_LINE_Y), -1) == SCORED) ScoreGoal(1);
    }
    state->previousX = x;
    state->previousY = y;
}
