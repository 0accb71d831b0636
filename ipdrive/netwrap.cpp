/*
 * Turns the flat exported calls into calls on session, player, queue and connection objects,
 * checking arguments first and reporting failures as negative codes. wnewCSession makes the
 * session that the other session calls need, and that handle must be live and not null until
 * wdeleteCSession ends it. Calls that read, flush or delete an existing queue look it up by
 * message class through queueOf each time, so no queue pointer is kept between calls. The codes
 * given here are -37 for no current game or local player, -40 for a bad argument, -41 for no
 * connection and -44 for no queue of that class.
 */
#include "ipdrive/netwrap.h"

#include <cstring>
#include <new>

#include "ipdrive/cconn.h"
#include "ipdrive/cgame.h"
#include "ipdrive/cipadcon.h"
#include "ipdrive/cplayer.h"
#include "ipdrive/cqueue.h"
#include "ipdrive/ctcpipse.h"

// wgetMsg and wpeekMsg narrow the caller's long to int32_t and widen it back, which loses nothing
// only while both have 32 bits.
static_assert(sizeof(long) == 4, "the exports' long is 32 bits");

namespace {

// The cast is unchecked; it holds because wnewCSession creates each session as a CTcpIpSession.
CTcpIpSession* tcpip(CSession* s) { return static_cast<CTcpIpSession*>(s); }

// Folds a failed lookup into a null pointer, which the callers turn into -44.
CNetQueue* queueOf(CSession* s, int16_t msgClass)
{
    CNetQueue* q = nullptr;
    return s->getQueue(&q, msgClass) == 0 ? q : nullptr;
}

} // namespace

