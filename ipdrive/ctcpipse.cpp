/*
 * Runs a networked game session: it opens the window, the datagram socket and the game-server
 * connection, creates or joins a game, admits joiners and pumps traffic. Datagrams are read by
 * primeNet or on window events and routed to queues, from which controlPass hands control records
 * to connections, the game or the join logic. suppressPrimenet keeps pump passes and server
 * exchanges from nesting. controlMsg is one scratch buffer shared by receiving, record handling
 * and sending, so what is needed from a record must be copied out before an answer is built. A
 * non-zero lastAdTick means the game is being advertised.
 */
#include "ipdrive/ctcpipse.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "ipdrive/cgame.h"
#include "ipdrive/cipadcon.h"
#include "ipdrive/clock.h"
#include "ipdrive/cplayer.h"
#include "ipdrive/ctcpconn.h"
#include "ipdrive/ctcpippl.h"
#include "ipdrive/cudpconn.h"
#include "ipdrive/sockio.h"

// One flag for the whole process, not one per session; constructing a session clears it.
char CTcpIpSession::listenerBusy = 0;

namespace {

// A port in host order as it lies in network order (both machines of the
// library are little-endian).
uint16_t netPort(uint16_t hostPort) { return static_cast<uint16_t>((hostPort >> 8) | (hostPort << 8)); }

bool isLoopback(uint32_t addrNet) { return (addrNet & 0xFFu) == 127u; }

// Copies at most room - 1 characters and zero-fills the rest, so the result is terminated and
// keeps nothing of a longer earlier string. room must be at least 1.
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
            // Checked at each digit, so value cannot overflow on a long run, and leading zeros
            // count as digits: "0001" is rejected at its fourth.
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

// A null string leaves the stored one as it was. Direct mode needs a non-empty directTo in the
// same call, otherwise the result is -204.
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
    // Cleared first, so a shorter type keeps no tail of a longer one. A null type leaves it empty,
    // which listGames and advertiseGame refuse with -34.
    std::memset(gameType, 0, sizeof(gameType));
    for (int32_t i = 0; type != nullptr && i < kGameTypeChars && type[i] != 0; ++i)
        gameType[i] = type[i];
    return 0;
}

void CTcpIpSession::copyGameType(char* out13) const
{
    copyName(out13, gameType, kGameTypeChars, kGameTypeChars);
}

// Looks only at the characters, not the form, and returns -1 for yes. "1.2.3" therefore counts as
// numeric and fails later in parseDottedAddr instead of being looked up as a host name.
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
    // The window handle is set only after a successful open and cleared here, so this can follow a
    // failed open or an earlier shutdown.
    if (hNetWnd == nullptr) return;
    sockio::closeWindow(hInstance, hNetWnd);
    hNetWnd = nullptr;
}

// Needs the window to exist already, because the socket's read events are directed to it. Failures
// return a code of their own or 9000 minus the socket error: error 10048 becomes -1048.
int16_t CTcpIpSession::initTcpIp()
{
    if (sockio::startup() != 0) return -201;
    socketsStarted = 1;
    int32_t err = 0;
    UdpSocket = sockio::openSocket(false, &err);
    if (UdpSocket == sockio::kNoSocket) return static_cast<int16_t>(9000 - err);
    // Closes the socket but leaves socketsStarted set, so that shutDownUdp, which openGS calls on
    // failure, still releases the sockets library.
    auto fail = [this](int16_t code) {
        sockio::closeSocket(UdpSocket);
        UdpSocket = sockio::kNoSocket;
        return code;
    };

    char name[256];
    if (sockio::hostName(name, sizeof(name)) != 0) return fail(-202);
    // Terminates the name whatever the call left in the last byte, since the lookup below reads it
    // as a string.
    name[sizeof(name) - 1] = 0;
    uint32_t addrs[16];
    int32_t count = 0;
    err = sockio::hostAddresses(name, addrs, 16, &count);
    if (err == 0 && count == 0) err = sockio::kHostNotFound;
    if (err != 0) return fail(static_cast<int16_t>(9000 - err));
    sessionAddr = chooseSessionAddr(addrs, count);

    // A direct game uses a fixed port, which a joiner can address without asking the server.
    // Otherwise port 0 lets the system choose, and the choice is read back because it is announced
    // to the server and to the master.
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

    // The server connection is created without a socket. The exchanges with the server run
    // cliSetup before sending and closeSocket at the end.
    connectionInit init;
    std::memset(&init, 0, sizeof(init));
    init.advertise.connectionType = kLosslessType;
    init.advertise.serverAddr.ipAddr = serverAddr;
    init.advertise.serverAddr.port = netPort(kGameServerPort);
    init.advertise.hWnd = hNetWnd;
    adConnection = new (std::nothrow) CTcpIpAdvertConnection(init, this, sockio::kNoSocket);
    if (adConnection == nullptr) return fail(-13);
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
    // Matches one startup with one cleanup, after the socket is closed. The flag makes a second
    // call skip the release.
    if (socketsStarted) {
        sockio::cleanup();
        socketsStarted = 0;
    }
    return result;
}

