// The lobby's real dialogs from the game's resources, driven as a player
// would from a thread timer while they run modally: the transport list,
// the buttons and texts through New, Leave and Join (a refused address, a
// joined one), "Begin" alone (a roster of one, then the delay of no peers),
// and the DirectPlay lobby on the stand-in (the games list refreshed, a
// failed join).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "match/game_edges.h"
#include "shell/directplay.h"
#include "shell/directplay_win32.h"
#include "shell/game_messages.h"
#include "shell/lobby.h"
#include "shell/net_delay.h"
#include "shell/net_roster.h"
#include "shell/program_links.h"
#include "tests/shell/directplay_standin.h"

namespace {

// Plays a scripted user against the lobby's modal dialogs. RunLobbyDialog does not return until
// the lobby closes, so a test first queues its steps with Add and then calls RunScripted, which
// starts a timer that the dialogs' own message loops serve. Each tick lets Drive test the current
// step's condition and, once it holds, run its action; a step that waits too long fails the test
// and cancels the dialogs. `script`, `next`, `waited` and `stuck` carry this state. Message boxes
// are replaced by a recorder, because a real one would wait for an answer, and steps read their
// text from `boxes`.
std::vector<std::string> boxes;
int32_t RecordBox(void*, const char* text, const char* caption, uint32_t)
{
    boxes.push_back(std::string(caption) + ": " + text);
    return BOX_ANSWER_OK;
}

// One step of the player: a condition to wait for, then an action.
struct Step {
    // Names the step in the failure text when it gets stuck.
    const char* what;
    // Asked again on each tick until it holds, so it should only look and change nothing.
    std::function<bool()> ready;
    std::function<void()> act;
};
// Filled before the run and left alone during it: adding a step from an action could move the
// vector's storage while that action is still executing.
std::vector<Step> script;
size_t next = 0;
int waited = 0;
bool stuck = false;
const int STEP_TICKS = 300;  // 30 ms each: 9 s for any one step

// "#32770" is the window class of standard Windows dialogs. The result is null while no such
// dialog is open, which is what the steps wait on.
HWND Dialog(const char* caption) { return FindWindowA("#32770", caption); }
HWND Lobby() { return Dialog("Choose Game"); }
// Also false when the dialog does not exist yet, so a step may use it as its condition from the
// start.
bool Enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) != FALSE; }
std::string Text(HWND d, int id)
{
    char text[256] = "";
    GetDlgItemTextA(d, id, text, sizeof text);
    return text;
}
std::vector<std::string> Entries(HWND d, int id)
{
    std::vector<std::string> out;
    LRESULT n = SendDlgItemMessageA(d, id, LB_GETCOUNT, 0, 0);
    // A missing control gives 0 and a list error gives -1; either way the result is empty.
    for (LRESULT i = 0; i < n; ++i) {
        char text[256] = "";
        SendDlgItemMessageA(d, id, LB_GETTEXT, WPARAM(i), LPARAM(text));
        out.push_back(text);
    }
    return out;
}
std::string Selected(HWND d, int id)
{
    LRESULT i = SendDlgItemMessageA(d, id, LB_GETCURSEL, 0, 0);
    if (i == LB_ERR) return "";
    char text[256] = "";
    SendDlgItemMessageA(d, id, LB_GETTEXT, WPARAM(i), LPARAM(text));
    return text;
}
// Posted rather than sent, so the click is handled after Drive has returned. A sent click that
// opens a modal dialog would hold the timer callback until that dialog closed.
void Click(HWND d, int id) { PostMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(d, id))); }
void Choose(HWND d, int id, const char* entry)
{
    // Searches from the top for the whole text. An entry that is not there gives -1, which clears
    // the selection.
    LRESULT i = SendDlgItemMessageA(d, id, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(entry));
    SendDlgItemMessageA(d, id, LB_SETCURSEL, WPARAM(i), 0);
    // LB_SETCURSEL sends no notification, so the change a user's click would cause is posted by
    // hand.
    PostMessageA(d, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), LPARAM(GetDlgItem(d, id)));
}
// The buttons New, Join, Leave and Begin.
std::string Buttons(HWND d)
{
    std::string s;
    // One digit per button, 1 for enabled: "1000" offers only New, "0011" is a host who can leave
    // or begin.
    for (int id : {IDC_LOBBY_NEW, IDC_LOBBY_JOIN, IDC_LOBBY_LEAVE, IDOK}) s += Enabled(d, id) ? '1' : '0';
    return s;
}
// Expected texts come from the same string resources as the dialogs, so rewording one does not
// break a test.
std::string String(UINT id)
{
    char text[256] = "";
    LoadStringA(GetModuleHandleA(nullptr), id, text, sizeof text);
    return text;
}

