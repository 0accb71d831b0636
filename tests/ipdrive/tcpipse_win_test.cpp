// Two TCP/IP sessions in one process on 127.0.0.1 negotiate both default
// connections in both PID orders through their pumps and hidden windows and
// carry stream and datagram traffic; opening in direct mode on 5002, start-up
// failures, closing twice and opening again, the hidden window's messages,
// newConnection over real sockets.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/ipdrive/win_fixture.h"

namespace {

using namespace ipdwin;

using TwoSessions = WinSessionTest;

TEST_F(TwoSessions, NegotiateBothConnectionsInBothOrdersAndCarryTraffic)
{
    // The roles follow the PIDs: the side with the higher one listens for the stream and the other
    // connects. Swapping 1 and 3 makes each session play both parts.
    for (const bool firstListens : {false, true}) {
        SCOPED_TRACE(firstListens ? "first session listens" : "second session listens");
        Session a, b;
        // Both sessions must be open before either game is built, since each game is given the
        // port the other session was bound to.
        ASSERT_EQ(a.open(), 0);
        ASSERT_EQ(b.open(), 0);
        const int32_t pidA = firstListens ? 3 : 1, pidB = firstListens ? 1 : 3;
        a.handMadeGame(pidA, pidB, b.getUdpPort());
        b.handMadeGame(pidB, pidA, a.getUdpPort());
        CConnection* lossyA = a.connect(CSession::kLossyType);
        CConnection* lossyB = b.connect(CSession::kLossyType);
        CTcpConnection* streamA = static_cast<CTcpConnection*>(a.connect(CSession::kLosslessType));
        CTcpConnection* streamB = static_cast<CTcpConnection*>(b.connect(CSession::kLosslessType));
        ASSERT_TRUE(lossyA && lossyB && streamA && streamB);
        CTcpConnection* listener = firstListens ? streamA : streamB;
        // Before the accept the listener has only its listening socket; the stream socket does not
        // exist yet and reads -1.
        EXPECT_NE(listener->getListenSocket(), -1);
        EXPECT_EQ(listener->getSrcSocket(), -1);

        // Both sessions go into the pump because the negotiation needs answers from each side;
        // pumping one alone would leave the other's requests unread.
        ASSERT_TRUE(pumpUntil({&a, &b}, [&] {
            return lossyA->isConnectionUp() && lossyB->isConnectionUp() && streamA->isConnectionUp() &&
                   streamB->isConnectionUp();
        }));
        EXPECT_EQ(streamA->getOtherCID(), streamB->getCID());
        EXPECT_EQ(streamB->getOtherCID(), streamA->getCID());
        EXPECT_EQ(lossyA->getOtherCID(), lossyB->getCID());
        EXPECT_EQ(listener->getListenSocket(), -1) << "closed after the accept";

        // Each side told its host of both connections (they are not sticky).
        for (Session* s : {&a, &b}) {
            const std::vector<pseudoMessage> ev = takeAll(s->queue(1));
            ASSERT_EQ(ev.size(), 2u);
            // The two events may come in either order, so the IDs are collected and the stream's
            // is searched for.
            std::vector<int32_t> cids;
            for (const pseudoMessage& e : ev) {
                EXPECT_EQ(v(e.header.netMsg.classType), kConnectionEstablished);
                EXPECT_EQ(v(e.header.netMsg.PID), s->remote->getPID());
                cids.push_back(v(e.header.netMsg.CID));
            }
            CConnection* mine = s == &a ? static_cast<CConnection*>(streamA) : streamB;
            EXPECT_NE(std::find(cids.begin(), cids.end(), mine->getCID()), cids.end());
        }

        // Records of several sizes over the stream, one datagram, both ways.
        const std::vector<int32_t> sizes = {0, 10, 600, 5000, 30000, kMaxStreamRecord - kHeaderSize};
        std::vector<char> buf(kRecordHeadSize + kMaxStreamRecord);
        message* msg = reinterpret_cast<message*>(buf.data());
        for (int32_t size : sizes) {
            msg->header.netMsg.classType = 7;
            msg->header.userMessage.messageSize = size;
            // Each body is filled with a byte derived from its size, such as 600 & 0x7F = 88 and
            // 5000 & 0x7F = 8, so a swapped or wrongly split record shows. The buffer is reused at
            // once, so sendMsg must be done with it when it returns.
            std::memset(messageData(msg), static_cast<char>(size & 0x7F), static_cast<size_t>(size));
            ASSERT_EQ(streamA->sendMsg(msg, 0), 0) << size;
        }
        msg->header.userMessage.messageSize = 100;
        ASSERT_EQ(lossyB->sendMsg(msg, 0), 0);
        ASSERT_TRUE(pumpUntil({&a, &b}, [&] {
            return b.data->getNumMsg() == static_cast<int32_t>(sizes.size()) && a.data->getNumMsg() == 1;
        }));
        std::vector<std::string> bodies;
        const std::vector<pseudoMessage> got = takeAll(b.data, &bodies);
        // Index i pairs a received record with the size sent at that place, which relies on the
        // stream keeping order. The ID in the header is the receiver's own, and sendType is 1 for
        // the stream and 0 for the datagram.
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(v(got[i].localMsg.sendType), 1);
            EXPECT_EQ(v(got[i].header.netMsg.PID), pidA);
            EXPECT_EQ(v(got[i].header.netMsg.CID), streamB->getCID());
            EXPECT_EQ(bodies[i], std::string(static_cast<size_t>(sizes[i]), static_cast<char>(sizes[i] & 0x7F)));
        }
        const std::vector<pseudoMessage> dgram = takeAll(a.data);
        ASSERT_EQ(dgram.size(), 1u);
        EXPECT_EQ(v(dgram[0].localMsg.sendType), 0);
        EXPECT_EQ(v(dgram[0].header.userMessage.messageSize), 100);
    }
}

