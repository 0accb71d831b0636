// The DirectPlay wrapper over the DirectX 3 IDirectPlay interface: one
// function per call the game makes, with the arguments the game passes.
#include "shell/directplay_win32.h"

#include <cstdlib>
#include <cstring>

#include "engine/log.h"
#include "shell/directplay.h"

// Two function pointers into DPLAY.dll, loaded on first need, lead to one global interface pointer
// that the session, player and message calls share. DPCreate fills that pointer and DPRelease
// clears it; while it is null those calls return DPERR_NO_OBJECT without touching DirectPlay.
// Enumerations hand a small struct on the caller's stack to a thunk, which converts DirectPlay's
// arguments for the game's callback and turns its answer into TRUE or FALSE. Results travel back
// as uint32_t copies of the HRESULT, except where DPReceive reports a dropped message.
DirectPlayEntries DirectPlayLibrary = {nullptr, nullptr};
IDirectPlay* DirectPlayObject = nullptr;

namespace {

const uint32_t DPERR_NO_OBJECT = 0x88770082u;  // "Invalid object."

// DirectPlay passes a single pointer through to a callback, so the game's function and its own
// context travel together in this struct. It lives on the stack of DPEnumerateProviders, which is
// long enough because the enumeration runs inside that call.
struct ProviderContext {
    DPProviderCallback callback;
    void* context;
};
struct SessionContext {
    DPSessionCallback callback;
    void* context;
};
struct PlayerContext {
    DPPlayerCallback callback;
    void* context;
};

BOOL CALLBACK ProviderThunk(LPGUID provider, LPSTR name, DWORD, DWORD, LPVOID context)
{
    ProviderContext* c = static_cast<ProviderContext*>(context);
    NetGuid guid;
    // The callback gets the address of this local copy, so it must copy the GUID if it wants to
    // keep it.
    std::memcpy(&guid, provider, sizeof guid);
    return c->callback(&guid, name ? name : "", c->context) ? TRUE : FALSE;
}

BOOL CALLBACK SessionThunk(LPDPSESSIONDESC session, LPVOID context, LPDWORD, DWORD flags)
{
    // At the timeout there is no session to report, and answering FALSE ends the enumeration; TRUE
    // would ask DirectPlay to go on waiting.
    if (flags & DPESC_TIMEDOUT || !session) return FALSE;
    SessionContext* c = static_cast<SessionContext*>(context);
    // The extra zero byte ends the name even when it fills all DPSESSIONNAMELEN characters.
    char name[DPSESSIONNAMELEN + 1] = {};
    std::memcpy(name, session->szSessionName, DPSESSIONNAMELEN);
    return c->callback(session->dwSession, name, c->context) ? TRUE : FALSE;
}

BOOL CALLBACK PlayerThunk(DPID id, LPSTR friendlyName, LPSTR formalName, DWORD flags, LPVOID context)
{
    PlayerContext* c = static_cast<PlayerContext*>(context);
    return c->callback(id, friendlyName ? friendlyName : "", formalName ? formalName : "", flags, c->context)
               ? TRUE
               : FALSE;
}

// The session description every call starts from: zeroed, its size and the
// game's GUID.
DPSESSIONDESC SessionDescription()
{
    DPSESSIONDESC d;
    std::memset(&d, 0, sizeof d);
    d.dwSize = sizeof d;
    std::memcpy(&d.guidSession, &GameApplicationId, sizeof d.guidSession);
    return d;
}
// Stops the build if dplay.h supplies another layout, since dwSize would then announce a size
// other than the DirectX 3 one.
static_assert(sizeof(DPSESSIONDESC) == 124, "the DirectX 3 session description is 124 bytes");

}  // namespace

