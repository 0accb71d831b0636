// The game set-up, rules and skate information dialogs from the game's own
// resources, on real windows: the plain-file search, and a peer's command
// (WM_USER) acting as the command does without being sent back.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/log.h"
#include "shell/game_messages.h"
#include "match/player_file.h"
#include "match/skate_file.h"
#include "shell/program_links.h"
#include "shell/setup_dialog.h"
#include "shell/setup_ids.h"
#include "tests/match/game_folder.h"
#include "tools/writers/match_files.h"

namespace {

// Drains the queue three times with short sleeps between, so messages that are posted while others
// are handled, or arrive slightly late, are also dispatched before the test looks at the dialog.
void Pump()
{
    MSG msg;
    for (int round = 0; round < 3; ++round) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(10);
    }
}

std::string Text(HWND dialog, int id)
{
    char text[256] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// The debug log of one test: level 8 shows every dialog message sent.
class SendLog {
public:
    SendLog()
    {
        OpenDebugLog("dialogs.log");
        SetDebugLevel(8);
    }
    // Clears NetworkGame here as well as in the tests, because a failed ASSERT can leave a test
    // while it is still 1 and the next test would start as a network game.
    ~SendLog()
    {
        SetDebugLevel(0);
        NetworkGame = 0;
    }
    // Sends logged since the last call.
    int Sends()
    {
        // The log is closed before reading so that its lines are in the file, and reopened
        // afterwards so that later sends are logged too. A missing file counts as no sends.
        CloseDebugLog();
        FILE* f = fopen("dialogs.log", "r");
        int sends = 0;
        char line[512];
        while (f && fgets(line, sizeof line, f))
            if (strstr(line, "SendDialogMessage")) ++sends;
        if (f) fclose(f);
        OpenDebugLog("dialogs.log");
        return sends;
    }
};

TEST(SetupDialogs, PlainFileSearchSkipsFolders)
{
    GameFolder folder;
    folder.MakeFolder("Walk/a_folder");
    folder.MakeFolder("Empty");
    folder.MakeFolder("OnlyFolders/x");
    folder.Write("Walk/b.skt", "b");
    folder.Write("Walk/c.skt", "c");
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstPlainFile("Walk\\*.*", &found);
    // An empty result is null here, unlike FindFirstFile's INVALID_HANDLE_VALUE. A handle that is
    // returned must be closed with FindClose.
    ASSERT_NE(search, nullptr);
    std::vector<std::string> names;
    // The first search has already filled in a file, so the name is taken before asking for the
    // next.
    do {
        names.push_back(found.cFileName);
    } while (FindNextPlainFile(search, &found));
    FindClose(search);
    // The order of a folder search depends on the file system, so the names are sorted before
    // comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"b.skt", "c.skt"}));
    EXPECT_EQ(FindFirstPlainFile("Empty\\*.*", &found), nullptr) << "only . and ..";
    EXPECT_EQ(FindFirstPlainFile("OnlyFolders\\*.*", &found), nullptr);
    EXPECT_EQ(FindFirstPlainFile("Absent\\*.*", &found), nullptr);
    // The name is matched without regard to case: B.SKT finds b.skt, and the one after it is
    // c.skt. The string returned is the caller's to free.
    char* next = NextFileAfter("B.SKT", "Walk\\*.*");
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(next, "c.skt");
    free(next);
    EXPECT_EQ(PrevFileBefore("a_folder", "Walk\\*.*"), nullptr) << "folders are not in the listing";
}

TEST(SetupDialogs, RulesDialogTakesAPeersCommandWithoutSendingIt)
{
    SendLog log;
    // The dialog is handed a pointer to its record, so it gets a copy and DefaultRules stays as it
    // was.
    RulesRecord record = DefaultRules;
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_RULES), nullptr, RulesDialogProc,
                                     LPARAM(&record));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_OFFSIDES), BST_UNCHECKED);
    // The starting values differ from the preset's (offsides off, 3 minutes against on, 5
    // minutes), so the checks after the command prove that it took effect.
    EXPECT_EQ(Text(dialog, IDC_FIRST_LENGTH), "3");
    NetworkGame = 1;
    // The word parameter carries the command just as WM_COMMAND would. The message is posted, so
    // nothing changes until Pump dispatches it.
    PostMessageA(dialog, WM_USER, IDC_STANDARD_RULES, 0);
    Pump();
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_OFFSIDES), BST_CHECKED) << "the preset was filled in";
    EXPECT_EQ(Text(dialog, IDC_FIRST_LENGTH), "5");
    EXPECT_EQ(Text(dialog, IDC_FIRST_LENGTH_LABEL), "&Half Length (min)");
    // Back at 0 once the peer's command is done. The player's own command below must count as a
    // send, which tells the two routes apart.
    EXPECT_EQ(MirroredCommand, 0);
    EXPECT_EQ(log.Sends(), 0) << "a peer's command is not sent back";
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_TOURNAMENT_RULES, BN_CLICKED), 0);
    Pump();
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_TRISEGMENTED), BST_CHECKED);
    EXPECT_EQ(log.Sends(), 1) << "the player's own command goes to the peers";
    NetworkGame = 0;
    DestroyWindow(dialog);
}

