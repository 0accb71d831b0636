// The host tree has no DirectPlay: every call reports it unavailable, so
// the portable roster and set-up handler link and take their UDP paths.
#include "shell/directplay.h"

uint32_t DPEnumerateProviders(DPProviderCallback, void*) { return DPERR_RESULT_UNAVAILABLE; }
uint32_t DPCreate(const NetGuid*) { return DPERR_RESULT_UNAVAILABLE; }
uint32_t DPRelease() { return DP_RESULT_OK; }
uint32_t DPCreateSession(const char*) { return DPERR_RESULT_UNAVAILABLE; }
uint32_t DPJoinSession(uint32_t) { return DPERR_RESULT_UNAVAILABLE; }
uint32_t DPCloseSession() { return DPERR_RESULT_UNAVAILABLE; }
uint32_t DPEnumSessions(uint32_t, DPSessionCallback, void*) { return DPERR_RESULT_UNAVAILABLE; }
uint32_t DPCreatePlayer(uint32_t*, const char*, const char*) { return DPERR_RESULT_UNAVAILABLE; }
uint32_t DPEnumPlayers(uint32_t, DPPlayerCallback, void*, uint32_t) { return DPERR_RESULT_UNAVAILABLE; }
uint32_t GetNumNetMessages(uint32_t, uint32_t* count)
{
    if (count) *count = 0;
    return DPERR_RESULT_UNAVAILABLE;
}
uint32_t DPSend(uint32_t, uint32_t, uint32_t, const void*, uint32_t) { return DPERR_RESULT_UNAVAILABLE; }
uint32_t DPReceive(uint32_t*, uint32_t*, uint32_t, void*, uint32_t*) { return DPERR_RESULT_UNAVAILABLE; }
int DPCreated() { return 0; }
