// The game-server client over scripted sockets: list requests and the game
// lists made from the answers, advertising and its end, every time-out and
// every bad answer, and joining from a list through the exports.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ipdrive/cipadcon.h"
#include "ipdrive/netwrap.h"
#include "tests/ipdrive/scripted_fixture.h"

namespace {

using namespace ipdtest;

// Plays the server's side of each exchange while the library call under test is still waiting. The
// helpers build answers byte by byte, serve() queues them with a delay, and the fake world's peek
// callback advances the clock and feeds whatever is due to the socket opened last. Answers must
// therefore be queued before the call that waits for them, and the request can be examined only
// afterwards, because sentRequest() reads what closed sockets had sent. The plan, the tick counter
// and the start of the first wait are shared by all exchanges of a test.
std::string be16(uint16_t v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }
std::string be32s(uint32_t v) { return be16(static_cast<uint16_t>(v >> 16)) + be16(static_cast<uint16_t>(v)); }

// One list entry as the server writes it.
std::string entry(uint32_t addrNet, uint16_t portNet, const std::string& type, const std::string& name)
{
    // Address and port are copied as they lie in memory, so the caller must pass both in network
    // order already.
    std::string e(6, 0);
    std::memcpy(&e[0], &addrNet, 4);
    std::memcpy(&e[4], &portNet, 2);
    return e + type + std::string(1, 0) + name + std::string(1, 0);
}

// The answer's 20-byte header: messageSize = 2 + body length.
std::string answerHeader(int32_t bodyLen, uint16_t count, int16_t type = kListGamesRequest)
{
    dummyMessage h{};
    h.netMsg.PID = -1;
    h.netMsg.CID = -1;
    h.netMsg.classType = type;
    h.userMessage.messageSize = bodyLen + 2;
    htonHeader(&h);
    // Only the 18 header bytes are taken from the struct; the count follows as two big-endian
    // bytes and is already included in messageSize. For a 36-byte body the size field is 38.
    return std::string(reinterpret_cast<const char*>(&h), 18) + be16(count);
}

std::string adReturn(uint32_t id, int16_t type = kAdReturn)
{
    // The size is 4 because the id is the whole body, which makes the reply 22 bytes long. The
    // type can be changed to make a reply that does not fit the request.
    dummyMessage h{};
    h.netMsg.classType = type;
    h.userMessage.messageSize = 4;
    htonHeader(&h);
    return std::string(reinterpret_cast<const char*>(&h), 18) + be32s(id);
}

// Gives each test a session that has a server address and a game type set and the game-server
// client opened, plus a clock that moves only when the library peeks or a test sets it.
class GameServer : public ScriptedTest {
protected:
    void SetUp() override
    {
        ScriptedTest::SetUp();
        fakesock::world().hosts["fakehost"] = {fakesock::addr(127, 0, 0, 1)};
        session.reset(static_cast<CTcpIpSession*>(wnewCSession()));
        ASSERT_EQ(wsetInternetParam(s(), "10.0.0.9", nullptr, 0), 0);
        ASSERT_EQ(wopenGS(s(), nullptr), 0);
        wsetGameType(s(), "zintrix");
    }
    void TearDown() override
    {
        // The callbacks can hold a pointer to this fixture, and the world outlives it, so they are
        // cleared before anything is torn down.
        fakesock::world().onPeek = nullptr;
        fakesock::world().onPoll = nullptr;
        session.reset();
        ScriptedTest::TearDown();
    }
    CSession* s() { return session.get(); }
    // The server's bytes reach the request socket once it exists, `afterTicks`
    // after the first wait.
    void serve(const std::string& bytes, uint32_t afterTicks = 0)
    {
        plan.push_back({bytes, afterTicks});
        fakesock::world().onPeek = [this]() {
            // Delays count from the first peek, not from the call to serve(). Unless a test resets
            // start, a later serve() with no delay is due at the very next peek.
            if (start == UINT32_MAX) start = ticks;
            setTicks(++ticks);
            // Only the front piece is looked at, so pieces arrive in the order they were queued.
            // With a delay of 100 a piece is fed on the 100th peek, as each peek adds one tick.
            while (!plan.empty() && ticks - start >= plan.front().second) {
                fakesock::feed(fakesock::last(), plan.front().first.data(), plan.front().first.size());
                plan.erase(plan.begin());
            }
        };
    }
    // The request the last request socket sent.
    adServerRequest sentRequest()
    {
        adServerRequest r{};
        // The map is ordered by socket number, so its last element is the closed stream socket
        // with the highest number. At least one must have been closed, or there is no element to
        // read.
        const std::string& out = fakesock::world().closedOut.rbegin()->second;
        EXPECT_EQ(out.size(), 52u);
        std::memcpy(&r, out.data(), out.size() < 52 ? out.size() : 52);
        // Applying the same byte swap again brings the header back to host order. The fields after
        // the header, the port among them, stay in network order.
        htonHeader(&r.header);
        return r;
    }
    std::unique_ptr<CTcpIpSession> session;
    // Pieces still to be fed, each with its delay in ticks.
    std::vector<std::pair<std::string, uint32_t>> plan;
    // The fixture's copy of the clock. A test that jumps in time must set this as well as the
    // library's ticks, or the next peek would move the clock back.
    uint32_t ticks = 0;
    // UINT32_MAX means that no wait has begun yet.
    uint32_t start = UINT32_MAX;
};

TEST_F(GameServer, WithoutAGameTypeNothingIsAsked)
{
    wsetGameType(s(), "");
    const int16_t next = fakesock::world().nextSocket;
    // Starts as a junk non-null value, so the null check below proves that the failing call
    // cleared it.
    CPlayer* list = reinterpret_cast<CPlayer*>(1);
    EXPECT_EQ(wlistGames(s(), &list), -34);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(wadvertiseGame(s()), -34);
    EXPECT_EQ(fakesock::world().nextSocket, next) << "no socket was opened";
}

TEST_F(GameServer, AListOfTwoGames)
{
    // The second name has 27 characters, long enough to show the cut to 20 in the player made from
    // it.
    const std::string body = entry(fakesock::addr(10, 0, 0, 1), portNet(5002), "zintrix", "ann") +
                             entry(fakesock::addr(10, 0, 0, 2), portNet(40001), "zintrix", "bob_the_longest_name_of_all");
    serve(answerHeader(static_cast<int32_t>(body.size()), 2) + body);
    CPlayer* list = nullptr;
    ASSERT_EQ(wlistGames(s(), &list), 0);
    ASSERT_NE(list, nullptr);
    CPlayer* second = wnextPlayer(list);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(wnextPlayer(second), nullptr);
    EXPECT_EQ(wgetPID(list), -1);
    EXPECT_EQ(wgetPID(second), -1);
    char name[64];
    EXPECT_EQ(wgetPlayerName(list, name, sizeof(name)), 0);
    EXPECT_STREQ(name, "ann");
    EXPECT_EQ(wgetPlayerName(second, name, sizeof(name)), 0);
    EXPECT_STREQ(name, "bob_the_longest_name") << "20 characters kept";
    ab a{};
    static_cast<CTcpIpPlayer*>(second)->getPlayerAddress(&a);
    EXPECT_EQ(a.ipAddr, fakesock::addr(10, 0, 0, 2));
    EXPECT_EQ(a.port, portNet(40001)) << "kept in network order, as received";
    // The request: 52 bytes, -1012, the UDP socket's number, its port, the type.
    const adServerRequest r = sentRequest();
    EXPECT_EQ(v(r.header.netMsg.classType), kListGamesRequest);
    EXPECT_EQ(v(r.header.netMsg.PID), -1);
    // A list request carries the number of the UDP socket as its CID, whereas the withdrawal
    // tested further down carries -1.
    EXPECT_EQ(v(r.header.netMsg.CID), static_cast<int32_t>(session->getUdpSocket()));
    // 34 is the 52-byte request less its 18-byte header.
    EXPECT_EQ(v(r.header.userMessage.messageSize), 34);
    EXPECT_EQ(v(r.port), session->getUdpPort());
    EXPECT_EQ(std::string(r.gameType), "zintrix");
    EXPECT_EQ(r.masterName[0], 0);
    // The request went to the server's port 5003 and its socket is closed.
    const sockAddr4 server = session->getAdConnection()->getServerAddr();
    EXPECT_EQ(server.addr, fakesock::addr(10, 0, 0, 9));
    EXPECT_EQ(server.port, portNet(5003));
    EXPECT_EQ(session->getAdConnection()->getAdSocket(), -1);
    // Only the first entry releases the list; ASan sees a release twice.
    wdeleteGameList(second);
    EXPECT_TRUE(isGameListEntry(second));
    wdeleteGameList(list);
    EXPECT_FALSE(isGameListEntry(list));
    // Releasing the same list again, or a null one, must do nothing.
    wdeleteGameList(list);
    wdeleteGameList(nullptr);
}

TEST_F(GameServer, AnswersThatListNothingAndAnswersThatAreWrong)
{
    const std::string one = entry(fakesock::addr(10, 0, 0, 1), portNet(5002), "zintrix", "ann");
    const std::string two = one + entry(fakesock::addr(10, 0, 0, 2), portNet(5002), "zintrix", "bob");
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, uint32_t>> bytes;
        int16_t result;
        int entries;
    };
    // Delays are in ticks from the first wait. A header due at 250 misses its limit of 240, and a
    // body due at 310 misses 300, so both give -31. Damage inside the body is no error: with 3 of
    // 36 bytes missing, or a count of 9 over a single entry, the call returns 0 and the list keeps
    // the entries that could be read whole.
    const std::vector<Case> cases = {
        {"count 0", {{answerHeader(0, 0), 0}}, 0, 0},
        {"the body 100 ticks after the header", {{answerHeader(static_cast<int32_t>(two.size()), 2), 0}, {two, 100}}, 0, 2},
        {"the header in pieces", {{answerHeader(static_cast<int32_t>(one.size()), 1).substr(0, 7), 0},
                                  {answerHeader(static_cast<int32_t>(one.size()), 1).substr(7) + one, 30}}, 0, 1},
        {"the body after 300 ticks", {{answerHeader(static_cast<int32_t>(two.size()), 2), 0}, {two, 310}}, -31, 0},
        {"no header within 240 ticks", {{answerHeader(0, 0), 250}}, -31, 0},
        {"a body of 65536 bytes", {{answerHeader(65536, 3), 0}}, -27, 0},
        {"a negative body length", {{answerHeader(-4, 3), 0}}, -1002, 0},
        {"the second entry cut short", {{answerHeader(static_cast<int32_t>(two.size() - 3), 2) + two.substr(0, two.size() - 3), 0}}, 0, 1},
        {"count above the entries the body holds", {{answerHeader(static_cast<int32_t>(one.size()), 9) + one, 0}}, 0, 1},
    };
    for (const Case& c : cases) {
        // A case that fails early leaves pieces unfed, and these would reach the next case's
        // socket. Resetting start makes the delays count from the new request's first wait.
        plan.clear();
        start = UINT32_MAX;
        for (const auto& piece : c.bytes) serve(piece.first, piece.second);
        CPlayer* list = nullptr;
        EXPECT_EQ(wlistGames(s(), &list), c.result) << c.name;
        int n = 0;
        for (CPlayer* p = list; p; p = wnextPlayer(p)) ++n;
        EXPECT_EQ(n, c.entries) << c.name;
        wdeleteGameList(list);
        EXPECT_EQ(session->getAdConnection()->getAdSocket(), -1) << c.name << ": closed";
        EXPECT_EQ(wprimeNet(s()), 0) << c.name << ": the re-entrancy flag is down";
    }
}

