/*
 * Carries one link to another player as datagrams over a socket handed in from outside.
 * negotiateConnection aims the link and picks the two roles by comparing PIDs, so that one end
 * asks and the other waits. primeConnection repeats the request while no answer has come, and
 * processControl takes the peer's control records and ends the wait. These steps share curState,
 * whose waiting bits decide which records and timers count. Outgoing data leaves through sendData,
 * while rcvData hands what it reads to the session for routing.
 */
#include "ipdrive/cudpconn.h"

#include <cstring>

#include "ipdrive/cgame.h"
#include "ipdrive/cplayer.h"
#include "ipdrive/cqueue.h"
#include "ipdrive/ctcpipse.h"
#include "ipdrive/sockio.h"

CUdpConnection::CUdpConnection(const connectionInit& connInit, CSession* session, int16_t socket)
    : CConnection(connInit, session), srcSocket(socket), destAddr(), toAddr()
{
    std::memset(&destAddr, 0, sizeof(destAddr));
    std::memset(&toAddr, 0, sizeof(toAddr));
    // The memset above wiped the family, so it has to be set after it.
    toAddr.family = kInetFamily;
    // Until aimed, datagrams go to the session's own port.
    if (const CTcpIpSession* tcpip = dynamic_cast<const CTcpIpSession*>(session))
        toAddr.port = tcpip->getUdpPort();
}

CUdpConnection::~CUdpConnection() {}

// Address and port are copied as they stand, so addr must already hold them in the byte order that
// sockio::sendTo takes.
void CUdpConnection::aimAt(const ab& addr)
{
    destAddr = addr;
    toAddr.addr = addr.ipAddr;
    toAddr.port = addr.port;
}

// aimAt runs only once getAddr has succeeded, so after a failure the previous aim still stands.
int16_t CUdpConnection::aimAtPlayer(CPlayer* toWho)
{
    if (toWho == nullptr) return -3;
    ab addr;
    int32_t size = 0;
    const int16_t r = toWho->getAddr(reinterpret_cast<char*>(&addr), &size);
    if (r != 0) return r;
    aimAt(addr);
    return 0;
}

int32_t CUdpConnection::localPIDOf(CGame* game) const
{
    CPlayer* local = game ? game->getLocalPlayer() : nullptr;
    return local ? local->getPID() : localPID();
}

void CUdpConnection::sendEstRequest()
{
    char rec[kRecordHeadSize + 4];
    buildLossyEstConnect(rec, sizeof(rec), CID);
    // sendControlMsg stamps PID, CID (otherCID, -1000 while asking) and ticks.
    sendControlMsg(rec, 1);
}

// The two ids travel in different places: toCID in the header names the requester's connection,
// while our CID in the body becomes the requester's otherCID. The record goes straight to
// sendData, so PID, CID and time are stamped here.
void CUdpConnection::sendAck(int32_t toCID)
{
    char rec[kRecordHeadSize + 4];
    buildAckConnectionDatagram(rec, sizeof(rec), CID);
    pseudoMessage* head = reinterpret_cast<pseudoMessage*>(rec);
    head->header.netMsg.PID = localPID();
    head->header.netMsg.CID = toCID;
    head->header.netMsg.sentTimeStamp = curSession->getNetTicks();
    sendData(&head->header, kHeaderSize + 4, 1);
}

// A kVarEndType connection is only aimed, with no handshake. Otherwise the end with the higher PID
// asks: with PIDs 3 and 7, player 7 sees 3 > 7 fail and sends the request, while player 3 sees 7 >
// 3 and waits.
int16_t CUdpConnection::negotiateConnection(CGame* game, const connectionInit& connInit,
                                            int16_t firstTime)
{
    CPlayer* toWho = connInit.lossy.toWho;
    if (curState.connectionType == CSession::kVarEndType) return aimAtPlayer(toWho);
    const uint32_t now = curSession->getLocalTicks();
    if (!firstTime) {
        if (toWhom && toWhom->getPID() < localPIDOf(game)) sendEstRequest();
        curState.lastTickle = now;
        return 0;
    }
    // Aiming comes before any state change, so a null player (-3) or a failed address lookup
    // leaves curState untouched.
    const int16_t aimed = aimAtPlayer(toWho);
    if (aimed != 0) return aimed;
    toWhom = toWho;
    curState.timeout = 10;
    curState.connectionType = CSession::kLossyType;
    curState.otherPID = toWho->getPID();
    curState.lastTickle = now;
    // The end with the lower PID waits; the other asks.
    if (curState.otherPID > localPIDOf(game)) {
        curState.tickleTime = 60;
        curState.otherCID = -1;
        curState.state |= bit(kWaitingForInitialConnection);
    } else {
        curState.tickleTime = 30;
        // This must be set before sendEstRequest, because the request's header takes its CID from
        // otherCID.
        curState.otherCID = kConnectRequestCID;
        sendEstRequest();
        curState.state |= bit(kWaitingForConnectionReply);
    }
    return 0;
}

