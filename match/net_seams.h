// What the match simulation reads and calls of the network game: the game
// switch, the collision-ignore count and the state senders. The network
// protocol defines them; until it lands, net_seams.cpp holds inert ones
// (no network game, senders that send nothing).
#ifndef MATCH_NET_SEAMS_H
#define MATCH_NET_SEAMS_H

#include <cstdint>

#include "engine/fixed.h"

struct GameObject;

// Non-zero while a network game is set up or played.
extern uint16_t NetworkGame;
// CollideIgnoreCount and the other measured delays.
#include "shell/net_delay.h"

void SendPeriodicShipMessage(GameObject* skate);
void SendPeriodicBallMessage(GameObject* ball);
// restart: 1 when the skate has just taken the ball.
void SendBallControlMessage(uint32_t skateId, int32_t restart);
void SendScoreMessage();
// A computer skate's ball-action word changed (a grab, shot or knock).
void SendShotMessage(GameObject* skate);

// ---- What the tick, the period reset and the line-up use of the in-game
// network messages. Stand-ins until those exist: the senders record what
// they were given and the queue and server calls are counted. The roster
// (NetPlayers, LocalPlayerNumber), the local player's profile and the UDP
// socket are the network shell's (shell/net_roster.h).
extern uint16_t IsHost;
// The team scores last sent or applied (index TeamIndex).
extern uint16_t AppliedScore[2];
// Start and end messages received in the period's handshakes.
extern uint16_t StartCount;
extern uint16_t EndCount;

// Reads the DirectPlay queue (flag 0 in play).
void ProcessGameQueue(int32_t flag);
// The host's periodic state messages, once per tick.
void PeriodicServer();
void SendCreateBallMessage(uint32_t id);
void SendCreateShipMessage(uint32_t id, uint16_t team, uint16_t kind, const VECTOR* start, int32_t heading,
                           const char* playerFile, const char* skateFile);
void SendNetworkEndMessage();

// What the stand-ins were asked to send and do.
enum { NET_SENT_SHIPS = 8, NET_SENT_NAME_BYTES = 64 };
struct SentShip {
    uint32_t id;
    uint16_t team;
    uint16_t kind;
    VECTOR start;
    int32_t heading;
    char playerFile[NET_SENT_NAME_BYTES];
    char skateFile[NET_SENT_NAME_BYTES];
};
struct NetSeamLog {
    uint32_t ballMessages;
    uint32_t ballId;
    uint32_t shipMessages;
    SentShip ships[NET_SENT_SHIPS];  // the first ones, in order
    uint32_t endMessages;
    uint32_t queueReads;
    uint32_t serverCalls;
};
extern NetSeamLog NetSeamCalls;
void ClearNetSeamLog();

#endif
