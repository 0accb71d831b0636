// The instant replay's portable part: stepping within the recorded range,
// playing at 30 steps per second, the end putting back the newest state, the
// cameras and tracking, zoom, the picture's size rules and the colour tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/camera.h"
#include "engine/instance.h"
#include "engine/matrix.h"
#include "engine/palette.h"
#include "engine/pspace.h"
#include "engine/window.h"
#include "match/ball.h"
#include "match/collide.h"
#include "match/field.h"
#include "match/frame.h"
#include "match/game_object.h"
#include "match/replay.h"
#include "match/session.h"
#include "match/ship_state.h"
#include "match/skate.h"
#include "match/world.h"
#include "tests/match/world_fixture.h"
#ifndef _WIN32
#include "match/replay_absent.h"
#endif

namespace {

// 1.0 in 16.16 fixed point, the unit of the positions and angles below.
const int32_t ONE = 65536;
// Milliseconds. Time moves only when a test writes this, so each step count below is exact.
uint32_t gClock = 0;
uint32_t FakeClock() { return gClock; }

// Records the transform into the track every tick and moves 1.0 in x, as the
// skates and the ball record theirs; the replay message is the real one.
template <typename State>
void RecordTick(GameObject* o) {
    ReplayTrack& track = static_cast<State*>(o->state)->replay;
    // The move comes before the store, so the entry written by tick t holds the start position
    // plus t. ExpectShows relies on that.
    o->transform.w[3] = WrapAdd(o->transform.w[3], ONE);
    track.entries[track.writeIndex % REPLAY_ENTRIES] = o->transform;
    // Kept below REPLAY_ENTRIES, so it names the next slot to write, which in a full ring is also
    // the oldest entry.
    track.writeIndex = uint16_t((track.writeIndex + 1) % REPLAY_ENTRIES);
}

// Only the recording is simulated. Playback goes through the real ReplaySkateStep, whose result is
// passed back to the sender.
int SkateLike(GameObject* o, ObjectMessage* m) {
    if (m->type == MSG_TICK) RecordTick<ShipState>(o);
    if (m->type == MSG_REPLAY) return ReplaySkateStep(o);
    return 0;
}

int BallLike(GameObject* o, ObjectMessage* m) {
    if (m->type == MSG_TICK) RecordTick<BallState>(o);
    if (m->type == MSG_REPLAY) return BallHandler(o, m);
    return 0;
}

// What the scoreboard showed after one tick; ExpectShows compares it with what the replay puts
// back.
struct Recorded {
    uint16_t score1, score2;
    uint32_t seconds;
};

// Builds a small world of three skates and a ball whose positions encode the tick number, so any
// replayed state can be traced to the tick that recorded it.
class ReplayTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        ASSERT_EQ(InitCollisions(), 1);
        savedClock_ = MatchClock;
        MatchClock = FakeClock;
        gClock = 1000;
        // The sizes are stored less one, so this is a 320 by 200 screen with no pixels.
        screen_ = {nullptr, 319, 199, 0, nullptr};
        ScreenWindow = &screen_;
        memset(&field_, 0, sizeof field_);
        CurrentField = &field_;
        ResetPeriod(1);
        // 60.5 seconds remain, which the whole-second division below turns into 60. The longest
        // run here, 1000 ticks, takes under 17 seconds, so the period doesn't end during a test.
        EndClock = gClock + 60000 + 500;
        StartClock = gClock;
        MsLeft = EndClock - gClock;
        SecondsLeft = MsLeft / 1000;
        TicksDone = 0;
        GameState = GAME_RUNNING;
        // The order of creation is the list order, with blue between the two reds. The tracking
        // test depends on it. The starts lie 100 apart so that a mixed-up track shows in the
        // position.
        red1_ = Make(KIND_SHIP, SkateLike, 1, 100);
        blue1_ = Make(KIND_SHIP, SkateLike, 2, 200);
        red2_ = Make(KIND_SHIP, SkateLike, 1, 300);
        TheBall = Make(KIND_BALL, BallLike, 0, 0);
        ReplayCameraItem = IDM_REPLAY_SIDELINE;
        ReplayTrackingItem = IDM_REPLAY_BALL;
        ReplayPlaying = 0;
    }
    void TearDown() override {
        // Goes first because ending the replay writes the newest record into the objects, which
        // must still be alive.
        EndReplay();
        FreeGdiScreenBuffer();
        // Emptied before the objects are freed, so that the list doesn't refer to released memory.
        ListClear(WorldObjectList);
        for (GameObject* o : made_) {
            free(o->state);
            free(o);
        }
        made_.clear();
        // The ball was freed in the loop above. The screen and field pointers are cleared too,
        // since they point into this fixture.
        TheBall = nullptr;
        FreeCollisions();
        ScreenWindow = nullptr;
        CurrentField = nullptr;
        MatchClock = savedClock_;
        WorldFixture::TearDown();
    }

    // Creates a zeroed object, appends it to the world list and keeps it in made_, which owns it
    // and its state. The state's type follows the kind, and the handler must cast to the same one.
    // The team is used for skates only.
    GameObject* Make(uint32_t kind, ObjectHandler handler, uint16_t team, int32_t x0) {
        auto* o = static_cast<GameObject*>(calloc(1, sizeof(GameObject)));
        o->kind = kind;
        o->messageMask = OBJECT_MESSAGE_MASK;
        o->handler = handler;
        MATRIX_identity(&o->transform);
        o->transform.w[3] = x0 * ONE;
        if (kind == KIND_SHIP) {
            auto* s = static_cast<ShipState*>(calloc(1, sizeof(ShipState)));
            s->team = team;
            // Fills the whole track with the start transform, because a zeroed matrix would not be
            // a valid placement.
            for (MATRIX& e : s->replay.entries) e = o->transform;
            o->state = s;
        } else {
            auto* s = static_cast<BallState*>(calloc(1, sizeof(BallState)));
            for (MATRIX& e : s->replay.entries) e = o->transform;
            o->state = s;
        }
        ListAddTail(WorldObjectList, o);
        made_.push_back(o);
        return o;
    }

    // n ticks 1/60 s apart; a goal for team 1 at tick 10 and team 2 at 500.
    void Play(int n) {
        for (int t = 1; t <= n; ++t) {
            // Computed from the start rather than added up, so the rounding doesn't build up: tick
            // 1 is at 16 ms, tick 60 at exactly 1000 ms.
            gClock = StartClock + uint32_t(t) * 1000 / 60;
            // The goal is counted before GameTick, so the record of this same tick already holds
            // the new score.
            if (t == 10) TeamScore[TeamIndex(1)]++;
            if (t == 500) TeamScore[TeamIndex(2)]++;
            GameTick();
            // Tick t lands at index t - 1. Ticks number from 1 in each call, so recorded_ must be
            // empty when Play starts.
            recorded_.push_back({TeamScore[TeamIndex(1)], TeamScore[TeamIndex(2)], SecondsLeft});
        }
    }

    // Tick number (1-based) shown at replay position p after n ticks.
    int TickAt(int n, int p) const {
        // The ring keeps the last 800 ticks. After 1000 ticks position 0 is tick 201 and position
        // 799 is tick 1000; after 30 ticks position 0 is tick 1.
        const int count = n < 800 ? n : 800;
        return n - count + 1 + p;
    }

    void ExpectShows(int n, int p) {
        const int tick = TickAt(n, p);
        EXPECT_EQ(ReplayPosition, p);
        // Each tick moves an object by 1.0, so x less its start is the tick number.
        EXPECT_EQ(TheBall->transform.w[3], tick * ONE);
        EXPECT_EQ(red1_->transform.w[3], (100 + tick) * ONE);
        EXPECT_EQ(blue1_->transform.w[3], (200 + tick) * ONE);
        const Recorded& r = recorded_[size_t(tick - 1)];
        EXPECT_EQ(TeamScore[TeamIndex(1)], r.score1);
        EXPECT_EQ(TeamScore[TeamIndex(2)], r.score2);
        EXPECT_EQ(SecondsLeft, r.seconds);
    }

    uint32_t (*savedClock_)() = nullptr;
    Window screen_;
    Field field_;
    std::vector<GameObject*> made_;
    std::vector<Recorded> recorded_;
    GameObject* red1_ = nullptr;
    GameObject* blue1_ = nullptr;
    GameObject* red2_ = nullptr;
};

