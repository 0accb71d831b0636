// The heads-up display's instruments: radar, ball arrows, energy lamps and
// thrust gauge.
#include "engine/instance.h"
#include "engine/line_draw.h"
#include "engine/object.h"
#include "engine/raster.h"
#include "engine/window.h"
#include "match/field.h"
#include "match/game_object.h"
#include "match/hud.h"
#include "match/ship_state.h"
#include "match/world.h"

namespace {
// Draws the four instruments, choosing positions and sizes from two switches: the HUD layout and
// the reduced view. The radar scales field and objects to pixels and turns them by the skate's
// heading, while the arrow compares a heading with the bearing to the ball. Lamps and gauge turn a
// quantity into a count of small steps. Nothing is kept between calls, and a null skate, ball,
// pane or window ends the call before anything is drawn.
bool HudLayout() { return HudOn && !OutsideView; }

const int32_t ONE = 65536;
const int32_t RADAR_MARGIN = 850 * ONE;
const int32_t GOAL_HALF_WIDTH = 90 * ONE;
const int32_t GOAL_LINE = 1950 * ONE;
const uint8_t RADAR_BALL_COLOUR = 55;
const uint8_t RADAR_BONUS_COLOUR = 121;

// Division cuts toward zero where a shift would round down: -1.5 becomes -1, not -2.
int32_t Whole(int32_t v) { return v / ONE; }

// Wraps a heading difference into -180 .. +180.
int32_t WrapDegrees(int32_t a) {
    // One turn is enough for differences within -540 to 540 degrees. A heading of 350 against a
    // bearing of 10 gives 340, which becomes -20.
    if (a > 180 * ONE) return WrapSub(a, 360 * ONE);
    if (a < -180 * ONE) return WrapAdd(a, 360 * ONE);
    return a;
}

// Turns a point already scaled to pixels and adds the origin. With c = 1 and s = 0, (u, v) lands
// at (cx + u, cy - v), because v grows upward and pane rows grow downward.
struct RadarMap {
    int32_t c, s;    // cos and sin of the skate's heading, 16.16
    int32_t cx, cy;  // pane position of the scaled origin
    int32_t X(int32_t u, int32_t v) const { return cx + Whole(WrapAdd(FixedMul(s, v), FixedMul(c, u))); }
    int32_t Y(int32_t u, int32_t v) const { return cy + Whole(WrapSub(FixedMul(s, u), FixedMul(c, v))); }
};

// One vertical line from y0 to y1 (inclusive) at x.
void Column(Pane* pane, int32_t x, int32_t y0, int32_t y1, uint8_t colour) {
    LineDraw(pane, x, y0, x, y1, LINE_COLOUR, colour);
}

// Arrow columns: x of the right arrow, top and bottom as offsets from y0.
struct ArrowColumn {
    int16_t x, top, bottom;
};
// Three shaft columns ten pixels tall, then the head: 26 pixels at x = 312, four fewer in each
// further column, down to a tip of two at 318.
const ArrowColumn FULL_ARROW[] = {{309, 0, 9},  {310, 0, 9},  {311, 0, 9},  {312, -8, 17}, {313, -6, 15},
                                  {314, -4, 13}, {315, -2, 11}, {316, 0, 9}, {317, 2, 7},   {318, 4, 5}};
const ArrowColumn REDUCED_ARROW[] = {{247, 0, 7},  {248, 0, 7},  {249, -7, 14}, {250, -5, 12},
                                     {251, -3, 10}, {252, -1, 8}, {253, 1, 6},   {254, 3, 4}};

void Lamp(uint8_t* pixels, int32_t pitch, int32_t height, int32_t x, int32_t y) {
    // The lamp is written straight to the pixels without clipping, so the test covers the whole 2
    // by 2 block; one that would cross an edge is left out entirely.
    if (x < 0 || x + 1 >= pitch || y < 0 || y + 1 >= height) return;
    uint8_t* p = pixels + y * pitch + x;
    p[0] = 44, p[1] = 42, p[pitch] = 40, p[pitch + 1] = 38;
}

// A horizontal gauge line from x0 to x1 at y.
void Row(Pane* pane, int32_t x0, int32_t x1, int32_t y, uint8_t colour) {
    LineDraw(pane, x0, y, x1, y, LINE_COLOUR, colour);
}
}  // namespace

