// The instant replay's portable part: positions, playing, cameras, the
// picture buffer and its colour tables.
#include "match/replay.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "engine/camera.h"
#include "engine/instance.h"
#include "engine/locale.h"
#include "engine/log.h"
#include "engine/matrix.h"
#include "engine/object.h"
#include "engine/palette.h"
#include "engine/pspace.h"
#include "engine/raster.h"
#include "engine/render_entry.h"
#include "engine/view.h"
#include "engine/window.h"
#include "match/ball.h"
#include "match/field.h"
#include "match/frame.h"
#include "match/game_camera.h"
#include "match/game_object.h"
#include "match/hud.h"
#include "match/session.h"
#include "match/ship_state.h"
#include "match/world.h"

// Counted from the oldest entry of the history: 0 is the oldest and ScoreHistoryCount - 1 the
// newest. ReplayMoveTo keeps it in that range and sets the read indexes of the objects and the
// score history to match, so change it through that function.
int32_t ReplayPosition = 0;
uint16_t ReplayPlaying = 0;
uint32_t ReplayStartTime = 0;
// Steps already accounted for since ReplayStartTime. It counts elapsed play and not positions, so
// a jump by a button during play leaves the timing undisturbed.
int32_t ReplayStepsDone = 0;
CAMERA* ReplayCamera = nullptr;
uint16_t ReplayCameraItem = IDM_REPLAY_SIDELINE;
uint16_t ReplayTrackingItem = IDM_REPLAY_BALL;
int32_t ReplayFov = REPLAY_START_FOV;
uint8_t* GdiBuffer = nullptr;
// The allocated size, which is the ceiling for ReplayWidth and ReplayHeight; those two tell how
// much of the buffer the picture uses now.
int32_t GdiBufferWidth = 0;
int32_t GdiBufferHeight = 0;
int32_t ReplayWidth = REPLAY_START_WIDTH;
int32_t ReplayHeight = REPLAY_START_HEIGHT;
ReplayBitmap ReplayBitmapInfo = {};
void (*ReplayStepObserver)() = nullptr;

namespace {
const int32_t ONE = 65536;
const int32_t DEG_90 = 90 * ONE;
const int32_t DEG_180 = 180 * ONE;
const int32_t ZOOM_IN_FACTOR = 52429;  // 0.8
const int32_t ZOOM_OUT_FACTOR = 81920;  // 1.25
// The limits are tested before a zoom step, so the last step may land beyond them: 3.5 is still
// above 3 and becomes 2.8, after which zooming in stops.
const int32_t ZOOM_IN_LIMIT = 3 * ONE;
const int32_t ZOOM_OUT_LIMIT = 120 * ONE;

// ScreenWindow's own words while it points at the buffer.
struct SavedWindow {
    bool saved;
    uint8_t* pixels;
    int32_t widthMinus1;
    int32_t heightMinus1;
};
SavedWindow Saved = {};

// The kind decides which type the untyped state pointer is cast to, so it must be tested first.
// Objects other than ships and the ball have no track here and give null, which ReplayMoveTo
// skips.
ReplayTrack* TrackOf(GameObject* object) {
    if (!object || !object->state) return nullptr;
    if (object->kind == KIND_SHIP) return &static_cast<ShipState*>(object->state)->replay;
    if (object->kind == KIND_BALL) return &static_cast<BallState*>(object->state)->replay;
    return nullptr;
}

// (index - back) wrapped into the ring of n.
int32_t RingBack(int32_t index, int32_t back, int32_t n) {
    // The remainder takes the sign of the dividend in C++, so a step back past entry 0 comes out
    // negative and needs n added: index 5, back 8 in a ring of 100 gives -3, then 97.
    int32_t r = (index - back) % n;
    return r < 0 ? r + n : r;
}

// 16.16 degrees wrapped into -180 .. +180.
int32_t WrapDegrees(int64_t a) {
    // The remainder leaves a value between -360 and 360, and one further turn brings it into
    // range: 270 becomes -90. The 64-bit argument lets callers subtract two headings without
    // overflow.
    const int64_t full = int64_t(360) * ONE;
    a %= full;
    if (a > DEG_180) a -= full;
    if (a < -DEG_180) a += full;
    return static_cast<int32_t>(a);
}

int32_t Heading(int32_t a, int32_t b) { return VectorHeading(a, b); }

void Rotate(MATRIX* m, int32_t axis, int32_t angle) { MATRIX_rotate(m, 1, axis, angle); }

struct Offset {
    int32_t dx, dy, dz;
};
// The matrix's translation minus the point, so the result leads from the object to the camera. The
// translation must therefore be set before any aiming.
Offset OffsetOf(const MATRIX* m, int32_t x, int32_t y, int32_t z) {
    return {WrapSub(m->w[3], x), WrapSub(m->w[7], y), WrapSub(m->w[11], z)};
}

// Turns about axis 2 toward the object in the x-y plane.
void AimAcross(MATRIX* m, int32_t x, int32_t y, int32_t z) {
    Offset d = OffsetOf(m, x, y, z);
    // The angle is the difference between the heading of the matrix's third column (w[2], w[6])
    // and that of the offset, taken the short way round by WrapDegrees.
    Rotate(m, 2, WrapDegrees(int64_t(Heading(m->w[2], m->w[6])) - Heading(d.dx, d.dy)));
}
}  // namespace