TEST_F(TwoSessions, StickyDefaultConnectionsComeUpWithTheirEventsTakenByTheGame)
{
    Session a, b;
    ASSERT_EQ(a.open(), 0);
    ASSERT_EQ(b.open(), 0);
    a.handMadeGame(0, 2, b.getUdpPort());
    b.handMadeGame(2, 0, a.getUdpPort());
    for (Session* s : {&a, &b}) {
        CConnection* lossy = s->connect(CSession::kLossyType);
        CConnection* stream = s->connect(CSession::kLosslessType);
        ASSERT_TRUE(lossy && stream);
        // Sticky flags and defaults are set before the first pump, because the establishing events
        // are handled while pumping. Connections left as they were made would each tell the host.
        lossy->setSticky(1);
        stream->setSticky(1);
        s->remote->setDefaultLossy(lossy);
        s->remote->setDefaultLossless(stream);
    }
    ASSERT_TRUE(pumpUntil({&a, &b}, [&] {
        for (Session* s : {&a, &b})
            if (!s->remote->getDefaultLossy()->isConnectionUp() ||
                !s->remote->getDefaultLossless()->isConnectionUp())
                return false;
        // Waiting for empty control queues as well makes the zero counts below meaningful: no
        // event is still waiting to be handled.
        return a.queue(-1)->getNumMsg() == 0 && b.queue(-1)->getNumMsg() == 0;
    }));
    EXPECT_EQ(a.queue(1)->getNumMsg(), 0) << "default connections do not tell the host";
    EXPECT_EQ(b.queue(1)->getNumMsg(), 0);
    // An extra connection made while the default stream is up announces
    // itself over that stream.
    CTcpConnection* extraA = static_cast<CTcpConnection*>(a.connect(CSession::kLosslessType));
    CTcpConnection* extraB = static_cast<CTcpConnection*>(b.connect(CSession::kLosslessType));
    ASSERT_TRUE(pumpUntil({&a, &b}, [&] { return extraA->isConnectionUp() && extraB->isConnectionUp(); }));
    EXPECT_EQ(extraA->getOtherCID(), extraB->getCID());
}

using OpenClose = WinSessionTest;

TEST_F(OpenClose, DirectModeBindsPort5002AndASecondDirectSessionIsRefused)
{
    Session first, second;
    ASSERT_EQ(first.setInternetParam(nullptr, "127.0.0.1", 1), 0);
    ASSERT_EQ(first.openGS(GetModuleHandleA(nullptr)), 0);
    // The session keeps its port in network order, hence ntohs.
    EXPECT_EQ(ntohs(first.getUdpPort()), 5002);
    sockaddr_in in{};
    int len = sizeof(in);
    // Asks Winsock for the bound port instead of relying on the session's record. Going through
    // uint16_t stops sign extension: a stored -32764 becomes handle 0x8004.
    ASSERT_EQ(getsockname(static_cast<SOCKET>(static_cast<uint16_t>(first.getUdpSocket())),
                          reinterpret_cast<sockaddr*>(&in), &len),
              0);
    EXPECT_EQ(ntohs(in.sin_port), 5002);
    second.setInternetParam(nullptr, "127.0.0.1", 1);
    EXPECT_EQ(second.openGS(GetModuleHandleA(nullptr)), -203);
    EXPECT_EQ(second.getUdpSocket(), -1);
    EXPECT_EQ(second.getHWnd(), nullptr);
    EXPECT_EQ(first.closeGS(), 0);
    // The same object that was refused is opened again without new parameters, so a failed openGS
    // must keep them and leave the session fit for another try.
    EXPECT_EQ(second.openGS(GetModuleHandleA(nullptr)), 0) << "the port is free again";
}