TEST_F(ReplayTest, StepsWithinTheRecordedRangeAndWrapAtItsEnds) {
    // A partly filled ring, one exactly full, and one whose first 200 records have been
    // overwritten.
    for (int n : {30, 800, 1000}) {
        SCOPED_TRACE(n);
        // The framework has already run SetUp once, so each round tears down first. That leaves
        // the last SetUp for the framework's own TearDown. SetUp doesn't empty recorded_, hence
        // the clear.
        TearDown();
        recorded_.clear();
        SetUp();
        Play(n);
        const int count = n < 800 ? n : 800;
        EXPECT_EQ(ScoreHistoryCount, count);
        struct Step {
            int command;
            int position;  // expected, -k meaning count - k
        };
        // Each step starts from where the one before it ended. With 30 records, back 8 from
        // position 0 wraps to 22, forward 8 from there returns to 0, and forward 8 from the
        // newest, 29, gives 37 - 30 = 7.
        const Step steps[] = {
            {IDC_REPLAY_OLDEST, 0},       {IDC_REPLAY_FORWARD1, 1}, {IDC_REPLAY_FORWARD8, 9},
            {IDC_REPLAY_BACK1, 8},        {IDC_REPLAY_BACK8, 0},    {IDC_REPLAY_BACK8, -8},
            {IDC_REPLAY_FORWARD8, 0},     {IDC_REPLAY_BACK1, -1},   {IDC_REPLAY_FORWARD1, 0},
            {IDC_REPLAY_NEWEST, -1},      {IDC_REPLAY_FORWARD8, 7}, {IDC_REPLAY_OLDEST, 0},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.command);
            ASSERT_EQ(ReplayCommand(s.command, gClock), 1);
            ExpectShows(n, s.position < 0 ? count + s.position : s.position);
        }
        // The end puts the newest record back.
        EndReplay();
        // The steps finished on the oldest record, so this shows that ending really moved the
        // state forward.
        ExpectShows(n, count - 1);
        EXPECT_EQ(TeamScore[TeamIndex(1)], 1);
        EXPECT_EQ(TeamScore[TeamIndex(2)], n >= 500 ? 1 : 0);
    }
}

