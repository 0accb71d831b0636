// CTcpIpPlayer: a player reached over IPv4: its name and its address (kept
// in network order throughout). Also an entry of a game list, with PID -1.
// Portable.
//
// newConnection makes stream and datagram connections on the sessions of
// ctcpipse.h.
#ifndef IPDRIVE_CTCPIPPL_H
#define IPDRIVE_CTCPIPPL_H

#include "ipdrive/cplayer.h"
#include "ipdrive/wire.h"

class CTcpIpPlayer : public CPlayer {
public:
    CTcpIpPlayer();

    int16_t convAddrFromNet() override;
    int16_t convAddrToNet() override;
    int16_t setAddr(const char* addr) override;
    int16_t getAddr(char* addr, int32_t* size) override;
    ~CTcpIpPlayer() override;
    int16_t newConnection(const connectionInit& connInit, CConnection** out) override;
    int16_t disposeConnection(CConnection* connection) override;
    int16_t setPlayerName(const char* name) override;
    int16_t getPlayerName(char* buf, int32_t size) override;

    int16_t disposeConnectionNoPrejudice(CConnection* connection);
    void getPlayerAddress(ab* out) const { *out = playerAddr; }
    // Links n consecutive player objects, this one first, as a game list.
    void makeLinkedList(int32_t n);

private:
    char playerName[kPlayerNameChars + 1];
    ab playerAddr;
};

#endif
