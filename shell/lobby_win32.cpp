// The lobby's dialogs on Windows: the transport choice (10800), the games
// and players (10000) and the host's address (2800). They serve the network
// from a 100 ms timer and, under UDP, read one datagram per WM_NETMESSAGE.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "engine/log.h"
#include "match/game_edges.h"
#include "shell/directplay.h"
#include "shell/game_messages.h"
#include "shell/lobby.h"
#include "shell/net_roster.h"
#include "shell/program_links.h"
#include "shell/voice.h"

namespace {

HINSTANCE LobbyInstance = nullptr;
bool LobbyTimer = false;
// Item data that marks the UDP row in the protocol list. The provider rows hold pointers to
// NetGuid copies there, so code that reads the data must test for this value before using it as a
// pointer.
const LPARAM UDP_ENTRY = -1;

void ErrorBox(const char* text) { GameMessageBox(nullptr, text, "Error", BOX_OK); }

void Enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }

LRESULT ListMessage(HWND dialog, int id, UINT message, WPARAM w = 0, LPARAM l = 0)
{
    return SendDlgItemMessageA(dialog, id, message, w, l);
}

// The text of a list entry, when it fits.
bool EntryText(HWND dialog, int id, int index, char* out, size_t size)
{
    // LB_GETTEXTLEN leaves out the closing zero, so an equal length is refused as well: 127
    // characters fit a buffer of 128 bytes, 128 do not.
    LRESULT n = ListMessage(dialog, id, LB_GETTEXTLEN, WPARAM(index));
    if (n == LB_ERR || size_t(n) >= size) return false;
    ListMessage(dialog, id, LB_GETTEXT, WPARAM(index), LPARAM(out));
    return true;
}

// Selects the entry with exactly this text; its index, or -1.
int SelectEntry(HWND dialog, int id, const char* text)
{
    // Starting from -1 searches the whole list. The match covers the full string but ignores
    // letter case, and when nothing is found the current selection stays as it was.
    LRESULT i = ListMessage(dialog, id, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(text));
    if (i == LB_ERR) return -1;
    ListMessage(dialog, id, LB_SETCURSEL, WPARAM(i));
    return int(i);
}

void Instruction(HWND dialog, UINT string)
{
    // Starts empty, so a string that cannot be loaded clears the instruction instead of showing
    // stray bytes.
    char text[256] = "";
    LoadStringA(LobbyInstance, string, text, sizeof text);
    SetDlgItemTextA(dialog, IDC_LOBBY_TEXT, text);
}

// out must hold LOBBY_NAME_BYTES. At most 127 bytes are copied over the zeroed buffer, so a longer
// name is cut and the result still ends in a zero. text must not point into out, which is cleared
// first.
void CopyName(char* out, const char* text)
{
    std::memset(out, 0, LOBBY_NAME_BYTES);
    std::memcpy(out, text, strnlen(text, LOBBY_NAME_BYTES - 1));
}

int AddProviderToList(const NetGuid* provider, const char* name, void* list)
{
    HWND l = static_cast<HWND>(list);
    LRESULT i = SendMessageA(l, LB_ADDSTRING, 0, LPARAM(name));
    if (i == LB_ERR || i == LB_ERRSPACE) return 1;
    // The row owns this copy through its item data until FreeProviderCopies deletes it. It is made
    // only after the row exists, so a failed add leaks nothing.
    NetGuid* copy = new NetGuid(*provider);
    SendMessageA(l, LB_SETITEMDATA, WPARAM(i), LPARAM(copy));
    return 1;
}

// The session id is kept as the row's item data, where ListGames and ClickJoinGame read it back.
int AddSessionToList(uint32_t sessionId, const char* name, void* list)
{
    HWND l = static_cast<HWND>(list);
    LRESULT i = SendMessageA(l, LB_ADDSTRING, 0, LPARAM(name));
    if (i != LB_ERR && i != LB_ERRSPACE) SendMessageA(l, LB_SETITEMDATA, WPARAM(i), LPARAM(sessionId));
    return 1;
}