TEST_F(GameServer, AnUnreachableServer)
{
    fakesock::world().connectRefusal = sockio::kConnRefused;
    CPlayer* list = nullptr;
    // Listing passes the socket error through, while advertising and withdrawing turn the same
    // refusal into -35.
    EXPECT_EQ(wlistGames(s(), &list), sockio::kConnRefused) << "the error itself, at once";
    EXPECT_EQ(wadvertiseGame(s()), -35);
    EXPECT_NE(session->getLastAdTick(), 0u) << "still armed";
    // The withdrawal cannot be delivered either, yet it disarms the renewal, so a second one finds
    // nothing advertised and gives -34.
    EXPECT_EQ(wdeAdvertiseGame(s()), -35);
    EXPECT_EQ(session->getLastAdTick(), 0u) << "advertising is off afterwards";
    EXPECT_EQ(wdeAdvertiseGame(s()), -34) << "not advertising";
    // A connect that never completes gives up after 3000 ms of system time.
    fakesock::world().connectRefusal = 0;
    // The socket is opened inside the call under test, so its state can only be set from the poll
    // callback. Each poll keeps the connect pending and adds 7 ms, which reaches the limit after
    // 429 polls, at 3003 ms.
    fakesock::world().onPoll = [] {
        if (fakesock::isOpen(fakesock::last())) fakesock::at(fakesock::last()).connectState = 0;
        gMs += 7;
    };
    const uint32_t before = gMs;
    EXPECT_EQ(wlistGames(s(), &list), -31);
    EXPECT_GE(gMs - before, 3000u);
    // The upper bound leaves less than 100 ms beyond the limit, so a wait that is restarted or
    // doubled would fail here.
    EXPECT_LT(gMs - before, 3100u);
    EXPECT_FALSE(fakesock::isOpen(fakesock::last()));
}

