// An in-process IDirectPlay stand-in with the methods the game calls: it
// records each call's arguments, plays scripted peers (with large player
// ids) and queues scripted messages. Wine's own DirectPlay has only stubs
// for sessions, so the wrapper is tested against this object.
#ifndef TESTS_SHELL_DIRECTPLAY_STANDIN_H
#define TESTS_SHELL_DIRECTPLAY_STANDIN_H

#include <windows.h>
#include <dplay.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

// Answers the game's IDirectPlay calls from plain containers that a test fills beforehand and
// inspects afterwards. Peers, sessions and queued messages go out through the enumeration methods
// and Receive, while opened sessions, created players and sent messages are recorded on the way
// in. The main calls also add their name to one list, so a test can check their order. Results of
// Open and Send can be set in advance to play a failure.
struct StandInPeer {
    DPID id;
    std::string friendly;
    std::string formal;
};
struct StandInMessage {
    DPID from;
    std::vector<uint8_t> bytes;
};
struct StandInSend {
    DPID from;
    DPID to;
    DWORD flags;
    std::vector<uint8_t> bytes;
};

struct DirectPlayStandIn : IDirectPlay {
    ULONG references = 1;
    std::vector<std::string> calls;
    DPSESSIONDESC lastOpen{};
    DPSESSIONDESC lastEnum{};
    DWORD enumTimeout = 0, enumFlags = 0, playersFlags = 0, playersSession = 0;
    std::string createdFriendly, createdFormal;
    // Starts at a value that is not null, so a test can tell a CreatePlayer call with a null event
    // from no call at all.
    HANDLE createdEvent = reinterpret_cast<HANDLE>(1);
    // CreatePlayer does not advance this, so repeated calls hand out the same id unless the test
    // changes it. Receive also reports it as the addressee.
    DPID nextPlayerId = 0x3A1F0001;
    std::vector<StandInPeer> peers;
    std::vector<DPSESSIONDESC> sessions;
    std::deque<StandInMessage> queue;
    std::vector<StandInSend> sends;
    HRESULT sendResult = DP_OK;
    HRESULT openResult = DP_OK;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        calls.push_back("Release");
        // The count only goes down; the object does not delete itself at zero, so the test keeps
        // ownership and can still read the records.
        return --references;
    }
    // Methods that return DPERR_UNSUPPORTED leave no entry in calls.
    HRESULT STDMETHODCALLTYPE AddPlayerToGroup(DPID, DPID) override { return DPERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE Close() override
    {
        calls.push_back("Close");
        return DP_OK;
    }
    HRESULT STDMETHODCALLTYPE CreatePlayer(LPDPID id, LPSTR friendly, LPSTR formal, LPHANDLE event) override
    {
        calls.push_back("CreatePlayer");
        createdFriendly = friendly ? friendly : "";
        createdFormal = formal ? formal : "";
        createdEvent = event;
        *id = nextPlayerId;
        // The new player goes to the front, so EnumPlayers reports it before the peers that were
        // there already.
        peers.insert(peers.begin(), StandInPeer{nextPlayerId, createdFriendly, createdFormal});
        return DP_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateGroup(LPDPID, LPSTR, LPSTR) override { return DPERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE DeletePlayerFromGroup(DPID, DPID) override { return DPERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE DestroyPlayer(DPID) override { return DPERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE DestroyGroup(DPID) override { return DPERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnableNewPlayers(WINBOOL) override { return DPERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumGroupPlayers(DPID, LPDPENUMPLAYERSCALLBACK, LPVOID, DWORD) override
    {
        return DPERR_UNSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE EnumGroups(DWORD, LPDPENUMPLAYERSCALLBACK, LPVOID, DWORD) override
    {
        return DPERR_UNSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE EnumPlayers(DWORD session, LPDPENUMPLAYERSCALLBACK callback, LPVOID context,
                                          DWORD flags) override
    {
        calls.push_back("EnumPlayers");
        playersSession = session;
        playersFlags = flags;
        for (StandInPeer& p : peers) {
            // The callback takes writable strings; with these copies, whatever it writes does not
            // reach the stored peers.
            std::string f = p.friendly, g = p.formal;
            // A false result from the callback ends the walk early, and the call still returns
            // DP_OK.
            if (!callback(p.id, &f[0], &g[0], 0, context)) break;
        }
        return DP_OK;
    }
    HRESULT STDMETHODCALLTYPE EnumSessions(LPDPSESSIONDESC d, DWORD timeout, LPDPENUMSESSIONSCALLBACK callback,
                                           LPVOID context, DWORD flags) override
    {
        calls.push_back("EnumSessions");
        lastEnum = *d;
        enumTimeout = timeout;
        enumFlags = flags;
        for (DPSESSIONDESC& s : sessions) {
            // Each callback gets its own copy of the timeout, so a change made by one does not
            // carry over to the next.
            DWORD t = timeout;
            // Stopping here also skips the closing time-out call.
            if (!callback(&s, context, &t, 0)) return DP_OK;
        }
        DWORD t = timeout;
        // After the last session the callback is called once more with a null session and
        // DPESC_TIMEDOUT. Its result is ignored, so a request to go on waiting does not start
        // another round.
        callback(nullptr, context, &t, DPESC_TIMEDOUT);
        return DP_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCaps(LPDPCAPS) override { return DPERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE GetMessageCount(DPID, LPDWORD count) override
    {
        *count = DWORD(queue.size());
        return DP_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPlayerCaps(DPID, LPDPCAPS) override { return DPERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE GetPlayerName(DPID, LPSTR, LPDWORD, LPSTR, LPDWORD) override
    {
        return DPERR_UNSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE Initialize(LPGUID) override { return DPERR_ALREADYINITIALIZED; }
    HRESULT STDMETHODCALLTYPE Open(LPDPSESSIONDESC d) override
    {
        calls.push_back("Open");
        // Recorded before the result is chosen, so a test of a failing Open can still see what was
        // asked for.
        lastOpen = *d;
        return openResult;
    }
    HRESULT STDMETHODCALLTYPE Receive(LPDPID from, LPDPID to, DWORD flags, LPVOID data, LPDWORD size) override
    {
        // The flags are appended in decimal, so flags of 1 read "Receive 1". Calls that find the
        // queue empty are recorded too.
        calls.push_back("Receive " + std::to_string(flags));
        if (queue.empty()) return DPERR_NOMESSAGES;
        StandInMessage& m = queue.front();
        // A buffer that is too small gets the needed size back and the message stays queued: 10
        // bytes offered for a 40-byte message return 40, and a second call with 40 succeeds.
        if (*size < m.bytes.size()) {
            *size = DWORD(m.bytes.size());
            return DPERR_BUFFERTOOSMALL;
        }
        *from = m.from;
        *to = nextPlayerId;
        std::memcpy(data, m.bytes.data(), m.bytes.size());
        *size = DWORD(m.bytes.size());
        // m refers to the front entry, so the entry may go only after its last use.
        queue.pop_front();
        return DP_OK;
    }
    HRESULT STDMETHODCALLTYPE SaveSession(LPSTR) override { return DPERR_UNSUPPORTED; }
    HRESULT STDMETHODCALLTYPE Send(DPID from, DPID to, DWORD flags, LPVOID data, DWORD size) override
    {
        const uint8_t* b = static_cast<const uint8_t*>(data);
        // The bytes are copied, so the caller can reuse its buffer. The send is recorded even when
        // sendResult is a failure.
        sends.push_back({from, to, flags, std::vector<uint8_t>(b, b + size)});
        return sendResult;
    }
    HRESULT STDMETHODCALLTYPE SetPlayerName(DPID, LPSTR, LPSTR) override { return DPERR_UNSUPPORTED; }
};

#endif
