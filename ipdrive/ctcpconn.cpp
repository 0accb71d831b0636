/*
 * Sets up and runs a stream connection between two players over TCP. The ends take their roles by
 * PID, the listening end announces its port over another connection, and an HLAck and its answer
 * on the new stream complete the handshake. primeConnection is meant to be called repeatedly: it
 * times the handshake, sends what waits in sendBuf, reads through rcvData and reports a stale
 * connection. rcvData cuts the stream into records for the session's queues, and rcvMsg hands
 * control records to processControl. curState carries the handshake and any half-read message from
 * call to call.
 */
#include "ipdrive/ctcpconn.h"

#include <cstring>
#include <new>

#include "ipdrive/cgame.h"
#include "ipdrive/clock.h"
#include "ipdrive/cplayer.h"
#include "ipdrive/cqueue.h"
#include "ipdrive/ctcpipse.h"
#include "ipdrive/sockio.h"

// Maps a CID into the range of stream window messages, so that each connection's socket events can
// be told apart. If the range held 10 messages, CID 12 would get the third one; CIDs that differ
// by a multiple of the span share a message.
uint32_t streamEventMessage(int32_t cid)
{
    const uint32_t span = sockio::kLastWindowMessage - sockio::kFirstStreamMessage + 1;
    return sockio::kFirstStreamMessage + static_cast<uint32_t>(cid) % span;
}

namespace {

// While one of these bits is set, primeConnection counts the handshake's timeout, so a new waiting
// state has to be added here or it could last forever.
constexpr int32_t kHandshakeBits =
    (1 << CConnection::kWaitingForInitialConnection) | (1 << CConnection::kWaitingForConnectionReply) |
    (1 << CConnection::kWaitingHLAck) | (1 << CConnection::kWaitingForCID);

// Passes of the reader in one call: every pass reads at least one byte or
// returns, and the bound keeps a peer that never stops sending from holding
// the caller.
constexpr int32_t kReaderPasses = 4096;

int32_t smaller(int32_t a, int32_t b) { return a < b ? a : b; }

} // namespace

CTcpConnection::CTcpConnection(const connectionInit& connInit, CSession* session, int16_t socket)
    : CConnection(connInit, session), tempRcvBuf(), srcSocket(sockio::kNoSocket),
      listenSocket(sockio::kNoSocket), set(), connPort(0), recvQueue(nullptr), recvQueuePtr(nullptr),
      msgInRecvQueue(0), fragQueue(nullptr), recvQueueSize(connInit.lossless.readBufSize), timeout(0),
      closeMsg(0), destAddr(), toAddr(), sendBuf(nullptr), sendUsed(0)
{
    (void)socket; // a stream connection makes its own socket
    std::memset(&set, 0, sizeof(set));
    std::memset(&destAddr, 0, sizeof(destAddr));
    std::memset(&toAddr, 0, sizeof(toAddr));
}

// The fragment goes first: a queue with a fragment of this connection stays busy until its owner
// finishes or aborts it, and no other object could do so. The session must still exist, since the
// queue list and the event window are reached through it.
CTcpConnection::~CTcpConnection()
{
    dropOpenFragment();
    delete[] recvQueue;
    delete[] sendBuf;
    closeSocketOf(&srcSocket);
    closeSocketOf(&listenSocket);
}

void* CTcpConnection::eventWindow() const
{
    const CTcpIpSession* tcpip = dynamic_cast<const CTcpIpSession*>(curSession);
    return tcpip ? tcpip->getHWnd() : nullptr;
}

// Event selection is cancelled before the socket is closed. Setting *s to kNoSocket makes a second
// call do nothing, which callers rely on when either socket may already be gone.
void CTcpConnection::closeSocketOf(int16_t* s)
{
    if (*s == sockio::kNoSocket) return;
    sockio::selectEvents(*s, eventWindow(), 0, 0);
    sockio::closeSocket(*s);
    *s = sockio::kNoSocket;
}

bool CTcpConnection::ownsQueue(CNetQueue* q) const
{
    // The host may have deleted the queue; only a queue of the session is touched.
    for (CNetQueue* at = curSession->getQueueHead(); at != nullptr; at = at->tail)
        if (at == q) return true;
    return false;
}

