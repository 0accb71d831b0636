// Inert network senders: they stand until the in-game network messages land,
// and a single game never calls them (NetworkGame stays 0).
#include "match/net_seams.h"

uint16_t NetworkGame = 0;
int16_t CollideIgnoreCount = 0;

void SendPeriodicShipMessage(GameObject*) {}
void SendPeriodicBallMessage(GameObject*) {}
void SendBallControlMessage(uint32_t, int32_t) {}
void SendScoreMessage() {}
void SendShotMessage(GameObject*) {}
