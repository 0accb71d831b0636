// The DirectPlay transport: a thin wrapper over the DirectX 3 IDirectPlay
// interface (directplay_win32.cpp), one function per call the game makes.
// These declarations are portable so the roster and the set-up handler can
// reach DirectPlay through them; the host tree links directplay_absent.cpp,
// which has no DirectPlay to offer.
#ifndef SHELL_DIRECTPLAY_H
#define SHELL_DIRECTPLAY_H

#include <cstdint>

// Result codes the wrapper and its callers tell apart.
enum : uint32_t {
    DP_RESULT_OK = 0,
    DP_RESULT_DROPPED = 1,  // DPReceive: a message too large for the buffer was read and dropped
    DPERR_RESULT_GENERIC = 0x80004005u,
    DPERR_RESULT_UNSUPPORTED = 0x80004001u,
    DPERR_RESULT_INVALIDPARAM = 0x80070057u,
    DPERR_RESULT_OUTOFMEMORY = 0x8007000Eu,
    DPERR_RESULT_BUFFERTOOSMALL = 0x8877001Eu,
    DPERR_RESULT_NOMESSAGES = 0x887700BEu,
    DPERR_RESULT_UNAVAILABLE = 0x887700FAu,
};

enum {
    DP_SEND_GUARANTEED = 1,
    DP_SEND_TRY_ONCE = 4,
    DP_RECEIVE_GAME = 1,   // the match pump
    DP_RECEIVE_SETUP = 2,  // the set-up pump
    DP_ENUM_ROSTER = 32,
    DP_MAX_PLAYERS = 6,
    DP_SESSION_NAME_CHARS = 31,
    DP_OVERSIZE_LIMIT = 65536,  // largest message read only to be dropped
};

// The game's session GUID {DCE9F560-62FA-11CF-B299-444553540000}.
struct NetGuid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};
static_assert(sizeof(NetGuid) == 16, "a GUID is 16 bytes");
extern const NetGuid GameApplicationId;

// Player enumeration callback: 1 to go on, 0 to stop.
typedef int (*DPPlayerCallback)(uint32_t id, const char* friendlyName, const char* formalName, uint32_t flags,
                                void* context);
// Provider enumeration callback: the provider's GUID and name; 1 to go on.
typedef int (*DPProviderCallback)(const NetGuid* provider, const char* name, void* context);
// Session enumeration callback: the session's id and name; 1 to go on.
typedef int (*DPSessionCallback)(uint32_t sessionId, const char* name, void* context);

uint32_t DPEnumerateProviders(DPProviderCallback callback, void* context);
uint32_t DPCreate(const NetGuid* provider);
uint32_t DPRelease();
uint32_t DPCreateSession(const char* name);
uint32_t DPJoinSession(uint32_t sessionId);
uint32_t DPCloseSession();
uint32_t DPEnumSessions(uint32_t timeoutMs, DPSessionCallback callback, void* context);
uint32_t DPCreatePlayer(uint32_t* id, const char* friendlyName, const char* formalName);
uint32_t DPEnumPlayers(uint32_t sessionId, DPPlayerCallback callback, void* context, uint32_t flags);
uint32_t GetNumNetMessages(uint32_t playerId, uint32_t* count);
uint32_t DPSend(uint32_t from, uint32_t to, uint32_t flags, const void* data, uint32_t length);
// *size: the buffer's size in, the received message's length out.
// DP_RESULT_DROPPED when a message larger than the buffer (at most 64 KB)
// was read into a buffer of its own and dropped.
uint32_t DPReceive(uint32_t* from, uint32_t* to, uint32_t flags, void* buffer, uint32_t* size);
// True while a DirectPlay object exists.
int DPCreated();

const char* DPErrorText(uint32_t result);

#endif
