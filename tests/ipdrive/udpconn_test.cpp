// UDP connections over real sockets on 127.0.0.1: the lossy handshake
// between two sessions' objects, a repeated request, data, the control
// connection, malformed datagrams, and the give-up after ten retries with
// the clock driven through the tick source.
#include "ipdrive/cudpconn.h"

#include <winsock2.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "ipdrive/cgame.h"
#include "ipdrive/clock.h"
#include "ipdrive/cqueue.h"
#include "ipdrive/csession.h"
#include "ipdrive/ctcpippl.h"
#include "tests/ipdrive/ipd_fixture.h"

namespace {

using ipdtest::initFor;
using ipdtest::peerDatagram;
using ipdtest::setTicks;
using ipdtest::TestSession;
using ipdtest::v;

// Runs WSAStartup before the first test and WSACleanup after the last. UdpSocket calls socket() in
// its constructor, which fails until Winsock has been started.
struct Winsock : testing::Environment {
    void SetUp() override
    {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    }
    void TearDown() override { WSACleanup(); }
};
// Registered by a namespace-scope initializer, so it is in place before the tests run. gtest takes
// ownership of the object: do not delete it.
testing::Environment* const kWinsock = testing::AddGlobalTestEnvironment(new Winsock);

// A UDP socket on 127.0.0.1 with an ephemeral port, non-blocking.
struct UdpSocket {
    SOCKET s = INVALID_SOCKET;
    ab addr{};
    UdpSocket()
    {
        s = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, so the two ends of a test do not collide. The
        // number is known only after bind, hence the getsockname below.
        in.sin_port = 0;
        bind(s, reinterpret_cast<sockaddr*>(&in), sizeof(in));
        int len = sizeof(in);
        getsockname(s, reinterpret_cast<sockaddr*>(&in), &len);
        // Non-blocking, so that drain() and the connection's receive return at once on an empty
        // socket instead of hanging the test.
        u_long nonBlocking = 1;
        ioctlsocket(s, FIONBIO, &nonBlocking);
        // Both values stay in network order, just as the sockets calls want them; sendTo() below
        // copies them back without conversion.
        addr.ipAddr = in.sin_addr.s_addr;
        addr.port = in.sin_port;
    }
    ~UdpSocket() { closesocket(s); }
    int16_t id() const { return static_cast<int16_t>(s); }
    // Datagrams waiting, read and counted by type (header in host order);
    // the bodies of the last drain, as received, in `bodies`.
    std::vector<dummyMessage> drain()
    {
        std::vector<dummyMessage> got;
        bodies.clear();
        // Larger than the 512-byte datagram limit, so a datagram that breaks the limit by a little
        // would still be read here and not be cut off.
        char buf[600];
        for (int i = 0; i < 100; ++i) {
            const int n = recv(s, buf, sizeof(buf), 0);
            // On a non-blocking socket this is the normal end: nothing is waiting any more. The
            // bound of 100 ends the loop if datagrams keep coming.
            if (n == SOCKET_ERROR) break;
            // Datagrams shorter than a header are skipped in both lists, so bodies[k] belongs to
            // got[k] in the result.
            if (n >= kHeaderSize) {
                dummyMessage h;
                std::memcpy(&h, buf, sizeof(h));
                // The conversion is its own inverse, so the same call that prepares a header for
                // sending brings a received one back to host order.
                htonHeader(&h);
                got.push_back(h);
                bodies.emplace_back(buf + kHeaderSize, buf + n);
            }
        }
        return got;
    }
    std::vector<std::vector<char>> bodies;
    void sendTo(const ab& to, const char* bytes, int len)
    {
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_addr.s_addr = to.ipAddr;
        in.sin_port = to.port;
        sendto(s, bytes, len, 0, reinterpret_cast<sockaddr*>(&in), sizeof(in));
    }
};

// One end: a session with its control and notice queues, a game with the
// local player and the remote player, the UDP socket and one lossy
// connection to the remote player.
struct End {
    TestSession session;
    UdpSocket sock;
    CGame* game = nullptr;
    CTcpIpPlayer* remote = nullptr;
    CUdpConnection* conn = nullptr;
    CNetQueue* control = nullptr;
    CNetQueue* notices = nullptr;
    CNetQueue* data = nullptr;
    // Counted as soon as pump() takes the record, before the sender and connection are looked up,
    // so a record that finds no target counts too.
    std::map<int16_t, int> controlSeen;   // control records taken, by type

