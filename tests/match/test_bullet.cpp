// Bullets and impact effects: lifetime, bursting on the ground, activation
// of a network bullet, the effect's frames and the cycling of its templates.
#include <gtest/gtest.h>

#include "engine/locale.h"
#include "engine/object.h"
#include "match/bullet.h"
#include "match/collide.h"
#include "match/effect.h"
#include "match/game_sounds.h"
#include "match/world.h"
#include "tests/match/world_fixture.h"

namespace {

// Fires bullets into the 3D world and sends them ticks, hits and actions by hand, then looks for
// the outcome in WorldObjectList. A bullet that ends is only flagged with OBJECT_DELETE and stays
// in the list, while a burst adds a separate effect object, which the tests find by kind. Bullets
// and effects take their shapes from the global templates, so these must be loaded before anything
// is created. Positions are 16.16 fixed point with z growing downward, so a positive z is under
// the ground.
class BulletTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        for (int i = 0; i < 4; ++i) {
            const std::string name = "Template/boom" + std::to_string(i + 1) + ".tpl";
            WriteTemplate(name);
            ImpactTemplates[i] = LoadTemplateRef((".\\Template\\boom" + std::to_string(i + 1) + ".tpl").c_str());
            ASSERT_NE(ImpactTemplates[i], nullptr);
        }
        WriteTemplate("Template/bullet.tpl");
        BulletTemplate = LoadTemplateRef(".\\Template\\bullet.tpl");
        ASSERT_NE(BulletTemplate, nullptr);
    }
    void TearDown() override {
        for (auto& t : ImpactTemplates) t = nullptr;
        BulletTemplate = nullptr;
        WorldFixture::TearDown();
    }

    // The bullet is created first and placed afterwards. tickStart must be set along with the
    // transform, because collisions follow the path from tickStart to the current position; a
    // stale start would give the bullet a path it never flew.
    GameObject* Fire(int32_t x, int32_t y, int32_t z, VECTOR velocity, uint32_t owner = 77) {
        GameObject* b = CreateObjectParam(BulletHandler, owner);
        EXPECT_NE(b, nullptr);
        MATRIX_set_translation(&b->transform, x, y, z);
        b->tickStart = {x, y, z};
        static_cast<BulletState*>(b->state)->velocity = velocity;
        return b;
    }

    // ListNext takes only the list, so the list itself keeps the place of the walk, and a second
    // walk started inside this loop would disturb it. Objects flagged for deletion are counted
    // too.
    static int CountKind(uint32_t kind) {
        int n = 0;
        for (auto* o = static_cast<GameObject*>(ListFirst(WorldObjectList)); o;
             o = static_cast<GameObject*>(ListNext(WorldObjectList))) {
            n += o->kind == kind ? 1 : 0;
        }
        return n;
    }
    static GameObject* FirstOfKind(uint32_t kind) {
        for (auto* o = static_cast<GameObject*>(ListFirst(WorldObjectList)); o;
             o = static_cast<GameObject*>(ListNext(WorldObjectList))) {
            if (o->kind == kind) return o;
        }
        return nullptr;
    }
};

TEST_F(BulletTest, CreateMakesAShapedBulletAtTheHeadWithItsOwner) {
    const int32_t before = WorldCount();
    GameObject* b = Fire(0, 0, -(50 << 16), {0, 0, 0}, 1234);
    auto* s = static_cast<BulletState*>(b->state);
    EXPECT_EQ(b->kind, KIND_BULLET);
    EXPECT_EQ(s->owner, 1234u);
    EXPECT_EQ(s->age, 1);
    ASSERT_NE(b->shape, nullptr);
    // One more instance in the world: unlike the ball, a bullet brings no shadow with it.
    EXPECT_EQ(WorldCount(), before + 1);
    EXPECT_EQ(ListFirst(WorldObjectList), b);
}

// The age starts at 1, and 100 ticks at 10.0 each carry the bullet to x = 1000.0. The next tick
// flags it without moving it, and running out of time leaves no effect.
TEST_F(BulletTest, BulletParallelToTheGroundEndsOnItsHundredAndFirstTick) {
    GameObject* b = Fire(0, 0, -(50 << 16), {10 << 16, 0, 0});
    for (int tick = 1; tick <= 100; ++tick) {
        SendObjectMessage(b, MSG_TICK);
        ASSERT_EQ(b->flags, 0u) << "tick " << tick;
    }
    EXPECT_EQ(b->transform.w[3], 1000 << 16);  // moved by its velocity every tick
    SendObjectMessage(b, MSG_TICK);
    EXPECT_EQ(b->flags & OBJECT_DELETE, OBJECT_DELETE);
    EXPECT_EQ(b->transform.w[3], 1000 << 16);  // the last tick only ends it
    EXPECT_EQ(CountKind(KIND_EFFECT), 0);
}

// At z = 5.0 the bullet starts below ground height 0, so it bursts at once, and the effect takes
// over its exact position, even under the ground.
TEST_F(BulletTest, BulletUnderTheGroundBurstsInItsFirstTickWhereItWas) {
    GameObject* b = Fire(30 << 16, 40 << 16, 5 << 16, {0, 0, 0});
    SendObjectMessage(b, MSG_TICK);
    EXPECT_EQ(b->flags & OBJECT_DELETE, OBJECT_DELETE);
    GameObject* effect = FirstOfKind(KIND_EFFECT);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->transform.w[3], 30 << 16);
    EXPECT_EQ(effect->transform.w[7], 40 << 16);
    EXPECT_EQ(effect->transform.w[11], 5 << 16);
}