int AddPlayerToList(uint32_t id, const char* friendlyName, const char*, uint32_t, void* list)
{
    HWND l = static_cast<HWND>(list);
    LRESULT i = SendMessageA(l, LB_ADDSTRING, 0, LPARAM(friendlyName));
    if (i != LB_ERR && i != LB_ERRSPACE) SendMessageA(l, LB_SETITEMDATA, WPARAM(i), LPARAM(id));
    return 1;
}

// Ends with the typed address as the dialog's result; Cancel and text that is not an address both
// give 0.
INT_PTR CALLBACK IPAddressDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        SetFocus(GetDlgItem(dialog, IDC_IP_ADDRESS));
        // FALSE keeps the focus set above; TRUE would let Windows move it to the default control.
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            char text[IP_ADDRESS_CHARS + 1] = "";
            GetDlgItemTextA(dialog, IDC_IP_ADDRESS, text, sizeof text);
            EndDialog(dialog, INT_PTR(ParseIPAddress(text)));
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        break;
    // Nothing is drawn, but the pair must still run: it validates the update region, and without
    // that Windows would keep sending WM_PAINT.
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(dialog, &paint);
        EndPaint(dialog, &paint);
        return TRUE;
    }
    }
    return FALSE;
}

uint32_t AskIPAddress(HWND parent)
{
    return uint32_t(DialogBoxParamA(LobbyInstance, MAKEINTRESOURCEA(IDD_IP_ADDRESS), parent, IPAddressDialogProc, 0));
}

void FreeProviderCopies(HWND dialog)
{
    LRESULT n = ListMessage(dialog, IDC_PROTOCOL_LIST, LB_GETCOUNT);
    for (LRESULT i = 0; i < n && n != LB_ERR; ++i) {
        LRESULT data = ListMessage(dialog, IDC_PROTOCOL_LIST, LB_GETITEMDATA, WPARAM(i));
        // The UDP marker, a failed read and a cleared row are not pointers, so they are passed
        // over.
        if (data != UDP_ENTRY && data != LB_ERR && data != 0) delete reinterpret_cast<NetGuid*>(data);
        // Cleared after the delete, so a second pass over the list would not free the same copy
        // again.
        ListMessage(dialog, IDC_PROTOCOL_LIST, LB_SETITEMDATA, WPARAM(i), 0);
    }
}

// Ends with 1 only when the chosen transport has started. If starting it fails, the box shows why
// and the dialog stays open for another choice.
INT_PTR CALLBACK ChooseProtocolDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: {
        HWND list = GetDlgItem(dialog, IDC_PROTOCOL_LIST);
        DPEnumerateProviders(AddProviderToList, list);
        LRESULT i = SendMessageA(list, LB_ADDSTRING, 0, LPARAM("Internet UDP Connection"));
        SendMessageA(list, LB_SETITEMDATA, WPARAM(i), UDP_ENTRY);
        SendMessageA(list, LB_SETCURSEL, 0, 0);
        SetFocus(list);
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            LRESULT i = ListMessage(dialog, IDC_PROTOCOL_LIST, LB_GETCURSEL);
            if (i == LB_ERR) return TRUE;
            LRESULT data = ListMessage(dialog, IDC_PROTOCOL_LIST, LB_GETITEMDATA, WPARAM(i));
            // Must come before the cast below, because the UDP row's data is a marker and not a
            // NetGuid.
            if (data == UDP_ENTRY) {
                // The socket reports to LobbyWindow, so ChooseGameDialogProc stores that handle
                // before it opens this dialog.
                if (!InitSockets(LobbyWindow, WM_NETMESSAGE, NET_FD_READ)) {
                    ErrorBox(SocketErrorText(SocketStartError));
                    return TRUE;  // another choice, or Cancel
                }
            } else {
                uint32_t result = DPCreate(reinterpret_cast<const NetGuid*>(data));
                if (result != DP_RESULT_OK) {
                    ErrorBox(DPErrorText(result));
                    return TRUE;
                }
            }
            EndDialog(dialog, 1);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        break;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(dialog, &paint);
        EndPaint(dialog, &paint);
        return TRUE;
    }
    case WM_DESTROY:
        // The list box still exists at WM_DESTROY, since a parent gets this message before its
        // children are destroyed, so the item data can still be read.
        FreeProviderCopies(dialog);
        break;
    }
    return FALSE;
}

