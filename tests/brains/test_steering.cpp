// The steering helpers against hand values, and PredictIntercept on a ball
// with a fixed path.
#include <gtest/gtest.h>

#include <climits>

#include "brains/intercept.h"
#include "brains/steering.h"
#include "match/ball.h"
#include "match/game_object.h"
#include "match/ship_state.h"
#include "tests/brains/brain_fixture.h"

namespace {

// A think at the origin whose heading vector points along +y (H = 0: the
// nose looks toward -y), with round play parameters.
struct ThinkBench {
    ShipState ship = {};
    GameObject object = {};
    int32_t lastSlide = 0;
    BrainThink think = {};
    ThinkBench()
    {
        ship.player.TurnSpeed = Fx(100);
        ship.player.ZSpeed = Fx(100);
        ship.player.XYSpeed = Fx(100);
        ship.player.SlideAroundSpeed = Fx(50);
        ship.player.DefenseOverSlide = Fx(0.05);
        ship.player.SlideAcceleration = Fx(0.02);
        ship.player.DefenseDistance = Fx(100);
        ship.skate.TurnFactor = Fx(0.03);
        ship.skate.ThrustFactor = Fx(0.002);
        ship.skate.ReverseThrustFactor = Fx(0.001);
        ship.skate.SlideThrustFactor = Fx(0.001);
        ship.nose = {0, FIXED_ONE, 0};
        MATRIX_identity(&object.transform);
        think.object = &object;
        think.ship = &ship;
        think.lastSlideX = &lastSlide;
        think.heading = VectorHeading(ship.nose.x, ship.nose.y);
    }
};

TEST(Steering, OctagonalDistance)
{
    struct Case {
        int32_t dx, dy, expect;
    };
    const Case cases[] = {
        {Fx(3), Fx(4), Fx(5.5)},        // |dy| >= |dx|: x halved
        {Fx(-10), Fx(2), Fx(11)},       // else y halved
        {Fx(7), Fx(-7), Fx(10.5)},      // equal: the x part is halved
        {3, 0, 3},
        {0, 1, 1},
        {INT32_MIN, 0, INT32_MAX},      // |INT32_MIN| does not fit: saturates
        {INT32_MIN, INT32_MIN, INT32_MAX},
        {INT32_MAX, INT32_MAX, INT32_MAX},
    };
    for (const Case& c : cases) EXPECT_EQ(OctagonalDistance(c.dx, c.dy), c.expect) << c.dx << ", " << c.dy;
}

TEST(Steering, TargetAngleIsWrappedAndNearPlusMinus180WhenFacing)
{
    ThinkBench b;
    struct Case {
        double x, y, expect;
    };
    const Case cases[] = {{0, -100, -180}, {0, 100, 0}, {100, 0, -90}, {-100, 0, 90}, {100, -100, -135}};
    for (const Case& c : cases) EXPECT_NEAR(Fd(TargetAngle(&b.think, {Fx(c.x), Fx(c.y), 0})), c.expect, 0.5);
    b.think.heading = Fx(170);  // 170 - (-90) = 260 wraps to -100
    EXPECT_NEAR(Fd(TargetAngle(&b.think, {Fx(-100), 0, 0})), -100, 0.5);
    b.think.heading = Fx(-170);  // -170 - 90 = -260 wraps to 100
    EXPECT_NEAR(Fd(TargetAngle(&b.think, {Fx(100), 0, 0})), 100, 0.5);
}

TEST(Steering, TurnSpinDriveAndSideStep)
{
    ThinkBench b;
    const int32_t k = FixedMul(Fx(100), Fx(0.03));
    TurnToward(&b.think, 1);
    EXPECT_EQ(b.think.turn, k);
    TurnToward(&b.think, 0);  // zero turns negative
    EXPECT_EQ(b.think.turn, -k);
    TurnToward(&b.think, Fx(-170));
    EXPECT_EQ(b.think.turn, -k);
    FixedSpin(&b.think, 1);
    EXPECT_EQ(b.think.turn, FixedMul(Fx(128), Fx(0.03)));
    FixedSpin(&b.think, -1);
    EXPECT_EQ(b.think.turn, -FixedMul(Fx(128), Fx(0.03)));

    const int32_t forward = -FixedMul(Fx(100), Fx(0.002)), reverse = FixedMul(Fx(100), Fx(0.001));
    struct Drive {
        double a, upper, lower;
        int32_t expect;
    };
    const Drive drives[] = {{-170, 120, 60, forward}, {121, 120, 60, forward}, {120, 120, 60, 0},
                            {90, 120, 60, 0},         {60, 120, 60, 0},        {-59, 120, 60, reverse},
                            {0, 120, 60, reverse},    {-136, 135, 45, forward}, {130, 135, 45, 0},
                            {-180, 135, 45, forward}};
    for (const Drive& d : drives)
        EXPECT_EQ(DriveByAngle(&b.think, Fx(d.a), Fx(d.upper), Fx(d.lower)), d.expect) << d.a;

    const int32_t f = FixedMul(Fx(50), Fx(0.001));
    EXPECT_EQ(SideStep(&b.think, 0), f);
    EXPECT_EQ(SideStep(&b.think, -Fx(3)), f);
    EXPECT_EQ(SideStep(&b.think, 1), -f);
}

TEST(Steering, DirectSlideClampsEachAxis)
{
    ThinkBench b;
    const int32_t limit = FixedMul(Fx(100), Fx(0.001));
    b.think.me = {Fx(10), Fx(10), 0};
    DirectSlide(&b.think, {Fx(500), Fx(10.01), Fx(99)});
    EXPECT_EQ(b.think.world.x, limit);
    EXPECT_EQ(b.think.world.y, Fx(10.01) - Fx(10));
    EXPECT_EQ(b.think.world.z, 0);
    DirectSlide(&b.think, {Fx(-500), Fx(-500), 0});
    EXPECT_EQ(b.think.world.x, -limit);
    EXPECT_EQ(b.think.world.y, -limit);
}

TEST(Steering, DefensiveSlideBiasAndChangeLimit)
{
    ThinkBench b;
    const int32_t base = FixedMul(Fx(100), Fx(0.001));
    // Outward (me.x >= 0, dx >= 0): the limit grows by the over-slide, and x
    // changes by at most the acceleration per frame.
    b.think.me = {Fx(10), 0, 0};
    DefensiveSlide(&b.think, {Fx(500), Fx(500), 0});
    EXPECT_EQ(b.think.world.x, Fx(0.02));
    EXPECT_EQ(b.think.world.y, base + Fx(0.05));  // y has no change limit
    EXPECT_EQ(b.lastSlide, Fx(0.02));
    for (int i = 0; i < 20; ++i) DefensiveSlide(&b.think, {Fx(500), Fx(500), 0});
    EXPECT_EQ(b.think.world.x, base + Fx(0.05));
    // Inward the limit shrinks by the over-slide; x swings back step by step.
    b.think.me = {Fx(10), 0, 0};
    DefensiveSlide(&b.think, {Fx(-500), Fx(-500), 0});
    EXPECT_EQ(b.think.world.x, base + Fx(0.05) - Fx(0.02));
    EXPECT_EQ(b.think.world.y, -(base - Fx(0.05)));
    EXPECT_EQ(b.think.world.z, 0);
}

TEST(Steering, DefenseTestMeasuresWhoIsNearerTheBall)
{
    ThinkBench b;
    b.think.me = {0, 0, 0};
    const VECTOR ball = {Fx(0), Fx(500), 0};
    EXPECT_TRUE(DefenseTest(&b.think, {0, Fx(101), 0}, ball));   // 500 - 399 > 100
    EXPECT_FALSE(DefenseTest(&b.think, {0, Fx(100), 0}, ball));  // exactly 100: not more
    EXPECT_FALSE(DefenseTest(&b.think, {0, Fx(-100), 0}, ball));
}

// A ball at (0, 0) whose path point k lies at (0, 1000 + 100 k), and a chaser.
class Intercept : public BrainWorld {
protected:
    GameObject* PathBall(double x, double y)
    {
        GameObject* ball = Ball(x, y);
        for (int k = 0; k < BALL_PATH_POINTS; ++k) BallOf(ball)->path[k] = {Fx(0), Fx(1000 + 100 * k), Fx(k)};
        return ball;
    }
    VECTOR Predict(const GameObject* ball, double cx, double cy, VECTOR nose, int16_t limit, int16_t start)
    {
        ShipState ship = {};
        ship.nose = nose;
        const VECTOR chaser = {Fx(cx), Fx(cy), 0};
        VECTOR out = {-1, -1, -1};
        PredictIntercept(ball, &chaser, &ship, limit, start, &out);
        return out;
    }
};

TEST_F(Intercept, EdgeCases)
{
    const VECTOR alongY = {0, FIXED_ONE, 0};    // H = 0: the nose looks toward -y
    const VECTOR againstY = {0, -FIXED_ONE, 0};  // H = 180: the nose looks toward +y
    GameObject* ball = PathBall(0, 0);
    struct Case {
        const char* what;
        double cx, cy;
        VECTOR nose;
        int16_t limit, start;
        double expectY;  // the chosen point's y (its x is 0)
    };
    const Case cases[] = {
        // Within 135.0 the ball's own position is reached at once.
        {"near ball", 0, 134, alongY, 120, 0, 0},
        {"near ball, late start", 100, 0, againstY, 200, 50, 0},
        // start >= limit: the ball's position without any test.
        {"start at the limit", 0, 5000, alongY, 40, 40, 0},
        {"start past the limit", 0, 5000, alongY, 10, 60, 0},
        // Nothing passes: the last point fetched, that of tick t - 10.
        {"none pass", 0, -30000, alongY, 100, 0, 1000 + 100 * 18},
        // LookAhead beyond the path counts as 300: the walk never goes past
        // the path's end.
        {"limit beyond the path", 0, -30000, alongY, 1000, 0, 1000 + 100 * 58},
        {"limit 300", 0, -30000, alongY, 300, 0, 1000 + 100 * 58},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const VECTOR p = Predict(ball, c.cx, c.cy, c.nose, c.limit, c.start);
        EXPECT_EQ(p.x, 0);
        EXPECT_EQ(p.y, Fx(c.expectY));
    }
}

// Points coming toward a chaser at the origin: point k 3000 - 100 k away,
// the candidate of tick t (point (t - 10) / 5) 3200 - 20 t away; the budget
// is 5 n + 130 with n = t - e / 2. e = -180 passes first at t = 110 (point
// 20), e = 0 at t = 130 (point 24), e = +180 at t = 150 (point 28).
TEST_F(Intercept, TheHeadingTermMovesTheBudgetByNinetyTicks)
{
    struct Case {
        const char* what;
        double side;  // +1: the points lie along +y, -1 along -y
        VECTOR nose;
        int point;
    };
    const Case cases[] = {
        {"e = -180: facing the points along -y", -1, {0, FIXED_ONE, 0}, 20},
        {"e = 0: the tail toward them", -1, {0, -FIXED_ONE, 0}, 24},
        {"e = +180: facing the points along +y", 1, {0, -FIXED_ONE, 0}, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* ball = Ball(0, 5000 * c.side);
        for (int k = 0; k < BALL_PATH_POINTS; ++k) BallOf(ball)->path[k] = {0, Fx(c.side * (3000 - 100 * k)), 0};
        const VECTOR p = Predict(ball, 0, 0, c.nose, 300, 0);
        EXPECT_EQ(p.y, Fx(c.side * (3000 - 100 * c.point)));
    }
    // The delay field shifts the walk and the budget alike: start 10 tests
    // point 2 first, with n = t - s - e / 2.
    GameObject* ball = Ball(0, -5000);
    for (int k = 0; k < BALL_PATH_POINTS; ++k) BallOf(ball)->path[k] = {0, Fx(-(3000 - 100 * k)), 0};
    const VECTOR p = Predict(ball, 0, 0, {0, FIXED_ONE, 0}, 300, 10);
    // Candidate at t is point (t - 10) / 5 for t > 10, 3200 - 20 t away;
    // 5 (t - 10 + 90) + 130 > 3200 - 20 t first at t = 110: point 20.
    EXPECT_EQ(p.y, Fx(-(3000 - 100 * 20)));
}

}  // namespace