TEST_F(GameServer, AdvertisingReachesTheServerAndEnds)
{
    ASSERT_EQ(wnewGame(s(), nullptr, nullptr, nullptr, "ann", nullptr), 0);
    serve(adReturn(77));
    EXPECT_EQ(wadvertiseGame(s()), 0);
    EXPECT_EQ(session->getGameId(), 77);
    adServerRequest r = sentRequest();
    EXPECT_EQ(v(r.header.netMsg.classType), kAdvertise);
    EXPECT_EQ(v(r.header.userMessage.messageSize), 34);
    EXPECT_EQ(std::string(r.masterName), "ann");
    EXPECT_EQ(std::string(r.gameType), "zintrix");
    EXPECT_EQ(v(r.port), session->getUdpPort()) << "network order, converted once";
    const uint32_t armed = session->getLastAdTick();
    EXPECT_NE(armed, 0u);

    // Renewed by the pump after more than 3600 ticks.
    const size_t requests = fakesock::world().closedOut.size();
    // Sets the fixture's counter and the library's clock together. At exactly 3600 ticks after
    // arming no renewal is due; the request goes out at 3601.
    setTicks(ticks = armed + 3600);
    wprimeNet(s());
    EXPECT_EQ(fakesock::world().closedOut.size(), requests) << "not yet";
    plan.clear();
    // The first wait began long ago in ticks, so this reply is due at the first peek of the
    // renewal.
    serve(adReturn(78));
    setTicks(ticks = armed + 3601);
    EXPECT_EQ(wprimeNet(s()), 0);
    EXPECT_EQ(fakesock::world().closedOut.size(), requests + 1);
    EXPECT_EQ(session->getGameId(), 78);

    // A reply of another type.
    plan.clear();
    // Size and layout are those of a proper reply; only the type differs, and that alone must give
    // -1002.
    serve(adReturn(79, kListGamesRequest));
    EXPECT_EQ(wadvertiseGame(s()), -1002);
    plan.clear();
    // Replaces the feeding callback with one that only moves the clock, so the wait runs into its
    // time-out instead of lasting forever.
    fakesock::world().onPeek = [this] { setTicks(++ticks); };
    EXPECT_EQ(wadvertiseGame(s()), -31) << "no reply within 300 ticks";

    // Quitting the game ends the advertisement with its name.
    EXPECT_EQ(wquitGame(s()), 0);
    r = sentRequest();
    EXPECT_EQ(v(r.header.netMsg.classType), kDeAdvertise);
    EXPECT_EQ(v(r.header.netMsg.CID), -1);
    EXPECT_EQ(std::string(r.masterName), "ann");
    EXPECT_EQ(session->getLastAdTick(), 0u);
    EXPECT_EQ(wquitGame(s()), -37);
    // Without a game the name sent is empty.
    serve(adReturn(80));
    EXPECT_EQ(wadvertiseGame(s()), 0);
    // Starting the game ends the advertisement just as quitting does, here with no game to take a
    // name from.
    EXPECT_EQ(wstartGame(s()), 0);
    r = sentRequest();
    EXPECT_EQ(v(r.header.netMsg.classType), kDeAdvertise);
    EXPECT_EQ(r.masterName[0], 0);
    EXPECT_EQ(session->getLastAdTick(), 0u);
}

