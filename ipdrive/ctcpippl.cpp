/*
 * Holds a player's name and IPv4 address and makes and ends its connections. A new connection is
 * linked to the player, then negotiated, and handed out only once that succeeds; ending one
 * unlinks it before deleting it. The game the player belongs to supplies the session and socket
 * that the connections run on.
 */
#include "ipdrive/ctcpippl.h"

#include <cstring>
#include <new>

#include "ipdrive/cgame.h"
#include "ipdrive/ctcpconn.h"
#include "ipdrive/ctcpipse.h"
#include "ipdrive/cudpconn.h"

CTcpIpPlayer::CTcpIpPlayer() : playerName(), playerAddr()
{
    std::memset(playerName, 0, sizeof(playerName));
    std::memset(&playerAddr, 0, sizeof(playerAddr));
}

CTcpIpPlayer::~CTcpIpPlayer() {}

// The address is kept in network order throughout.
int16_t CTcpIpPlayer::convAddrFromNet() { return 0; }
int16_t CTcpIpPlayer::convAddrToNet() { return 0; }

int16_t CTcpIpPlayer::setAddr(const char* addr)
{
    std::memcpy(&playerAddr, addr, sizeof(playerAddr));
    return 0;
}

int16_t CTcpIpPlayer::getAddr(char* addr, int32_t* size)
{
    std::memcpy(addr, &playerAddr, sizeof(playerAddr));
    *size = static_cast<int32_t>(sizeof(playerAddr));
    return 0;
}

int16_t CTcpIpPlayer::newConnection(const connectionInit& connInit, CConnection** out)
{
    *out = nullptr;
    // A game-list entry, a player outside a game and the local player
    // itself have nobody to connect to.
    if (PID < 0 || curGame == nullptr || curGame->getLocalPlayer() == this) return -1;
    CTcpIpSession* session = dynamic_cast<CTcpIpSession*>(curGame->getCurSession());
    if (session == nullptr) return -3;
    CConnection* conn = nullptr;
    // What a failed negotiation reports: -3 for the datagram kinds, -4 for a stream. Only -5
    // passes through unchanged.
    int16_t failure = -3;
    switch (connInit.lossy.connectionType) {
    case CSession::kLosslessType:
        conn = new (std::nothrow) CTcpConnection(connInit, session, -1);
        failure = -4;
        break;
    case CSession::kLossyType:
    case CSession::kVarEndType:
        conn = new (std::nothrow) CUdpConnection(connInit, session, session->getUdpSocket());
        break;
    default:
        return -3;
    }
    if (conn == nullptr) return -2;
    // Linked before negotiating, so the failure path must unlink before deleting, or the player
    // would keep a dangling pointer.
    linkConnection(conn);
    const int16_t r = conn->negotiateConnection(curGame, connInit, 1);
    if (r != 0) {
        unLinkConnection(conn);
        delete conn;
        // A read buffer too large is told apart, as the interface promises.
        return r == -5 ? int16_t(-5) : failure;
    }
    *out = conn;
    return 0;
}

int16_t CTcpIpPlayer::disposeConnection(CConnection* connection)
{
    if (PID < 0) return -1;
    if (connection->isSticky()) return -2;
    return disposeConnectionNoPrejudice(connection);
}

// Ends even a sticky connection, which disposeConnection refuses with -2. If unlinking fails,
// nothing is deleted.
int16_t CTcpIpPlayer::disposeConnectionNoPrejudice(CConnection* connection)
{
    if (PID < 0) return -1;
    if (unLinkConnection(connection) != 0) return -1;
    delete connection;
    return 0;
}

int16_t CTcpIpPlayer::setPlayerName(const char* name)
{
    if (std::strlen(name) > static_cast<size_t>(kPlayerNameChars)) return -1;
    std::strcpy(playerName, name);
    return 0;
}

int16_t CTcpIpPlayer::getPlayerName(char* buf, int32_t size)
{
    const int32_t len = static_cast<int32_t>(std::strlen(playerName));
    // Cleans the stored name in place, so the cleaned form is also what stays in the player.
    CGame::stripBadChars(playerName, len);
    // The terminator needs room too: a 20-character name fits a size of 21 but not 20.
    if (len < size) {
        std::memcpy(buf, playerName, static_cast<size_t>(len) + 1);
        return 0;
    }
    if (size != 0) buf[0] = 0;
    return -42;
}

// The n players must lie in one array starting at this object. For n = 3 the second entry gets the
// first as head and the third as tail. PID -1 makes newConnection and disposal refuse these
// entries.
void CTcpIpPlayer::makeLinkedList(int32_t n)
{
    CTcpIpPlayer* first = this;
    for (int32_t i = 0; i < n; ++i) {
        CTcpIpPlayer* p = first + i;
        p->head = i > 0 ? first + (i - 1) : nullptr;
        p->tail = i + 1 < n ? first + (i + 1) : nullptr;
        p->PID = -1;
    }
}