int LoadDirectPlayLibrary()
{
    // Both pointers must be set to skip the load; a half-filled table is loaded again and both
    // entries are replaced.
    if (DirectPlayLibrary.create && DirectPlayLibrary.enumerate) return 1;
    HMODULE library = LoadLibraryA("DPLAY.dll");
    if (!library) {
        LogMessage("DPLAY.dll not found\n");
        return 0;
    }
    DirectPlayLibrary.create = reinterpret_cast<DirectPlayCreateEntry>(
        reinterpret_cast<void*>(GetProcAddress(library, MAKEINTRESOURCEA(1))));
    DirectPlayLibrary.enumerate = reinterpret_cast<DirectPlayEnumerateEntry>(
        reinterpret_cast<void*>(GetProcAddress(library, MAKEINTRESOURCEA(2))));
    if (!DirectPlayLibrary.create || !DirectPlayLibrary.enumerate) {
        LogMessage("DPLAY.dll lacks its entry points\n");
        // Clearing both entries keeps a half-loaded table from being used and lets the next call
        // try again.
        DirectPlayLibrary = DirectPlayEntries{nullptr, nullptr};
        return 0;
    }
    return 1;
}

uint32_t DPEnumerateProviders(DPProviderCallback callback, void* context)
{
    if (!LoadDirectPlayLibrary()) return DPERR_RESULT_UNAVAILABLE;
    ProviderContext c{callback, context};
    return uint32_t(DirectPlayLibrary.enumerate(ProviderThunk, &c));
}

uint32_t DPCreate(const NetGuid* provider)
{
    if (!LoadDirectPlayLibrary()) return DPERR_RESULT_UNAVAILABLE;
    // Comes after the library check, so a failed load leaves the existing object in place, while a
    // failed create leaves none.
    DPRelease();  // one object at a time
    GUID guid;
    std::memcpy(&guid, provider, sizeof guid);
    HRESULT result = DirectPlayLibrary.create(&guid, &DirectPlayObject, nullptr);
    if (result != DP_OK) DirectPlayObject = nullptr;
    return uint32_t(result);
}

// May be called at any time, also twice in a row: the pointer is cleared after the release, so the
// second call does nothing.
uint32_t DPRelease()
{
    if (DirectPlayObject) DirectPlayObject->Release();
    DirectPlayObject = nullptr;
    return DP_RESULT_OK;
}

int DPCreated() { return DirectPlayObject != nullptr; }

uint32_t DPCreateSession(const char* name)
{
    if (!DirectPlayObject) return DPERR_NO_OBJECT;
    DPSESSIONDESC d = SessionDescription();
    d.dwMaxPlayers = DP_MAX_PLAYERS;
    d.dwFlags = DPOPEN_CREATE;
    // A null name leaves the field zeroed, which gives the session an empty name.
    if (name) std::strncpy(d.szSessionName, name, DP_SESSION_NAME_CHARS);
    return uint32_t(DirectPlayObject->Open(&d));
}

uint32_t DPJoinSession(uint32_t sessionId)
{
    if (!DirectPlayObject) return DPERR_NO_OBJECT;
    DPSESSIONDESC d = SessionDescription();
    // This is the dwSession value that SessionThunk reported to the callback during
    // DPEnumSessions.
    d.dwSession = sessionId;
    d.dwFlags = DPOPEN_JOIN;
    return uint32_t(DirectPlayObject->Open(&d));
}

uint32_t DPCloseSession()
{
    if (!DirectPlayObject) return DPERR_NO_OBJECT;
    return uint32_t(DirectPlayObject->Close());
}

uint32_t DPEnumSessions(uint32_t timeoutMs, DPSessionCallback callback, void* context)
{
    if (!DirectPlayObject) return DPERR_NO_OBJECT;
    // The description carries the game's GUID, so sessions of other applications are not listed.
    DPSESSIONDESC d = SessionDescription();
    SessionContext c{callback, context};
    return uint32_t(DirectPlayObject->EnumSessions(&d, timeoutMs, SessionThunk, &c, DPENUMSESSIONS_ALL));
}