// Discards the half-read message, whether it sits in a queue or in recvQueue. The body bytes still
// to come are forgotten, not skipped, so the next read would take them for a header; the callers
// therefore use this only when they give the stream up.
void CTcpConnection::dropOpenFragment()
{
    CNetQueue* open = curState.curQueue;
    if (has(kInputtingRemoteFragMsg) && open != nullptr && ownsQueue(open)) open->abortFragMsg(this);
    clearBits(bit(kInputtingRemoteFragMsg) | bit(kInputtingLocalFragMsg) | bit(kFlushingToEom));
    curState.curQueue = nullptr;
    curState.remainingBytesInMessage = 0;
    msgInRecvQueue = 0;
    recvQueuePtr = recvQueue;
}

void CTcpConnection::postOwn(int16_t classType, const void* body, int32_t bodyLen, uint32_t stamp,
                             int16_t sendType)
{
    postEvent(classType, curState.otherPID, CID, body, bodyLen, stamp, sendType);
}

// ---- Negotiation ----

void CTcpConnection::sendAnnouncement(int16_t* result)
{
    char rec[kRecordHeadSize + 12];
    buildLosslessEstConnect(rec, sizeof(rec), CID, connPort);
    *result = attemptLosslessControl(rec, toWhom);
}

// Sends a handshake record to toWho by a route that already works. An idle default stream of the
// player, other than this one, is tried first, and the session's control connection is aimed at
// the player if that fails or is not available. The result is 0 when either route took the record,
// -3 when both failed, -2 when a stream exists but was not ready and the control route failed, and
// -1 when there was no other stream.
int16_t CTcpConnection::attemptLosslessControl(void* msg, CPlayer* toWho)
{
    if (toWho == nullptr) return -1;
    pseudoMessage* head = static_cast<pseudoMessage*>(msg);
    head->header.netMsg.PID = localPID();
    head->header.netMsg.CID = kConnectRequestCID;
    head->header.netMsg.sentTimeStamp = curSession->getNetTicks();
    const int32_t len = kHeaderSize + head->header.userMessage.messageSize;

    // The control connection is shared by all players, so it is pointed at toWho before each send.
    auto overControl = [&]() -> int16_t {
        CConnection* control = curSession->getVarEnd();
        if (control == nullptr) return -1;
        connectionInit aim;
        std::memset(&aim, 0, sizeof(aim));
        aim.lossy.connectionType = CSession::kVarEndType;
        aim.lossy.toWho = toWho;
        if (control->negotiateConnection(curSession->getCurrentGame(), aim, 1) != 0) return -1;
        return control->sendData(&head->header, len, 1) == 0 ? 0 : -1;
    };

    CConnection* stream = toWho->getDefaultLossless();
    const bool exists = stream != nullptr && stream != this;
    if (exists && stream->getStateBits() == 0) {
        if (stream->sendData(&head->header, len, 1) == 0) return 0;
        return overControl() == 0 ? 0 : -3;
    }
    if (overControl() == 0) return 0;
    return exists ? -2 : -1;
}