TEST_F(OpenClose, AnUnresolvableServerLeavesNoSocket)
{
    Session s;
    // The text looks numeric but does not convert, which ends the start-up with -206. Socket,
    // window and queues must all be gone by then, and closeGS on the unopened session still
    // returns 0.
    s.setInternetParam("999.0.0.1", nullptr, 0);
    EXPECT_EQ(s.openGS(GetModuleHandleA(nullptr)), -206);
    EXPECT_EQ(s.getUdpSocket(), -1);
    EXPECT_EQ(s.getHWnd(), nullptr);
    EXPECT_EQ(s.getNumQueue(), 0);
    EXPECT_EQ(s.closeGS(), 0);
}

TEST_F(OpenClose, CloseTwiceOpenAgainAndTheHiddenWindow)
{
    Session s;
    ASSERT_EQ(s.open(), 0);
    EXPECT_EQ(s.openGS(GetModuleHandleA(nullptr)), -1);
    // The handle is kept so that it can be checked after closeGS, when the session no longer
    // reports it.
    HWND hWnd = static_cast<HWND>(s.getHWnd());
    ASSERT_NE(hWnd, nullptr);
    char name[64] = {};
    GetClassNameA(hWnd, name, sizeof(name));
    EXPECT_STREQ(name, "VorlinkWClass");
    GetWindowTextA(hWnd, name, sizeof(name));
    // The window's title is the four-letter text "NULL", not an empty string.
    EXPECT_STREQ(name, "NULL");
    EXPECT_FALSE(IsWindowVisible(hWnd));
    // A message sent from the window's own thread calls the procedure directly, so its answer is
    // available at once. 0x3FF lies just below the session's range, while 0x400 and 0x7FFF are its
    // two ends.
    EXPECT_EQ(SendMessageA(hWnd, 0x3FF, 0, 0), 0) << "the default procedure";
    EXPECT_EQ(SendMessageA(hWnd, 0x400, 0, 0), 1);
    EXPECT_EQ(SendMessageA(hWnd, 0x7FFF, 0, 0), 1);
    EXPECT_EQ(s.queue(-1)->getNumMsg(), 0);

    EXPECT_EQ(s.closeGS(), 0);
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(s.getUdpSocket(), -1);
    EXPECT_EQ(s.closeGS(), 0);
    ASSERT_EQ(s.open(), 0);
    EXPECT_NE(s.getUdpSocket(), -1);
    EXPECT_NE(s.getHWnd(), nullptr);
    // Datagrams to the reopened session reach its control queue through the window.
    Raw peer(SOCK_DGRAM);
    peer.sendTo(s.getUdpPort(), wireRecord(4, -1000, kLossyEstConnect, std::string(4, '\0')));
    // The session list is empty, so no primeNet runs and only window messages can bring the
    // datagram in. The request then stays in the control queue, where it can be counted.
    ASSERT_TRUE(pumpUntil({}, [&] { return s.queue(-1)->getNumMsg() == 1; }, 500));
}

TEST_F(OpenClose, NewConnectionReadBuffersAndTheGameListRefusal)
{
    Session s;
    ASSERT_EQ(s.open(), 0);
    Raw peer(SOCK_DGRAM);
    s.handMadeGame(0, 5, peer.port);
    // Read buffers below 2048 are raised to that size, 40000 is kept as asked and 70000 is refused
    // with -5, leaving no connection.
    const struct {
        int32_t readBufSize;
        int16_t result;
        int32_t size;
    } cases[] = {{0, 0, 2048}, {1000, 0, 2048}, {40000, 0, 40000}, {70000, -5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.readBufSize);
        // A starting value that no case expects shows whether the result was written at all.
        int16_t r = 99;
        CConnection* conn = s.connect(CSession::kLosslessType, c.readBufSize, &r);
        EXPECT_EQ(r, c.result);
        if (c.result == 0) {
            ASSERT_NE(conn, nullptr);
            EXPECT_EQ(static_cast<CTcpConnection*>(conn)->getRecvQueueSize(), c.size);
        } else {
            EXPECT_EQ(conn, nullptr);
        }
    }
    // The three accepted connections are counted; the refused one must not have been added to the
    // player.
    EXPECT_EQ(s.remote->getNumConnection(), 3);
    CTcpIpPlayer entries[2];
    // The two entries are linked into a list, and the second is given a valid game, yet
    // newConnection on it still returns -1. The refusal must leave the output null and the entry
    // without a connection.
    entries[0].makeLinkedList(2);
    entries[1].setNetGame(s.game);
    connectionInit init;
    std::memset(&init, 0, sizeof(init));
    init.lossless.connectionType = CSession::kLosslessType;
    init.lossless.toWho = &entries[1];
    CConnection* out = nullptr;
    EXPECT_EQ(entries[1].newConnection(init, &out), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(entries[1].getNumConnection(), 0);
}

} // namespace