// Called on the test's own thread by whichever message loop is running, so steps can touch the
// globals without locks.
void CALLBACK Drive(HWND, UINT, UINT_PTR, DWORD)
{
    if (next >= script.size()) return;
    Step& s = script[next];
    if (s.ready()) {
        // Advanced before the action runs: if the action pumps messages, another tick may arrive
        // inside it and must not run the same step twice.
        ++next;
        waited = 0;
        s.act();
        return;
    }
    if (++waited < STEP_TICKS) return;
    // Out of the modal loops, so the test can report.
    ADD_FAILURE() << "stuck at: " << s.what;
    stuck = true;
    // Later ticks then do nothing, and the check in RunScripted that the script was finished adds
    // no second failure.
    next = script.size();
    // The inner dialogs are cancelled before the lobby that opened them.
    for (const char* caption : {"Dialog", "Network Connection", "Choose Game"})
        if (HWND d = Dialog(caption)) PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
}

uint16_t RunScripted()
{
    next = 0;
    waited = 0;
    stuck = false;
    // Without a window this is a thread timer whose ticks reach Drive through message dispatch. It
    // has to exist before the modal call, since nothing after that call runs until the lobby is
    // closed.
    UINT_PTR timer = SetTimer(nullptr, 0, 30, Drive);
    uint16_t result = RunLobbyDialog(GetModuleHandleA(nullptr), nullptr);
    KillTimer(nullptr, timer);
    EXPECT_EQ(next, script.size()) << "the lobby ended before the script";
    return result;
}

// Gives each test a fixed local player, whose name also appears in the hosted game's title, and a
// message box that answers at once. The sockets, roster and hosting flags are globals, so TearDown
// clears them even when a script was broken off.
struct LobbyDialogs : ::testing::Test {
    int32_t (*savedBox)(void*, const char*, const char*, uint32_t) = nullptr;
    void SetUp() override
    {
        savedBox = GameMessageBox;
        GameMessageBox = RecordBox;
        boxes.clear();
        script.clear();
        LocalPlayerRecord = PlayerRecord{};
        strcpy(LocalPlayerRecord.displayName, "Local One");
        strcpy(LocalPlayerRecord.fileName, "local.ply");
        LocalPlayerNumber = 0;
        IsHost = 0;
    }
    void TearDown() override
    {
        ShutdownSockets();
        FreeNetPlayers();
        GameMessageBox = savedBox;
        Hosting = Joined = 0;
        IsHost = 0;
    }
    void Add(const char* what, std::function<bool()> ready, std::function<void()> act)
    {
        script.push_back({what, ready, act});
    }
};