TEST_F(ReplayTest, NothingRecordedNothingMoves) {
    EXPECT_EQ(ScoreHistoryCount, 0);
    const int32_t x = TheBall->transform.w[3];
    // A score that no record holds, so that a restore from an empty history would be noticed.
    TeamScore[0] = 3;
    EXPECT_EQ(ReplayCommand(IDC_REPLAY_BACK8, gClock), 1);
    EndReplay();
    EXPECT_EQ(TheBall->transform.w[3], x);
    EXPECT_EQ(TeamScore[0], 3);
    EXPECT_TRUE(ReplayAtNewest());
    // With no records the oldest is also the newest, so playing has nowhere to go and the timer
    // finds no step due.
    ReplayPlay(gClock);
    EXPECT_EQ(ReplayTimer(gClock + 5000), 0);
    EXPECT_EQ(ReplayPlaying, 0);
}

TEST_F(ReplayTest, PlaysThirtyStepsASecondAndStopsOnTheNewest) {
    Play(1000);
    ReplayToOldest();
    const uint32_t t0 = gClock;
    ReplayCommand(IDC_REPLAY_PLAY, t0);
    EXPECT_EQ(ReplayPlaying, 1);
    // A step lasts 33.3 ms.
    EXPECT_EQ(ReplayTimer(t0 + 20), 0);  // none due yet
    EXPECT_EQ(ReplayTimer(t0 + 1000), 1);
    ExpectShows(1000, 30);
    // The same time again yields nothing, as the 30 steps due by then have already been taken.
    EXPECT_EQ(ReplayTimer(t0 + 1000), 0);
    EXPECT_EQ(ReplayTimer(t0 + 1100), 1);
    ExpectShows(1000, 33);
    // Pause, then play again from here.
    ReplayCommand(IDC_REPLAY_PAUSE, t0 + 1200);
    EXPECT_EQ(ReplayTimer(t0 + 5000), 0);
    ExpectShows(1000, 33);
    // 50 steps due at once near the end stop on the newest record.
    ReplayMoveTo(790);
    ReplayCommand(IDC_REPLAY_PLAY, t0);
    // 1667 ms makes 50 steps due, but only 9 remain from 790 to 799. The surplus is dropped
    // instead of wrapping to the oldest, as the step buttons would.
    EXPECT_EQ(ReplayTimer(t0 + 50 * 1000 / 30 + 1), 1);
    ExpectShows(1000, 799);
    EXPECT_EQ(ReplayPlaying, 0);
    // Playing from the oldest of a full ring takes 26.6 s to the newest.
    ReplayToOldest();
    ReplayCommand(IDC_REPLAY_PLAY, t0);
    // 26600 ms is 798 steps, one short of the newest, so playing continues. 26640 ms is 799 steps
    // and stops it.
    EXPECT_EQ(ReplayTimer(t0 + 26600), 1);
    EXPECT_EQ(ReplayPosition, 798);
    EXPECT_EQ(ReplayPlaying, 1);
    EXPECT_EQ(ReplayTimer(t0 + 26640), 1);
    EXPECT_EQ(ReplayPosition, 799);
    EXPECT_EQ(ReplayPlaying, 0);
}

