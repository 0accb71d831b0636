// The network roster (NetPlayers), the send-to-everybody function every
// network sender uses, the set-up message senders, the relay through the
// host that lets UDP joiners find each other, and the set-up message
// handler with its receive pump. Under UDP a player is known by its IPv4
// address until the lobby closes; under DirectPlay by its player id. When
// the lobby closes the roster is sorted by name and every slot numbered by
// its index; a slot keeps its address or DirectPlay id for sending and for
// recognising its datagrams.
#ifndef SHELL_NET_ROSTER_H
#define SHELL_NET_ROSTER_H

#include <cstdint>

#include "match/player_file.h"
#include "shell/udp_transport.h"

enum : uint16_t {
    NET_SLOT_FREE = 0,
    NET_SLOT_REMOTE = 1,
    NET_SLOT_LOCAL = 2,
};
enum : uint16_t {
    RECORD_NO_AI_ARRIVED = 1,  // bytes 0-395 (type 54)
    RECORD_AI_ARRIVED = 2,     // bytes 396-471 (type 53)
    RECORD_COMPLETE = 3,
};
enum {
    NET_PLAYER_SLOTS = 6,
    NET_NAME_BYTES = 64,
};

struct NetPlayer {
    char name[NET_NAME_BYTES];
    char fileName[NET_NAME_BYTES];
    // UDP: the peer's address (0 local) until the sort; DirectPlay: the
    // player id until the sort; then the slot index; -1 in a free slot.
    uint32_t playerNumber;
    uint16_t kind;
    uint32_t delaySum;  // ms: sum of round trips, then the mean one-way delay
    uint16_t recordFlags;
    PlayerRecord* record;  // 1460 bytes, zeroed when made; null in a free slot
    NetAddress peer;       // UDP: {AF_INET, 1293, address}
    uint32_t directPlayId; // DirectPlay: the player id, kept through the sort
    uint16_t delayAnswered; // answered the current delay probe (cleared by each probe)
};

extern NetPlayer NetPlayers[NET_PLAYER_SLOTS];
extern uint16_t NetPlayerCount;
extern uint32_t LocalPlayerNumber;
// DirectPlay: the id DPCreatePlayer gave the local player.
extern uint32_t LocalDirectPlayId;

// Lobby state the set-up handler reads and writes.
extern uint16_t Hosting;        // this machine hosts the lobby game
extern uint16_t StartReceived;  // the host's start message arrived
extern uint16_t RosterListed;   // DirectPlay: the roster was read from the session
// UDP: the host's address this machine joined (0 on the host).
extern uint32_t JoinedAddress;
// Delay measurement counters.
extern uint16_t DelayAnswers;
extern uint16_t DelayRound;
extern uint16_t DelayStartCount;
// Reliable messages the duplicate tables filtered out.
extern uint32_t SetupFiltered;

// True while the UDP transport carries the game (else DirectPlay does).
inline bool UdpInUse() { return UdpSocket != UDP_SOCKET_CLOSED; }

// Roster.
void InitNetPlayers();
// Frees the remote records and clears the roster.
void FreeNetPlayers();
int EnumPlayersCallback(uint32_t id, const char* friendlyName, const char* formalName, uint32_t flags,
                        void* context);
uint32_t EnumNetPlayers(uint32_t sessionId);
int AddNetworkPlayer(uint32_t address);
void SortNetworkPlayers();
// 1 and the two indexes when two used slots compare equal by name and file
// name (the lobby refuses to begin then).
int FindEqualNetPlayers(int* first, int* second);
// 1 when a remote slot holds address.
int NetAddressInRoster(uint32_t address);
// The slot of a player number, or -1.
int FindNetPlayer(uint32_t playerNumber);
// 1 when name is a bare file name: not empty, no folder or drive part, not
// "." or "..", no control characters.
int IsBareFileName(const char* name);

// Sending (mode: a SendMode).
int SendToAllPlayers(uint8_t* message, uint32_t length, uint32_t mode);
int SendStartMessaage();
int SendDialogMessage(uint32_t controlId, uint32_t action, uint32_t wParam, uint32_t lParam);
int SendDialogMessageEx(uint32_t controlId, uint32_t action, uint32_t wParam, uint32_t lParam, const char* text);
int SendRemotePlayerMessage(const PlayerRecord* record, uint32_t playerNumber);
// The next delay probe: its clock becomes DelayProbeClock and every slot's
// delayAnswered is cleared.
int SendNetworkDelayMessage();
int SendDelayStartMessage();
int SendNetworkDelayReceivedMessage(uint32_t clock, uint32_t prober);
int SendResendMessage(uint32_t sender, uint16_t seq);
int SendForwardMessage(uint32_t origin, uint8_t* message, uint32_t length);

// Receiving. dialog: the window that owns the network (null while none
// does); sender: the IPv4 address (UDP) or DirectPlay id.
void HandleSetupMessage(void* dialog, const uint8_t* message, uint32_t length, uint32_t sender);
// The set-up pump; with a dialog it first replays the DirectPlay dialog
// messages that arrived while no dialog owned the network.
void ProcessSetupQueue(void* dialog);
enum { PENDING_DIALOG_MESSAGES = 64 };
uint32_t PendingDialogMessages();

#endif