// Opens the window, then the sockets, then the control connection and the queues, as the later
// steps use the earlier ones. A failure undoes what was opened and returns its code; a session
// already open gives -1.
int16_t CTcpIpSession::openGS(void* hInst)
{
    if (isOpen()) return -1;
    if (initWinOverhead(hInst) != 0) return -208;
    const int16_t started = initTcpIp();
    if (started != 0) {
        delete adConnection;
        adConnection = nullptr;
        shutDownUdp();
        shutdownWinOverhead();
        return started;
    }
    connectionInit init;
    std::memset(&init, 0, sizeof(init));
    init.lossy.connectionType = kVarEndType;
    // The control connection works on the session's own datagram socket, so closing that socket
    // ends it too.
    control = new (std::nothrow) CUdpConnection(init, this, UdpSocket);
    CNetQueue* controlQueue = nullptr;
    CNetQueue* notices = nullptr;
    const bool made = control != nullptr &&
                      newQueue(0, kSessionQueueSize, nullptr, &controlQueue) == 0 &&
                      newQueue(1, kSessionQueueSize, nullptr, &notices) == 0;
    // controlPass looks its queue up by class -1. This stands before the check on made, so it must
    // allow for a queue that was not created.
    if (controlQueue) controlQueue->setQueueClass(-1);
    if (!made) {
        closeGS();
        return -13;
    }
    supressControl = 0;
    suppressPrimenet = 0;
    return 0;
}