// ---- Positions --------------------------------------------------------------

void ReplayMoveTo(int32_t position) {
    const int32_t count = ScoreHistoryCount;
    if (count <= 0) return;
    // Positions outside the history wrap instead of stopping at its ends: with 100 entries, -1
    // becomes 99 and 100 becomes 0. The test above keeps an empty history away from this division.
    position %= count;
    if (position < 0) position += count;
    ReplayPosition = position;
    // Back from the next entry to write: the newest is 1 back, the oldest
    // count back.
    const int32_t back = count - position;
    if (WorldObjectList) {
        ListNode* sentinel = WorldObjectList->sentinel;
        for (ListNode* n = sentinel->next; n != sentinel; n = n->next) {
            ReplayTrack* track = TrackOf(static_cast<GameObject*>(n->data));
            // Each track has its own write index, so the shared distance back is applied to each
            // one separately. Only the read index changes here; ApplyReplayStep sends the message
            // that follows it.
            if (track) track->readIndex = uint16_t(RingBack(track->writeIndex % REPLAY_ENTRIES, back, REPLAY_ENTRIES));
        }
    }
    // The score ring has its own length but goes back by the same number of entries, which keeps
    // the score and clock in step with the objects.
    ScoreHistoryCursor = int16_t(RingBack(ScoreHistoryIndex, back, SCORE_HISTORY_TICKS));
}

void ReplayStep(int32_t delta) { ReplayMoveTo(ReplayPosition + delta); }
void ReplayToOldest() { ReplayMoveTo(0); }
// An empty history passes -1, which ReplayMoveTo ignores because it returns before wrapping.
void ReplayToNewest() { ReplayMoveTo(int32_t(ScoreHistoryCount) - 1); }
// An empty history counts as being at the newest entry, so ReplayTimer ends play at once instead
// of waiting for steps that cannot come.
int ReplayAtNewest() { return ScoreHistoryCount == 0 || ReplayPosition >= int32_t(ScoreHistoryCount) - 1; }

// This overwrites the match's own scores and seconds left with the recorded ones. EndReplay relies
// on it to put the newest values back before the match goes on.
void ApplyReplayStep() {
    if (ScoreHistoryCount == 0) return;
    if (WorldObjectList) BroadcastMessage(WorldObjectList, MSG_REPLAY);
    const ScoreHistoryRecord& r = ScoreHistory[ScoreHistoryCursor % SCORE_HISTORY_TICKS];
    TeamScore[TeamIndex(1)] = r.team1Score;
    TeamScore[TeamIndex(2)] = r.team2Score;
    SecondsLeft = r.secondsLeft;
}

void ShowReplayStep() {
    // The step is applied before drawing because RenderReplay aims the camera from the tracked
    // object's current transform. The observer runs last, once the picture has been presented.
    ApplyReplayStep();
    RenderReplay(ReplayCamera);
    PresentReplayPicture();
    if (ReplayStepObserver) ReplayStepObserver();
}

