// The stand-in game server's core against golden bytes: requests in, the
// table of advertised games, the answers out, and each way it misbehaves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ipdrive/wire.h"
#include "tools/gameserver/gamesrv_core.h"

namespace {

// Drives the table of games directly, with no socket and no real clock: each call passes the
// request bytes, the sender's address and the time in milliseconds. The helpers build a request
// with its port in network order, spell out expected bytes, and join an answer's pieces into one
// string. The tests run a game through advertise, renew, list and withdraw, then its expiry, then
// one misbehaviour at a time. Calls on one table depend on their order, since each sees the games
// the earlier ones left.
uint32_t ip(int a, int b, int c, int d) { return static_cast<uint32_t>(a | (b << 8) | (c << 16) | (d << 24)); }
uint16_t net(uint16_t p) { return static_cast<uint16_t>((p >> 8) | (p << 8)); }

std::string request(int16_t type, uint16_t portHost, const char* name, const char* gameType)
{
    adServerRequest r;
    buildServerRequest(&r, type, -1, net(portHost), name, gameType, 1234);
    return std::string(reinterpret_cast<const char*>(&r), sizeof(r));
}

// Takes ints so that values above 127 such as 0xFC can be listed without a cast at each use.
std::string bytes(std::initializer_list<int> b)
{
    std::string s;
    for (int x : b) s.push_back(static_cast<char>(x));
    return s;
}

// Drops the delay each piece carries in its first member, so timing has to be checked on the
// pieces themselves.
std::string joined(const gamesrv::Answer& a)
{
    std::string s;
    for (const auto& p : a.pieces) s += p.second;
    return s;
}

TEST(GameServerCore, AdvertiseListAndWithdrawInGoldenBytes)
{
    gamesrv::Table t({});
    std::string trace;
    gamesrv::Answer a = t.handle(request(-1005, 40001, "ann", "zintrix").data(), ip(10, 0, 0, 1), 1000, &trace);
    // Eight 0xFF bytes are two ids of -1, 0xFC17 is type -1001, and bytes 14 to 17 hold the size
    // 4, which covers only the game id at the end.
    EXPECT_EQ(joined(a), bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFC, 0x17, 0, 0, 0, 0, 0, 0, 0, 4,
                                0, 0, 0, 1}));
    EXPECT_EQ(trace, "advertise \"ann\" \"zintrix\" from 10.0.0.1:40001: game 1");
    // A renewal from the same address and port keeps the game and its id.
    a = t.handle(request(-1005, 40001, "ann", "zintrix").data(), ip(10, 0, 0, 1), 2000, &trace);
    EXPECT_EQ(joined(a).substr(18), bytes({0, 0, 0, 1}));
    t.handle(request(-1005, 5002, "bob", "zintrix").data(), ip(10, 0, 0, 2), 2000, &trace);
    // This game has another type, so it must count in the table but stay out of the "zintrix" list
    // below.
    t.handle(request(-1005, 5002, "cy", "other").data(), ip(10, 0, 0, 3), 2000, &trace);
    ASSERT_EQ(t.games().size(), 3u);

    a = t.handle(request(-1012, 41000, "", "zintrix").data(), ip(10, 0, 0, 9), 3000, &trace);
    const std::string body = bytes({10, 0, 0, 1, 0x9C, 0x41}) + "zintrix" + std::string(1, 0) + "ann" +
                             std::string(1, 0) + bytes({10, 0, 0, 2, 0x13, 0x8A}) + "zintrix" +
                             std::string(1, 0) + "bob" + std::string(1, 0);
    // Each entry takes 4 + 2 + 8 + 4 = 18 bytes, so the body is 36 and the size field 38, as it
    // also covers the two count bytes.
    const std::string head = bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFC, 0x0C, 0, 0, 0, 0, 0, 0, 0,
                                    static_cast<int>(body.size() + 2), 0, 2});
    ASSERT_EQ(a.pieces.size(), 2u);
    EXPECT_EQ(a.pieces[0].second, head);
    EXPECT_EQ(a.pieces[1].second, body);
    EXPECT_EQ(trace, "list \"zintrix\": 2 game(s), 36 body bytes for 10.0.0.9:41000");
    // The library reads what the server wrote.
    int32_t pos = 0;
    GameListEntry e;
    ASSERT_EQ(readGameListEntry(body.data(), static_cast<int32_t>(body.size()), &pos, &e), 0);
    EXPECT_EQ(e.addr.ipAddr, ip(10, 0, 0, 1));
    EXPECT_EQ(e.addr.port, net(40001));
    EXPECT_STREQ(e.masterName, "ann");

    a = t.handle(request(-1006, 40001, "ann", "zintrix").data(), ip(10, 0, 0, 1), 3000, &trace);
    EXPECT_TRUE(a.pieces.empty());
    EXPECT_EQ(trace, "withdraw \"ann\" from 10.0.0.1:40001: 1 removed");
    EXPECT_EQ(t.games().size(), 2u);
}