// Rebuilds the lists from the transport's present state. Resetting a list drops its selection, so
// the chosen game is remembered by name in SelectedGameName and selected again afterwards. Runs
// after each completed click on New, Join or Leave and from the lobby's timer.
void ListGames(HWND dialog)
{
    LogLevelMessage(64, "ListGames\n");
    if (!UdpInUse()) {
        // Inside a DirectPlay game only the players are refreshed; the list of games keeps its
        // rows and selection.
        if (Hosting || Joined) {
            ListMessage(dialog, IDC_LOBBY_PLAYERS, LB_RESETCONTENT);
            DPEnumPlayers(LobbySessionId, AddPlayerToList, GetDlgItem(dialog, IDC_LOBBY_PLAYERS), DP_ENUM_ROSTER);
            return;
        }
        ListMessage(dialog, IDC_LOBBY_GAMES, LB_RESETCONTENT);
        DPEnumSessions(LOBBY_SESSION_WAIT_MS, AddSessionToList, GetDlgItem(dialog, IDC_LOBBY_GAMES));
        if (!SelectedGameName[0]) {
            ListMessage(dialog, IDC_LOBBY_PLAYERS, LB_RESETCONTENT);
            return;
        }
        int i = SelectEntry(dialog, IDC_LOBBY_GAMES, SelectedGameName);
        if (i < 0) {
            // The chosen game is no longer offered, so its name is forgotten and the next refresh
            // starts without a choice.
            SelectedGameName[0] = 0;
            return;
        }
        // The id is read again from the new row, so the players shown belong to the session as it
        // was just listed.
        LobbySessionId = uint32_t(ListMessage(dialog, IDC_LOBBY_GAMES, LB_GETITEMDATA, WPARAM(i)));
        ListMessage(dialog, IDC_LOBBY_PLAYERS, LB_RESETCONTENT);
        DPEnumPlayers(LobbySessionId, AddPlayerToList, GetDlgItem(dialog, IDC_LOBBY_PLAYERS), DP_ENUM_ROSTER);
        return;
    }
    ListMessage(dialog, IDC_LOBBY_GAMES, LB_RESETCONTENT);
    // Under UDP no games are searched for. This fixed row is what the player selects before Join,
    // which then asks for the address.
    ListMessage(dialog, IDC_LOBBY_GAMES, LB_ADDSTRING, 0, LPARAM("Specify an IP Address."));
    if (!Hosting && !Joined) {
        if (SelectedGameName[0] && SelectEntry(dialog, IDC_LOBBY_GAMES, SelectedGameName) < 0) SelectedGameName[0] = 0;
        ListMessage(dialog, IDC_LOBBY_PLAYERS, LB_RESETCONTENT);
        return;
    }
    if (Hosting) {
        char name[LOBBY_NAME_BYTES];
        LobbyGameName(LocalPlayerRecord.displayName, name, sizeof name);
        // The right side of || runs only when the name is not in the list yet, so an existing row
        // is selected and not doubled.
        SelectEntry(dialog, IDC_LOBBY_GAMES, name) >= 0 ||
            ListMessage(dialog, IDC_LOBBY_GAMES, LB_ADDSTRING, 0, LPARAM(name));
    }
    if (SelectEntry(dialog, IDC_LOBBY_GAMES, SelectedGameName) < 0) {
        SelectedGameName[0] = 0;
        return;
    }
    ListMessage(dialog, IDC_LOBBY_PLAYERS, LB_RESETCONTENT);
    for (const NetPlayer& slot : NetPlayers)
        if (slot.kind != NET_SLOT_FREE) ListMessage(dialog, IDC_LOBBY_PLAYERS, LB_ADDSTRING, 0, LPARAM(slot.name));
}

// Needs a session that has been created or joined. On failure it only logs, and both ids keep
// their former values.
void CreateLocalDirectPlayPlayer()
{
    uint32_t id = 0;
    uint32_t result = DPCreatePlayer(&id, LocalPlayerRecord.displayName, LocalPlayerRecord.fileName);
    if (result != DP_RESULT_OK) {
        LogMessage("CreatePlayer Error in the lobby\n");
        LogMessage("%s\n", DPErrorText(result));
        return;
    }
    LocalDirectPlayId = id;
    LocalPlayerNumber = id;
}

