// The library's public surface: 31 plain functions with the Windows API
// calling convention, exported by name (ipdrive.def, ordinals in the byte
// order of the names). Each forwards to one operation of the session, game,
// player, connection or queue objects; the handles are those objects.
// Portable, so that the tests call the same wrappers the DLL exports.
#ifndef IPDRIVE_NETWRAP_H
#define IPDRIVE_NETWRAP_H

#include <cstdint>

#include "ipdrive/cqueue.h"
#include "ipdrive/wire.h"

class CConnection;
class CNetQueue;
class CPlayer;
class CSession;

#if defined(_WIN32)
#define IPD_CALL __stdcall
#else
#define IPD_CALL __attribute__((stdcall))
#endif

extern "C" {
int16_t IPD_CALL wadvertiseGame(CSession* session);
int16_t IPD_CALL wamIMaster(CSession* session);
int16_t IPD_CALL wcloseGS(CSession* session);
int16_t IPD_CALL wdeAdvertiseGame(CSession* session);
void IPD_CALL wdeleteCSession(CSession* session);
void IPD_CALL wdeleteGameList(CPlayer* gameList);
int16_t IPD_CALL wdeleteQueue(CSession* session, int16_t msgClass);
int16_t IPD_CALL wflushMsg(CSession* session, int16_t msgClass);
int16_t IPD_CALL wflushQueue(CSession* session, int16_t msgClass);
int32_t IPD_CALL wgetLocalPID(CSession* session);
int16_t IPD_CALL wgetMsg(CSession* session, message* theMessage, int16_t msgClass, long* bufLen);
uint32_t IPD_CALL wgetNetTickCount(CSession* session);
int16_t IPD_CALL wgetNumMsg(CSession* session, int16_t msgClass);
int32_t IPD_CALL wgetPID(CPlayer* pPlay);
int16_t IPD_CALL wgetPlayer(CSession* session, CPlayer** outPlayer, int16_t toDo, const void* inParam);
int16_t IPD_CALL wgetPlayerName(CPlayer* pCurPlayer, char* buf, int32_t size);
int16_t IPD_CALL wlistGames(CSession* session, CPlayer** theMasters);
CSession* IPD_CALL wnewCSession();
int16_t IPD_CALL wnewConnection(CPlayer* toWho, CConnection** hConn, int32_t readBufSize,
                                int32_t writeBufSize);
int16_t IPD_CALL wnewGame(CSession* session, void* controlCallBack, void* allowPlayerProc,
                          CPlayer* master, const char* name, message* initMsg);
int16_t IPD_CALL wnewQueue(CSession* session, int16_t msgClass, int32_t inSizeofQueue,
                           QueueMsgProc overFlowCallBack, CNetQueue** outQueue);
CPlayer* IPD_CALL wnextPlayer(CPlayer* pPlayerList);
int16_t IPD_CALL wopenGS(CSession* session, void* hInst);
int16_t IPD_CALL wpeekMsg(CSession* session, message* theMessage, int16_t msgClass, long* peekBytes);
int16_t IPD_CALL wprimeNet(CSession* session);
int16_t IPD_CALL wquitGame(CSession* session);
int16_t IPD_CALL wsendMsg(CConnection* extraConn, message* msg, int16_t blocking);
int16_t IPD_CALL wsetGameType(CSession* session, const char* gameType);
int16_t IPD_CALL wsetInternetParam(CSession* session, const char* serverName, const char* directAddr,
                                   int16_t netType);
int16_t IPD_CALL wsimpleSendMsg(CPlayer* toWho, message* msg, int16_t blocking, int16_t lossless);
int16_t IPD_CALL wstartGame(CSession* session);
}

#endif
