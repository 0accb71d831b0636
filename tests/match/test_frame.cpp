// The frame and the tick: ticks from the match clock, the period's end, the
// clock wave, the score history, the goal shapes' flash and wipe, the
// period reset and the removal of the period's objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/display.h"
#include "engine/locale.h"
#include "engine/object.h"
#include "engine/tpl.h"
#include "engine/window.h"
#include "match/collide.h"
#include "match/field.h"
#include "match/frame.h"
#include "match/game_object.h"
#include "match/keyboard.h"
#include "shell/game_messages.h"
#include "match/game_sounds.h"
#include "match/world.h"
#include "match/session.h"
#include "match/skate_links.h"
#include "tests/match/world_fixture.h"
#ifndef _WIN32
#include "engine/display_absent.h"
#include "match/sound_absent.h"
#endif

namespace {

// Runs match frames against a hand-driven clock and checks what they did to the world. A test sets
// the period with StartPeriod, moves gClock, usually through FrameAfter, and GameFrame reads that
// clock through MatchClock to decide how many ticks it owes. Objects made by MakeCounted tally the
// messages reaching them, so the tick count of counter_ tells how many ticks a frame ran. The
// clocks, scores, goal states and current field are globals shared with the code under test, so
// SetUp points them at test data and TearDown puts back those that would outlive a test.
uint32_t gClock = 0;
uint32_t FakeClock() { return gClock; }

// Counts what reaches it; kind chosen by the test.
struct Counted {
    int ticks = 0;
    int draws = 0;
    int actions = 0;
};
// Pairs are found by object address and dropped in SetUp. A push_back may move the storage, so a
// pointer from CountsOf must not be kept across a later MakeCounted.
std::vector<std::pair<GameObject*, Counted>>& Counts() {
    static std::vector<std::pair<GameObject*, Counted>> counts;
    return counts;
}
Counted* CountsOf(GameObject* object) {
    for (auto& c : Counts()) {
        if (c.first == object) return &c.second;
    }
    return nullptr;
}
// The create message is handled before the lookup because MakeCounted adds the tally after
// CreateObject returns. Creation succeeds if the object could be put at the head of the world
// list; a failed add answers 1, which refuses it. An object without a tally answers 0 to the rest.
int CountingHandler(GameObject* object, ObjectMessage* message) {
    if (message->type == MSG_CREATE) return ListAddHead(WorldObjectList, object) == 0 ? 0 : 1;
    Counted* c = CountsOf(object);
    if (!c) return 0;
    if (message->type == MSG_TICK) c->ticks += 1;
    if (message->type == MSG_DRAW) c->draws += 1;
    if (message->type == MSG_ACTION) c->actions += 1;
    return 0;
}

class FrameTest : public WorldFixture {
protected:
    // The base fixture goes first because it builds the world that the rest relies on. The clock
    // is swapped before StartPeriod reads gClock, and counter_ comes last so that it joins a world
    // already reset for a new game.
    void SetUp() override {
        WorldFixture::SetUp();
        ASSERT_EQ(InitCollisions(), 1);
        Counts().clear();
        savedClock_ = MatchClock;
        MatchClock = FakeClock;
        gClock = 1000;
        screen_ = {nullptr, 319, 199, 0, nullptr};
        ScreenWindow = &screen_;
        // Zeroing leaves both goal shapes null, so a test without shapes of its own runs on a bare
        // field.
        memset(&field_, 0, sizeof field_);
        CurrentField = &field_;
        ResetPeriod(1);
        StartPeriod(1);
        counter_ = MakeCounted(KIND_EFFECT);
    }
    // Objects go while the collisions and the world still exist, and the base fixture goes last.
    // The sound, wave and goal globals are reset here because single tests change them and the
    // next test would otherwise inherit them.
    void TearDown() override {
        DestroyGameObjects();
        FreeCollisions();
        ScreenWindow = nullptr;
        CurrentField = nullptr;
        MatchClock = savedClock_;
        SoundOn = 0;
        ClockWave = nullptr;
        GoalState[0] = GoalState[1] = GOAL_SHOWN;
        GoalReturn[0] = GoalReturn[1] = 0;
        WorldFixture::TearDown();
    }