void ClickNewGame(HWND dialog)
{
    LogLevelMessage(64, "ClickNewGame\n");
    if (Hosting || Joined) return;
    char name[LOBBY_NAME_BYTES];
    LobbyGameName(LocalPlayerRecord.displayName, name, sizeof name);
    // Stays 0 under UDP, where there is no session to create, so the error box below can appear
    // only for DirectPlay.
    uint32_t result = 0;
    if (UdpInUse()) {
        AddNetworkPlayer(0);
    } else {
        result = DPCreateSession(name);
    }
    if (result != 0) {
        char text[64];
        snprintf(text, sizeof text, "New Game Error %d", int(result));
        ErrorBox(text);
        return;
    }
    // Set only after the session exists, so a failed attempt leaves the flags and buttons as they
    // were.
    Hosting = 1;
    JoinedAddress = 0;
    Enable(dialog, IDOK, true);
    Enable(dialog, IDC_LOBBY_LEAVE, true);
    Enable(dialog, IDC_LOBBY_NEW, false);
    Enable(dialog, IDC_LOBBY_JOIN, false);
    LRESULT i = ListMessage(dialog, IDC_LOBBY_GAMES, LB_ADDSTRING, 0, LPARAM(name));
    char text[LOBBY_NAME_BYTES] = "";
    // Testing for i >= 0 covers both LB_ERR (-1) and LB_ERRSPACE (-2).
    if (i >= 0 && EntryText(dialog, IDC_LOBBY_GAMES, int(i), text, sizeof text)) CopyName(SelectedGameName, text);
    SelectEntry(dialog, IDC_LOBBY_GAMES, SelectedGameName);
    Instruction(dialog, IDS_LOBBY_BEGIN);
    // Comes before ListGames, which enumerates the session's players for the list.
    if (!UdpInUse()) CreateLocalDirectPlayPlayer();
    ListGames(dialog);
}

void ClickJoinGame(HWND dialog)
{
    LogLevelMessage(64, "ClickJoinGame\n");
    if (Hosting || Joined) return;
    LRESULT i = ListMessage(dialog, IDC_LOBBY_GAMES, LB_GETCURSEL);
    char text[LOBBY_NAME_BYTES] = "";
    if (i == LB_ERR || !EntryText(dialog, IDC_LOBBY_GAMES, int(i), text, sizeof text)) {
        ErrorBox("No game to join");
        return;
    }
    // Set before the join is known to work; both failure paths put it back to 0. The address
    // dialog runs its own message loop, so timer and network messages handled meanwhile already
    // find it set.
    Joined = 1;
    CopyName(SelectedGameName, text);
    Enable(dialog, IDOK, true);
    Enable(dialog, IDC_LOBBY_NEW, false);
    Enable(dialog, IDC_LOBBY_JOIN, false);
    if (!UdpInUse()) {
        LobbySessionId = uint32_t(ListMessage(dialog, IDC_LOBBY_GAMES, LB_GETITEMDATA, WPARAM(i)));
        uint32_t result = DPJoinSession(LobbySessionId);
        if (result != DP_RESULT_OK) {
            Enable(dialog, IDC_LOBBY_NEW, true);
            Joined = 0;
            char box[64];
            snprintf(box, sizeof box, "Join Game Error %d", int(result));
            ErrorBox(box);
            return;
        }
        Enable(dialog, IDOK, false);
        Enable(dialog, IDC_LOBBY_LEAVE, true);
        CreateLocalDirectPlayPlayer();
        ListGames(dialog);
        return;
    }
    uint32_t address = AskIPAddress(dialog);
    if (address == 0) {
        // Cancelled or not an address: back to where the join started.
        Joined = 0;
        Enable(dialog, IDOK, false);
        Enable(dialog, IDC_LOBBY_NEW, true);
        Enable(dialog, IDC_LOBBY_JOIN, true);
        ErrorBox("Not a valid address");
        return;
    }
    AddNetworkPlayer(0);
    AddNetworkPlayer(address);
    // Kept only once an address has been accepted; leaving the game puts it back to 0.
    JoinedAddress = address;
    // UDP can lose a datagram, so the player's record goes out twice.
    for (int twice = 0; twice < 2; ++twice) SendRemotePlayerMessage(&LocalPlayerRecord, LocalPlayerNumber);
    Enable(dialog, IDOK, false);
    Enable(dialog, IDC_LOBBY_NEW, false);
    Enable(dialog, IDC_LOBBY_JOIN, false);
    Enable(dialog, IDC_LOBBY_LEAVE, true);
    ListGames(dialog);
}

