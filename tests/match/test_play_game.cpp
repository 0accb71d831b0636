// Whole games on the generated data set through the real InitGame and
// PlayGame: the match clock is a fake that moves on by a millisecond with
// every read and by a tenth of a second with every pass of the pump, the
// pump and the statistics dialog follow a script, the display is the host
// build's memory display (the Windows tree plays them in the end-to-end
// games instead).
#ifndef _WIN32
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/display_absent.h"
#include "engine/log.h"
#include "match/game_edges.h"
#include "match/game_session.h"
#include "match/game_sounds.h"
#include "shell/game_messages.h"
#include "match/period.h"
#include "match/player_file.h"
#include "match/session.h"
#include "match/skate_links.h"
#include "match/stats.h"
#include "shell/net_roster.h"
#include "shell/program_links.h"
#include "tests/match/game_data.h"
#include "tests/match/net_recorder.h"
#include "tests/match/session_script.h"

namespace {

enum Answer { ANSWER_CONTINUE, ANSWER_QUIT };

// Everything the script of one game decides and records.
struct GameScript {
    uint32_t now = 1000;
    uint32_t step = 1;                // ms the clock moves on per read
    uint32_t passStep = 100;          // ms it moves on per pass of the pump
    int pauseAtPass = -1;             // the pump requests a pause at this pass
    int quitAtPass = -1;              // the pump meets the quit message here
    uint32_t pauseLength = 3500;      // ms the pause dialog stays open
    std::vector<Answer> answers;
    int passes = 0;
    struct Seen {
        uint16_t periodCounter;
        uint32_t secondsLeft;
        uint32_t periodLength;  // EndClock - StartClock when it opened
    };
    std::vector<Seen> dialogs;
    uint32_t lengthAfterPause = 0;
    std::vector<int32_t> widthsAtBuild;
    std::vector<std::string> boxes;
    bool cdWorks = false;             // the CD commands succeed
    std::vector<std::string> mci;     // the commands sent
};
GameScript* gGame = nullptr;

uint32_t FakeClock()
{
    gGame->now += gGame->step;
    return gGame->now;
}

int32_t ScriptedPump()
{
    const int pass = gGame->passes++;
    gGame->now += gGame->passStep;
    if (pass == gGame->pauseAtPass) GameState = GAME_BREAK;
    if (pass == gGame->quitAtPass) return 1;
    return 0;
}

void ScriptedDialog(void*, void*, GameSettings* settings)
{
    gGame->dialogs.push_back({settings->periodCounter, settings->secondsLeft, EndClock - StartClock});
    if (settings->secondsLeft > 0) gGame->now += gGame->pauseLength;
    const size_t i = gGame->dialogs.size() - 1;
    const bool quit = i < gGame->answers.size() && gGame->answers[i] == ANSWER_QUIT;
    GameState = quit ? GAME_QUIT : GAME_BREAK;
}

int32_t ScriptedBox(void*, const char* text, const char*, uint32_t)
{
    gGame->boxes.push_back(text);
    return BOX_ANSWER_OK;
}

// A CD drive that plays and then reports itself stopped, or none.
uint32_t ScriptedMci(const char* command, char* reply, uint32_t replyBytes)
{
    gGame->mci.push_back(command);
    snprintf(reply, replyBytes, "%s", gGame->cdWorks ? "stopped" : "");
    return gGame->cdWorks ? 0 : 1;
}

// The screen reports the desktop until the display mode is set.
void ScreenOfTheMode(int32_t* width, int32_t* height)
{
    *width = AbsentDisplayRunning() ? 320 : 640;
    *height = AbsentDisplayRunning() ? 200 : 480;
    gGame->widthsAtBuild.push_back(*width);
}

class PlayGameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.Ok());
        gGame = &script;
        clock_ = MatchClock;
        pump_ = PumpMatchMessages;
        dialog_ = RunStatsDialog;
        box_ = GameMessageBox;
        screen_ = ScreenSize;
        sleep_ = SleepOneMs;
        mci_ = SendMciString;
        sound_ = SoundOn;
        MatchClock = FakeClock;
        PumpMatchMessages = ScriptedPump;
        RunStatsDialog = ScriptedDialog;
        GameMessageBox = ScriptedBox;
        ScreenSize = ScreenOfTheMode;
        SleepOneMs = [] { gGame->now += 1; };
        SendMciString = ScriptedMci;
        SoundOn = 1;
        InputType = 1;
        SetDebugLevel(0x1000);
        strcpy(LocalPlayerRecord.fileName, "Player1.ply");
    }
    void TearDown() override
    {
        CloseDebugLog();
        SetDebugLevel(0);
        MatchClock = clock_;
        PumpMatchMessages = pump_;
        RunStatsDialog = dialog_;
        GameMessageBox = box_;
        ScreenSize = screen_;
        SleepOneMs = sleep_;
        SendMciString = mci_;
        SoundOn = sound_;
        FreeSteeringTables();
        gGame = nullptr;
    }
    int32_t CareerGames()
    {
        PlayerRecord record;
        if (!LoadPlayerFile("Player1.ply", PLAYER_LOCAL_HUMAN, &record)) return -1;
        free(record.description);
        return record.careerGames;
    }
    std::string Log()
    {
        CloseDebugLog();
        return folder.ReadText("zintrix.log");
    }

    GameDataFolder folder;
    GameScript script;
    uint32_t (*clock_)();
    int32_t (*pump_)();
    void (*dialog_)(void*, void*, GameSettings*);
    int32_t (*box_)(void*, const char*, const char*, uint32_t);
    void (*screen_)(int32_t*, int32_t*);
    void (*sleep_)();
    uint32_t (*mci_)(const char*, char*, uint32_t);
    uint16_t sound_;
};