TEST(GameServerCore, AGameExpiresAfterThreeMissedRenewals)
{
    gamesrv::Table t({});
    std::string trace;
    t.handle(request(-1005, 40001, "ann", "zintrix").data(), ip(10, 0, 0, 1), 0, &trace);
    // The time given with a list request is what expires games here: at exactly kExpiryMs the game
    // stays, one millisecond later it is gone.
    t.handle(request(-1012, 1, "", "zintrix").data(), ip(10, 0, 0, 9), gamesrv::kExpiryMs, &trace);
    EXPECT_EQ(t.games().size(), 1u) << "three renewal times are not yet missed";
    t.handle(request(-1012, 1, "", "zintrix").data(), ip(10, 0, 0, 9), gamesrv::kExpiryMs + 1, &trace);
    EXPECT_EQ(t.games().size(), 0u);
}

TEST(GameServerCore, Misbehaviours)
{
    std::string trace;
    // Each call starts a fresh table with one 18-byte entry, so no misbehaviour carries over; m is
    // reset between cases for the same reason.
    auto listed = [&](const gamesrv::Misbehaviour& m) {
        gamesrv::Table t(m);
        t.handle(request(-1005, 40001, "ann", "zintrix").data(), ip(10, 0, 0, 1), 0, &trace);
        return t.handle(request(-1012, 1, "", "zintrix").data(), ip(10, 0, 0, 9), 0, &trace);
    };
    gamesrv::Misbehaviour m;
    m.countZero = true;
    EXPECT_EQ(joined(listed(m)).substr(16), bytes({0, 2, 0, 0})) << "size 2, count 0, no body";
    m = {};
    m.bodyLateMs = 1700;
    EXPECT_EQ(listed(m).pieces.at(1).first, 1700u);
    m = {};
    m.headerInPieces = true;
    EXPECT_EQ(listed(m).pieces.size(), 21u) << "20 header bytes one by one, then the body";
    m = {};
    m.wrongType = true;
    EXPECT_EQ(joined(listed(m)).substr(8, 2), bytes({0xFC, 0x17}));
    m = {};
    m.hugeBody = true;
    EXPECT_EQ(joined(listed(m)).substr(14, 4), bytes({0, 1, 0, 2})) << "65538 = 2 + 65536";
    m = {};
    m.cutEntries = true;
    EXPECT_EQ(listed(m).pieces.at(1).second.size(), 18u - 3u);
    m = {};
    m.neverAnswer = true;
    EXPECT_TRUE(listed(m).pieces.empty());
    // A request whose size is not 34 is ignored.
    gamesrv::Table t({});
    std::string r = request(-1012, 1, "", "zintrix");
    // Byte 17 is the low byte of the big-endian size field, so this turns 34 into 33.
    r[17] = 33;
    EXPECT_TRUE(t.handle(r.data(), ip(10, 0, 0, 9), 0, &trace).pieces.empty());
}

} // namespace
