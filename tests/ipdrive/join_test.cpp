// The joiner's wait inside newGame against a scripted master: the resend
// schedule, the time-out, the clock taken from the acceptance and every
// other way the wait ends. The scripted sockets' peek hook plays the master.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/ipdrive/scripted_fixture.h"

namespace {

using namespace ipdtest;

// newGame does not return until the wait is over, so a test can act during it only through the
// onPeek hook. The hook also moves the fake clock; without it no time would pass and the wait
// could not run out.
class JoinWait : public ScriptedTest {
protected:
    void SetUp() override
    {
        ScriptedTest::SetUp();
        fakesock::world().hosts["fakehost"] = {fakesock::addr(127, 0, 0, 1)};
        made = std::make_unique<ScriptSession>(); // made on the fake clock
        ASSERT_EQ(made->openGS(nullptr), 0);
        // answer and requests work on this socket, so a test that closes and reopens the session
        // must fetch it again.
        udp = made->getUdpSocket();
        const ab to{fakesock::addr(10, 0, 0, 5), portNet(4321)};
        entry.setAddr(reinterpret_cast<const char*>(&to));
        entry.setPlayerName("ann");
    }
    void TearDown() override
    {
        // The hooks capture locals of the test body by reference, and those are gone by now, so
        // the hook is removed before destroying the session can touch a socket.
        fakesock::world().onPeek = nullptr;
        made.reset();
        ScriptedTest::TearDown();
    }
    // The join requests sent so far: their stamps (the joiner's local ticks).
    std::vector<uint32_t> requests()
    {
        std::vector<uint32_t> out;
        for (const fakesock::Datagram& d : fakesock::at(udp).sent) {
            // The check runs on a copy and the fields are read from that same copy, so the
            // recorded datagram keeps the bytes as they were sent.
            std::vector<char> b = d.bytes;
            if (checkDatagram(b.data(), static_cast<int32_t>(b.size())) != 0) continue;
            dummyMessage h;
            std::memcpy(&h, b.data(), sizeof(h));
            if (v(h.netMsg.classType) == kJoinRequest) out.push_back(v(h.netMsg.sentTimeStamp));
        }
        return out;
    }
    // A datagram from the master to the joiner (header to network order).
    void answer(const char* rec, int32_t total)
    {
        // The first 6 bytes of a record, the receive stamp and send type, are local and do not
        // travel. total counts from the start of rec, so the datagram is total - 6 bytes long.
        std::vector<char> d(rec + 6, rec + total);
        htonHeader(reinterpret_cast<dummyMessage*>(d.data()));
        fakesock::feedDatagram(udp, d);
    }
    int16_t join() { return made->newGame(nullptr, nullptr, &entry, "bob", nullptr); }