TEST_F(ReplayTest, ShowingAStepDrawsAndCopiesThePicture) {
    Play(40);
    ASSERT_EQ(CreateGdiScreenBuffer(640, 480), 1);
    ASSERT_EQ(StartReplayWorld(), 1);
    ASSERT_NE(ReplayCamera, nullptr);
    EXPECT_LT(ReplayCamera->scaleY, 0);  // bottom-up rows
    EXPECT_EQ(ReplayPosition, 0);        // rewound
    // Any value but 0 would do: the check below needs to see the pane's clearing overwrite it.
    memset(GdiBuffer, 7, size_t(GdiBufferWidth) * GdiBufferHeight);
#ifndef _WIN32
    // Taken after StartReplayWorld, so that only the copy made by the single step is counted.
    const uint32_t before = ReplayPresentCount;
#endif
    ASSERT_EQ(ReplayCommand(IDC_REPLAY_FORWARD1, gClock), 1);
    EXPECT_EQ(GdiBuffer[0], 0);  // the pane was cleared
#ifndef _WIN32
    EXPECT_EQ(ReplayPresentCount, before + 1);
#endif
    EndReplay();
    EXPECT_EQ(ReplayCamera, nullptr);
}

TEST_F(ReplayTest, TrackingFindsTheBallAndEachTeamsSkatesInListOrder) {
    struct Case {
        uint16_t item;
        GameObject* ReplayTest::*member;
    };
    EXPECT_EQ(ReplayTrackedObject(IDM_REPLAY_BALL), TheBall);
    EXPECT_EQ(ReplayTrackedObject(IDM_REPLAY_RED1), red1_);
    // Second red skate although third in the list: the blue one between them isn't counted.
    EXPECT_EQ(ReplayTrackedObject(IDM_REPLAY_RED2), red2_);
    EXPECT_EQ(ReplayTrackedObject(IDM_REPLAY_RED3), nullptr);
    EXPECT_EQ(ReplayTrackedObject(IDM_REPLAY_BLUE1), blue1_);
    EXPECT_EQ(ReplayTrackedObject(IDM_REPLAY_BLUE2), nullptr);
    EXPECT_EQ(ReplayTrackedObject(2214), nullptr);
    // A missing skate gives no picture.
    ASSERT_EQ(CreateGdiScreenBuffer(320, 200), 1);
    ASSERT_EQ(StartReplayWorld(), 1);
    // Choosing a skate that doesn't exist is still accepted. The failure appears when the picture
    // is rendered.
    EXPECT_EQ(ReplayMenuChoice(IDM_REPLAY_BLUE2), 1);
    EXPECT_EQ(RenderReplay(ReplayCamera), 0);
    EXPECT_EQ(ReplayMenuChoice(IDM_REPLAY_BLUE1), 1);
    EXPECT_EQ(RenderReplay(ReplayCamera), 1);
    EXPECT_EQ(RenderReplay(nullptr), 0);
}