void ReplayWindowOrigin(int32_t width, int32_t height, int32_t workLeft, int32_t workTop, int32_t workRight,
                        int32_t workBottom, int32_t* x, int32_t* y) {
    int32_t left = REPLAY_WINDOW_X, top = REPLAY_WINDOW_Y;
    // The right and bottom edges are fitted first and the left and top last, so a window larger
    // than the work area keeps its top left corner in view: width 700 in 0 to 640 gives -60, then
    // 0.
    if (left + width > workRight) left = workRight - width;
    if (top + height > workBottom) top = workBottom - height;
    if (left < workLeft) left = workLeft;
    if (top < workTop) top = workTop;
    *x = left;
    *y = top;
}

// ---- Playing ----------------------------------------------------------------

void ReplayPlay(uint32_t now) {
    // The start time and the steps done are reset together, since ReplayTimer compares one with
    // the other. The position is kept, so play goes on from where the replay stands.
    ReplayPlaying = 1;
    ReplayStartTime = now;
    ReplayStepsDone = 0;
}

void ReplayStop() { ReplayPlaying = 0; }

// Moves on by as many steps as the clock calls for, so late or irregular calls skip entries rather
// than slow the replay. Returns 1 when a new step was shown, otherwise 0.
int ReplayTimer(uint32_t now) {
    if (!ReplayPlaying) return 0;
    if (ReplayAtNewest()) {
        ReplayPlaying = 0;
        return 0;
    }
    // In 64 bits: a long play times 30 would pass 32 bits after 40 hours,
    // and a clock that went back gives nothing due.
    const int64_t elapsed = int64_t(int32_t(now - ReplayStartTime));
    // The total is worked out from the start of play each time, so fractions of a step are not
    // lost between calls. At 30 steps a second, 100 ms makes 3 due; at 150 ms 4 are due, so one
    // more is taken.
    const int64_t due = elapsed < 0 ? 0 : elapsed * REPLAY_STEPS_PER_SECOND / 1000;
    int64_t steps = due - ReplayStepsDone;
    if (steps <= 0) return 0;
    const int64_t left = int64_t(ScoreHistoryCount) - 1 - ReplayPosition;
    // Without this cap ReplayMoveTo would wrap past the newest entry and play would start over
    // from the oldest.
    if (steps > left) steps = left;
    ReplayStepsDone = int32_t(due);
    ReplayStep(int32_t(steps));
    ShowReplayStep();
    if (ReplayAtNewest()) ReplayPlaying = 0;
    return 1;
}

// Returns 1 for an id it handles and 0 for any other. Play, stop and pause return without drawing;
// the moves fall through to ShowReplayStep. A move does not end play, and it wraps: back 8 from
// position 3 of 100 lands on 95.
int ReplayCommand(int32_t id, uint32_t now) {
    switch (id) {
        case IDC_REPLAY_PLAY: ReplayPlay(now); return 1;
        case IDC_REPLAY_STOP:
        case IDC_REPLAY_PAUSE: ReplayStop(); return 1;
        case IDC_REPLAY_BACK8: ReplayStep(-8); break;
        case IDC_REPLAY_FORWARD8: ReplayStep(8); break;
        case IDC_REPLAY_BACK1: ReplayStep(-1); break;
        case IDC_REPLAY_FORWARD1: ReplayStep(1); break;
        case IDC_REPLAY_OLDEST: ReplayToOldest(); break;
        case IDC_REPLAY_NEWEST: ReplayToNewest(); break;
        default: return 0;
    }
    ShowReplayStep();
    return 1;
}

// ---- Cameras ----------------------------------------------------------------

