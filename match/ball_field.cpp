// The skates' ball fields acting on the ball: a grab field pulls it to a
// point ahead of the skate and holds it there, a shot field knocks it away;
// a ball knocked out of another's hold is announced.
#include "engine/log.h"
#include "match/ball.h"
#include "match/ball_parts.h"
#include "match/collide_math.h"
#include "match/game_object.h"
#include "shell/game_messages.h"
#include "match/game_sounds.h"
#include "match/world.h"
#include "match/rules.h"
#include "match/ship_state.h"

namespace {
const int32_t FIELD_REACH = 70 << 16;       // beyond shot field size + this no field acts
const int32_t DEFENSE_INNER = 45 << 16;     // full defensive strength within size - this
const int32_t MIN_SHOT_DISTANCE = FIXED_ONE; // a ball at the field point still gets a finite push
const uint32_t CHATTER_KNOCKED_AWAY = 16;   // to the knocker
const uint32_t CHATTER_LOST_BALL = 14;      // to the former holder
const uint32_t KNOCK_LOG_LEVEL = 8;

VECTOR Ahead(const VECTOR& s, const VECTOR& nose, int32_t distance) {
    // The nose points along the tail: the point ahead is S - distance x N.
    return {WrapSub(s.x, FixedMul(distance, nose.x)), WrapSub(s.y, FixedMul(distance, nose.y)),
            WrapSub(s.z, FixedMul(distance, nose.z))};
}

VECTOR Divided(const VECTOR& v, int32_t k) { return {FixedDiv(v.x, k), FixedDiv(v.y, k), FixedDiv(v.z, k)}; }

// The shot field: knocks the ball away from the field point F ahead of the
// skate, harder the closer it is.
void Shoot(GameObject* ballObject, BallState* ball, GameObject* skate, ShipState* ship, const VECTOR& b,
           const VECTOR& s, const VECTOR& position) {
    const SkateRecord& k = ship->skate;
    const VECTOR f = Ahead(s, ship->nose, k.ShootBallDistance);
    int32_t d = FastDistance(&b, &f);
    if (d >= k.ShotFieldSize) return;
    int32_t strength;
    if (ship->hasBallCount) {
        if (d < MIN_SHOT_DISTANCE) d = MIN_SHOT_DISTANCE;
        const int32_t charge = FixedMul(static_cast<int32_t>(ship->shotStrength) << 16, k.OffenseShotStrength);
        strength = FixedMul(FixedDiv(k.ShotFieldSize, d), charge);
    } else {
        const int32_t t = WrapSub(k.ShotFieldSize, DEFENSE_INNER);
        if (d < t) {
            strength = k.DefenseShotStrength;
        } else {
            const int32_t ratio = FixedDiv(t, d);
            strength = FixedMul(FixedMul(ratio, ratio), k.DefenseShotStrength);
        }
    }
    const VECTOR impulse = Scaled(Difference(b, f), strength);
    ball->velocity = Sum(ball->velocity, impulse);
    ship->velocity = Difference(ship->velocity, Divided(impulse, k.ShootBallMomentumFactor));
    if (ball->heldLastTick) {
        PlaySoundAt(ShootWave, &position);
        ball->knocker = ship->hasBallCount ? nullptr : skate;
        CountPassOrShot(skate, &s);
    }
    if (NetworkGame && !ballObject->remote) SendPeriodicBallMessage(ballObject);
}

// The grab field: pulls the ball toward the grab point G ahead of the skate.
// While the skate holds it the ball's own velocity is damped by the drag
// factor, so that it settles at G instead of swinging about it. False when
// the ball is out of the field.
bool Grab(BallState* ball, GameObject* skate, ShipState* ship, const VECTOR& b, const VECTOR& s) {
    const SkateRecord& k = ship->skate;
    const VECTOR g = Ahead(s, ship->nose, k.GrabBallDistance);
    if (FastDistance(&b, &g) >= k.GrabFieldSize) return false;
    const VECTOR pull = Scaled(Difference(b, g), k.GrabStrength);
    ball->velocity = Difference(ball->velocity, pull);
    ship->velocity = Sum(ship->velocity, Divided(pull, k.GrabBallMomentumFactor));
    if (ship->hasBallCount) {
        ball->velocity = Scaled(ball->velocity, k.BallDragFactor);
    } else {
        CountPassCompleted(skate);
    }
    return true;
}

void AnnounceKnockAway(BallState* ball) {
    GameObject* knocker = ball->knocker;
    if (NetworkGame) {
        LogLevelMessage(KNOCK_LOG_LEVEL, "KnockAway\n");
        SendBallControlMessage(knocker->id, 1);
        SendPeriodicShipMessage(knocker);
    }
    SendObjectMessage(knocker, MSG_CHATTER, CHATTER_KNOCKED_AWAY);
    if (BallHolder) SendObjectMessage(BallHolder, MSG_CHATTER, CHATTER_LOST_BALL);
    ball->knocker = nullptr;
}
}  // namespace

void BallFieldsAct(GameObject* ballObject, BallState* ball, const VECTOR* position) {
    bool held = false;
    ListNode* sentinel = WorldObjectList ? WorldObjectList->sentinel : nullptr;
    for (ListNode* n = sentinel ? sentinel->next : nullptr; n && n != sentinel; n = n->next) {
        auto* skate = static_cast<GameObject*>(n->data);
        if (skate->kind != KIND_SHIP || !skate->state) continue;
        auto* ship = static_cast<ShipState*>(skate->state);
        if (ball->cooldown) {
            ball->cooldown -= 1;  // every skate examined lowers it
            continue;
        }
        if (ship->hasBallCount) {
            held = true;
            if (SoundOn && ship->hasBallCount == 1) PlaySoundAt(CatchWave, position);
        }
        if (ship->ballField == 0) {
            ship->hasBallCount = 0;
            continue;
        }
        const VECTOR s = {skate->transform.w[3], skate->transform.w[7], skate->transform.w[11]};
        const VECTOR b = Sum(*position, ball->velocity);
        if (FastDistance(&b, &s) >= WrapAdd(ship->skate.ShotFieldSize, FIELD_REACH)) {
            ship->hasBallCount = 0;
            continue;
        }
        if (ship->ballField == 1) {
            Shoot(ballObject, ball, skate, ship, b, s, *position);
            ship->hasBallCount = 0;
            continue;
        }
        if (ship->ballField == -1) {
            if (Grab(ball, skate, ship, b, s)) {
                ship->hasBallCount = static_cast<uint16_t>(ship->hasBallCount + 1);
            } else {
                ship->hasBallCount = 0;
            }
        }
    }
    if (ball->heldLastTick && !held && ball->knocker) AnnounceKnockAway(ball);
    ball->heldLastTick = held ? 1 : 0;
}
