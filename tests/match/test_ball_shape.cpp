// The ball's shapes in the 3D world: its shape and shadow made on their
// templates and put in the world, the four-frame animation, the shadow
// placed under the ball, and both taken out again when the ball goes.
#include <gtest/gtest.h>

#include "engine/instance.h"
#include "engine/object.h"
#include "match/ball.h"
#include "match/game_sounds.h"
#include "match/session.h"
#include "match/world.h"
#include "tests/match/world_fixture.h"

namespace {

class BallShapeTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        WriteTemplate("Template/ball.tpl");
        WriteTemplate("Template/ballshad.tpl");
        BallTemplate = LoadTemplateRef(".\\Template\\ball.tpl");
        BallShadowTemplate = LoadTemplateRef(".\\Template\\ballshad.tpl");
        ASSERT_TRUE(BallTemplate && BallShadowTemplate);
    }
    void TearDown() override {
        BallTemplate = BallShadowTemplate = nullptr;
        TheBall = nullptr;
        WorldFixture::TearDown();
    }
};

TEST_F(BallShapeTest, ShapesAnimationShadowAndRemoval) {
    const int32_t before = WorldCount();
    GameObject* other = CreateObject(nullptr);
    ASSERT_NE(other, nullptr);
    ListAddHead(WorldObjectList, other);
    GameObject* ball = CreateObject(BallHandler);
    ASSERT_NE(ball, nullptr);
    auto* state = static_cast<BallState*>(ball->state);
    ASSERT_NE(ball->shape, nullptr);
    ASSERT_NE(state->shadow, nullptr);
    EXPECT_EQ(ball->kind, KIND_BALL);
    EXPECT_EQ(WorldCount(), before + 2);  // the ball and its shadow
    EXPECT_EQ(WorldObjectList->sentinel->prev->data, ball);  // at the tail
    EXPECT_EQ(ball->transform.w[11], -(10 << 16));           // made 10.0 up

    MATRIX_set_translation(&ball->transform, 40 << 16, -(30 << 16), -(60 << 16));
    for (int tick = 1; tick <= 40; ++tick) {
        SendObjectMessage(ball, MSG_TICK);
        ASSERT_EQ(ball->shape->frame, ((tick - 1) >> 3) & 3) << "tick " << tick;
    }

    SendObjectMessage(ball, MSG_PLACE);
    const MATRIX& shadow = state->shadow->instance->local;
    EXPECT_EQ(shadow.w[3], ball->transform.w[3]);
    EXPECT_EQ(shadow.w[7], ball->transform.w[7]);

    ball->flags |= OBJECT_DELETE;
    RemoveFlaggedObjects(WorldObjectList, OBJECT_DELETE, WorldLocale);
    EXPECT_EQ(WorldCount(), before);
}

}  // namespace
