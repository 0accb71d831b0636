/*
 * Provides the session services that do not depend on a transport: the list of message queues, the
 * clocks, the name check and the routing of datagrams. A received datagram passes its bounds check
 * in routeDatagram, and routeMessage then sends it to the control queue or to a player's
 * connection. Queues are found by walking the list from queueHead, and that list is shared with
 * the connections, which look up their target queues in it.
 */
#include "ipdrive/csession.h"

#include <cstring>
#include <new>

#include "ipdrive/cconn.h"
#include "ipdrive/cgame.h"
#include "ipdrive/clock.h"
#include "ipdrive/cplayer.h"
#include "ipdrive/links.h"

char CSession::inited = 0;

CSession::CSession()
    : inGame(0), amMaster(0), advertising(0), supressControl(0), numQueue(0), netTickSync(0),
      startTickCount(systemTickCount()), allowPlayerProc(nullptr), gameId(0), queueHead(nullptr),
      queueTail(nullptr), netGame(nullptr), control(nullptr), suppressPrimenet(0)
{
}

// The base releases nothing: the transport's closeGS releases queues,
// connections and the game.
CSession::~CSession() {}

int16_t CSession::advertiseGame() { return -99; }
int16_t CSession::deAdvertiseGame() { return -99; }
int16_t CSession::canAddPlayer(char*) { return -1; }
int16_t CSession::getMaxAddrSize() { return 100; }
int16_t CSession::getNewPlayer(CPlayer**) { return -1; }
int16_t CSession::openGS(void*) { return -99; }
int16_t CSession::closeGS() { return -99; }
int16_t CSession::newGame() { return -99; }
int16_t CSession::quitGame() { return -99; }
int16_t CSession::primeNet() { return -99; }
int16_t CSession::startGame() { return -99; }
int16_t CSession::setGameType(const char*) { return -99; }
int16_t CSession::listGames(long*, CPlayer**, int16_t) { return -99; }
int16_t CSession::getOneMaster(CPlayer**, char*, int16_t*) { return -99; }

// Ticks count from the construction of the session. 1000 ms give 3000 / 50 = 60 ticks, and 16 ms
// give 48 / 50, which is 0.
uint32_t CSession::getLocalTicks()
{
    // 1/60-second ticks: milliseconds times 3 over 50, in wrapping 32-bit arithmetic.
    return ((systemTickCount() - startTickCount) * 3u) / 50u;
}

uint32_t CSession::getNetTicks() { return getLocalTicks() + netTickSync; }

// Only a queue whose buffer was allocated is linked into the list. The class is not checked for
// duplicates; with two queues of one class, getQueue finds the one nearer to queueHead.
int16_t CSession::newQueue(int16_t msgClass, int32_t size, QueueMsgProc callback,
                           CNetQueue** outQueue)
{
    int16_t err = 0;
    // Only the notice queue informs the game of what the host takes from it.
    CNetQueue* queue =
        new (std::nothrow) CNetQueue(msgClass, size, callback, &err, msgClass == 1 ? this : nullptr);
    if (queue == nullptr) return -13;
    if (err != 0) {
        delete queue;
        return err;
    }
    linkAppend(&queueHead, &queueTail, queue);
    ++numQueue;
    if (outQueue) *outQueue = queue;
    return 0;
}

int16_t CSession::deleteQueue(CNetQueue* queue)
{
    if (numQueue == 0) return -43;
    // Unlinking a queue that is not ours would corrupt the list.
    if (!linkRemove(&queueHead, &queueTail, queue, numQueue)) return -43;
    --numQueue;
    delete queue;
    return 0;
}

// Sets *out to null when no queue has the class, so callers may test either the pointer or the
// result.
int16_t CSession::getQueue(CNetQueue** out, int16_t msgClass)
{
    for (CNetQueue* q = queueHead; q != nullptr; q = q->tail) {
        if (q->getMsgClass() == msgClass) {
            *out = q;
            return 0;
        }
    }
    *out = nullptr;
    return -44;
}

int16_t CSession::getQueueState(CNetQueue* queue, queueState* state)
{
    queue->getState(state);
    return 0;
}

int16_t CSession::setQueueState(CNetQueue* queue, const queueState& state)
{
    queue->setState(state);
    return 0;
}

// Accepts the characters 33 to 125 except those in kForbidden, so a space (32), a tilde (126) and
// bytes of 128 and above give -24. An empty name passes, and name must not be null.
int16_t CSession::validateName(const char* name)
{
    static const char kForbidden[] = "/\\;:,?*";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p) {
        if (*p < 33 || *p >= 126) return -24;
        if (std::strchr(kForbidden, *p) != nullptr) return -24;
    }
    return 0;
}

CGame* CSession::getMeADamnedGame(CSession* session) { return new (std::nothrow) CGame(session); }

void CSession::processQGetMsg(message* msg)
{
    if (netGame) netGame->processQGetMsg(msg);
}

int16_t CSession::routeDatagram(char* buf, int32_t len)
{
    // Nothing of a datagram that fails its bounds reaches a queue.
    if (checkDatagram(buf, len) != 0) return -1;
    return routeMessage(buf, len);
}

// Expects the header in host order and copies it out because buf need not be aligned. Every
// negative class goes to the queue of class -1, to be handled later; -2 also means that this queue
// refused the message. Data needs a current game that knows the PID, and the player must have a
// connection for the CID.
int16_t CSession::routeMessage(char* buf, int32_t len)
{
    if (buf == nullptr || len < kHeaderSize) return -1;
    dummyMessage h;
    std::memcpy(&h, buf, sizeof(h));
    if (checkRecord(h, len) != 0) return -1;
    if (h.netMsg.classType < 0) {
        CNetQueue* controlQueue = nullptr;
        if (getQueue(&controlQueue, -1) != 0) return -1;
        localMessage local;
        local.rcvTimeStamp = getNetTicks();
        local.sendType = 0;
        return controlQueue->addMsg(local, h, buf + kHeaderSize) == 0 ? 0 : -2;
    }
    CPlayer* player = nullptr;
    const int32_t pid = h.netMsg.PID;
    if (netGame == nullptr || netGame->getPlayer(&player, 1, &pid) != 0) return -2;
    CConnection* conn = nullptr;
    // CID -1 and -2 name default connections that may not exist.
    if (player->getConnection(h.netMsg.CID, &conn) != 0 || conn == nullptr) return -3;
    return conn->rcvMsg(buf, len);
}