    // The clocks as the match loop sets them at a period's first pass.
    void StartPeriod(uint32_t minutes) {
        // The extra 500 ms make a one-minute period 60500 ms long: SecondsLeft starts at 60500 /
        // 1000 = 60, and 60500 * 60 / 1000 = 3630 ticks fall due by its end.
        EndClock = gClock + minutes * 60000 + 500;
        StartClock = gClock;
        MsLeft = EndClock - gClock;
        SecondsLeft = MsLeft / 1000;
        // The due count is measured from StartClock, so the done count must restart with it; a
        // leftover value would make the first frame owe the wrong number of ticks.
        TicksDone = 0;
        GameState = GAME_RUNNING;
    }

    // The kind is set after creation, so the handler cannot see it during the create message. The
    // tally starts at zero once the object is already listed.
    GameObject* MakeCounted(uint32_t kind) {
        GameObject* o = CreateObject(CountingHandler);
        EXPECT_NE(o, nullptr);
        o->kind = kind;
        Counts().push_back({o, Counted()});
        return o;
    }

    int Ticks() const { return CountsOf(counter_)->ticks; }

    // A frame after ms of match time.
    int FrameAfter(uint32_t ms) {
        const int before = Ticks();
        gClock += ms;
        EXPECT_EQ(GameFrame(), 1);
        return Ticks() - before;
    }

    // A goal shape on a quad template: four corners, u from 0.
    OBJECT* MakeGoalShape(const std::string& name) {
        WriteTemplate("Template/" + name);
        TPL* tpl = LoadTemplateRef((".\\Template\\" + name).c_str());
        EXPECT_NE(tpl, nullptr);
        OBJECT* shape = tpl ? OBJECT_construct(tpl) : nullptr;
        EXPECT_NE(shape, nullptr);
        if (shape) LOCALE_add_instance(WorldLocale, shape->instance);
        return shape;
    }

    // The instance leaves the locale before the shape is destroyed, so the locale keeps no pointer
    // to a freed instance.
    void DropShape(OBJECT* shape) {
        LOCALE_remove_instance(WorldLocale, shape->instance);
        OBJECT_destroy(shape);
    }

    // Looks for the shape's own instance pointer among the locale's used entries, which run from 0
    // to count - 1.
    bool InWorld(OBJECT* shape) const {
        for (int32_t i = 0; i < WorldLocale->count; ++i) {
            if (WorldLocale->entries[i] == shape->instance) return true;
        }
        return false;
    }