GameObject* ReplayTrackedObject(uint16_t item) {
    if (item == IDM_REPLAY_BALL) return TheBall;
    if (item < IDM_REPLAY_RED1 || item > IDM_REPLAY_BLUE3 || !WorldObjectList) return nullptr;
    const uint16_t team = item <= IDM_REPLAY_RED3 ? 1 : 2;
    // Turns the item into a count of team mates to pass over, which relies on the ids of a team
    // being consecutive. The second blue item gives 1, so the first ship of team 2 in list order
    // is passed and the next returned. A team with too few ships gives null.
    int32_t wanted = item - (team == 1 ? IDM_REPLAY_RED1 : IDM_REPLAY_BLUE1);
    ListNode* sentinel = WorldObjectList->sentinel;
    for (ListNode* n = sentinel->next; n != sentinel; n = n->next) {
        auto* o = static_cast<GameObject*>(n->data);
        if (!o || o->kind != KIND_SHIP || !o->state) continue;
        if (static_cast<ShipState*>(o->state)->team != team) continue;
        if (wanted-- == 0) return o;
    }
    return nullptr;
}

// Builds a camera matrix at a fixed spot, turned toward the point x, y, z. An unknown item returns
// 0 and leaves m untouched. Each case sets a starting direction and the translation, then makes
// two turns, the second measured from the matrix as the first left it.
int ReplayPlacement(uint16_t item, int32_t x, int32_t y, int32_t z, MATRIX* m) {
    if (item < IDM_REPLAY_SIDELINE || item > IDM_REPLAY_OVERHEAD) return 0;
    MATRIX_identity(m);
    Offset d{};
    switch (item) {
        case IDM_REPLAY_SIDELINE:
            Rotate(m, 2, DEG_90);
            Rotate(m, 3, DEG_90);
            MATRIX_set_translation(m, 2000 * ONE, 0, -700 * ONE);
            AimAcross(m, x, y, z);
            d = OffsetOf(m, x, y, z);
            Rotate(m, 1, WrapNeg(WrapDegrees(int64_t(Heading(m->w[2], m->w[10])) - Heading(d.dx, d.dz))));
            break;
        case IDM_REPLAY_RED_GOAL:
            Rotate(m, 1, DEG_90);
            Rotate(m, 2, DEG_180);
            MATRIX_set_translation(m, 0, 3000 * ONE, -700 * ONE);
            AimAcross(m, x, y, z);
            d = OffsetOf(m, x, y, z);
            Rotate(m, 1, WrapNeg(WrapDegrees(int64_t(Heading(m->w[6], m->w[10])) - Heading(d.dy, d.dz))));
            break;
        case IDM_REPLAY_BLUE_GOAL:
            Rotate(m, 1, DEG_90);
            MATRIX_set_translation(m, 0, -3000 * ONE, -700 * ONE);
            AimAcross(m, x, y, z);
            d = OffsetOf(m, x, y, z);
            // The angle is not negated here, unlike the red goal's, whose starting direction
            // includes an extra half turn about axis 2.
            Rotate(m, 1, WrapDegrees(int64_t(Heading(m->w[6], m->w[10])) - Heading(d.dy, d.dz)));
            break;
        case IDM_REPLAY_OVERHEAD: {
            MATRIX_set_translation(m, 0, 0, -1500 * ONE);
            // For the half of the field with negative y the view is first turned half round about
            // axis 3, and both aiming angles then change sign to suit. A y of exactly 0 takes the
            // unturned path.
            const bool below = y < 0;
            if (below) Rotate(m, 3, DEG_180);
            d = OffsetOf(m, x, y, z);
            int32_t a = WrapDegrees(int64_t(Heading(m->w[6], m->w[10])) - Heading(d.dy, d.dz));
            Rotate(m, 1, below ? WrapNeg(a) : a);
            d = OffsetOf(m, x, y, z);
            a = WrapDegrees(int64_t(Heading(m->w[2], m->w[10])) - Heading(d.dx, d.dz));
            Rotate(m, 2, below ? WrapNeg(a) : a);
            break;
        }
        default: break;
    }
    Rotate(m, 3, DEG_180);
    return 1;
}

void ResizeReplayCamera(CAMERA* camera) {
    if (!camera || !camera->pane) return;
    camera->pane->x0 = 0;
    camera->pane->y0 = 0;
    // The pane's edges are inclusive, hence the minus 1. Size and field of view are read from the
    // globals, so this must run after any change to ReplayFov, ReplayWidth or ReplayHeight.
    camera->pane->x1 = ReplayWidth - 1;
    camera->pane->y1 = ReplayHeight - 1;
    CAMERA_set_projection(camera, 0, ReplayFov, camera->pane, ONE, REPLAY_FAR);
    // The projection sets the scale again; the buffer's rows stay bottom-up.
    CAMERA_set_flip(camera, 1);
}

