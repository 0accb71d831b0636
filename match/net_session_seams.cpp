// Stand-ins for the session's network calls (see net_session_seams.h).
#include "match/net_session_seams.h"

uint16_t CreatedObjectCount = 0;
NetSessionCallLog NetSessionCalls = {};

void InitServer() { ++NetSessionCalls.initServer; }
void SendGameStartMessage(uint32_t) { ++NetSessionCalls.gameStartMessages; }
void HandleGameMessage(const uint8_t*, uint32_t) { ++NetSessionCalls.gameMessages; }
