// The fly-in before the first pass of a period: from a team entry point to
// the local skate's start point along a Bezier curve, one frame per point.
#include <cstdlib>

#include "engine/display.h"
#include "engine/instance.h"
#include "engine/locale.h"
#include "engine/log.h"
#include "engine/matrix.h"
#include "engine/object.h"
#include "match/field.h"
#include "match/game_camera.h"
#include "match/game_object.h"
#include "match/game_sounds.h"
#include "match/skate_links.h"
#include "match/sound.h"
#include "match/surface.h"
#include "match/world.h"

namespace {
const int32_t ONE = 65536;
const int32_t ENTRY_REACH = 1500 * ONE;
const int32_t ENTRY_HOVER = 30 * ONE;
const int32_t FLY_POINTS = 40;
const int32_t FLY_ORDER = 4;
const uint32_t GAME_ENTRY_LOG_LEVEL = 0x1000;

int32_t Wrap180(int32_t a) {
    if (a > 180 * ONE) return WrapSub(a, 360 * ONE);
    if (a < -180 * ONE) return WrapAdd(a, 360 * ONE);
    return a;
}

// Entry and end start points, and the start angles, per local position.
struct EntryRow {
    int8_t from, to;  // start point numbers S0..S11
    int8_t fromRed;   // the curve leaves along +y (team 1's end) when set
    int16_t angles[3];
};
const EntryRow ENTRIES[6] = {
    {11, 6, 1, {-90, 180, 0}}, {5, 0, 0, {90, 180, 180}}, {11, 7, 1, {-90, 180, 0}},
    {11, 8, 1, {-90, 180, 0}}, {5, 1, 0, {90, 180, 180}}, {5, 2, 0, {90, 180, 180}},
};

// Waits until ms of match clock have passed since start; gives up when the
// clock stands still for that long in polls, so that no frame waits forever.
void HoldFrame(uint32_t start, uint32_t ms) {
    uint32_t last = MatchClock(), still = 0;
    while (MatchClock() - start < ms) {
        uint32_t now = MatchClock();
        if (now == last && ++still > 5000000u) return;
        if (now != last) still = 0, last = now;
    }
}
}  // namespace

void FlyByCamera(GameObject* camera, const int32_t angles[3], int32_t n, const VECTOR* path) {
    if (!camera || !path || n < 1) return;
    MATRIX_identity(&camera->transform);
    MATRIX_set_translation_v(&camera->transform, &path[0]);
    if (SoundOn) PlayWave(IntroWave);
    int32_t e1 = 0, e2 = 0;
    for (int32_t i = 1; i < n; ++i) {
        uint32_t start = MatchClock();
        MATRIX* m = &camera->transform;
        MATRIX_identity(m);
        MATRIX_rotate(m, 1, 1, WrapAdd(angles[0], e1));
        MATRIX_rotate(m, 1, 2, WrapAdd(angles[1], e2));
        MATRIX_rotate(m, 1, 3, angles[2]);
        MATRIX_set_translation_v(m, &path[i]);
        const VECTOR &a = path[i - 1], &b = path[i], &c = path[i + 1];
        e1 = WrapAdd(e1, Wrap180(WrapSub(VectorHeading(WrapSub(b.y, a.y), WrapSub(b.z, a.z)),
                                         VectorHeading(WrapSub(c.y, b.y), WrapSub(c.z, b.z)))));
        e2 = WrapAdd(e2, Wrap180(WrapSub(VectorHeading(WrapSub(b.z, a.z), WrapSub(b.x, a.x)),
                                         VectorHeading(WrapSub(c.z, b.z), WrapSub(c.x, b.x)))));
        DDClear(0);
        // A frame whose lock fails draws nothing: the Window still holds the
        // last lock's address.
        if (DDLock(ScreenWindow)) {
            SendObjectMessageMasked(camera, MSG_DRAW, 1);
            DDUnlock();
            DDFlip();
        }
        HoldFrame(start, FLY_FRAME_MS);
    }
}

void GameEntry(int32_t position) {
    LogLevelMessage(GAME_ENTRY_LOG_LEVEL, "GameEntry\n");
    ResetBrightness();
    SetViewLayout(0, 0, 1);
    if (position < 1 || position > 6 || !CurrentField || !LocalShip || !GameCameraObject) return;
    const EntryRow& row = ENTRIES[position - 1];
    const VECTOR& s = CurrentField->startPoints[row.from];
    const VECTOR& e = CurrentField->startPoints[row.to];
    int32_t reach = row.fromRed ? ENTRY_REACH : WrapNeg(ENTRY_REACH);
    VECTOR normal;
    VECTOR points[4] = {
        s,
        VECTOR{s.x, WrapAdd(s.y, reach), s.z},
        VECTOR{e.x, WrapSub(e.y, reach), e.z},
        VECTOR{e.x, e.y, WrapSub(GroundHeight(e.x, e.y, &normal), ENTRY_HOVER)},
    };
    int32_t angles[3] = {row.angles[0] * ONE, row.angles[1] * ONE, row.angles[2] * ONE};
    INSTANCE* shape = LocalShip->shape ? LocalShip->shape->instance : nullptr;
    // Seen from outside during the flight; the cockpit view does not show it.
    bool added = shape && WorldLocale && LOCALE_add_instance(WorldLocale, shape) == LOCALE_ADDED;
    VECTOR* path = BezierPath(FLY_POINTS, FLY_ORDER, points);
    FlyByCamera(GameCameraObject, angles, FLY_POINTS, path);
    free(path);
    if (added) LOCALE_remove_instance(WorldLocale, shape);
}
