// The rules of a match and the counting of play: possession, goal crease,
// offsides, the possession change after scoring, and the passes, completed
// passes, shots and goals of each skate's player.
#ifndef MATCH_RULES_H
#define MATCH_RULES_H

#include <cstddef>
#include <cstdint>

#include "engine/fixed.h"
#include "match/session.h"

struct GameObject;

const int32_t OFFSIDE_LINE_Y = 800 << 16;   // team 1 at -800.0, team 2 at +800.0
const int32_t CREASE_RADIUS = 300 << 16;
// A possession shorter than this many ticks scores one more point with
// Quick Scoring.
const int16_t QUICK_SCORING_TICKS = 60;

extern RulesRecord CurrentRules;
extern GameObject* BallHolder;    // the skate that held the ball most recently
extern int16_t PossessionCount;   // ticks the holder has kept it
extern VECTOR ShotOrigin;         // the holder's position when it last held it
extern GameObject* LastShooter;   // whose last release counted as a pass or shot
extern GameObject* PassReceiver;  // the teammate a counted pass was aimed at
extern uint32_t CreaseFlag;       // the local skate's crease message is showing

void SetGameRules(const RulesRecord* rules);
// Forgets the holder, shooter, receiver and the crease message; at the start
// of every period, before its skates exist, so that nothing points at the
// skates of the period before.
void ResetPlayCounting();
// Once per tick for every skate, after it has moved.
void EnforceRules(GameObject* skate);
// A skate's shot field released or knocked the ball from position.
void CountPassOrShot(GameObject* skate, const VECTOR* position);
// A skate's grab field took a ball it did not hold.
void CountPassCompleted(GameObject* skate);
// On every goal, with the ball holder (null when nobody held the ball).
void CountGoalByShot(GameObject* skate);

#endif
