#include "ipdrive/ctcpipse.h"

#include <cstring>
#include <new>

#include "ipdrive/cgame.h"
#include "ipdrive/clock.h"
#include "ipdrive/cplayer.h"
#include "ipdrive/ctcpconn.h"
#include "ipdrive/ctcpippl.h"
#include "ipdrive/cudpconn.h"
#include "ipdrive/sockio.h"

char CTcpIpSession::listenerBusy = 0;

namespace {

// A port in host order as it lies in network order (both machines of the
// library are little-endian).
uint16_t netPort(uint16_t hostPort) { return static_cast<uint16_t>((hostPort >> 8) | (hostPort << 8)); }

bool isLoopback(uint32_t addrNet) { return (addrNet & 0xFFu) == 127u; }

void copyBounded(char* dst, const char* src, int32_t room)
{
    int32_t n = 0;
    while (n < room - 1 && src[n] != 0) {
        dst[n] = src[n];
        ++n;
    }
    std::memset(dst + n, 0, static_cast<size_t>(room - n));
}

} // namespace

uint32_t chooseSessionAddr(const uint32_t* addrs, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (!isLoopback(addrs[i])) return addrs[i];
    return count > 0 ? addrs[0] : 0;
}

bool parseDottedAddr(const char* text, uint32_t* addrNet)
{
    if (text == nullptr) return false;
    uint32_t parts[4];
    int32_t at = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (text[at] != '.') return false;
            ++at;
        }
        uint32_t value = 0;
        int32_t digits = 0;
        while (text[at] >= '0' && text[at] <= '9') {
            value = value * 10 + static_cast<uint32_t>(text[at] - '0');
            if (++digits > 3 || value > 255) return false;
            ++at;
        }
        if (digits == 0) return false;
        parts[part] = value;
    }
    if (text[at] != 0) return false;
    // Network order: the first part is the first byte in memory.
    *addrNet = parts[0] | (parts[1] << 8) | (parts[2] << 16) | (parts[3] << 24);
    return true;
}

CTcpIpSession::CTcpIpSession()
    : CSession(), controlMsg(), serverName(), directAddr(), direct(0), gameType(), TcpSocket(0),
      UdpSocket(sockio::kNoSocket), localNetConfig(0), adConnection(nullptr), lastAdTick(0),
      sessionAddr(0), tcpPort(0), hNetWnd(nullptr), hInstance(nullptr), udpPort(0), serverAddr(0),
      socketsStarted(0)
{
    netTickSync = 10000;
    listenerBusy = 0;
}

CTcpIpSession::~CTcpIpSession()
{
    // An open session is closed first; closeGS releases only what exists.
    closeGS();
}

int16_t CTcpIpSession::getNewPlayer(CPlayer** out)
{
    *out = new (std::nothrow) CTcpIpPlayer;
    return *out ? 0 : -1;
}

int16_t CTcpIpSession::setInternetParam(const char* server, const char* directTo, int16_t netType)
{
    direct = netType;
    if (server) copyBounded(serverName, server, kAddrChars);
    if (directTo) copyBounded(directAddr, directTo, kAddrChars);
    if (direct && (directTo == nullptr || directTo[0] == 0)) return -204;
    return 0;
}

int16_t CTcpIpSession::setGameType(const char* type)
{
    std::memset(gameType, 0, sizeof(gameType));
    for (int32_t i = 0; type != nullptr && i < kGameTypeChars && type[i] != 0; ++i)
        gameType[i] = type[i];
    return 0;
}

void CTcpIpSession::copyGameType(char* out13) const
{
    copyName(out13, gameType, kGameTypeChars, kGameTypeChars);
}

int16_t CTcpIpSession::isNumericAddr(const char* addrStr)
{
    if (addrStr == nullptr || addrStr[0] == 0) return 0;
    for (int32_t i = 0; i < kAddrChars && addrStr[i] != 0; ++i)
        if (!((addrStr[i] >= '0' && addrStr[i] <= '9') || addrStr[i] == '.')) return 0;
    return -1;
}

// ---- Opening and closing ----