// Only the asking end does anything here. With a tickleTime of 30 and a timeout of 10, a resend
// goes out once more than 30 ticks have passed, ten times at most, and the next expiry gives up.
// The unsigned subtraction keeps the interval right when the tick counter wraps.
int16_t CUdpConnection::primeConnection()
{
    if ((curState.state & bit(kWaitingForConnectionReply)) == 0) return 0;
    const uint32_t now = curSession->getLocalTicks();
    if (now - curState.lastTickle <= curState.tickleTime) return 0;
    if (curState.timeout > 0) {
        --curState.timeout;
        sockio::debugText("Send Lossy Est Connection");
        connectionInit retry;
        std::memset(&retry, 0, sizeof(retry));
        retry.lossy.connectionType = CSession::kLossyType;
        retry.lossy.toWho = toWhom;
        negotiateConnection(curSession->getCurrentGame(), retry, 0);
        curState.lastTickle = now;
        return 0;
    }
    // Out of attempts: give the connection up as if the peer had closed it.
    dummyMessage closed;
    // The closing record is made up locally and fed to our own processControl, which posts
    // kConnectionFailed and marks the link stale; nothing is sent to the peer.
    std::memset(&closed, 0, sizeof(closed));
    closed.netMsg.PID = curState.otherPID;
    closed.netMsg.CID = CID;
    closed.netMsg.classType = kConnectionClosed;
    processControl(&closed, kHeaderSize);
    return 0;
}

void CUdpConnection::processControl(void* buf, int32_t len)
{
    dummyMessage h;
    const char* body = nullptr;
    int32_t bodyLen = 0;
    if (!splitControl(buf, len, &h, &body, &bodyLen)) return;
    const uint32_t net = curSession->getNetTicks();
    switch (h.netMsg.classType) {
    case kLossyEstConnect: {
        int32_t requester;
        if (readBody32(body, bodyLen, &requester) != 0) return;
        if (curState.state & bit(kWaitingForInitialConnection)) {
            curState.otherCID = requester;
            sendAck(requester);
            postEvent(kConnectionEstablished, h.netMsg.PID, h.netMsg.CID, nullptr, 0, net, 0);
            // isConnectionUp reports 0 while kInitting is set, so this is where the waiting end
            // comes up.
            clearBits(bit(kInitting) | bit(kWaitingForInitialConnection));
        } else {
            // A repeated request: our answer was lost; answer again, quietly.
            sockio::debugText("Dup lossy response");
            sendAck(requester);
        }
        break;
    }
    case kAckConnection: {
        // The first answer clears this bit, so a duplicate ack is ignored and
        // kConnectionEstablished is not posted twice.
        if ((curState.state & bit(kWaitingForConnectionReply)) == 0) break;
        int32_t answerer;
        if (readBody32(body, bodyLen, &answerer) != 0) return;
        curState.otherCID = answerer;
        postEvent(kConnectionEstablished, h.netMsg.PID, h.netMsg.CID, nullptr, 0, net, 0);
        clearBits(bit(kInitting) | bit(kWaitingForConnectionReply));
        break;
    }
    case kNackConnection:
        if ((curState.state & bit(kWaitingForConnectionReply)) == 0) break;
        // The first two body bytes go along with the event; a shorter body is left out altogether.
        postEvent(kConnectionFailed, h.netMsg.PID, h.netMsg.CID, body, bodyLen >= 2 ? 2 : 0, net, 0);
        setStateOnly(kStale);
        break;
    case kConnectionClosed:
        postEvent(kConnectionFailed, h.netMsg.PID, h.netMsg.CID, nullptr, 0, net, 0);
        setStateOnly(kStale);
        break;
    default:
        break;
    }
}

int16_t CUdpConnection::sendMsg(message* msg, int16_t) { return sendHostMsg(msg); }

int16_t CUdpConnection::sendData(void* buf, int32_t len, int16_t)
{
    // Shorter than a header (a negative body size) cannot be sent either.
    if (len > SINGLEPACKETSIZE || len < kHeaderSize) return -27;
    dummyMessage* header = static_cast<dummyMessage*>(buf);
    // The header is swapped in place and swapped back after sending, so buf must be writable and
    // the caller gets its header back in host order.
    htonHeader(header);
    const int32_t err =
        sockio::sendTo(srcSocket, static_cast<const char*>(buf), len, toAddr.addr, toAddr.port);
    htonHeader(header);
    return static_cast<int16_t>(err);
}

// kBusy turns away a nested call with -1. Failures past that point set result instead of
// returning, since an early exit would leave the bit set and block every later call. A bad record
// or unknown queue gives -1, a refused addMsg -2.
int16_t CUdpConnection::rcvMsg(void* buf, int32_t len)
{
    if (curState.state & bit(kBusy)) return -1;
    curState.state |= bit(kBusy) | bit(kInputtingMsg);
    int16_t result = 0;
    dummyMessage h;
    CNetQueue* queue = nullptr;
    if (buf == nullptr || len < kHeaderSize) {
        result = -1;
    } else {
        std::memcpy(&h, buf, sizeof(h));
        if (checkRecord(h, len) != 0 || curSession->getQueue(&queue, h.netMsg.classType) != 0) {
            result = -1;
        } else {
            localMessage local;
            local.rcvTimeStamp = curSession->getNetTicks();
            local.sendType = 0;
            if (queue->addMsg(local, h, static_cast<const char*>(buf) + kHeaderSize) != 0) result = -2;
        }
    }
    clearBits(bit(kBusy) | bit(kInputtingMsg));
    return result;
}

// Reads one datagram and lets the session find its owner, as other connections may share the
// socket. A socket error is returned as 9000 - err, so 35 becomes 8965.
int16_t CUdpConnection::rcvData()
{
    char buf[SINGLEPACKETSIZE];
    int32_t got = 0;
    const int32_t err = sockio::recvFrom(srcSocket, buf, sizeof(buf), &got);
    if (err != 0) return static_cast<int16_t>(9000 - err);
    return curSession->routeDatagram(buf, got);
}

int16_t CUdpConnection::isConnectionUp()
{
    return (curState.state & (bit(kStale) | bit(kInitting))) != 0 ? 0 : 1;
}