// Where the object lies in the camera's view: x and y over the depth.
void ViewSlopes(const MATRIX& m, int32_t x, int32_t y, int32_t z, double* sx, double* sy, double* depth) {
    VECTOR p = {x, y, z}, c;
    // Brings the world point into the camera's axes. Points in front have a negative z there, so
    // dividing by minus the depth keeps the signs of x and y. The depth must not be zero.
    VectorInverseTransform(&p, &c, &m);
    *depth = c.z / 65536.0;
    *sx = c.x / 65536.0 / -*depth;
    *sy = c.y / 65536.0 / -*depth;
}

TEST_F(ReplayTest, EachCameraLooksAtTheTrackedObject) {
    struct Case {
        uint16_t item;
        double cx, cy, cz;  // the camera's place
    };
    const Case cameras[] = {{IDM_REPLAY_SIDELINE, 2000, 0, -700},
                            {IDM_REPLAY_RED_GOAL, 0, 3000, -700},
                            {IDM_REPLAY_BLUE_GOAL, 0, -3000, -700},
                            {IDM_REPLAY_OVERHEAD, 0, 0, -1500}};
    // The points lie on both sides of the centre in x and y, so that the headings are tested in
    // different directions.
    const double objects[][3] = {{0, 0, -20}, {400, 1200, -20}, {-600, -1500, -20}, {800, -200, -60}};
    for (const Case& c : cameras) {
        for (const auto& o : objects) {
            SCOPED_TRACE(testing::Message() << c.item << " at " << o[0] << " " << o[1]);
            MATRIX m;
            ASSERT_EQ(ReplayPlacement(c.item, int32_t(o[0] * ONE), int32_t(o[1] * ONE), int32_t(o[2] * ONE), &m), 1);
            EXPECT_NEAR(m.w[3] / 65536.0, c.cx, 1e-3);
            EXPECT_NEAR(m.w[7] / 65536.0, c.cy, 1e-3);
            EXPECT_NEAR(m.w[11] / 65536.0, c.cz, 1e-3);
            double sx, sy, depth;
            ViewSlopes(m, int32_t(o[0] * ONE), int32_t(o[1] * ONE), int32_t(o[2] * ONE), &sx, &sy, &depth);
            EXPECT_LT(depth, 0);  // in front: the camera looks along -z
            // The headings are pseudo-angles (octant ratios), good to about
            // four degrees: the object stays well inside the 45-degree view.
            EXPECT_NEAR(sx, 0, 0.1);
            EXPECT_NEAR(sy, 0, 0.1);
            // Upright from the side and the ends: the camera's y axis points
            // up (z grows downward). The overhead camera looks down.
            if (c.item != IDM_REPLAY_OVERHEAD) {
                // Elements 1, 5 and 9 are the camera's y axis in world terms, and 9 is its z part,
                // so negative means up.
                EXPECT_LT(m.w[9], 0) << m.w[1] / 65536.0 << " " << m.w[5] / 65536.0 << " " << m.w[9] / 65536.0;
            }
        }
    }
    MATRIX m;
    EXPECT_EQ(ReplayPlacement(2205, 0, 0, 0, &m), 0);
}

TEST_F(ReplayTest, ZoomStopsAtItsLimits) {
    ASSERT_EQ(CreateGdiScreenBuffer(320, 200), 1);
    ASSERT_EQ(StartReplayWorld(), 1);
    EXPECT_EQ(ReplayFov, 45 * ONE);
    // The expected figures fit a factor of 0.8 for each step in and 1.25 for each step out: 45 x
    // 0.8^13 = 2.474 and 45 x 1.25^5 = 137.33. One more step in either direction is refused and
    // leaves the angle as it was.
    for (int i = 0; i < 13; ++i) ReplayMenuChoice(IDM_REPLAY_ZOOM_IN);
    EXPECT_NEAR(ReplayFov / 65536.0, 2.474, 0.002);
    const int32_t narrowest = ReplayFov;
    ReplayMenuChoice(IDM_REPLAY_ZOOM_IN);
    EXPECT_EQ(ReplayFov, narrowest);
    EXPECT_EQ(ReplayCamera->horizontalFov, narrowest);
    // Set directly, so the zooming out starts from 45 degrees again.
    ReplayFov = 45 * ONE;
    for (int i = 0; i < 5; ++i) ReplayMenuChoice(IDM_REPLAY_ZOOM_OUT);
    EXPECT_NEAR(ReplayFov / 65536.0, 137.33, 0.01);
    const int32_t widest = ReplayFov;
    ReplayMenuChoice(IDM_REPLAY_ZOOM_OUT);
    EXPECT_EQ(ReplayFov, widest);
    EXPECT_LT(ReplayCamera->scaleY, 0);  // still flipped after the new projection
}

