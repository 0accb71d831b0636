// CSession: the transport-independent base of a session. It owns the message
// queues (one per class), the current game and the control connection, keeps
// the local and net tick clocks and checks player names. Operations that a
// transport implements answer -99 here. Portable.
#ifndef IPDRIVE_CSESSION_H
#define IPDRIVE_CSESSION_H

#include <cstdint>

#include "ipdrive/cqueue.h"
#include "ipdrive/wire.h"

class CConnection;
class CGame;
class CPlayer;

class CSession {
public:
    // Connection types.
    enum NCONST {
        kLossyType = 0,     // datagram connection to a player
        kLosslessType = 1,  // stream connection to a player
        kVarEndType = 2,    // the session's datagram control connection
    };

    CSession();

    // Virtual operations, in slot order.
    virtual int16_t advertiseGame();
    virtual int16_t deAdvertiseGame();
    virtual int16_t canAddPlayer(char* joinMsg);
    virtual int16_t getMaxAddrSize();
    virtual int16_t getNewPlayer(CPlayer** out);
    virtual ~CSession();
    virtual int16_t openGS(void* hInst);
    virtual int16_t closeGS();
    virtual int16_t newGame();
    virtual int16_t quitGame();
    virtual int16_t primeNet();
    virtual int16_t startGame();
    virtual int16_t setGameType(const char* gameType);
    virtual int16_t listGames(long* count, CPlayer** masters, int16_t flags);
    virtual int16_t getOneMaster(CPlayer** master, char* name, int16_t* size);
    virtual uint32_t getNetTicks();
    virtual uint32_t getLocalTicks();

    // Queues.
    int16_t newQueue(int16_t msgClass, int32_t size, QueueMsgProc callback, CNetQueue** outQueue);
    int16_t deleteQueue(CNetQueue* queue);
    int16_t getQueue(CNetQueue** out, int16_t msgClass);
    int16_t getQueueState(CNetQueue* queue, queueState* state);
    int16_t setQueueState(CNetQueue* queue, const queueState& state);
    CNetQueue* getQueueHead() const { return queueHead; }
    CNetQueue* getQueueTail() const { return queueTail; }
    int16_t getNumQueue() const { return numQueue; }

    static int16_t validateName(const char* name);
    static CGame* getMeADamnedGame(CSession* session);

    CGame* getCurrentGame() const { return netGame; }
    CConnection* getVarEnd() const { return control; }
    int16_t amIMaster() const { return amMaster; }
    void setMaster(int16_t master) { amMaster = master; }
    int16_t createdGame() const { return inGame; }
    void setGameId(int16_t id) { gameId = id; }
    int16_t getGameId() const { return gameId; }
    void processQGetMsg(message* msg);

    // The one routing of received datagrams, used by every reader of the
    // UDP socket. routeDatagram checks `len` received bytes (header in
    // network order) and converts the header; routeMessage takes a header
    // already in host order. Control messages go to the control queue
    // stamped {net ticks, datagram}; data goes to the connection named by
    // PID and CID. 0, or -1 malformed or refused, -2 unknown player, -3
    // unknown connection; a connection's rcvMsg result otherwise.
    int16_t routeDatagram(char* buf, int32_t len);
    int16_t routeMessage(char* buf, int32_t len);

    uint32_t getNetTickSync() const { return netTickSync; }
    void setNetTickSync(uint32_t sync) { netTickSync = sync; }

    static char inited;     // read by the transport start-up, never set

protected:
    int16_t inGame;         // 1 after creating a game as master, 0 after joining
    int16_t amMaster;
    int16_t advertising;    // declared, not used
    int16_t supressControl; // nonzero skips the pump's control pass
    int16_t numQueue;
    uint32_t netTickSync;   // offset from local ticks to the shared game clock
    uint32_t startTickCount;
    void* allowPlayerProc;  // stored, never called
    int16_t gameId;
    CNetQueue* queueHead;
    CNetQueue* queueTail;   // NULL while the list holds one queue
    CGame* netGame;
    CConnection* control;
    int16_t suppressPrimenet;
};

#endif
