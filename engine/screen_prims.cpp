/*
 * Draws clipped lines and shaded runs into the shared Target, and steps polygon edges down the
 * screen. SetScreenTarget comes before any drawing; EdgeSetup prepares a record, then a gradient
 * call shades its current line and EdgeStep moves it to the next. The gradient calls turn the
 * record into a row or column run, whose colours come from ramps built on first use. After
 * EdgeSetup, nothing here changes runline or clears moved, so that is left to the caller.
 */
#include "engine/screen_prims.h"

#include <cstring>
#include <utility>

#include "engine/fixed.h"
#include "engine/log.h"
#include "engine/palette.h"
#include "engine/pspace.h"

ScreenTarget Target = {nullptr, 0, 0};
uint8_t* ShadeRamp[256] = {};

namespace {
// ShadeRamp's entries point into this static storage, so they are never freed.
uint8_t RampStore[256][8];

struct StepTable {
    int32_t entry[RUN_STEP_ENTRIES];
    StepTable() : entry{} {
        // Adding n / 2 rounds to the nearest value: n = 3 gives 524289 / 3 = 174763.
        for (int32_t n = 1; n < RUN_STEP_ENTRIES; ++n) entry[n] = (0x80000 + n / 2) / n;
    }
};
const StepTable Steps;

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// A ramp is kept once built, so after a palette change BuildShadeRamp must be called again to
// refresh it.
const uint8_t* Ramp(int32_t colour) {
    colour &= 0xFF;
    if (!ShadeRamp[colour]) BuildShadeRamp(colour);
    return ShadeRamp[colour];
}

int32_t StepFor(int32_t pixels) { return Steps.entry[Clamp(pixels, 0, RUN_STEP_ENTRIES - 1)]; }

// A rising run starts at ramp index 0, a falling one at 7.99.
void RowRun(int32_t y, int32_t xa, int32_t xb, int32_t colour, bool rising) {
    if (xb < xa) return;
    uint8_t* p = PixelAddress(xa, y);
    if (!p) return;
    const uint8_t* ramp = Ramp(colour);
    int32_t n = xb - xa + 1, step = StepFor(n);
    int32_t acc = rising ? 0 : 0x7FFFF;
    // For 4 pixels the step is 2.0: a rising run takes ramp entries 0, 2, 4, 6 and a falling one
    // 7, 5, 3, 1. Runs longer than 640 pixels use the step for 640 and would pass the end of the
    // ramp, so the index is clamped. Columns are not checked here; callers clamp them.
    for (int32_t i = 0; i < n; ++i) {
        p[i] = ramp[Clamp(acc >> 16, 0, 7)];
        acc = rising ? acc + step : acc - step;
    }
}

void ColumnRun(int32_t x, int32_t y0, int32_t y1, int32_t colour, bool rising) {
    if (x < 0 || x >= Target.width) return;
    y0 = Clamp(y0, 0, Target.height - 1);
    y1 = Clamp(y1, 0, Target.height - 1);
    if (y1 < y0 || !Target.pixels) return;
    const uint8_t* ramp = Ramp(colour);
    int32_t n = y1 - y0 + 1, step = StepFor(n);
    int32_t acc = rising ? 0 : 0x7FFFF;
    for (int32_t i = 0; i < n; ++i) {
        *PixelAddress(x, y0 + i) = ramp[Clamp(acc >> 16, 0, 7)];
        acc = rising ? acc + step : acc - step;
    }
}

// (x + step) >> 16 truncated toward zero: the next line's column.
int32_t NextColumn(const EdgeRecord* e) {
    // Division and a shift differ for negative positions: -0.5 gives column 0 here, but -1 with >>
    // 16. The 64-bit sum cannot overflow.
    int64_t next = static_cast<int64_t>(e->x) + e->step;
    return static_cast<int32_t>(next / 65536);
}
}  // namespace

const int32_t* const RunStepTable = Steps.entry;

void SetScreenTarget(uint8_t* pixels, int32_t width, int32_t height) {
    Target.pixels = pixels;
    Target.width = width;
    Target.height = height;
}

int32_t InRange(int32_t lo, int32_t v, int32_t hi) { return lo <= v && v <= hi ? 1 : 0; }

// Only the buffer pointer is checked; x and y must already be inside the target.
uint8_t* PixelAddress(int32_t x, int32_t y) {
    if (!Target.pixels) return nullptr;
    return Target.pixels + static_cast<ptrdiff_t>(y) * Target.width + x;
}

void DrawHLine(int16_t x0, int16_t y, int16_t x1, uint8_t colour) {
    int32_t a = x0, b = x1;
    if (a > b) {
        int32_t t = a;
        a = b;
        b = t;
    }
    if (!InRange(1, y, Target.height - 2)) return;
    if (a < 0) a = 0;
    if (b > Target.width - 1) b = Target.width - 1;
    uint8_t* p = PixelAddress(a, y);
    if (!p) {
        LogMessage("Fatal hline call!\n");
        return;
    }
    // After clamping, a line wholly to the left or right of the target has b < a.
    if (b < a) return;
    memset(p, colour, static_cast<size_t>(b - a + 1));
}

