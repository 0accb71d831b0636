// CTcpConnection: the lossless connection between two players, one TCP
// stream each. One end listens on an ephemeral port and announces it, the
// other connects, and the two exchange their connection ids. Once up it
// carries records back to back, reads them into the message queues whole or
// in pieces, and sends a keep-alive when it has been silent. Portable: the
// sockets are reached through sockio.h.
#ifndef IPDRIVE_CTCPCONN_H
#define IPDRIVE_CTCPCONN_H

#include <cstdint>

#include "ipdrive/cconn.h"
#include "ipdrive/cudpconn.h"
#include "ipdrive/wire.h"

class CNetQueue;

#pragma pack(push, 2)
// A set of up to 64 sockets for the readiness poll.
struct socketSet {
    uint32_t count;
    uint32_t sockets[64];
};
#pragma pack(pop)
static_assert(sizeof(socketSet) == 260, "socket set of 64");

// Tunables of the stream connection.
constexpr int32_t kTempRcvBufSize = 530;
constexpr int32_t kStreamPiece = 512;           // body bytes read at a time
constexpr int32_t kMinRecvQueueSize = 2048;
constexpr int32_t kMaxRecvQueueSize = 65535;
constexpr int32_t kStreamSendBufSize = 65536;   // room for two largest records
constexpr uint32_t kKeepAliveTicks = 600;
constexpr uint32_t kConnectPollMs = 2000;
constexpr int32_t kConnectPollLimit = 20000;    // polls, should the clock stand still

// The window message of a stream connection's socket events: WM_USER + 3 +
// its id, wrapped so that it stays within WM_USER + 3 .. 0x7FFF.
uint32_t streamEventMessage(int32_t cid);

class CTcpConnection : public CConnection {
public:
    CTcpConnection(const connectionInit& connInit, CSession* session, int16_t socket);

    int16_t sendData(void* buf, int32_t len, int16_t blocking) override;
    int16_t negotiateConnection(CGame* game, const connectionInit& connInit,
                                int16_t firstTime) override;
    // `buf` is a header in host order (its CID this connection's id)
    // followed by its body; `len` bytes of header and body are readable.
    void processControl(void* buf, int32_t len) override;
    int16_t rcvData() override;
    ~CTcpConnection() override;
    int16_t rcvMsg(void* buf, int32_t len) override;
    int16_t primeConnection() override;
    int16_t sendMsg(message* msg, int16_t blocking) override;
    int16_t isConnectionUp() override;

    int16_t acceptSocket();
    // Sends a set-up record (24-byte head, then body) to toWho by the best
    // road: its default stream when usable, else the control connection.
    int16_t attemptLosslessControl(void* msg, CPlayer* toWho);

    void setCloseMsg() { closeMsg = 1; }
    int16_t getSrcSocket() const { return srcSocket; }
    int16_t getListenSocket() const { return listenSocket; }
    uint16_t getConnPort() const { return connPort; }
    int32_t getRecvQueueSize() const { return recvQueueSize; }
    int16_t hasHeldMessage() const { return msgInRecvQueue; }
    int32_t pendingOutput() const { return sendUsed; }
    char getTimeout() const { return timeout; }
    ab getDestAddr() const { return destAddr; }

private:
    void sendAnnouncement(int16_t* result);
    // The peer's connection id and port from a -14 or stream -17 body.
    bool takePeer(const char* body, int32_t bodyLen, uint16_t* portNet);
    int16_t flushOutput();
    // Reader steps.
    int16_t readInto(char* to, int32_t n, int32_t* got);
    int16_t deliverHeld(bool mayDrop);
    void framingLost();
    void dropOpenFragment();
    bool ownsQueue(CNetQueue* q) const;
    void postOwn(int16_t classType, const void* body, int32_t bodyLen, uint32_t stamp,
                 int16_t sendType);
    void refuseConnect();
    void closeSocketOf(int16_t* s);
    void* eventWindow() const;
    void setStateOnly(STATE s) { curState.state = bit(s); }
    void clearBits(int32_t bits) { curState.state &= ~bits; }
    bool has(STATE s) const { return (curState.state & bit(s)) != 0; }

    char tempRcvBuf[kTempRcvBufSize];
    int16_t srcSocket;
    int16_t listenSocket;
    socketSet set;
    uint16_t connPort;
    char* recvQueue;
    char* recvQueuePtr;
    int16_t msgInRecvQueue;
    [[maybe_unused]] CNetQueue* fragQueue; // declared, unused
    int32_t recvQueueSize;
    char timeout;               // negotiation attempts left
    char closeMsg;              // the peer closed the stream
    ab destAddr;
    sockAddr4 toAddr;
    // Outgoing records not yet taken by the socket, in network order; a
    // record enters whole or not at all.
    char* sendBuf;
    int32_t sendUsed;
};

#endif
