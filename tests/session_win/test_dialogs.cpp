// The status window, the statistics dialog and the match pump against the
// real window system: texts and visibility read back from the controls,
// presses posted as a user or a peer would make them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "match/game_edges.h"
#include "match/session.h"
#include "shell/game_messages.h"
#include "shell/program_links.h"
#include "match/stats.h"
#include "resources/dialog_ids.h"

namespace {

// Drives real windows on the test's own thread. The status window tests post a press and deliver
// it with PumpAll. The statistics dialog holds the test inside RunStatsDialog until it closes, so
// a timer set beforehand calls PressWhenOpen from the dialog's message loop. That callback takes
// no data from the test, so gScript carries the press in and the texts out, and the test compares
// them once the dialog has returned.
std::string ControlText(HWND dialog, int id)
{
    char text[256] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

void PumpAll()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // The quit message has already been taken off the queue; dropping it keeps one test's quit
        // from reaching the next.
        if (msg.message == WM_QUIT) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override { AppInstance = GetModuleHandleA(nullptr); }
    void TearDown() override
    {
        // Closes a window that a failed test left open, then delivers what is still queued for it.
        CloseStatusWindow();
        PumpAll();
    }
};

TEST_F(DialogTest, StatusWindowShowsItsTextAndCancelOnlyClosesIt)
{
    StatusWindow = ShowStartingDialog(nullptr, "Initializing Game . . .");
    HWND window = static_cast<HWND>(StatusWindow);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    char title[64] = "";
    GetWindowTextA(window, title, sizeof title);
    EXPECT_STREQ(title, "Starting Game");
    EXPECT_EQ(ControlText(window, IDC_STARTING_TEXT), "Initializing Game . . .");
    EXPECT_EQ(ControlText(window, IDCANCEL), "Cancel");
    SetStartingText(StatusWindow, "Loading files . . .");
    EXPECT_EQ(ControlText(window, IDC_STARTING_TEXT), "Loading files . . .");

    // Has the form of a real button press: the id and BN_CLICKED in wParam, the button's handle in
    // lParam. It is only posted, so nothing happens before PumpAll.
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, IDCANCEL)));
    PumpAll();
    EXPECT_FALSE(IsWindow(window));
    // The window clears the global itself when it is cancelled, which is what makes the later
    // calls harmless.
    EXPECT_EQ(StatusWindow, nullptr);
    // Later texts and the game's close do nothing.
    SetStartingText(StatusWindow, "Creating Game Objects . . .");
    CloseStatusWindow();
    EXPECT_EQ(StatusWindow, nullptr);
}

TEST_F(DialogTest, TheGameClosesTheStatusWindow)
{
    StatusWindow = ShowStartingDialog(nullptr, "Loading files . . .");
    HWND window = static_cast<HWND>(StatusWindow);
    ASSERT_NE(window, nullptr);
    CloseStatusWindow();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(StatusWindow, nullptr);
}

TEST(MatchPump, QuitEndsThePassAndIsPostedAgain)
{
    // Empties the queue first, so that the quit found below is the one posted here.
    PumpAll();
    PostQuitMessage(3);
    // Returns 1 on a quit and posts it again, so that an outer message loop sees it too. The exit
    // code 3 has to survive the trip.
    EXPECT_EQ(PumpMatchMessages(), 1);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_EQ(PumpMatchMessages(), 0);
}

// What the dialog showed when the scripted press came, and the press.
struct Scripted {
    // The test sets the press and mirrored before the dialog opens; PressWhenOpen fills in the
    // rest.
    int press;
    // True sends the press as a peer's, WM_USER with the button id in wParam, instead of the local
    // WM_COMMAND.
    bool mirrored;
    std::string clock, continueText, quitText, replayText, firstHome, finalHome, homeName;
    bool continueVisible, replayVisible, hasTitle;
};
Scripted gScript;

