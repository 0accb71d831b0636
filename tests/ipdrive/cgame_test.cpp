// Game and player lists: the roster, lookups by PID and index, connection
// lookups, the delete list, and player names and connections.
#include "ipdrive/cgame.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ipdrive/clock.h"
#include "ipdrive/cplayer.h"
#include "ipdrive/csession.h"
#include "ipdrive/ctcpippl.h"

namespace {

struct TestConnection : CConnection {
    TestConnection(CSession* s, int16_t type) : CConnection(init(type), s) {}
    static connectionInit init(int16_t type)
    {
        // Zeroes the whole struct first, so the base constructor reads no indeterminate fields;
        // only the type is set on purpose.
        connectionInit i;
        std::memset(&i, 0, sizeof(i));
        i.lossy.connectionType = type;
        return i;
    }
    void setBits(int32_t bits) { curState.state = bits; }
    void setOther(int32_t cid) { curState.otherCID = cid; }
};

// Makes the player on the heap and replaces the PID its constructor gave it, so tests can look it
// up by a known number.
CTcpIpPlayer* playerWithPid(int32_t pid)
{
    CTcpIpPlayer* p = new CTcpIpPlayer;
    p->setPID(pid);
    return p;
}

TEST(GameRoster, LookupsByPidAndIndex)
{
    CSession s;
    CGame game(&s);
    CTcpIpPlayer* players[4];
    for (int i = 0; i < 4; ++i) {
        players[i] = playerWithPid(10 + i);
        game.addPlayer(players[i]);
        // addPlayer also sets the player's pointer back to its game.
        EXPECT_EQ(players[i]->getNetGame(), &game);
    }
    EXPECT_EQ(game.getPlayerHead(), players[0]);
    EXPECT_EQ(game.getPlayerTail(), players[3]);
    CTcpIpPlayer* local = playerWithPid(0);
    game.setLocalPlayer(local);
    CTcpIpPlayer* adding = playerWithPid(20);
    game.setAddingPlayer(adding);

    struct Case {
        int16_t toDo;
        int32_t param;
        CPlayer* expect;
    };
    const Case cases[] = {
        {3, 0, players[0]}, {3, 1, players[1]}, {3, 3, players[3]}, {3, 4, nullptr},
        {3, -1, nullptr},   {1, 12, players[2]}, {1, 20, adding},    {1, 0, nullptr},
        {5, 0, local},      {5, 13, players[3]}, {5, 20, nullptr},   {4, 0, local},
        {2, 10, nullptr},   {6, 10, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "toDo " << c.toDo << " param " << c.param);
        // A non-null marker, so the null expected in the failing cases proves that the call wrote
        // it.
        CPlayer* out = reinterpret_cast<CPlayer*>(1);
        EXPECT_EQ(game.getPlayer(&out, c.toDo, &c.param), c.expect ? 0 : -40);
        EXPECT_EQ(out, c.expect);
    }

    // The order of PIDs goes from 10, 11, 12, 13 to 12, 10, 11, 13: the tail stays, and removing
    // it later makes 11 the new tail.
    game.movePlayerToTop(players[2]);
    EXPECT_EQ(game.getPlayerHead(), players[2]);
    EXPECT_EQ(players[2]->nextPlayer(), players[0]);
    EXPECT_EQ(game.getPlayerTail(), players[3]);
    EXPECT_EQ(game.getNumPlayers(), 4);
    EXPECT_EQ(game.removePlayer(players[3]), 0);
    EXPECT_EQ(game.getPlayerTail(), players[1]);
    // removePlayer only unlinks the player, so the caller has to free it.
    delete players[3];
}

TEST(GameRoster, SingleEntryKeepsTheTailNull)
{
    CSession s;
    CGame game(&s);
    CTcpIpPlayer* a = playerWithPid(1);
    CTcpIpPlayer* b = playerWithPid(2);
    game.addPlayer(a);
    // With one entry the head is set and the tail stays null; code that wants the last player must
    // allow for that.
    EXPECT_EQ(game.getPlayerTail(), nullptr);
    game.addPlayer(b);
    EXPECT_EQ(game.getPlayerTail(), b);
    // Moving the tail of a two-entry list to the top must also make the old head the tail.
    game.movePlayerToTop(b);
    EXPECT_EQ(game.getPlayerHead(), b);
    EXPECT_EQ(game.getPlayerTail(), a);
    EXPECT_EQ(game.removePlayer(a), 0);
    // Back to a single entry, so the tail is null again rather than equal to the head.
    EXPECT_EQ(game.getPlayerTail(), nullptr);
    // The player is no longer listed: a second removal reports -1 and changes nothing that the
    // delete below relies on.
    EXPECT_EQ(game.removePlayer(a), -1);
    delete a;
}

TEST(GameRoster, ConnectionsAreFoundInTheAddingPlayerFirst)
{
    CSession s;
    CGame game(&s);
    CTcpIpPlayer* listed = playerWithPid(1);
    CTcpIpPlayer* adding = playerWithPid(2);
    game.addPlayer(listed);
    game.setAddingPlayer(adding);
    TestConnection* c1 = new TestConnection(&s, CSession::kLossyType);
    TestConnection* c2 = new TestConnection(&s, CSession::kLossyType);
    listed->linkConnection(c1);
    adding->linkConnection(c2);
    CConnection* out = nullptr;
    // One call searches the connections of both players, so the caller need not know whether the
    // owner is listed yet.
    EXPECT_EQ(game.getConnection(&out, c1->getCID()), 0);
    EXPECT_EQ(out, c1);
    EXPECT_EQ(game.getConnection(&out, c2->getCID()), 0);
    EXPECT_EQ(out, c2);
    // No connection has a negative id. The failed lookup returns -41 and clears out, which still
    // held c2.
    EXPECT_EQ(game.getConnection(&out, -5), -41);
    EXPECT_EQ(out, nullptr);
    // The game owns the player being added only until it lists it; here it
    // is destroyed with the game.
}

TEST(GameRoster, DropNoticeDestroysTheDeletedPlayer)
{
    CSession s;
    CGame game(&s);
    game.addDeletedPlayer(playerWithPid(7));
    game.addDeletedPlayer(playerWithPid(8));
    char rec[64];
    // The notice names PID 7, so one of the two waiting players goes. The later notice for 99
    // matches nobody and must leave the count at 1.
    buildHostNotice(rec, sizeof(rec), kDropPlayer, true, 7, 0, 0);
    game.processQGetMsg(reinterpret_cast<message*>(rec));
    EXPECT_EQ(game.getNumDelPlayers(), 1);
    buildHostNotice(rec, sizeof(rec), kDropPlayer, true, 99, 0, 0);
    game.processQGetMsg(reinterpret_cast<message*>(rec));
    EXPECT_EQ(game.getNumDelPlayers(), 1);
}

TEST(Players, ConnectionListAndDefaults)
{
    CSession s;
    CTcpIpPlayer p;
    TestConnection* a = new TestConnection(&s, CSession::kLossyType);
    TestConnection* b = new TestConnection(&s, CSession::kLosslessType);
    TestConnection* c = new TestConnection(&s, CSession::kLossyType);
    p.linkConnection(a);
    p.linkConnection(b);
    p.linkConnection(c);
    EXPECT_EQ(p.getNumConnection(), 3);
    CConnection* out = reinterpret_cast<CConnection*>(1);
    EXPECT_EQ(p.getConnection(-1, &out), 0);
    EXPECT_EQ(out, nullptr) << "no default lossy connection: 0 and NULL";
    // From here -1 and -2 stand for the default lossy and lossless connections; other values are
    // looked up as connection ids.
    p.setDefaultLossy(a);
    p.setDefaultLossless(b);
    EXPECT_EQ(p.getConnection(-1, &out), 0);
    EXPECT_EQ(out, a);
    EXPECT_EQ(p.getConnection(-2, &out), 0);
    EXPECT_EQ(out, b);
    EXPECT_EQ(p.getConnection(c->getCID(), &out), 0);
    EXPECT_EQ(out, c);
    EXPECT_EQ(p.getConnection(0, &out), -1);
    EXPECT_EQ(out, nullptr);

    // Pairing an incoming request: an up connection with that peer id, else
    // the first of the type still waiting.
    const int32_t waiting = CConnection::bit(CConnection::kWaitingForInitialConnection);
    a->setBits(waiting);
    c->setBits(waiting);
    b->setOther(55);
    b->setBits(0);
    // The peer id decides first: b is found although it is lossless and a lossy connection was
    // asked for.
    EXPECT_EQ(p.findOpenConnection(CSession::kLossyType, 55), b);
    // No connection has peer id 56, so the search falls back to waiting ones; a and c both qualify
    // and a was linked first.
    EXPECT_EQ(p.findOpenConnection(CSession::kLossyType, 56), a);
    // The only lossless connection is up, not waiting, so the fallback finds nothing.
    EXPECT_EQ(p.findOpenConnection(CSession::kLosslessType, 56), nullptr);
    b->setOther(9);
    EXPECT_EQ(p.getConnectionOtherCID(9, &out), 0);
    EXPECT_EQ(out, b);
    EXPECT_EQ(p.getConnectionOtherCID(10, &out), -1);

    // Default connections are sticky: only the unprejudiced disposal removes them.
    b->setSticky(1);
    EXPECT_EQ(p.disposeConnection(b), -2);
    EXPECT_EQ(p.disposeConnectionNoPrejudice(b), 0);
    // Disposing of a default connection must also clear the pointer to it, or the player would go
    // on offering a dead object.
    EXPECT_EQ(p.getDefaultLossless(), nullptr);
    EXPECT_EQ(p.disposeConnection(c), 0);
    EXPECT_EQ(p.getNumConnection(), 1);
}

TEST(Players, NamesAreCleanedAndBounded)
{
    CTcpIpPlayer p;
    ASSERT_EQ(p.setPlayerName("ice-zebra"), 0);
    char buf[32];
    ASSERT_EQ(p.getPlayerName(buf, sizeof(buf)), 0);
    EXPECT_STREQ(buf, "ice_zebra");
    // Nine characters and the terminator need exactly 10 bytes; 9 is one too few, which gives -42
    // and an empty string instead of a cut name.
    ASSERT_EQ(p.getPlayerName(buf, 10), 0);
    EXPECT_STREQ(buf, "ice_zebra") << "the stored name keeps the underscore";
    std::strcpy(buf, "x");
    EXPECT_EQ(p.getPlayerName(buf, 9), -42);
    EXPECT_EQ(buf[0], 0);
    // 21 characters are refused and the old name stays; 20, tried at the end, are accepted.
    EXPECT_EQ(p.setPlayerName("ABCDEFGHIJKLMNOPQRSTU"), -1);
    ASSERT_EQ(p.getPlayerName(buf, sizeof(buf)), 0);
    EXPECT_STREQ(buf, "ice_zebra");
    EXPECT_EQ(p.setPlayerName("ABCDEFGHIJKLMNOPQRST"), 0);

    // Letters, digits and the underscore stay, while the space, the dot and 0x7F become
    // underscores. 0xE1 loses its top bit and becomes 0x61, the letter a. The length is passed
    // because the array has no terminator.
    char chars[] = {'a', 'Z', '9', '_', ' ', '\xE1', '.', '\x7F'};
    CGame::stripBadChars(chars, sizeof(chars));
    EXPECT_EQ(std::string(chars, sizeof(chars)), std::string("aZ9__a__", 8));
}

TEST(Players, GameListEntries)
{
    CTcpIpPlayer list[3];
    // Links neighbouring elements of one array, so the call is made on the first element and the
    // count must not exceed the array's length.
    list[0].makeLinkedList(3);
    EXPECT_EQ(list[0].prevPlayer(), nullptr);
    EXPECT_EQ(list[0].nextPlayer(), &list[1]);
    EXPECT_EQ(list[2].nextPlayer(), nullptr);
    EXPECT_EQ(list[1].getPID(), -1);
    TestConnection* c = new TestConnection(nullptr, CSession::kLossyType);
    list[1].linkConnection(c);
    // An entry of such a list refuses both forms of disposal, unlike the standalone player tested
    // above.
    EXPECT_EQ(list[1].disposeConnection(c), -1);
    EXPECT_EQ(list[1].disposeConnectionNoPrejudice(c), -1);

    ab addr{0x0100007F, 0x8A13};
    list[2].setAddr(reinterpret_cast<const char*>(&addr));
    ab back{};
    int32_t size = 0;
    EXPECT_EQ(list[2].getAddr(reinterpret_cast<char*>(&back), &size), 0);
    // The call reports the length through size: 4 bytes and 2 bytes, the 6 that are compared next.
    EXPECT_EQ(size, 6);
    EXPECT_EQ(std::memcmp(&back, &addr, 6), 0);
    EXPECT_EQ(list[2].convAddrToNet(), 0);
}

TEST(Players, PidsFollowOneAnother)
{
    CPlayer a;
    CPlayer b;
    EXPECT_EQ(b.getPID(), a.getPID() + 1);
    // The plain base class answers -99 for operations its derived classes provide; newConnection
    // also clears out on that path.
    EXPECT_EQ(a.convAddrFromNet(), -99);
    EXPECT_EQ(a.setPlayerName("x"), -99);
    CConnection* out = reinterpret_cast<CConnection*>(1);
    EXPECT_EQ(a.newConnection(TestConnection::init(0), &out), -99);
    EXPECT_EQ(out, nullptr);
}

} // namespace