int16_t CTcpIpSession::initWinOverhead(void* hInst)
{
    hInstance = hInst;
    void* window = nullptr;
    const int16_t r = sockio::openWindow(hInst, this, &window);
    if (r != 0) return r;
    hNetWnd = window;
    return 0;
}

void CTcpIpSession::shutdownWinOverhead()
{
    if (hNetWnd == nullptr) return;
    sockio::closeWindow(hInstance, hNetWnd);
    hNetWnd = nullptr;
}

int16_t CTcpIpSession::initTcpIp()
{
    if (sockio::startup() != 0) return -201;
    socketsStarted = 1;
    int32_t err = 0;
    UdpSocket = sockio::openSocket(false, &err);
    if (UdpSocket == sockio::kNoSocket) return static_cast<int16_t>(9000 - err);
    auto fail = [this](int16_t code) {
        sockio::closeSocket(UdpSocket);
        UdpSocket = sockio::kNoSocket;
        return code;
    };

    char name[256];
    if (sockio::hostName(name, sizeof(name)) != 0) return fail(-202);
    name[sizeof(name) - 1] = 0;
    uint32_t addrs[16];
    int32_t count = 0;
    err = sockio::hostAddresses(name, addrs, 16, &count);
    if (err == 0 && count == 0) err = sockio::kHostNotFound;
    if (err != 0) return fail(static_cast<int16_t>(9000 - err));
    sessionAddr = chooseSessionAddr(addrs, count);

    if (direct) {
        udpPort = netPort(kDirectUdpPort);
        if (sockio::bindAny(UdpSocket, udpPort) != 0) return fail(-203);
    } else if (sockio::bindAny(UdpSocket, 0) != 0 || sockio::localPort(UdpSocket, &udpPort) != 0) {
        return fail(-203);
    }

    err = sockio::selectEvents(UdpSocket, hNetWnd, sockio::kDatagramMessage, sockio::kEvRead);
    if (err != 0) return fail(static_cast<int16_t>(9000 - err));

    const char* server = serverName[0] ? serverName : defaultServerAddress;
    uint32_t found = 0;
    if (isNumericAddr(server)) {
        if (!parseDottedAddr(server, &found)) return fail(-206);
    } else {
        int32_t n = 0;
        if (sockio::hostAddresses(server, &found, 1, &n) != 0 || n == 0) return fail(-206);
    }
    serverAddr = found;
    return 0;
}

int16_t CTcpIpSession::shutDownUdp()
{
    int16_t result = 0;
    if (UdpSocket != sockio::kNoSocket) {
        const int32_t err = sockio::closeSocket(UdpSocket);
        if (err != 0) result = static_cast<int16_t>(9000 - err);
        UdpSocket = sockio::kNoSocket;
    }
    if (socketsStarted) {
        sockio::cleanup();
        socketsStarted = 0;
    }
    return result;
}

int16_t CTcpIpSession::openGS(void* hInst)
{
    if (isOpen()) return -1;
    if (initWinOverhead(hInst) != 0) return -208;
    const int16_t started = initTcpIp();
    if (started != 0) {
        shutDownUdp();
        shutdownWinOverhead();
        return started;
    }
    connectionInit init;
    std::memset(&init, 0, sizeof(init));
    init.lossy.connectionType = kVarEndType;
    control = new (std::nothrow) CUdpConnection(init, this, UdpSocket);
    CNetQueue* controlQueue = nullptr;
    CNetQueue* notices = nullptr;
    const bool made = control != nullptr &&
                      newQueue(0, kSessionQueueSize, nullptr, &controlQueue) == 0 &&
                      newQueue(1, kSessionQueueSize, nullptr, &notices) == 0;
    if (controlQueue) controlQueue->setQueueClass(-1);
    if (!made) {
        closeGS();
        return -13;
    }
    supressControl = 0;
    suppressPrimenet = 0;
    return 0;
}

