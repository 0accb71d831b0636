// Inert network senders and recording stand-ins: they stand until the
// in-game network messages land, and a single game never calls them
// (NetworkGame stays 0).
#include "match/net_seams.h"

#include <cstring>

uint16_t NetworkGame = 0;

void SendPeriodicShipMessage(GameObject*) {}
void SendPeriodicBallMessage(GameObject*) {}
void SendBallControlMessage(uint32_t, int32_t) {}
void SendScoreMessage() {}
void SendShotMessage(GameObject*) {}

uint16_t IsHost = 0;
uint16_t AppliedScore[2] = {0, 0};
uint16_t StartCount = 0;
uint16_t EndCount = 0;
NetSeamLog NetSeamCalls;

// Clears the counts and the recorded ships together, so the next ship message fills entry 0 again.
void ClearNetSeamLog() { memset(&NetSeamCalls, 0, sizeof NetSeamCalls); }

void ProcessGameQueue(int32_t) { NetSeamCalls.queueReads += 1; }
void PeriodicServer() { NetSeamCalls.serverCalls += 1; }

void SendCreateBallMessage(uint32_t id) {
    NetSeamCalls.ballMessages += 1;
    NetSeamCalls.ballId = id;
}

void SendCreateShipMessage(uint32_t id, uint16_t team, uint16_t kind, const VECTOR* start, int32_t heading,
                           const char* playerFile, const char* skateFile) {
    // Counts even when the array is full: the ninth call gets n = 8 and returns, so shipMessages
    // holds the number sent while ships keeps the first 8.
    const uint32_t n = NetSeamCalls.shipMessages++;
    if (n >= NET_SENT_SHIPS) return;
    SentShip& s = NetSeamCalls.ships[n];
    s.id = id;
    s.team = team;
    s.kind = kind;
    s.start = start ? *start : VECTOR{0, 0, 0};
    s.heading = heading;
    // strncat needs a terminated string to append to. It copies at most 63 characters and adds the
    // terminator, so a longer name is cut and a null one stays empty.
    s.playerFile[0] = s.skateFile[0] = 0;
    if (playerFile) strncat(s.playerFile, playerFile, NET_SENT_NAME_BYTES - 1);
    if (skateFile) strncat(s.skateFile, skateFile, NET_SENT_NAME_BYTES - 1);
}

void SendNetworkEndMessage() { NetSeamCalls.endMessages += 1; }