// The first call picks the role by PID: between players 3 and 7, player 7 listens and announces
// its port, and player 3 waits for the announcement and then connects. This keeps both ends from
// connecting to each other at once. Later calls, with firstTime 0, only repeat the announcement
// from the end with the higher PID and restart the wait.
int16_t CTcpConnection::negotiateConnection(CGame* game, const connectionInit& connInit,
                                            int16_t firstTime)
{
    // A small size is raised to the minimum, but one above the maximum is refused with -5 before a
    // socket or buffer is made.
    if (recvQueueSize < kMinRecvQueueSize) recvQueueSize = kMinRecvQueueSize;
    if (recvQueueSize > kMaxRecvQueueSize) return -5;
    const uint32_t now = curSession->getLocalTicks();
    curState.tempLastTickle = now;
    CPlayer* local = game ? game->getLocalPlayer() : nullptr;
    const int32_t ownPID = local ? local->getPID() : localPID();

    if (!firstTime) {
        if (curState.otherPID < ownPID) {
            int16_t r = 0;
            sendAnnouncement(&r);
            if (r != 0) return -3;
        }
        curState.lastTickle = now;
        return 0;
    }

    CPlayer* toWho = connInit.lossless.toWho;
    if (toWho == nullptr) return -1;
    toWhom = toWho;
    int32_t err = 0;
    const int16_t s = sockio::openSocket(true, &err);
    if (s == sockio::kNoSocket) return -1;
    std::memset(&toAddr, 0, sizeof(toAddr));
    toAddr.family = kInetFamily;
    recvQueue = new (std::nothrow) char[static_cast<size_t>(recvQueueSize)];
    sendBuf = recvQueue ? new (std::nothrow) char[kStreamSendBufSize] : nullptr;
    if (sendBuf == nullptr) {
        delete[] recvQueue;
        recvQueue = nullptr;
        sockio::closeSocket(s);
        return -2;
    }
    recvQueuePtr = recvQueue;
    sendUsed = 0;
    int32_t size = 0;
    toWho->getAddr(reinterpret_cast<char*>(&destAddr), &size);

    // primeConnection counts this down once per expired wait. With tickleTime 40 the listening end
    // gets five further tries and gives up on the sixth expiry, after at least 6 * 41 = 246 ticks,
    // about four seconds. The waiting end, with 60, needs at least 6 * 61 = 366 ticks.
    timeout = 6;
    curState.connectionType = CSession::kLosslessType;
    curState.otherCID = -1;
    curState.otherPID = toWho->getPID();
    toAddr.addr = destAddr.ipAddr;

    if (curState.otherPID > ownPID) {
        // This end waits for the peer's announcement.
        srcSocket = s;
        curState.tickleTime = 60;
        curState.lastTickle = now;
        curState.state |= bit(kWaitingForInitialConnection);
        return 0;
    }

    // This end listens and announces its port.
    curState.tickleTime = 40;
    listenSocket = s;
    srcSocket = sockio::kNoSocket;
    // Socket errors are returned as 9000 - err, so an err of 10061 becomes -1061 and stays apart
    // from the small codes such as -2.
    if ((err = sockio::bindAny(s, 0)) != 0 || (err = sockio::localPort(s, &connPort)) != 0 ||
        (err = sockio::listenOn(s, 1)) != 0 ||
        (err = sockio::selectEvents(s, eventWindow(), streamEventMessage(CID),
                                    sockio::kEvRead | sockio::kEvAccept)) != 0)
        return static_cast<int16_t>(9000 - err);
    set.count = 1;
    set.sockets[0] = static_cast<uint16_t>(s);
    curState.lastTickle = now;
    curState.state |= bit(kWaitingForConnectionReply);
    int16_t announced = 0;
    sendAnnouncement(&announced);
    if (announced != 0) {
        closeSocketOf(&listenSocket);
        set.count = 0;
        delete[] recvQueue;
        recvQueue = recvQueuePtr = nullptr;
        return -2;
    }
    return 0;
}

// Replaces the listening socket with the accepted one, since a connection serves a single peer. If
// the accept fails, nothing has changed and the next expired wait can try again. The HLAck is not
// sent here; the bit asks primeConnection to send it.
int16_t CTcpConnection::acceptSocket()
{
    int32_t err = 0;
    const int16_t a = sockio::acceptOn(listenSocket, &err);
    if (a == sockio::kNoSocket) return static_cast<int16_t>(9000 - err);
    srcSocket = a;
    sockio::setNonBlocking(a);
    sockio::selectEvents(a, eventWindow(), streamEventMessage(CID),
                         sockio::kEvRead | sockio::kEvClose);
    set.count = 0;
    closeSocketOf(&listenSocket);
    clearBits(bit(kWaitingForConnectionReply));
    curState.state |= bit(kPleaseSendHLAck);
    return 0;
}

void CTcpConnection::refuseConnect()
{
    sockio::debugText("Connection refused");
    const int16_t refused = -1;
    char body[2];
    std::memcpy(body, &refused, 2);
    dropOpenFragment();
    postOwn(kConnectionFailed, body, 2, curSession->getNetTicks(), 1);
    setStateOnly(kStale);
}

