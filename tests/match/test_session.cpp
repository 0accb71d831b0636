// The game session: the clock schemes over scripted periods and dialogs,
// InitGame's failures and their undo, and NewGame's status window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "match/game_object.h"
#include "match/game_session.h"
#include "match/hud.h"
#include "shell/game_messages.h"
#include "match/skate_links.h"
#include "shell/udp_transport.h"
#include "tests/match/session_script.h"

namespace {

// An address where no object lives. The tests only pass it in and compare it with the owner each
// message box recorded, so it must differ from null, which the set-up failure boxes are expected
// to carry.
void* const kOwner = reinterpret_cast<void*>(0x3000);

// One row: periods and dialogs feed the script, and the later fields are what must come out. Rows
// are filled by position, so a field added in the middle shifts every row.
struct SchemeCase {
    const char* name;
    uint32_t clockType;
    std::vector<ScriptedPeriod> periods;
    std::vector<DialogAnswer> dialogs;
    std::vector<int16_t> minutes;         // the periods played
    std::vector<uint16_t> dialogCounters; // periodCounter at each dialog
    TeamScores finalScores;               // as InitGame leaves them
    bool startErrorBox;
};

TEST(SessionSchemes, PeriodsDialogsAndFinalScoresPerScheme)
{
    // A period lists the two sides' running scores, its result (0 when it fails to start) and
    // whether the player quit. A dialog without a scripted answer continues. In "standard two
    // overtimes" 0-0 and 1-1 leave a tie, so 2-minute periods follow until 2-1: minutes 5, 5, 2, 2
    // and dialogs at 1 to 4. A period that is quit or fails still records its minutes but shows no
    // dialog. The final scores are those InitGame leaves in the settings, which can be 0-0 after a
    // decided game.
    const SchemeCase cases[] = {
        {"unsegmented", CLOCK_UNSEGMENTED, {{2, 1, 1, false}}, {}, {3}, {1}, {0, 0}, false},
        {"unsegmented quit", CLOCK_UNSEGMENTED, {{0, 0, 1, true}}, {}, {3}, {}, {0, 0}, false},
        {"unsegmented failed", CLOCK_UNSEGMENTED, {{0, 0, 0, false}}, {}, {3}, {}, {0, 0}, true},
        {"standard decided", CLOCK_STANDARD, {{1, 0, 1, false}, {1, 3, 1, false}}, {}, {5, 5}, {1, 2}, {1, 3}, false},
        {"standard two overtimes",
         CLOCK_STANDARD,
         {{0, 0, 1, false}, {1, 1, 1, false}, {1, 1, 1, false}, {2, 1, 1, false}},
         {},
         {5, 5, 2, 2},
         {1, 2, 3, 4},
         {0, 0},
         false},
        {"standard quit in first dialog", CLOCK_STANDARD, {{0, 0, 1, false}}, {DIALOG_QUIT}, {5}, {1}, {0, 0}, false},
        {"standard quit in overtime dialog",
         CLOCK_STANDARD,
         {{0, 0, 1, false}, {1, 1, 1, false}, {1, 1, 1, false}},
         {DIALOG_CONTINUE, DIALOG_CONTINUE, DIALOG_QUIT},
         {5, 5, 2},
         {1, 2, 3},
         {0, 0},
         false},
        {"standard quit in second half", CLOCK_STANDARD, {{0, 0, 1, false}, {2, 0, 1, true}}, {}, {5, 5}, {1}, {0, 0},
         false},
        {"standard second half fails", CLOCK_STANDARD, {{1, 0, 1, false}, {1, 0, 0, false}}, {}, {5, 5}, {1}, {1, 0},
         true},
        {"trisegmented tied", CLOCK_TRISEGMENTED, {{0, 0, 1, false}, {0, 0, 1, false}, {0, 0, 1, false}}, {},
         {5, 5, 2}, {1, 2, 3}, {0, 0}, false},
        {"trisegmented decided early", CLOCK_TRISEGMENTED, {{3, 0, 1, false}, {4, 0, 1, false}, {4, 1, 1, false}}, {},
         {5, 5, 2}, {1, 2, 3}, {0, 0}, false},
        {"trisegmented quit in second dialog", CLOCK_TRISEGMENTED, {{0, 0, 1, false}, {0, 0, 1, false}},
         {DIALOG_CONTINUE, DIALOG_QUIT}, {5, 5}, {1, 2}, {0, 0}, false},
        {"unknown clock type", 7, {}, {}, {}, {}, {0, 0}, false},
    };
    for (const SchemeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new script for each row starts the call counts and recorded boxes afresh, which the
        // exact counts below depend on.
        SessionScript script;
        script.periods = c.periods;
        script.dialogs = c.dialogs;
        // The regular length differs from the 2 minutes given for overtimes and the third segment,
        // so the recorded minutes show which setting each period used.
        const uint32_t half = c.clockType == CLOCK_UNSEGMENTED ? 3 : 5;
        GameSettings settings = GameOfClock(c.clockType, half, 2);
        // The result reports only that set-up succeeded: it is 1 even when a period fails to
        // start, the player quits or the clock type is unknown.
        EXPECT_EQ(InitGame(AppInstance, kOwner, &settings), 1u);
        EXPECT_EQ(script.minutesPlayed, c.minutes);
        std::vector<uint16_t> counters;
        for (const SeenDialog& d : script.seenDialogs) counters.push_back(d.periodCounter);
        EXPECT_EQ(counters, c.dialogCounters);
        EXPECT_EQ(settings.finalScores.home, c.finalScores.home);
        EXPECT_EQ(settings.finalScores.away, c.finalScores.away);
        if (c.startErrorBox) {
            // An ASSERT, because the lines below index the first box and must not run on an empty
            // list.
            ASSERT_EQ(script.boxes.size(), 1u);
            EXPECT_EQ(script.boxes[0].text, "Error starting game");
            EXPECT_EQ(script.boxes[0].title, "WinZintrix ERROR");
            EXPECT_EQ(script.boxes[0].owner, kOwner);
        } else {
            EXPECT_TRUE(script.boxes.empty());
        }
        // The game is torn down once, whatever the periods did.
        EXPECT_EQ(script.calls["freeField"], 1);
        EXPECT_EQ(script.calls["freeTemplates"], 1);
        EXPECT_EQ(script.calls["destroy3D"], 1);
        EXPECT_EQ(script.calls["freeCollisions"], 1);
        EXPECT_EQ(script.calls["destroyList"], 1);
        EXPECT_EQ(script.calls["freeStars"], 1);
        EXPECT_EQ(script.calls["freeHudFont"], 1);
        // The global list pointer must be cleared as well as the list destroyed, or the next game
        // would begin with a stale pointer.
        EXPECT_EQ(WorldObjectList, nullptr);
        const std::string log = script.Log();
        // The newline is part of the search text, so "InitGame Done" cannot satisfy the check for
        // "InitGame".
        EXPECT_NE(log.find("InitGame\n"), std::string::npos);
        EXPECT_NE(log.find("DestroyGame\n"), std::string::npos);
        EXPECT_NE(log.find("InitGame Done\n"), std::string::npos);
    }
}

// Lengths are 32-bit settings but are played as int16_t. Plain narrowing would turn 40000 into
// -25536 and 0xFFFFFFFF into -1; both must become 32767 instead.
TEST(SessionSchemes, PeriodLengthsAreClampedToSixteenBits)
{
    SessionScript script;
    // Two scoreless halves force an overtime, so the third setting is clamped in play too; the 1-0
    // then ends the game.
    script.periods = {{0, 0, 1, false}, {0, 0, 1, false}, {1, 0, 1, false}};
    GameSettings settings = GameOfClock(CLOCK_STANDARD, 40000, 0xFFFFFFFFu);
    EXPECT_EQ(InitGame(AppInstance, kOwner, &settings), 1u);
    EXPECT_EQ(script.minutesPlayed, (std::vector<int16_t>{32767, 32767, 32767}));
    EXPECT_EQ(PeriodMinutes(0), 0);
    EXPECT_EQ(PeriodMinutes(32767), 32767);
    // 32768 is the first value past the int16_t range, and so the first one the clamp changes.
    EXPECT_EQ(PeriodMinutes(32768), 32767);
}

// One failing set-up step with the log line, the box text and the exact set of releases it must
// cause.
struct FailureCase {
    const char* failing;
    const char* logLine;  // null: none
    const char* text;
    // Releases expected once each; every other release not at all.
    std::vector<std::string> released;
};

TEST(SessionFailures, EachStepUndoesWhatCameBeforeOnce)
{
    // Every release is checked in every row, so one that runs too early fails as surely as one
    // that is forgotten. No row lists freeNoField, so it must never run here.
    const std::vector<std::string> allReleases = {"destroyList",    "freeCollisions", "destroy3D",
                                                  "freeStars",      "freeHudFont", "freeTemplates",
                                                  "freeField",      "freeNoField"};
    // Rows follow the order of set-up, so the release lists grow downwards. A failed init3D or
    // loadTemplates still gets its own release, while a failed createList, initCollisions or
    // loadField does not.
    const FailureCase cases[] = {
        {"createList", "Failed CreateList\n", "Application initialization error.", {}},
        {"initCollisions", "Failed InitCollisions\n", "Application initialization error.", {"destroyList"}},
        {"init3D", "Failed Init3D\n", "Error in 3D library.", {"destroyList", "freeCollisions", "destroy3D"}},
        {"timer", nullptr, "The timer on this computer is not fast enough to run Zintrix.",
         {"destroyList", "freeCollisions", "destroy3D", "freeStars", "freeHudFont"}},
        {"timerNoCanDo", nullptr, "The timer on this computer is not fast enough to run Zintrix.",
         {"destroyList", "freeCollisions", "destroy3D", "freeStars", "freeHudFont"}},
        {"loadTemplates", "Failed LoadTemplates\n", "Files are mising.",
         {"destroyList", "freeCollisions", "destroy3D", "freeStars", "freeHudFont", "freeTemplates"}},
        {"loadField", "Failed LoadField\n", "Files are mising.",
         {"destroyList", "freeCollisions", "destroy3D", "freeStars", "freeHudFont", "freeTemplates"}},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.failing);
        SessionScript script;
        script.failing = c.failing;
        // The timer rows fail through the values the scripted timer reports: a minimum period of
        // 18, just past the accepted 17, or an error result.
        if (script.failing == "timer") script.timerMinimum = 18;
        if (script.failing == "timerNoCanDo") script.timerResult = TIMER_NO_CAN_DO;
        GameSettings settings = GameOfClock(CLOCK_UNSEGMENTED, 3, 3);
        EXPECT_EQ(NewGame(AppInstance, kOwner, &settings), 0u);
        ASSERT_EQ(script.boxes.size(), 1u);
        EXPECT_EQ(script.boxes[0].text, c.text);
        EXPECT_EQ(script.boxes[0].title, "ERROR");
        // These boxes have no owner although kOwner was passed in, unlike the boxes for a failed
        // period or an absent joystick.
        EXPECT_EQ(script.boxes[0].owner, nullptr);
        for (const std::string& r : allReleases) {
            const bool expected = std::find(c.released.begin(), c.released.end(), r) != c.released.end();
            EXPECT_EQ(script.calls[r], expected ? 1 : 0) << r;
        }
        EXPECT_TRUE(script.minutesPlayed.empty());
        EXPECT_EQ(WorldObjectList, nullptr);
        // The status window stays for its Cancel.
        EXPECT_EQ(script.calls["destroyStatusWindow"], 0);
        EXPECT_NE(StatusWindow, nullptr);
        const std::string log = script.Log();
        // The timer rows log no step of their own. The search for "Failed " is case-sensitive, so
        // the closing "Game init failed" line does not trip it.
        if (c.logLine) {
            EXPECT_NE(log.find(c.logLine), std::string::npos) << log;
        } else {
            EXPECT_EQ(log.find("Failed "), std::string::npos) << log;
        }
        EXPECT_NE(log.find("Game init failed\n"), std::string::npos);
    }
}

