// Collisions: the contact-time roots, the pool, the per-pair rejections and
// responses, and the separation passes.
#include <gtest/gtest.h>

#include <cmath>

#include <string>

#include "engine/log.h"
#include "match/collide.h"
#include "shell/game_messages.h"
#include "tests/match/game_folder.h"
#include "tests/match/match_objects.h"

namespace {

// One row of the root tables: start positions and per-tick velocities of a pair, the contact
// radius, the expected return value and the two times in ticks. When found is 0 the times are not
// compared.
struct RootCase {
    const char* name;
    VECTOR pa, pb, va, vb;
    double r;
    int32_t found;
    double t1, t2;  // parting, meeting
};

VECTOR V(double x, double y, double z = 0) { return {Fx(x), Fx(y), Fx(z)}; }

// For a pair closing straight along the line between the centres, the times are (distance - r) /
// speed and (distance + r) / speed. Head-on: 100 apart, closing at 20 with radius 20, gives 80 /
// 20 = 4.0 to meet and 120 / 20 = 6.0 to part. The miss row passes at a distance of 100 and the
// parallel row has no relative motion, so neither has a contact.
TEST(ImpactTime, ThreeDimensionalRootTable) {
    const RootCase cases[] = {
        {"head-on", V(0, 0), V(100, 0), V(10, 0), V(-10, 0), 20, 1, 6.0, 4.0},
        {"touch then part in the tick", V(0, 0), V(30, 0), V(100, 0), V(0, 0), 20, 1, 0.5, 0.1},
        {"meet in the tick, part after", V(0, 0), V(30, 0), V(40, 0), V(0, 0), 20, 1, 1.25, 0.25},
        {"in z", V(0, 0, -50), V(0, 0, 0), V(0, 0, 10), V(0, 0, 0), 10, 1, 6.0, 4.0},
        {"miss to the side", V(0, 100), V(0, 0), V(10, 0), V(0, 0), 20, 0, 0, 0},
        {"parallel", V(0, 0), V(30, 0), V(5, 5), V(5, 5), 20, 0, 0, 0},
        {"apart beyond 8.0, scaled", V(250, 100), V(0, 0), V(-200, -80), V(0, 0), 30, 1,
         (std::hypot(250, 100) + 30) / std::hypot(200, 80),
         (std::hypot(250, 100) - 30) / std::hypot(200, 80)},
        {"radius beyond 8.0, scaled", V(0, 0, 0), V(0, 300, 0), V(0, 0, 0), V(0, -100, 0), 60, 1,
         3.6, 2.4},
        {"fast pair close together", V(8, 8), V(0, 0), V(-8, -8), V(0, 0), 1, 1,
         (std::hypot(8, 8) + 1) / std::hypot(8, 8), (std::hypot(8, 8) - 1) / std::hypot(8, 8)},
    };
    GameObject a = {}, b = {};
    for (const RootCase& c : cases) {
        int32_t t1 = -7, t2 = -7;
        const int32_t found = ImpactTime3D(&c.pa, &c.pb, &c.va, &c.vb, Fx(c.r), &t1, &t2, &a, &b);
        EXPECT_EQ(found, c.found) << c.name;
        if (found && c.found) {
            // The allowance is one per cent of the time plus 0.002, which makes 0.062 for a root
            // of 6.0 but only 0.003 for one of 0.1.
            EXPECT_NEAR(Fd(t1), c.t1, 0.01 * c.t1 + 0.002) << c.name;
            EXPECT_NEAR(Fd(t2), c.t2, 0.01 * c.t2 + 0.002) << c.name;
            EXPECT_GT(t1, t2) << c.name;
        }
    }
}

// Both objects start at the same point, although they then move apart. The answer is 0, and the
// outputs are overwritten with 0 instead of keeping the 99 they came in with.
TEST(ImpactTime, CoincidentStartsGiveNoContactAndZeroTimes) {
    GameObject a = {}, b = {};
    const VECTOR p = V(5, 5, 5), va = V(1, 0), vb = V(-1, 0);
    int32_t t1 = 99, t2 = 99;
    EXPECT_EQ(ImpactTime3D(&p, &p, &va, &vb, Fx(20), &t1, &t2, &a, &b), 0);
    EXPECT_EQ(t1, 0);
    EXPECT_EQ(t2, 0);
}

TEST(ImpactTime, TwoDimensionalIgnoresHeightAndNeedsRelativeMotion) {
    GameObject a = {}, b = {};
    // The pair is 500 apart in height, yet in the plane it closes 100 at 80 per tick. With radius
    // 32 it meets at 68 / 80 = 0.85 and parts at 132 / 80 = 1.65. The same numbers in three
    // dimensions would be a miss.
    const VECTOR pa = V(-100, 0, -500), pb = V(0, 0, 0), va = V(80, 0, 37), still = V(0, 0, 0);
    int32_t t1 = 0, t2 = 0;
    ASSERT_EQ(ImpactTime2D(&pa, &pb, &va, &still, Fx(32), &t1, &t2, &a, &b), 1);
    EXPECT_NEAR(Fd(t2), 68.0 / 80.0, 0.005);
    EXPECT_NEAR(Fd(t1), 132.0 / 80.0, 0.005);
    const VECTOR vz = V(0, 0, 50);  // moving only in z is no motion in the plane
    EXPECT_EQ(ImpactTime2D(&pa, &pb, &vz, &still, Fx(32), &t1, &t2, &a, &b), 0);
}

TEST(ImpactTime, TwoDimensionalRootTable) {
    // The rows expect the same times as their three-dimensional counterparts. The heights of -40
    // and 70 and the z velocity of 3 are there to be ignored: 30 apart in the plane at 100 per
    // tick still meets at 10 / 100 = 0.1.
    const RootCase cases[] = {
        {"head-on", V(0, 0, -40), V(100, 0), V(10, 0, 3), V(-10, 0), 20, 1, 6.0, 4.0},
        {"touch then part in the tick", V(0, 0), V(30, 0, 70), V(100, 0), V(0, 0), 20, 1, 0.5, 0.1},
        {"meet in the tick, part after", V(0, 0), V(30, 0), V(40, 0), V(0, 0), 20, 1, 1.25, 0.25},
        {"miss to the side", V(0, 100), V(0, 0), V(10, 0), V(0, 0), 20, 0, 0, 0},
        {"parallel", V(0, 0), V(30, 0), V(5, 5), V(5, 5), 20, 0, 0, 0},
        {"apart beyond 8.0, scaled", V(250, 100), V(0, 0), V(-200, -80), V(0, 0), 30, 1,
         (std::hypot(250, 100) + 30) / std::hypot(200, 80),
         (std::hypot(250, 100) - 30) / std::hypot(200, 80)},
        {"radius beyond 8.0, scaled", V(0, 0), V(0, 300), V(0, 0), V(0, -100), 60, 1, 3.6, 2.4},
        {"fast pair close together", V(8, 8), V(0, 0), V(-8, -8), V(0, 0), 1, 1,
         (std::hypot(8, 8) + 1) / std::hypot(8, 8), (std::hypot(8, 8) - 1) / std::hypot(8, 8)},
    };
    GameObject a = {}, b = {};
    for (const RootCase& c : cases) {
        int32_t t1 = -7, t2 = -7;
        const int32_t found = ImpactTime2D(&c.pa, &c.pb, &c.va, &c.vb, Fx(c.r), &t1, &t2, &a, &b);
        EXPECT_EQ(found, c.found) << c.name;
        if (found && c.found) {
            EXPECT_NEAR(Fd(t1), c.t1, 0.01 * c.t1 + 0.002) << c.name;
            EXPECT_NEAR(Fd(t2), c.t2, 0.01 * c.t2 + 0.002) << c.name;
            EXPECT_GT(t1, t2) << c.name;
        }
    }
}

TEST(ImpactTime, SlowPairsTimesStayFarOutsideTheTick) {
    GameObject a = {}, b = {};
    // The velocity is a raw -1, the smallest step a fixed-point value can take. Closing the 10.0
    // between distance 30 and radius 20 then takes as many ticks as 10.0 has raw units. Either no
    // contact or two times past the end of the tick is accepted.
    const VECTOR pa = V(30, 0), pb = V(0, 0), va = {-1, 0, 0}, still = V(0, 0);
    int32_t t1 = 0, t2 = 0;
    if (ImpactTime3D(&pa, &pb, &va, &still, Fx(20), &t1, &t2, &a, &b)) {
        EXPECT_GT(t2, FIXED_ONE);
        EXPECT_GT(t1, FIXED_ONE);
    }
}

TEST(ImpactTime, NetworkRadiusGrowsOnlyForOneRemoteObject) {
    GameObject local = {}, remote = {}, remote2 = {};
    remote.remote = remote2.remote = 1;
    const int32_t r = Fx(40);
    NetworkGame = 0;
    EXPECT_EQ(NetCollisionRadius(r, &local, &remote), r);
    NetworkGame = 1;
    // With one local and one remote object the radius grows by half, from 40 to 60, in either
    // argument order. Two local or two remote objects keep 40.
    EXPECT_EQ(NetCollisionRadius(r, &local, &remote), Fx(60));
    EXPECT_EQ(NetCollisionRadius(r, &remote, &local), Fx(60));
    EXPECT_EQ(NetCollisionRadius(r, &local, &local), r);
    EXPECT_EQ(NetCollisionRadius(r, &remote, &remote2), r);
    // NetworkGame is global and outlives the test, so it has to be put back for the tests that
    // follow.
    NetworkGame = 0;
}

class CollideTest : public MatchObjects {};

TEST_F(CollideTest, PoolHandsOutTwentyRecordsAndTakesThemBack) {
    ListNode* taken[COLLISION_POOL_SIZE];
    for (int i = 0; i < COLLISION_POOL_SIZE; ++i) {
        taken[i] = TakeCollisionRecord();
        ASSERT_NE(taken[i], nullptr);
        for (int j = 0; j < i; ++j) EXPECT_NE(taken[i], taken[j]);
    }
    // An empty pool answers null instead of growing, so a caller has to expect it.
    EXPECT_EQ(TakeCollisionRecord(), nullptr);
    EXPECT_EQ(CollisionRecordsInUse(), COLLISION_POOL_SIZE);
    ReleaseCollisionRecord(taken[7]);
    EXPECT_EQ(TakeCollisionRecord(), taken[7]);
    ClearCollisionList();
    EXPECT_EQ(CollisionRecordsInUse(), 0);
}

TEST_F(CollideTest, TwentyFirstContactOfATickIsDropped) {
    GameObject* ball = Ball(0, 0);
    for (int i = 0; i < 21; ++i) Bullet(1.0 * i, 0, 0, 999);
    ResolveAllCollisions();
    int hits = 0;
    for (const Received& r : ReceivedMessages()) hits += r.type == MSG_HIT ? 1 : 0;
    (void)ball;
    EXPECT_EQ(hits, 0);  // overlap records only: no response, but all taken
    // Give each bullet a path through the ball: 21 timed contacts.
    ReceivedMessages().clear();
    // The kind check leaves the ball at rest. Starting each path at -100 puts it outside the ball,
    // so the bullet enters during the tick instead of beginning inside.
    for (GameObject* o : made_) {
        if (o->kind != KIND_BULLET) continue;
        o->tickStart = {Fx(-100), Fx(0), 0};
        SetVelocity(o, 200, 0);
        Fly(o);
    }
    ASSERT_EQ(InitCollisions(), 1);
    ResolveAllCollisions();
    hits = 0;
    for (const Received& r : ReceivedMessages()) hits += r.type == MSG_HIT ? 1 : 0;
    // Of the 21 timed contacts only as many as the pool has records get a response; the one left
    // over is lost for this tick and causes no error.
    EXPECT_EQ(hits, COLLISION_POOL_SIZE);
    // The records go back once answered, otherwise the next tick would start with a smaller pool.
    EXPECT_EQ(CollisionRecordsInUse(), 0);
    EXPECT_EQ(CollisionList->count, 0u);
}

// One pair per row, given by kind and position. queued is both the expected return of
// PredictCollision and the number of records then in use. Negative z is up, so az = -90 puts an
// object above one at 0.
struct RejectCase {
    const char* name;
    uint32_t kindA, kindB;
    double ax, ay, az, bx, by, bz;
    bool ownBullet;
    int32_t queued;
};

TEST_F(CollideTest, QuickRejectionTablePerPair) {
    // Several rows differ from a neighbour in a single value, so that value alone decides. Ball
    // and post 15 apart are queued at equal height but not with the ball at -81. A bullet 5 from a
    // skate is queued unless the skate owns it. Two posts or two bullets are not queued even 5
    // apart.
    const RejectCase cases[] = {
        {"skates 300 apart", KIND_SHIP, KIND_SHIP, 0, 0, 0, 300, 0, 0, false, 0},
        {"skates touching", KIND_SHIP, KIND_SHIP, 0, 0, 0, 30, 0, 0, false, 1},
        {"skate and ball far", KIND_SHIP, KIND_BALL, 0, 0, 0, 250, 0, 0, false, 0},
        {"skate and ball touching", KIND_SHIP, KIND_BALL, 0, 0, 0, 25, 0, 0, false, 1},
        {"skate high over a post", KIND_SHIP, KIND_POST, 0, 0, -90, 10, 0, 0, false, 0},
        {"skate at a post", KIND_SHIP, KIND_POST, 0, 0, 0, 20, 0, 0, false, 1},
        {"ball far from a post", KIND_BALL, KIND_POST, 0, 0, 0, 60, 0, 0, false, 0},
        {"ball at a post", KIND_BALL, KIND_POST, 0, 0, 0, 15, 0, 0, false, 1},
        {"ball high over a post", KIND_BALL, KIND_POST, 0, 0, -81, 15, 0, 0, false, 0},
        {"own bullet inside the skate", KIND_SHIP, KIND_BULLET, 0, 0, 0, 5, 0, 0, true, 0},
        {"other bullet inside the skate", KIND_SHIP, KIND_BULLET, 0, 0, 0, 5, 0, 0, false, 1},
        {"bullet far from a skate", KIND_SHIP, KIND_BULLET, 0, 0, 0, 350, 0, 0, false, 0},
        {"bullet far from the ball", KIND_BALL, KIND_BULLET, 0, 0, 0, 301, 0, 0, false, 0},
        {"bullet at the ball", KIND_BALL, KIND_BULLET, 0, 0, 0, 5, 0, 0, false, 1},
        {"bullet at a post", KIND_POST, KIND_BULLET, 0, 0, 0, 5, 0, 0, false, 1},
        {"bullet over a post", KIND_POST, KIND_BULLET, 0, 0, 0, 5, 0, -85, false, 0},
        {"two posts", KIND_POST, KIND_POST, 0, 0, 0, 5, 0, 0, false, 0},
        {"two bullets", KIND_BULLET, KIND_BULLET, 0, 0, 0, 5, 0, 0, false, 0},
        {"ball and effect", KIND_BALL, KIND_EFFECT, 0, 0, 0, 0, 0, 0, false, 0},
    };
    for (const RejectCase& c : cases) {
        auto make = [&](uint32_t kind, double x, double y, double z, uint32_t owner) -> GameObject* {
            switch (kind) {
            case KIND_SHIP: return Skate(x, y, z);
            case KIND_BALL: return Ball(x, y, z);
            case KIND_POST: return Post(x, y, z);
            case KIND_BULLET: return Bullet(x, y, z, owner);
            default: return Make(kind, nullptr, x, y, z);
            }
        };
        GameObject* a = make(c.kindA, c.ax, c.ay, c.az, 0);
        GameObject* b = make(c.kindB, c.bx, c.by, c.bz, 0);
        // The owner id is known only once the skate is made. The cast needs b to be a bullet,
        // which holds for the row that sets ownBullet.
        if (c.ownBullet) static_cast<BulletState*>(b->state)->owner = a->id;
        // Elements 3, 7 and 11 of the matrix hold the position. Nothing has moved since the
        // objects were made, so each path ends where it starts.
        const VECTOR ea = {a->transform.w[3], a->transform.w[7], a->transform.w[11]};
        const VECTOR eb = {b->transform.w[3], b->transform.w[7], b->transform.w[11]};
        EXPECT_EQ(PredictCollision(a, &ea, b, &eb), c.queued) << c.name;
        EXPECT_EQ(CollisionRecordsInUse(), c.queued) << c.name;
        // Without this the records of one row would count against the number expected for the
        // next.
        ClearCollisionList();
        a->flags = b->flags = OBJECT_DELETE;  // out of the way of the next case
    }
}

TEST_F(CollideTest, TouchingAtTheEndWithoutARootGetsAnOverlapRecordAndIsPushedApart) {
    GameObject* a = Skate(0, 0);
    GameObject* b = Skate(30, 0);
    const VECTOR ea = {0, 0, 0}, eb = {Fx(30), 0, 0};
    // Two skates at rest have no relative velocity and so no root; it is the overlap at the end
    // positions that queues them.
    ASSERT_EQ(PredictCollision(a, &ea, b, &eb), 1);
    auto* record = static_cast<CollisionRecord*>(CollisionList->sentinel->next->data);
    EXPECT_EQ(record->timeLeft, COLLISION_OVERLAP_TIME);
    ClearCollisionList();
    ResolveAllCollisions();
    EXPECT_GE(std::fabs(X(b) - X(a)), 50.0);  // ra + rb + 10.0 no longer overlapped
    EXPECT_EQ(ShipOf(a)->freeze, 0);             // separation only: no response
    // The push moves the start of the path together with its end, so the skate counts as resting
    // at its new place.
    EXPECT_EQ(a->tickStart.x, a->transform.w[3]);
}

TEST_F(CollideTest, RecordsAreAnsweredInContactTimeOrder) {
    GameObject* a = Skate(0, 0);
    GameObject* b = Skate(60, 0);
    GameObject* c = Skate(0, 100);
    GameObject* d = Skate(0, 160);
    // Skates touch at 40.0 between centres. The first pair has 60 - 40 = 20 to close at 40 per
    // tick, giving 0.5; the second has 20 to close at 90 per tick, giving 0.22.
    SetVelocity(a, 40, 0);  // meets b at 0.5 of the tick
    SetVelocity(c, 0, 90);  // meets d at about 0.22
    const VECTOR ea = {Fx(40), 0, 0}, eb = {Fx(60), 0, 0};
    const VECTOR ec = {0, Fx(190), 0}, ed = {0, Fx(160), 0};
    ASSERT_EQ(PredictCollision(a, &ea, b, &eb), 1);
    ASSERT_EQ(PredictCollision(c, &ec, d, &ed), 1);
    // The pair a and b was queued first but has to come second, because the list is sorted by
    // contact time and not by order of arrival.
    auto* first = static_cast<CollisionRecord*>(CollisionList->sentinel->next->data);
    auto* second = static_cast<CollisionRecord*>(CollisionList->sentinel->next->next->data);
    EXPECT_EQ(first->a, c);
    EXPECT_EQ(second->a, a);
    EXPECT_LT(CollisionList->sentinel->next->key, CollisionList->sentinel->next->next->key);
    EXPECT_NEAR(Fd(second->timeLeft), 0.5, 0.01);
    EXPECT_NEAR(Fd(second->contactA.x), 20.0, 0.2);
}

TEST_F(CollideTest, HeadOnSkatesBounceFreezeAndEndApart) {
    GameObject* a = Skate(-25, 0);
    GameObject* b = Skate(25, 0);
    SetVelocity(a, 10, 0);
    SetVelocity(b, -10, 0);
    Fly(a);
    Fly(b);
    // The pair starts 50 apart and closes at 20 per tick, so it reaches the touching distance of
    // 40 halfway through the tick. Without a response it would end 30 apart.
    ResolveAllCollisions();
    EXPECT_EQ(ShipOf(a)->freeze, 10);
    EXPECT_EQ(ShipOf(b)->freeze, 10);
    EXPECT_LT(VelocityOf(a).x, 0);  // a now moves away from b
    EXPECT_GT(VelocityOf(b).x, 0);
    EXPECT_GE(X(b) - X(a), 40.0);
    EXPECT_LT(ShipOf(a)->timeLeft, FIXED_ONE);
}

TEST_F(CollideTest, SkateHoldingTheBallPassesThroughItsContact) {
    GameObject* s = Skate(0, 0);
    GameObject* ball = Ball(100, 0);
    ShipOf(s)->hasBallCount = 3;
    SetVelocity(s, 100, 0);
    Fly(s);  // through the ball and out the other side
    // The path is set by hand from 0 to 160 with the ball at 100, so the skate crosses the ball
    // completely and does not stop on it.
    s->tickStart = {0, 0, 0};
    MATRIX_set_translation(&s->transform, Fx(160), 0, 0);
    ResolveAllCollisions();
    EXPECT_EQ(ShipOf(s)->freeze, 0);
    EXPECT_EQ(VelocityOf(s).x, Fx(100));
    EXPECT_EQ(VelocityOf(ball).x, 0);
    // Without a hold the same path bounces.
    ShipOf(s)->hasBallCount = 2;
    s->tickStart = {0, 0, 0};
    MATRIX_set_translation(&s->transform, Fx(100), 0, 0);
    ball->tickStart = {Fx(100), 0, 0};
    ResolveAllCollisions();
    EXPECT_EQ(ShipOf(s)->freeze, 10);
    EXPECT_GT(VelocityOf(ball).x, 0);
}

TEST_F(CollideTest, SkateBouncesOffAPostWithFreezeAndPushOut) {
    GameObject* s = Skate(-100, 0);
    Post(0, 0);
    SetVelocity(s, 80, 0);
    // Unhindered, the skate would end at -20, well within the 52.0 it has to keep from the post.
    // It is left at that distance and does not fly back with its new velocity for the rest of the
    // tick.
    Fly(s);
    ResolveAllCollisions();
    EXPECT_EQ(ShipOf(s)->freeze, 10);
    EXPECT_NEAR(Fd(VelocityOf(s).x), -56.0, 0.1);  // 0.7 of the speed, mirrored
    EXPECT_NEAR(Fd(VelocityOf(s).y), 0.0, 0.01);
    EXPECT_NEAR(X(s), -52.0, 0.2);                 // pushed out to rs + 32.0
    EXPECT_EQ(s->tickStart.x, s->transform.w[3]);
}

TEST_F(CollideTest, GlancingSkateIsSpunByThePost) {
    // The path runs 20 to the side of the post's centre, so the direction from post to skate has a
    // part in y. That tilts the bounce towards positive y and gives the skate a turn rate, whose
    // sign is not checked.
    GameObject* s = Skate(-100, 20);
    Post(0, 0);
    SetVelocity(s, 80, 0);
    Fly(s);
    ResolveAllCollisions();
    EXPECT_NE(ShipOf(s)->turnRate, 0);
    EXPECT_GT(VelocityOf(s).y, 0);  // deflected away on its own side
}

TEST_F(CollideTest, BallBouncesOffAPostAtHalfSpeed) {
    // The ball would end at -10 if nothing stopped it. It keeps half its speed, 45 of 90, where a
    // skate keeps 0.7, and is held 44.0 from the post where a skate is held at 52.0.
    GameObject* ball = Ball(0, -100);
    Post(0, 0);
    SetVelocity(ball, 0, 90);
    Fly(ball);
    ResolveAllCollisions();
    EXPECT_NEAR(Fd(VelocityOf(ball).y), -45.0, 0.1);
    EXPECT_NEAR(Y(ball), -44.0, 0.2);  // pushed out to 44.0
}

TEST_F(CollideTest, BulletHitsEverythingItCrossesButNotItsOwner) {
    GameObject* owner = Skate(-200, 0);
    GameObject* s1 = Skate(0, 0);
    GameObject* s2 = Skate(60, 0);
    // The path from -100 to 150 crosses both skates, at 0 and at 60; the owner stands behind the
    // start, at -200.
    GameObject* bullet = Bullet(-100, 0, 0, owner->id);
    SetVelocity(bullet, 250, 0);
    Fly(bullet);
    ResolveAllCollisions();
    EXPECT_EQ(CountReceived(bullet, MSG_HIT), 2);
    EXPECT_GT(VelocityOf(s1).x, 0);  // a quarter of the bullet's velocity
    // Both skates take 250 / 4 = 62.5, so the first hit takes nothing from the bullet's speed
    // before the second.
    EXPECT_EQ(VelocityOf(s1).x, Fx(250) >> 2);
    EXPECT_EQ(VelocityOf(s2).x, Fx(250) >> 2);
    EXPECT_EQ(VelocityOf(owner).x, 0);
}

TEST_F(CollideTest, BulletHitOnAHeldBallStartsTheCooldown) {
    GameObject* ball = Ball(0, 0);
    BallOf(ball)->heldLastTick = 1;
    GameObject* bullet = Bullet(-50, 0, 0, 999);
    SetVelocity(bullet, 100, 0);
    Fly(bullet);
    ResolveAllCollisions();
    EXPECT_EQ(CountReceived(bullet, MSG_HIT), 1);
    EXPECT_EQ(BallOf(ball)->cooldown, BALL_HIT_COOLDOWN);
    // A ball takes over the bullet's whole velocity, where a skate takes a quarter of it.
    EXPECT_EQ(VelocityOf(ball).x, Fx(100));
}

TEST_F(CollideTest, FlaggedObjectsTakeNoPart) {
    GameObject* s = Skate(0, 0);
    GameObject* bullet = Bullet(-50, 0, 0, 999);
    SetVelocity(bullet, 100, 0);
    Fly(bullet);
    // The path from -50 to 50 leads straight through the skate, so only the flag keeps the contact
    // from being answered.
    bullet->flags = OBJECT_DELETE;
    ResolveAllCollisions();
    EXPECT_EQ(CountReceived(bullet, MSG_HIT), 0);
    EXPECT_EQ(VelocityOf(s).x, 0);
}

TEST_F(CollideTest, SkateWedgedBetweenPostsEndsTheTick) {
    // The posts are 60 apart, but the skate needs 52.0 from each, which would take 104. Each push
    // away from one post drives it towards the other.
    GameObject* s = Skate(0, 0);
    GameObject* left = Post(-30, 0);
    GameObject* right = Post(30, 0);
    ResolveAllCollisions();  // must return: the separation passes are capped
    EXPECT_EQ(CollisionRecordsInUse(), 0);
    EXPECT_EQ(s->tickStart.x, s->transform.w[3]);
    // The arrangement never settles: one more pass would still push.
    EXPECT_EQ(SeparateOverlap(s, left) | SeparateOverlap(s, right), 1);
}

TEST_F(CollideTest, CoincidentCentresAndZeroMassesDoNoHarm) {
    GameObject* a = Skate(10, 10);
    GameObject* b = Skate(10, 10);
    ShipOf(a)->skate.Mass = ShipOf(b)->skate.Mass = 0;
    ResolveAllCollisions();  // an overlap with no direction: nothing moves
    EXPECT_EQ(X(a), 10.0);
    EXPECT_EQ(X(b), 10.0);
    EXPECT_EQ(SeparateOverlap(a, b), 0);
    CollisionRecord record = {a, b, a->tickStart, b->tickStart, Fx(0.5)};
    SetVelocity(a, 3, 0);
    CollisionResponse(&record);
    // The freeze comes even for coincident centres; only the push needs a direction.
    EXPECT_EQ(ShipOf(a)->freeze, 10);
    EXPECT_EQ(X(a), X(b));  // no push without a direction
}

// In a network game each response logs its line and marks the objects it
// acted on with the collision-ignore count; skate and ball get no count.
TEST_F(CollideTest, NetworkGameResponsesLogAndMarkTheirObjects) {
    GameFolder folder;
    // The log goes into the test's folder, so that has to exist first. If opening fails, the test
    // ends before the globals below are changed.
    ASSERT_NE(OpenDebugLog("zintrix.log"), nullptr);
    SetDebugLevel(0x8000);
    NetworkGame = 1;
    CollideIgnoreCount = 7;
    // Five pairs, one for each kind of response, stand so far from each other that none meets an
    // object of another pair. A single call answers them all.
    GameObject* postSkate = Skate(-100, 0);
    Post(0, 0);
    SetVelocity(postSkate, 80, 0);
    Fly(postSkate);
    GameObject* ball = Ball(0, 900);
    Post(0, 1000);
    SetVelocity(ball, 0, 90);
    Fly(ball);
    GameObject* shot = Skate(2000, 0);
    GameObject* bullet = Bullet(1900, 0, 0, 999);
    SetVelocity(bullet, 150, 0);
    Fly(bullet);
    GameObject* hitBall = Ball(-2000, 0);
    GameObject* bullet2 = Bullet(-2100, 0, 0, 999);
    SetVelocity(bullet2, 150, 0);
    Fly(bullet2);
    GameObject* bumper = Skate(3000, 3000);
    GameObject* bumped = Ball(3050, 3000);
    SetVelocity(bumper, 40, 0);
    Fly(bumper);
    ResolveAllCollisions();
    // The globals go back before the checks, so nothing set here reaches later tests. The log is
    // closed before it is read, so that its lines are in the file.
    NetworkGame = 0;
    CollideIgnoreCount = 0;
    SetDebugLevel(0);
    CloseDebugLog();
    const std::string log = folder.ReadText("zintrix.log");
    for (const char* line : {"ShipGoal, CollidePeriodicMessageSend", "BallGoal, CollidePeriodicMessageSend",
                             "ShipBullet, CollidePeriodicMessageSend", "BallBullet, CollidePeriodicMessageSend",
                             "ShipBall, CollidePeriodicMessageSend"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << " in\n" << log;
    }
    EXPECT_EQ(postSkate->collideIgnore, 7);
    EXPECT_EQ(shot->collideIgnore, 7);
    EXPECT_EQ(hitBall->collideIgnore, 7);
    EXPECT_EQ(ball->collideIgnore, 0);    // a ball off a post: no count
    EXPECT_EQ(bumper->collideIgnore, 0);  // skate and ball: no count
    EXPECT_EQ(bumped->collideIgnore, 0);
    // The freeze proves that the skate did meet the ball, so the zero counts above do not come
    // from a missed contact.
    EXPECT_EQ(ShipOf(bumper)->freeze, 10);
}

TEST_F(CollideTest, CheckObjectCollisionsAnswersOneContact) {
    GameObject* s = Skate(0, 0);
    GameObject* bullet = Bullet(-50, 0, 0, 999);
    SetVelocity(bullet, 100, 0);
    Fly(bullet);
    EXPECT_EQ(CheckObjectCollisions(bullet), 1);
    EXPECT_EQ(CountReceived(bullet, MSG_HIT), 1);
    EXPECT_EQ(CollisionRecordsInUse(), 0);
    // The path is closed after the answer, so a later call would not find the same crossing again.
    EXPECT_EQ(bullet->tickStart.x, bullet->transform.w[3]);
    GameObject* lone = Skate(5000, 5000);
    EXPECT_EQ(CheckObjectCollisions(lone), 0);
    (void)s;
}

}  // namespace
