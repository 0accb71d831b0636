// zxnet: a sandbox peer of the UDP transport. The host waits for the other
// machines, the joiners reach each other through the host's relay; each
// prints the roster as it grows and, once the host has started, the sorted
// "player N name" lines. Then every machine sends its reliable dialog
// messages (texts for an edit of its own hidden dialog), waits until its
// peers are quiet and prints what the transport did.
//
//   zxnet DATADIR host PLAYER [--players N] [--messages N] [--timeout S] [--log FILE]
//   zxnet DATADIR join ADDRESS PLAYER [--players N] [--messages N] [--timeout S] [--log FILE]
#include <winsock.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/log.h"
#include "shell/game_messages.h"
#include "match/player_file.h"
#include "match/session.h"
#include "shell/dialog_seams.h"
#include "shell/net_message.h"
#include "shell/net_roster.h"
#include "shell/program_links.h"
#include "shell/udp_transport.h"

namespace {

enum { EDIT_CONTROL = 101, PUMP_TIMER = 1, QUIET_MS = 10000 };
enum Phase { LOBBY, MESSAGES, LINGER, FINISHED };

struct Options {
    bool host = false;
    uint32_t address = 0;
    const char* player = nullptr;
    uint32_t players = 3;
    uint32_t messages = 5;
    uint32_t timeoutMs = 120000;
    const char* log = nullptr;
};

Options Opt;
Phase CurrentPhase = LOBBY;
HWND Dialog = nullptr;
uint32_t Received = 0;  // dialog texts set on our edit
uint32_t LastDatagram = 0;
uint32_t Started = 0;
uint16_t Printed[NET_PLAYER_SLOTS];
int ExitCode = 0;
uintptr_t (*RealSendItem)(void*, uint32_t, uint32_t, uintptr_t, uintptr_t) = nullptr;

// Counts the texts the set-up handler puts into our edit, then sets them.
uintptr_t CountingSendItem(void* dialog, uint32_t control, uint32_t message, uintptr_t w, uintptr_t l)
{
    if (control == EDIT_CONTROL && message == DLG_WM_SETTEXT) ++Received;
    return RealSendItem(dialog, control, message, w, l);
}

int Usage()
{
    fprintf(stderr,
            "usage: zxnet DATADIR host PLAYER [--players N] [--messages N] [--timeout S] [--log FILE]\n"
            "       zxnet DATADIR join ADDRESS PLAYER [--players N] [--messages N] [--timeout S] [--log FILE]\n");
    return 2;
}

bool Number(const char* text, uint32_t low, uint32_t high, uint32_t* out)
{
    char* end = nullptr;
    unsigned long v = strtoul(text, &end, 10);
    if (!text[0] || *end || v < low || v > high) return false;
    *out = uint32_t(v);
    return true;
}

uint32_t CompleteSlots()
{
    uint32_t n = 0;
    for (const NetPlayer& s : NetPlayers)
        if (s.kind != NET_SLOT_FREE && s.recordFlags == RECORD_COMPLETE) ++n;
    return n;
}

void PrintGrowth()
{
    for (int i = 0; i < NET_PLAYER_SLOTS; ++i) {
        const NetPlayer& s = NetPlayers[i];
        if (s.kind != NET_SLOT_FREE && s.recordFlags == RECORD_COMPLETE && !Printed[i]) {
            Printed[i] = 1;
            printf("roster %u %s\n", unsigned(CompleteSlots()), s.name);
            fflush(stdout);
        }
    }
}

void PrintCounts(const char* how)
{
    printf("%s: sent %u acknowledged %u resent %u filtered %u given up %u received %u records left %u\n", how,
           unsigned(UdpStats.reliableSent), unsigned(UdpStats.acknowledged), unsigned(UdpStats.resent),
           unsigned(SetupFiltered), unsigned(UdpStats.givenUp), unsigned(Received), unsigned(ResendRecordCount()));
    fflush(stdout);
}

// The roster is complete: sort it, print it and send our messages.
void BeginMessages()
{
    SortNetworkPlayers();
    for (const NetPlayer& s : NetPlayers)
        if (s.kind != NET_SLOT_FREE) printf("player %u %s\n", unsigned(s.playerNumber), s.name);
    fflush(stdout);
    int a, b;
    if (FindEqualNetPlayers(&a, &b)) printf("warning: players %d and %d have the same name\n", a, b);
    NetworkGame = 1;
    for (uint32_t k = 1; k <= Opt.messages; ++k) {
        char text[NET_DIALOG_TEXT_BYTES];
        snprintf(text, sizeof text, "%.12s %u", LocalPlayerRecord.displayName, unsigned(k));
        SendDialogMessageEx(EDIT_CONTROL, DLG_WM_USER + 3, 0, 0, text);
    }
    CurrentPhase = MESSAGES;
}

void Step()
{
    uint32_t now = MatchClock();
    ProcessSetupQueue(Dialog);
    PrintGrowth();
    if (now - Started > Opt.timeoutMs) {
        PrintCounts("timed out");
        ExitCode = 1;
        CurrentPhase = FINISHED;
        PostQuitMessage(1);
        return;
    }
    switch (CurrentPhase) {
    case LOBBY:
        if (CompleteSlots() < Opt.players) break;
        if (Opt.host) {
            SendStartMessaage();
            BeginMessages();
        } else if (StartReceived) {
            BeginMessages();
        }
        break;
    case MESSAGES:
        if (Received >= (Opt.players - 1) * Opt.messages && ResendRecordCount() == 0) CurrentPhase = LINGER;
        break;
    case LINGER:
        // Peers whose acknowledgements we have not had keep resending to
        // us; we stay while they do.
        if (now - LastDatagram >= QUIET_MS) {
            PrintCounts("done");
            ExitCode = Received == (Opt.players - 1) * Opt.messages && UdpStats.givenUp == 0 ? 0 : 1;
            CurrentPhase = FINISHED;
            PostQuitMessage(0);
        }
        break;
    case FINISHED: break;
    }
}

void ReadDatagrams()
{
    uint8_t buffer[UDP_DATAGRAM_BYTES];
    NetAddress from{};
    uint32_t length = 0;
    while (SocketReceive(&from, buffer, sizeof buffer, &length)) {
        LastDatagram = MatchClock();
        uint32_t sender = from.address;
        if (CurrentPhase == LOBBY) {
            // The host's lobby takes every machine a datagram comes from and
            // sends a newcomer its own records.
            if (Opt.host && !NetAddressInRoster(sender) && AddNetworkPlayer(sender))
                SendRemotePlayerMessage(&LocalPlayerRecord, LocalPlayerNumber);
        } else if (!NetAddressInRoster(sender)) {
            continue;  // after the lobby only the roster's machines count
        }
        HandleSetupMessage(Dialog, buffer, length, sender);
    }
}

LRESULT CALLBACK PeerWindow(HWND window, UINT message, WPARAM w, LPARAM l)
{
    switch (message) {
    case WM_NETMESSAGE: ReadDatagrams(); return 0;
    case WM_TIMER: Step(); return 0;
    }
    return DefWindowProcA(window, message, w, l);
}

INT_PTR CALLBACK PeerDialog(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// A hidden dialog with one edit, from a template in memory.
HWND MakeDialog()
{
    static WORD t[64];
    int i = 0;
    auto dword = [&](DWORD v) {
        t[i++] = WORD(v);
        t[i++] = WORD(v >> 16);
    };
    dword(WS_POPUP);
    dword(0);
    t[i++] = 1;
    t[i++] = 0, t[i++] = 0, t[i++] = 100, t[i++] = 30;
    t[i++] = 0, t[i++] = 0, t[i++] = 0;
    if (i % 2) t[i++] = 0;
    dword(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL);
    dword(0);
    t[i++] = 2, t[i++] = 2, t[i++] = 90, t[i++] = 12, t[i++] = EDIT_CONTROL;
    t[i++] = 0xFFFF, t[i++] = 0x0081, t[i++] = 0, t[i++] = 0;
    return CreateDialogIndirectParamA(GetModuleHandleA(nullptr), reinterpret_cast<LPCDLGTEMPLATEA>(t), nullptr,
                                      PeerDialog, 0);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) return Usage();
    int a = 3;
    if (strcmp(argv[2], "host") == 0) {
        Opt.host = true;
        Opt.player = argv[a++];
    } else if (strcmp(argv[2], "join") == 0 && argc >= 5) {
        Opt.address = inet_addr(argv[a++]);
        if (Opt.address == INADDR_NONE || Opt.address == 0) {
            fprintf(stderr, "zxnet: %s is not an IPv4 address\n", argv[3]);
            return 2;
        }
        Opt.player = argv[a++];
    } else {
        return Usage();
    }
    for (; a < argc; a += 2) {
        if (a + 1 >= argc) return Usage();
        uint32_t seconds = 0;
        if (strcmp(argv[a], "--players") == 0 && Number(argv[a + 1], 2, NET_PLAYER_SLOTS, &Opt.players)) continue;
        if (strcmp(argv[a], "--messages") == 0 && Number(argv[a + 1], 0, 1000, &Opt.messages)) continue;
        if (strcmp(argv[a], "--timeout") == 0 && Number(argv[a + 1], 1, 3600, &seconds)) {
            Opt.timeoutMs = seconds * 1000;
            continue;
        }
        if (strcmp(argv[a], "--log") == 0) {
            Opt.log = argv[a + 1];
            continue;
        }
        return Usage();
    }
    if (Opt.log && !OpenDebugLog(Opt.log)) fprintf(stderr, "zxnet: cannot write %s\n", Opt.log);
    SetDebugLevel(4 | 16 | 512 | 16384);
    if (!SetCurrentDirectoryA(argv[1])) {
        fprintf(stderr, "zxnet: no data folder %s\n", argv[1]);
        return 1;
    }
    if (!LoadPlayerFile(Opt.player, PLAYER_LOCAL_HUMAN, &LocalPlayerRecord)) {
        fprintf(stderr, "zxnet: cannot read the player %s\n", Opt.player);
        return 1;
    }

    WNDCLASSA c = {};
    c.lpfnWndProc = PeerWindow;
    c.hInstance = GetModuleHandleA(nullptr);
    c.lpszClassName = "ZxNetPeer";
    RegisterClassA(&c);
    HWND window = CreateWindowA("ZxNetPeer", "zxnet", 0, 0, 0, 10, 10, nullptr, nullptr, c.hInstance, nullptr);
    Dialog = MakeDialog();
    if (!window || !Dialog) {
        fprintf(stderr, "zxnet: cannot make its windows\n");
        return 1;
    }
    RealSendItem = SetupDialogCalls.sendItem;
    SetupDialogCalls.sendItem = CountingSendItem;

    ClearSetupDuplicateTables();
    InitNetPlayers();
    if (!InitSockets(window, WM_NETMESSAGE, FD_READ)) {
        fprintf(stderr, "zxnet: cannot open the UDP port %d\n", NET_PORT);
        return 1;
    }
    Hosting = Opt.host ? 1 : 0;
    JoinedAddress = Opt.address;
    AddNetworkPlayer(0);
    if (!Opt.host) {
        AddNetworkPlayer(Opt.address);
        SendRemotePlayerMessage(&LocalPlayerRecord, LocalPlayerNumber);
    }
    printf("%s as %s\n", Opt.host ? "hosting" : "joining", LocalPlayerRecord.displayName);
    fflush(stdout);
    Started = LastDatagram = MatchClock();
    SetTimer(window, PUMP_TIMER, 100, nullptr);
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    ShutdownSockets();
    FreeNetPlayers();
    CloseDebugLog();
    return ExitCode;
}
