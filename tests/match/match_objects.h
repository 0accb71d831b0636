// Hand-made match objects for tests of the ball, bullets, rules and
// collisions: skates, a ball, posts and bullets with their private states,
// on the world object list in the order they are made (each at the head, the
// ball at the tail), without templates or shapes. Hit and chatter messages
// that reach an object are recorded.
#ifndef TESTS_MATCH_MATCH_OBJECTS_H
#define TESTS_MATCH_MATCH_OBJECTS_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/list.h"
#include "match/ball.h"
#include "match/bullet.h"
#include "match/collide.h"
#include "match/game_object.h"
#include "match/session.h"
#include "match/ship_state.h"

inline int32_t Fx(double v) { return static_cast<int32_t>(v * 65536.0 + (v < 0 ? -0.5 : 0.5)); }
inline double Fd(int32_t v) { return v / 65536.0; }

struct Received {
    GameObject* object;
    uint32_t type;
    uint32_t param;
};

// Every hit and chatter message any recording object got, in order.
inline std::vector<Received>& ReceivedMessages() {
    static std::vector<Received> log;
    return log;
}

inline int RecordingObjectHandler(GameObject* object, ObjectMessage* message) {
    if (message->type == MSG_HIT || message->type == MSG_CHATTER) {
        ReceivedMessages().push_back({object, message->type, message->param});
    }
    return 0;
}

inline int CountReceived(GameObject* object, uint32_t type, uint32_t param = UINT32_MAX) {
    int n = 0;
    for (const Received& r : ReceivedMessages()) {
        if (r.object == object && r.type == type && (param == UINT32_MAX || r.param == param)) ++n;
    }
    return n;
}

class MatchObjects : public ::testing::Test {
protected:
    void SetUp() override {
        ReceivedMessages().clear();
        WorldObjectList = CreateList();
        ASSERT_NE(WorldObjectList, nullptr);
        ASSERT_EQ(InitCollisions(), 1);
    }
    void TearDown() override {
        FreeCollisions();
        for (GameObject* o : live_) DestroyObject(o);
        live_.clear();
        TheBall = nullptr;
        ListDestroy(WorldObjectList);
        WorldObjectList = nullptr;
        for (GameObject* o : made_) {
            free(o->state);
            free(o);
        }
        made_.clear();
    }

    GameObject* Make(uint32_t kind, void* state, double x, double y, double z, bool tail = false) {
        auto* o = static_cast<GameObject*>(calloc(1, sizeof(GameObject)));
        o->kind = kind;
        o->id = nextId_++;
        o->messageMask = OBJECT_MESSAGE_MASK;
        o->state = state;
        o->handler = RecordingObjectHandler;
        MATRIX_identity(&o->transform);
        MATRIX_set_translation(&o->transform, Fx(x), Fx(y), Fx(z));
        o->tickStart = {Fx(x), Fx(y), Fx(z)};
        if (tail) {
            ListAddTail(WorldObjectList, o);
        } else {
            ListAddHead(WorldObjectList, o);
        }
        made_.push_back(o);
        return o;
    }

    // A skate of team with radius 20.0, mass and momentum factor 1.0, and
    // ball fields of a playable skate; it faces its attacked goal (team 1
    // toward -y, team 2 toward +y: the nose points backward).
    GameObject* Skate(double x, double y, double z = 0, uint16_t team = 1) {
        auto* s = static_cast<ShipState*>(calloc(1, sizeof(ShipState)));
        s->timeLeft = FIXED_ONE;
        s->team = team;
        s->ballField = -1;
        s->nose = {0, team == 2 ? -FIXED_ONE : FIXED_ONE, 0};
        SkateRecord& k = s->skate;
        k.Radius = Fx(20);
        k.Mass = FIXED_ONE;
        k.MomentumFactor = FIXED_ONE;
        k.ShootBallDistance = Fx(40);
        k.GrabBallDistance = Fx(34);
        k.ShotFieldSize = Fx(60);
        k.GrabFieldSize = Fx(52);
        k.GrabStrength = Fx(0.22);
        k.OffenseShotStrength = Fx(0.02);
        k.DefenseShotStrength = Fx(0.5);
        k.BallDragFactor = Fx(0.8);
        k.GrabBallMomentumFactor = Fx(2);
        k.ShootBallMomentumFactor = Fx(3);
        MATRIX_identity(&s->spin);
        return Make(KIND_SHIP, s, x, y, z);
    }
    // The ball as its handler makes it (at the tail of the list), as TheBall.
    GameObject* LiveBall(double x, double y, double z) {
        GameObject* b = CreateObject(BallHandler);
        EXPECT_NE(b, nullptr);
        MATRIX_set_translation(&b->transform, Fx(x), Fx(y), Fx(z));
        b->tickStart = {Fx(x), Fx(y), Fx(z)};
        live_.push_back(b);
        TheBall = b;
        return b;
    }
    GameObject* Ball(double x, double y, double z = 0) {
        auto* b = static_cast<BallState*>(calloc(1, sizeof(BallState)));
        b->timeLeft = FIXED_ONE;
        return Make(KIND_BALL, b, x, y, z, true);
    }
    GameObject* Post(double x, double y, double z = 0) { return Make(KIND_POST, nullptr, x, y, z); }
    GameObject* Bullet(double x, double y, double z, uint32_t owner) {
        auto* b = static_cast<BulletState*>(calloc(1, sizeof(BulletState)));
        b->timeLeft = FIXED_ONE;
        b->owner = owner;
        b->age = 1;
        return Make(KIND_BULLET, b, x, y, z);
    }

    static ShipState* ShipOf(GameObject* o) { return static_cast<ShipState*>(o->state); }
    static BallState* BallOf(GameObject* o) { return static_cast<BallState*>(o->state); }
    static VECTOR& VelocityOf(GameObject* o) { return static_cast<MovingState*>(o->state)->velocity; }
    static double X(const GameObject* o) { return Fd(o->transform.w[3]); }
    static double Y(const GameObject* o) { return Fd(o->transform.w[7]); }
    static double Z(const GameObject* o) { return Fd(o->transform.w[11]); }

    // Moves the object on from its tick start by its velocity times ticks.
    static void Fly(GameObject* o, double ticks = 1.0) {
        const VECTOR& v = VelocityOf(o);
        MATRIX_set_translation(&o->transform, o->tickStart.x + Fx(Fd(v.x) * ticks),
                               o->tickStart.y + Fx(Fd(v.y) * ticks), o->tickStart.z + Fx(Fd(v.z) * ticks));
    }
    static void SetVelocity(GameObject* o, double x, double y, double z = 0) {
        VelocityOf(o) = {Fx(x), Fx(y), Fx(z)};
    }

    std::vector<GameObject*> made_;
    std::vector<GameObject*> live_;
    uint32_t nextId_ = 2;
};

#endif