void DrawRadar(GameObject* skate, Pane* pane) {
    if (!skate || !pane || !CurrentField) return;
    const int32_t* m = skate->transform.w;
    int32_t a = VectorHeading(WrapNeg(m[2]), WrapNeg(m[6]));
    // The shift by 14 brings the sine and cosine down to the 16.16 that FixedMul needs in the map.
    RadarMap map{FixedCos(a) >> 14, FixedSin(a) >> 14, 0, 0};
    bool hud = HudLayout(), reduced = ViewMode == 1;
    int32_t k = hud ? (reduced ? 16 * ONE : 19 * ONE + ONE / 4) : (reduced ? 16 * ONE : 20 * ONE);
    // q is pixels per world unit. With a radius of 1150 and k = 20 it is 20 / 2000, about 0.01,
    // which puts the goal lines about 19.5 pixels from the origin.
    int32_t q = FixedDiv(k, WrapAdd(CurrentField->radius, RADAR_MARGIN));
    if (hud) {
        map.cx = reduced ? 16 : 20;
        map.cy = reduced ? 15 : 18;
    } else {
        // Outside the HUD layout the skate stays put and the field moves. The map's origin is
        // still 0 here, so subtracting the skate's mapped position makes it land exactly on (24,
        // 22), or (18, 17) when reduced.
        int32_t u = WrapNeg(FixedMul(q, m[3])), v = FixedMul(q, m[7]);
        map.cx = (reduced ? 18 : 24) - map.X(u, v);
        map.cy = (reduced ? 17 : 22) - map.Y(u, v);
    }
    auto line = [&](int32_t u0, int32_t v0, int32_t u1, int32_t v1, uint8_t colour) {
        LineDraw(pane, map.X(u0, v0), map.Y(u0, v0), map.X(u1, v1), map.Y(u1, v1), LINE_COLOUR, colour);
    };
    const VECTOR* b = CurrentField->offsetBoundary;
    // Each step also reads point i + 1, so the boundary must hold one point more than
    // boundaryCount. Without a boundary the goal lines are still drawn.
    for (int32_t i = 0; b && i < CurrentField->boundaryCount; ++i)
        line(FixedMul(q, b[i].x), FixedMul(q, b[i].y), FixedMul(q, b[i + 1].x), FixedMul(q, b[i + 1].y), HudWhite);
    int32_t gx = FixedMul(q, GOAL_HALF_WIDTH), gy = FixedMul(q, GOAL_LINE);
    line(gx, gy, WrapNeg(gx), gy, HudRadarRed);
    line(WrapNeg(gx), WrapNeg(gy), gx, WrapNeg(gy), HudRadarBlue);
    if (!WorldObjectList) return;
    // Walked by its links, not its cursor: the draw runs inside a broadcast
    // over this list.
    ListNode* end = WorldObjectList->sentinel;
    for (ListNode* node = end ? end->next : nullptr; node && node != end; node = node->next) {
        GameObject* o = static_cast<GameObject*>(node->data);
        if (!o) continue;
        // Wider than a palette byte so that -1 can mark a kind the radar leaves out.
        int32_t colour = -1;
        if (o->kind == KIND_SHIP) {
            const ShipState* ship = static_cast<const ShipState*>(o->state);
            // The own skate is white whatever its team; another ship without a state, or with a
            // team other than 2, counts as red.
            colour = o == skate ? HudWhite : (ship && ship->team == 2) ? HudRadarBlue : HudRadarRed;
        } else if (o->kind == KIND_BALL) {
            colour = RADAR_BALL_COLOUR;
        } else if (o->kind == KIND_BONUS) {
            colour = RADAR_BONUS_COLOUR;
        }
        if (colour < 0) continue;
        // The x is negated just as for the skate's own position above; the two must agree or the
        // skate would leave its fixed spot.
        int32_t u = WrapNeg(FixedMul(q, o->transform.w[3])), v = FixedMul(q, o->transform.w[7]);
        PixelWrite(pane, map.X(u, v), map.Y(u, v), colour);
    }
}