TEST_F(LobbyDialogs, UdpNewLeaveJoinAndBeginAlone)
{
    // The steps hold references to locals like this one; that works because RunScripted finishes
    // before the test body ends.
    std::vector<std::string> transports;
    Add("the transport dialog", [] { return Dialog("Network Connection") != nullptr; },
        [&] {
            HWND d = Dialog("Network Connection");
            transports = Entries(d, IDC_PROTOCOL_LIST);
            Choose(d, IDC_PROTOCOL_LIST, "Internet UDP Connection");
            Click(d, IDOK);
        });
    // Waits for the list entry as well as the window, since the action reads that entry.
    Add("the lobby with its UDP entry", [] { return Lobby() && Entries(Lobby(), IDC_LOBBY_GAMES).size() == 1; },
        [] {
            HWND d = Lobby();
            EXPECT_TRUE(UdpInUse());
            EXPECT_EQ(Buttons(d), "1000") << "New Join Leave Begin";
            EXPECT_EQ(Text(d, IDC_LOBBY_TEXT), "Select the game you wish to join, then click on <Join Game>.  Or "
                                               "click on <New Game> to start your own.");
            EXPECT_EQ(Entries(d, IDC_LOBBY_GAMES)[0], "Specify an IP Address.");
            Click(d, IDC_LOBBY_NEW);
        });
    Add("hosting", [] { return Hosting == 1; },
        [] {
            HWND d = Lobby();
            EXPECT_EQ(Buttons(d), "0011");
            EXPECT_EQ(Selected(d, IDC_LOBBY_GAMES), "Local One's Game");
            EXPECT_EQ(Entries(d, IDC_LOBBY_PLAYERS), std::vector<std::string>{"Local One"});
            EXPECT_EQ(Text(d, IDC_LOBBY_TEXT), String(IDS_LOBBY_BEGIN));
            EXPECT_EQ(NetPlayerCount, 1);
            Click(d, IDC_LOBBY_LEAVE);
        });
    Add("left", [] { return Hosting == 0; },
        [] {
            HWND d = Lobby();
            EXPECT_EQ(Buttons(d), "1000");
            EXPECT_EQ(Text(d, IDC_LOBBY_TEXT), String(IDS_LOBBY_AGAIN));
            EXPECT_EQ(NetPlayerCount, 0);
            EXPECT_EQ(Entries(d, IDC_LOBBY_PLAYERS).size(), 0u);
            // After leaving, Join stays off until an entry is chosen; the next step waits for
            // that.
            Choose(d, IDC_LOBBY_GAMES, "Specify an IP Address.");
        });
    Add("the entry chosen", [] { return Enabled(Lobby(), IDC_LOBBY_JOIN); }, [] { Click(Lobby(), IDC_LOBBY_JOIN); });
    Add("the address dialog", [] { return Dialog("Dialog") != nullptr; },
        [] {
            HWND d = Dialog("Dialog");
            // 300 does not fit in one byte of an address, so it must be refused.
            SetDlgItemTextA(d, IDC_IP_ADDRESS, "300.1.2.3");
            Click(d, IDOK);
        });
    // The box is recorded while the address dialog may still be open, so the step also waits for
    // that dialog to close before it uses the lobby.
    Add("the refused address", [] { return !boxes.empty() && Dialog("Dialog") == nullptr; },
        [] {
            EXPECT_EQ(boxes.back(), "Error: Not a valid address");
            EXPECT_EQ(Joined, 0);
            // The entry is still selected after the refusal, so Join can be clicked again straight
            // away.
            EXPECT_EQ(Buttons(Lobby()), "1100");
            EXPECT_EQ(NetPlayerCount, 0);
            Click(Lobby(), IDC_LOBBY_JOIN);
        });
    Add("the address dialog again", [] { return Dialog("Dialog") != nullptr; },
        [] {
            HWND d = Dialog("Dialog");
            SetDlgItemTextA(d, IDC_IP_ADDRESS, "127.0.0.1");
            Click(d, IDOK);
        });
    Add("joined", [] { return Joined == 1 && Dialog("Dialog") == nullptr; },
        [] {
            EXPECT_EQ(Buttons(Lobby()), "0010");
            // The loopback address in network order is the bytes 7F 00 00 01, which a
            // little-endian machine reads as 0x0100007F.
            EXPECT_EQ(JoinedAddress, 0x0100007Fu);
            EXPECT_EQ(NetPlayerCount, 2) << "this machine and its host";
            Click(Lobby(), IDC_LOBBY_LEAVE);
        });
    Add("left again", [] { return Joined == 0; },
        [] {
            EXPECT_EQ(NetPlayerCount, 0);
            EXPECT_EQ(ResendRecordCount(), 0u) << "what was owed to the host is dropped";
            Click(Lobby(), IDC_LOBBY_NEW);
        });
    // Begin closes the lobby with result 1; a cancelled lobby gives 0.
    Add("hosting alone", [] { return Hosting == 1; }, [] { Click(Lobby(), IDOK); });
    EXPECT_EQ(RunScripted(), 1);
    // Only this entry is certain; the others depend on the DirectPlay providers installed.
    EXPECT_NE(std::find(transports.begin(), transports.end(), "Internet UDP Connection"), transports.end());
    EXPECT_EQ(IsHost, 1);
    EXPECT_EQ(NetPlayerCount, 1);
    EXPECT_EQ(LocalPlayerNumber, 0u);
    // The delay of a game of one.
    FindNetworkDelay(nullptr);
    EXPECT_EQ(NetworkDelayTicks, 4);
    EXPECT_EQ(BallHoldOffTicks, 28);
    EXPECT_EQ(CollideIgnoreCount, 2);
    // A global that later tests would otherwise inherit.
    CollideIgnoreCount = 0;
}

