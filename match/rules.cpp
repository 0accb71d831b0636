// Play counting: passes, completed passes, shots and goals of the players,
// judged from where a releasing skate's nose points; and the rules record.
#include "match/rules.h"

#include <cstring>

#include "match/collide_math.h"
#include "match/game_object.h"
#include "match/ship_state.h"
#include "match/skate.h"

RulesRecord CurrentRules = {};
GameObject* BallHolder = nullptr;
int16_t PossessionCount = 0;
VECTOR ShotOrigin = {0, 0, 0};
GameObject* LastShooter = nullptr;
GameObject* PassReceiver = nullptr;
uint32_t CreaseFlag = 0;

namespace {
const int32_t PASS_ANGLE = 150 << 16;  // a teammate within 30 degrees ahead
const int32_t SHOT_ANGLE = 160 << 16;  // the goal within 20 degrees ahead
const int32_t GOAL_Y = 1950 << 16;

ShipState* ShipOf(GameObject* o) {
    return o && o->kind == KIND_SHIP ? static_cast<ShipState*>(o->state) : nullptr;
}

// The nose's heading minus the heading from `from` to `to`, wrapped; the nose
// points backward, so about 180 degrees means the skate faces `to`.
uint32_t AngleOff(const ShipState* ship, const VECTOR& from, int32_t toX, int32_t toY) {
    const int32_t nose = VectorHeading(ship->nose.x, ship->nose.y);
    const int32_t way = VectorHeading(WrapSub(toX, from.x), WrapSub(toY, from.y));
    return Magnitude32(WrapHeading(WrapSub(nose, way)));
}
}  // namespace

void SetGameRules(const RulesRecord* rules) {
    if (rules) memcpy(&CurrentRules, rules, sizeof(CurrentRules));
}

void ResetPlayCounting() {
    BallHolder = nullptr;
    LastShooter = nullptr;
    PassReceiver = nullptr;
    PossessionCount = 0;
    CreaseFlag = 0;
}

void CountPassOrShot(GameObject* skate, const VECTOR* position) {
    LastShooter = skate;
    ShipState* ship = ShipOf(skate);
    if (!ship || !position) {
        LastShooter = PassReceiver = nullptr;
        return;
    }
    ListNode* sentinel = WorldObjectList ? WorldObjectList->sentinel : nullptr;
    for (ListNode* n = sentinel ? sentinel->next : nullptr; n && n != sentinel; n = n->next) {
        auto* mate = static_cast<GameObject*>(n->data);
        ShipState* other = ShipOf(mate);
        if (mate == skate || !other || other->team != ship->team) continue;
        if (AngleOff(ship, *position, mate->transform.w[3], mate->transform.w[7]) > static_cast<uint32_t>(PASS_ANGLE)) {
            ship->player.passes += 1;
            PassReceiver = mate;
            return;
        }
    }
    const int32_t goalY = ship->team == 2 ? GOAL_Y : WrapNeg(GOAL_Y);
    if (AngleOff(ship, *position, 0, goalY) > static_cast<uint32_t>(SHOT_ANGLE)) {
        ship->player.shots += 1;
        PassReceiver = nullptr;
        return;
    }
    PassReceiver = nullptr;
    LastShooter = nullptr;
}

void CountPassCompleted(GameObject* skate) {
    if (skate && skate == PassReceiver) {
        ShipState* shooter = ShipOf(LastShooter);
        if (shooter) shooter->player.passesMade += 1;
    }
    PassReceiver = nullptr;
    LastShooter = nullptr;
}

void CountGoalByShot(GameObject* skate) {
    if (skate && skate == LastShooter) {
        ShipState* shooter = ShipOf(skate);
        if (shooter) shooter->player.goals += 1;
    }
    PassReceiver = nullptr;
    LastShooter = nullptr;
}
