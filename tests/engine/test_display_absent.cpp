// The host tree's memory display: what the frame code and the period runner
// rely on when they draw headless.
#ifndef _WIN32
#include <gtest/gtest.h>

#include "engine/display.h"
#include "engine/display_absent.h"
#include "engine/window.h"

namespace {

// The display and its counters are globals shared by the tests, so each test begins and ends with
// the display released and lock refusal switched off.
class AbsentDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Released before the counters are reset, so that stopping a display left running is not
        // counted in the new test's totals.
        DDRelease();
        AbsentDisplayRefuseLock = 0;
        AbsentDisplayResetCounts();
    }
    void TearDown() override {
        DDRelease();
        AbsentDisplayRefuseLock = 0;
    }
};

TEST_F(AbsentDisplayTest, FrameOperationsNeedARunningDisplay) {
    Window screen = {nullptr, 0, 199, 0, nullptr};
    EXPECT_EQ(DDLock(&screen), 0);
    EXPECT_EQ(DDUnlock(), 0);
    EXPECT_EQ(DDFlip(), 0);
    EXPECT_EQ(screen.pixels, nullptr);
    DDRelease();  // nothing started: nothing released
    EXPECT_EQ(AbsentDisplay.releases, 0u);
    EXPECT_EQ(AbsentDisplay.locks + AbsentDisplay.flips + AbsentDisplay.unlocks, 0u);
}

TEST_F(AbsentDisplayTest, LockPointsTheScreenAtTheBackBuffer) {
    ASSERT_EQ(DDInit(nullptr), 1);
    EXPECT_EQ(AbsentDisplayRunning(), 1);
    DDClear(7);
    Window screen = {nullptr, 0, 199, 0, nullptr};
    ASSERT_EQ(DDLock(&screen), 1);
    EXPECT_EQ(AbsentDisplayLocked(), 1);
    EXPECT_EQ(screen.pixels, AbsentDisplayPixels());
    EXPECT_EQ(screen.pixelCopy, AbsentDisplayPixels());
    // The window was set up without a width, so 319 can only come from the lock.
    EXPECT_EQ(screen.widthMinus1, 319);
    EXPECT_EQ(screen.pixels[0], 7);
    EXPECT_EQ(screen.pixels[320 * 200 - 1], 7);
    // Row 5, column 9 of the 320-pixel rows, index 1609; the value must still be there after the
    // unlock and the flip.
    screen.pixels[320 * 5 + 9] = 42;
    EXPECT_EQ(DDUnlock(), 1);
    EXPECT_EQ(AbsentDisplayLocked(), 0);
    EXPECT_EQ(DDFlip(), 1);
    EXPECT_EQ(AbsentDisplayPixels()[320 * 5 + 9], 42);
    EXPECT_EQ(AbsentDisplay.clears, 1u);
    EXPECT_EQ(AbsentDisplay.locks, 1u);
    EXPECT_EQ(AbsentDisplay.unlocks, 1u);
    EXPECT_EQ(AbsentDisplay.flips, 1u);
    DDRelease();
    // The second release finds nothing running, so the count below stays at 1.
    DDRelease();
    EXPECT_EQ(AbsentDisplay.releases, 1u);
    EXPECT_EQ(DDFlip(), 0);
}

TEST_F(AbsentDisplayTest, RefusedLockLeavesTheScreenAlone) {
    ASSERT_EQ(DDInit(nullptr), 1);
    AbsentDisplayRefuseLock = 1;
    Window screen = {nullptr, 0, 199, 0, nullptr};
    EXPECT_EQ(DDLock(&screen), 0);
    EXPECT_EQ(screen.pixels, nullptr);
    // A refused lock counts only as a failed one, so locks still tells how many succeeded.
    EXPECT_EQ(AbsentDisplay.failedLocks, 1u);
    EXPECT_EQ(AbsentDisplay.locks, 0u);
    EXPECT_EQ(DDFlip(), 1);  // the display keeps running
}

}  // namespace
#endif
