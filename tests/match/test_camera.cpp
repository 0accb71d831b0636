// The game camera object: its four poses, the chase view's smoothing, the
// zooms' lengths, the warning light timer, its teardown, and the Bezier
// path of the fly-in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/camera.h"
#include "engine/instance.h"
#include "engine/list.h"
#include "engine/locale.h"
#include "engine/pspace.h"
#include "engine/view.h"
#include "engine/window.h"
#include "match/game_camera.h"
#include "match/game_object.h"
#include "match/ship_state.h"
#include "match/skate_links.h"
#include "match/world.h"
#include "tests/match/game_data.h"

namespace {

const int32_t ONE = 65536;

double Units(int32_t v) { return v / 65536.0; }

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(data.Ok());
        ASSERT_EQ(Init3D(), 1);
        WorldObjectList = CreateList();
        MATRIX_identity(&skate.transform);
        skate.kind = KIND_SHIP;
        skate.state = ship;
        MATRIX_set_translation(&skate.transform, 100 * ONE, -200 * ONE, -40 * ONE);
        SetNoseHeading(0);
        camera = CreateObjectArgs(CameraHandler, MakeCameraArgs(&skate, nullptr));
        ASSERT_NE(camera, nullptr);
        state = static_cast<CameraState*>(camera->state);
    }
    void TearDown() override {
        if (camera) {
            camera->flags |= OBJECT_PURGE;
            RemoveFlaggedObjects(WorldObjectList, OBJECT_PURGE, WorldLocale);
        }
        ListDestroy(WorldObjectList);
        WorldObjectList = nullptr;
        free(ship);
        Destroy3D();
    }
    // A nose whose VectorHeading(y, x) is the given angle (degrees).
    void SetNoseHeading(double degrees) {
        double r = degrees * 3.14159265358979323846 / 180;
        ship->nose.y = static_cast<int32_t>(std::lround(std::sin(r) * 65536));
        ship->nose.x = static_cast<int32_t>(std::lround(std::cos(r) * 65536));
    }
    void Tick() { SendObjectMessage(camera, MSG_TICK); }

    GameDataFolder data;
    GameObject skate{};
    ShipState* ship = static_cast<ShipState*>(calloc(1, sizeof(ShipState)));
    GameObject* camera = nullptr;
    CameraState* state = nullptr;
};

TEST_F(CameraTest, CreateMakesAKind8CockpitCameraAtTheHeadOfTheWorld) {
    EXPECT_EQ(camera->kind, KIND_GAME_CAMERA);
    EXPECT_EQ(state->mode, CAMERA_COCKPIT);
    EXPECT_EQ(state->step, 3);
    EXPECT_EQ(state->target, &skate);
    EXPECT_EQ(ListFirst(WorldObjectList), camera);
    ASSERT_NE(camera->camera, nullptr);
    EXPECT_EQ(FlatView->camera, camera->camera);
    EXPECT_EQ(camera->camera->pane->x1, 319);
    EXPECT_EQ(camera->camera->pane->y1, 199);
    EXPECT_EQ(WorldLocale->count, 1);
    Tick();
    for (int i = 0; i < 12; ++i) EXPECT_EQ(camera->transform.w[i], skate.transform.w[i]) << i;
}

TEST_F(CameraTest, DestroyFreesItsPaneAndLeavesFlatViewWithoutIt) {
    uint32_t blocks = CountedBlocks;
    camera->flags |= OBJECT_PURGE;
    RemoveFlaggedObjects(WorldObjectList, OBJECT_PURGE, WorldLocale);
    camera = nullptr;
    EXPECT_EQ(FlatView->camera, nullptr);
    EXPECT_EQ(WorldLocale->count, 0);
    EXPECT_LT(CountedBlocks, blocks);
}

// t = -270 - heading; the yaw moves an eighth of the way each tick and is
// first brought within 180 of t.
TEST_F(CameraTest, ChaseYawTurnsAnEighthOfTheRestAndNeverTheLongWay) {
    struct Case {
        double yaw, heading, after;
    } cases[] = {
        {-200, 0, -200 - 70 / 8.0},     // t = -270
        {-270, 0, -270},                // already there
        {0, -90, -180 / 8.0},           // t = -180: exactly 180 apart turns this way
        {170, 90, -190 - 170 / 8.0},    // t = -360: 530 apart, so 170 becomes -190
        {-400, -90, -40 - 140 / 8.0},   // t = -180: 220 apart, so -400 becomes -40
        {-100, 0, -100 - 170 / 8.0},    // t = -270: the short way is the direct one
    };
    state->mode = CAMERA_CHASE;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        state->yaw = static_cast<int32_t>(c.yaw * ONE);
        SetNoseHeading(c.heading);
        Tick();
        EXPECT_NEAR(Units(state->yaw), c.after, 0.05);
    }
}