// Returns 0 before touching the buffer when there is no camera, tracked object or valid placement,
// so the earlier picture stays in it.
int RenderReplay(CAMERA* camera) {
    if (!camera || !camera->pane) return 0;
    GameObject* tracked = ReplayTrackedObject(ReplayTrackingItem);
    if (!tracked) return 0;
    MATRIX m;
    const MATRIX& t = tracked->transform;
    if (!ReplayPlacement(ReplayCameraItem, t.w[3], t.w[7], t.w[11], &m)) return 0;
    camera->instance->local = m;
    // The camera's local matrix was just replaced, so its instance is updated before anything is
    // drawn with it; the objects' instances are likewise brought up to date first.
    INSTANCE_update(camera->instance);
    SyncObjectInstances(WorldObjectList);
    // Drawn from back to front: clear, stars, background, flat models, world, and the marker on
    // top. Changing the order would let a farther layer cover a nearer one.
    PaneFill(camera->pane, 0);
    DrawStars(camera);
    if (BackgroundLocale) CAMERA_render(camera, BackgroundLocale);
    DrawFlatModels(camera, CurrentField && CurrentField->replayModelFlag);
    if (WorldLocale) CAMERA_render(camera, WorldLocale);
    DrawTrackMarker(ScreenWindow, TheBall, MainView);
    return 1;
}

int ReplayMenuChoice(uint16_t id) {
    // The range tests rely on the menu ids being consecutive. A choice is just stored, and it
    // takes effect at the next RenderReplay; the caller has to ask for a new picture.
    if (id >= IDM_REPLAY_SIDELINE && id <= IDM_REPLAY_OVERHEAD) {
        ReplayCameraItem = id;
    } else if (id >= IDM_REPLAY_BALL && id <= IDM_REPLAY_BLUE3) {
        ReplayTrackingItem = id;
    } else if (id == IDM_REPLAY_ZOOM_IN || id == IDM_REPLAY_ZOOM_OUT) {
        // A smaller field of view enlarges the picture: 60 becomes 48 on zooming in, and zooming
        // out brings it back to about 60, as 0.8 x 1.25 is 1.
        if (id == IDM_REPLAY_ZOOM_IN && ReplayFov > ZOOM_IN_LIMIT) ReplayFov = FixedMul(ReplayFov, ZOOM_IN_FACTOR);
        if (id == IDM_REPLAY_ZOOM_OUT && ReplayFov < ZOOM_OUT_LIMIT) ReplayFov = FixedMul(ReplayFov, ZOOM_OUT_FACTOR);
        ResizeReplayCamera(ReplayCamera);
    } else {
        return 0;
    }
    return 1;
}

// ---- Start and end -----------------------------------------------------------

int StartReplayWorld() {
    CAMERA* camera = MakeGameCamera(REPLAY_START_WIDTH, REPLAY_START_HEIGHT, ScreenWindow);
    if (!camera || !camera->pane) {
        if (camera) CAMERA_destroy(camera);
        return 0;
    }
    ReplayCamera = camera;
    MATRIX_set_translation(&camera->instance->local, 2000 * ONE, 0, -700 * ONE);
    INSTANCE_update(camera->instance);
    ReplayFov = REPLAY_START_FOV;
    ResizeReplayCamera(camera);
    // The flat view is lent to the replay camera until EndReplay hands it back to the game camera.
    if (FlatView) VIEW_set_camera(FlatView, camera);
    ReplayCameraItem = IDM_REPLAY_SIDELINE;
    ReplayTrackingItem = IDM_REPLAY_BALL;
    ReplayToOldest();
    ReplayPlaying = 0;
    // From the cockpit the local skate's own shape is not in the world.
    if (!OutsideView && LocalShip && LocalShip->shape && WorldLocale)
        LOCALE_add_instance(WorldLocale, LocalShip->shape->instance);
    return 1;
}

