// Connection base: ids, the up test, the control-message form, the event
// posting rule, and the process-wide id counters under several threads.
#include "ipdrive/cconn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "ipdrive/cgame.h"
#include "ipdrive/clock.h"
#include "ipdrive/cplayer.h"
#include "ipdrive/ctcpippl.h"
#include "tests/ipdrive/ipd_fixture.h"

namespace {

using ipdtest::gMs;
using ipdtest::TestSession;
using ipdtest::v;

// Records what the base hands to sendData, and lets a test set state bits
// and post events.
struct TestConnection : CConnection {
    TestConnection(const connectionInit& init, CSession* s) : CConnection(init, s) {}
    int16_t sendData(void* buf, int32_t len, int16_t blocking) override
    {
        sentLen = len;
        sentBlocking = blocking;
        // Copies a whole dummyMessage whatever len says, so buf must hold at least that many
        // bytes. The body is taken separately, from kHeaderSize up to len.
        std::memcpy(&sent, buf, sizeof(sent));
        sentBody.assign(static_cast<char*>(buf) + kHeaderSize, static_cast<char*>(buf) + len);
        // A recognisable value: the tests look for 5 to see that sendControlMsg hands this result
        // back.
        return 5;
    }
    void setBits(int32_t bits) { curState.state = bits; }
    void setOther(int32_t cid) { curState.otherCID = cid; }
    // Posts with fixed values, PID 11, time stamp 99 and send type 1 with no data, which the queue
    // test reads back from the record.
    void post(int16_t type) { postEvent(type, 11, CID, nullptr, 0, 99, 1); }
    int32_t sentLen = -1;
    int16_t sentBlocking = -1;
    dummyMessage sent{};
    std::vector<char> sentBody;
};

connectionInit lossyTo(CPlayer* p) { return ipdtest::initFor(p); }

// Taken while the program loads, before any test has made a connection.
const int32_t kCIDAtLoad = CConnection::peekNextCID();

using ConnectionBase = ipdtest::FakeClockTest;

TEST_F(ConnectionBase, IdsFollowOneAnotherAcrossSessions)
{
    EXPECT_EQ(kCIDAtLoad, 1) << "the first connection of a process has id 1";
    TestSession a, b;
    const int32_t first = CConnection::peekNextCID();
    // Only a lower bound, because tests run earlier in the same process may have taken ids
    // already.
    EXPECT_GE(first, 1);
    TestConnection c1(lossyTo(nullptr), &a);
    TestConnection c2(lossyTo(nullptr), &b);
    EXPECT_EQ(c1.getCID(), first);
    // One counter serves the whole process: c2 belongs to another session and still gets the id
    // right after c1.
    EXPECT_EQ(c2.getCID(), first + 1);
}

TEST_F(ConnectionBase, StartsInittingAndNotUp)
{
    TestSession s;
    connectionInit init = lossyTo(nullptr);
    init.lossy.connectionType = CSession::kVarEndType;
    TestConnection c(init, &s);
    EXPECT_EQ(c.getConnectionType(), CSession::kVarEndType);
    EXPECT_EQ(c.getStateBits(), CConnection::bit(CConnection::kInitting));
    EXPECT_EQ(c.isConnectionUp(), 0);
    EXPECT_EQ(c.isSticky(), 0);
    // Any nonzero value counts as sticky and reads back as 1.
    c.setSticky(7);
    EXPECT_EQ(c.isSticky(), 1);
    // No separate up bit exists: a connection is up once its state bits are clear.
    c.setBits(0);
    EXPECT_EQ(c.isConnectionUp(), 1);
    c.setBits(int32_t(1) << 29);
    EXPECT_EQ(c.isConnectionUp(), 1) << "bits from 29 on are not connection states";
    c.setBits(CConnection::bit(CConnection::kStale));
    EXPECT_EQ(c.isConnectionUp(), 0);
}

TEST_F(ConnectionBase, BaseOperations)
{
    TestSession s;
    CConnection c(lossyTo(nullptr), &s);
    char buf[64] = {};
    // The base answers -99 for the operations it leaves to derived classes. rcvData differs and
    // returns 0, which is not an error code.
    EXPECT_EQ(c.sendData(buf, 18, 0), -99);
    EXPECT_EQ(c.negotiateConnection(nullptr, lossyTo(nullptr), 1), -99);
    EXPECT_EQ(c.rcvData(), 0);
    EXPECT_EQ(c.rcvMsg(buf, 18), -99);
    EXPECT_EQ(c.primeConnection(), -99);
    EXPECT_EQ(c.sendMsg(reinterpret_cast<message*>(buf), 0), -99);
    EXPECT_EQ(c.flushConnection(), -99);
    c.processControl(buf, 18); // does nothing
}

TEST_F(ConnectionBase, SendControlMsgStampsTheHeaderAndSendsBlocking)
{
    TestSession s;
    s.setNetTickSync(10000);
    CGame game(&s);
    CTcpIpPlayer* local = new CTcpIpPlayer;
    local->setPID(4);
    game.setLocalPlayer(local);
    TestConnection c(lossyTo(nullptr), &s);
    c.setOther(77);

    // The record is 24 + 4 bytes, but 22 are sent: the 6 bytes of the local part stay behind,
    // leaving 18 of header and 4 of body.
    char rec[kRecordHeadSize + 4];
    buildPidMessage(rec, sizeof(rec), kDropPlayer, 3);
    // 1000 ms count as 60 ticks; added to the sync value of 10000 they give the time stamp 10060
    // checked below.
    gMs = 1000;
    EXPECT_EQ(c.sendControlMsg(rec, 0), 5) << "sendData's result";
    EXPECT_EQ(c.sentLen, 22);
    EXPECT_EQ(c.sentBlocking, 1);
    EXPECT_EQ(v(c.sent.netMsg.PID), -1) << "no game yet";
    // The PID stamp comes from the local player of the session's game, so sending the same record
    // again now carries 4 instead of -1.
    s.setGame(&game);
    EXPECT_EQ(c.sendControlMsg(rec, 0), 5);
    EXPECT_EQ(v(c.sent.netMsg.PID), 4);
    EXPECT_EQ(v(c.sent.netMsg.CID), 77);
    EXPECT_EQ(v(c.sent.netMsg.classType), kDropPlayer);
    EXPECT_EQ(v(c.sent.netMsg.sentTimeStamp), 10060u);
    // The PID 3 travels as four bytes with the high byte first.
    EXPECT_EQ(c.sentBody, std::vector<char>({0, 0, 0, 3}));
    // game is declared after s and so destroyed before it; detaching it keeps the session from
    // holding a dead pointer.
    s.setGame(nullptr);
}

TEST_F(ConnectionBase, EventsOfStickyConnectionsGoToTheControlQueue)
{
    TestSession s;
    CNetQueue* control = nullptr;
    CNetQueue* notices = nullptr;
    // Class -1 makes the control queue and class 1 the one for ordinary notices; the event's route
    // depends on which of them exists and on the sticky flag.
    ASSERT_EQ(s.newQueue(-1, 1000, nullptr, &control), 0);
    ASSERT_EQ(s.newQueue(1, 1000, nullptr, &notices), 0);
    TestConnection extra(lossyTo(nullptr), &s);
    TestConnection sticky(lossyTo(nullptr), &s);
    sticky.setSticky(1);

    extra.post(kConnectionEstablished);
    EXPECT_EQ(notices->getNumMsg(), 1);
    EXPECT_EQ(control->getNumMsg(), 0);
    sticky.post(kConnectionStale);
    EXPECT_EQ(notices->getNumMsg(), 1);
    EXPECT_EQ(control->getNumMsg(), 1);

    char out[64];
    // The room counts data bytes only. With the 24-byte head a record may fill 64 bytes, the size
    // of out.
    int32_t room = 40;
    ASSERT_EQ(control->getMsg(out, &room), 0);
    const pseudoMessage* ev = reinterpret_cast<const pseudoMessage*>(out);
    EXPECT_EQ(v(ev->header.netMsg.classType), kConnectionStale);
    EXPECT_EQ(v(ev->header.netMsg.PID), 11);
    EXPECT_EQ(v(ev->header.netMsg.CID), sticky.getCID());
    EXPECT_EQ(v(ev->localMsg.rcvTimeStamp), 99u);
    EXPECT_EQ(v(ev->localMsg.sendType), 1);
    EXPECT_EQ(v(ev->header.userMessage.messageSize), 0);
    s.deleteAllQueues();
}

// Several sessions on several threads of one process never share an id.
TEST_F(ConnectionBase, IdCountersAreAtomic)
{
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<std::vector<int32_t>> cids(kThreads), pids(kThreads);
    const int32_t firstCID = CConnection::peekNextCID();
    const int32_t firstPID = CPlayer::peekNextPID();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it. The outer vectors are
        // shared, but each thread appends only to its own inner vector, so no lock is needed.
        threads.emplace_back([t, &cids, &pids] {
            TestSession s;
            for (int i = 0; i < kEach; ++i) {
                // Both objects die at the end of each pass, yet their ids must not be handed out
                // again.
                CConnection c(lossyTo(nullptr), &s);
                CPlayer p;
                cids[t].push_back(c.getCID());
                pids[t].push_back(p.getPID());
            }
        });
    }
    for (std::thread& th : threads) th.join();
    for (auto* lists : {&cids, &pids}) {
        std::vector<int32_t> all;
        for (const auto& l : *lists) all.insert(all.end(), l.begin(), l.end());
        // Sorting puts equal ids side by side, where adjacent_find can see them.
        std::sort(all.begin(), all.end());
        EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "an id was given twice";
    }
    // 4 * 500 = 2000 ids past the start: a lost increment would leave the counter short even if
    // the lists looked right.
    EXPECT_EQ(CConnection::peekNextCID(), firstCID + kThreads * kEach);
    EXPECT_EQ(CPlayer::peekNextPID(), firstPID + kThreads * kEach);
}

} // namespace