TEST_F(ReplayTest, PictureSizeRoundsToFourAndStaysInTheBuffer) {
    // A copy from before the buffer takes over the window's words, to compare with after it is
    // freed.
    Window saved = screen_;
    // 638 is rounded up to 640, since rows of an 8-bit Windows bitmap are padded to four bytes.
    ASSERT_EQ(CreateGdiScreenBuffer(638, 480), 1);
    EXPECT_EQ(GdiBufferWidth, 640);
    EXPECT_EQ(GdiBufferHeight, 480);
    EXPECT_EQ(ScreenWindow->pixels, GdiBuffer);
    // The picture starts at 320 by 200 whatever the size of the buffer.
    EXPECT_EQ(ReplayWidth, 320);
    EXPECT_EQ(ReplayBitmapInfo.size, 40u);
    EXPECT_EQ(ReplayBitmapInfo.bitCount, 8);
    EXPECT_EQ(ReplayBitmapInfo.height, 200);
    struct Case {
        int32_t w, h, width, height;
    };
    // Only the width is rounded up to four; 151 rows stay 151. Sizes beyond the buffer are cut to
    // it, and a zero in either direction selects the whole buffer.
    const Case cases[] = {{320, 200, 320, 200}, {321, 150, 324, 150}, {322, 151, 324, 151},
                          {637, 480, 640, 480}, {900, 700, 640, 480}, {0, 300, 640, 480},
                          {500, 0, 640, 480},   {1, 1, 4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        SetReplayClientSize(c.w, c.h);
        EXPECT_EQ(ReplayWidth, c.width);
        EXPECT_EQ(ReplayHeight, c.height);
        EXPECT_EQ(ReplayBitmapInfo.width, c.width);
        EXPECT_EQ(ReplayBitmapInfo.height, c.height);
        EXPECT_EQ(ScreenWindow->widthMinus1, c.width - 1);
        EXPECT_EQ(ScreenWindow->heightMinus1, c.height - 1);
    }
    // A second buffer does not save the replay's words over the screen's.
    ASSERT_EQ(CreateGdiScreenBuffer(320, 200), 1);
    // Two creations and one release must still bring back the first screen. Had the second
    // creation saved the window again, the replay's own pixels and size would return here.
    FreeGdiScreenBuffer();
    EXPECT_EQ(ScreenWindow->pixels, saved.pixels);
    EXPECT_EQ(ScreenWindow->widthMinus1, saved.widthMinus1);
    EXPECT_EQ(ScreenWindow->heightMinus1, saved.heightMinus1);
    EXPECT_EQ(GdiBuffer, nullptr);
}

TEST_F(ReplayTest, PaletteColoursGoToTheBitmapHeader) {
    PALETTE* palette = ThePspace->palette;
    palette->colour[0] = 0;
    palette->colour[1] = Rgb555(31, 0, 0);
    palette->colour[2] = Rgb555(0, 31, 0);
    palette->colour[3] = Rgb555(0, 0, 31);
    // Five-bit parts are shifted up by three with the low bits left zero: 1 becomes 8, 16 becomes
    // 128, 30 becomes 240, and 31 becomes 0xF8 rather than 255.
    palette->colour[4] = Rgb555(1, 16, 30);
    PaletteToDibColours();
    const DibColour* c = ReplayBitmapInfo.colours;
    EXPECT_EQ(c[0].red | c[0].green | c[0].blue, 0);
    EXPECT_EQ(c[1].red, 0xF8);
    EXPECT_EQ(c[1].green, 0);
    EXPECT_EQ(c[2].green, 0xF8);
    EXPECT_EQ(c[3].blue, 0xF8);
    EXPECT_EQ(c[3].red, 0);
    EXPECT_EQ(c[4].red, 8);
    EXPECT_EQ(c[4].green, 128);
    EXPECT_EQ(c[4].blue, 240);
    EXPECT_EQ(c[4].reserved, 0);
}

TEST(ReplayPalette, IdentityEntriesKeepTheStaticColours) {
    PaletteEntryFlags system[256];
    // Red and green differ for each index and blue is 7, so a colour copied from the wrong entry
    // is noticed.
    for (int i = 0; i < 256; ++i) system[i] = {uint8_t(i), uint8_t(255 - i), 7, 0};
    DibColour colours[256];
    auto fill = [&colours] {
        // Bitmap colours start with blue, so blue is the index, green 1 and red 2. The table is
        // refilled before each call because the function writes into it.
        for (int i = 0; i < 256; ++i) colours[i] = {uint8_t(i), 1, 2, 0};
    };
    PaletteEntryFlags out[256];
    // Twenty static colours: ten at each end are the system's.
    fill();
    IdentityPaletteEntries(colours, 256, 20, system, out);
    // The first and last index of each static block; the next loop takes the indexes just inside
    // them.
    for (int i : {0, 9, 246, 255}) {
        EXPECT_EQ(out[i].red, system[i].red) << i;
        EXPECT_EQ(out[i].green, system[i].green) << i;
        EXPECT_EQ(out[i].flags, 0) << i;
        EXPECT_EQ(colours[i].red, system[i].red) << i;
        EXPECT_EQ(colours[i].blue, 7) << i;
    }
    for (int i : {10, 128, 245}) {
        EXPECT_EQ(out[i].flags, PALETTE_FLAG_RESERVED) << i;
        EXPECT_EQ(out[i].red, 2) << i;
        EXPECT_EQ(out[i].blue, uint8_t(i)) << i;
    }
    // Fewer colours than entries: the gap is free for others.
    fill();
    // 100 colours less 20 static ones leave 80 of our own, at indexes 10 to 89. Entries 90 to 245
    // are the gap, and the top ten stay the system's.
    IdentityPaletteEntries(colours, 100, 20, system, out);
    EXPECT_EQ(out[89].flags, PALETTE_FLAG_RESERVED);
    EXPECT_EQ(out[90].flags, PALETTE_FLAG_NOCOLLAPSE);
    EXPECT_EQ(out[245].flags, PALETTE_FLAG_NOCOLLAPSE);
    EXPECT_EQ(out[246].flags, 0);
    // No static colours: every entry ours, black and white at the ends.
    fill();
    IdentityPaletteEntries(colours, 256, 0, system, out);
    EXPECT_EQ(out[0].red | out[0].green | out[0].blue | out[0].flags, 0);
    // The AND gives 255 only if all three parts are 255, just as the OR above gives 0 only if all
    // are 0.
    EXPECT_EQ(out[255].red & out[255].green & out[255].blue, 255);
    EXPECT_EQ(out[255].flags, 0);
    EXPECT_EQ(out[1].flags, PALETTE_FLAG_NOCOLLAPSE);
    EXPECT_EQ(out[1].blue, 1);
    EXPECT_EQ(colours[255].red, 255);
    EXPECT_EQ(colours[0].blue, 0);
    // Counts out of range are clamped, not read past the tables.
    fill();
    // With both counts held to 256, the static halves are 0 to 127 and 128 to 255. They meet in
    // the middle and leave no entry of our own.
    IdentityPaletteEntries(colours, 999, 400, system, out);
    EXPECT_EQ(out[127].flags, 0);
    EXPECT_EQ(out[128].flags, 0);
}

TEST(ReplayWindowPlace, OpensAt200By400OrInsideTheWorkArea) {
    struct Case {
        int32_t right, bottom, x, y;
    };
    // The window is 330 by 260. At 640 by 480 x = 200 still fits, since it ends at 530, but y =
    // 400 would end at 660, so y moves up to 220. At 400 by 300 both move, to 70 and 40.
    const Case cases[] = {{1024, 768, 200, 400}, {640, 480, 200, 480 - 260}, {400, 300, 400 - 330, 300 - 260}};
    for (const Case& c : cases) {
        // Values that no case expects, so an output left unwritten fails the test.
        int32_t x = -1, y = -1;
        ReplayWindowOrigin(330, 260, 0, 0, c.right, c.bottom, &x, &y);
        EXPECT_EQ(x, c.x) << c.right;
        EXPECT_EQ(y, c.y) << c.bottom;
    }
}

}  // namespace