// Releases whatever exists, so it also serves a half-finished openGS and the destructor. The
// withdrawal comes first because it needs the server connection, the running sockets and the local
// player's name.
int16_t CTcpIpSession::closeGS()
{
    if (lastAdTick != 0) {
        deAdvertiseGame();
        // deAdvertiseGame leaves the tick set when it returns -33, so it is cleared here as well.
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

// Stops advertising. Unless the session is direct, judgeJoin then turns further join requests away
// with -11.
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
    // Whoever advertises, the game it announced ends here.
    if (lastAdTick != 0) {
        // Done before the game is deleted, since announcedAs reads the announced name from the
        // game's local player.
        deAdvertiseGame();
        lastAdTick = 0;
    }
    delete netGame;
    netGame = nullptr;
    return 0;
}

// ---- Games: creating, joining and admitting ----

namespace {

// The first 20 characters of a name, terminated.
void nameOf(const char* name, char* out21)
{
    copyName(out21, name ? name : "", kPlayerNameChars, kPlayerNameChars);
}

bool sameAddr(const ab& a, const ab& b) { return a.ipAddr == b.ipAddr && a.port == b.port; }

ab addrOf(CPlayer* p)
{
    ab a{};
    int32_t size = 0;
    p->getAddr(reinterpret_cast<char*>(&a), &size);
    return a;
}

// Both default connections of `p`, sticky; false when either cannot be made.
bool makeDefaultConnections(CPlayer* p, int32_t readBufSize)
{
    connectionInit init;
    std::memset(&init, 0, sizeof(init));
    init.lossy.connectionType = CSession::kLossyType;
    init.lossy.toWho = p;
    CConnection* lossy = nullptr;
    if (p->newConnection(init, &lossy) != 0) return false;
    lossy->setSticky(1);
    p->setDefaultLossy(lossy);
    std::memset(&init, 0, sizeof(init));
    init.lossless.connectionType = CSession::kLosslessType;
    init.lossless.toWho = p;
    init.lossless.readBufSize = readBufSize;
    CConnection* lossless = nullptr;
    if (p->newConnection(init, &lossless) != 0) {
        // The datagram connection is already sticky and disposeConnection would refuse it, hence
        // the call that ignores stickiness.
        static_cast<CTcpIpPlayer*>(p)->disposeConnectionNoPrejudice(lossy);
        return false;
    }
    lossless->setSticky(1);
    p->setDefaultLossless(lossless);
    return true;
}

} // namespace

// Deletes the game that newGame had stored, lets the pump run again and passes the code through,
// so waitForJoin can return it directly.
int16_t CTcpIpSession::joinFailed(int16_t code)
{
    delete netGame;
    netGame = nullptr;
    suppressPrimenet = 0;
    return code;
}

// Without a master this process becomes one itself, with PID 0, and returns at once. With a master
// the call blocks in waitForJoin until it is accepted, refused or out of time. An existing game
// gives -36 and a bad name -24.
int16_t CTcpIpSession::newGame(void*, void* allowProc, CPlayer* master, const char* name, message*)
{
    if (netGame != nullptr) return -36;
    if (validateName(name ? name : "") != 0) return -24;
    allowPlayerProc = allowProc;
    char ownName[kPlayerNameChars + 1];
    nameOf(name, ownName);

    CGame* game = getMeADamnedGame(this);
    if (game == nullptr) return -13;
    CPlayer* local = nullptr;
    if (getNewPlayer(&local) != 0 || local == nullptr) {
        delete game;
        return -13;
    }
    local->setPlayerName(ownName);
    const ab own{sessionAddr, udpPort};
    local->setAddr(reinterpret_cast<const char*>(&own));
    local->setNetGame(game);
    game->setLocalPlayer(local);

    if (master == nullptr) {
        local->setPID(0);
        netGame = game;
        inGame = 1;
        amMaster = 1;
        game->setState(CGame::kInGame);
        return 0;
    }

    CPlayer* head = nullptr;
    if (getNewPlayer(&head) != 0 || head == nullptr) {
        delete game;
        return -13;
    }
    // In direct mode the list entry only signals that a game is to be joined; the address comes
    // from directAddr and the fixed port.
    if (direct) {
        uint32_t found = 0;
        int32_t n = 0;
        const bool resolved = isNumericAddr(directAddr)
                                  ? parseDottedAddr(directAddr, &found)
                                  : sockio::hostAddresses(directAddr, &found, 1, &n) == 0 && n > 0;
        if (!resolved) {
            // The entry has not been added to the game yet, so it is deleted separately.
            delete head;
            delete game;
            return -205;
        }
        const ab to{found, netPort(kDirectUdpPort)};
        head->setAddr(reinterpret_cast<const char*>(&to));
    } else {
        // Only the name and the address of the list entry are the master's.
        char entryName[100];
        if (master->getPlayerName(entryName, sizeof(entryName)) != 0) entryName[0] = 0;
        char kept[kPlayerNameChars + 1];
        nameOf(entryName, kept);
        head->setPlayerName(kept);
        const ab to = addrOf(master);
        head->setAddr(reinterpret_cast<const char*>(&to));
    }
    game->addPlayer(head);
    // Stored before the wait, because joinFailed deletes the game through netGame.
    netGame = game;
    return waitForJoin(game, head, ownName);
}

// Sends a join request, repeats it at intervals and reads the datagram socket itself until an
// answer comes or kJoinWaitTicks have passed. On success the master has its PID, name and default
// connections, and the clock offset is set; on failure the game is gone.
int16_t CTcpIpSession::waitForJoin(CGame* game, CPlayer* master, const char* name)
{
    CUdpConnection* ctl = static_cast<CUdpConnection*>(control);
    if (ctl == nullptr) return joinFailed(-25);
    ctl->aimAt(addrOf(master));
    const ab own{sessionAddr, udpPort};
    // The send tick of each request, against which an answer's echoed stamp is checked. The array
    // is a ring: past kMaxJoinSends sends the oldest stamps are overwritten.
    uint32_t stamps[kMaxJoinSends];
    int32_t sends = 0;
    auto sendRequest = [&]() -> bool {
        const uint32_t now = getLocalTicks();
        const int32_t total = buildJoinRequest(controlMsg, kControlScratchSize, name, own, now);
        pseudoMessage* head = reinterpret_cast<pseudoMessage*>(controlMsg);
        // Sending starts at the header inside the record, so the length leaves out the 6 bytes
        // that total counts before it.
        if (total < 0 || ctl->sendData(&head->header, total - 6, 1) != 0) return false;
        stamps[sends % kMaxJoinSends] = now;
        ++sends;
        return true;
    };
    // Held through the wait so that a primeNet call cannot read the master's answer from the same
    // socket.
    suppressPrimenet = 1;
    if (!sendRequest()) return joinFailed(-25);
    const uint32_t first = getLocalTicks();
    uint32_t lastSend = first;
    char buf[SINGLEPACKETSIZE];
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it gives
    // 32.
    while (getLocalTicks() - first < kJoinWaitTicks) {
        if (getLocalTicks() - lastSend > kJoinResendTicks) {
            // Only a failure of the first send ends the join. A failed repeat is ignored and tried
            // again after the next interval.
            sendRequest();
            lastSend = getLocalTicks();
            sockio::debugText("Sent Can I Join");
        }
        newGameDelay();
        int32_t got = 0;
        const int32_t err = sockio::recvFrom(UdpSocket, buf, SINGLEPACKETSIZE, &got);
        // A reset reports an earlier send that found no listener yet, and an
        // oversized datagram is nobody's answer: neither ends the wait.
        if (err == sockio::kWouldBlock || err == sockio::kConnReset || err == sockio::kMessageSize)
            continue;
        if (err != 0) return joinFailed(static_cast<int16_t>(9000 - err));
        if (checkDatagram(buf, got) != 0) continue;
        dummyMessage h;
        std::memcpy(&h, buf, sizeof(h));
        const char* body = buf + kHeaderSize;
        const int32_t size = h.userMessage.messageSize;
        if (h.netMsg.classType == kConnectionClosed) return joinFailed(-31);
        if (h.netMsg.classType == kJoinRefused) {
            // Stands when the body cannot be read. A code of 0 or more is also replaced by -28,
            // since 0 would tell the caller that the join had succeeded.
            int16_t code = -28;
            readBody16(body, size, &code);
            return joinFailed(code < 0 ? code : int16_t(-28));
        }
        if (h.netMsg.classType != kJoinAccepted) {
            // Other valid messages that arrive meanwhile are routed as usual instead of being
            // lost.
            processMessage(buf, got);
            continue;
        }
        JoinAcceptedBody ack;
        if (readJoinAccepted(body, size, &ack) != 0) continue;
        bool ours = false;
        for (int32_t i = 0; i < sends && i < kMaxJoinSends; ++i) ours = ours || stamps[i] == ack.sendTick;
        if (!ours) continue; // an answer to somebody else's wait
        sockio::debugText("Recv Yes I Can");
        // The PIDs are set before the connections are made, because newConnection refuses a player
        // with a negative PID.
        master->setPID(ack.myPID);
        game->getLocalPlayer()->setPID(ack.yourPID);
        master->setPlayerName(ack.masterName);
        const uint32_t roundTrip = getLocalTicks() - ack.sendTick;
        // Estimates the master's clock now as its stamp plus half the round trip and keeps the
        // offset from local ticks. A request sent at 1000, answered with stamp 5000 and received
        // at 1040 gives 5000 + 20 - 1040 = 3980.
        netTickSync = h.netMsg.sentTimeStamp + roundTrip / 2u - getLocalTicks();
        if (!makeDefaultConnections(master, kMasterReadBufSize)) return joinFailed(-13);
        suppressPrimenet = 0;
        // Acceptance alone does not complete the join: inGame stays 0 here, and the state marks
        // the game as still being joined.
        game->setState(CGame::kJoiningGame);
        inGame = 0;
        amMaster = 0;
        return 0;
    }
    return joinFailed(-31);
}

// Returns 0 to admit, or -8 for a repeat of a request already granted, with that player in
// matched. The refusals are -11 when not advertising, -10 while another joiner is being added and
// -9 when the name is in use at another address.
int16_t CTcpIpSession::judgeJoin(const JoinRequestBody& req, CPlayer** matched)
{
    *matched = nullptr;
    if (!direct && lastAdTick == 0) return -11;
    // Names are compared in the cleaned form that getPlayerName keeps.
    char wanted[kPlayerNameChars + 1];
    std::memcpy(wanted, req.name, sizeof(wanted));
    CGame::stripBadChars(wanted, static_cast<int32_t>(std::strlen(wanted)));
    auto sameName = [&wanted](CPlayer* p) {
        char held[100];
        return p->getPlayerName(held, sizeof(held)) == 0 && std::strcmp(held, wanted) == 0;
    };
    // One joiner is added at a time. While it is pending, only its own repeated request, with the
    // same name and address, gets anything but -10.
    if (CPlayer* adding = netGame->getAddingPlayer()) {
        if (sameName(adding) && sameAddr(addrOf(adding), req.addr)) {
            *matched = adding;
            return -8;
        }
        return -10;
    }
    for (CPlayer* p = netGame->getPlayerHead(); p != nullptr; p = p->tail) {
        if (!sameName(p)) continue;
        if (!sameAddr(addrOf(p), req.addr)) return -9;
        *matched = p;
        return -8;
    }
    return 0;
}

// Gives the verdict on a request without answering it or adding anyone. A repeat from a player
// already admitted shows as -8, not 0.
int16_t CTcpIpSession::canAddPlayer(char* joinMsg)
{
    if (joinMsg == nullptr || netGame == nullptr) return -28;
    const pseudoMessage* head = reinterpret_cast<const pseudoMessage*>(joinMsg);
    JoinRequestBody req;
    if (readJoinRequest(messageData(joinMsg), head->header.userMessage.messageSize, &req) != 0)
        return -28;
    CPlayer* matched = nullptr;
    return judgeJoin(req, &matched);
}

// Expects the answer already built in controlMsg, with total as the builder's result; a negative
// total sends nothing. The control connection is aimed anew because its last target may have been
// another peer.
int16_t CTcpIpSession::sendJoinAnswer(const ab& to, int32_t total)
{
    CUdpConnection* ctl = static_cast<CUdpConnection*>(control);
    if (ctl == nullptr || total < 0) return -1;
    ctl->aimAt(to);
    pseudoMessage* head = reinterpret_cast<pseudoMessage*>(controlMsg);
    return ctl->sendData(&head->header, total - 6, 1);
}

// Handles the join request lying in controlMsg. The answer is built in the same buffer, so the
// body and the stamp are copied out first.
void CTcpIpSession::answerJoin()
{
    const pseudoMessage* head = reinterpret_cast<const pseudoMessage*>(controlMsg);
    JoinRequestBody req;
    if (readJoinRequest(messageData(controlMsg), head->header.userMessage.messageSize, &req) != 0) return;
    // Only the master of a running game speaks for it.
    if (!amMaster || netGame->getState() != CGame::kInGame) return;
    // Echoed in the acceptance, where the joiner uses it to recognise its own request and to
    // measure the round trip.
    const uint32_t requestStamp = head->header.netMsg.sentTimeStamp;
    CPlayer* matched = nullptr;
    int16_t code = judgeJoin(req, &matched);
    CPlayer* local = netGame->getLocalPlayer();
    char masterName[100];
    if (local == nullptr || local->getPlayerName(masterName, sizeof(masterName)) != 0) masterName[0] = 0;
    masterName[kPlayerNameChars] = 0;

    // A repeat means the joiner may have missed the acceptance. It is sent again with the PID
    // already given, and no second player is made.
    if (code == -8) {
        sockio::debugText("Recv Dup Join Request");
        sendJoinAnswer(req.addr, buildJoinAccepted(controlMsg, kControlScratchSize, local->getPID(),
                                                   matched->getPID(), requestStamp, masterName,
                                                   getNetTicks()));
        return;
    }
    if (code == 0) {
        CPlayer* joiner = nullptr;
        if (getNewPlayer(&joiner) != 0 || joiner == nullptr) {
            code = -28;
        } else {
            // Above every PID of the game, whatever this process counted.
            const int32_t top = netGame->highestPID();
            // With 3 as the highest PID, a joiner created with 2 is moved to 4, while one created
            // with 7 keeps it.
            if (joiner->getPID() <= top) joiner->setPID(top + 1);
            joiner->setPlayerName(req.name);
            joiner->setAddr(reinterpret_cast<const char*>(&req.addr));
            // newConnection needs the player's game and PID, so both are in place before the
            // default connections are made.
            joiner->setNetGame(netGame);
            if (!makeDefaultConnections(joiner, kMasterReadBufSize)) {
                // The joiner is not yet known to the game, so it is deleted here, and the request
                // ends in a refusal with -28.
                delete joiner;
                code = -28;
            } else {
                // The send result is not checked: if the answer is lost, the joiner's next request
                // is judged -8 and answered again.
                sendJoinAnswer(req.addr, buildJoinAccepted(controlMsg, kControlScratchSize,
                                                           local->getPID(), joiner->getPID(),
                                                           requestStamp, masterName, getNetTicks()));
                // From here on judgeJoin sees a pending joiner, and the time recorded below marks
                // when the adding began.
                netGame->setAddingPlayer(joiner);
                netGame->setPlayerAddedTime(getLocalTicks());
                netGame->setHaveSentAddPlayer(0);
                char line[64];
                std::snprintf(line, sizeof(line), "Join Allowed from player: %s", req.name);
                sockio::debugText(line);
                return;
            }
        }
    }
    sendJoinAnswer(req.addr, buildJoinRefused(controlMsg, kControlScratchSize, code, getNetTicks()));
}

// ---- The game server ----

int16_t CTcpIpSession::listGames(CPlayer** theMasters)
{
    *theMasters = nullptr;
    // Three conditions are checked before any network work: a game type is set (-34), no pump pass
    // or exchange is running (-33) and the server connection exists (-35).
    if (gameType[0] == 0) return -34;
    if (suppressPrimenet) return -33;
    if (adConnection == nullptr) return -35;
    // Held for the whole exchange, because a pump pass would receive datagrams into controlMsg,
    // where the request is built.
    suppressPrimenet = 1;
    connectionInit init;
    std::memset(&init, 0, sizeof(init));
    int16_t r = adConnection->cliSetup(init);
    if (r != 0) {
        suppressPrimenet = 0;
        return r;
    }
    char type[kGameTypeChars + 1];
    copyGameType(type);
    adServerRequest* req = reinterpret_cast<adServerRequest*>(controlMsg);
    buildServerRequest(req, kListGamesRequest, static_cast<uint16_t>(UdpSocket), udpPort, "", type,
                       getNetTicks());
    r = adConnection->sendBytes(controlMsg, static_cast<int32_t>(sizeof(adServerRequest)));
    if (r == 0) r = adConnection->getList(theMasters);
    suppressPrimenet = 0;
    // The socket is closed even when the exchange failed, and the exchange's error takes
    // precedence over one from closing.
    const int16_t closed = adConnection->closeSocket();
    return r != 0 ? r : closed;
}

// The buffers must hold 100 and 13 bytes. The name is cut to kPlayerNameChars after it is fetched.
void CTcpIpSession::announcedAs(char* name100, char* type13)
{
    // Without a game (or its player) the name sent is empty.
    CPlayer* local = netGame ? netGame->getLocalPlayer() : nullptr;
    if (local == nullptr || local->getPlayerName(name100, 100) != 0) name100[0] = 0;
    name100[kPlayerNameChars] = 0;
    copyGameType(type13);
}

// Past the -34 and -33 checks lastAdTick is cleared whatever comes of the exchange, so an
// unreachable server does not keep the session advertising. The result of the send itself is not
// reported.
int16_t CTcpIpSession::deAdvertiseGame()
{
    if (lastAdTick == 0) return -34;
    if (suppressPrimenet) return -33;
    if (adConnection == nullptr) {
        lastAdTick = 0;
        return -35;
    }
    suppressPrimenet = 1;
    connectionInit init;
    std::memset(&init, 0, sizeof(init));
    if (adConnection->cliSetup(init) != 0) {
        lastAdTick = 0;
        suppressPrimenet = 0;
        return -35;
    }
    char name[100];
    char type[kGameTypeChars + 1];
    announcedAs(name, type);
    adServerRequest* req = reinterpret_cast<adServerRequest*>(controlMsg);
    buildServerRequest(req, kDeAdvertise, kNoPID, udpPort, name, type, getNetTicks());
    adConnection->sendBytes(controlMsg, static_cast<int32_t>(sizeof(adServerRequest)));
    lastAdTick = 0;
    suppressPrimenet = 0;
    return adConnection->closeSocket();
}

int16_t CTcpIpSession::advertiseGame()
{
    if (gameType[0] == 0) return -34;
    if (suppressPrimenet) return -33;
    // Only the first call sets the tick; for renewals primeNet has already moved it. From here on
    // judgeJoin stops refusing with -11, even before the server has heard of the game.
    if (lastAdTick == 0) {
        const uint32_t now = getLocalTicks();
        lastAdTick = now != 0 ? now : 1; // 0 reads as not advertising
    }
    // The announcement reaches the server now and with every renewal; the
    // game stays armed when the server cannot be reached.
    if (adConnection == nullptr) return -35;
    suppressPrimenet = 1;
    connectionInit init;
    std::memset(&init, 0, sizeof(init));
    if (adConnection->cliSetup(init) != 0) {
        suppressPrimenet = 0;
        return -35;
    }
    char name[100];
    char type[kGameTypeChars + 1];
    announcedAs(name, type);
    adServerRequest req;
    adConnection->createAdMessage(&req, name, type, kAdvertise, udpPort);
    const int16_t r = adConnection->advertise(&req);
    suppressPrimenet = 0;
    const int16_t closed = adConnection->closeSocket();
    return r != 0 ? r : closed;
}

// ---- Routing and the pump ----

int16_t CTcpIpSession::processMessage(char* msgBuf, int32_t len) { return routeMessage(msgBuf, len); }

// Reads a bounded number of datagrams, so heavy traffic cannot hold up the pump; the rest wait in
// the socket for a later pass. Resets count towards the bound too.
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

// One pump pass: renews the advertisement when due, runs the game, reads datagrams, then handles
// the control records, including those just read. A nested call returns 0 at once.
int16_t CTcpIpSession::primeNet()
{
    if (suppressPrimenet) return 0;
    if (lastAdTick != 0) {
        const uint32_t now = getLocalTicks();
        if (now - lastAdTick > kAdvertiseRenewTicks) {
            // Moved before the attempt, so a server that cannot be reached is tried again after a
            // full interval, not on every pass. A failed renewal ends this pass with its code.
            lastAdTick = now != 0 ? now : 1; // 0 reads as not advertising
            const int16_t r = advertiseGame();
            if (r != 0) return r;
        }
    }
    // Set only after the renewal, because advertiseGame returns -33 while it is set.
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
    // supressControl holds back only the control records; the game and the datagrams have been
    // served by then.
    if (!supressControl) result = controlPass();
    suppressPrimenet = 0;
    return result;
}

int16_t CTcpIpSession::controlPass()
{
    CNetQueue* queue = nullptr;
    // A session without a control queue has nothing to handle, which is not an error.
    if (getQueue(&queue, -1) != 0) return 0;
    // Only the records present now: handling one may post new ones.
    const int32_t present = queue->getNumMsg();
    for (int32_t i = 0; i < present && queue->getNumMsg() > 0; ++i) {
        pseudoMessage head;
        if (queue->peekMsgHeader(&head) != 0) break; // busy: the rest waits
        const int32_t size = head.header.userMessage.messageSize;
        // The body must fit into controlMsg behind the record head. A record with an impossible
        // size is dropped, or it would stay at the front and block the queue.
        if (size < 0 || size > kControlScratchSize - kRecordHeadSize) {
            queue->discardMsg();
            continue;
        }
        const int16_t type = head.header.netMsg.classType;
        const int32_t pid = head.header.netMsg.PID;
        pseudoMessage* rec = reinterpret_cast<pseudoMessage*>(controlMsg);
        const char* body = messageData(controlMsg);
        // Moves the front record into controlMsg. One that cannot be fetched is discarded, so the
        // queue advances either way.
        auto take = [&]() {
            int32_t room = kControlScratchSize - kRecordHeadSize;
            if (queue->getMsg(controlMsg, &room) == 0) return true;
            queue->discardMsg();
            return false;
        };
        auto hand = [&](CConnection* to) {
            // processControl expects the receiving connection's own id in the header, which need
            // not be the id the record arrived with.
            rec->header.netMsg.CID = to->getCID();
            to->processControl(&rec->header, kHeaderSize + size);
        };
        CPlayer* sender = nullptr;
        const bool known = netGame != nullptr && netGame->getPlayer(&sender, 1, &pid) == 0;

        switch (type) {
        case kHLAck: {
            // The record is taken before the sender is checked, so an acknowledgement from an
            // unknown player leaves the queue too.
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
            // The id of the requesting connection is read from the body and used with the kind to
            // find an open connection of the sender. When none is found the request is simply
            // dropped, as it has already left the queue.
            int32_t requester = 0;
            if (readBody32(body, size, &requester) != 0) break;
            CConnection* conn = sender->findOpenConnection(
                type == kLosslessEstConnect ? kLosslessType : kLossyType, requester);
            if (conn) hand(conn);
            break;
        }
        case kJoinRequest:
            if (netGame == nullptr) {
                queue->discardMsg();
                break;
            }
            if (take()) answerJoin();
            break;
        default: {
            // The game is offered the header while the record is still queued. Only a record it
            // does not claim goes on to the sender's connection with that CID, or is discarded.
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

// Finds the stream connection that uses a socket, as its data socket or its listener, searching
// the pending joiner first and then the player list. Numbers are compared as 16 bits because
// connections keep them signed: 40000 is stored as -25536.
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
    // Restored at the end instead of cleared, because the event may arrive while a pump pass or
    // server exchange already holds the flag.
    const int16_t saved = suppressPrimenet;
    suppressPrimenet = 1;
    if (message == sockio::kDatagramMessage && UdpSocket != sockio::kNoSocket &&
        static_cast<uint16_t>(UdpSocket) == static_cast<uint16_t>(wParam)) {
        // Only the session's own socket is read.
        char buf[SINGLEPACKETSIZE];
        // Reading into a local buffer leaves any record that controlMsg holds at this moment
        // untouched.
        const int16_t socket = UdpSocket;
        for (int32_t i = 0; i < kDatagramsPerDrain; ++i) {
            int32_t got = 0;
            const int32_t err = sockio::recvFrom(socket, buf, SINGLEPACKETSIZE, &got);
            if (err == sockio::kConnReset) continue;
            // Any other error, including an empty socket, just ends the reading; a window message
            // has nobody to report it to.
            if (err != 0) break;
            routeDatagram(buf, got);
        }
    } else if (message >= sockio::kFirstStreamMessage) {
        CTcpConnection* conn = findStreamConnection(wParam);
        // The socket number may have been reused: the message must be the
        // connection's own too.
        if (conn != nullptr && streamEventMessage(conn->getCID()) == message) {
            // The low 16 bits carry the event and the high 16 an error code, as in Windows socket
            // messages. Only the event is used here.
            const int32_t event = lParam & 0xFFFF;
            // A connection is accepted only while its owner is still waiting for the peer; in
            // other states the event is ignored.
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