int16_t CTcpConnection::primeConnection()
{
    int16_t result = 0;
    const uint32_t now = curSession->getLocalTicks();
    if (srcSocket != sockio::kNoSocket && sendUsed > 0) result = flushOutput();

    // 1. The handshake counts its attempts, also after the connect, so that a
    //    peer that stalls or closes midway makes the connection stale.
    if ((curState.state & kHandshakeBits) != 0 && !has(kStale) &&
        now - curState.lastTickle > curState.tickleTime) {
        // The timeout runs through the whole handshake, but only the end that still listens has
        // something to do at each expiry: it accepts a peer that is waiting, or announces its port
        // again.
        --timeout;
        if (timeout <= 0) {
            curState.state |= bit(kJustBecameStale);
        } else if (has(kWaitingForConnectionReply) && listenSocket != sockio::kNoSocket) {
            int32_t err = 0;
            const int32_t ready = sockio::pollReadable(listenSocket, &err);
            if (ready < 0) {
                curState.lastTickle = now;
                return static_cast<int16_t>(9000 - err);
            }
            if (ready == 0) {
                sockio::debugText("Send Lossless Est Connection");
                connectionInit retry;
                std::memset(&retry, 0, sizeof(retry));
                retry.lossless.connectionType = CSession::kLosslessType;
                retry.lossless.toWho = toWhom;
                result = negotiateConnection(curSession->getCurrentGame(), retry, 0);
            } else {
                sockio::debugText("Accepting?");
                result = acceptSocket();
            }
        }
        curState.lastTickle = now;
    }

    // 2. The accepting end opens the stream with HLAck.
    if (has(kPleaseSendHLAck)) {
        char rec[kRecordHeadSize];
        buildHLAck(rec, sizeof(rec), CID);
        pseudoMessage* head = reinterpret_cast<pseudoMessage*>(rec);
        head->header.netMsg.PID = localPID();
        head->header.netMsg.sentTimeStamp = curSession->getNetTicks();
        sockio::debugText("Sending TCP HLAck");
        result = sendData(&head->header, kHeaderSize, 1);
        closeSocketOf(&listenSocket);
        clearBits(bit(kPleaseSendHLAck));
        // This is one of the handshake bits, so the timeout also covers a peer that accepts the
        // HLAck but never answers it.
        curState.state |= bit(kWaitingForCID);
    }

    // 3.
    result = rcvData();

    // 4. A connection that just became stale says so once.
    if (isConnectionUp() == 0 && has(kJustBecameStale)) {
        // The state is reduced to kStale before the notice is posted, so that the next call does
        // not post it again.
        dropOpenFragment();
        setStateOnly(kStale);
        postOwn(kConnectionStale, nullptr, 0, curSession->getLocalTicks(), 1);
        return result;
    }

    // 5. Up: read again, and speak when silent for long.
    if (isConnectionUp()) {
        result = rcvData();
        // Sending a record and receiving a keep-alive both restart this wait, so a connection with
        // regular outgoing traffic sends no keep-alives.
        if (curSession->getLocalTicks() - curState.tempLastTickle > kKeepAliveTicks) {
            char rec[kRecordHeadSize];
            buildEmptyMessage(rec, sizeof(rec), kKeepAlive);
            result = sendControlMsg(rec, 1);
        }
    }
    return result;
}

// Changes the stored CID and ports only when the body parses. The port stays in network order, the
// form in which connectTo receives it.
bool CTcpConnection::takePeer(const char* body, int32_t bodyLen, uint16_t* portNet)
{
    int32_t peerCID = 0;
    if (readConnectBody(body, bodyLen, &peerCID, portNet) != 0) return false;
    curState.otherCID = peerCID;
    destAddr.port = *portNet;
    toAddr.port = *portNet;
    return true;
}

