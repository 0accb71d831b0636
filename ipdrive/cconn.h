// CConnection: the base of every link between the local player and one
// remote player (datagram, stream, game-server client). It holds the
// connection id, the negotiation and receive state, the links of its
// player's connection list and the common way of sending a control message.
// Portable.
#ifndef IPDRIVE_CCONN_H
#define IPDRIVE_CCONN_H

#include <cstdint>

#include "ipdrive/csession.h"
#include "ipdrive/wire.h"

class CGame;
class CNetQueue;
class CPlayer;

#pragma pack(push, 2)
struct lossyInit {
    int16_t connectionType;
    CPlayer* toWho;
};

struct losslessInit {
    int16_t connectionType;
    CPlayer* toWho;
    int32_t writeBufSize;   // never read
    int32_t readBufSize;    // stream receive buffer
};

struct advertiseInit {
    int16_t connectionType;
    ab serverAddr;
    void* hWnd;
};

// Every initialiser starts with connectionType, so it can be read through
// any member.
union connectionInit {
    lossyInit lossy;
    losslessInit lossless;
    advertiseInit advertise;
};

struct connectionState {
    char sticky;                    // a default connection of its player
    char timeout;                   // negotiation attempts left
    int16_t connectionType;
    int32_t otherCID;               // the peer connection's id
    int32_t otherPID;               // the peer player's id
    uint32_t lastTickle;            // local tick of the last negotiation step
    uint32_t tickleTime;            // ticks between negotiation steps
    uint32_t tempLastTickle;        // local tick of the last stream send or keep-alive
    int32_t state;                  // CConnection::STATE bits
    int32_t bufPos;                 // unused
    int32_t remainingBytesInMessage;
    dummyMessage curFragHeader;
    localMessage curFragLocal;
    CNetQueue* curQueue;
};
#pragma pack(pop)

static_assert(sizeof(lossyInit) == 6 && sizeof(losslessInit) == 14 && sizeof(advertiseInit) == 12,
              "initialisers hold 32-bit pointers");
static_assert(sizeof(connectionState) == 64 && offsetof(connectionState, otherCID) == 4 &&
              offsetof(connectionState, state) == 24 &&
              offsetof(connectionState, curFragHeader) == 36 &&
              offsetof(connectionState, curQueue) == 60, "connectionState is 64 bytes");

class CConnection {
public:
    enum STATE {
        kBusy = 0,
        kInputtingMsg = 1,
        kInputtingLocalFragMsg = 2,
        kInputtingRemoteFragMsg = 3,
        kInputtingHeader = 4,               // never set
        kFlushingToEom = 5,
        kWaitingForInitialConnection = 6,
        kWaitingForConnectionReply = 7,
        kPleaseSendHLAck = 8,
        kWaitingHLAck = 9,
        kWaitingForCID = 10,
        kHLConnEstSuccess = 11,             // never set
        kHLConnEstFailure = 12,             // never set
        kJustBecameStale = 13,
        kInitting = 14,
        kStale = 15,
    };
    static int32_t bit(STATE s) { return int32_t(1) << s; }

    CConnection(const connectionInit& connInit, CSession* session);

    // Virtual operations, in slot order.
    virtual int16_t sendData(void* buf, int32_t len, int16_t blocking);
    virtual int16_t negotiateConnection(CGame* game, const connectionInit& connInit,
                                        int16_t firstTime);
    virtual void processControl(void* header, int32_t len);
    virtual int16_t rcvData();
    virtual int16_t sendControlMsg(void* msg, int16_t blocking);
    virtual ~CConnection();
    virtual int16_t rcvMsg(void* buf, int32_t len);
    virtual int16_t primeConnection();
    virtual int16_t sendMsg(message* msg, int16_t blocking);
    virtual int16_t isConnectionUp();
    virtual int16_t flushConnection();

    int32_t getCID() const { return CID; }
    int16_t isSticky() const { return curState.sticky != 0 ? 1 : 0; }
    void setSticky(char sticky) { curState.sticky = sticky; }
    const connectionState& getState() const { return curState; }
    int32_t getStateBits() const { return curState.state; }
    int32_t getOtherCID() const { return curState.otherCID; }
    int32_t getOtherPID() const { return curState.otherPID; }
    int16_t getConnectionType() const { return curState.connectionType; }
    CPlayer* getToWhom() const { return toWhom; }
    CSession* getSession() const { return curSession; }

    static void htonHeader(dummyMessage* header) { ::htonHeader(header); }
    // The id the next connection of this process will take.
    static int32_t peekNextCID();

protected:
    // The local player's PID, -1 while the session has no game or player.
    int32_t localPID() const;
    // Posts a connection event: into the class-1 queue when this connection
    // is not sticky (an extra connection of the host's), into the control
    // queue when it is (a default connection, handled by the game layer).
    // A control record handed to processControl: its header (host order)
    // and its body, which is what the header declares bounded by the `len`
    // bytes given. False when not even a header was given.
    static bool splitControl(const void* buf, int32_t len, dummyMessage* header, const char** body,
                             int32_t* bodyLen);
    // sendMsg of the player connections: only host classes, never on the
    // control connection; stamped with the local PID, the peer's connection
    // and the net ticks.
    int16_t sendHostMsg(message* msg);
    void postEvent(int16_t classType, int32_t pid, int32_t cid, const void* body, int32_t bodyLen,
                   uint32_t rcvTimeStamp, int16_t sendType);

    char* buf;                      // unused; freed when set
    int32_t bufSize;
    int32_t CID;
    int32_t descriminator;
    connectionState curState;

public:
    CConnection* head;              // previous in the player's list
    CConnection* tail;              // next in the player's list

protected:
    CSession* curSession;
    CPlayer* toWhom;
};

#endif