int16_t CTcpIpSession::closeGS()
{
    if (lastAdTick != 0) {
        deAdvertiseGame();
        lastAdTick = 0;
    }
    // The game and its stream sockets go before Windows Sockets is released.
    delete netGame;
    netGame = nullptr;
    delete control;
    control = nullptr;
    delete adConnection;
    adConnection = nullptr;
    const int16_t result = shutDownUdp();
    shutdownWinOverhead();
    while (queueHead != nullptr) deleteQueue(queueHead);
    return result;
}

int16_t CTcpIpSession::startGame()
{
    if (lastAdTick != 0) {
        deAdvertiseGame();
        lastAdTick = 0;
    }
    return 0;
}

int16_t CTcpIpSession::quitGame()
{
    if (netGame == nullptr) return -37;
    if (inGame == 0 && amMaster && lastAdTick != 0) {
        deAdvertiseGame();
        lastAdTick = 0;
    }
    delete netGame;
    netGame = nullptr;
    return 0;
}

// ---- Routing and the pump ----

int16_t CTcpIpSession::processMessage(char* msgBuf, int32_t len) { return routeMessage(msgBuf, len); }

int16_t CTcpIpSession::drainUdp(int16_t socket)
{
    char* buf = controlMsg;
    for (int32_t i = 0; i < kDatagramsPerDrain; ++i) {
        int32_t got = 0;
        const int32_t err = sockio::recvFrom(socket, buf, SINGLEPACKETSIZE, &got);
        if (err == sockio::kWouldBlock || err == sockio::kInProgress) return 0;
        // A reset reports an earlier send that found no listener: no datagram.
        if (err == sockio::kConnReset) continue;
        if (err != 0) return static_cast<int16_t>(9000 - err);
        routeDatagram(buf, got);
    }
    return 0;
}

int16_t CTcpIpSession::primeNet()
{
    if (suppressPrimenet) return 0;
    if (lastAdTick != 0) {
        const uint32_t now = getLocalTicks();
        if (now - lastAdTick > kAdvertiseRenewTicks) {
            lastAdTick = now != 0 ? now : 1; // 0 reads as not advertising
            const int16_t r = advertiseGame();
            if (r != 0) return r;
        }
    }
    suppressPrimenet = 1;
    if (netGame == nullptr) {
        suppressPrimenet = 0;
        return 0;
    }
    netGame->primeGame();
    const int16_t drained = drainUdp(UdpSocket);
    if (drained != 0) {
        suppressPrimenet = 0;
        return drained;
    }
    int16_t result = 0;
    if (!supressControl) result = controlPass();
    suppressPrimenet = 0;
    return result;
}

int16_t CTcpIpSession::controlPass()
{
    CNetQueue* queue = nullptr;
    if (getQueue(&queue, -1) != 0) return 0;
    // Only the records present now: handling one may post new ones.
    const int32_t present = queue->getNumMsg();
    for (int32_t i = 0; i < present && queue->getNumMsg() > 0; ++i) {
        pseudoMessage head;
        if (queue->peekMsgHeader(&head) != 0) break; // busy: the rest waits
        const int32_t size = head.header.userMessage.messageSize;
        if (size < 0 || size > kControlScratchSize - kRecordHeadSize) {
            queue->discardMsg();
            continue;
        }
        const int16_t type = head.header.netMsg.classType;
        const int32_t pid = head.header.netMsg.PID;
        pseudoMessage* rec = reinterpret_cast<pseudoMessage*>(controlMsg);
        const char* body = messageData(controlMsg);
        auto take = [&]() {
            int32_t room = kControlScratchSize - kRecordHeadSize;
            if (queue->getMsg(controlMsg, &room) == 0) return true;
            queue->discardMsg();
            return false;
        };
        auto hand = [&](CConnection* to) {
            rec->header.netMsg.CID = to->getCID();
            to->processControl(&rec->header, kHeaderSize + size);
        };
        CPlayer* sender = nullptr;
        const bool known = netGame != nullptr && netGame->getPlayer(&sender, 1, &pid) == 0;

        switch (type) {
        case kHLAck: {
            if (!take() || !known) break;
            CConnection* conn = nullptr;
            if (sender->getConnectionOtherCID(rec->header.netMsg.CID, &conn) == 0) hand(conn);
            break;
        }
        case kLosslessEstConnect:
        case kLossyEstConnect: {
            if (!known) {
                queue->discardMsg();
                break;
            }
            if (!take()) break;
            int32_t requester = 0;
            if (readBody32(body, size, &requester) != 0) break;
            CConnection* conn = sender->findOpenConnection(
                type == kLosslessEstConnect ? kLosslessType : kLossyType, requester);
            if (conn) hand(conn);
            break;
        }
        case kJoinRequest:
            // Stand-in until the join handshake exists: the request is dropped.
            queue->discardMsg();
            break;
        default: {
            if (netGame != nullptr && netGame->processMessages(&head)) break;
            CConnection* conn = nullptr;
            if (!known || sender->getConnection(head.header.netMsg.CID, &conn) != 0 || conn == nullptr) {
                queue->discardMsg();
                break;
            }
            if (take()) hand(conn);
            break;
        }
        }
    }
    return 0;
}

