/*
 * Tests creating and freeing a Window, which owns a block of pixels, and a Pane, a rectangle that
 * refers to a window. Both creators return null for sizes they refuse, and both free functions
 * accept null.
 */
#include "engine/window.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(WindowTest, CreateSetsWordsAndRefusesEmptySizes) {
    Window* w = WindowCreate(320, 200);
    ASSERT_NE(w, nullptr);
    // Sizes are stored less one, so the smallest window, 1 x 1, is still valid.
    EXPECT_EQ(w->widthMinus1, 319);
    EXPECT_EQ(w->heightMinus1, 199);
    EXPECT_EQ(w->word3, 0);
    EXPECT_EQ(w->pixelCopy, nullptr);
    memset(w->pixels, 1, 320 * 200);  // the whole picture is allocated (ASan)
    WindowFree(w);
    const int32_t bad[][2] = {{0, 5}, {5, 0}, {-1, 5}, {5, -7}};
    for (const auto& b : bad) EXPECT_EQ(WindowCreate(b[0], b[1]), nullptr) << b[0] << "x" << b[1];
    Window* one = WindowCreate(1, 1);
    ASSERT_NE(one, nullptr);
    WindowFree(one);
    WindowFree(nullptr);
}

TEST(PaneTest, RefusesPanesOneColumnWideOrOneRowHigh) {
    Window* w = WindowCreate(16, 16);
    ASSERT_NE(w, nullptr);
    // Only equal x or equal y coordinates are refused. Reversed corners and corners outside the
    // window are stored unchanged, and the widest case spans 2^32 - 1, more than a 32-bit
    // subtraction can hold.
    struct Case {
        int32_t x0, y0, x1, y1;
        bool accepted;
    } cases[] = {
        {5, 5, 5, 9, false},    // one column
        {5, 5, 9, 5, false},    // one row
        {9, 5, 5, 9, true},     // x1 left of x0 is kept as given
        {0, 0, 1, 1, true},
        {5, 9, 9, 5, true},
        {-100, -100, 100, 100, true},
        {INT32_MIN, 0, INT32_MAX, 1, true},  // far apart without overflow
        {INT32_MAX, 0, INT32_MAX, 5, false},
    };
    for (const Case& c : cases) {
        Pane* p = PaneCreate(w, c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(p != nullptr, c.accepted) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
        if (p) {
            EXPECT_EQ(p->window, w);
            EXPECT_EQ(p->x0, c.x0);
            EXPECT_EQ(p->y0, c.y0);
            EXPECT_EQ(p->x1, c.x1);
            EXPECT_EQ(p->y1, c.y1);
        }
        // For refused cases p is null here.
        PaneFree(p);
    }
    WindowFree(w);
}

}  // namespace