TEST_F(BulletTest, BurstBulletTakesNoPartInThatTicksCollisions) {
    ASSERT_EQ(InitCollisions(), 1);
    GameObject* ball = CreateObject(nullptr);
    ball->kind = KIND_POST;  // a still target on the bullet's way
    ball->tickStart = {0, 0, 0};
    // The path runs from x = -50.0 to +50.0 in one tick, with the post at 0 in between.
    ListAddHead(WorldObjectList, ball);
    // Under the ground, and its tick's path runs through the post.
    GameObject* b = Fire(-(50 << 16), 0, 5 << 16, {100 << 16, 0, 0});
    SendObjectMessage(b, MSG_TICK);
    ASSERT_EQ(CountKind(KIND_EFFECT), 1);
    b->flags &= ~OBJECT_DELETE;  // the same path unflagged is a hit
    const VECTOR end = {b->transform.w[3], b->transform.w[7], b->transform.w[11]};
    // This proves that the path really meets the post; otherwise the unchanged effect count below
    // could just mean that the bullet missed.
    EXPECT_EQ(PredictCollision(ball, &ball->tickStart, b, &end), 1);
    // Drops what the direct prediction recorded, so that the full pass below starts from an empty
    // list and judges the flagged bullet afresh.
    ClearCollisionList();
    b->flags |= OBJECT_DELETE;
    ResolveAllCollisions();
    EXPECT_EQ(CountKind(KIND_EFFECT), 1);  // no second hit from the post
    FreeCollisions();
}

// The bullet does not check its own delete flag when it is hit, so each message makes an effect.
// Keeping a finished bullet from being hit again is left to the collision pass.
TEST_F(BulletTest, HitMessageEndsTheBulletWithAnEffect) {
    GameObject* b = Fire(0, 0, -(20 << 16), {0, 0, 0});
    SendObjectMessage(b, MSG_HIT);
    SendObjectMessage(b, MSG_HIT);  // a second hit in the same tick: a second effect
    EXPECT_EQ(CountKind(KIND_EFFECT), 2);
    EXPECT_EQ(b->flags & OBJECT_DELETE, OBJECT_DELETE);
}

TEST_F(BulletTest, ActionActivatesANetworkBullet) {
    GameObject* b = Fire(0, 0, -(50 << 16), {0, 0, 0});
    // Builds the waiting state by hand: the shape is out of the world, the object is inactive and
    // its age is well advanced. The action must undo all three, and it sets the age to 0, not to
    // the 1 of a newly created bullet.
    LOCALE_remove_instance(WorldLocale, b->shape->instance);
    const int32_t hidden = WorldCount();
    b->flags = OBJECT_INACTIVE;
    static_cast<BulletState*>(b->state)->age = 40;
    SendObjectMessage(b, MSG_ACTION);
    EXPECT_EQ(b->flags, 0u);
    EXPECT_EQ(static_cast<BulletState*>(b->state)->age, 0);
    EXPECT_EQ(WorldCount(), hidden + 1);
}

TEST_F(BulletTest, EffectShowsFiveFramesOverNineteenTicksThenEnds) {
    GameObject* e = CreateObject(ImpactEffectHandler);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->shape, nullptr);
    EXPECT_EQ(e->kind, KIND_EFFECT);
    // The frame equals (tick + 1) / 4 rounded down, so frame 0 lasts three ticks and the other
    // four last four each: 3 + 4 x 4 = 19. The twentieth tick would reach frame 5 and ends the
    // effect instead.
    const int32_t expected[19] = {0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4};
    for (int tick = 0; tick < 19; ++tick) {
        SendObjectMessage(e, MSG_TICK);
        EXPECT_EQ(e->shape->frame, expected[tick]) << "tick " << tick;
        ASSERT_EQ(e->flags, 0u);
    }
    SendObjectMessage(e, MSG_TICK);
    EXPECT_EQ(e->flags & OBJECT_DELETE, OBJECT_DELETE);
    SendObjectMessage(e, MSG_HIT);  // ignored
}

TEST_F(BulletTest, EffectsCycleThroughTheFourImpactTemplates) {
    // The counter is read and not assumed to be 0, because effects made in other tests raise it
    // too.
    const uint32_t start = ImpactTemplateCounter;
    // Six effects go past the end of the four templates: from a start of 2 they use 2, 3, 0, 1, 2,
    // 3. The counter itself keeps rising, and only the index wraps.
    for (uint32_t i = 0; i < 6; ++i) {
        GameObject* e = CreateObject(ImpactEffectHandler);
        ASSERT_NE(e, nullptr);
        ASSERT_NE(e->shape, nullptr);
        EXPECT_EQ(e->shape->tpl, ImpactTemplates[(start + i) % 4]) << i;
    }
    EXPECT_EQ(ImpactTemplateCounter, start + 6);
}

}  // namespace
