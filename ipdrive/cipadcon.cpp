/*
 * Talks to the game server over a short-lived TCP stream. cliSetup opens and connects the socket
 * and has to succeed before a request goes out through sendData or advertise; getList then reads
 * the listing sent back. Fixed-size replies are peeked at by waitFor until complete and only then
 * removed by take. Request headers are kept in host order and swapped around the send. A listing
 * becomes one array of players, recorded in a process-wide registry that isGameListEntry and
 * releaseGameList consult.
 */
#include "ipdrive/cipadcon.h"

#include <cstring>
#include <new>
#include <vector>

#include "ipdrive/clock.h"
#include "ipdrive/ctcpipse.h"
#include "ipdrive/ctcpippl.h"
#include "ipdrive/sockio.h"

namespace {

struct LiveList {
    CTcpIpPlayer* first;
    int32_t count;
};
// The lists handed to hosts and not yet released; one thread uses them.
std::vector<LiveList>& liveLists()
{
    static std::vector<LiveList> lists;
    return lists;
}

uint16_t swap16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }

} // namespace

// Steps through each array by CTcpIpPlayer elements and compares addresses only, so p is not
// dereferenced and null gives false.
bool isGameListEntry(const CPlayer* p)
{
    for (const LiveList& l : liveLists())
        for (int32_t i = 0; i < l.count; ++i)
            if (static_cast<const CPlayer*>(l.first + i) == p) return true;
    return false;
}

