// Session core: the two tick clocks through the tick source, name checks,
// the queue list and the class-1 queue's report to the game.
#include "ipdrive/csession.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ipdrive/cgame.h"
#include "ipdrive/clock.h"
#include "ipdrive/ctcpippl.h"
#include "tests/ipdrive/ipd_fixture.h"

namespace {

using ipdtest::gMs;
using ipdtest::TestSession;
using ipdtest::v;

using SessionCore = ipdtest::FakeClockTest;

// Ticks are milliseconds since the session was made, times 3, divided by 50 and rounded down. 600
// ms gives 1800 / 50 = 36, 16 ms gives 48 / 50 = 0 and 17 ms gives 51 / 50 = 1.
TEST_F(SessionCore, TicksCountFromTheSessionsMaking)
{
    struct Case {
        uint32_t madeAt;
        uint32_t now;
        uint32_t sync;
        uint32_t local;
        uint32_t net;
    };
    // In the wrapping row the unsigned difference 0x158 - 0xFFFFFF00 is 0x258, or 600 ms, so the
    // ticks are 36 as in the first row. In the last row 0xFFFFFFF0 stands 16 below the wrap, so
    // adding 60 gives 44.
    const Case cases[] = {
        {5000, 5600, 10000, 36, 10036},         // 600 ms: 36 ticks
        {5000, 5000, 0, 0, 0},
        {5000, 5016, 0, 0, 0},                  // 16 ms is not yet a tick
        {5000, 5017, 0, 1, 1},
        {0xFFFFFF00u, 0x00000158u, 7, 36, 43},  // the millisecond count wraps
        {0, 1000, 0xFFFFFFF0u, 60, 44},         // net ticks wrap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.madeAt << " -> " << c.now);
        // The clock has to be set before the session is constructed, because the session takes its
        // start time then.
        gMs = c.madeAt;
        TestSession s;
        EXPECT_EQ(s.startTicks(), c.madeAt);
        // The sync value is an offset added to the local ticks. It changes getNetTicks and leaves
        // getLocalTicks alone, which is why the two are checked apart.
        s.setNetTickSync(c.sync);
        gMs = c.now;
        EXPECT_EQ(s.getLocalTicks(), c.local);
        EXPECT_EQ(s.getNetTicks(), c.net);
    }
    // The product of milliseconds and 3 wraps at 32 bits before the division.
    gMs = 0;
    TestSession s;
    gMs = 0x60000000u;
    // 0x60000000 times 3 is 0x120000000, which is cut to 0x20000000, so the result is 536870912 /
    // 50 = 10737418. A 64-bit product would give 96636764 and break the match.
    EXPECT_EQ(s.getLocalTicks(), static_cast<uint32_t>(0x60000000u * 3u) / 50u);
}

// One refused character spoils the whole name, wherever it stands. The empty name passes, so a
// caller that needs a non-empty one must test for that itself.
TEST(SessionNames, ValidateNameTable)
{
    struct Case {
        const char* name;
        int16_t expect;
    };
    const Case cases[] = {
        {"", 0},
        {"Player_01", 0},
        {"abcXYZ789", 0},
        {"!#$%&'()+-.<=>@[]^`{|", 0},
        {"two words", -24},
        {"colon:", -24},
        {"slash/", -24},
        {"back\\slash", -24},
        {"semi;", -24},
        {"comma,", -24},
        {"what?", -24},
        {"star*", -24},
        {"tilde~", -24},        // 126
        {"del\x7f", -24},
        {"tab\t", -24},
        {"high\xC3\xA9", -24},  // bytes of 128 and more
    };
    for (const Case& c : cases) EXPECT_EQ(CSession::validateName(c.name), c.expect) << c.name;
}

// Most operations answer -99 here, while canAddPlayer and getNewPlayer answer -1, so a caller
// can't test for one value alone.
TEST_F(SessionCore, BaseOperationsAreNotImplemented)
{
    TestSession s;
    EXPECT_EQ(s.advertiseGame(), -99);
    EXPECT_EQ(s.deAdvertiseGame(), -99);
    EXPECT_EQ(s.openGS(nullptr), -99);
    EXPECT_EQ(s.closeGS(), -99);
    EXPECT_EQ(s.newGame(), -99);
    EXPECT_EQ(s.quitGame(), -99);
    EXPECT_EQ(s.primeNet(), -99);
    EXPECT_EQ(s.startGame(), -99);
    EXPECT_EQ(s.setGameType("x"), -99);
    EXPECT_EQ(s.listGames(nullptr, nullptr, 0), -99);
    EXPECT_EQ(s.getOneMaster(nullptr, nullptr, nullptr), -99);
    char join[64] = {};
    EXPECT_EQ(s.canAddPlayer(join), -1);
    CPlayer* p = nullptr;
    EXPECT_EQ(s.getNewPlayer(&p), -1);
    EXPECT_EQ(s.getMaxAddrSize(), 100);
    EXPECT_EQ(s.getCurrentGame(), nullptr);
    EXPECT_EQ(s.getVarEnd(), nullptr);
    EXPECT_EQ(s.amIMaster(), 0);
    s.setGameId(12);
    EXPECT_EQ(s.getGameId(), 12);
    EXPECT_EQ(CSession::inited, 0);
}

// The links read backwards from what their names suggest: a queue's tail member points to the next
// queue and its head member to the one before. The session's own tail end stays NULL until there
// are two queues, so code that wants the last queue must fall back to the head.
TEST_F(SessionCore, QueueList)
{
    TestSession s;
    EXPECT_EQ(s.deleteQueue(nullptr), -43);
    // Starts as a non-null marker that is never dereferenced, so the check below proves that a
    // failed lookup clears the caller's pointer.
    CNetQueue* found = reinterpret_cast<CNetQueue*>(1);
    EXPECT_EQ(s.getQueue(&found, 2), -44);
    EXPECT_EQ(found, nullptr);

    CNetQueue* q2 = nullptr;
    ASSERT_EQ(s.newQueue(2, 100, nullptr, &q2), 0);
    EXPECT_EQ(s.getQueueHead(), q2);
    EXPECT_EQ(s.getQueueTail(), nullptr) << "one queue: the tail end is NULL";
    // The out pointer is optional. The new queue is still linked in, and is reached here through
    // its neighbour.
    ASSERT_EQ(s.newQueue(3, 100, nullptr, nullptr), 0);
    CNetQueue* q3 = q2->tail;
    ASSERT_NE(q3, nullptr);
    EXPECT_EQ(q3->head, q2);
    EXPECT_EQ(s.getQueueTail(), q3);
    // A duplicate class is accepted and appended at the end, so it can be reached through this
    // pointer but not by a lookup of class 2.
    CNetQueue* second2 = nullptr;
    ASSERT_EQ(s.newQueue(2, 50, nullptr, &second2), 0);
    EXPECT_EQ(s.getNumQueue(), 3);
    EXPECT_EQ(s.getQueueTail(), second2);
    ASSERT_EQ(s.getQueue(&found, 2), 0);
    EXPECT_EQ(found, q2) << "lookups find the first queue of a class";

    CNetQueue* bad = nullptr;
    // A negative size is refused before anything is linked, so the count stays at 3.
    EXPECT_EQ(s.newQueue(4, -1, nullptr, &bad), -13);
    EXPECT_EQ(bad, nullptr);
    EXPECT_EQ(s.getNumQueue(), 3);

    int16_t err;
    // Lives on the stack, so deleteQueue must search the list before it frees anything.
    CNetQueue stranger(9, 10, nullptr, &err, nullptr);
    EXPECT_EQ(s.deleteQueue(&stranger), -43) << "a queue not in the list is left alone";

    // The removals take the last queue, then the first of two, then the sole one, so each way of
    // mending the links is used. After q2 goes, q3 is alone and the tail end returns to NULL.
    ASSERT_EQ(s.deleteQueue(second2), 0);
    EXPECT_EQ(s.getQueueTail(), q3);
    EXPECT_EQ(q3->tail, nullptr);
    ASSERT_EQ(s.deleteQueue(q2), 0);
    EXPECT_EQ(s.getQueueHead(), q3);
    EXPECT_EQ(s.getQueueTail(), nullptr);
    EXPECT_EQ(q3->head, nullptr);
    ASSERT_EQ(s.deleteQueue(q3), 0);
    EXPECT_EQ(s.getQueueHead(), nullptr);
    EXPECT_EQ(s.getQueueTail(), nullptr);
    EXPECT_EQ(s.getNumQueue(), 0);
    EXPECT_EQ(s.deleteQueue(q3), -43);
}

TEST_F(SessionCore, QueueStateIsReadAndOverwritten)
{
    TestSession s;
    CNetQueue* q = nullptr;
    ASSERT_EQ(s.newQueue(5, 100, nullptr, &q), 0);
    queueState st;
    // The state is read into a copy. Changing st does nothing to the queue until setQueueState
    // writes it back.
    ASSERT_EQ(s.getQueueState(q, &st), 0);
    EXPECT_EQ(v(st.state), 0);
    st.state = 1;   // busy
    ASSERT_EQ(s.setQueueState(q, st), 0);
    // The zeroed header gives a message size of 0, which is why a null data pointer will do in the
    // addMsg calls below.
    dummyMessage h{};
    localMessage l{};
    EXPECT_EQ(q->addMsg(l, h, nullptr), -1);
    st.state = 0;
    s.setQueueState(q, st);
    EXPECT_EQ(q->addMsg(l, h, nullptr), 0);
    s.deleteQueue(q);
}

// Taking a record from the class-1 queue informs the game; other classes do not.
TEST_F(SessionCore, NoticeQueueInformsTheGame)
{
    TestSession s;
    CGame* game = CSession::getMeADamnedGame(&s);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getCurSession(), &s);
    // The queue reaches the game through the session, so the game must be set before a notice is
    // taken.
    s.setGame(game);
    game->setLocalPlayer(new CTcpIpPlayer);
    game->addPlayer(new CTcpIpPlayer);
    game->setState(CGame::kInGame);