BOOL CALLBACK IsStatsDialog(HWND window, LPARAM found)
{
    // The dialog is recognised by its clock control. TRUE goes on to the next window, FALSE ends
    // the search.
    if (!GetDlgItem(window, IDC_STATS_CLOCK)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

HWND FindStatsDialog()
{
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), IsStatsDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

void CALLBACK PressWhenOpen(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND dialog = FindStatsDialog();
    // Read it once the dialog is on screen, as a player would see it.
    if (!dialog || !IsWindowVisible(dialog)) return;
    // Until the dialog is visible the timer stays alive and tries again every 50 ms; stopping it
    // here makes sure that only one press is posted.
    KillTimer(nullptr, timer);
    gScript.clock = ControlText(dialog, IDC_STATS_CLOCK);
    gScript.continueText = ControlText(dialog, IDC_STATS_CONTINUE);
    gScript.quitText = ControlText(dialog, IDC_STATS_QUIT);
    gScript.replayText = ControlText(dialog, IDC_STATS_REPLAY);
    gScript.firstHome = ControlText(dialog, IDC_STATS_FIRST_HOME);
    gScript.finalHome = ControlText(dialog, IDC_STATS_FINAL_HOME);
    gScript.homeName = ControlText(dialog, IDC_STATS_HOME_NAME);
    gScript.continueVisible = IsWindowVisible(GetDlgItem(dialog, IDC_STATS_CONTINUE));
    gScript.replayVisible = IsWindowVisible(GetDlgItem(dialog, IDC_STATS_REPLAY));
    // WS_CAPTION is two style bits, and a plain border sets one of them, so both have to match.
    gScript.hasTitle = (GetWindowLongA(dialog, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
    if (gScript.mirrored)
        PostMessageA(dialog, WM_USER, static_cast<WPARAM>(gScript.press), 0);
    else
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(gScript.press, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, gScript.press)));
}

GameSettings Settings(uint32_t secondsLeft, uint16_t periods)
{
    GameSettings s;
    // Clears the whole record, so each name or field not set below is empty or zero.
    memset(&s, 0, sizeof s);
    strcpy(s.homeTeamName, "Comets");
    strcpy(s.awayTeamName, "Giants");
    strcpy(s.playerFiles[0], "nobody.ply");
    strcpy(s.playerFiles[3], "noone.ply");
    s.playersPerTeam = 1;
    s.secondsLeft = secondsLeft;
    s.periodCounter = periods;
    s.rules = DefaultRules;
    return s;
}

TEST(StatsDialogWindow, ButtonsAndMirroredPressesCloseItWithTheirState)
{
    const struct {
        int press;
        bool mirrored;
        uint32_t secondsLeft;
        uint16_t periods;
        uint16_t state;
        const char* clock;
        bool continueVisible;
    } cases[] = {
        {IDC_STATS_CONTINUE, false, 75, 0, GAME_BREAK, "1:15 left in game", true},
        {IDC_STATS_QUIT, false, 75, 0, GAME_QUIT, "1:15 left in game", true},
        {IDC_STATS_QUIT, false, 0, 1, GAME_QUIT, "End of game", false},
        {IDC_STATS_CONTINUE, true, 30, 0, GAME_BREAK, "0:30 left in game", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clock);
        // A fresh record keeps a case from passing on texts read in the previous one.
        gScript = Scripted{};
        gScript.press = c.press;
        gScript.mirrored = c.mirrored;
        GameState = GAME_RUNNING;
        // Team 2 is the home side here: its score of 2 is the one expected in the home column.
        TeamScore[TeamIndex(2)] = 2;
        TeamScore[TeamIndex(1)] = 1;
        GameSettings s = Settings(c.secondsLeft, c.periods);
        // Must come before RunStatsDialog, which does not return until the press has closed the
        // dialog.
        SetTimer(nullptr, 0, 50, PressWhenOpen);
        RunStatsDialog(GetModuleHandleA(nullptr), nullptr, &s);
        EXPECT_EQ(GameState, c.state);
        EXPECT_EQ(gScript.clock, c.clock);
        EXPECT_EQ(gScript.continueText, "&Continue Game");
        EXPECT_EQ(gScript.quitText, "&Quit Game");
        EXPECT_EQ(gScript.replayText, "Instant &Replay");
        EXPECT_EQ(gScript.homeName, "Comets");
        EXPECT_EQ(gScript.firstHome, "2");
        EXPECT_EQ(gScript.finalHome, "---------");
        EXPECT_EQ(gScript.continueVisible, c.continueVisible);
        // With 75 seconds left the clock reads 1:15 and the replay button shows; at 0 it is
        // hidden.
        EXPECT_EQ(gScript.replayVisible, c.secondsLeft > 0);
        EXPECT_FALSE(gScript.hasTitle);
        EXPECT_EQ(MirroredCommand, 0);
    }
    // The scores and the state are globals, so they are put back for the tests that follow.
    TeamScore[0] = TeamScore[1] = 0;
    GameState = GAME_RUNNING;
}

}  // namespace