TEST_F(LobbyDialogs, ABeginWithTwinPlayersIsRefused)
{
    Add("the transport dialog", [] { return Dialog("Network Connection") != nullptr; },
        [] {
            HWND d = Dialog("Network Connection");
            Choose(d, IDC_PROTOCOL_LIST, "Internet UDP Connection");
            Click(d, IDOK);
        });
    Add("the lobby", [] { return Lobby() != nullptr && UdpInUse(); }, [] { Click(Lobby(), IDC_LOBBY_NEW); });
    Add("hosting", [] { return Hosting == 1; },
        [] {
            // No second machine is needed: the peer goes straight into slot 1 behind the host,
            // with its record marked complete and the same name and file as the local player.
            AddNetworkPlayer(0x0200000A);
            NetPlayers[1].recordFlags = RECORD_COMPLETE;
            strcpy(NetPlayers[1].name, "Local One");
            strcpy(NetPlayers[1].fileName, "local.ply");
            Click(Lobby(), IDOK);
        });
    Add("the refusal", [] { return !boxes.empty(); },
        [] {
            // The refusal names the player and the file, and the lobby stays open, so it still has
            // to be cancelled.
            EXPECT_NE(boxes.back().find("Local One (local.ply)"), std::string::npos) << boxes.back();
            Click(Lobby(), IDCANCEL);
        });
    EXPECT_EQ(RunScripted(), 0);
    EXPECT_FALSE(UdpInUse()) << "Cancel closes the transport";
}

DirectPlayStandIn* standIn = nullptr;
HRESULT WINAPI CreateStandIn(LPGUID, LPDIRECTPLAY* object, IUnknown*)
{
    *object = standIn;
    return DP_OK;
}
GUID standInProvider = {0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
HRESULT WINAPI EnumerateStandIn(LPDPENUMDPCALLBACKA callback, LPVOID context)
{
    // Offers a single provider, which then appears in the transport list after the built-in UDP
    // entry.
    callback(&standInProvider, const_cast<LPSTR>("Stand-in Provider"), 3, 0, context);
    return DP_OK;
}

TEST_F(LobbyDialogs, DirectPlayListsSessionsAndReportsAFailedJoin)
{
    DirectPlayStandIn object;
    standIn = &object;
    DirectPlayLibrary = DirectPlayEntries{CreateStandIn, EnumerateStandIn};
    // Makes opening a session fail, so the join reaches DirectPlay and comes back with a known
    // error.
    object.openResult = DPERR_NOSESSIONS;
    Add("the transport dialog", [] { return Dialog("Network Connection") != nullptr; },
        [] {
            HWND d = Dialog("Network Connection");
            EXPECT_EQ(Entries(d, IDC_PROTOCOL_LIST),
                      (std::vector<std::string>{"Internet UDP Connection", "Stand-in Provider"}));
            Choose(d, IDC_PROTOCOL_LIST, "Stand-in Provider");
            Click(d, IDOK);
        });
    // The session is added only once the lobby is already up, so the next step can pass only if
    // the lobby refreshes its list by itself.
    Add("the lobby", [] { return Lobby() != nullptr; },
        [&] {
            EXPECT_FALSE(UdpInUse());
            DPSESSIONDESC s = {};
            s.dwSize = sizeof s;
            s.dwSession = 0x77;
            strcpy(s.szSessionName, "Ann's Game");
            object.sessions.push_back(s);
        });
    Add("the games list refreshed", [] { return Entries(Lobby(), IDC_LOBBY_GAMES).size() == 1; },
        [] {
            EXPECT_EQ(Entries(Lobby(), IDC_LOBBY_GAMES)[0], "Ann's Game");
            Choose(Lobby(), IDC_LOBBY_GAMES, "Ann's Game");
        });
    Add("the game chosen", [] { return Enabled(Lobby(), IDC_LOBBY_JOIN); }, [] { Click(Lobby(), IDC_LOBBY_JOIN); });
    Add("the failed join", [] { return !boxes.empty(); },
        [] {
            // The code is shown as a signed decimal, so a failing HRESULT prints as a negative
            // number.
            EXPECT_EQ(boxes.back(), "Error: Join Game Error " + std::to_string(int(DPERR_NOSESSIONS)));
            EXPECT_EQ(Joined, 0);
            EXPECT_TRUE(Enabled(Lobby(), IDC_LOBBY_NEW));
            // The chosen session's id stays set after the failed join.
            EXPECT_EQ(LobbySessionId, 0x77u);
            Click(Lobby(), IDCANCEL);
        });
    EXPECT_EQ(RunScripted(), 0);
    // Together with the session id below, this shows that the error came from a real attempt to
    // open the chosen game.
    bool opened = false;
    for (const std::string& c : object.calls) opened |= c == "Open";
    EXPECT_TRUE(opened);
    EXPECT_EQ(object.lastOpen.dwSession, 0x77u);
    DirectPlayLibrary = DirectPlayEntries{nullptr, nullptr};
    standIn = nullptr;
}

TEST(ParseIPAddressWin, NetworkOrder)
{
    uint32_t a = ParseIPAddress("10.0.0.1");
    // Looks at the bytes in memory, because network order puts the first number at the lowest
    // address whatever the machine's own order.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&a);
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[3], 1);
}

}  // namespace
