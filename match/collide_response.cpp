// Answering one contact: bounces and impulses between skates and the ball,
// bounces off posts, bullet hits. Every response first takes the contact
// positions as the objects' tick starts.
#include <initializer_list>

#include "engine/log.h"
#include "match/ball.h"
#include "match/bullet.h"
#include "match/collide.h"
#include "match/collide_parts.h"
#include "shell/game_messages.h"
#include "match/game_sounds.h"
#include "match/world.h"
#include "match/skate.h"

namespace {
const uint16_t COLLISION_FREEZE = 10;
const int32_t SKATE_BOUNCE = 45875;     // 0.7
const int32_t BALL_BOUNCE = 32768;      // 0.5
const int32_t SPIN_FACTOR = 1638;       // 0.025
const int32_t SKATE_GAP = 20 << 16;
const int32_t BALL_GAP = 32 << 16;
const int32_t BALL_POST_GAP = 44 << 16;
const uint32_t NET_LOG_LEVEL = 0x8000;

// Mass shares of two bodies; an all-zero total splits evenly instead of
// dividing by zero.
void Shares(int32_t ma, int32_t mb, int32_t* wa, int32_t* wb) {
    const int32_t total = WrapAdd(ma, mb);
    if (total == 0) {
        *wa = *wb = FIXED_ONE / 2;
        return;
    }
    *wa = FixedDiv(ma, total);
    *wb = FixedDiv(mb, total);
}

// One body of a two-body contact.
struct Body {
    GameObject* object;
    VECTOR* velocity;
    VECTOR disp;        // from its position now back to the contact
    int32_t fraction;   // of the tick's way still to go, per unit of speed
};

// The mirror of a body's velocity in the contact plane when it moves into
// the other (toward: the sign of N . u that means so); otherwise its
// velocity is left as the unit vector u.
void Mirror(Body* body, const VECTOR& n, int32_t speed, int32_t dispLength, int32_t scale,
            int32_t toward) {
    if (speed == 0) return;
    body->fraction = FixedDiv(dispLength, speed);
    NormalizeVectorFast(body->velocity);
    const VECTOR u = *body->velocity;
    const int32_t nu = Dot(n, u);
    if ((toward < 0 && nu < 0) || (toward > 0 && nu > 0)) {
        VECTOR m = Difference(u, Scaled(n, WrapAdd(nu, nu)));
        NormalizeVectorFast(&m);
        *body->velocity = Scaled(m, scale);
        body->disp = Sum(body->disp, Scaled(*body->velocity, body->fraction));
    }
}

void Impulse(Body* body, const VECTOR& n, int32_t k) {
    const VECTOR i = Scaled(n, k);
    *body->velocity = Sum(*body->velocity, i);
    body->disp = Sum(body->disp, Scaled(i, body->fraction));
}

// Moves a by +h D/d and b by -h D/d, with h = (gap - d) / 2, when the
// centres lie closer than gap; coincident centres give no direction.
void PushApart(GameObject* a, GameObject* b, int32_t gap) {
    const VECTOR pa = ObjectPosition(a);
    const VECTOR pb = ObjectPosition(b);
    const VECTOR d = Difference(pa, pb);
    const int32_t length = FastLength(&d);
    if (length == 0 || gap <= length) return;
    const int32_t h = WrapSub(gap, length) >> 1;
    const VECTOR step = {FixedMul(h, FixedDiv(d.x, length)), FixedMul(h, FixedDiv(d.y, length)),
                         FixedMul(h, FixedDiv(d.z, length))};
    MATRIX_translate_v(&a->transform, &step);
    const VECTOR back = {WrapNeg(step.x), WrapNeg(step.y), WrapNeg(step.z)};
    MATRIX_translate_v(&b->transform, &back);
}

void SendShip(GameObject* o) {
    if (NetworkGame && !o->remote) SendPeriodicShipMessage(o);
}
void SendBall(GameObject* o) {
    if (NetworkGame && !o->remote) SendPeriodicBallMessage(o);
}
void NetLog(const char* line) {
    if (NetworkGame) LogLevelMessage(NET_LOG_LEVEL, "%s", line);
}

void SkateSkate(CollisionRecord* r, const VECTOR& n) {
    ShipState* sa = Ship(r->a);
    ShipState* sb = Ship(r->b);
    if (!sa || !sb) return;
    for (GameObject* o : {r->a, r->b}) {
        o->collideIgnore = CollideIgnoreCount;
        Ship(o)->timeLeft = r->timeLeft;
        Ship(o)->freeze = COLLISION_FREEZE;
    }
    PlaySoundAt(BumpWave, &r->contactA);
    int32_t wa, wb;
    Shares(sa->skate.Mass, sb->skate.Mass, &wa, &wb);
    const int32_t c = Dot(n, Sum(Scaled(sa->velocity, wa), Scaled(sb->velocity, wb)));
    Body a = {r->a, &sa->velocity, Difference(r->contactA, ObjectPosition(r->a)), 0};
    Body b = {r->b, &sb->velocity, Difference(r->contactB, ObjectPosition(r->b)), 0};
    const int32_t speedA = FastLength(&sa->velocity);
    const int32_t speedB = FastLength(&sb->velocity);
    Mirror(&a, n, speedA, FastLength(&a.disp), speedA, -1);
    Mirror(&b, n, speedB, PlaneEstimate(b.disp.x, b.disp.y), speedB, +1);
    Impulse(&a, n, FixedMul(FixedMul(wb, sa->skate.MomentumFactor), c));
    Impulse(&b, n, FixedMul(FixedMul(wa, sb->skate.MomentumFactor), c));
    MATRIX_translate_v(&r->a->transform, &a.disp);
    MATRIX_translate_v(&r->b->transform, &b.disp);
    PushApart(r->a, r->b, WrapAdd(WrapAdd(sa->skate.Radius, sb->skate.Radius), SKATE_GAP));
    SendShip(r->a);
    SendShip(r->b);
}

void SkateBall(CollisionRecord* r, const VECTOR& n) {
    ShipState* s = Ship(r->a);
    auto* ball = static_cast<BallState*>(r->b->state);
    if (!s || !ball) return;
    s->timeLeft = r->timeLeft;
    ball->timeLeft = r->timeLeft;
    s->freeze = COLLISION_FREEZE;
    PlaySoundAt(BumpWave, &r->contactB);
    int32_t ws, wball;
    Shares(s->skate.Mass, FIXED_ONE, &ws, &wball);
    const int32_t c = Dot(n, Sum(Scaled(s->velocity, ws), Scaled(ball->velocity, wball)));
    Body a = {r->a, &s->velocity, Difference(r->contactA, ObjectPosition(r->a)), 0};
    Body b = {r->b, &ball->velocity, Difference(r->contactB, ObjectPosition(r->b)), 0};
    const int32_t speedA = FastLength(&s->velocity);
    const int32_t speedB = FastLength(&ball->velocity);
    Mirror(&a, n, speedA, PlaneEstimate(a.disp.x, a.disp.y), FixedMul(ws, speedA), -1);
    Mirror(&b, n, speedB, PlaneEstimate(b.disp.x, b.disp.y), speedB, +1);
    Impulse(&a, n, FixedMul(FixedMul(wball, s->skate.MomentumFactor), c));
    Impulse(&b, n, FixedMul(ws, c));
    MATRIX_translate_v(&r->a->transform, &a.disp);
    MATRIX_translate_v(&r->b->transform, &b.disp);
    PushApart(r->a, r->b, WrapAdd(s->skate.Radius, BALL_GAP));
    NetLog("ShipBall, CollidePeriodicMessageSend\n");
    SendShip(r->a);
    SendBall(r->b);
}

// Steps common to a skate or the ball against a post, in the ground plane:
// back to the contact, then on along the bounce for the given share of the
// way left. False when the response stops early (no speed, no bounce).
bool BounceOffPost(CollisionRecord* r, const VECTOR& n, VECTOR* velocity, int32_t share,
                   int32_t* turnRate) {
    GameObject* o = r->a;
    const VECTOR disp = Difference(r->contactA, ObjectPosition(o));
    MATRIX_translate(&o->transform, disp.x, disp.y, 0);
    const int32_t l = FixedMul(share, PlaneEstimate(disp.x, disp.y));
    const int32_t s = PlaneEstimate(velocity->x, velocity->y);
    if (turnRate) {
        const int32_t a = WrapHeading(
            WrapSub(VectorHeading(velocity->x, velocity->y), VectorHeading(WrapNeg(n.x), WrapNeg(n.y))));
        *turnRate = FixedMul(FixedMul(a, FixedMul(-share, s)), SPIN_FACTOR);
    }
    if (s == 0) {
        velocity->x = n.x;
        velocity->y = n.y;
        return false;
    }
    const int32_t ux = FixedDiv(velocity->x, s);
    const int32_t uy = FixedDiv(velocity->y, s);
    const int32_t nu = WrapAdd(FixedMul(n.x, ux), FixedMul(n.y, uy));
    const int32_t nu2 = WrapAdd(nu, nu);
    int32_t wx = WrapSub(FixedMul(nu2, n.x), ux);
    int32_t wy = WrapSub(FixedMul(nu2, n.y), uy);
    const int32_t e = PlaneEstimate(wx, wy);
    if (e == 0) return false;
    wx = FixedDiv(wx, e);
    wy = FixedDiv(wy, e);
    MATRIX_translate(&o->transform, WrapNeg(FixedMul(l, wx)), WrapNeg(FixedMul(l, wy)), 0);
    const int32_t k = FixedMul(share, s);
    velocity->x = WrapNeg(FixedMul(k, wx));
    velocity->y = WrapNeg(FixedMul(k, wy));
    return true;
}

// Pushes o out from the post to gap in the ground plane when closer (with
// D/d from the plane estimate).
void PushOffPost(GameObject* o, const GameObject* post, int32_t gap) {
    const VECTOR p = ObjectPosition(o);
    const VECTOR q = ObjectPosition(post);
    const int32_t dx = WrapSub(p.x, q.x);
    const int32_t dy = WrapSub(p.y, q.y);
    const int32_t d = PlaneEstimate(dx, dy);
    if (d == 0 || gap <= d) return;
    const int32_t h = WrapSub(gap, d);
    MATRIX_translate(&o->transform, FixedMul(h, FixedDiv(dx, d)), FixedMul(h, FixedDiv(dy, d)), 0);
}

void SkatePost(CollisionRecord* r, const VECTOR& n) {
    ShipState* s = Ship(r->a);
    if (!s) return;
    r->a->collideIgnore = CollideIgnoreCount;
    s->timeLeft = r->timeLeft;
    s->freeze = COLLISION_FREEZE;
    PlaySoundAt(BumpWave, &r->contactB);
    if (!BounceOffPost(r, n, &s->velocity, SKATE_BOUNCE, &s->turnRate)) return;
    PushOffPost(r->a, r->b, WrapAdd(s->skate.Radius, BALL_GAP));
    NetLog("ShipGoal, CollidePeriodicMessageSend\n");
    SendShip(r->a);
}

void BallPost(CollisionRecord* r, const VECTOR& n) {
    auto* ball = static_cast<BallState*>(r->a->state);
    if (!ball) return;
    ball->timeLeft = r->timeLeft;
    if (!BounceOffPost(r, n, &ball->velocity, BALL_BOUNCE, nullptr)) return;
    PushOffPost(r->a, r->b, BALL_POST_GAP);
    NetLog("BallGoal, CollidePeriodicMessageSend\n");
    SendBall(r->a);
}

VECTOR BulletVelocity(const GameObject* bullet) { return ObjectVelocity(bullet); }

void SkateBullet(CollisionRecord* r) {
    ShipState* s = Ship(r->a);
    if (!s) return;
    r->a->collideIgnore = CollideIgnoreCount;
    const VECTOR v = BulletVelocity(r->b);
    s->velocity = Sum(s->velocity, {v.x >> 2, v.y >> 2, v.z >> 2});
    SendObjectMessage(r->b, MSG_HIT);
    NetLog("ShipBullet, CollidePeriodicMessageSend\n");
    SendShip(r->a);
}

void BallBullet(CollisionRecord* r) {
    auto* ball = static_cast<BallState*>(r->a->state);
    if (!ball) return;
    r->a->collideIgnore = CollideIgnoreCount;
    ball->velocity = Sum(ball->velocity, BulletVelocity(r->b));
    SendObjectMessage(r->b, MSG_HIT);
    if (ball->heldLastTick) ball->cooldown = BALL_HIT_COOLDOWN;
    NetLog("BallBullet, CollidePeriodicMessageSend\n");
    SendBall(r->a);
}
}  // namespace

void CollisionResponse(CollisionRecord* r) {
    // A skate that holds the ball carries it through the contact untouched.
    if ((r->a->kind | r->b->kind) == (KIND_SHIP | KIND_BALL)) {
        const ShipState* s = Ship(r->a);
        if (s && s->hasBallCount > 2) return;
    }
    VECTOR n = Difference(r->contactA, r->contactB);
    NormalizeVectorFast(&n);
    r->a->tickStart = r->contactA;
    r->b->tickStart = r->contactB;
    switch (r->a->kind | r->b->kind) {
    case KIND_SHIP: SkateSkate(r, n); break;
    case KIND_SHIP | KIND_BALL: SkateBall(r, n); break;
    case KIND_SHIP | KIND_POST: SkatePost(r, n); break;
    case KIND_BALL | KIND_POST: BallPost(r, n); break;
    case KIND_SHIP | KIND_BULLET: SkateBullet(r); break;
    case KIND_BALL | KIND_BULLET: BallBullet(r); break;
    case KIND_POST | KIND_BULLET: SendObjectMessage(r->b, MSG_HIT); break;
    default: break;
    }
}