void EndReplay() {
    ReplayPlaying = 0;
    if (ScoreHistoryCount) {
        // The replay has overwritten the live scores, clock and object positions, so the newest
        // entry is applied again to return the match to where it stopped. With an empty history
        // nothing was overwritten.
        ReplayToNewest();
        ApplyReplayStep();
    }
    if (ReplayCamera) {
        // The view's pointer is cleared before the camera is destroyed, because the game camera
        // that replaces it further down may be absent.
        if (FlatView && FlatView->camera == ReplayCamera) FlatView->camera = nullptr;
        Pane* pane = ReplayCamera->pane;
        // The pane is detached before it is freed, so the camera holds no dangling pointer when it
        // is destroyed.
        ReplayCamera->pane = nullptr;
        PaneFree(pane);
        CAMERA_destroy(ReplayCamera);
        ReplayCamera = nullptr;
    }
    if (FlatView && GameCameraObject && GameCameraObject->camera) VIEW_set_camera(FlatView, GameCameraObject->camera);
    // This is the same condition under which StartReplayWorld added the shape. OutsideView must
    // keep its value between the two calls, or the add and the remove no longer pair up.
    if (!OutsideView && LocalShip && LocalShip->shape && WorldLocale)
        LOCALE_remove_instance(WorldLocale, LocalShip->shape->instance);
}

// ---- The picture buffer --------------------------------------------------------

namespace {
// The picture starts at the buffer's first byte whatever its size, and the window's width follows
// ReplayWidth. It must run again after each change of size, or window and bitmap header would
// disagree on the row length.
void PointScreenWindow() {
    if (!ScreenWindow || !GdiBuffer) return;
    ScreenWindow->pixels = GdiBuffer;
    ScreenWindow->pixelCopy = GdiBuffer;
    ScreenWindow->widthMinus1 = ReplayWidth - 1;
    ScreenWindow->heightMinus1 = ReplayHeight - 1;
}

void FillHeader() {
    ReplayBitmap& b = ReplayBitmapInfo;
    // These are the fields of a Windows bitmap header of 40 bytes. The positive height means
    // bottom-up rows, which the camera's flip matches; uncompressed 8-bit data allows an image
    // size of 0, and 0 colours used means the full table of 256.
    b.size = 40;
    b.width = ReplayWidth;
    b.height = ReplayHeight;
    b.planes = 1;
    b.bitCount = 8;
    b.compression = 0;
    b.sizeImage = 0;
    b.xPelsPerMeter = b.yPelsPerMeter = 0;
    b.clrUsed = b.clrImportant = 0;
}
}  // namespace

int CreateGdiScreenBuffer(int32_t screenWidth, int32_t screenHeight) {
    // Freeing first also gives ScreenWindow its own words back, so what is saved below is the real
    // window and not a pointer into an earlier buffer.
    FreeGdiScreenBuffer();
    // Room for the whole screen is taken at once, so resizing the window later needs no new
    // allocation. The width is rounded up to a multiple of 4, as bitmap rows are padded to 4
    // bytes: 1366 becomes 1368.
    const int32_t width = screenWidth < REPLAY_START_WIDTH ? REPLAY_START_WIDTH : (screenWidth + 3) & ~3;
    const int32_t height = screenHeight < REPLAY_START_HEIGHT ? REPLAY_START_HEIGHT : screenHeight;
    GdiBuffer = static_cast<uint8_t*>(calloc(size_t(width) * size_t(height), 1));
    if (!GdiBuffer) {
        LogMessage("Insufficient memory for GDI screen buffer");
        return 0;
    }
    GdiBufferWidth = width;
    GdiBufferHeight = height;
    ReplayWidth = REPLAY_START_WIDTH;
    ReplayHeight = REPLAY_START_HEIGHT;
    FillHeader();
    if (ScreenWindow && !Saved.saved) {
        Saved = {true, ScreenWindow->pixels, ScreenWindow->widthMinus1, ScreenWindow->heightMinus1};
    }
    PointScreenWindow();
    return 1;
}