TEST_F(CameraTest, ChasePoseSitsBehindAndAboveTheSkateAndEqualsZoomStep30) {
    state->mode = CAMERA_CHASE;
    state->yaw = -90 * ONE;
    SetNoseHeading(-180);
    Tick();
    MATRIX chase = camera->transform;
    double dx = Units(chase.w[3]) - 100, dy = Units(chase.w[7]) + 200, dz = Units(chase.w[11]) + 40;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), std::sqrt(3.0 * 3 + 160.0 * 160), 0.1);
    EXPECT_LT(dz, -45);  // raised by the 18 degrees of pitch (z grows downward)
    // The zoom pose at step 30 is the chase pose.
    state->mode = CAMERA_ZOOM_IN;
    state->step = 30;
    Tick();
    for (int i = 0; i < 12; ++i) EXPECT_EQ(camera->transform.w[i], chase.w[i]) << i;
}

TEST_F(CameraTest, ZoomOutTakes27TicksAndZoomIn30EndingAtStep3) {
    SendObjectMessage(camera, MSG_TICK);
    state->mode = CAMERA_ZOOM_OUT;
    int ticks = 0;
    while (state->mode == CAMERA_ZOOM_OUT && ticks < 100) Tick(), ++ticks;
    EXPECT_EQ(ticks, 27);
    EXPECT_EQ(state->mode, CAMERA_CHASE);
    EXPECT_EQ(state->step, 30);
    state->mode = CAMERA_ZOOM_IN;
    ticks = 0;
    while (state->mode == CAMERA_ZOOM_IN && ticks < 100) Tick(), ++ticks;
    EXPECT_EQ(ticks, 30);
    EXPECT_EQ(state->mode, CAMERA_COCKPIT);
    EXPECT_EQ(state->step, 3);
    // The keyboard's switch reaches the camera object through the game's.
    GameCameraObject = camera;
    SetGameCameraMode(CAMERA_ZOOM_OUT);
    EXPECT_EQ(state->mode, CAMERA_ZOOM_OUT);
    GameCameraObject = nullptr;
    SetGameCameraMode(CAMERA_CHASE);  // no camera: nothing
    EXPECT_EQ(state->mode, CAMERA_ZOOM_OUT);
}

TEST_F(CameraTest, AFrozenSkateStartsTheLightEvery64Ticks) {
    FreezePhase = 0;
    ship->freeze = 0;
    for (int i = 0; i < 100; ++i) Tick();
    EXPECT_EQ(FreezePhase, 0u);
    EXPECT_EQ(state->lightTimer, 0);
    ship->freeze = 5;
    std::vector<int> starts;
    for (int tick = 1; tick <= 200; ++tick) {
        Tick();
        if (state->lightTimer == CAMERA_LIGHT_TICKS - 1) starts.push_back(tick);
    }
    EXPECT_EQ(starts, (std::vector<int>{64, 128, 192}));
    ship->freeze = 0;
    for (int i = 0; i < 40; ++i) Tick();
    EXPECT_EQ(state->lightTimer, 0);
}

TEST(BezierPath, EndsAtTheOuterControlPointsAndBlendsBetween) {
    VECTOR p[4] = {{0, 0, 0}, {100 * ONE, 0, 0}, {100 * ONE, 100 * ONE, 0}, {0, 100 * ONE, -30 * ONE}};
    VECTOR* path = BezierPath(40, 4, p);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path[0].x, 0);
    EXPECT_EQ(path[40].x, p[3].x);
    EXPECT_EQ(path[40].y, p[3].y);
    EXPECT_EQ(path[40].z, p[3].z);
    // t = 0.5: (P0 + 3 P1 + 3 P2 + P3) / 8.
    EXPECT_NEAR(Units(path[20].x), 75.0, 0.001);
    EXPECT_NEAR(Units(path[20].y), 50.0, 0.001);
    EXPECT_NEAR(Units(path[20].z), -3.75, 0.001);
    free(path);
    VECTOR line[2] = {{0, 0, 0}, {10 * ONE, 20 * ONE, 0}};
    path = BezierPath(4, 2, line);
    EXPECT_EQ(path[1].x, 10 * ONE / 4);
    EXPECT_EQ(path[2].y, 10 * ONE);
    free(path);
    path = BezierPath(-1, 4, p);
    EXPECT_NE(path, nullptr);  // empty, and the caller frees it as any other
    free(path);
}

}  // namespace
