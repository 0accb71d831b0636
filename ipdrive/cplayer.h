// CPlayer: one participant of a game as this library sees it: its id, its
// connections and its two default connections, and the links of the list it
// is in. Transport-independent base; CTcpIpPlayer adds name and address.
// Portable.
#ifndef IPDRIVE_CPLAYER_H
#define IPDRIVE_CPLAYER_H

#include <cstdint>

#include "ipdrive/cconn.h"

class CGame;

class CPlayer {
public:
    CPlayer();

    // Virtual operations, in slot order.
    virtual CConnection* findOpenConnection(int16_t connectionType, int32_t otherCID);
    virtual void primePlayer();
    virtual int16_t convAddrFromNet();
    virtual int16_t convAddrToNet();
    virtual int16_t setAddr(const char* addr);
    virtual int16_t getAddr(char* addr, int32_t* size);
    virtual ~CPlayer();
    virtual int16_t newConnection(const connectionInit& connInit, CConnection** out);
    virtual int16_t disposeConnection(CConnection* connection);
    virtual int16_t setPlayerName(const char* name);
    virtual int16_t getPlayerName(char* buf, int32_t size);

    // CID -1: the default lossy connection, -2: the default lossless one;
    // 1 and above: the connection with that own id.
    int16_t getConnection(int32_t cid, CConnection** out);
    int16_t getConnectionOtherCID(int32_t cid, CConnection** out);
    int16_t linkConnection(CConnection* toLink);
    int16_t unLinkConnection(CConnection* toUnLink);
    // Destroys every connection of the player (its sockets close now).
    void closeConnections();

    int32_t getPID() const { return PID; }
    void setPID(int32_t pid) { PID = pid; }
    CGame* getNetGame() const { return curGame; }
    void setNetGame(CGame* game) { curGame = game; }
    CConnection* getDefaultLossy() const { return defaultLossy; }
    CConnection* getDefaultLossless() const { return defaultLossless; }
    void setDefaultLossy(CConnection* c) { defaultLossy = c; }
    void setDefaultLossless(CConnection* c) { defaultLossless = c; }
    CPlayer* nextPlayer() const { return tail; }
    CPlayer* prevPlayer() const { return head; }
    int16_t getNumConnection() const { return numConnection; }
    CConnection* getConnectHead() const { return connectHead; }

    // The id the next player object of this process will take.
    static int32_t peekNextPID();

    CPlayer* head;                  // previous in its list
    CPlayer* tail;                  // next in its list

protected:
    int16_t numConnection;
    int32_t PID;
    CConnection* connectHead;
    CConnection* connectTail;       // NULL while the list holds one connection
    CConnection* defaultLossy;
    CConnection* defaultLossless;
    CGame* curGame;
};

#endif
