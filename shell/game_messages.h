// The in-game network messages: during a network match every machine
// simulates the whole world, but each object is driven by the machine whose
// player number owns its id (n x 1000 to n x 1000 + 999). PeriodicServer
// sends, once a tick, the state of the objects this machine drives, hands
// the ball over, and (on the host) the clock; HandleGameMessage applies what
// the peers send, and creation messages make the host's objects on the
// clients. The start and end handshakes that use them are the period's.
#ifndef SHELL_GAME_MESSAGES_H
#define SHELL_GAME_MESSAGES_H

#include <cstdint>

#include "engine/fixed.h"
#include "shell/net_delay.h"
#include "shell/net_message.h"
#include "shell/net_roster.h"
#include "shell/udp_transport.h"
#include "shell/voice.h"

struct GameObject;

enum {
    CREATED_ID_RING = 32,     // recent ids made from create messages
    BULLET_TABLE_ENTRIES = 64,// recent {sender, number} of bullet messages
    PERIODIC_SEND_TICKS = 20, // a local object's state goes out after more ticks than this
    BALL_REANNOUNCE_MASK = 31,// a holder re-announces on every 32nd tick of possession
    CLOCK_SEND_MASK = 31,     // the host's clock on ServerTicks 31, 63, 95, ...
};

// Non-zero while a network game is set up or played.
extern uint16_t NetworkGame;
extern uint16_t IsHost;          // this machine hosts the game (the lobby's Hosting)
extern uint32_t ServerTicks;     // ticks served by PeriodicServer
extern uint32_t BallControlAge;  // ticks since the ball's controller last changed
// Ship and ball objects made from create messages in this period (the host
// counts its own); cleared with the period's objects.
extern uint16_t CreatedObjectCount;
extern uint16_t BallCreated;
// Ids made from create messages in this period, newest last: a ring, so
// that a resent create is known by its id.
extern uint32_t CreatedShipIds[CREATED_ID_RING];
extern uint16_t StartCount;  // start messages handled (reset by the period)
extern uint16_t EndCount;
extern uint16_t AppliedScore[2];  // the team scores last sent or applied
extern DuplicateTable BulletTable;
// Set by every change of the ball's controller: the next ball state is
// taken whatever its number.
extern uint16_t BallTakeNextState;

// At the start of each network game: the filters and the counters cleared.
void InitServer();
// With the period's objects: the create bookkeeping cleared.
void ClearPeriodCreates();
// A client may start its period: every create message arrived (count) and
// both its own skate and the ball exist.
int PeriodObjectsArrived(uint16_t expected);

// Every in-game message of either transport; sender: the IPv4 address (UDP)
// or the DirectPlay id.
void HandleGameMessage(const uint8_t* message, uint32_t length, uint32_t sender);
// DirectPlay's queue, into HandleGameMessage.
void ProcessGameQueue(int32_t unused);
// One pass of the match's network while a period waits (handshakes): a
// datagram read and handled (UDP) or the queue (DirectPlay), then the
// resends due.
void ServeGameNetworkOnce();
// Once a tick while the game runs.
void PeriodicServer();

// The transport the senders go through: to every peer of the roster
// (SendToAllPlayers); tests record here.
extern int (*SendGameMessage)(uint8_t* message, uint32_t length, uint32_t mode);

// Senders (to every peer).
void SendPeriodicShipMessage(GameObject* skate);
void SendPeriodicBallMessage(GameObject* ball);
void SendPeriodicBonusMessage(GameObject* bonus);
void SendCreateShipMessage(uint32_t id, uint16_t team, uint16_t kind, const VECTOR* start, int32_t heading,
                           const char* playerFile, const char* skateFile);
void SendCreateBallMessage(uint32_t id);
void SendCreateBulletMessage(GameObject* bullet);
void SendScoreMessage();
void SendNetworkEndMessage();
void SendGameStartMessage(uint32_t clock);
void SendCurrentTimeMessage();
// restart: 1 when the skate has just taken the ball.
void SendBallControlMessage(uint32_t skateId, int32_t restart);
// A computer skate's ball-action word changed: nothing goes out; 1.
int SendShotMessage(GameObject* skate);

// 1 when id lies in this machine's range.
int LocalObjectId(uint32_t id);

#endif