// The generated data set's players and skates in the working folder.
void WriteMatchData(GameFolder& folder)
{
    std::string error;
    // Comparing rfind at position 0 with 0 is a starts-with test. Just the four folders these
    // dialogs' tests need are written out.
    for (const MatchFile& f : MakeMatchFiles(&error))
        if (f.path.rfind("Skates/", 0) == 0 || f.path.rfind("Players/", 0) == 0 || f.path.rfind("Fields/", 0) == 0 ||
            f.path.rfind("Icons/", 0) == 0)
            folder.Write(f.path, f.bytes);
    // A failed ASSERT in a helper leaves the helper alone; the calling test carries on and fails
    // at its own first check.
    ASSERT_TRUE(folder.Exists("Skates/Beginner.skt")) << error;
}

TEST(SetupDialogs, SkateDialogStepsOnAPeersCommand)
{
    GameFolder folder;
    WriteMatchData(folder);
    SendLog log;
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SKATE_INFO), nullptr,
                                     SkateInfoDialogProc, LPARAM("Beginner.skt"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Text(dialog, IDC_SKATE_NAME), "Beginner");
    EXPECT_EQ(Text(dialog, IDC_SKATE_FORWARDS), "250.2 mph");
    // The expected skate is worked out from the same folder listing, so the test holds whichever
    // file follows Beginner.skt in the data set.
    char* next = NextFileAfter("Beginner.skt", ".\\Skates\\*.*");
    ASSERT_NE(next, nullptr);
    SkateRecord* expected = LoadSkateFile(next, nullptr);
    ASSERT_NE(expected, nullptr);
    NetworkGame = 1;
    PostMessageA(dialog, WM_USER, IDC_NEXT_SKATE, 0);
    Pump();
    EXPECT_EQ(Text(dialog, IDC_SKATE_NAME), expected->name);
    EXPECT_EQ(MirroredCommand, 0);
    EXPECT_EQ(log.Sends(), 0);
    // Stepping back must land on Beginner, which shows that the peer's step moved the dialog's
    // current file and not just the text on screen.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_PREVIOUS_SKATE, BN_CLICKED), 0);
    Pump();
    EXPECT_EQ(Text(dialog, IDC_SKATE_NAME), "Beginner");
    EXPECT_EQ(log.Sends(), 1);
    NetworkGame = 0;
    FreeSkateRecord(expected);
    free(next);
    DestroyWindow(dialog);
}