    End(int32_t localPid, int32_t remotePid)
    {
        // Class -1 receives control records, class 1 the connection events of a connection that is
        // not sticky, and class 7 stands for user data. No queue exists for class 8, which the
        // malformed-datagram test relies on.
        session.newQueue(-1, 10000, nullptr, &control);
        session.newQueue(1, 10000, nullptr, &notices);
        session.newQueue(7, 10000, nullptr, &data);
        game = new CGame(&session);
        CTcpIpPlayer* local = new CTcpIpPlayer;
        local->setPID(localPid);
        local->setAddr(reinterpret_cast<const char*>(&sock.addr));
        game->setLocalPlayer(local);
        remote = new CTcpIpPlayer;
        remote->setPID(remotePid);
        game->addPlayer(remote);
        session.setGame(game);
    }
    ~End()
    {
        // The session lets go of the game before the game is deleted, so it does not keep a
        // dangling pointer while its queues are removed.
        session.setGame(nullptr);
        delete game;
        session.deleteAllQueues();
    }
    void connectTo(const ab& peerAddr, bool sticky)
    {
        // The address comes first because the init record is built from the remote player.
        // Stickiness and the link to the player are set before negotiating, so they already hold
        // when the first answer or event is handled.
        remote->setAddr(reinterpret_cast<const char*>(&peerAddr));
        const connectionInit init = initFor(remote);
        conn = new CUdpConnection(init, &session, sock.id());
        conn->setSticky(sticky ? 1 : 0);
        remote->linkConnection(conn);
        // The last argument is 1 for the opening attempt; the tests pass 0 to repeat it. With the
        // higher local PID this call already sends the first request.
        ASSERT_EQ(conn->negotiateConnection(game, init, 1), 0);
    }

