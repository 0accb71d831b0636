// The view layouts on the host display: the 3D view's size, the game
// camera's pane and projection, the eight heads-up panes of each layout,
// and a thousand switches without a byte more allocated; and the fly-in's
// 39 frames along its path, each held 40 ms of match clock.
// The memory display is the host's; the Windows tree has the real one.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/camera.h"
#include "engine/display.h"
#include "engine/display_absent.h"
#include "engine/locale.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/pspace.h"
#include "engine/window.h"
#include "match/field.h"
#include "match/game_camera.h"
#include "match/game_object.h"
#include "match/skate_links.h"
#include "match/surface.h"
#include "match/world.h"
#include "tests/match/game_data.h"

#if defined(__SANITIZE_ADDRESS__)
// Switches view layouts and plays the fly-in on an in-memory display, then reads the outcome from
// globals: the view size, HudPanes, the camera's pane and the AbsentDisplay counters. The fixture
// starts the 3D library, then the display, then an object list and one camera, and teardown undoes
// them in reverse. LAYOUTS supplies both the expected values and the sequence of switches for the
// allocation test. The fly-in test also swaps MatchClock and hooks the display observer, so time
// and pixels can be measured without real waiting or a screen.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
static size_t AllocatedBytes() { return __sanitizer_get_current_allocated_bytes(); }
#else
// Without the address sanitizer both readings are 0, and the leak check rests on CountedBlocks and
// CountedBytes alone.
static size_t AllocatedBytes() { return 0; }
#endif

namespace {

// One in 16.16 fixed point.
const int32_t ONE = 65536;

struct LayoutCase {
    uint16_t mode, hud, outside;
    int32_t width, height;
    // Each pane is x0, y0, x1, y1.
    int32_t panes[HUD_PANES][4];  // in HudPaneIndex order
};

// With the HUD off or the outside view on, panes 2 to 7 all become the whole view, and only the
// first two keep their places. In mode 1 that also raises the view from 130 to 160 lines, since
// the gauges below it are gone.
const LayoutCase LAYOUTS[] = {
    {0, 1, 0, 320, 200, {{90, 131, 93, 134}, {103, 131, 106, 134}, {222, 161, 244, 191}, {0, 0, 320, 200},
                         {170, 159, 209, 194}, {110, 4, 220, 12}, {137, 19, 183, 28}, {95, 161, 150, 193}}},
    {1, 1, 0, 256, 130, {{72, 105, 75, 108}, {82, 105, 85, 108}, {169, 130, 186, 156}, {0, 0, 256, 130},
                         {125, 128, 157, 158}, {80, 1, 180, 10}, {105, 10, 149, 21}, {71, 131, 114, 156}}},
    {1, 0, 0, 256, 160, {{72, 105, 75, 108}, {82, 105, 85, 108}, {0, 0, 256, 160}, {0, 0, 256, 160},
                         {0, 0, 256, 160}, {0, 0, 256, 160}, {0, 0, 256, 160}, {0, 0, 256, 160}}},
    {1, 1, 1, 256, 160, {{72, 105, 75, 108}, {82, 105, 85, 108}, {0, 0, 256, 160}, {0, 0, 256, 160},
                         {0, 0, 256, 160}, {0, 0, 256, 160}, {0, 0, 256, 160}, {0, 0, 256, 160}}},
    {0, 0, 0, 320, 200, {{90, 131, 93, 134}, {103, 131, 106, 134}, {0, 0, 320, 200}, {0, 0, 320, 200},
                         {0, 0, 320, 200}, {0, 0, 320, 200}, {0, 0, 320, 200}, {0, 0, 320, 200}}},
    {0, 1, 1, 320, 200, {{90, 131, 93, 134}, {103, 131, 106, 134}, {0, 0, 320, 200}, {0, 0, 320, 200},
                         {0, 0, 320, 200}, {0, 0, 320, 200}, {0, 0, 320, 200}, {0, 0, 320, 200}}},
};

class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(data.Ok());
        ASSERT_EQ(Init3D(), 1);
        ASSERT_EQ(DDInit(nullptr), 1);
        WorldObjectList = CreateList();
        camera = CreateObjectArgs(CameraHandler, MakeCameraArgs(nullptr, nullptr));
        ASSERT_NE(camera, nullptr);
        // SetViewLayout finds the camera through this global.
        GameCameraObject = camera;
    }
    void TearDown() override {
        GameCameraObject = nullptr;
        // Only mark the objects during the walk and remove them afterwards, so that the list is
        // not changed while it is being followed.
        for (auto* o = static_cast<GameObject*>(ListFirst(WorldObjectList)); o;
             o = static_cast<GameObject*>(ListNext(WorldObjectList)))
            o->flags |= OBJECT_PURGE;
        RemoveFlaggedObjects(WorldObjectList, OBJECT_PURGE, WorldLocale);
        ListDestroy(WorldObjectList);
        WorldObjectList = nullptr;
        DDRelease();
        Destroy3D();
        SetViewLayout(0, 1, 0);  // the switches back for the tests after
    }
    GameDataFolder data;
    GameObject* camera = nullptr;
};

