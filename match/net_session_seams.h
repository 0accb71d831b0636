// What the game session, the period and the statistics dialog call of the
// network game that nothing defines yet: InitServer's bookkeeping reset, the
// start message, the in-game message handler, the voice queues, the count
// of created objects and the measured delay. The roster, the UDP socket,
// the dialog messages and the set-up queue are the shell's; the handshake
// counters, the end message and the DirectPlay queue the in-game network
// stand-ins' (net_seams.h).
//
// Stand-ins until the in-game network messages and the delay measurement
// exist: a single game never reaches them (NetworkGame 0); they record
// their calls in NetSessionCalls.
#ifndef MATCH_NET_SESSION_SEAMS_H
#define MATCH_NET_SESSION_SEAMS_H

#include <cstdint>

// NetworkDelay, the mean one-way network delay.
#include "shell/net_delay.h"
// Objects made for the period, counted by the create messages.
extern uint16_t CreatedObjectCount;

struct NetSessionCallLog {
    uint32_t initServer;
    uint32_t gameStartMessages;
    uint32_t gameMessages;
};
extern NetSessionCallLog NetSessionCalls;

// The socket's read notification.
enum : uint32_t { WM_NET_MESSAGE = 1224 };

void InitServer();
void SendGameStartMessage(uint32_t clock);
void HandleGameMessage(const uint8_t* datagram, uint32_t length);
// The voice messages' service of the dialogs' timers.
#include "shell/voice.h"

#endif