    // What the session's pump does for datagram connections: drain the
    // socket, then hand each control record to the connection it concerns.
    void pump()
    {
        for (int i = 0; i < 50; ++i)
            if (conn->rcvData() == 9000 - WSAEWOULDBLOCK) break;
        char scratch[kControlScratchSize];
        while (control->getNumMsg() > 0) {
            // The room passed in counts body bytes alone: the scratch size less the 24-byte record
            // head. getMsg gets it by address.
            int32_t room = kControlScratchSize - kRecordHeadSize;
            if (control->getMsg(scratch, &room) != 0) {
                // A record that can't be taken is thrown away. Without this the count would not
                // drop and the loop would not end.
                control->discardMsg();
                continue;
            }
            pseudoMessage* rec = reinterpret_cast<pseudoMessage*>(scratch);
            const int16_t type = rec->header.netMsg.classType;
            ++controlSeen[type];
            CPlayer* sender = nullptr;
            const int32_t pid = rec->header.netMsg.PID;
            if (game->getPlayer(&sender, 1, &pid) != 0) continue;
            CConnection* target = nullptr;
            // A connection request carries kConnectRequestCID in its header, which names no
            // connection. Its target is found by type and by the id in the body; other records
            // name the connection in the CID field.
            if (type == kLossyEstConnect) {
                int32_t id = 0;
                readBody32(messageData(scratch), rec->header.userMessage.messageSize, &id);
                target = sender->findOpenConnection(CSession::kLossyType, id);
            } else {
                sender->getConnection(rec->header.netMsg.CID, &target);
            }
            if (target == nullptr) continue;
            // The record now names this end's own connection, whichever way it was found. The
            // length that follows leaves out the 6 local bytes: a request with a 4-byte body
            // passes 18 + 4 = 22.
            rec->header.netMsg.CID = target->getCID();
            target->processControl(&rec->header, kHeaderSize + rec->header.userMessage.messageSize);
        }
        // Runs after the receive step, so an acknowledgement already waiting is handled before a
        // retry is considered.
        conn->primeConnection();
    }
};

// Pumps both ends until `done` holds, bounded in passes; datagrams on
// loopback may take a moment, so each pass yields briefly.
template <class F> bool pumpUntil(End& a, End& b, F done)
{
    // At most 400 passes of 5 ms, about two seconds. The fake clock stands still meanwhile, so
    // waiting here does not make a retry due, and tests can expect exact counts of requests.
    for (int pass = 0; pass < 400; ++pass) {
        a.pump();
        b.pump();
        if (done()) return true;
        Sleep(5);
    }
    return false;
}

// Empties the queue and returns the record heads; the bodies are dropped. A failed getMsg ends the
// loop, since the record would otherwise stay and be tried again.
std::vector<pseudoMessage> takeAll(CNetQueue* q)
{
    std::vector<pseudoMessage> out;
    char buf[600];
    while (q->getNumMsg() > 0) {
        int32_t room = sizeof(buf) - kRecordHeadSize;
        if (q->getMsg(buf, &room) != 0) break;
        pseudoMessage head;
        std::memcpy(&head, buf, sizeof(head));
        out.push_back(head);
    }
    return out;
}

// Reads datagrams with the connection until one has been handled (or none
// came in time); returns rcvData's result for it.
int16_t receiveOne(CConnection* conn)
{
    // Starts at the would-block value so that the loop is entered. If nothing comes in about half
    // a second, the same -1035 is returned and fails the caller's comparison.
    int16_t r = 9000 - WSAEWOULDBLOCK;
    for (int i = 0; i < 100 && r == 9000 - WSAEWOULDBLOCK; ++i) {
        r = conn->rcvData();
        if (r == 9000 - WSAEWOULDBLOCK) Sleep(5);
    }
    return r;
}

// Datagrams that reach `sock` within a short bounded wait.
std::vector<dummyMessage> awaitDatagrams(UdpSocket& sock)
{
    std::vector<dummyMessage> got;
    for (int i = 0; i < 50 && got.empty(); ++i) {
        // Returns at the first drain that finds something, within about 250 ms; an empty result
        // means that nothing arrived.
        Sleep(5);
        got = sock.drain();
    }
    return got;
}

using UdpConnection = ipdtest::FakeClockTest;

// An asking end (PID 4) aimed at a socket that never answers.
struct SilentPeer {
    End asker{4, 2};
    UdpSocket silent;
    // PID 4 is above 2, so this end asks, and its first request is already on its way to the
    // silent socket when the constructor returns.
    SilentPeer() { asker.connectTo(silent.addr, false); }
};

TEST_F(UdpConnection, HandshakeBetweenTwoEndsWithARepeatedRequest)
{
    End asker(3, 0);    // higher PID: asks
    End waiter(0, 3);   // lower PID: waits
    // This request leaves before the waiter has a connection. It is not lost: it stays in the
    // waiter's bound socket until the first pump.
    asker.connectTo(waiter.sock.addr, false);
    waiter.connectTo(asker.sock.addr, false);
    EXPECT_NE(asker.conn->getStateBits() & CConnection::bit(CConnection::kWaitingForConnectionReply), 0);
    EXPECT_NE(waiter.conn->getStateBits() & CConnection::bit(CConnection::kWaitingForInitialConnection), 0);
    EXPECT_EQ(asker.conn->isConnectionUp(), 0);

    ASSERT_TRUE(pumpUntil(asker, waiter, [&] {
        return asker.conn->isConnectionUp() && waiter.conn->isConnectionUp();
    }));
    EXPECT_EQ(asker.conn->getOtherCID(), waiter.conn->getCID());
    EXPECT_EQ(waiter.conn->getOtherCID(), asker.conn->getCID());
    EXPECT_EQ(asker.conn->getStateBits(), 0);
    EXPECT_EQ(waiter.conn->getStateBits(), 0);
    // Exactly one request and one acknowledgement: the ticks have not moved, so no retry came
    // between.
    EXPECT_EQ(waiter.controlSeen[kLossyEstConnect], 1);
    EXPECT_EQ(asker.controlSeen[kAckConnection], 1);

    // One connectionEstablished on each side, in the notice queue (not sticky).
    const std::vector<pseudoMessage> aEvents = takeAll(asker.notices);
    const std::vector<pseudoMessage> wEvents = takeAll(waiter.notices);
    ASSERT_EQ(aEvents.size(), 1u);
    ASSERT_EQ(wEvents.size(), 1u);
    EXPECT_EQ(v(aEvents[0].header.netMsg.classType), kConnectionEstablished);
    // An event names the remote player and the local connection: the asker sees PID 0, the waiter
    // PID 3, each with its own CID.
    EXPECT_EQ(v(aEvents[0].header.netMsg.PID), 0);
    EXPECT_EQ(v(aEvents[0].header.netMsg.CID), asker.conn->getCID());
    EXPECT_EQ(v(aEvents[0].localMsg.sendType), 0);
    EXPECT_EQ(v(wEvents[0].header.netMsg.classType), kConnectionEstablished);
    EXPECT_EQ(v(wEvents[0].header.netMsg.PID), 3);
    EXPECT_EQ(v(wEvents[0].header.netMsg.CID), waiter.conn->getCID());

    // The asker repeats its request: another acknowledgement, no new event.
    const connectionInit again = initFor(asker.remote);
    // Covers a lost acknowledgement: the waiter is already up, yet it must answer a repeated
    // request, or the asker could never finish. Neither side may report the connection a second
    // time.
    ASSERT_EQ(asker.conn->negotiateConnection(asker.game, again, 0), 0);
    ASSERT_TRUE(pumpUntil(asker, waiter, [&] { return asker.controlSeen[kAckConnection] == 2; }));
    EXPECT_EQ(waiter.controlSeen[kLossyEstConnect], 2);
    EXPECT_EQ(asker.notices->getNumMsg(), 0);
    EXPECT_EQ(waiter.notices->getNumMsg(), 0);
    EXPECT_EQ(asker.conn->isConnectionUp(), 1);
    EXPECT_EQ(waiter.conn->isConnectionUp(), 1);

    // The waiter's retry sends nothing (its peer's PID is higher) but still
    // marks the time of the step.
    setTicks(90);
    ASSERT_EQ(waiter.conn->negotiateConnection(waiter.game, again, 0), 0);
    EXPECT_EQ(v(waiter.conn->getState().lastTickle), 90u);

    // Data travels to the peer's queue of its class, stamped by the sender.
    setTicks(120);
    // A 24-byte record head and five body bytes. PID, CID and time are left for sendMsg to fill
    // in, as the checks on the received copy show.
    std::vector<char> buf(kRecordHeadSize + 5);
    message* msg = reinterpret_cast<message*>(buf.data());
    msg->header.netMsg.classType = 7;
    msg->header.userMessage.messageSize = 5;
    std::memcpy(messageData(msg), "hello", 5);
    ASSERT_EQ(asker.conn->sendMsg(msg, 0), 0);
    EXPECT_EQ(v(msg->header.netMsg.classType), 7) << "the header is back in host order";
    ASSERT_TRUE(pumpUntil(asker, waiter, [&] { return waiter.data->getNumMsg() == 1; }));
    char got[100];
    int32_t room = 50;
    ASSERT_EQ(waiter.data->getMsg(got, &room), 0);
    const message* in = reinterpret_cast<const message*>(got);
    EXPECT_EQ(v(in->header.netMsg.PID), 3);
    // The receiver finds its own connection id here, not the sender's, so it can look up the
    // connection directly.
    EXPECT_EQ(v(in->header.netMsg.CID), waiter.conn->getCID());
    EXPECT_EQ(v(in->header.netMsg.sentTimeStamp), 120u);
    EXPECT_EQ(v(in->localMsg.sendType), 0);
    EXPECT_EQ(std::memcmp(messageData(got), "hello", 5), 0);
    EXPECT_EQ(asker.controlSeen[kLossyEstConnect], 0) << "the waiter never asked";
}

// Each end follows its own setting: the asker is sticky and posts to its control queue, the waiter
// is not and posts to its notice queue.
TEST_F(UdpConnection, StickyConnectionsPostTheirEventsToTheControlQueue)
{
    End asker(5, 1);
    End waiter(1, 5);
    asker.connectTo(waiter.sock.addr, true);
    waiter.connectTo(asker.sock.addr, false);
    ASSERT_TRUE(pumpUntil(asker, waiter, [&] {
        return asker.conn->isConnectionUp() && waiter.conn->isConnectionUp();
    }));
    // The sticky event is taken from the control queue by the asker's own pump, so the test finds
    // it in controlSeen and not in a queue.
    ASSERT_TRUE(pumpUntil(asker, waiter, [&] { return asker.controlSeen[kConnectionEstablished] == 1; }));
    EXPECT_EQ(asker.notices->getNumMsg(), 0);
    EXPECT_EQ(waiter.notices->getNumMsg(), 1);
}

TEST_F(UdpConnection, AskerGivesUpAfterTenRetries)
{
    SilentPeer peer;
    End& asker = peer.asker;
    UdpSocket& silent = peer.silent;

    std::vector<uint32_t> requestTicks;
    // The expected request body: the asker's connection id as four big-endian bytes.
    std::vector<char> ownCID(4);
    putBE32(ownCID.data(), static_cast<uint32_t>(asker.conn->getCID()));
    // Polls for up to 20 short waits until a request of tick t has come in. The stamp check also
    // exposes a request sent at the wrong time: one from tick 32 would be drained at tick 62 and
    // differ.
    auto collect = [&](uint32_t t) {
        for (int i = 0; i < 20; ++i) {
            const std::vector<dummyMessage> got = silent.drain();
            for (size_t k = 0; k < got.size(); ++k) {
                const dummyMessage& h = got[k];
                EXPECT_EQ(v(h.netMsg.classType), kLossyEstConnect);
                EXPECT_EQ(v(h.netMsg.CID), kConnectRequestCID);
                EXPECT_EQ(v(h.netMsg.PID), 4);
                EXPECT_EQ(v(h.netMsg.sentTimeStamp), t) << "net ticks of the session (offset 0)";
                EXPECT_EQ(v(h.userMessage.messageSize), 4);
                EXPECT_EQ(silent.bodies[k], ownCID) << "22 bytes: the asker's own id";
                requestTicks.push_back(t);
            }
            if (requestTicks.size() > 0 && requestTicks.back() == t) return;
            Sleep(2);
        }
    };
    // The request sent while connecting, at tick 0; it is the first of the eleven and not one of
    // the ten retries.
    collect(0);
    uint32_t failedAt = 0;
    for (uint32_t t = 1; t <= 400 && failedAt == 0; ++t) {
        setTicks(t);
        const size_t before = requestTicks.size();
        asker.conn->primeConnection();
        // Retries fall on 31, 62 and so on to 310, which makes ten. Tick 341 is also a multiple of
        // 31, but there the asker fails instead of asking.
        const bool due = t % 31 == 0 && t <= 310;
        if (due) collect(t);
        EXPECT_EQ(requestTicks.size(), before + (due ? 1 : 0)) << "tick " << t;
        if (asker.notices->getNumMsg() > 0) failedAt = t;
    }
    ASSERT_EQ(requestTicks.size(), 11u);
    EXPECT_EQ(requestTicks[1], 31u);
    EXPECT_EQ(requestTicks[10], 310u);
    EXPECT_EQ(failedAt, 341u) << "11 x 31 ticks after the first request";
    const std::vector<pseudoMessage> events = takeAll(asker.notices);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(v(events[0].header.netMsg.classType), kConnectionFailed);
    EXPECT_EQ(v(events[0].header.userMessage.messageSize), 0);
    EXPECT_EQ(v(events[0].header.netMsg.PID), 2);
    EXPECT_EQ(v(events[0].header.netMsg.CID), asker.conn->getCID());
    // Equality, not a bit test: the waiting bit must be gone as well.
    EXPECT_EQ(asker.conn->getStateBits(), CConnection::bit(CConnection::kStale));
    EXPECT_EQ(asker.conn->isConnectionUp(), 0);
    // Stale for good: no more requests.
    setTicks(1000);
    asker.conn->primeConnection();
    Sleep(20);
    // This drain would also find a request wrongly sent between ticks 311 and 341, when the loop
    // above no longer reads the socket.
    EXPECT_TRUE(silent.drain().empty());
}

TEST_F(UdpConnection, RefusalAndCloseMakeTheAskerStale)
{
    SilentPeer peer;
    End& asker = peer.asker;

    char rec[kRecordHeadSize + 2];
    buildNackConnection(rec, sizeof(rec), -77);
    pseudoMessage* head = reinterpret_cast<pseudoMessage*>(rec);
    // The builder leaves PID and CID at zero, so the test fills in what would identify the sender
    // and the connection.
    head->header.netMsg.PID = 2;
    head->header.netMsg.CID = asker.conn->getCID();
    asker.conn->processControl(&head->header, kHeaderSize + 2);
    EXPECT_EQ(asker.conn->getStateBits(), CConnection::bit(CConnection::kStale));
    std::vector<char> got(64);
    int32_t room = 40;
    ASSERT_EQ(asker.notices->getMsg(got.data(), &room), 0);
    const pseudoMessage* ev = reinterpret_cast<const pseudoMessage*>(got.data());
    EXPECT_EQ(v(ev->header.netMsg.classType), kConnectionFailed);
    // The two-byte refusal code is passed on in the event, while the event after ten unanswered
    // retries has an empty body.
    ASSERT_EQ(v(ev->header.userMessage.messageSize), 2);
    EXPECT_EQ(static_cast<int16_t>(getBE16(messageData(got.data()))), -77);

    // A nack after the fact is ignored; a close always ends the connection.
    asker.conn->processControl(&head->header, kHeaderSize + 2);
    EXPECT_EQ(asker.notices->getNumMsg(), 0);
    dummyMessage closed{};
    closed.netMsg.classType = kConnectionClosed;
    // The connection is already stale here, and still the close posts an event, unlike the second
    // nack.
    asker.conn->processControl(&closed, kHeaderSize);
    EXPECT_EQ(asker.notices->getNumMsg(), 1);
}

TEST_F(UdpConnection, SendRulesAndTheControlConnection)
{
    End end(1, 9);
    UdpSocket target;
    end.remote->setAddr(reinterpret_cast<const char*>(&target.addr));
    const connectionInit init = initFor(end.remote, CSession::kVarEndType);
    // Built beside the End on the same socket and not linked to its player. end.conn stays null in
    // this test, so end.pump() must not be called.
    CUdpConnection control(init, &end.session, end.sock.id());
    ASSERT_EQ(control.negotiateConnection(end.game, init, 1), 0);
    EXPECT_EQ(control.isConnectionUp(), 0) << "the control connection never counts as up";
    Sleep(20);
    EXPECT_TRUE(target.drain().empty()) << "aiming sends nothing";

    std::vector<char> buf(kRecordHeadSize + 600, 0);
    message* msg = reinterpret_cast<message*>(buf.data());
    msg->header.netMsg.classType = 3;
    msg->header.userMessage.messageSize = 0;
    // On this connection the positive data class 3 is refused with -48, and class 0 with -39.
    EXPECT_EQ(control.sendMsg(msg, 0), -48);
    msg->header.netMsg.classType = 0;
    EXPECT_EQ(control.sendMsg(msg, 0), -39);

    // Datagram limit: 512 bytes go, 513 are refused.
    dummyMessage* h = &msg->header;
    h->netMsg.classType = -30;
    // The size field and the length argument must agree: 494 body bytes plus the 18-byte header
    // make 512. The length leaves out the 6 local bytes of the record.
    h->userMessage.messageSize = 512 - kHeaderSize;
    EXPECT_EQ(control.sendData(h, 512, 1), 0);
    h->userMessage.messageSize = 513 - kHeaderSize;
    EXPECT_EQ(control.sendData(h, 513, 1), -27);
    // One byte less than a header, refused with the same code as a datagram that is too long.
    EXPECT_EQ(control.sendData(h, 17, 1), -27);
    std::vector<dummyMessage> got = awaitDatagrams(target);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(v(got[0].userMessage.messageSize), 512 - kHeaderSize);

    // A failed send reports the sockets error itself and leaves the header
    // in host order.
    {
        UdpSocket gone;
        const int16_t closedId = gone.id();
        closesocket(gone.s);
        // Keeps the destructor from closing the handle a second time; by then the number could
        // belong to another socket.
        gone.s = INVALID_SOCKET;
        CUdpConnection dead(init, &end.session, closedId);
        h->userMessage.messageSize = 4;
        // Four different bytes, so a header left in network order would show: it would read
        // 0x04030201 on this platform.
        h->netMsg.PID = 0x01020304;
        const int16_t r = dead.sendData(h, kHeaderSize + 4, 1);
        // Sockets errors of a send come back positive and unchanged, here 10038, while the
        // driver's own refusals above are negative.
        EXPECT_GT(r, 0);
        EXPECT_EQ(r, WSAENOTSOCK);
        EXPECT_EQ(v(h->netMsg.PID), 0x01020304);
        EXPECT_EQ(v(h->userMessage.messageSize), 4);
        EXPECT_EQ(v(h->netMsg.classType), -30);
    }

    // A control message through sendControlMsg: 18 + 4 bytes, stamped.
    setTicks(60);
    // Net time is the session's ticks plus this offset: 60 + 10000 = 10060, the stamp expected
    // below.
    end.session.setNetTickSync(10000);
    char rec[kRecordHeadSize + 4];
    buildPidMessage(rec, sizeof(rec), kDropPlayer, 42);
    ASSERT_EQ(control.sendControlMsg(rec, 0), 0);
    got = awaitDatagrams(target);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(v(got[0].netMsg.PID), 1);
    EXPECT_EQ(v(got[0].netMsg.sentTimeStamp), 10060u);
    EXPECT_EQ(v(got[0].userMessage.messageSize), 4);
}

TEST_F(UdpConnection, MalformedDatagramsAreDroppedWithTheQueuesUnchanged)
{
    End end(1, 9);
    UdpSocket peer;
    end.connectTo(peer.addr, false);   // the lower PID waits and sends nothing
    CConnection* up = end.conn;

    // The arguments are PID, CID, class, the size claimed in the header, and the number of bytes
    // really sent.
    const auto wire = peerDatagram;
    struct Case {
        const char* name;
        std::vector<char> bytes;
        int16_t expect;
    };
    const int32_t cid = up->getCID();
    // -1 stands for a bad form or a class without a queue, -2 for an unknown player and -3 for an
    // unknown connection. The 600-byte datagram fails in the sockets call itself, giving 9000 -
    // 10040 = -1040.
    const std::vector<Case> cases = {
        {"shorter than a header", wire(9, cid, 7, 0, 17), -1},
        {"negative size", wire(9, cid, 7, -1, 18), -1},
        {"size beyond the datagram", wire(9, cid, 7, 20, 30), -1},
        {"control body below its minimum", wire(9, -1000, kLossyEstConnect, 3, 21), -1},
        {"join request cut short", wire(-1, 2, kJoinRequest, 10, 28), -1},
        {"longer than 512 bytes", wire(9, cid, 7, 600 - kHeaderSize, 600), int16_t(9000 - WSAEMSGSIZE)},
        {"unknown player", wire(8, cid, 7, 0, 18), -2},
        {"unknown connection", wire(9, 12345, 7, 0, 18), -3},
        {"default lossy connection that does not exist", wire(9, -1, 7, 0, 18), -3},
        {"class without a queue", wire(9, cid, 8, 0, 18), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.sendTo(end.sock.addr, c.bytes.data(), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(receiveOne(up), c.expect);
        EXPECT_EQ(end.control->getNumMsg(), 0);
        EXPECT_EQ(end.notices->getNumMsg(), 0);
        EXPECT_EQ(end.data->getNumMsg(), 0);
        // An empty count alone would not show space taken in a queue and left behind; the write
        // offset does.
        EXPECT_EQ(end.control->writeOffset(), 0);
        EXPECT_EQ(end.data->writeOffset(), 0);
    }
    // A sound datagram of the same kind does arrive.
    const std::vector<char> good = wire(9, cid, 7, 2, 20);
    peer.sendTo(end.sock.addr, good.data(), static_cast<int>(good.size()));
    EXPECT_EQ(receiveOne(up), 0);
    EXPECT_EQ(end.data->getNumMsg(), 1);

    // A control datagram goes to the control queue, stamped with net ticks.
    setTicks(30);
    end.session.setNetTickSync(500);
    std::vector<char> ctl = wire(9, -1000, kLossyEstConnect, 4, 22);
    putBE32(ctl.data() + kHeaderSize, 1234);
    peer.sendTo(end.sock.addr, ctl.data(), static_cast<int>(ctl.size()));
    // Received through this connection although the header names none: a control record is queued
    // with its CID still at -1000, and finding the target is left to whoever takes it from the
    // queue.
    EXPECT_EQ(receiveOne(up), 0);
    char rec[64];
    int32_t room = 40;
    ASSERT_EQ(end.control->getMsg(rec, &room), 0);
    const pseudoMessage* head = reinterpret_cast<const pseudoMessage*>(rec);
    // The receive stamp is 30 ticks plus the offset of 500.
    EXPECT_EQ(v(head->localMsg.rcvTimeStamp), 530u);
    EXPECT_EQ(v(head->localMsg.sendType), 0);
    EXPECT_EQ(v(head->header.netMsg.classType), kLossyEstConnect);
    EXPECT_EQ(v(head->header.netMsg.CID), -1000);
    EXPECT_EQ(getBE32(messageData(rec)), 1234u);

    // The waiting end has no time limit of its own: however late, its pump
    // neither asks nor gives up.
    setTicks(100000);
    EXPECT_EQ(up->primeConnection(), 0);
    EXPECT_NE(up->getStateBits() & CConnection::bit(CConnection::kWaitingForInitialConnection), 0);
    EXPECT_EQ(end.notices->getNumMsg(), 0);
    // Gives a request sent by mistake time to arrive before the socket is checked.
    Sleep(20);
    EXPECT_TRUE(peer.drain().empty());
}

} // namespace