// The handshake runs in three records: kLosslessEstConnect makes the waiting end connect, kHLAck
// arrives on the new stream and is answered with this end's CID, and kAckConnection gives that CID
// to the listening end. Each case tests the bit set by the step before it, so repeated or early
// handshake records are ignored.
void CTcpConnection::processControl(void* buf, int32_t len)
{
    dummyMessage h;
    const char* body = nullptr;
    int32_t bodyLen = 0;
    if (!splitControl(buf, len, &h, &body, &bodyLen)) return;

    switch (h.netMsg.classType) {
    case kLosslessEstConnect: {
        uint16_t peerPort = 0;
        // The listening end repeats its announcement until it has accepted, so one that arrives
        // after the connect is expected and must not start a second connect.
        if (!has(kWaitingForInitialConnection) || !takePeer(body, bodyLen, &peerPort)) break;
        int32_t state = -1;
        int32_t err = sockio::setNonBlocking(srcSocket);
        if (err == 0) err = sockio::connectTo(srcSocket, toAddr.addr, toAddr.port);
        // A non-blocking connect normally reports kWouldBlock while it is still under way, so that
        // counts as a start, not as a failure.
        if (err == 0 || err == sockio::kWouldBlock) {
            // Wait for the connect, looking at the thread's message queue
            // between polls; the clock bounds it, and so does a poll count.
            const uint32_t start = systemTickCount();
            for (int32_t polls = 0; polls < kConnectPollLimit; ++polls) {
                state = sockio::pollConnected(srcSocket, &err);
                if (state != 0) break;
                if (systemTickCount() - start >= kConnectPollMs) break;
                sockio::peekThreadQueue();
            }
        }
        if (state == 1) {
            sockio::debugText("lossless connected");
            connPort = peerPort;
            if (sockio::selectEvents(srcSocket, eventWindow(), streamEventMessage(CID),
                                     sockio::kEvRead | sockio::kEvClose) != 0)
                state = -1;
        }
        // A state of 0 means that the wait ran out with the connect still pending; it is treated
        // like a refusal.
        if (state != 1) {
            refuseConnect();
            break;
        }
        sockio::debugText("ConnectionSuccess");
        clearBits(bit(kWaitingForInitialConnection));
        curState.state |= bit(kWaitingHLAck);
        break;
    }
    case kHLAck: {
        // Only the connecting end, once, answers the accepting end's HLAck.
        if (!has(kWaitingHLAck)) break;
        char rec[kRecordHeadSize + 12];
        buildAckConnectionStream(rec, sizeof(rec), CID, connPort);
        sendControlMsg(rec, 1);
        postEvent(kConnectionEstablished, h.netMsg.PID, h.netMsg.CID, nullptr, 0,
                  curSession->getNetTicks(), 0);
        // Clearing kInitting is what lets isConnectionUp return 1; the listening end does the same
        // on kAckConnection.
        clearBits(bit(kInitting) | bit(kWaitingHLAck));
        break;
    }
    case kAckConnection: {
        uint16_t peerPort = 0;
        if (!has(kWaitingForCID) || !takePeer(body, bodyLen, &peerPort)) break;
        postEvent(kConnectionEstablished, h.netMsg.PID, h.netMsg.CID, nullptr, 0,
                  curSession->getNetTicks(), 0);
        clearBits(bit(kWaitingForCID) | bit(kInitting));
        sockio::debugText("Got the ack connection");
        break;
    }
    case kKeepAlive:
        curState.tempLastTickle = curSession->getLocalTicks();
        break;
    case kConnectionClosed:
    case kConnectionFailed:
        // The fragment is released first, because its missing bytes will not be read any more and
        // its queue would otherwise stay busy.
        dropOpenFragment();
        postEvent(h.netMsg.classType, h.netMsg.PID, h.netMsg.CID, bodyLen > 0 ? body : nullptr,
                  bodyLen, curSession->getNetTicks(), 1);
        setStateOnly(kStale);
        break;
    case kConnectionEstablished:
        postEvent(h.netMsg.classType, h.netMsg.PID, h.netMsg.CID, nullptr, 0,
                  curSession->getNetTicks(), 1);
        clearBits(bit(kWaitingHLAck));
        break;
    default:
        break;
    }
}

// ---- Sending ----

int16_t CTcpConnection::flushOutput()
{
    // Sends from the front of sendBuf until it is empty or the socket takes no more, then moves
    // the rest to the front. If 60 of 100 bytes go out before kWouldBlock, the other 40 stay in
    // order for the next call and the result is still 0. After an error too, only the unsent bytes
    // are kept.
    int32_t sentAll = 0;
    while (sentAll < sendUsed) {
        int32_t sent = 0;
        const int32_t err = sockio::sendSome(srcSocket, sendBuf + sentAll, sendUsed - sentAll, &sent);
        if (err == sockio::kWouldBlock || (err == 0 && sent == 0)) break;
        if (err != 0) {
            std::memmove(sendBuf, sendBuf + sentAll, static_cast<size_t>(sendUsed - sentAll));
            sendUsed -= sentAll;
            return static_cast<int16_t>(9000 - err);
        }
        sentAll += sent;
    }
    if (sentAll > 0) {
        std::memmove(sendBuf, sendBuf + sentAll, static_cast<size_t>(sendUsed - sentAll));
        sendUsed -= sentAll;
    }
    return 0;
}