TEST_F(PlayGameTest, APauseKeepsThePeriodLengthAndTheGameCountsInTheCareer)
{
    script.pauseAtPass = 20;
    const int32_t before = CareerGames();
    ASSERT_GE(before, 0);
    GameSettings s = GameOfClock(CLOCK_UNSEGMENTED, 1, 1);
    EXPECT_EQ(NewGame(nullptr, nullptr, &s), 1u);
    ASSERT_EQ(script.dialogs.size(), 2u);
    // The pause: seconds left in the period, the one-minute clock.
    EXPECT_EQ(script.dialogs[0].periodCounter, 0);
    EXPECT_GT(script.dialogs[0].secondsLeft, 0u);
    EXPECT_LT(script.dialogs[0].secondsLeft, 60u);
    EXPECT_EQ(script.dialogs[0].periodLength, 60500u);
    // The period's end, and the clocks moved on together by the pause.
    EXPECT_EQ(script.dialogs[1].periodCounter, 1);
    EXPECT_EQ(script.dialogs[1].secondsLeft, 0u);
    EXPECT_EQ(script.dialogs[1].periodLength, 60500u);
    EXPECT_TRUE(script.boxes.empty());
    EXPECT_EQ(CareerGames(), before + 1);
    // The steering tables follow the display mode, at the start and after
    // the pause.
    ASSERT_EQ(script.widthsAtBuild.size(), 2u);
    EXPECT_EQ(script.widthsAtBuild[0], 320);
    EXPECT_EQ(script.widthsAtBuild[1], 320);
    EXPECT_EQ(SteeringX(319), 255);
    const std::string log = Log();
    for (const char* line : {"PlayGame\n", "CreateObjectsDone\n", "SetupPlayerStats\n", "GameLoopStart\n",
                             "DisplayPauseGame\n", "GameLoopDone\n", "ShowPeriodOverMessage\n",
                             "EndGameAICommand\n", "FinishPlayerStats\n", "PlayGame Done\n", "InitGame Done\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // No CD drive: every command of the start is sent whatever the one
    // before did, at both passes of the loop, and play goes on.
    const std::vector<std::string> start = {"open cdaudio", "set cdaudio time format tmsf", "close cdaudio",
                                            "play cdaudio from 2 to 3", "close cdaudio"};
    std::vector<std::string> twice = start;
    twice.insert(twice.end(), start.begin(), start.end());
    EXPECT_EQ(script.mci, twice);
    for (const char* line : {"mci open failed\n", "mci set failed\n", "mci play failed\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_FALSE(AbsentDisplayRunning());
}

TEST_F(PlayGameTest, CdMusicIsCheckedEveryTenSecondsAndStoppedAtTheEnd)
{
    script.cdWorks = true;
    GameSettings s = GameOfClock(CLOCK_UNSEGMENTED, 1, 1);
    EXPECT_EQ(NewGame(nullptr, nullptr, &s), 1u);
    ASSERT_GE(script.mci.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(script.mci.begin(), script.mci.begin() + 3),
              (std::vector<std::string>{"open cdaudio", "set cdaudio time format tmsf", "play cdaudio from 2 to 3"}));
    EXPECT_EQ(std::vector<std::string>(script.mci.end() - 2, script.mci.end()),
              (std::vector<std::string>{"stop cdaudio", "close cdaudio"}));
    // A minute of play: a status check after each ten seconds, and a stopped
    // drive is started again each time.
    int checks = 0;
    for (size_t i = 3; i + 2 < script.mci.size(); ++i) {
        if (script.mci[i] != "status cdaudio mode") continue;
        ++checks;
        ASSERT_LT(i + 1, script.mci.size());
        EXPECT_EQ(script.mci[i + 1], "play cdaudio from 2 to 3");
    }
    EXPECT_GE(checks, 5);
    EXPECT_LE(checks, 6);
    EXPECT_EQ(script.mci.size(), 5u + 2u * checks);
    EXPECT_EQ(CdAudioOn, 1);
}

TEST_F(PlayGameTest, AQuitMessageEndsTheGameAsAQuit)
{
    script.quitAtPass = 5;
    GameSettings s = GameOfClock(CLOCK_STANDARD, 1, 1);
    EXPECT_EQ(NewGame(nullptr, nullptr, &s), 1u);
    EXPECT_TRUE(script.dialogs.empty());
    EXPECT_EQ(GameState, GAME_QUIT);
    const std::string log = Log();
    EXPECT_EQ(log.find("ShowPeriodOverMessage"), std::string::npos);
    EXPECT_NE(log.find("PlayGame Done\n"), std::string::npos);
    EXPECT_NE(log.find("InitGame Done\n"), std::string::npos);
}

TEST_F(PlayGameTest, ZeroMinutesEndsThePeriodAtOnce)
{
    GameSettings s = GameOfClock(CLOCK_TRISEGMENTED, 0, 0);
    EXPECT_EQ(NewGame(nullptr, nullptr, &s), 1u);
    ASSERT_EQ(script.dialogs.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(script.dialogs[i].periodCounter, i + 1);
    EXPECT_EQ(script.passes, 0);
    const std::string log = Log();
    EXPECT_EQ(log.find("GameLoopStart"), std::string::npos);
}

// A network client's period start: the line-up makes nothing there, the
// peers' messages do. Waiting on missing peers ends after the handshake
// deadline measured as elapsed time (also across the clock's wrap), and a
// start without the local skate or the ball fails the period before the
// camera or the display.
TEST_F(PlayGameTest, NetworkClientStartTimesOutOrFailsWithoutItsObjects)
{
    const struct {
        const char* name;
        uint32_t clockAt;
        uint16_t players;   // NetPlayerCount
        uint16_t created;   // CreatedObjectCount as the peers' messages left it
        const char* line;
    } cases[] = {
        {"peer missing", 5000, 2, 0, "Network Timeout on StartGame\n"},
        {"peer missing across the wrap", 0xFFFFF000u, 2, 0, "Network Timeout on StartGame\n"},
        {"objects missing", 5000, 2, 1, "Network Timeout on StartGame\n"},
        {"no local skate or ball", 5000, 1, 3, "No local ship or ball after the start\n"},
    };
    int (*send)(uint8_t*, uint32_t, uint32_t) = SendGameMessage;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetDebugLevel(0x1000);
        OpenDebugLog("zintrix.log");
        script.now = c.clockAt;
        NetworkGame = 1;
        IsHost = 0;
        NetPlayerCount = c.players;
        StartCount = 0;
        CreatedObjectCount = c.created;
        ClearNetSeamLog();
        static int token;
        StatusWindow = &token;
        GameSettings s = GameOfClock(CLOCK_UNSEGMENTED, 1, 1);
        const uint32_t t0 = script.now;
        EXPECT_EQ(PlayGame(nullptr, nullptr, 1, &s), 0);
        const uint32_t waited = script.now - t0;
        NetworkGame = 0;
        NetPlayerCount = 0;
        CreatedObjectCount = 0;
        EXPECT_EQ(StatusWindow, nullptr);
        EXPECT_EQ(GameCameraObject, nullptr);
        EXPECT_EQ(LocalShip, nullptr);
        EXPECT_FALSE(AbsentDisplayRunning());
        EXPECT_EQ(NetSeamCalls.endMessages, 0u) << "no end message on a failed start";
        if (c.players > 1) {
            // 21 s without a measured delay, not a moment more than a pass.
            EXPECT_GT(waited, 21000u);
            EXPECT_LT(waited, 21100u);
        } else {
            EXPECT_LT(waited, 100u);
        }
        const std::string log = Log();
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        EXPECT_EQ(log.find("Init Direct Draw"), std::string::npos);
        EXPECT_EQ(log.find("GameLoopStart"), std::string::npos);
    }
    SendGameMessage = send;
}

}  // namespace
#endif