TEST_F(GameServer, JoiningTakesOnlyAnEntryOfALiveList)
{
    // This player was never part of a list, so joining through it is refused with -40.
    CTcpIpPlayer stranger;
    EXPECT_EQ(wnewGame(s(), nullptr, nullptr, &stranger, "bob", nullptr), -40);
    const std::string body = entry(fakesock::addr(10, 0, 0, 1), portNet(40001), "zintrix", "ann");
    serve(answerHeader(static_cast<int32_t>(body.size()), 1) + body);
    CPlayer* list = nullptr;
    ASSERT_EQ(wlistGames(s(), &list), 0);
    // Time passes but no datagram comes back, so the join gives up with -31 after it has sent its
    // request.
    fakesock::world().onPeek = [this] { setTicks(++ticks); };
    EXPECT_EQ(wnewGame(s(), nullptr, nullptr, list, "bob", nullptr), -31) << "nobody answers";
    const std::vector<fakesock::Datagram>& sent = fakesock::at(session->getUdpSocket()).sent;
    // Must stop the test when nothing was sent, because front() on an empty vector is undefined.
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().addr, fakesock::addr(10, 0, 0, 1));
    EXPECT_EQ(sent.front().port, portNet(40001)) << "the port as listed";
    wdeleteGameList(list);
    // The pointer still has its old value, but its list was released, so it must be refused like
    // the stranger above.
    EXPECT_EQ(wnewGame(s(), nullptr, nullptr, list, "bob", nullptr), -40) << "a released list";
}