// A result of 0 means that the record was accepted into sendBuf, not that it has left;
// primeConnection or the next send moves what remains. The header is converted in the copy, so the
// caller's buffer stays in host order and can be sent again after a refusal.
int16_t CTcpConnection::sendData(void* buf, int32_t len, int16_t)
{
    if (len > kMaxStreamRecord || len < kHeaderSize) return -27;
    curState.tempLastTickle = curSession->getLocalTicks();
    if (srcSocket == sockio::kNoSocket || sendBuf == nullptr)
        return static_cast<int16_t>(9000 - sockio::kNotConnected);
    // What is still waiting goes first; a record that does not fit behind it
    // is refused whole, so that the stream never carries half a record.
    const int16_t earlier = flushOutput();
    if (earlier != 0) return earlier;
    if (sendUsed + len > kStreamSendBufSize) return static_cast<int16_t>(9000 - sockio::kWouldBlock);
    char* at = sendBuf + sendUsed;
    std::memcpy(at, buf, static_cast<size_t>(len));
    dummyMessage header;
    std::memcpy(&header, at, sizeof(header));
    htonHeader(&header);
    std::memcpy(at, &header, sizeof(header));
    sendUsed += len;
    return flushOutput();
}

int16_t CTcpConnection::sendMsg(message* msg, int16_t) { return sendHostMsg(msg); }

// Takes one whole record with its header in host order. Control records are processed at once,
// while data goes to the queue of its class; -1 means a malformed record, a missing queue or a
// busy connection, and -2 that the queue refused it.
int16_t CTcpConnection::rcvMsg(void* buf, int32_t len)
{
    if (has(kBusy)) return -1;
    if (buf == nullptr || len < kHeaderSize) return -1;
    dummyMessage h;
    std::memcpy(&h, buf, sizeof(h));
    if (checkRecord(h, len) != 0) return -1;
    if (h.netMsg.classType < 0) {
        processControl(buf, len);
        return 0;
    }
    CNetQueue* queue = nullptr;
    if (curSession->getQueue(&queue, h.netMsg.classType) != 0) return -1;
    localMessage local;
    local.rcvTimeStamp = curSession->getNetTicks();
    local.sendType = 1;
    return queue->addMsg(local, h, static_cast<const char*>(buf) + kHeaderSize) == 0 ? 0 : -2;
}

// This is more than a query: a pending closeMsg is consumed here, and both stale bits are set.
// primeConnection therefore calls it before testing kJustBecameStale, and after rcvData, which
// reads nothing once kStale is set.
int16_t CTcpConnection::isConnectionUp()
{
    // A close from the peer counts first, also during the handshake.
    if (closeMsg) {
        closeMsg = 0;
        dropOpenFragment();
        curState.state |= bit(kStale) | bit(kJustBecameStale);
        return 0;
    }
    return (curState.state & (bit(kStale) | bit(kInitting))) != 0 ? 0 : 1;
}

// ---- Stream reader ----

int16_t CTcpConnection::readInto(char* to, int32_t n, int32_t* got)
{
    *got = 0;
    if (n <= 0) return 0;
    const int32_t err = sockio::recvSome(srcSocket, to, n, got);
    // No data yet is not an error: the caller gets 0 with *got 0 and has to check *got before
    // going on.
    if (err == sockio::kWouldBlock) {
        *got = 0;
        return 0;
    }
    if (err != 0) return static_cast<int16_t>(9000 - err);
    return 0;
}

void CTcpConnection::framingLost()
{
    // Nothing after a bad header can be framed again: the stream is given up.
    dropOpenFragment();
    // Both bits are needed: kStale stops the reader at once, and kJustBecameStale makes
    // primeConnection post the notice.
    curState.state |= bit(kStale) | bit(kJustBecameStale);
}