    CNetQueue* notices = nullptr;
    CNetQueue* seven = nullptr;
    ASSERT_EQ(s.newQueue(1, 1000, nullptr, &notices), 0);
    ASSERT_EQ(s.newQueue(7, 1000, nullptr, &seven), 0);
    char rec[64];
    buildHostNotice(rec, sizeof(rec), kGameLost, false, 0, 1, 2);
    const pseudoMessage* head = reinterpret_cast<const pseudoMessage*>(rec);
    // Both queues get the same record, so the class of the queue is the one thing that can explain
    // a different outcome.
    ASSERT_EQ(seven->addMsg(head->localMsg, head->header, nullptr), 0);
    ASSERT_EQ(notices->addMsg(head->localMsg, head->header, nullptr), 0);

    char out[64];
    int32_t room = 40;
    ASSERT_EQ(seven->getMsg(out, &room), 0);
    EXPECT_EQ(game->getState(), CGame::kInGame);
    EXPECT_NE(game->getLocalPlayer(), nullptr);
    // The game changes when the record is taken out, not when it was added: it was still in the
    // game after both addMsg calls.
    ASSERT_EQ(notices->getMsg(out, &room), 0);
    EXPECT_EQ(game->getState(), CGame::kInStaleGame);
    EXPECT_EQ(game->getLocalPlayer(), nullptr);
    EXPECT_EQ(game->getNumPlayers(), 0);

    // The session lets go of the game before it is deleted, so that clearing the queues afterwards
    // can't reach a freed object.
    s.setGame(nullptr);
    delete game;
    s.deleteAllQueues();
}

} // namespace