    uint32_t (*savedClock_)() = nullptr;
    Window screen_;
    Field field_;
    GameObject* counter_ = nullptr;
};

TEST_F(FrameTest, TicksFollowTheClockNotTheFrames) {
    struct Case {
        uint32_t frameMs;
        int frames;
        int minTicks, maxTicks;  // per frame
    };
    const Case cases[] = {
        {100, 5, 6, 6},
        {50, 8, 3, 3},
        {10, 30, 0, 1},
    };
    for (const Case& c : cases) {
        StartPeriod(5);
        int total = 0;
        for (int f = 0; f < c.frames; ++f) {
            const int ran = FrameAfter(c.frameMs);
            EXPECT_GE(ran, c.minTicks) << c.frameMs << " ms, frame " << f;
            EXPECT_LE(ran, c.maxTicks) << c.frameMs << " ms, frame " << f;
            total += ran;
        }
        EXPECT_EQ(total, static_cast<int>(c.frames * c.frameMs * 60 / 1000)) << c.frameMs << " ms";
        EXPECT_EQ(TicksDone, static_cast<uint32_t>(total));
    }
    // A clock read before the period's start owes nothing.
    StartPeriod(5);
    // The clock now reads 500 ms before StartClock. The unsigned difference must be taken as
    // negative, not as a huge number of ticks owed.
    gClock -= 500;
    EXPECT_EQ(FrameAfter(0), 0);
}

TEST_F(FrameTest, DueCountWrapsAtSixteenBits) {
    // Twenty minutes keep the period running well past 546100 ms, so the end of the clock does not
    // interfere with the wrap.
    StartPeriod(20);
    // 546100 ms: due 32766.
    EXPECT_EQ(FrameAfter(546100), 32766);
    // 546100 * 60 / 1000 = 32766, one below the largest signed 16-bit value. The next 17 ms bring
    // the due count to 32767, the following 17 ms to 32768, which reads as -32768 in 16 bits.
    EXPECT_EQ(TicksDone, 32766u);
    // Due 32767, then 32768 wraps to -32768: no tick in the wrapping frame.
    EXPECT_EQ(FrameAfter(17), 1);
    EXPECT_EQ(FrameAfter(17), 0);
    // Although no tick ran, the done count took over the wrapped value. That is what lets the next
    // frame find a difference of 1, from -32768 to -32767, and not stay stuck.
    EXPECT_EQ(static_cast<int16_t>(TicksDone & 0xFFFF), -32768);
    // Counting goes on from the wrapped value.
    EXPECT_EQ(FrameAfter(17), 1);
    EXPECT_EQ(FrameAfter(100), 6);
}

TEST_F(FrameTest, OneMinutePeriodEndsAtTick3630) {
    StartPeriod(1);
    int frames = 0;
    uint32_t start = gClock;
    uint32_t tick = 0;
    // One frame per tick of the fake clock.
    while (GameState == GAME_RUNNING && frames < 5000) {
        ++tick;
        // The division rounds down, so 1 ms is added to make the tick really due: tick 1 gives 16
        // + 1 = 17 ms, and 17 * 60 / 1000 = 1, where 16 ms would still give 0. Tick 3630 lands at
        // 60501 ms, just past the end at 60500.
        gClock = start + tick * 1000 / 60 + 1;
        GameFrame();
        ++frames;
    }
    EXPECT_EQ(GameState, GAME_PERIOD_OVER);
    EXPECT_EQ(TicksDone, 3630u);
    EXPECT_EQ(SecondsLeft, 0u);
    EXPECT_EQ(MsLeft, 0u);
    EXPECT_EQ(Ticks(), 3629);  // the last tick found the clock run out
    // ScoreHistoryIndex is the slot to be written next, so the latest record lies one before it.
    // Adding the ring's size first keeps the sum from going negative when the index is 0.
    const ScoreHistoryRecord& last = ScoreHistory[(ScoreHistoryIndex + SCORE_HISTORY_TICKS - 1) % SCORE_HISTORY_TICKS];
    EXPECT_EQ(last.secondsLeft, 0u);
    // Nothing runs after the end.
    EXPECT_EQ(FrameAfter(1000), 0);
}

// After 50000 of 60500 ms, 10500 are left, which shows as 10 seconds. The next frame reads 70000
// ms, and since MsLeft is unsigned it must stop at 0 and not wrap to a huge remainder.
TEST_F(FrameTest, StallAcrossTheEndEndsThePeriod) {
    StartPeriod(1);
    FrameAfter(50000);
    EXPECT_EQ(SecondsLeft, 10u);
    // One frame stalled past the end: the ticks it owes find the clock out.
    FrameAfter(20000);
    EXPECT_EQ(GameState, GAME_PERIOD_OVER);
    EXPECT_EQ(SecondsLeft, 0u);
    EXPECT_EQ(MsLeft, 0u);
}

#ifndef _WIN32
TEST_F(FrameTest, ClockWavePlaysOnceAtSixtyThirtyAndTheLastTen) {
    // The wave is a stand-alone buffer whose address serves as its identity: the test checks that
    // the pointer handed to the sound layer is ClockWave.
    static uint8_t fakeWave[16];
    ClockWave = reinterpret_cast<WaveRecord*>(fakeWave);
    SoundOn = 1;
    StartPeriod(2);
    std::vector<uint32_t> playedAt;
    while (GameState == GAME_RUNNING) {
        const uint32_t before = AbsentWavePlays;
        FrameAfter(17);
        // One entry is stored per play, so a second that sounded twice would appear twice. About
        // 58 frames of 17 ms share one second on the clock, and just one of them may play the
        // wave.
        for (uint32_t n = before; n < AbsentWavePlays; ++n) playedAt.push_back(SecondsLeft);
        if (AbsentWavePlays != before) {
            EXPECT_EQ(AbsentLastWave, ClockWave);
        }
    }
    const std::vector<uint32_t> expected = {60, 30, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    EXPECT_EQ(playedAt, expected);
}
#endif

TEST_F(FrameTest, ScoreHistoryHoldsTheLast800Ticks) {
    StartPeriod(5);
    const uint32_t start = gClock;
    // The scores are set before the frame, so tick number t, counted from 0, records t for team 1
    // and t / 2 for team 2. Each record can then be recognised by its value.
    for (int t = 0; t < 1000; ++t) {
        TeamScore[TeamIndex(1)] = static_cast<uint16_t>(t);
        TeamScore[TeamIndex(2)] = static_cast<uint16_t>(t / 2);
        // The first clock reading at which tick t + 1 is due: one tick a frame.
        gClock = start + static_cast<uint32_t>(((t + 1) * 1000 + 59) / 60);
        GameFrame();
        ASSERT_EQ(Ticks(), t + 1);
    }
    EXPECT_EQ(Ticks(), 1000);
    // 1000 ticks in a ring of 800 wrap once and leave the index at 200. Slot 199 holds tick 999,
    // and slot 200, the next to be overwritten, holds the oldest one kept, tick 200.
    EXPECT_EQ(ScoreHistoryIndex, 200);
    for (int back = 1; back <= SCORE_HISTORY_TICKS; ++back) {
        const int tick = 1000 - back;
        const ScoreHistoryRecord& r = ScoreHistory[(ScoreHistoryIndex - back + SCORE_HISTORY_TICKS) % SCORE_HISTORY_TICKS];
        ASSERT_EQ(r.team1Score, tick) << back;
        ASSERT_EQ(r.team2Score, tick / 2) << back;
    }
    TeamScore[0] = TeamScore[1] = 0;
}

// Goal states and shapes are indexed crosswise: entry 0 of the timer and state governs
// goalShapes[1], entry 1 governs goalShapes[0].
TEST_F(FrameTest, GoalFlashThenRemovalUntilTheNextPeriod) {
    field_.goalShapes[0] = MakeGoalShape("goalblue.tpl");
    field_.goalShapes[1] = MakeGoalShape("goalred.tpl");
    OBJECT* red = field_.goalShapes[1];
    OBJECT* blue = field_.goalShapes[0];
    StartPeriod(5);
    // Team 2 scored on team 1's goal (entry 0, the red shape): flash, then away.
    GoalFlashTimer[0] = 20;
    GoalState[0] = GOAL_FLASH_REMOVE;
    // Team 1's earlier concession answered: flashing, stays.
    GoalFlashTimer[1] = 20;
    GoalState[1] = GOAL_FLASH_KEEP;
    // A 17 ms step is 1.02 ticks, so these frames run one tick each: 19 frames make 323 ms, or 19
    // whole ticks. The timer goes from 20 to 1, and the shape must still be in the world one tick
    // before the end.
    for (int t = 0; t < 19; ++t) {
        gClock += 17;
        GameFrame();
    }
    ASSERT_EQ(Ticks(), 19);
    EXPECT_EQ(GoalFlashTimer[0], 1);
    EXPECT_EQ(GoalState[0], GOAL_FLASH_REMOVE);
    EXPECT_TRUE(InWorld(red));
    gClock += 17;
    GameFrame();
    EXPECT_EQ(GoalFlashTimer[0], 0);
    EXPECT_EQ(GoalState[0], GOAL_REMOVED);
    EXPECT_FALSE(InWorld(red));
    EXPECT_EQ(GoalState[1], GOAL_SHOWN);
    EXPECT_TRUE(InWorld(blue));
    // The next period puts it back at its first frame.
    ResetPeriod(0);
    EXPECT_EQ(GoalState[0], GOAL_SHOWN);
    // The reset marks the goal as shown but leaves the shape out of the world; this flag asks the
    // next frame to put it back.
    EXPECT_EQ(GoalReturn[0], 1);
    StartPeriod(5);
    // No time has passed since StartPeriod, so no tick is due here. The return is done by the
    // frame itself.
    GameFrame();
    EXPECT_EQ(GoalReturn[0], 0);
    EXPECT_TRUE(InWorld(red));
    // The field's pointers are cleared before the shapes are destroyed, so nothing run in TearDown
    // can reach a freed shape through CurrentField.
    field_.goalShapes[0] = field_.goalShapes[1] = nullptr;
    DropShape(red);
    DropShape(blue);
}

TEST_F(FrameTest, WipeScrollsThenStepsBack) {
    field_.goalShapes[1] = MakeGoalShape("goalred.tpl");
    TPL* tpl = field_.goalShapes[1]->tpl;
    ASSERT_EQ(tpl->cornerCount, 4);
    // Copies of the starting coordinates, since the scroll changes the template's own arrays in
    // place. The corner count is asserted first because four values are read from each array.
    std::vector<int32_t> u1(tpl->cornerU1, tpl->cornerU1 + 4), u2(tpl->cornerU2, tpl->cornerU2 + 4);
    StartPeriod(5);
    // Three ticks gather 3 x 655; the next frame scrolls by that.
    FrameAfter(50);
    // The first frame ran the three ticks that gather the distance; this one runs no tick and
    // applies it, 3 * 655 = 1965 in 16.16 units, about 0.03.
    FrameAfter(0);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(tpl->cornerU1[k], u1[k] + 3 * 655) << k;
        EXPECT_EQ(tpl->cornerU2[k], u2[k] + 3 * 655) << k;
    }
    // Past 4.0 at corner 0 every u steps back by 2.0.
    const int32_t lift = (4 << 16) + 1 - tpl->cornerU1[0];
    for (int k = 0; k < 4; ++k) {
        tpl->cornerU1[k] += lift;
        tpl->cornerU2[k] += lift;
    }
    FrameAfter(50);
    FrameAfter(0);
    for (int k = 0; k < 4; ++k) {
        // The step back, then the scroll of the three ticks between.
        EXPECT_EQ(tpl->cornerU1[k], u1[k] + 2 * 3 * 655 + lift - (2 << 16)) << k;
        EXPECT_EQ(tpl->cornerU2[k], u2[k] + 2 * 3 * 655 + lift - (2 << 16)) << k;
    }
    // The flash leaves the u alone; the goal materials are absent here, so
    // the template keeps its own.
    MATERIAL* own = tpl->materials[0].material;
    // Entry 0 belongs to goalShapes[1], the shape under test, so a running timer here makes it
    // flash. With 0 ms passed the timer does not count down.
    GoalFlashTimer[0] = 5;
    const int32_t before = tpl->cornerU1[0];
    FrameAfter(0);
    EXPECT_EQ(tpl->cornerU1[0], before);
    EXPECT_EQ(tpl->materials[0].material, own);
    OBJECT* shape = field_.goalShapes[1];
    field_.goalShapes[1] = nullptr;
    DropShape(shape);
}

// The timer and state must advance even when there is no shape to flash or remove. A timer of 2
// runs out within the three ticks of 50 ms, and the return flag is cleared although nothing can be
// put back.
TEST_F(FrameTest, FieldWithoutGoalShapes) {
    StartPeriod(5);
    GoalFlashTimer[0] = 2;
    GoalState[0] = GOAL_FLASH_REMOVE;
    GoalReturn[1] = 1;
    EXPECT_EQ(FrameAfter(50), 3);
    EXPECT_EQ(GoalState[0], GOAL_REMOVED);
    EXPECT_EQ(GoalReturn[1], 0);
    CurrentField = nullptr;  // nor a field at all
    EXPECT_EQ(FrameAfter(50), 3);
    CurrentField = &field_;
}

// The argument tells a new game from a further period: 1 clears the scores, 0 keeps them and
// copies 3 and 2 into AppliedScore. Scored flags, state, history index, flash timer and held keys
// are cleared in the further period too.
TEST_F(FrameTest, ResetPeriodStartsEachGameAtZero) {
    TeamScore[0] = 3;
    TeamScore[1] = 2;
    TeamScored[0] = TeamScored[1] = 1;
    GameState = GAME_PERIOD_OVER;
    ScoreHistoryIndex = 77;
    GoalFlashTimer[0] = 9;
    KeyForward = 1;
    ResetPeriod(0);  // the next period of the same game
    EXPECT_EQ(TeamScore[0], 3);
    EXPECT_EQ(TeamScore[1], 2);
    EXPECT_EQ(AppliedScore[0], 3);
    EXPECT_EQ(AppliedScore[1], 2);
    EXPECT_EQ(TeamScored[0], 0);
    EXPECT_EQ(TeamScored[1], 0);
    EXPECT_EQ(GameState, GAME_RUNNING);
    EXPECT_EQ(ScoreHistoryIndex, 0);
    EXPECT_EQ(GoalFlashTimer[0], 0);
    EXPECT_EQ(KeyForward, 0);
    TeamScored[1] = 1;
    ResetPeriod(1);  // a second game
    EXPECT_EQ(TeamScore[0], 0);
    EXPECT_EQ(TeamScore[1], 0);
    EXPECT_EQ(AppliedScore[0], 0);
    EXPECT_EQ(AppliedScore[1], 0);
    EXPECT_EQ(TeamScored[1], 0);
}

TEST_F(FrameTest, DestroyGameObjectsKeepsPostsAndLiveBullets) {
    GameObject* skate = MakeCounted(KIND_SHIP);
    GameObject* ball = MakeCounted(KIND_BALL);
    GameObject* camera = MakeCounted(KIND_GAME_CAMERA);
    GameObject* bonus = MakeCounted(KIND_BONUS);
    GameObject* post = MakeCounted(KIND_POST);
    GameObject* bullet = MakeCounted(KIND_BULLET);
    LocalShip = skate;
    TheBall = ball;
    GameCameraObject = camera;
    // One object stands behind all these globals; the check is that each of them is cleared, which
    // needs no object of its own.
    Teammate1 = Teammate2 = Opponent1 = Opponent2 = Opponent3 = SoloOpponent = skate;
    DestroyGameObjects();
    std::vector<GameObject*> left;
    for (auto* o = static_cast<GameObject*>(ListFirst(WorldObjectList)); o;
         o = static_cast<GameObject*>(ListNext(WorldObjectList))) {
        left.push_back(o);
    }
    EXPECT_EQ(left.size(), 3u);
    // These objects are freed by now, so their addresses may be compared with the list but not
    // followed.
    for (GameObject* gone : {skate, ball, camera, bonus}) {
        EXPECT_EQ(std::count(left.begin(), left.end(), gone), 0);
    }
    for (GameObject* kept : {post, bullet, counter_}) {
        EXPECT_EQ(std::count(left.begin(), left.end(), kept), 1);
    }
    for (GameObject* g : {LocalShip, TheBall, GameCameraObject, Teammate1, Teammate2, Opponent1, Opponent2,
                          Opponent3, SoloOpponent}) {
        EXPECT_EQ(g, nullptr);
    }
}

// A locally driven ball gets one action message per tick, 3 for 50 ms. Once it is marked remote
// the actions stay at 3 while the ticks rise to 6, so the mark stops the goal check and not the
// tick.
TEST_F(FrameTest, BallGetsItsGoalCheckBeforeTheTick) {
    GameObject* ball = MakeCounted(KIND_BALL);
    TheBall = ball;
    StartPeriod(5);
    FrameAfter(50);
    EXPECT_EQ(CountsOf(ball)->actions, 3);
    EXPECT_EQ(CountsOf(ball)->ticks, 3);
    ball->remote = 1;  // another machine drives it
    FrameAfter(50);
    EXPECT_EQ(CountsOf(ball)->actions, 3);
    EXPECT_EQ(CountsOf(ball)->ticks, 6);
}

#ifndef _WIN32
TEST_F(FrameTest, FrameDrawsThroughTheLockedScreen) {
    ASSERT_EQ(DDInit(nullptr), 1);
    // The counts are reset after DDInit, so whatever the set-up did to the display is not mixed
    // with the single frame measured below.
    AbsentDisplayResetCounts();
    StartPeriod(5);
    FrameAfter(50);
    // Drawing goes by frames, not ticks: three ticks ran but the object was drawn once, between
    // one lock and its unlock.
    EXPECT_EQ(CountsOf(counter_)->draws, 1);
    EXPECT_EQ(AbsentDisplay.clears, 1u);
    EXPECT_EQ(AbsentDisplay.locks, 1u);
    EXPECT_EQ(AbsentDisplay.unlocks, 1u);
    EXPECT_EQ(AbsentDisplay.flips, 1u);
    EXPECT_EQ(screen_.pixels, AbsentDisplayPixels());
    // A refused lock draws nothing; the ticks still run.
    AbsentDisplayRefuseLock = 1;
    EXPECT_EQ(FrameAfter(50), 3);
    EXPECT_EQ(CountsOf(counter_)->draws, 1);
    EXPECT_EQ(AbsentDisplay.unlocks, 1u);
    AbsentDisplayRefuseLock = 0;
    DDRelease();
}
#endif

}  // namespace
