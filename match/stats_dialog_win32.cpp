// The statistics dialog (1700) on Windows: filled on opening, its buttons
// (also presses mirrored from peers) set GameState and close it; in a
// network game it serves the set-up and voice queues from a 100 ms timer and
// reads the UDP socket's datagrams while it is open.
#include <windows.h>

#include "engine/log.h"
#include "match/game_edges.h"
#include "match/session.h"
#include "match/replay.h"
#include "shell/game_messages.h"
#include "match/stats.h"
#include "resources/dialog_ids.h"
#include "shell/net_roster.h"
#include "shell/program_links.h"
#include "shell/udp_transport.h"

namespace {

const UINT kMirroredCommand = WM_USER;
const UINT_PTR kNetTimer = 1;

void Command(HWND dialog, int32_t id)
{
    if (StatsDialogCommand(id)) {
        EndDialog(dialog, id);
    } else if (id == IDC_STATS_REPLAY) {
        HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE));
        RunReplayDialog(instance, dialog, StatsPlayersPerTeam);
    }
}

}  // namespace

INT_PTR CALLBACK StatsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    INT_PTR result = 0;
    switch (message) {
    case WM_INITDIALOG: {
        GameSettings* settings = reinterpret_cast<GameSettings*>(lParam);
        LoadStatsIntoDialog(dialog, settings);
        StatsPlayersPerTeam = settings->playersPerTeam;
        if (NetworkGame) {
            SetTimer(dialog, kNetTimer, 100, nullptr);
            if (UdpSocket != UDP_SOCKET_CLOSED) RouteSocketEvents(dialog);
        }
        result = 1;
        break;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(dialog, &paint);
        EndPaint(dialog, &paint);
        break;
    }
    case WM_COMMAND:
        if (HIWORD(wParam) == 0) Command(dialog, LOWORD(wParam));
        break;
    case kMirroredCommand:
        MirroredCommand = 1;
        Command(dialog, LOWORD(wParam));
        break;
    case WM_TIMER:
        ProcessSetupQueue(dialog);
        ServiceVoiceQueues();
        break;
    case WM_NETMESSAGE:
        if (HIWORD(lParam) != 0) {
            LogMessage("error in WM_NETMESSAGE %s\n", SocketErrorText(HIWORD(lParam)));
        } else {
            uint8_t datagram[512];
            NetAddress from;
            uint32_t received = 0;
            if (SocketReceive(&from, datagram, sizeof datagram, &received) != 0 && received > 0)
                HandleSetupMessage(dialog, datagram, received, from.address);
        }
        break;
    case WM_DESTROY:
        if (NetworkGame) KillTimer(dialog, kNetTimer);
        // Later periods read their input in the main window again.
        if (UdpSocket != UDP_SOCKET_CLOSED) RouteSocketEvents(MainWindow);
        break;
    default:
        break;
    }
    MirroredCommand = 0;
    return result;
}

namespace {

void Run(void* instance, void* owner, GameSettings* settings)
{
    DialogBoxParamA(static_cast<HINSTANCE>(instance), MAKEINTRESOURCEA(IDD_STATS), static_cast<HWND>(owner),
                    StatsDialogProc, reinterpret_cast<LPARAM>(settings));
}

}  // namespace

void (*RunStatsDialog)(void*, void*, GameSettings*) = Run;