// The other side of the timer limit: 17 starts the game without a box, where 18 is refused above.
TEST(SessionFailures, TimerOfSeventeenMillisecondsIsAccepted)
{
    SessionScript script;
    script.timerMinimum = 17;
    script.periods = {{0, 0, 1, false}};
    GameSettings settings = GameOfClock(CLOCK_UNSEGMENTED, 3, 3);
    EXPECT_EQ(NewGame(AppInstance, kOwner, &settings), 1u);
    EXPECT_TRUE(script.boxes.empty());
    EXPECT_EQ(script.minutesPlayed.size(), 1u);
}

// InputType 0 asks for the joystick. OK switches it to 1 and plays one period; Cancel returns 0,
// leaves InputType alone and plays none.
TEST(SessionFailures, AbsentJoystickAsksAndOkPlaysWithTheMouse)
{
    const struct {
        int32_t answer;
        uint32_t result;
        uint16_t inputAfter;
        size_t periods;
    } cases[] = {{BOX_ANSWER_OK, 1, 1, 1}, {BOX_ANSWER_CANCEL, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        SessionScript script;
        script.joystick = 0;
        script.boxAnswer = c.answer;
        // Set again for each row, because the OK row leaves this global at 1 and the Cancel row
        // must also begin with joystick control.
        InputType = 0;
        GameSettings settings = GameOfClock(CLOCK_UNSEGMENTED, 3, 3);
        EXPECT_EQ(InitGame(AppInstance, kOwner, &settings), c.result);
        ASSERT_GE(script.boxes.size(), 1u);
        EXPECT_EQ(script.boxes[0].text,
                  "No joystick driver installed or no joystick present.  Using mouse control instead.");
        EXPECT_EQ(script.boxes[0].title, "Zintrix Error");
        EXPECT_EQ(script.boxes[0].owner, kOwner);
        // The low four bits of a Win32 message box style select the buttons; the mask leaves icon
        // and other flags out of the comparison.
        EXPECT_EQ(script.boxes[0].style & 0xF, static_cast<uint32_t>(BOX_OK_CANCEL));
        EXPECT_EQ(InputType, c.inputAfter);
        EXPECT_EQ(script.minutesPlayed.size(), c.periods);
        // Cancel leaves before anything is made.
        EXPECT_EQ(script.calls["createList"], c.result ? 1 : 0);
    }
}

TEST(SessionFailures, PresentJoystickKeepsJoystickControl)
{
    SessionScript script;
    script.joystick = 1;
    InputType = 0;
    GameSettings settings = GameOfClock(CLOCK_UNSEGMENTED, 3, 3);
    EXPECT_EQ(InitGame(AppInstance, kOwner, &settings), 1u);
    EXPECT_TRUE(script.boxes.empty());
    EXPECT_EQ(InputType, 0);
}

TEST(SessionStart, NewGameOpensTheStatusWindowAndSetsTheScoreboardNames)
{
    SessionScript script;
    script.periods = {{0, 0, 1, false}};
    GameSettings settings = GameOfClock(CLOCK_UNSEGMENTED, 3, 3);
    EXPECT_EQ(NewGame(AppInstance, kOwner, &settings), 1u);
    ASSERT_GE(script.statusTexts.size(), 2u);
    EXPECT_EQ(script.statusTexts[0], "Initializing Game . . .");
    EXPECT_EQ(script.statusTexts[1], "Loading files . . .");
    EXPECT_EQ(script.calls["stars500"], 1);
    // Names are padded with spaces to eight characters. The explicit length compares the padding
    // too and does not rely on a terminator.
    EXPECT_EQ(std::string(ScoreboardText[1], 8), "Blue    ");
    EXPECT_EQ(std::string(ScoreboardText[0], 8), "Red     ");
    const std::string log = script.Log();
    const size_t newGame = log.find("NewGame\n"), init = log.find("InitGame\n");
    EXPECT_NE(newGame, std::string::npos);
    EXPECT_LT(newGame, init);
    EXPECT_EQ(log.find("Game init failed"), std::string::npos);
}

// Kept at namespace scope because the lambda below must convert to a plain function pointer and so
// cannot capture a local.
std::vector<void*> gRoutes;

// An open socket must be routed to MainWindow exactly once, and a closed one not at all. The
// globals replaced here are put back at the end; the checks are EXPECTs, so a failure does not
// skip that.
TEST(SessionStart, UdpSocketEventsGoToTheMainWindow)
{
    void (*route)(void*) = RouteSocketEvents;
    RouteSocketEvents = [](void* window) { gRoutes.push_back(window); };
    void* const mainWindow = MainWindow;
    MainWindow = reinterpret_cast<void*>(0x1000);
    for (uint32_t socket : {7u, UDP_SOCKET_CLOSED}) {
        SCOPED_TRACE(socket);
        SessionScript script;
        gRoutes.clear();
        UdpSocket = socket;
        // Clock type 7 matches no scheme, so InitGame runs its set-up and teardown without playing
        // a period.
        GameSettings settings = GameOfClock(7, 3, 3);
        EXPECT_EQ(InitGame(AppInstance, kOwner, &settings), 1u);
        UdpSocket = UDP_SOCKET_CLOSED;
        if (socket == UDP_SOCKET_CLOSED) {
            EXPECT_TRUE(gRoutes.empty());
        } else {
            EXPECT_EQ(gRoutes, std::vector<void*>{MainWindow});
        }
    }
    MainWindow = mainWindow;
    RouteSocketEvents = route;
}

}  // namespace
