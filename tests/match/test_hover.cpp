// The hover step on a grid: a skate at rest settles at a steady height with
// its up axis level, slides downhill on a slope, and raises the upside-down
// counter when flipped.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/matrix.h"
#include "match/field.h"
#include "match/game_object.h"
#include "match/hover.h"
#include "match/ship_state.h"
#include "match/surface.h"

namespace {

const int32_t ONE = 65536;

struct Ground {
    Field field;
    std::vector<int32_t> heights;
    // 41 x 41 points around the origin; height(x) in world units.
    explicit Ground(double slopePerUnit) : heights(41 * 41) {
        memset(&field, 0, sizeof field);
        field.gridWidth = field.gridDepth = 41;
        field.gridOriginX = field.gridOriginY = 640 * ONE;  // point 0 at -640
        for (int j = 0; j < 41; ++j)
            for (int i = 0; i < 41; ++i)
                heights[j * 41 + i] = static_cast<int32_t>(std::lround(slopePerUnit * (32.0 * i - 640) * ONE));
        field.heights = heights.data();
        CurrentField = &field;
    }
    ~Ground() { CurrentField = nullptr; }
};

struct Skate {
    GameObject object;
    ShipState* state;
    VECTOR position;

    // Upright: turned -90 degrees about the first axis, so the skate's own
    // +y points up (world -z); flipped: +90.
    Skate(int32_t x, int32_t y, int32_t z, bool flipped) {
        memset(&object, 0, sizeof object);
        state = static_cast<ShipState*>(calloc(1, sizeof(ShipState)));
        object.state = state;
        object.kind = KIND_SHIP;
        MATRIX_identity(&object.transform);
        MATRIX_rotate(&object.transform, 1, 1, flipped ? ANGLE_90 : -ANGLE_90);
        MATRIX_identity(&state->spin);
        state->skate.hoverPoints[0] = {0, 0, 2621440};
        state->skate.hoverPoints[1] = {1966080, 0, -1310719};
        state->skate.hoverPoints[2] = {-1966079, 0, -1310719};
        state->skate.Friction = 64225;      // 0.98
        state->skate.SpinFriction = 32768;  // 0.5
        position = {x, y, z};
        MATRIX_set_translation_v(&object.transform, &position);
    }
    ~Skate() { free(state); }