void BuildShadeRamp(int32_t colour) {
    colour &= 0xFF;
    int32_t r = 0, g = 0, b = 0;
    if (ThePspace && ThePspace->palette) {
        r = ThePspace->palette->rgb6[colour][0] * 4;
        g = ThePspace->palette->rgb6[colour][1] * 4;
        b = ThePspace->palette->rgb6[colour][2] * 4;
    }
    // Each entry goes an eighth of the way further toward white. A component of 55 has a step of
    // 25, so it is 55 at entry 7 and 230 at entry 0. Without a palette the ramp starts from black.
    int32_t dr = (255 - r) >> 3, dg = (255 - g) >> 3, db = (255 - b) >> 3;
    for (int32_t i = 7; i >= 0; --i) {
        RampStore[colour][i] = static_cast<uint8_t>(NearestPaletteColour(r, g, b));
        r += dr;
        g += dg;
        b += db;
    }
    ShadeRamp[colour] = RampStore[colour];
}

void EdgeSetup(EdgeRecord* e, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t xt = x0, yt = y0, xb = x1, yb = y1;
    // The ends are swapped so that the edge runs downward and dy is not negative.
    if (y1 < y0) {
        xt = x1, yt = y1, xb = x0, yb = y0;
    }
    int32_t dx = xb - xt, dy = yb - yt;
    int32_t adx = dx < 0 ? -dx : dx;
    if (dy < adx) {
        e->major = 1;
        e->step = dy == 0 ? 0 : FixedDiv(static_cast<int32_t>(static_cast<uint32_t>(dx) << 16),
                                          static_cast<int32_t>(static_cast<uint32_t>(dy) << 16));
    } else {
        e->major = 0;
        e->reload = dy;
        e->step = dy >> 1;
        e->xstep = dx < 0 ? -1 : 1;
        e->adx = adx;
    }
    e->lines = dy;
    e->runline = yt;
    e->moved = 0;
    // The added half puts x at the middle of its column.
    e->x = static_cast<int32_t>((static_cast<uint32_t>(xt) << 16) | 0x8000u);
    e->line = yt;
}

int32_t EdgeStep(EdgeRecord* e) {
    e->line += 1;
    if (e->major) {
        e->x = WrapAdd(e->x, e->step);
    } else {
        // The error term starts at dy / 2 and a column step is due when it reaches zero. With dx =
        // 2 and dy = 4 it starts at 2, so x moves on the first and third steps, two columns in
        // all.
        e->step -= e->adx;
        if (e->step <= 0) {
            e->moved += 1;
            e->x = WrapAdd(e->x, static_cast<int32_t>(static_cast<uint32_t>(e->xstep) << 16));
            e->step += e->reload;
        }
    }
    e->lines -= 1;
    // The result is 1 even on the last line, so the end of the edge has to be read from lines.
    return 1;
}

// The run of an edge record's line, from its column to the next, in
// ascending order.
static void OrderedRun(EdgeRecord* e, int32_t* xa, int32_t* xb) {
    *xa = e->x >> 16;
    *xb = NextColumn(e);
    if (*xb < *xa) std::swap(*xa, *xb);
}

void GradientRunX(EdgeRecord* e, int32_t colour) {
    if (!InRange(1, e->line, Target.height - 2)) return;
    int32_t xa, xb;
    OrderedRun(e, &xa, &xb);
    RowRun(e->line, Clamp(xa, 0, INT32_MAX), Clamp(xb, INT32_MIN, Target.width - 1), colour, true);
}

void GradientRunXMin(EdgeRecord* e, int32_t width, int32_t colour) {
    if (!InRange(1, e->line, Target.height - 2)) return;
    int32_t xa, xb;
    OrderedRun(e, &xa, &xb);
    if (static_cast<int64_t>(xa) + xb < width) xb = WrapAdd(xa, width);
    RowRun(e->line, Clamp(xa, 0, INT32_MAX), Clamp(xb, INT32_MIN, Target.width - 1), colour, false);
}

// xstep is set only for y-major edges, so the record must be one of those. At column 0 the
// neighbour is -1, which ColumnRun drops.
void GradientRunLeftY(EdgeRecord* e, int32_t colour) {
    int32_t column = e->x >> 16;
    if (!InRange(0, column, Target.width - 1)) return;
    if (e->xstep == 1) {
        ColumnRun(column - 1, e->runline, e->line, colour, false);
    } else {
        ColumnRun(column, e->runline, e->line, colour, true);
    }
}

void GradientRunRightY(EdgeRecord* e, int32_t colour) {
    int32_t column = e->x >> 16;
    if (!InRange(0, column, Target.width - 1)) return;
    if (e->xstep == 1) {
        ColumnRun(column, e->runline, e->line, colour, true);
    } else {
        // On the last column this passes the target's width, and ColumnRun draws nothing.
        ColumnRun(column + 1, e->runline, e->line, colour, false);
    }
}
