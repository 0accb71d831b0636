// CUdpConnection: datagrams over the session's one UDP socket, either as the
// lossy connection between two players (negotiated with a request and an
// acknowledgement) or as the session's control connection, which has no peer
// of its own and is aimed anew at whatever address the session must reach.
// Portable: the sockets are reached through sockio.h.
#ifndef IPDRIVE_CUDPCONN_H
#define IPDRIVE_CUDPCONN_H

#include <cstdint>

#include "ipdrive/cconn.h"
#include "ipdrive/wire.h"

#pragma pack(push, 2)
// An IPv4 socket address as the sockets layer takes it.
struct sockAddr4 {
    int16_t family;
    uint16_t port;          // network order
    uint32_t addr;          // network order
    char zero[8];
};
#pragma pack(pop)
static_assert(sizeof(sockAddr4) == 16, "IPv4 socket address is 16 bytes");
constexpr int16_t kInetFamily = 2;  // AF_INET

class CUdpConnection : public CConnection {
public:
    CUdpConnection(const connectionInit& connInit, CSession* session, int16_t socket);

    int16_t sendData(void* buf, int32_t len, int16_t blocking) override;
    int16_t negotiateConnection(CGame* game, const connectionInit& connInit,
                                int16_t firstTime) override;
    // `buf` is a header in host order (its CID already this connection's id)
    // followed by its body; `len` bytes of header and body are readable.
    void processControl(void* buf, int32_t len) override;
    int16_t rcvData() override;
    ~CUdpConnection() override;
    int16_t rcvMsg(void* buf, int32_t len) override;
    int16_t primeConnection() override;
    int16_t sendMsg(message* msg, int16_t blocking) override;
    int16_t isConnectionUp() override;

    // Aims the connection at an address (the control connection's re-aiming).
    void aimAt(const ab& addr);
    ab getDestAddr() const { return destAddr; }
    int16_t getSrcSocket() const { return srcSocket; }

private:
    int16_t aimAtPlayer(CPlayer* toWho);
    int32_t localPIDOf(CGame* game) const;
    void sendEstRequest();
    void sendAck(int32_t toCID);
    void setStateOnly(STATE s) { curState.state = bit(s); }
    void clearBits(int32_t bits) { curState.state &= ~bits; }

    int16_t srcSocket;      // the session's UDP socket, not owned
    ab destAddr;
    sockAddr4 toAddr;
};

#endif