void ClickLeaveGame(HWND dialog)
{
    LogLevelMessage(64, "ClickLeaveGame\n");
    if (!Hosting && !Joined) return;
    if (UdpInUse()) {
        // What is still owed to the peers goes with them.
        for (const NetPlayer& slot : NetPlayers)
            if (slot.kind == NET_SLOT_REMOTE) DropSocketResends(slot.peer.address);
        // Has to follow the loop, which still needs the slots' kinds and addresses.
        FreeNetPlayers();
    } else {
        DPCloseSession();
    }
    Hosting = Joined = 0;
    JoinedAddress = 0;
    Enable(dialog, IDOK, false);
    // Join stays off until SelChangeGames sees a game selected again.
    Enable(dialog, IDC_LOBBY_JOIN, false);
    Enable(dialog, IDC_LOBBY_LEAVE, false);
    Enable(dialog, IDC_LOBBY_NEW, true);
    Instruction(dialog, IDS_LOBBY_AGAIN);
    // Cleared before ListGames, which would otherwise look for the game just left and select it
    // again.
    SelectedGameName[0] = 0;
    ListMessage(dialog, IDC_LOBBY_GAMES, LB_SETCURSEL, WPARAM(-1));
    ListGames(dialog);
}

void SelChangeGames(HWND dialog)
{
    LogLevelMessage(64, "SelChangeGames\n");
    if (!Hosting && !Joined) {
        LRESULT i = ListMessage(dialog, IDC_LOBBY_GAMES, LB_GETCURSEL);
        char text[LOBBY_NAME_BYTES] = "";
        if (i != LB_ERR && EntryText(dialog, IDC_LOBBY_GAMES, int(i), text, sizeof text)) {
            CopyName(SelectedGameName, text);
            Enable(dialog, IDC_LOBBY_JOIN, true);
        }
        return;
    }
    // Inside a game a click on another row is undone. LB_SETCURSEL sends no LBN_SELCHANGE, so this
    // does not call itself again.
    SelectEntry(dialog, IDC_LOBBY_GAMES, SelectedGameName);
}

// Host only. The start message goes out while the lobby is still open; closing it then runs the
// WM_DESTROY work. A joiner's lobby closes from its timer once StartReceived is set.
void Begin(HWND dialog)
{
    if (!Hosting) return;
    char text[256];
    if (!RosterReadyToBegin(text, sizeof text)) {
        ErrorBox(text);
        return;
    }
    SendStartMessaage();
    EndDialog(dialog, 1);
}

void NetMessage(HWND dialog, LPARAM lParam)
{
    LogLevelMessage(32, "ChooseGame WM_NETMESSAGE\n");
    if (WSAGETSELECTERROR(lParam)) {
        LogMessage("Error in WM_NETMESSAGE %s\n", SocketErrorText(WSAGETSELECTERROR(lParam)));
        return;
    }
    uint8_t datagram[UDP_RECEIVE_BYTES];
    NetAddress from = {};
    uint32_t received = 0;
    if (!SocketReceive(&from, datagram, sizeof datagram, &received) || received == 0) return;
    // Tested after the read, so a datagram that comes outside a game is taken off the socket and
    // does not stay queued.
    if (!Hosting && !Joined) {
        LogLevelMessage(32, "Datagram from %x outside a game dropped\n", unsigned(from.address));
        return;
    }
    // The sender is offered to the roster before its message is handled. When AddNetworkPlayer
    // returns nonzero, this machine answers with its own record.
    if (AddNetworkPlayer(from.address)) SendRemotePlayerMessage(&LocalPlayerRecord, LocalPlayerNumber);
    HandleSetupMessage(dialog, datagram, received, from.address);
}

