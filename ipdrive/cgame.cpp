#include "ipdrive/cgame.h"

#include <cstring>

#include "ipdrive/cconn.h"
#include "ipdrive/cplayer.h"
#include "ipdrive/cqueue.h"
#include "ipdrive/csession.h"
#include "ipdrive/links.h"

CGame::CGame(CSession* session)
    : haveSentAddPlayer(0), inGame(kNotInGame), playersToAdd(0), numPlayers(0), numDelPlayers(0),
      assumeMasterTickLimit(0), lastComplaintTicks(0), lastComplaintPID(0), curSession(session),
      playerHead(nullptr), playerTail(nullptr), deleteHead(nullptr), deleteTail(nullptr),
      localPlayer(nullptr), addingPlayer(nullptr), playerAddedTime(0)
{
}

CGame::~CGame()
{
    destructor();
    delete addingPlayer;
    addingPlayer = nullptr;
}

namespace {

void destroyList(CPlayer** head, CPlayer** tail, int32_t* count)
{
    CPlayer* p = *head;
    while (p != nullptr) {
        CPlayer* next = p->tail;
        delete p;
        p = next;
    }
    *head = *tail = nullptr;
    *count = 0;
}

} // namespace

void CGame::destructor()
{
    destroyList(&playerHead, &playerTail, &numPlayers);
    destroyList(&deleteHead, &deleteTail, &numDelPlayers);
    delete localPlayer;
    localPlayer = nullptr;
}

int16_t CGame::genAddPlayer(CPlayer** head, CPlayer** tail, CPlayer* p, int32_t* count)
{
    linkAppend(head, tail, p);
    ++*count;
    return 0;
}

int16_t CGame::genRemovePlayer(CPlayer** head, CPlayer** tail, CPlayer* p, int32_t* count)
{
    // Only a member may be unlinked, or the list would be corrupted.
    if (!linkRemove(head, tail, p, *count)) return -1;
    --*count;
    return 0;
}

int16_t CGame::addPlayer(CPlayer* p)
{
    genAddPlayer(&playerHead, &playerTail, p, &numPlayers);
    p->setNetGame(this);
    return 0;
}

int16_t CGame::removePlayer(CPlayer* p)
{
    return genRemovePlayer(&playerHead, &playerTail, p, &numPlayers);
}

int16_t CGame::addDeletedPlayer(CPlayer* p)
{
    return genAddPlayer(&deleteHead, &deleteTail, p, &numDelPlayers);
}

int16_t CGame::movePlayerToTop(CPlayer* p)
{
    if (removePlayer(p) != 0) return -1;
    p->head = nullptr;
    p->tail = playerHead;
    if (playerHead) {
        playerHead->head = p;
        // The old single entry now has a follower ahead of it: it is the tail.
        if (playerTail == nullptr) playerTail = playerHead;
    }
    playerHead = p;
    ++numPlayers;
    return 0;
}

CPlayer* CGame::findByPid(CPlayer* head, int32_t pid)
{
    for (CPlayer* p = head; p != nullptr; p = p->tail)
        if (p->getPID() == pid) return p;
    return nullptr;
}

int16_t CGame::genGetPlayer(CPlayer* head, CPlayer*, int32_t count, CPlayer** out, int16_t toDo,
                            const int32_t* inParam)
{
    *out = nullptr;
    switch (toDo) {
    case 1:
    case 5:
        *out = findByPid(head, *inParam);
        break;
    case 3: {
        const int32_t index = *inParam;
        if (index < 0 || index >= count) break;
        CPlayer* p = head;
        for (int32_t i = 0; i < index && p != nullptr; ++i) p = p->tail;
        *out = p;
        break;
    }
    default:
        break;
    }
    return *out ? 0 : -40;
}

int16_t CGame::getPlayer(CPlayer** out, int16_t toDo, const int32_t* inParam)
{
    *out = nullptr;
    switch (toDo) {
    case 1:
        *out = findByPid(playerHead, *inParam);
        if (*out == nullptr && addingPlayer && addingPlayer->getPID() == *inParam) *out = addingPlayer;
        break;
    case 3:
        return genGetPlayer(playerHead, playerTail, numPlayers, out, toDo, inParam);
    case 4:
        *out = localPlayer;
        break;
    case 5:
        if (localPlayer && localPlayer->getPID() == *inParam) *out = localPlayer;
        else *out = findByPid(playerHead, *inParam);
        break;
    default:
        break;
    }
    return *out ? 0 : -40;
}

int16_t CGame::getConnection(CConnection** out, int32_t cid)
{
    *out = nullptr;
    if (addingPlayer && addingPlayer->getConnection(cid, out) == 0 && *out) return 0;
    for (CPlayer* p = playerHead; p != nullptr; p = p->tail)
        if (p->getConnection(cid, out) == 0 && *out) return 0;
    *out = nullptr;
    return -41;
}

void CGame::primeGame()
{
    if (addingPlayer) addingPlayer->primePlayer();
    for (CPlayer* p = playerHead; p != nullptr; p = p->tail) p->primePlayer();
    // Stand-in until the roster protocol exists: the master's add-player
    // step is not taken yet.
}

int16_t CGame::processMessages(const pseudoMessage* header)
{
    // Stand-in until the roster protocol exists: the events of default
    // (sticky) connections are taken (nothing acts on them yet); every other
    // record is left to the connection it names.
    switch (header->header.netMsg.classType) {
    case kConnectionEstablished:
    case kConnectionFailed:
    case kConnectionClosed:
    case kConnectionStale: {
        CPlayer* p = nullptr;
        CConnection* c = nullptr;
        const int32_t pid = header->header.netMsg.PID;
        if (getPlayer(&p, 1, &pid) != 0 || p->getConnection(header->header.netMsg.CID, &c) != 0 ||
            c == nullptr || !c->isSticky())
            return 0;
        CNetQueue* control = nullptr;
        if (curSession->getQueue(&control, -1) == 0) control->discardMsg();
        return 1;
    }
    default:
        return 0;
    }
}

void CGame::processQGetMsg(message* msg)
{
    const int16_t type = msg->header.netMsg.classType;
    if (type == kGameLost) {
        destructor();
        inGame = kInStaleGame;
    } else if (type == kDropPlayer && msg->header.userMessage.messageSize >= 4) {
        int32_t pid;
        std::memcpy(&pid, messageData(msg), 4); // host notice: host order
        CPlayer* p = findByPid(deleteHead, pid);
        if (p && genRemovePlayer(&deleteHead, &deleteTail, p, &numDelPlayers) == 0) delete p;
    }
}

void CGame::stripBadChars(char* chars, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        const char c = static_cast<char>(chars[i] & 0x7F);
        const bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          c == '_';
        chars[i] = keep ? c : '_';
    }
}