bool releaseGameList(CPlayer* first)
{
    std::vector<LiveList>& lists = liveLists();
    for (size_t i = 0; i < lists.size(); ++i) {
        // Only the start of an array matches, because delete[] needs the pointer new[] returned;
        // an entry from the middle of a list frees nothing.
        if (static_cast<CPlayer*>(lists[i].first) != first) continue;
        delete[] lists[i].first;
        lists.erase(lists.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    return false;
}

CTcpIpAdvertConnection::CTcpIpAdvertConnection(const connectionInit& connInit, CSession* session,
                                               int16_t)
    : CConnection(connInit, session), timeout(0), server_addr(), adSocket(sockio::kNoSocket)
{
    std::memset(&server_addr, 0, sizeof(server_addr));
    server_addr.family = kInetFamily;
    // On a little-endian host 5003, or 0x138B, is stored as 0x8B13, so that its bytes lie in
    // network order.
    server_addr.port = swap16(kGameServerPort);
    server_addr.addr = connInit.advertise.serverAddr.ipAddr;
}

CTcpIpAdvertConnection::~CTcpIpAdvertConnection() { closeSocket(); }

int16_t CTcpIpAdvertConnection::negotiateConnection(CGame*, const connectionInit& connInit, int16_t)
{
    return cliSetup(connInit);
}

int16_t CTcpIpAdvertConnection::cliSetup(const connectionInit&)
{
    // Drops the socket of an earlier request, which would otherwise leak when adSocket is
    // overwritten.
    closeSocket();
    int32_t err = 0;
    const int16_t s = sockio::openSocket(true, &err);
    // Socket errors are returned as 9000 minus the error: 10061, for example, gives -1061.
    if (s == sockio::kNoSocket) return static_cast<int16_t>(9000 - err);
    adSocket = s;
    // Failures from here on close the socket first, so adSocket does not keep one that never
    // connected.
    auto fail = [this](int16_t code) {
        closeSocket();
        return code;
    };
    if ((err = sockio::setNoLinger(s)) != 0) return fail(static_cast<int16_t>(9000 - err));
    if ((err = sockio::setNonBlocking(s)) != 0) return fail(static_cast<int16_t>(9000 - err));
    err = sockio::connectTo(s, server_addr.addr, server_addr.port);
    // On a non-blocking socket would-block only means the connect is under way; the poll below
    // settles it.
    if (err != 0 && err != sockio::kWouldBlock) return fail(static_cast<int16_t>(err));
    // Spins without yielding, as the request blocks the host anyway; the
    // poll count ends it should the clock stand still.
    const uint32_t start = systemTickCount();
    for (int32_t polls = 0; polls < kServerConnectPollLimit; ++polls) {
        const int32_t ready = sockio::pollConnected(s, &err);
        if (ready > 0) return 0;
        // A refused or failed connect reports its own error at once.
        if (ready < 0) return fail(static_cast<int16_t>(err));
        // The unsigned difference survives the 32-bit wrap: a start of 0xFFFFFFF0 and a count of
        // 0x10 give 32 ms.
        if (systemTickCount() - start >= kServerConnectMs) break;
    }
    return fail(-31);
}

int16_t CTcpIpAdvertConnection::closeSocket()
{
    if (adSocket == sockio::kNoSocket) return -1;
    const int32_t err = sockio::closeSocket(adSocket);
    adSocket = sockio::kNoSocket;
    return err != 0 ? static_cast<int16_t>(9000 - err) : int16_t(0);
}

int16_t CTcpIpAdvertConnection::sendBytes(const char* bytes, int32_t len)
{
    if (adSocket == sockio::kNoSocket) return static_cast<int16_t>(9000 - sockio::kNotSocket);
    int32_t at = 0;
    // A request is small; a socket that takes none of it for long is a failure.
    for (int32_t tries = 0; at < len && tries < 1000; ++tries) {
        int32_t done = 0;
        const int32_t err = sockio::sendSome(adSocket, bytes + at, len - at, &done);
        if (err != 0 && err != sockio::kWouldBlock) return static_cast<int16_t>(9000 - err);
        // A partial send moves the start forward; a call that makes progress still uses up one of
        // the tries.
        at += done;
    }
    return at == len ? int16_t(0) : static_cast<int16_t>(9000 - sockio::kWouldBlock);
}

int16_t CTcpIpAdvertConnection::sendData(void* buf, int32_t len, int16_t)
{
    if (len < kHeaderSize) return -27;
    dummyMessage* header = static_cast<dummyMessage*>(buf);
    htonHeader(header);
    const int16_t r = sendBytes(static_cast<const char*>(buf), len);
    // The second swap restores host order whether or not the send worked, so the caller can read
    // or resend the same buffer.
    htonHeader(header);
    return r;
}

int16_t CTcpIpAdvertConnection::sendMsg(message* msg, int16_t blocking)
{
    if (msg->header.netMsg.classType <= 0) return -1;
    // The size is added to the header length to get the bytes sent, so both bounds matter; zero is
    // valid and sends the header alone.
    if (msg->header.userMessage.messageSize > SINGLEPACKETSIZE || msg->header.userMessage.messageSize < 0)
        return -2;
    msg->header.netMsg.PID = localPID();
    msg->header.netMsg.CID = curState.otherCID;
    msg->header.netMsg.sentTimeStamp = curSession->getNetTicks();
    return sendData(&msg->header, kHeaderSize + msg->header.userMessage.messageSize, blocking);
}

int16_t CTcpIpAdvertConnection::waitFor(char* to, int32_t n, uint32_t start, uint32_t limit,
                                        bool errorItself)
{
    CTcpIpSession* session = static_cast<CTcpIpSession*>(curSession);
    while (curSession->getLocalTicks() - start < limit) {
        int32_t got = 0;
        // Peeking leaves the bytes in the stream, so a short arrival is looked at again from its
        // beginning on the next pass.
        const int32_t err = sockio::peekSome(adSocket, to, n, &got);
        if (err == 0 && got >= n) return 0;
        if (err != 0 && err != sockio::kWouldBlock)
            return static_cast<int16_t>(errorItself ? err : 9000 - err);
        session->newGameDelay();
    }
    return -31;
}

// Callers first run waitFor for the same n, so the bytes are already there; would-block is
// therefore an error here rather than a reason to retry.
int16_t CTcpIpAdvertConnection::take(char* to, int32_t n)
{
    int32_t at = 0;
    while (at < n) {
        int32_t got = 0;
        const int32_t err = sockio::recvSome(adSocket, to + at, n - at, &got);
        if (err != 0) return static_cast<int16_t>(9000 - err);
        if (got == 0) return static_cast<int16_t>(9000 - sockio::kNotConnected);
        at += got;
    }
    return 0;
}

int16_t CTcpIpAdvertConnection::getList(CPlayer** theMasters)
{
    *theMasters = nullptr;
    // Header and body limits both run from this one start: a header that arrives after 200 ticks
    // leaves the body 100 of its 300.
    const uint32_t start = curSession->getLocalTicks();
    adServerAnswer answer;
    const int32_t headLen = static_cast<int32_t>(sizeof(answer));
    int16_t r = waitFor(reinterpret_cast<char*>(&answer), headLen, start, kListHeaderTicks, true);
    if (r == 0) r = take(reinterpret_cast<char*>(&answer), headLen);
    if (r != 0) return r;
    htonHeader(&answer.header);
    const int32_t count = swap16(answer.count);
    // The message size includes the two-byte count already read, so a size of 202 leaves a body of
    // 200.
    const int32_t bodyLen = answer.header.userMessage.messageSize - 2;
    if (count == 0) return 0;
    if (bodyLen >= kMaxListBody) return -27;
    if (bodyLen < 0) return -1002;

    std::vector<char> body;
    if (bodyLen > 0) {
        char* raw = new (std::nothrow) char[static_cast<size_t>(bodyLen)];
        if (raw == nullptr) return -1;
        int32_t at = 0;
        while (at < bodyLen && curSession->getLocalTicks() - start < kListBodyTicks) {
            int32_t got = 0;
            const int32_t err = sockio::recvSome(adSocket, raw + at, bodyLen - at, &got);
            if (err != 0 && err != sockio::kWouldBlock) {
                delete[] raw;
                return static_cast<int16_t>(9000 - err);
            }
            at += got;
            if (got == 0) static_cast<CTcpIpSession*>(curSession)->newGameDelay();
        }
        // A body cut off by the time limit is refused whole rather than listed in part.
        if (at < bodyLen) {
            delete[] raw;
            return -31;
        }
        body.assign(raw, raw + bodyLen);
        delete[] raw;
    }
    // Only entries wholly inside the body are listed.
    std::vector<GameListEntry> entries;
    int32_t pos = 0;
    for (int32_t i = 0; i < count; ++i) {
        GameListEntry e;
        // The count is only the server's claim. Parsing stops at the first entry that cannot be
        // read, so a count of 5 with three readable entries lists three.
        if (readGameListEntry(body.data(), bodyLen, &pos, &e) != 0) break;
        entries.push_back(e);
    }
    if (entries.empty()) return 0;
    const int32_t n = static_cast<int32_t>(entries.size());
    CTcpIpPlayer* list = new (std::nothrow) CTcpIpPlayer[static_cast<size_t>(n)];
    if (list == nullptr) return -13;
    list->makeLinkedList(n);
    for (int32_t i = 0; i < n; ++i) {
        // The address stays as received, in network order like every player's.
        list[i].setAddr(reinterpret_cast<const char*>(&entries[static_cast<size_t>(i)].addr));
        list[i].setPlayerName(entries[static_cast<size_t>(i)].masterName);
    }
    // From here the registry knows the array, and releaseGameList can find and delete it; the
    // caller must not delete entries itself.
    liveLists().push_back({list, n});
    *theMasters = list;
    return 0;
}

void CTcpIpAdvertConnection::createAdMessage(adServerRequest* adPackage, const char* name,
                                             const char* gameType, int16_t adType, uint16_t portNet)
{
    buildServerRequest(adPackage, adType, kNoPID, portNet, name, gameType, curSession->getNetTicks());
    // buildServerRequest leaves the header in network order; this swap undoes that, because
    // sendData swaps again when sending.
    htonHeader(&adPackage->header); // host order until sent
}

int16_t CTcpIpAdvertConnection::advertise(adServerRequest* adMessage)
{
    int16_t r = sendData(adMessage, static_cast<int32_t>(sizeof(*adMessage)), 1);
    if (r != 0) return r;
    const uint32_t start = curSession->getLocalTicks();
    adReturnMessage reply;
    char* bytes = reinterpret_cast<char*>(&reply);
    // The header is looked at first; an adReturn is taken only whole.
    r = waitFor(bytes, kHeaderSize, start, kAdvertiseReplyTicks, false);
    if (r != 0) return r;
    // A copy is swapped because the reply is still unread in the stream and its bytes are peeked
    // at again below.
    dummyMessage h = reply.header;
    htonHeader(&h);
    if (h.netMsg.classType != kAdReturn) {
        // Removes the unexpected header from the stream before reporting -1002; whatever follows
        // it is left unread.
        r = take(bytes, kHeaderSize);
        return r != 0 ? r : int16_t(-1002);
    }
    const int32_t whole = static_cast<int32_t>(sizeof(reply));
    // Uses the same start as the header wait, so the two waits together share 300 ticks.
    r = waitFor(bytes, whole, start, kAdvertiseReplyTicks, false);
    if (r == 0) r = take(bytes, whole);
    if (r != 0) return r;
    // The id follows the header as four big-endian bytes, of which the low 16 bits are kept:
    // 0x00012345 becomes 0x2345.
    curSession->setGameId(static_cast<int16_t>(getBE32(bytes + kHeaderSize)));
    return 0;
}