void FreeGdiScreenBuffer() {
    // The window is restored before the buffer is freed, so it is not left pointing at released
    // memory. Calling this with no buffer is harmless: nothing is saved and free accepts null.
    if (Saved.saved && ScreenWindow) {
        ScreenWindow->pixels = Saved.pixels;
        ScreenWindow->pixelCopy = Saved.pixels;
        ScreenWindow->widthMinus1 = Saved.widthMinus1;
        ScreenWindow->heightMinus1 = Saved.heightMinus1;
    }
    Saved = {};
    free(GdiBuffer);
    GdiBuffer = nullptr;
    GdiBufferWidth = GdiBufferHeight = 0;
}

int SetReplayClientSize(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0 || !GdiBuffer) return 0;
    // Rounding up to a multiple of 4 makes the drawn rows as long as the bitmap's padded rows;
    // otherwise the picture would slant. A client width of 501 gives 504, up to three columns more
    // than the window shows.
    int32_t w = (width + 3) & ~3;
    if (w > GdiBufferWidth) w = GdiBufferWidth;
    ReplayWidth = w;
    ReplayHeight = height > GdiBufferHeight ? GdiBufferHeight : height;
    // The header, the window and the camera each copy the new size, so all three are refreshed
    // together. Nothing is drawn here.
    FillHeader();
    PointScreenWindow();
    ResizeReplayCamera(ReplayCamera);
    return 1;
}

void PaletteToDibColours() {
    const PALETTE* palette = ThePspace ? ThePspace->palette : nullptr;
    for (int i = 0; i < 256; ++i) {
        // The palette holds 15-bit colours with blue in the low five bits, then green, then red.
        // Each part moves to the top of its byte with the low three bits zero, so 0x7C00 gives red
        // 248 and full white comes out as 248, not 255. Without a palette the table is black.
        const uint32_t c = palette ? palette->colour[i] : 0;
        ReplayBitmapInfo.colours[i] = {uint8_t((c << 3) & 0xF8), uint8_t((c >> 2) & 0xF8), uint8_t((c >> 7) & 0xF8), 0};
    }
}

// Fills out with the palette entries and changes colours to agree at the system's places, so that
// a pixel's index means the same colour in both tables.
void IdentityPaletteEntries(DibColour colours[256], int32_t n, int32_t staticColours,
                            const PaletteEntryFlags system[256], PaletteEntryFlags out[256]) {
    if (n > 256) n = 256;
    if (n < 0) n = 0;
    auto from = [](const DibColour& c, uint8_t flags) { return PaletteEntryFlags{c.red, c.green, c.blue, flags}; };
    if (staticColours > 0) {
        // The system's colours sit half at each end. With 20 of them, entries 0 to 9 and 246 to
        // 255 are copied from system, and 10 to 245 stay the picture's own when n is 256. The cap
        // of 128 keeps the two halves from crossing.
        int32_t s = staticColours / 2;
        if (s > 128) s = 128;
        // Everything is set to black first because the loops below may leave a gap: with n under
        // 256, the entries from n - s up to the upper system block are not written again.
        for (int32_t i = 0; i < 256; ++i) out[i] = {0, 0, 0, PALETTE_FLAG_NOCOLLAPSE};
        for (int32_t i = 0; i < s; ++i) {
            for (int32_t k : {i, 255 - i}) {
                out[k] = {system[k].red, system[k].green, system[k].blue, 0};
                colours[k] = {system[k].blue, system[k].green, system[k].red, 0};
            }
        }
        for (int32_t i = s; i < n - s; ++i) out[i] = from(colours[i], PALETTE_FLAG_RESERVED);
        return;
    }
    for (int32_t i = 0; i < 256; ++i) out[i] = i < n ? from(colours[i], PALETTE_FLAG_NOCOLLAPSE)
                                                    : PaletteEntryFlags{0, 0, 0, PALETTE_FLAG_NOCOLLAPSE};
    // With no system colours to keep, just the two ends are fixed, black and white. They are set
    // after the loop because it has already filled them from colours.
    out[0] = {0, 0, 0, 0};
    out[255] = {255, 255, 255, 0};
    colours[0] = {0, 0, 0, 0};
    colours[255] = {255, 255, 255, 0};
}