    void Tick() {
        VECTOR next;
        HoverPhysicsStep(&object, &position, &next);
        position = next;
        MATRIX_set_translation_v(&object.transform, &position);
    }
    // The skate's own +y axis in world axes: the second rotation column.
    double UpZ() const { return object.transform.w[9] / 65536.0; }
    double UpX() const { return object.transform.w[1] / 65536.0; }
    double UpY() const { return object.transform.w[5] / 65536.0; }
};

TEST(HoverTest, SkateAtRestSettlesWhereSpringMeetsGravity) {
    Ground ground(0.0);
    Skate skate(0, 0, -30 * ONE, false);
    for (int t = 0; t < 3000; ++t) skate.Tick();
    // 0.3 (25.0 - d) = 0.4: d about 23.67 above the ground at z = 0.
    double d = -skate.position.z / 65536.0;
    EXPECT_NEAR(d, 23.67, 0.1);
    EXPECT_NEAR(skate.position.x / 65536.0, 0, 0.5);
    EXPECT_NEAR(skate.position.y / 65536.0, 0, 0.5);
    EXPECT_LT(std::abs(skate.state->velocity.z), 200);  // still
    EXPECT_NEAR(skate.UpZ(), -1.0, 0.01);
    EXPECT_NEAR(skate.UpX(), 0.0, 0.01);
    EXPECT_NEAR(skate.UpY(), 0.0, 0.01);
    EXPECT_EQ(skate.state->upsideDown, 0);
    // Steady: a further tick moves it by less than a hundredth.
    VECTOR before = skate.position;
    skate.Tick();
    EXPECT_LT(std::abs(skate.position.z - before.z), ONE / 100);
}

TEST(HoverTest, SkateSlidesDownhillAndKeepsHovering) {
    // Heights grow with x: z is larger (lower ground) toward +x.
    Ground ground(0.1);
    Skate skate(0, 0, -30 * ONE, false);
    double lowest = 1e9, highest = -1e9;
    for (int t = 0; t < 300; ++t) {
        skate.Tick();
        double above = (GroundHeight(skate.position.x, skate.position.y, nullptr) - skate.position.z) / 65536.0;
        if (t > 100) {
            lowest = std::min(lowest, above);
            highest = std::max(highest, above);
        }
    }
    EXPECT_GT(skate.position.x / 65536.0, 20.0);
    EXPECT_GT(skate.state->velocity.x, 0);
    EXPECT_NEAR(skate.position.y / 65536.0, 0, 1.0);
    EXPECT_GT(lowest, 15.0);
    EXPECT_LT(highest, 26.0);
    EXPECT_EQ(skate.state->upsideDown, 0);
}

TEST(HoverTest, FlippedSkateRaisesTheUpsideDownCounter) {
    Ground ground(0.0);
    Skate skate(0, 0, -20 * ONE, true);
    EXPECT_NEAR(skate.UpZ(), 1.0, 0.001);
    skate.Tick();
    EXPECT_EQ(skate.state->upsideDown, 1);
    for (int t = 0; t < 9; ++t) skate.Tick();
    EXPECT_EQ(skate.state->upsideDown, 10);
    // An upright skate leaves it alone.
    Skate upright(0, 0, -20 * ONE, false);
    for (int t = 0; t < 10; ++t) upright.Tick();
    EXPECT_EQ(upright.state->upsideDown, 0);
}

TEST(HoverTest, SpinCarriesTheTurnMadeThisTick) {
    Ground ground(0.0);
    Skate skate(0, 0, -23 * ONE, false);
    // A turn about the vertical (the third axis), as a steering turn gives.
    MATRIX_rotate(&skate.state->spin, 2, 3, 2 * ONE);
    MATRIX before = skate.object.transform;
    skate.Tick();
    // The skate turned about the world vertical, staying upright.
    EXPECT_NEAR(skate.UpZ(), -1.0, 0.01);
    double turned = std::atan2(skate.object.transform.w[4] / 65536.0, skate.object.transform.w[0] / 65536.0) -
                    std::atan2(before.w[4] / 65536.0, before.w[0] / 65536.0);
    EXPECT_GT(std::abs(turned), 0.01);  // about half the spin's 2 degrees
    // The new spin is the turn from the old rotation to the new one: applied
    // to the old rotation it gives the new heading (up to the rebuilt
    // rotation's re-orthonormalisation).
    MATRIX check;
    MATRIX_multiply(skate.state->spin, before, &check);
    double spun = std::atan2(check.w[4] / 65536.0, check.w[0] / 65536.0);
    double now = std::atan2(skate.object.transform.w[4] / 65536.0, skate.object.transform.w[0] / 65536.0);
    EXPECT_NEAR(spun, now, 0.002);
    EXPECT_NEAR(check.w[9] / 65536.0, -1.0, 0.02);
    EXPECT_EQ(skate.state->spin.w[3], 0);
}

}  // namespace

namespace {

TEST(HoverTest, UnderTheSurfaceTheMotionIntoItIsMirrored) {
    Ground ground(0.0);
    Skate skate(0, 0, 5 * ONE, false);  // 5.0 below the ground
    skate.state->velocity = {0, 0, 2 * ONE};
    skate.Tick();
    // -(2.0) + 0.4 gravity, times 0.98 friction: -1.568.
    EXPECT_NEAR(skate.state->velocity.z / 65536.0, -1.568, 0.001);
    EXPECT_NEAR(skate.position.z / 65536.0, 5 - 1.568, 0.001);
    // Just above, within reach of the spring: damped and pushed up instead.
    Skate near(0, 0, -20 * ONE, false);
    near.state->velocity = {0, 0, ONE};
    near.Tick();
    // (1.0 - 0.3 x 1.0 - 0.3 x 5.0 + 0.4) x 0.98 = -0.392.
    EXPECT_NEAR(near.state->velocity.z / 65536.0, -0.392, 0.001);
}

}  // namespace