// 1: still held, 0: delivered or dropped. A held message waits while its
// queue is busy (another connection's fragment is open there); it is
// dropped when its queue's total free space is short, unless it was only
// completed in this read pass (`mayDrop` false), when the host gets until
// the next pass to make room.
int16_t CTcpConnection::deliverHeld(bool mayDrop)
{
    CNetQueue* q = curState.curQueue;
    // If the host deleted the queue while the message was held, the message is dropped without
    // touching the old pointer.
    if (q == nullptr || !ownsQueue(q)) {
        msgInRecvQueue = 0;
        recvQueuePtr = recvQueue;
        curState.curQueue = nullptr;
        return 0;
    }
    if ((q->getStateBits() & (1 << CNetQueue::kBusy)) != 0) return 1;
    const dummyMessage h = curState.curFragHeader;
    if (q->totalFree() < h.userMessage.messageSize + kRecordHeadSize && !mayDrop) return 1;
    // When the room is short, addMsg refuses the message but first tells the queue's callback of
    // the overflow, so a drop takes this same path.
    q->addMsg(curState.curFragLocal, h, recvQueue);
    msgInRecvQueue = 0;
    recvQueuePtr = recvQueue;
    curState.curQueue = nullptr;
    return 0;
}

// Each pass does one step: deliver a held message, continue a body already begun, or start a new
// record. The three state bits tell where body bytes go: kFlushingToEom discards them,
// kInputtingLocalFragMsg collects them in recvQueue, and kInputtingRemoteFragMsg adds them to a
// queue. At most one of them is set here, and remainingBytesInMessage counts the bytes left for
// it. Control records are only queued, not processed.
int16_t CTcpConnection::rcvData()
{
    if (has(kStale) || srcSocket == sockio::kNoSocket || recvQueue == nullptr) return 0;
    bool completedNow = false;
    for (int32_t pass = 0; pass < kReaderPasses; ++pass) {
        // While a message is held nothing more is read, which keeps the messages in order and lets
        // TCP slow the sender down.
        if (msgInRecvQueue && deliverHeld(!completedNow) != 0) return 0;

        uint32_t waiting = 0;
        const int32_t err = sockio::bytesWaiting(srcSocket, &waiting);
        if (err != 0) return static_cast<int16_t>(9000 - err);
        if (waiting == 0) return 0;
        int32_t remaining = curState.remainingBytesInMessage;
        int32_t got = 0;
        int16_t r = 0;

        if (has(kFlushingToEom)) {
            r = readInto(tempRcvBuf, smaller(remaining, kStreamPiece), &got);
            if (r != 0) return r;
            curState.remainingBytesInMessage = remaining - got;
            if (remaining - got == 0) clearBits(bit(kFlushingToEom));
            if (got == 0) return 0;
            continue;
        }
        if (has(kInputtingLocalFragMsg)) {
            // The length cannot run past recvQueue, because only bodies of at most recvQueueSize
            // bytes enter this state.
            r = readInto(recvQueuePtr, remaining, &got);
            if (r != 0) return r;
            recvQueuePtr += got;
            curState.remainingBytesInMessage = remaining - got;
            if (remaining - got == 0) {
                clearBits(bit(kInputtingLocalFragMsg));
                msgInRecvQueue = 1;
                completedNow = true;
                continue;
            }
            if (got == 0) return 0;
            continue;
        }
        if (has(kInputtingRemoteFragMsg)) {
            r = readInto(tempRcvBuf, smaller(remaining, kStreamPiece), &got);
            if (r != 0) return r;
            curState.curQueue->addFragData(this, tempRcvBuf, got);
            curState.remainingBytesInMessage = remaining - got;
            if (remaining - got == 0) {
                clearBits(bit(kInputtingRemoteFragMsg));
                curState.curQueue = nullptr;
            }
            if (got == 0) return 0;
            continue;
        }

        // A new record: its header is read whole or not at all.
        if (waiting < static_cast<uint32_t>(kHeaderSize)) return 0;
        dummyMessage h;
        r = readInto(reinterpret_cast<char*>(&h), kHeaderSize, &got);
        if (r != 0) return r;
        if (got != kHeaderSize) {
            framingLost();
            return 0;
        }
        // The header arrives in network order; swapping bytes is its own inverse, so the call used
        // for sending also converts it back.
        htonHeader(&h);
        const int32_t size = h.userMessage.messageSize;
        // This is the limit of sendData without the header, so a size outside it means that the
        // stream no longer lines up with its records.
        if (size < 0 || size > kMaxStreamRecord - kHeaderSize) {
            framingLost();
            return 0;
        }
        localMessage local;
        local.rcvTimeStamp = curSession->getNetTicks();
        local.sendType = 1;
        // Kept because a held message is delivered in a later pass or call, when these locals are
        // gone.
        curState.curFragHeader = h;
        curState.curFragLocal = local;
        curState.remainingBytesInMessage = size;
        // An empty body leaves nothing to skip, so the next pass can go straight to the next
        // header.
        const int32_t flushBits = size > 0 ? bit(kFlushingToEom) : 0;

        CNetQueue* q = nullptr;
        curSession->getQueue(&q, h.netMsg.classType < 0 ? int16_t(-1) : h.netMsg.classType);
        if (q == nullptr) {
            if (h.netMsg.classType >= 0) {
                // No queue for the class: the host hears of it, the body is skipped.
                CNetQueue* notices = nullptr;
                if (curSession->getQueue(&notices, 1) == 0) {
                    dummyMessage closed;
                    // The zeroed header also gives messageSize 0, which is why addMsg accepts the
                    // notice without data.
                    std::memset(&closed, 0, sizeof(closed));
                    closed.netMsg.PID = h.netMsg.PID;
                    closed.netMsg.CID = h.netMsg.CID;
                    closed.netMsg.classType = kConnectionClosed;
                    closed.netMsg.sentTimeStamp = curSession->getNetTicks();
                    notices->addMsg(local, closed, nullptr);
                }
            }
            curState.state |= flushBits;
            continue;
        }
        if (q->getTotalAddAvail() < size + kRecordHeadSize) {
            // Larger than the whole queue: it can never be stored.
            curState.state |= flushBits;
            continue;
        }

        const bool queueFree = (q->getStateBits() & (1 << CNetQueue::kBusy)) == 0;
        const bool fitsNow = queueFree && q->totalFree() >= size + kRecordHeadSize;
        const bool isControl = h.netMsg.classType < 0;
        // waiting was measured before the header was read, so the header is subtracted; the
        // earlier length check keeps this from going below zero.
        const bool whole = static_cast<uint32_t>(size) <= waiting - kHeaderSize &&
                           size <= kStreamPiece;
        // Into the queue straight when it has room now and either the body is
        // here or the queue may carry an open fragment. The control queue
        // never does, so that datagrams and events can always be added to it.
        if (fitsNow && (whole || !isControl)) {
            if (size == 0) {
                q->addMsg(local, h, nullptr);
                continue;
            }
            r = readInto(tempRcvBuf, smaller(size, kStreamPiece), &got);
            if (r != 0) return r;
            if (got == size) {
                q->addMsg(local, h, tempRcvBuf);
                curState.remainingBytesInMessage = 0;
                continue;
            }
            // These first bytes are already off the socket, so they are left out of the count and
            // handed to the fragment below. If the fragment cannot be opened, the same count tells
            // how much is left to skip.
            curState.remainingBytesInMessage = size - got;
            if (q->startFragMsg(this, local, h) != 0) {
                curState.state |= bit(kFlushingToEom);
                continue;
            }
            q->addFragData(this, tempRcvBuf, got);
            curState.curQueue = q;
            curState.state |= bit(kInputtingRemoteFragMsg);
            continue;
        }
        // Held back in recvQueue until its queue can take it, when it fits there;
        // nothing is read into recvQueue beyond its size.
        if (size <= recvQueueSize) {
            curState.curQueue = q;
            recvQueuePtr = recvQueue;
            r = readInto(recvQueuePtr, size, &got);
            if (r != 0) return r;
            recvQueuePtr += got;
            curState.remainingBytesInMessage = size - got;
            // An empty message for a busy queue also ends here: it reads nothing, counts as
            // complete and is held like any other.
            if (size - got == 0) {
                msgInRecvQueue = 1;
                completedNow = true;
                continue;
            }
            curState.state |= bit(kInputtingLocalFragMsg);
            continue;
        }
        // The body can neither be queued now nor held, so it is skipped to reach the next header.
        curState.state |= flushBits;
    }
    return 0;
}
