/*
 * Keeps a player's connections in a linked list that the player owns, and finds them by own id, by
 * the other end's id or as a default. Each new player draws its PID from one process-wide counter.
 * Operations that depend on the transport answer -99 here until a derived class overrides them.
 */
#include "ipdrive/cplayer.h"

#include <atomic>

#include "ipdrive/links.h"

namespace {
// Process-wide, shared by every session and thread of the process.
std::atomic<int32_t> nextPID{0};
} // namespace

int32_t CPlayer::peekNextPID() { return nextPID.load(); }

// Every construction uses up a PID, even for an array: ten players built together move the counter
// on by ten.
CPlayer::CPlayer()
    : head(nullptr), tail(nullptr), numConnection(0), PID(nextPID.fetch_add(1)),
      connectHead(nullptr), connectTail(nullptr), defaultLossy(nullptr), defaultLossless(nullptr),
      curGame(nullptr)
{
}

CPlayer::~CPlayer() { closeConnections(); }

void CPlayer::closeConnections()
{
    CConnection* c = connectHead;
    while (c != nullptr) {
        // The next link is read before the delete, as c is gone afterwards.
        CConnection* next = c->tail;
        delete c;
        c = next;
    }
    // Clearing the list lets the destructor run safely after an explicit closeConnections, with
    // nothing left to delete twice.
    connectHead = connectTail = nullptr;
    defaultLossy = defaultLossless = nullptr;
    numConnection = 0;
}

int16_t CPlayer::convAddrFromNet() { return -99; }
int16_t CPlayer::convAddrToNet() { return -99; }
int16_t CPlayer::setAddr(const char*) { return -99; }
int16_t CPlayer::getAddr(char*, int32_t*) { return -99; }
int16_t CPlayer::newConnection(const connectionInit&, CConnection** out)
{
    if (out) *out = nullptr;
    return -99;
}
int16_t CPlayer::disposeConnection(CConnection*) { return -99; }
int16_t CPlayer::setPlayerName(const char*) { return -99; }
int16_t CPlayer::getPlayerName(char*, int32_t) { return -99; }

void CPlayer::primePlayer()
{
    // The link is read after primeConnection returns, so that call must not destroy its own
    // connection.
    for (CConnection* c = connectHead; c != nullptr; c = c->tail) c->primeConnection();
}

CConnection* CPlayer::findOpenConnection(int16_t connectionType, int32_t otherCID)
{
    const int32_t waiting = CConnection::bit(CConnection::kWaitingForInitialConnection);
    CConnection* firstWaiting = nullptr;
    for (CConnection* c = connectHead; c != nullptr; c = c->tail) {
        const bool isWaiting = (c->getStateBits() & waiting) != 0;
        // An exact match wins wherever it stands in the list; a waiting connection of the right
        // type is only the fallback, and the first such one is used.
        if (!isWaiting && c->getOtherCID() == otherCID) return c;
        if (isWaiting && firstWaiting == nullptr && c->getConnectionType() == connectionType)
            firstWaiting = c;
    }
    return firstWaiting;
}

int16_t CPlayer::getConnection(int32_t cid, CConnection** out)
{
    // The defaults return 0 even when none is set, so callers must check the pointer too.
    if (cid == -1) {
        *out = defaultLossy;
        return 0;
    }
    if (cid == -2) {
        *out = defaultLossless;
        return 0;
    }
    if (cid >= 1) {
        for (CConnection* c = connectHead; c != nullptr; c = c->tail) {
            if (c->getCID() == cid) {
                *out = c;
                return 0;
            }
        }
    }
    *out = nullptr;
    return -1;
}

int16_t CPlayer::getConnectionOtherCID(int32_t cid, CConnection** out)
{
    // Ids below 1 are refused, so -1 and -2 do not select the defaults here as they do in
    // getConnection.
    if (cid >= 1) {
        for (CConnection* c = connectHead; c != nullptr; c = c->tail) {
            if (c->getOtherCID() == cid) {
                *out = c;
                return 0;
            }
        }
    }
    *out = nullptr;
    return -1;
}

int16_t CPlayer::linkConnection(CConnection* toLink)
{
    linkAppend(&connectHead, &connectTail, toLink);
    ++numConnection;
    return 0;
}

int16_t CPlayer::unLinkConnection(CConnection* toUnLink)
{
    if (!linkRemove(&connectHead, &connectTail, toUnLink, numConnection)) return -1;
    --numConnection;
    // Clears a default that points at the removed connection, so getConnection cannot hand it out
    // later. The connection is not deleted; that is left to the caller.
    if (defaultLossy == toUnLink) defaultLossy = nullptr;
    if (defaultLossless == toUnLink) defaultLossless = nullptr;
    return 0;
}