extern "C" {

int16_t IPD_CALL wadvertiseGame(CSession* session) { return session->advertiseGame(); }

int16_t IPD_CALL wamIMaster(CSession* session) { return session->amIMaster() != 0 ? 1 : 0; }

int16_t IPD_CALL wcloseGS(CSession* session) { return session->closeGS(); }

int16_t IPD_CALL wdeAdvertiseGame(CSession* session) { return session->deAdvertiseGame(); }

void IPD_CALL wdeleteCSession(CSession* session) { delete session; }

void IPD_CALL wdeleteGameList(CPlayer* gameList)
{
    // Only the first entry of a live list releases it.
    if (gameList) releaseGameList(gameList);
}

int16_t IPD_CALL wdeleteQueue(CSession* session, int16_t msgClass)
{
    CNetQueue* q = queueOf(session, msgClass);
    return q ? session->deleteQueue(q) : int16_t(-44);
}

int16_t IPD_CALL wflushMsg(CSession* session, int16_t msgClass)
{
    CNetQueue* q = queueOf(session, msgClass);
    return q ? q->flushMsg() : int16_t(-44);
}

int16_t IPD_CALL wflushQueue(CSession* session, int16_t msgClass)
{
    CNetQueue* q = queueOf(session, msgClass);
    return q ? q->flushQueue() : int16_t(-44);
}

// Both a missing game and a game without a local player give -37, so the caller can't tell the two
// apart.
int32_t IPD_CALL wgetLocalPID(CSession* session)
{
    CGame* game = session->getCurrentGame();
    CPlayer* local = game ? game->getLocalPlayer() : nullptr;
    return local ? local->getPID() : -37;
}

// `bufLen` is read as the room available and written back after the call, even when getMsg fails.
// On the early -44 and -40 returns it keeps its old value. The queue is tested first, so an
// unknown class gives -44 even with null pointers.
int16_t IPD_CALL wgetMsg(CSession* session, message* theMessage, int16_t msgClass, long* bufLen)
{
    CNetQueue* q = queueOf(session, msgClass);
    if (q == nullptr) return -44;
    if (theMessage == nullptr || bufLen == nullptr) return -40;
    int32_t room = static_cast<int32_t>(*bufLen);
    const int16_t r = q->getMsg(theMessage, &room);
    *bufLen = room;
    return r;
}

uint32_t IPD_CALL wgetNetTickCount(CSession* session) { return session->getNetTicks(); }

int16_t IPD_CALL wgetNumMsg(CSession* session, int16_t msgClass)
{
    CNetQueue* q = queueOf(session, msgClass);
    if (q == nullptr) return -44;
    const int32_t n = q->getNumMsg();
    // Capped because the result is 16 bits wide: a count of 40000 would otherwise come back as
    // -25536 and read as an error code.
    return static_cast<int16_t>(n > 32767 ? 32767 : n);
}

int32_t IPD_CALL wgetPID(CPlayer* pPlay) { return pPlay ? pPlay->getPID() : -40; }

// The result is nulled before the other checks, so apart from a null `outPlayer` every early
// failure leaves the caller with a null player.
int16_t IPD_CALL wgetPlayer(CSession* session, CPlayer** outPlayer, int16_t toDo, const void* inParam)
{
    if (outPlayer == nullptr) return -40;
    *outPlayer = nullptr;
    CGame* game = session->getCurrentGame();
    if (game == nullptr) return -37;
    if (inParam == nullptr) return -40;
    int32_t param;
    std::memcpy(&param, inParam, sizeof(param));
    return game->getPlayer(outPlayer, toDo, &param);
}

int16_t IPD_CALL wgetPlayerName(CPlayer* pCurPlayer, char* buf, int32_t size)
{
    // A null buffer passes only together with a size of 0.
    if (pCurPlayer == nullptr || (buf == nullptr && size != 0)) return -40;
    return pCurPlayer->getPlayerName(buf, size);
}

int16_t IPD_CALL wlistGames(CSession* session, CPlayer** theMasters)
{
    if (theMasters == nullptr) return -40;
    *theMasters = nullptr;
    return tcpip(session)->listGames(theMasters);
}

// Running out of memory gives a null handle rather than an exception crossing the C interface. The
// caller owns the session and releases it with wdeleteCSession.
CSession* IPD_CALL wnewCSession() { return new (std::nothrow) CTcpIpSession; }

int16_t IPD_CALL wnewConnection(CPlayer* toWho, CConnection** hConn, int32_t readBufSize, int32_t)
{
    if (toWho == nullptr || hConn == nullptr) return -40;
    connectionInit init;
    // Cleared first so that the fields not set below are zero rather than stack contents.
    std::memset(&init, 0, sizeof(init));
    init.lossless.connectionType = CSession::kLosslessType;
    init.lossless.toWho = toWho;
    init.lossless.readBufSize = readBufSize;
    return toWho->newConnection(init, hConn);
}

int16_t IPD_CALL wnewGame(CSession* session, void* controlCallBack, void* allowPlayerProc,
                          CPlayer* master, const char* name, message* initMsg)
{
    CTcpIpSession* s = tcpip(session);
    // In server mode a game is joined only from a list the library handed out.
    if (master != nullptr && !s->isDirect() && !isGameListEntry(master)) return -40;
    return s->newGame(controlCallBack, allowPlayerProc, master, name, initMsg);
}

int16_t IPD_CALL wnewQueue(CSession* session, int16_t msgClass, int32_t inSizeofQueue,
                           QueueMsgProc overFlowCallBack, CNetQueue** outQueue)
{
    return session->newQueue(msgClass, inSizeofQueue, overFlowCallBack, outQueue);
}

// Null in gives null out, so a loop over a list can end on the returned value alone.
CPlayer* IPD_CALL wnextPlayer(CPlayer* pPlayerList) { return pPlayerList ? pPlayerList->nextPlayer() : nullptr; }

int16_t IPD_CALL wopenGS(CSession* session, void* hInst) { return session->openGS(hInst); }

int16_t IPD_CALL wpeekMsg(CSession* session, message* theMessage, int16_t msgClass, long* peekBytes)
{
    CNetQueue* q = queueOf(session, msgClass);
    if (q == nullptr) return -44;
    if (theMessage == nullptr || peekBytes == nullptr) return -40;
    int32_t bytes = static_cast<int32_t>(*peekBytes);
    const int16_t r = q->peekMsg(theMessage, &bytes);
    *peekBytes = bytes;
    return r;
}

int16_t IPD_CALL wprimeNet(CSession* session) { return session->primeNet(); }

int16_t IPD_CALL wquitGame(CSession* session) { return session->quitGame(); }

int16_t IPD_CALL wsendMsg(CConnection* extraConn, message* msg, int16_t blocking)
{
    if (extraConn == nullptr) return -41;
    if (msg == nullptr) return -40;
    return extraConn->sendMsg(msg, blocking);
}

int16_t IPD_CALL wsetGameType(CSession* session, const char* gameType)
{
    session->setGameType(gameType);
    return 0;
}

int16_t IPD_CALL wsetInternetParam(CSession* session, const char* serverName, const char* directAddr,
                                   int16_t netType)
{
    return tcpip(session)->setInternetParam(serverName, directAddr, netType);
}

// Any nonzero `lossless` picks the player's default lossless connection and zero the lossy one.
// There is no fallback to the other kind: if the chosen one is absent the result is -41.
int16_t IPD_CALL wsimpleSendMsg(CPlayer* toWho, message* msg, int16_t blocking, int16_t lossless)
{
    if (toWho == nullptr) return -40;
    if (msg == nullptr) return -40;
    CConnection* c = lossless ? toWho->getDefaultLossless() : toWho->getDefaultLossy();
    if (c == nullptr) return -41;
    return c->sendMsg(msg, blocking);
}

int16_t IPD_CALL wstartGame(CSession* session) { return session->startGame(); }

} // extern "C"