    std::unique_ptr<ScriptSession> made;
    CTcpIpPlayer entry;
    int16_t udp = -1;
    // The hooks' own tick count, handed to setTicks. A tick is 16 2/3 ms, rounded up to a whole
    // millisecond where needed: tick 61 is set as (61 * 50 + 2) / 3 = 1017 ms.
    uint32_t ticks = 0;
};

TEST_F(JoinWait, AnUnansweredJoinIsSentSevenTimesAndTimesOutAt421)
{
    uint32_t lastPeek = 0;
    fakesock::world().onPeek = [&]() {
        // Noted before the clock moves on: the peek at 420 sets the clock to 421, and the wait
        // ends without another peek.
        lastPeek = ticks;
        setTicks(++ticks);
    };
    EXPECT_EQ(join(), -31);
    // One request every 61 ticks: the seventh leaves at 6 * 61 = 366, and an eighth would be due
    // at 427, after the time-out.
    EXPECT_EQ(requests(), (std::vector<uint32_t>{0, 61, 122, 183, 244, 305, 366}));
    EXPECT_EQ(lastPeek, 420u) << "the wait ends when 421 ticks have passed";
    EXPECT_EQ(made->getCurrentGame(), nullptr);
    // The requests went to the list entry's address, as 48-byte datagrams.
    const fakesock::Datagram& first = fakesock::at(udp).sent.front();
    EXPECT_EQ(first.addr, fakesock::addr(10, 0, 0, 5));
    EXPECT_EQ(first.port, portNet(4321));
    EXPECT_EQ(first.bytes.size(), 48u);
    JoinRequestBody req;
    // The 48 bytes are an 18-byte header and this 30-byte body.
    ASSERT_EQ(readJoinRequest(first.bytes.data() + kHeaderSize, 30, &req), 0);
    EXPECT_STREQ(req.name, "bob");
    EXPECT_EQ(req.addr.port, made->getUdpPort());
    // The re-entrancy flag is down again: the pump runs.
    EXPECT_EQ(made->primeNet(), 0);
}

TEST_F(JoinWait, TheAcceptanceSetsThePidsAndTheClock)
{
    // Sent at tick 100; the answer, stamped 50000 by the master, arrives at 120.
    setTicks(ticks = 100);
    fakesock::world().onPeek = [&]() {
        setTicks(++ticks);
        if (ticks == 110) { // an answer to some other wait: ignored
            char rec[kControlScratchSize];
            // The fifth argument names the request being answered by its stamp. 99 is not the 100
            // sent, so PIDs 0 and 5 and the stamp 40000 must leave no mark.
            answer(rec, buildJoinAccepted(rec, sizeof(rec), 0, 5, 99, "ann", 40000));
        }
        if (ticks == 120) {
            char rec[kControlScratchSize];
            answer(rec, buildJoinAccepted(rec, sizeof(rec), 3, 7, 100, "annabel", 50000));
        }
    };
    ASSERT_EQ(join(), 0);
    // The master's stamp plus half the round trip: 50000 + (120 - 100) / 2 = 50010.
    EXPECT_EQ(made->getNetTicks(), 50010u);
    CGame* g = made->getCurrentGame();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->getState(), CGame::kJoiningGame);
    EXPECT_EQ(g->getLocalPlayer()->getPID(), 7);
    // The roster holds just the master; the local player is kept apart from it.
    ASSERT_EQ(g->getNumPlayers(), 1);
    CPlayer* master = g->getPlayerHead();
    EXPECT_EQ(master->getPID(), 3);
    char name[100];
    master->getPlayerName(name, sizeof(name));
    // The name comes from the acceptance, not from the list entry, which said "ann".
    EXPECT_STREQ(name, "annabel");
    ASSERT_NE(master->getDefaultLossy(), nullptr);
    ASSERT_NE(master->getDefaultLossless(), nullptr);
    EXPECT_EQ(master->getDefaultLossy()->isSticky(), 1);
    EXPECT_EQ(master->getDefaultLossless()->isSticky(), 1);
    EXPECT_EQ(static_cast<CTcpConnection*>(master->getDefaultLossless())->getRecvQueueSize(), 32768);
    EXPECT_EQ(made->amIMaster(), 0);
    // A session already in a game refuses another newGame with -36.
    EXPECT_EQ(made->newGame(nullptr, nullptr, &entry, "bob", nullptr), -36);
}

TEST_F(JoinWait, EveryOtherEndOfTheWait)
{
    struct Case {
        const char* name;
        std::function<void(char*, int32_t*)> make; // the master's datagram
        int32_t socketError;                       // instead of a datagram
        int16_t result;
    };
    // A negative refusal code is handed through as the result, while 4 turns into -28. A socket
    // error e becomes 9000 - e, so 10050 gives -1050. A closed connection gives -31, the same code
    // as the time-out.
    const std::vector<Case> cases = {
        {"refused -9", [](char* r, int32_t* n) { *n = buildJoinRefused(r, 536, -9, 1); }, 0, -9},
        {"refused -10", [](char* r, int32_t* n) { *n = buildJoinRefused(r, 536, -10, 1); }, 0, -10},
        {"refused -11", [](char* r, int32_t* n) { *n = buildJoinRefused(r, 536, -11, 1); }, 0, -11},
        {"a refusal code that is not negative", [](char* r, int32_t* n) { *n = buildJoinRefused(r, 536, 4, 1); }, 0, -28},
        {"connection closed", [](char* r, int32_t* n) { *n = buildEmptyMessage(r, 536, kConnectionClosed); }, 0, -31},
        {"a socket error", nullptr, 10050, static_cast<int16_t>(9000 - 10050)},
    };
    for (const Case& c : cases) {
        ticks = 0;
        setTicks(0);
        bool sent = false;
        fakesock::world().onPeek = [&]() {
            setTicks(++ticks);
            // The answer comes at tick 5, well before the first resend at 61 and the time-out at
            // 421.
            if (ticks != 5 || sent) return;
            sent = true;
            if (c.make) {
                char rec[kControlScratchSize];
                int32_t n = 0;
                c.make(rec, &n);
                answer(rec, n);
            } else {
                fakesock::at(udp).recvErrors.push_back(c.socketError);
            }
        };
        EXPECT_EQ(join(), c.result) << c.name;
        // A failed join must leave no game behind; the next case relies on it, since newGame would
        // otherwise return -36.
        EXPECT_EQ(made->getCurrentGame(), nullptr) << c.name;
        EXPECT_EQ(made->primeNet(), 0) << c.name;
    }
}