uint32_t DPCreatePlayer(uint32_t* id, const char* friendlyName, const char* formalName)
{
    if (!DirectPlayObject) return DPERR_NO_OBJECT;
    // The interface takes writable strings; it gets copies.
    char friendly[64] = {}, formal[64] = {};
    // Names are cut to 63 characters; the last byte stays zero as the terminator.
    if (friendlyName) std::strncpy(friendly, friendlyName, sizeof friendly - 1);
    if (formalName) std::strncpy(formal, formalName, sizeof formal - 1);
    DPID player = 0;
    HRESULT result = DirectPlayObject->CreatePlayer(&player, friendly, formal, nullptr);
    if (result == DP_OK && id) *id = player;
    return uint32_t(result);
}

uint32_t DPEnumPlayers(uint32_t sessionId, DPPlayerCallback callback, void* context, uint32_t flags)
{
    if (!DirectPlayObject) return DPERR_NO_OBJECT;
    PlayerContext c{callback, context};
    return uint32_t(DirectPlayObject->EnumPlayers(sessionId, PlayerThunk, &c, flags));
}

uint32_t GetNumNetMessages(uint32_t playerId, uint32_t* count)
{
    // Zeroed before the object check, so a caller that ignores the error still sees an empty
    // queue.
    if (count) *count = 0;
    if (!DirectPlayObject) return DPERR_NO_OBJECT;
    DWORD n = 0;
    HRESULT result = DirectPlayObject->GetMessageCount(playerId, &n);
    if (result == DP_OK && count) *count = n;
    return uint32_t(result);
}

uint32_t DPSend(uint32_t from, uint32_t to, uint32_t flags, const void* data, uint32_t length)
{
    if (!DirectPlayObject) return DPERR_NO_OBJECT;
    return uint32_t(DirectPlayObject->Send(from, to, flags, const_cast<void*>(data), length));
}

// On entry *size is the capacity of buffer, on success the length of the message; size must not be
// null, from and to may be. On any other result the caller's values stay as they were.
uint32_t DPReceive(uint32_t* from, uint32_t* to, uint32_t flags, void* buffer, uint32_t* size)
{
    if (!DirectPlayObject) return DPERR_NO_OBJECT;
    DPID idFrom = 0, idTo = to ? *to : 0;
    DWORD length = *size;
    HRESULT result = DirectPlayObject->Receive(&idFrom, &idTo, flags, buffer, &length);
    // DirectPlay keeps a message that does not fit and puts its true length in length. With a
    // 512-byte buffer and a 700-byte message, the second Receive gets 700 bytes of its own,
    // provided that is within DP_OVERSIZE_LIMIT.
    if (uint32_t(result) == DPERR_RESULT_BUFFERTOOSMALL) {
        // Read it into a buffer of its own and drop it, so that the pump
        // does not meet it again and again.
        if (length == 0 || length > DP_OVERSIZE_LIMIT) {
            LogMessage("DirectPlay message of %lu bytes cannot be read\n", static_cast<unsigned long>(length));
            return uint32_t(result);
        }
        void* oversized = malloc(length);
        if (!oversized) return DPERR_RESULT_OUTOFMEMORY;
        // The first Receive may have written the ids, so the request is set up afresh.
        idFrom = 0;
        idTo = to ? *to : 0;
        result = DirectPlayObject->Receive(&idFrom, &idTo, flags, oversized, &length);
        free(oversized);
        if (result != DP_OK) return uint32_t(result);
        LogMessage("DirectPlay message of %lu bytes from %lu dropped\n", static_cast<unsigned long>(length),
                   static_cast<unsigned long>(idFrom));
        return DP_RESULT_DROPPED;
    }
    if (result != DP_OK) return uint32_t(result);
    if (from) *from = idFrom;
    if (to) *to = idTo;
    *size = length;
    return DP_RESULT_OK;
}