// ---- The hidden window ----

bool CTcpIpSession::isSessionMessage(uint32_t message)
{
    return message >= sockio::kUserMessage && message <= sockio::kLastWindowMessage;
}

CTcpConnection* CTcpIpSession::findStreamConnection(uint32_t socket)
{
    if (netGame == nullptr) return nullptr;
    const uint16_t wanted = static_cast<uint16_t>(socket);
    auto inPlayer = [wanted](CPlayer* p) -> CTcpConnection* {
        for (CConnection* c = p ? p->getConnectHead() : nullptr; c != nullptr; c = c->tail) {
            CTcpConnection* tcp = dynamic_cast<CTcpConnection*>(c);
            if (tcp == nullptr) continue;
            if ((tcp->getSrcSocket() != sockio::kNoSocket &&
                 static_cast<uint16_t>(tcp->getSrcSocket()) == wanted) ||
                (tcp->getListenSocket() != sockio::kNoSocket &&
                 static_cast<uint16_t>(tcp->getListenSocket()) == wanted))
                return tcp;
        }
        return nullptr;
    };
    if (CTcpConnection* c = inPlayer(netGame->getAddingPlayer())) return c;
    for (CPlayer* p = netGame->getPlayerHead(); p != nullptr; p = p->tail)
        if (CTcpConnection* c = inPlayer(p)) return c;
    return nullptr;
}

int32_t CTcpIpSession::windowMessage(uint32_t message, uint32_t wParam, int32_t lParam)
{
    const int16_t saved = suppressPrimenet;
    suppressPrimenet = 1;
    if (message == sockio::kDatagramMessage && UdpSocket != sockio::kNoSocket &&
        static_cast<uint16_t>(UdpSocket) == static_cast<uint16_t>(wParam)) {
        // Only the session's own socket is read.
        char buf[SINGLEPACKETSIZE];
        const int16_t socket = UdpSocket;
        for (int32_t i = 0; i < kDatagramsPerDrain; ++i) {
            int32_t got = 0;
            const int32_t err = sockio::recvFrom(socket, buf, SINGLEPACKETSIZE, &got);
            if (err == sockio::kConnReset) continue;
            if (err != 0) break;
            routeDatagram(buf, got);
        }
    } else if (message >= sockio::kFirstStreamMessage) {
        CTcpConnection* conn = findStreamConnection(wParam);
        // The socket number may have been reused: the message must be the
        // connection's own too.
        if (conn != nullptr && streamEventMessage(conn->getCID()) == message) {
            const int32_t event = lParam & 0xFFFF;
            if ((event & sockio::kEvAccept) &&
                (conn->getStateBits() & CConnection::bit(CConnection::kWaitingForConnectionReply)))
                conn->acceptSocket();
            if (event & sockio::kEvRead) conn->rcvData();
            if (event & sockio::kEvClose) {
                // What the peer sent before it closed is still taken in.
                conn->rcvData();
                conn->setCloseMsg();
            }
        }
    }
    suppressPrimenet = saved;
    return 1;
}

void CTcpIpSession::newGameDelay() { sockio::peekThreadQueue(); }

void CTcpIpSession::delay() { sockio::peekThreadQueue(); }
