// The star field behind the scene and the marker round a far ball.
#include <cmath>
#include <cstdlib>

#include "engine/camera.h"
#include "engine/instance.h"
#include "engine/matrix.h"
#include "engine/object.h"
#include "engine/view.h"
#include "engine/window.h"
#include "match/game_object.h"
#include "match/hud.h"

// Builds a table of star directions and projects it through the camera, and brackets an object
// whose picture has become tiny. InitStars has to run before DrawStars shows anything; until then
// the table is null and the draw returns. Stars are only rotated, never shifted by the camera's
// position, so they behave as if endlessly far away. Both drawing functions write directly into
// the window's pixels and therefore keep their coordinates in range themselves.
VECTOR* StarTable = nullptr;
int32_t StarCount = 0;

namespace {
const int32_t STAR_DEPTH_LIMIT = -45875;  // -0.7: stars at most 45 degrees off the view
const int32_t STAR_SCALE = 0xAAA6;        // about 0.6666
const int32_t MARKER_EDGE = 6;            // pixels: smaller faces are far away

// Toward zero, as the stars' and marker's pixel positions are taken.
int32_t WholePart(int32_t v) { return v / 65536; }

// Scales a component so that the whole vector has length 3.0 in 16.16.
int32_t StarComponent(double c, double length) {
    return static_cast<int32_t>(c / length * 3.0 * 65536 + 0.5);
}

// Rows are the Window's pitch apart; x and y stay within its size.
struct Raster {
    uint8_t* pixels;
    int32_t pitch;
    int32_t height;
};
Raster Of(const Window* w) { return Raster{w ? w->pixels : nullptr, w ? w->widthMinus1 + 1 : 0, w ? w->heightMinus1 + 1 : 0}; }
}  // namespace

uint32_t NextStarRandom(uint32_t* state) {
    *state = *state * 214013u + 2531011u;
    return (*state >> 16) & 0x7FFF;
}

void FreeStars() {
    free(StarTable);
    StarTable = nullptr;
    StarCount = 0;
}

void InitStars(int32_t count) {
    FreeStars();
    if (count < 1) return;
    StarTable = static_cast<VECTOR*>(calloc(static_cast<size_t>(count), sizeof(VECTOR)));
    if (!StarTable) return;
    // Set only once the table exists, so a failed allocation leaves a count of 0 beside the null
    // pointer.
    StarCount = count;
    uint32_t state = 1;
    // The first two entries are fixed, far longer than the rest, and take no values from the
    // generator.
    StarTable[0] = VECTOR{2000 << 16, 0, 0};
    if (count > 1) StarTable[1] = VECTOR{2000 << 16, static_cast<int32_t>(0xF8300001u), 0};
    for (int32_t i = 2; i < count; ++i) {
        // The odd .1 keeps each component away from zero, so length is never 0 in the division.
        // The negated absolute value puts these stars in the half with negative z.
        double x = NextStarRandom(&state) - 16384.1;
        double y = NextStarRandom(&state) - 16384.1;
        double z = -std::fabs(NextStarRandom(&state) - 16384.1);
        double length = std::sqrt(x * x + y * y + z * z);
        StarTable[i] = VECTOR{StarComponent(x, length), StarComponent(y, length), StarComponent(z, length)};
    }
}

void DrawStars(CAMERA* camera) {
    if (!camera || !camera->pane || !StarTable) return;
    Raster r = Of(camera->pane->window);
    if (!r.pixels) return;
    int32_t cx = camera->centreX, cy = camera->centreY;
    const MATRIX* m = &camera->instance->local;
    for (int32_t i = 0; i < StarCount; ++i) {
        VECTOR s;
        VectorRotateTransposed(&StarTable[i], &s, m);
        if (s.z > STAR_DEPTH_LIMIT) continue;
        // There is no division by depth. With cx at 160, s.x = 0.75 moves the star about 80
        // pixels, to about column 240. The rows are scaled by cx too, which keeps both directions
        // in proportion.
        int32_t x = WholePart(cx + FixedMul(FixedMul(s.x, STAR_SCALE), cx));
        // A flipped camera (the replay's bottom-up rows) flips the stars too.
        const int32_t up = FixedMul(FixedMul(s.y, STAR_SCALE), cx);
        int32_t y = WholePart(camera->scaleY < 0 ? cy + up : cy - up);
        // Column 0 and row 0 stay free of stars. The colour hangs on the index alone, so a star
        // keeps it from frame to frame: star 35 has 19.
        if (x > 0 && x < r.pitch && y >= 1 && y < r.height) r.pixels[y * r.pitch + x] = static_cast<uint8_t>(16 + i % 16);
    }
}

void DrawTrackMarker(Window* window, GameObject* object, VIEW* view) {
    if (!window || !object || !object->shape || !view) return;
    Raster r = Of(window);
    // The brackets span seven pixels; a smaller window would leave no valid centre for the clamps
    // below.
    if (!r.pixels || r.pitch < 7 || r.height < 7) return;
    const ViewFace* face = nullptr;
    for (const ViewFace* f = view->downCursor + 1; f <= view->lastFace; ++f)
        if (f->object == object->shape) {
            face = f;
            break;
        }
    if (!face || face->vertexCount < 1) return;
    int32_t n = face->vertexCount;
    int64_t sx = 0, sy = 0;
    for (int32_t i = 0; i < n; ++i) {
        const ViewVertex& a = face->vertices[i];
        const ViewVertex& b = face->vertices[(i + 1) % n];
        // The modulo closes the outline back to vertex 0. A single edge of 6 pixels or more in x
        // or y means the object is large enough to see unaided.
        if (std::abs(int64_t(a.x) - b.x) >= MARKER_EDGE || std::abs(int64_t(a.y) - b.y) >= MARKER_EDGE) return;
        sx += a.x;
        sy += a.y;
    }
    // The centre is the mean of the vertices, then held 3 pixels inside each border so that every
    // corner offset stays in the window.
    int32_t x = static_cast<int32_t>(sx / n), y = static_cast<int32_t>(sy / n);
    x = x < 3 ? 3 : x > r.pitch - 4 ? r.pitch - 4 : x;
    y = y < 3 ? 3 : y > r.height - 4 ? r.height - 4 : y;
    static const int8_t CORNERS[12][2] = {{-3, -2}, {-3, -3}, {-2, -3}, {2, -3}, {3, -3}, {3, -2},
                                          {3, 2},   {3, 3},   {2, 3},   {-2, 3}, {-3, 3}, {-3, 2}};
    for (const auto& c : CORNERS) r.pixels[(y + c[1]) * r.pitch + x + c[0]] = HudGreen;
}