TEST_F(LayoutTest, EachLayoutSizesTheViewKeeps90DegreesAndPlacesThePanes) {
    for (const LayoutCase& c : LAYOUTS) {
        SCOPED_TRACE(std::to_string(c.mode) + std::to_string(c.hud) + std::to_string(c.outside));
        // Zeroed for each row, so the two clears and two flips below belong to this switch alone.
        AbsentDisplayResetCounts();
        SetViewLayout(c.mode, c.hud, c.outside);
        EXPECT_EQ(ViewMode, c.mode);
        EXPECT_EQ(HudOn, c.hud);
        EXPECT_EQ(OutsideView, c.outside);
        EXPECT_EQ(AbsentDisplay.clears, 2u);
        EXPECT_EQ(AbsentDisplay.flips, 2u);
        EXPECT_EQ(ViewWidth, c.width);
        EXPECT_EQ(ViewHeight, c.height);
        CAMERA* cam = camera->camera;
        ASSERT_NE(cam->pane, nullptr);
        EXPECT_EQ(cam->pane->x0, 0);
        // The camera's pane has inclusive edges, so a width of 320 ends at 319, whereas the
        // full-view HUD panes in the table end at 320.
        EXPECT_EQ(cam->pane->x1, c.width - 1);
        EXPECT_EQ(cam->pane->y1, c.height - 1);
        EXPECT_EQ(cam->horizontalFov, 90 * ONE);
        // Half the last column plus a quarter pixel in 16.16: for a width of 320 that is 159.5 +
        // 0.25 = 159.75.
        EXPECT_EQ(cam->centreX, ((c.width - 1) << 16) / 2 + 0x4000);
        for (int i = 0; i < HUD_PANES; ++i) {
            ASSERT_NE(HudPanes[i], nullptr) << i;
            EXPECT_EQ(HudPanes[i]->window, ScreenWindow);
            EXPECT_EQ(HudPanes[i]->x0, c.panes[i][0]) << i;
            EXPECT_EQ(HudPanes[i]->y0, c.panes[i][1]) << i;
            EXPECT_EQ(HudPanes[i]->x1, c.panes[i][2]) << i;
            EXPECT_EQ(HudPanes[i]->y1, c.panes[i][3]) << i;
        }
    }
}

TEST_F(LayoutTest, AThousandSwitchesLeaveTheAllocationAsItWas) {
    // The baseline is taken after one switch to the same layout the test ends on, so both readings
    // describe the same set of panes.
    SetViewLayout(0, 1, 0);
    uint32_t blocks = CountedBlocks, bytes = CountedBytes;
    size_t heap = AllocatedBytes();
    for (int i = 0; i < 1000; ++i) {
        const LayoutCase& c = LAYOUTS[i % 6];
        SetViewLayout(c.mode, c.hud, c.outside);
    }
    SetViewLayout(0, 1, 0);
    EXPECT_EQ(CountedBlocks, blocks);
    EXPECT_EQ(CountedBytes, bytes);
    EXPECT_EQ(AllocatedBytes(), heap);
}

TEST_F(LayoutTest, WithoutACameraTheLayoutSetsTheRest) {
    Pane* before = camera->camera->pane;
    // Only the global is cleared; the camera object lives on, so its pane can be compared
    // afterwards.
    GameCameraObject = nullptr;
    SetViewLayout(1, 1, 0);
    EXPECT_EQ(ViewWidth, 256);
    EXPECT_EQ(ViewHeight, 130);
    EXPECT_EQ(HudPanes[PANE_GAUGE]->x0, 169);
    EXPECT_EQ(camera->camera->pane, before);
    GameCameraObject = camera;
}

uint32_t FlyClockMs = 0;
// Each reading moves time on by 5 ms, so a wait of 40 ms ends after about eight readings and the
// test never sleeps.
uint32_t FlyClock() { return FlyClockMs += 5; }

