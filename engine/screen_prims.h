// Screen primitives of the flat polygon fill: clipped horizontal lines,
// light-shaded edge runs through per-colour shade ramps, and the edge records
// that step a polygon edge line by line. They draw into one target buffer
// that the fill sets before each use.
#ifndef ENGINE_SCREEN_PRIMS_H
#define ENGINE_SCREEN_PRIMS_H

#include <cstdint>

// The target buffer: pixel (x, y) at pixels + y * width + x.
struct ScreenTarget {
    uint8_t* pixels;
    int32_t width;
    int32_t height;
};
extern ScreenTarget Target;
void SetScreenTarget(uint8_t* pixels, int32_t width, int32_t height);

// Per palette index, 8 indices from the lightest (0) to the colour (7);
// null until built, then kept.
extern uint8_t* ShadeRamp[256];
// Entry n = 8.0 / n in 16.16 (n = 1..640), entry 0 = 0: the ramp step of a
// run of n pixels.
enum { RUN_STEP_ENTRIES = 641 };
extern const int32_t* const RunStepTable;

// An edge from its upper to its lower point; fields in this order.
struct EdgeRecord {
    int32_t major;    // 1 x-major (more columns than rows), 0 y-major
    int32_t lines;    // lines left to step
    int32_t step;     // x-major: x step per line, 16.16; y-major: error term
    int32_t reload;   // y-major: dy
    int32_t xstep;    // y-major: +1 or -1
    int32_t adx;      // y-major: |dx|
    int32_t runline;  // line where the last vertical shading run ended
    int32_t moved;    // y-major: x steps since that run
    int32_t x;        // 16.16, column in the high half
    int32_t line;     // current line
};
static_assert(sizeof(EdgeRecord) == 40, "edge record is ten words");

int32_t InRange(int32_t lo, int32_t v, int32_t hi);
// Null when the target has no pixels.
uint8_t* PixelAddress(int32_t x, int32_t y);
// Draws x0..x1 on line y when 1 <= y <= H - 2 (the first and last rows are
// never drawn), clamped to the row.
void DrawHLine(int16_t x0, int16_t y, int16_t x1, uint8_t colour);
void BuildShadeRamp(int32_t colour);
void EdgeSetup(EdgeRecord* e, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
int32_t EdgeStep(EdgeRecord* e);
// Shading runs: along the line for x-major edges (rising on the left edge,
// falling on the right), down the column for y-major ones.
void GradientRunX(EdgeRecord* e, int32_t colour);
void GradientRunXMin(EdgeRecord* e, int32_t width, int32_t colour);
void GradientRunLeftY(EdgeRecord* e, int32_t colour);
void GradientRunRightY(EdgeRecord* e, int32_t colour);

#endif