TEST_F(GameServer, TheExportsEdgeCases)
{
    EXPECT_EQ(wgetPID(nullptr), -40);
    EXPECT_EQ(wgetLocalPID(s()), -37);
    CPlayer* p = reinterpret_cast<CPlayer*>(1);
    const int32_t zero = 0;
    EXPECT_EQ(wgetPlayer(s(), &p, 4, &zero), -37);
    EXPECT_EQ(p, nullptr);
    // No queue has class 9, and each export that takes a class answers -44 for it; class 1 exists
    // and is merely empty.
    EXPECT_EQ(wgetNumMsg(s(), 9), -44);
    EXPECT_EQ(wgetNumMsg(s(), 1), 0);
    EXPECT_EQ(wflushMsg(s(), 9), -44);
    EXPECT_EQ(wflushQueue(s(), 9), -44);
    EXPECT_EQ(wdeleteQueue(s(), 9), -44);
    long len = 100;
    EXPECT_EQ(wgetMsg(s(), nullptr, 9, &len), -44);
    EXPECT_EQ(wpeekMsg(s(), nullptr, 9, &len), -44);
    EXPECT_EQ(wsetInternetParam(s(), "a", "", 1), -204);
    EXPECT_STREQ(session->getServerName(), "a") << "the strings are kept";

    ASSERT_EQ(wnewGame(s(), nullptr, nullptr, nullptr, "ann", nullptr), 0);
    EXPECT_EQ(wgetLocalPID(s()), 0);
    EXPECT_EQ(wamIMaster(s()), 1);
    EXPECT_EQ(wgetPlayer(s(), &p, 2, &zero), -40);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(wgetPlayer(s(), &p, 4, nullptr), -40) << "no parameter";
    EXPECT_EQ(wgetPlayer(s(), nullptr, 4, &zero), -40) << "nowhere to put the player";
    ASSERT_EQ(wgetPlayer(s(), &p, 4, &zero), 0);
    EXPECT_EQ(wgetPID(p), 0);
    char buf[8];
    // "ann" needs four bytes with its terminator. With room for three the call gives -42 and
    // leaves an empty string, not a cut name.
    EXPECT_EQ(wgetPlayerName(p, buf, 3), -42);
    EXPECT_EQ(buf[0], 0);
    // The local player has no connection; a remote one refuses class 0.
    char rec[kRecordHeadSize + 8] = {};
    message* m = reinterpret_cast<message*>(rec);
    m->header.netMsg.classType = 2;
    EXPECT_EQ(wsimpleSendMsg(p, m, 0, 1), -41);
    // Built by hand with a lossy connection and no stream one, so that the two ways of sending
    // fail for different reasons below.
    CTcpIpPlayer* remote = new CTcpIpPlayer;
    remote->setPID(4);
    const ab to{fakesock::addr(10, 0, 0, 4), portNet(4000)};
    // The address is handed over as raw bytes, with both fields already in network order.
    remote->setAddr(reinterpret_cast<const char*>(&to));
    session->getCurrentGame()->addPlayer(remote);
    CConnection* lossy = connectPlayer(remote, CSession::kLossyType, 0, nullptr);
    ASSERT_NE(lossy, nullptr);
    remote->setDefaultLossy(lossy);
    const size_t before = fakesock::at(session->getUdpSocket()).sent.size();
    m->header.netMsg.classType = 0;
    EXPECT_EQ(wsimpleSendMsg(remote, m, 0, 0), -39);
    EXPECT_EQ(fakesock::at(session->getUdpSocket()).sent.size(), before) << "nothing sent";
    // The class is still 0, yet the answer is -41 and not -39, so the missing connection is
    // reported before the class is looked at.
    EXPECT_EQ(wsimpleSendMsg(remote, m, 0, 1), -41) << "no default stream";
    CConnection* extra = nullptr;
    EXPECT_EQ(wnewConnection(remote, &extra, 70000, 0), -5);
    EXPECT_EQ(extra, nullptr);

    // The message count saturates at 32767.
    CNetQueue* q = nullptr;
    // Room for exactly 40000 records that consist of a head alone; the messages added below have
    // size 0 and no data.
    ASSERT_EQ(wnewQueue(s(), 5, 40000 * kRecordHeadSize, nullptr, &q), 0);
    localMessage local{0, 0};
    dummyMessage h{};
    h.netMsg.classType = 5;
    for (int i = 0; i < 40000; ++i) ASSERT_EQ(q->addMsg(local, h, nullptr), 0);
    // 32767 is the largest value a signed 16-bit count can hold, so 40000 queued messages must not
    // wrap to a negative number.
    EXPECT_EQ(wgetNumMsg(s(), 5), 32767);
    EXPECT_EQ(wflushQueue(s(), 5), 0);
    EXPECT_EQ(wgetNumMsg(s(), 5), 0);
    EXPECT_EQ(wdeleteQueue(s(), 5), 0);
    // Once deleted, the class answers -44 again, as if the queue had never been made.
    EXPECT_EQ(wgetNumMsg(s(), 5), -44);
    EXPECT_EQ(wcloseGS(s()), 0);
    wdeleteCSession(nullptr);
}

} // namespace