TEST(SetupDialogs, SetupDialogTakesAPeersSizeAndRefusesAPeersClash)
{
    GameFolder folder;
    WriteMatchData(folder);
    SendLog log;
    PlayerRecord* local = LoadPlayerFile("Player1.ply", PLAYER_LOCAL_HUMAN, nullptr);
    ASSERT_NE(local, nullptr);
    LocalPlayerRecord = *local;
    // The struct copy shares the description pointer with the loaded record. It is cleared so that
    // no pointer to that text outlives the record freed on the next line.
    LocalPlayerRecord.description = nullptr;
    FreePlayerRecord(local);
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_GAME_SETUP), nullptr,
                                     SingleGameDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    Pump();  // the first choices' checks
    EXPECT_EQ(SetupDialog, dialog);
    EXPECT_EQ(PlayersPerTeam, 1);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_HOME_PLAYER2)));
    EXPECT_EQ(Text(dialog, IDC_HOME_TEAM), "Home Team");
    EXPECT_EQ(log.Sends(), 0);

    NetworkGame = 1;
    // A peer's size change arrives as a check state and the button's
    // command; a peer's list choice as the selection and its change.
    CheckRadioButton(dialog, IDC_ONE_ON_ONE, IDC_THREE_ON_THREE, IDC_TWO_ON_TWO);
    PostMessageA(dialog, WM_USER, IDC_TWO_ON_TWO, 0);
    Pump();
    EXPECT_EQ(PlayersPerTeam, 2);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_HOME_PLAYER2)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_HOME_PLAYER3)));
    const LRESULT away1 = SendDlgItemMessageA(dialog, IDC_AWAY_PLAYER1, CB_GETCURSEL, 0, 0);
    const LRESULT home2 = SendDlgItemMessageA(dialog, IDC_HOME_PLAYER2, CB_GETCURSEL, 0, 0);
    // The two rows must start on different players, or a refused clash could not be told from an
    // accepted one.
    ASSERT_NE(away1, home2);
    SendDlgItemMessageA(dialog, IDC_HOME_PLAYER2, CB_SETCURSEL, WPARAM(away1), 0);
    // CB_SETCURSEL does not raise CBN_SELCHANGE by itself, so the change notice is posted by hand.
    // On it the dialog finds that home row 2 now equals away row 1 and puts the old choice back.
    PostMessageA(dialog, WM_USER, MAKEWPARAM(IDC_HOME_PLAYER2, CBN_SELCHANGE), 0);
    Pump();
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_HOME_PLAYER2, CB_GETCURSEL, 0, 0), home2) << "the clash is refused";
    // The same clash in home row 3 stands, because that row is disabled with two players a side.
    SendDlgItemMessageA(dialog, IDC_HOME_PLAYER3, CB_SETCURSEL, WPARAM(away1), 0);
    PostMessageA(dialog, WM_USER, MAKEWPARAM(IDC_HOME_PLAYER3, CBN_SELCHANGE), 0);
    Pump();
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_HOME_PLAYER3, CB_GETCURSEL, 0, 0), away1) << "row 3 is out of use";
    EXPECT_EQ(MirroredCommand, 0);
    EXPECT_EQ(log.Sends(), 0);
    NetworkGame = 0;

    // Collects the choices into one allocated block that the caller frees. Entry 0 is the local
    // player loaded above, entry 1 a computer player.
    GameSettings* settings = BuildGameSettings(dialog);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->playersPerTeam, 2);
    EXPECT_STREQ(settings->playerFiles[0], "Player1.ply");
    EXPECT_EQ(settings->playerKinds[0], PLAYER_LOCAL_HUMAN);
    EXPECT_EQ(settings->playerKinds[1], PLAYER_COMPUTER);
    EXPECT_STRNE(settings->fieldFile, "");
    free(settings);
    DestroyWindow(dialog);
    // Destroying the window also clears the shared dialog handle and the list of player kinds, so
    // a later dialog starts afresh.
    EXPECT_EQ(SetupDialog, nullptr);
    EXPECT_TRUE(PlayerListKinds.empty());
}

}  // namespace