TEST_F(JoinWait, WhatDoesNotEndTheWait)
{
    // A reset from an earlier send, an oversized datagram, a cut datagram and
    // control records for later all leave the wait going; the acceptance ends it.
    fakesock::world().onPeek = [&]() {
        setTicks(++ticks);
        if (ticks == 2) fakesock::at(udp).recvErrors.push_back(sockio::kConnReset);
        if (ticks == 3) fakesock::at(udp).recvErrors.push_back(sockio::kMessageSize);
        // Ten bytes are less than the 18-byte header.
        if (ticks == 4) fakesock::feedDatagram(udp, std::vector<char>(10, 1));
        if (ticks == 5) {
            char rec[kRecordHeadSize + 12];
            const int32_t n = buildLosslessEstConnect(rec, sizeof(rec), 44, portNet(6000));
            answer(rec, n);
        }
        if (ticks == 8) {
            char rec[kControlScratchSize];
            // The request left at tick 0, so the acceptance names stamp 0.
            answer(rec, buildJoinAccepted(rec, sizeof(rec), 0, 1, 0, "ann", 20000));
        }
    };
    ASSERT_EQ(join(), 0);
    CNetQueue* control = nullptr;
    // Control records wait in the queue of class -1 until primeNet handles them.
    ASSERT_EQ(made->getQueue(&control, -1), 0);
    EXPECT_EQ(control->getNumMsg(), 1) << "the early announcement waits for the pump";
}

TEST_F(JoinWait, DirectModeAimsAtTheDirectAddress)
{
    // SetUp has already opened the session; each case sets its address while it is closed and then
    // opens it again.
    made->closeGS();
    fakesock::world().hosts["master.lan"] = {fakesock::addr(192, 168, 1, 9)};
    struct Case {
        const char* addr;
        int16_t result;
        uint32_t to;
    };
    const Case cases[] = {
        {"10.1.2.3", -31, fakesock::addr(10, 1, 2, 3)},
        {"master.lan", -31, fakesock::addr(192, 168, 1, 9)},
        {"nowhere.lan", -205, 0},
        {"10.1.2", -205, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(made->setInternetParam("", c.addr, 1), 0);
        ASSERT_EQ(made->openGS(nullptr), 0);
        udp = made->getUdpSocket();
        ticks = 0;
        setTicks(0);
        // Steps of 30 ticks bring the time-out after 15 peeks, at 450, instead of 421.
        fakesock::world().onPeek = [&]() { setTicks(ticks += 30); };
        EXPECT_EQ(made->newGame(nullptr, nullptr, nullptr, "bob", nullptr), 0)
            << "master NULL creates";
        // Without leaving the created game, the join below would return -36 before trying the
        // address.
        made->quitGame();
        EXPECT_EQ(made->newGame(nullptr, nullptr, &entry, "bob", nullptr), c.result) << c.addr;
        if (c.to != 0) {
            ASSERT_FALSE(fakesock::at(udp).sent.empty());
            EXPECT_EQ(fakesock::at(udp).sent.front().addr, c.to) << c.addr;
            EXPECT_EQ(fakesock::at(udp).sent.front().port, portNet(5002));
        } else {
            // An address that cannot be resolved ends the join with -205 before any request is
            // sent.
            EXPECT_TRUE(fakesock::at(udp).sent.empty());
        }
        made->closeGS();
    }
}

} // namespace