// What the display observer saw: frames and the drawn pixels of the last.
uint32_t ObservedFrames = 0;
int32_t ObservedDrawn = 0;
// Counts nonzero pixels, stepping rows by pitch because it may differ from width. The count
// restarts with each frame, so the last one remains.
void Observe(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch) {
    ObservedFrames += 1;
    ObservedDrawn = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) ObservedDrawn += pixels[y * pitch + x] != 0;
}

TEST_F(LayoutTest, TheFlyInDraws39FramesHeld40MsAndEndsBesideTheStartPoint) {
    // The field supplies the start points and ground height for the path, and the templates supply
    // the skate's shape.
    CurrentField = LoadField("ice.fld");
    ASSERT_NE(CurrentField, nullptr);
    ASSERT_EQ(LoadTemplates(), 1);
    GameObject skate{};
    MATRIX_identity(&skate.transform);
    skate.shape = ShapeConstruct(GameTemplates[TPL_RED_SHIP]);
    ASSERT_NE(skate.shape, nullptr);
    LocalShip = &skate;
    // Kept so that the real clock can be put back; MatchClock is shared with other tests.
    auto clock = MatchClock;
    MatchClock = FlyClock;
    FlyClockMs = 0;
    AbsentDisplayResetCounts();
    // Taken before the fly-in, to show that whatever it adds to the locale is removed again.
    int32_t count = WorldLocale->count;
    ObservedFrames = 0;
    AbsentDisplayObserver = Observe;
    GameEntry(1);
    AbsentDisplayObserver = nullptr;
    // Two frames come from the layout switch and 39 from the flight.
    EXPECT_EQ(ObservedFrames, 2u + 39u);
    EXPECT_GT(ObservedDrawn, 320 * 200 / 4);  // the field seen from its end
    EXPECT_EQ(AbsentDisplay.flips, 2u + 39u);
    // The two flips of the layout switch take no lock.
    EXPECT_EQ(AbsentDisplay.locks, 39u);
    // The flight must last at least 1560 ms. The upper bound of 2340 ms leaves under 20 ms a frame
    // for additional clock readings.
    EXPECT_GE(FlyClockMs, 39u * 40u);
    EXPECT_LT(FlyClockMs, 39u * 60u);
    EXPECT_EQ(OutsideView, 1);
    EXPECT_EQ(HudOn, 0);
    EXPECT_EQ(WorldLocale->count, count);  // the skate's shape is out again
    // The path ends 30.0 above the ground at start point 6; the camera
    // stops at the point before the end.
    const VECTOR& s11 = CurrentField->startPoints[11];
    const VECTOR& s6 = CurrentField->startPoints[6];
    VECTOR normal;
    // The inner control points lie 1500 units along y from the ends, so the path leaves point 11
    // towards +y and arrives at point 6 from the -y side. Subtracting 30 raises the end, as
    // smaller z is higher.
    VECTOR points[4] = {s11, {s11.x, s11.y + 1500 * ONE, s11.z}, {s6.x, s6.y - 1500 * ONE, s6.z},
                        {s6.x, s6.y, GroundHeight(s6.x, s6.y, &normal) - 30 * ONE}};
    // Forty steps give indices 0 to 40. The caller owns the array and frees it.
    VECTOR* path = BezierPath(40, 4, points);
    EXPECT_EQ(path[40].z, points[3].z);
    // Elements 3, 7 and 11 of the matrix hold the x, y and z translation.
    EXPECT_EQ(camera->transform.w[3], path[39].x);
    EXPECT_EQ(camera->transform.w[7], path[39].y);
    EXPECT_EQ(camera->transform.w[11], path[39].z);
    free(path);
    // A position outside 1-6 only sets the layout; a lost lock draws nothing.
    AbsentDisplayResetCounts();
    GameEntry(7);
    EXPECT_EQ(AbsentDisplay.flips, 2u);
    AbsentDisplayRefuseLock = 1;
    AbsentDisplayResetCounts();
    GameEntry(2);
    AbsentDisplayRefuseLock = 0;
    EXPECT_EQ(AbsentDisplay.locks, 0u);
    // With the lock refused, only the layout switch flips; the flight's frames are not shown.
    EXPECT_EQ(AbsentDisplay.flips, 2u);
    MatchClock = clock;
    // The skate is on this function's stack, so the global must let go of it before the test
    // returns.
    LocalShip = nullptr;
    OBJECT_destroy(skate.shape);
    FreeField(CurrentField);
    CurrentField = nullptr;
}

}  // namespace

#endif
