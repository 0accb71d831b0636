// CTcpIpAdvertConnection: the game-server client. For each request the
// session opens a short-lived stream to the server (TCP port 5003), sends one
// 52-byte request and, for a listing, reads the answer into a game list of
// player objects; for an advertisement, the server's game id. Portable: the
// sockets are reached through sockio.h.
//
// A game list is one array of CTcpIpPlayer, linked in order, PID -1 each.
// The library keeps the lists it handed out (isGameListEntry, releaseGameList)
// so that only a live list is joined or released.
#ifndef IPDRIVE_CIPADCON_H
#define IPDRIVE_CIPADCON_H

#include <cstdint>

#include "ipdrive/cconn.h"
#include "ipdrive/cudpconn.h"
#include "ipdrive/wire.h"

class CPlayer;
class CTcpIpPlayer;

constexpr uint16_t kGameServerPort = 5003;
constexpr uint32_t kServerConnectMs = 3000;     // the connect poll, system time
constexpr int32_t kServerConnectPollLimit = 2000000; // polls, should the clock stand still
constexpr uint32_t kListHeaderTicks = 240;
constexpr uint32_t kListBodyTicks = 300;
constexpr uint32_t kAdvertiseReplyTicks = 300;
constexpr int32_t kMaxListBody = 65536;         // a body this long or longer is refused
constexpr int16_t kAdvertise = -1005;           // the request that announces a game

// True when `p` is an entry of a game list the library handed out and that
// was not released.
bool isGameListEntry(const CPlayer* p);
// Releases a live list given by its first entry; anything else: false,
// nothing done.
bool releaseGameList(CPlayer* first);

class CTcpIpAdvertConnection : public CConnection {
public:
    CTcpIpAdvertConnection(const connectionInit& connInit, CSession* session, int16_t socket);

    int16_t sendData(void* buf, int32_t len, int16_t blocking) override;
    int16_t negotiateConnection(CGame* game, const connectionInit& connInit,
                                int16_t firstTime) override;
    ~CTcpIpAdvertConnection() override;
    int16_t sendMsg(message* msg, int16_t blocking) override;

    // Opens the request socket and connects it to the server.
    int16_t cliSetup(const connectionInit& connInit);
    int16_t closeSocket();
    // Sends bytes already in wire order.
    int16_t sendBytes(const char* bytes, int32_t len);
    // Reads the answer to a list request into a new game list.
    int16_t getList(CPlayer** theMasters);
    // Sends an advertisement (52 bytes, header in host order) and takes the
    // server's game id.
    int16_t advertise(adServerRequest* adMessage);
    // A request in host order; `portNet` is already in network order.
    void createAdMessage(adServerRequest* adPackage, const char* name, const char* gameType,
                         int16_t adType, uint16_t portNet);
    void delay() {}

    int16_t getAdSocket() const { return adSocket; }
    sockAddr4 getServerAddr() const { return server_addr; }

private:
    // Waits until the first `n` bytes waiting can be looked at (copied to
    // `to`, not taken): 0, -31 after `limit` ticks from `start`, else the
    // socket's error (itself or 9000 minus it).
    int16_t waitFor(char* to, int32_t n, uint32_t start, uint32_t limit, bool errorItself);
    int16_t take(char* to, int32_t n);

    [[maybe_unused]] char timeout; // not used
    sockAddr4 server_addr;
    int16_t adSocket;
};

#endif