INT_PTR CALLBACK ChooseGameDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        LogLevelMessage(64, "WM_INITDIALOG\n");
        // Stored before the protocol dialog opens, because InitSockets there hands this handle to
        // the socket.
        LobbyWindow = dialog;
        LobbyTimer = false;
        // Cancel gives 0 and a dialog that cannot be shown gives -1; either one ends the lobby
        // before its timer is started.
        if (DialogBoxParamA(LobbyInstance, MAKEINTRESOURCEA(IDD_CHOOSE_PROTOCOL), dialog, ChooseProtocolDialogProc, 0) !=
            1) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        ClearVoiceSlots();
        ClearSetupDuplicateTables();
        NextVoiceId = 0;
        InitNetPlayers();
        Enable(dialog, IDC_LOBBY_LEAVE, false);
        Enable(dialog, IDOK, false);
        Enable(dialog, IDC_LOBBY_JOIN, false);
        Hosting = Joined = StartReceived = RosterListed = 0;
        JoinedAddress = 0;
        SelectedGameName[0] = 0;
        // Dated back so that the first timer message refreshes the lists: opened at 50000 this is
        // 47999, and 100 ms later the difference is 2101, above 2000.
        LastListTime = GetTickCount() - LOBBY_LIST_MS - 1;
        LobbyTimer = SetTimer(dialog, LOBBY_TIMER, LOBBY_TIMER_MS, nullptr) != 0;
        return TRUE;
    case WM_TIMER:
        LogLevelMessage(64, "WM_TIMER\n");
        ProcessSetupQueue(dialog);
        ServiceVoiceQueues();
        // The unsigned difference stays right when the tick count wraps past zero.
        if (GetTickCount() - LastListTime > LOBBY_LIST_MS) {
            LastListTime = GetTickCount();
            ListGames(dialog);
        }
        if (Joined && StartReceived) EndDialog(dialog, 1);
        return TRUE;
    case WM_NETMESSAGE:
        NetMessage(dialog, lParam);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_LOBBY_NEW: ClickNewGame(dialog); return TRUE;
        case IDC_LOBBY_JOIN: ClickJoinGame(dialog); return TRUE;
        case IDC_LOBBY_LEAVE: ClickLeaveGame(dialog); return TRUE;
        case IDC_LOBBY_GAMES:
            if (HIWORD(wParam) == LBN_SELCHANGE) SelChangeGames(dialog);
            return TRUE;
        case IDOK: Begin(dialog); return TRUE;
        case IDCANCEL:
            // Cleared before the dialog ends, so WM_DESTROY neither lists the roster nor sends a
            // record over the transport shut down here.
            Hosting = Joined = 0;
            if (UdpInUse()) ShutdownSockets();
            else DPRelease();
            EndDialog(dialog, 0);
            return TRUE;
        }
        break;
    case WM_DESTROY:
        LogLevelMessage(64, "WM_DESTROY\n");
        if (Hosting || Joined) {
            // RosterListed keeps the DirectPlay roster from being enumerated a second time.
            if (!UdpInUse() && !RosterListed) {
                EnumNetPlayers(LobbySessionId);
                RosterListed = 1;
            }
            SendRemotePlayerMessage(&LocalPlayerRecord, LocalPlayerNumber);
        }
        if (LobbyTimer) KillTimer(dialog, LOBBY_TIMER);
        LobbyTimer = false;
        // The lobby's flag becomes the match's: PeriodicServer sends the clock only where IsHost
        // is set.
        IsHost = Hosting;
        if (UdpInUse()) SortNetworkPlayers();
        LobbyWindow = nullptr;
        break;
    }
    return FALSE;
}

}  // namespace

uint16_t RunLobbyDialog(void* instance, void* owner)
{
    LobbyInstance = static_cast<HINSTANCE>(instance ? instance : GetModuleHandleA(nullptr));
    INT_PTR result = DialogBoxParamA(LobbyInstance, MAKEINTRESOURCEA(IDD_CHOOSE_GAME), static_cast<HWND>(owner),
                                     ChooseGameDialogProc, 0);
    // Cancel (0) and a dialog that could not be made (-1) both count as no game.
    return result == 1 ? 1 : 0;
}
