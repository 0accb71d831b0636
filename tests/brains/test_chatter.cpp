// Chatter on the driven clock: loading command files, the 10-second rule,
// delayed and immediate lines, and a destroyed owner.
#include <gtest/gtest.h>

#include <string>

#include "brains/chatter.h"
#include "match/hud.h"
#include "match/player_file.h"
#include "tests/brains/brain_fixture.h"

namespace {

class Chatter : public BrainWorld {
protected:
    void SetUp() override
    {
        BrainWorld::SetUp();
        memset(&record_, 0, sizeof record_);
        memset(MessageLines, 0, sizeof MessageLines);
    }
    // The first heads-up line as last set, empty when none.
    static std::string Shown() { return MessageLines[0]; }
    static void ClearShown() { memset(MessageLines, 0, sizeof MessageLines); }
    PlayerRecord record_;
};

TEST_F(Chatter, LoadsEighteenLinesAndSetsTheCounters)
{
    TestClockMs() = 777;
    ChatterSlot = {&record_, 4, 10};
    ASSERT_EQ(InitAIMessage(&record_, "opp1.cmd"), 1);
    for (int i = 0; i < 18; ++i) EXPECT_EQ(std::string(record_.chatterLines[i]), "line " + std::to_string(i));
    const uint16_t counters[8] = {0, 0, 0, 0, 3500, 3500, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(record_.ChatterCounters[i], counters[i]);
    for (WaveRecord* w : record_.chatterWaves) EXPECT_EQ(w, nullptr);  // sound off: nothing loaded
    EXPECT_EQ(ChatterSlot.owner, nullptr);
    EXPECT_EQ(ChatterStamp, 777u);
}

TEST_F(Chatter, LongLinesSplitCarriageReturnsGoAndShortFilesLeaveTheRestEmpty)
{
    const std::string long48(48, 'a');
    folder.Write("Players/Commands/short.cmd",
                 "first\r\nw1.wav\r\n" + long48 + "bcd\nw2.wav\nthird\n");
    ASSERT_EQ(InitAIMessage(&record_, "short.cmd"), 1);
    EXPECT_EQ(std::string(record_.chatterLines[0]), "first");
    EXPECT_EQ(std::string(record_.chatterLines[1]), long48);  // 48 taken ...
    EXPECT_EQ(std::string(record_.chatterLines[2]), "w2.wav");  // ... "bcd" was the wave name
    EXPECT_EQ(std::string(record_.chatterLines[3]), "");
    for (int i = 3; i < 18; ++i) EXPECT_EQ(record_.chatterLines[i][0], 0) << i;
    EXPECT_EQ(record_.ChatterCounters[4], 3500);
}

TEST_F(Chatter, AFileThatCannotBeOpenedLeavesTheRecordAlone)
{
    record_.ChatterCounters[4] = 9;
    ChatterSlot = {&record_, 4, 10};
    EXPECT_EQ(InitAIMessage(&record_, "none.cmd"), 0);
    EXPECT_EQ(record_.ChatterCounters[4], 9);
    EXPECT_EQ(ChatterSlot.owner, &record_);  // untouched as well
    EXPECT_EQ(record_.chatterLines[0][0], 0);
}

TEST_F(Chatter, TheTenSecondRuleAndImmediateLines)
{
    ASSERT_EQ(InitAIMessage(&record_, "opp1.cmd"), 1);  // stamp 0
    TestClockMs() = 10000;
    SayAIMessage(&record_, 1, 2000);  // within 10 s of the stamp: dropped
    EXPECT_EQ(ChatterSlot.owner, nullptr);
    TestClockMs() = 10001;
    SayAIMessage(&record_, 2, 2000);
    EXPECT_EQ(ChatterSlot.owner, &record_);
    EXPECT_EQ(ChatterSlot.line, 2);
    TestClockMs() = 12000;
    SayAIMessage(&record_, 5, 500);  // a second delayed request in the span: dropped
    EXPECT_EQ(ChatterSlot.line, 2);
    UpdateAIMessage();  // 1999 ms after the scheduling: not yet
    EXPECT_EQ(Shown(), "");
    TestClockMs() = 12001;
    UpdateAIMessage();  // exactly 2000 ms: not yet
    EXPECT_EQ(Shown(), "");
    TestClockMs() = 12002;
    UpdateAIMessage();
    EXPECT_EQ(Shown(), "line 2");  // the first frame more than 2000 ms after
    EXPECT_EQ(ChatterSlot.owner, nullptr);
    ClearShown();
    UpdateAIMessage();
    EXPECT_EQ(Shown(), "");  // said once
    // An immediate line goes through within the span and restarts it.
    TestClockMs() = 13000;
    SayAIMessage(&record_, 8, 0);
    EXPECT_EQ(Shown(), "line 8");
    EXPECT_EQ(ChatterStamp, 13000u);
    TestClockMs() = 23000;
    SayAIMessage(&record_, 9, 2000);
    EXPECT_EQ(ChatterSlot.owner, nullptr);
}

TEST_F(Chatter, AnImmediateLineKillsThePendingOne)
{
    ASSERT_EQ(InitAIMessage(&record_, "opp1.cmd"), 1);
    TestClockMs() = 20000;
    SayAIMessage(&record_, 3, 2000);
    ASSERT_EQ(ChatterSlot.owner, &record_);
    TestClockMs() = 20500;
    SayAIMessage(&record_, 9, 0);
    EXPECT_EQ(Shown(), "line 9");
    EXPECT_EQ(ChatterSlot.owner, nullptr);
    ClearShown();
    TestClockMs() = 40000;
    UpdateAIMessage();
    EXPECT_EQ(Shown(), "");
}

TEST_F(Chatter, LinesOutsideTheFileAreIgnored)
{
    ASSERT_EQ(InitAIMessage(&record_, "opp1.cmd"), 1);
    TestClockMs() = 50000;
    for (int16_t line : {-1, 18, 200}) {
        SayAIMessage(&record_, line, 0);
        SayAIMessage(&record_, line, 500);
    }
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(ChatterSlot.owner, nullptr);
    EXPECT_EQ(ChatterStamp, 0u);
}

TEST_F(Chatter, ReleasingTheOwnerEmptiesTheSlot)
{
    PlayerRecord other = {};
    ASSERT_EQ(InitAIMessage(&record_, "opp1.cmd"), 1);
    TestClockMs() = 20000;
    SayAIMessage(&record_, 3, 2000);
    ReleaseAIMessage(&other);  // not its line
    EXPECT_EQ(ChatterSlot.owner, &record_);
    ReleaseAIMessage(&record_);
    EXPECT_EQ(ChatterSlot.owner, nullptr);
    TestClockMs() = 30000;
    UpdateAIMessage();
    EXPECT_EQ(Shown(), "");
}

// The solo brain's choices: counters cycle the lines, delays per event.
TEST_F(Chatter, SoloChoosesLinesByEventAndCounter)
{
    GameObject* brain = MakeBrain(2, Ball(0, 0), Opponent(0, 300));
    ASSERT_NE(brain, nullptr);
    PlayerRecord* p = &Ship(brain)->player;
    // Event, and the line scheduled (or -1 for none) and its delay.
    struct Step {
        uint32_t event;
        int line;
        int32_t delay;
    };
    const Step steps[] = {
        {0, 0, 2000},   {0, 1, 2000},   {0, 2, 2000},   {0, 0, 2000},   // in turn
        {3, 3, 2000},   {3, 4, 2000},   {3, 5, 2000},   {3, 3, 2000},
        {14, 14, 500},  {14, -1, 0},    {14, -1, 0},    {14, -1, 0},    // every fourth
        {14, 15, 500},  {14, -1, 0},    {14, -1, 0},    {14, -1, 0},
        {14, 14, 500},  {16, 16, 500},  {16, -1, 0},    {16, -1, 0},
        {16, -1, 0},    {16, 17, 500},  {6, 6, 500},    {7, 7, 500},
        {10, 10, 500},  {30, -1, 0},
    };
    uint32_t clock = 100000;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "event " << s.event << " line " << s.line);
        clock += 20000;  // past the 10-second span each time
        TestClockMs() = clock;
        ChatterSlot = {nullptr, 0, 0};
        SendObjectMessage(brain, MSG_CHATTER, s.event);
        if (s.line < 0) {
            EXPECT_EQ(ChatterSlot.owner, nullptr);
        } else {
            EXPECT_EQ(ChatterSlot.owner, p);
            EXPECT_EQ(ChatterSlot.line, s.line);
            EXPECT_EQ(ChatterSlot.delay, s.delay);
        }
    }
    // 8 and 9 are said at once.
    for (uint32_t e : {8u, 9u}) {
        ClearShown();
        SendObjectMessage(brain, MSG_CHATTER, e);
        EXPECT_EQ(Shown(), "line " + std::to_string(e));
    }
}

}  // namespace