void DrawBallArrow(GameObject* skate, GameObject* ball, Pane* pane) {
    if (!skate || !ball || !pane || !skate->shape) return;
    const int32_t* local = skate->shape->instance->local.w;
    int32_t h = VectorHeading(local[2], local[6]);
    int32_t b = VectorHeading(WrapSub(ball->transform.w[3], skate->transform.w[3]),
                              WrapSub(ball->transform.w[7], skate->transform.w[7]));
    int32_t r = WrapDegrees(WrapSub(h, b));
    bool hud = HudLayout(), reduced = ViewMode == 1;
    int32_t limit = (hud ? 125 : 130) * ONE;
    // Small differences draw an arrow and large ones do not: 120 degrees shows in both layouts,
    // 128 only outside the HUD layout, 140 in neither.
    if (r > limit || r < -limit) return;
    bool right = r <= 0;
    const ArrowColumn* columns = reduced ? REDUCED_ARROW : FULL_ARROW;
    int32_t count = reduced ? sizeof REDUCED_ARROW / sizeof REDUCED_ARROW[0] : sizeof FULL_ARROW / sizeof FULL_ARROW[0];
    // Subtracting from the last column mirrors the table for the left arrow: 309 becomes 10 and
    // the tip at 318 becomes 1.
    int32_t mirror = reduced ? 255 : 319;
    int32_t y0 = reduced ? (hud ? 67 : 77) : (hud ? 86 : 96);
    for (int32_t i = 0; i < count; ++i) {
        int32_t x = right ? columns[i].x : mirror - columns[i].x;
        Column(pane, x, y0 + columns[i].top, y0 + columns[i].bottom, HudGreen);
    }
}

void DrawCountLamps(Window* window, int32_t energy) {
    if (!window || !window->pixels || !HudLayout() || ViewMode != 0) return;
    int32_t n = energy / 3600;
    // Counts outside 1 to 12 leave the panel empty: 3599 gives 0 lamps and 46800 gives 13.
    if (n < 1 || n > 12) return;
    int32_t pitch = window->widthMinus1 + 1, height = window->heightMinus1 + 1;
    // Lamps fill rows of four from the left, so k = 5 sits at (168, 144).
    for (int32_t k = 0; k < n; ++k) Lamp(window->pixels, pitch, height, 163 + 5 * (k % 4), 140 + 4 * (k / 4));
}

void DrawBarGauge(Pane* pane, int32_t forward) {
    if (!pane) return;
    // The shift rounds down, so the two directions start differently: 15 gives 0 and no bar, while
    // -1 already gives one reverse line.
    int32_t level = forward >> 4;
    level = level < -8 ? -8 : level > 8 ? 8 : level;
    if (level == 0) return;
    bool hud = HudLayout(), reduced = ViewMode == 1;
    int32_t steps = level > 0 ? level : -level;
    uint8_t colour = level > 0 ? HudGreen : HudDarkRed;
    if (hud && !reduced) {
        // Lines lie two rows apart and move away from the middle: forward from row 14 up to 0,
        // reverse from row 16 down to 30.
        for (int32_t k = 1; k <= steps; ++k) Row(pane, 1, 17, level > 0 ? 16 - 2 * k : 14 + 2 * k, colour);
    } else if (hud) {
        static const int8_t FORWARD[7][2] = {{1, 14}, {1, 14}, {1, 13}, {1, 13}, {0, 12}, {0, 12}, {0, 12}};
        static const int8_t REVERSE[7][2] = {{2, 14}, {2, 15}, {2, 15}, {2, 16}, {3, 16}, {3, 16}, {3, 17}};
        // The end tables hold seven lines, so an eighth step would read past them.
        steps = steps > 7 ? 7 : steps;
        for (int32_t k = 1; k <= steps; ++k) {
            const int8_t* x = level > 0 ? FORWARD[k - 1] : REVERSE[k - 1];
            Row(pane, x[0], x[1], level > 0 ? 14 - 2 * k : 12 + 2 * k, colour);
        }
    } else {
        int32_t x0 = reduced ? 238 : 300, x1 = reduced ? 252 : 315;
        // Here forward stops at seven lines, rows 16 to 4, and reverse at six, rows 18 to 28.
        steps = level > 0 ? (steps > 7 ? 7 : steps) : (steps > 6 ? 6 : steps);
        for (int32_t k = 1; k <= steps; ++k) Row(pane, x0, x1, level > 0 ? 18 - 2 * k : 16 + 2 * k, colour);
    }
}
