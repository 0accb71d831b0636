// The stream handshake over scripted sockets: the listening end's
// announcements and give-up, the accept and HLAck, the connecting end's
// connect poll, refusals, a peer that closes or stalls midway, repeated
// answers; newConnection's table; the event message numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ipdrive/scripted_fixture.h"

namespace {

using namespace ipdtest;

using StreamHandshake = ScriptedTest;

// Takes one end of a stream connection through its handshake, with scripted sockets and hand-made
// records standing in for the peer. The PIDs decide the role: the higher one listens, announces
// its port and connection ID and sends HLAck after accepting, while the lower one waits for the
// announcement, connects and answers the HLAck. Each step replaces one waiting state bit by the
// next, and the outcome arrives as a single notice on the rig's queue. Time is faked, so timeouts
// are checked to the exact tick or millisecond.
constexpr uint32_t kWaitingReply = 1u << CConnection::kWaitingForConnectionReply;

// Takes the records out of the queue, so a second call returns only what was posted in between.
std::vector<pseudoMessage> notices(Rig& r) { return takeAllOf(r.notices); }

TEST_F(StreamHandshake, TheListeningEndAnnouncesSixTimesThenGoesStale)
{
    Rig rig(5, 0);  // the higher PID listens
    CTcpConnection* tcp = static_cast<CTcpConnection*>(rig.connect(CSession::kLosslessType));
    ASSERT_NE(tcp, nullptr);
    // The listening end has no stream socket until it accepts a peer; up to then it holds just the
    // listening one.
    EXPECT_EQ(tcp->getSrcSocket(), -1);
    const int16_t listen = tcp->getListenSocket();
    ASSERT_NE(listen, -1);
    EXPECT_TRUE(fakesock::at(listen).listening);
    EXPECT_EQ(fakesock::at(listen).events, sockio::kEvRead | sockio::kEvAccept);
    EXPECT_EQ(fakesock::at(listen).eventMessage, streamEventMessage(tcp->getCID()));
    EXPECT_EQ(v(tcp->getState().tickleTime), 40u);
    EXPECT_EQ(tcp->getStateBits(), CConnection::bit(CConnection::kInitting) | kWaitingReply);

    std::vector<uint32_t> sentAt;
    // Checks the datagrams sent since the last call, notes the tick for each and clears them, so
    // none is counted twice. An ASSERT that fails in here leaves the lambda, not the test.
    auto collect = [&](uint32_t t) {
        std::vector<fakesock::Datagram>& sent = fakesock::at(rig.udp).sent;
        for (const fakesock::Datagram& d : sent) {
            ASSERT_EQ(d.bytes.size(), 30u) << "-14 is 18 + 12 bytes";
            EXPECT_EQ(d.addr, v(rig.remoteAddr.ipAddr));
            EXPECT_EQ(d.port, v(rig.remoteAddr.port));
            dummyMessage h;
            std::memcpy(&h, d.bytes.data(), sizeof(h));
            // Swapping bytes is its own inverse, so the same function brings a received header
            // back to host order.
            htonHeader(&h);
            EXPECT_EQ(v(h.netMsg.classType), kLosslessEstConnect);
            // The peer's connection ID is not known yet, so the header carries a fixed one and the
            // body gives the ID of this end.
            EXPECT_EQ(v(h.netMsg.CID), kConnectRequestCID);
            EXPECT_EQ(v(h.netMsg.PID), 5);
            EXPECT_EQ(v(h.userMessage.messageSize), 12);
            int32_t cid = 0;
            uint16_t port = 0;
            ASSERT_EQ(readConnectBody(d.bytes.data() + 18, 12, &cid, &port), 0);
            EXPECT_EQ(cid, tcp->getCID());
            EXPECT_EQ(port, tcp->getConnPort());
            EXPECT_EQ(port, fakesock::at(listen).port);
            sentAt.push_back(t);
        }
        sent.clear();
    };
    // The first announcement goes out while the connection is made, before any call to
    // primeConnection.
    collect(0);
    uint32_t staleAt = 0;
    // Moves one tick at a time to catch the exact tick of each announcement. The bound of 400 ends
    // the loop if the connection never goes stale.
    for (uint32_t t = 1; t <= 400 && staleAt == 0; ++t) {
        setTicks(t);
        tcp->primeConnection();
        collect(t);
        if (rig.notices->getNumMsg() > 0) staleAt = t;
    }
    // The timer fires once more than 40 ticks have passed, so on every 41st: the sixth
    // announcement goes out at 5 * 41 = 205. When the next period ends at 6 * 41 = 246, the
    // connection goes stale instead of announcing again.
    EXPECT_EQ(sentAt, (std::vector<uint32_t>{0, 41, 82, 123, 164, 205}));
    EXPECT_EQ(staleAt, 246u);
    const std::vector<pseudoMessage> ev = notices(rig);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(v(ev[0].header.netMsg.classType), kConnectionStale);
    EXPECT_EQ(v(ev[0].header.netMsg.PID), 0);
    EXPECT_EQ(v(ev[0].header.netMsg.CID), tcp->getCID());
    EXPECT_EQ(v(ev[0].localMsg.rcvTimeStamp), 246u) << "local ticks";
    // The stale and failed notices carry 1 here, the established one 0.
    EXPECT_EQ(v(ev[0].localMsg.sendType), 1);
    // kStale is the only bit left; the initial and waiting bits are gone.
    EXPECT_EQ(tcp->getStateBits(), CConnection::bit(CConnection::kStale));
}

TEST_F(StreamHandshake, TheListeningEndAcceptsSendsHLAckAndTakesTheAnswerOnce)
{
    Rig rig(5, 0);
    CTcpConnection* tcp = static_cast<CTcpConnection*>(rig.connect(CSession::kLosslessType));
    ASSERT_NE(tcp, nullptr);
    const int16_t listen = tcp->getListenSocket();
    fakesock::at(listen).pendingAccepts = 1;
    // Tick 41 is when the second announcement would be due. The waiting accept must win, which the
    // datagram count of 1 confirms below.
    setTicks(41);
    tcp->primeConnection();
    EXPECT_FALSE(fakesock::isOpen(listen)) << "the listening socket is closed";
    EXPECT_EQ(tcp->getListenSocket(), -1);
    const int16_t s = tcp->getSrcSocket();
    ASSERT_NE(s, -1);
    // The accepted socket watches for a close where the listening one watched for an accept.
    EXPECT_EQ(fakesock::at(s).events, sockio::kEvRead | sockio::kEvClose);
    EXPECT_EQ(fakesock::at(s).eventMessage, streamEventMessage(tcp->getCID()));
    const std::vector<dummyMessage> sent = recordsOf(fakesock::at(s).out);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(fakesock::at(s).out.size(), 18u) << "HLAck is a bare header";
    EXPECT_EQ(v(sent[0].netMsg.classType), kHLAck);
    EXPECT_EQ(v(sent[0].netMsg.CID), tcp->getCID());
    EXPECT_EQ(v(sent[0].netMsg.PID), 5);
    // The accept alone does not bring the connection up: this end still lacks the peer's
    // connection ID, which comes with the answer to HLAck.
    EXPECT_EQ(tcp->getStateBits(),
              CConnection::bit(CConnection::kInitting) | CConnection::bit(CConnection::kWaitingForCID));
    EXPECT_TRUE(fakesock::at(rig.udp).sent.size() == 1u) << "no announcement once accepted";

    // The peer's answer comes over the stream and through the control pass.
    char body[12] = {};
    // The 12-byte body starts with the connection ID in big-endian order, followed by the port.
    putBE32(body, 88);
    putPortForm(body + 4, portNet(4321));
    // The header is addressed to the ID of this end, while the body carries the peer's own, 88.
    const std::vector<char> ack = streamRecord(0, tcp->getCID(), kAckConnection, std::string(body, 12));
    for (int round = 0; round < 2; ++round) {
        fakesock::feed(s, ack.data(), ack.size());
        rig.session.primeNet();
    }
    EXPECT_EQ(tcp->isConnectionUp(), 1);
    EXPECT_EQ(tcp->getOtherCID(), 88);
    // The port comes from the answer and replaces the 7000 that the rig gave the player.
    EXPECT_EQ(v(tcp->getDestAddr().port), portNet(4321));
    const std::vector<pseudoMessage> ev = notices(rig);
    ASSERT_EQ(ev.size(), 1u) << "a repeated answer posts nothing";
    EXPECT_EQ(v(ev[0].header.netMsg.classType), kConnectionEstablished);
    EXPECT_EQ(v(ev[0].header.netMsg.PID), 0);
    EXPECT_EQ(v(ev[0].header.netMsg.CID), tcp->getCID());
    EXPECT_EQ(v(ev[0].localMsg.sendType), 0);
}

TEST_F(StreamHandshake, TheConnectingEndConnectsAnswersHLAckOnceWith30Bytes)
{
    // The lower PID makes this the connecting end, which has its stream socket from the start.
    Rig rig(0, 5);
    CTcpConnection* tcp = static_cast<CTcpConnection*>(rig.connect(CSession::kLosslessType));
    ASSERT_NE(tcp, nullptr);
    const int16_t s = tcp->getSrcSocket();
    EXPECT_EQ(v(tcp->getState().tickleTime), 60u);
    EXPECT_EQ(tcp->getStateBits(), CConnection::bit(CConnection::kInitting) |
                                       CConnection::bit(CConnection::kWaitingForInitialConnection));
    EXPECT_TRUE(fakesock::at(rig.udp).sent.empty()) << "the waiting end does not announce";

    // The announcement, as the control pass hands it over.
    char body[12] = {};
    putBE32(body, 91);
    putPortForm(body + 4, portNet(6100));
    std::vector<char> d = streamRecord(5, kConnectRequestCID, kLosslessEstConnect, std::string(body, 12));
    // The datagram names no connection ID of this end, only kConnectRequestCID, so the session has
    // to match it to the waiting connection without one.
    ASSERT_EQ(rig.session.routeDatagram(d.data(), static_cast<int32_t>(d.size())), 0);
    rig.session.primeNet();
    EXPECT_TRUE(fakesock::at(s).connecting);
    EXPECT_EQ(fakesock::at(s).connectAddr, v(rig.remoteAddr.ipAddr));
    // The address is the player's own, but the port is the announced 6100 and not the player's
    // 7000.
    EXPECT_EQ(fakesock::at(s).connectPort, portNet(6100));
    EXPECT_EQ(fakesock::at(s).events, sockio::kEvRead | sockio::kEvClose);
    EXPECT_EQ(tcp->getOtherCID(), 91);
    // Even a connect that succeeded leaves the connection waiting; it is up only after the
    // listening end has sent HLAck.
    EXPECT_EQ(tcp->getStateBits(),
              CConnection::bit(CConnection::kInitting) | CConnection::bit(CConnection::kWaitingHLAck));

    const std::vector<char> hl = streamHeader(5, 91, kHLAck, 0);
    // The first round brings the connection up. The second must change nothing, so one answer and
    // one notice are expected after both.
    for (int round = 0; round < 2; ++round) {
        fakesock::feed(s, hl.data(), hl.size());
        rig.session.primeNet();
    }
    EXPECT_EQ(tcp->isConnectionUp(), 1);
    std::vector<std::string> bodies;
    const std::vector<dummyMessage> sent = recordsOf(fakesock::at(s).out, &bodies);
    ASSERT_EQ(sent.size(), 1u) << "a second HLAck is not answered";
    // 18 bytes of header and 12 of body.
    EXPECT_EQ(fakesock::at(s).out.size(), 30u);
    EXPECT_EQ(v(sent[0].netMsg.classType), kAckConnection);
    EXPECT_EQ(v(sent[0].netMsg.CID), 91);
    EXPECT_EQ(v(sent[0].netMsg.PID), 0);
    int32_t cid = 0;
    uint16_t port = 0;
    ASSERT_EQ(readConnectBody(bodies[0].data(), 12, &cid, &port), 0);
    // The answer gives the listening end the ID it lacks and repeats the port connected to.
    EXPECT_EQ(cid, tcp->getCID());
    EXPECT_EQ(port, portNet(6100));
    const std::vector<pseudoMessage> ev = notices(rig);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(v(ev[0].header.netMsg.classType), kConnectionEstablished);
    EXPECT_EQ(v(ev[0].header.netMsg.CID), tcp->getCID());
    EXPECT_EQ(v(ev[0].header.netMsg.PID), 5);
}

// The connecting end, announced to, with the scripted connect answering `state`.
struct Announced {
    Rig rig{0, 5};
    CTcpConnection* tcp = nullptr;
    explicit Announced(int32_t connectState)
    {
        tcp = static_cast<CTcpConnection*>(rig.connect(CSession::kLosslessType));
        // Must be set before processControl below, since the connect and its polling run inside
        // that call. 1 lets the connect succeed, 0 leaves it pending and -1 refuses it.
        fakesock::at(tcp->getSrcSocket()).connectState = connectState;
        char rec[kRecordHeadSize + 12];
        buildLosslessEstConnect(rec, sizeof(rec), 91, portNet(6100));
        pseudoMessage* head = reinterpret_cast<pseudoMessage*>(rec);
        // The record goes straight to the connection without passing through the session, so the
        // sender and the connection ID are filled in by hand.
        head->header.netMsg.PID = 5;
        head->header.netMsg.CID = tcp->getCID();
        tcp->processControl(&head->header, kHeaderSize + 12);
    }
};

// Shared by the refusal and the timeout, which must look the same to the host: one
// kConnectionFailed notice, a stale connection and the same debug line.
void expectRefused(Announced& a)
{
    EXPECT_EQ(a.tcp->getStateBits(), CConnection::bit(CConnection::kStale));
    std::vector<std::string> bodies;
    const std::vector<pseudoMessage> ev = takeAllOf(a.rig.notices, &bodies);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(v(ev[0].header.netMsg.classType), kConnectionFailed);
    EXPECT_EQ(v(ev[0].header.netMsg.PID), 5);
    EXPECT_EQ(v(ev[0].header.netMsg.CID), a.tcp->getCID());
    EXPECT_EQ(v(ev[0].localMsg.sendType), 1);
    // The body is just a 16-bit error code; it is copied out because the bytes of a string need
    // not be aligned for an int16_t.
    ASSERT_EQ(bodies[0].size(), 2u);
    int16_t err = 0;
    std::memcpy(&err, bodies[0].data(), 2);
    EXPECT_EQ(err, -1);
    EXPECT_EQ(fakesock::world().debugLines.back(), "Connection refused");
}

TEST_F(StreamHandshake, ARefusedConnectFailsTheConnection)
{
    Announced a(-1);
    expectRefused(a);
    EXPECT_EQ(a.tcp->isConnectionUp(), 0);
}

TEST_F(StreamHandshake, AConnectThatNeverCompletesIsRefusedAfter2000ms)
{
    // Each look at the message queue lets 100 ms pass on the fake clock.
    fakesock::world().onPeek = [] { ipdtest::gMs += 100; };
    // The hook has to be in place first, because the whole polling happens in this constructor.
    // Without it the fake clock would stand still and the limit would never be reached.
    Announced a(0);
    expectRefused(a);
    // 20 looks of 100 ms each make up the 2000 ms.
    EXPECT_EQ(fakesock::world().peeks, 20);
    EXPECT_EQ(ipdtest::gMs, 2000u);
}

TEST_F(StreamHandshake, APeerThatClosesOrStallsMidwayMakesTheConnectionStale)
{
    struct Case {
        const char* name;
        bool close;
        uint32_t staleBy;   // ticks
    };
    // Six 60-tick periods in all, also while waiting for HLAck.
    for (const Case& c : {Case{"close before HLAck", true, 1}, Case{"stall before HLAck", false, 6 * 61}}) {
        SCOPED_TRACE(c.name);
        // SetUp runs once per test, not per case, so the sockets and the clock are put back here
        // before the next connection is made.
        fakesock::reset();
        gMs = 0;
        Announced a(1);
        ASSERT_NE(a.tcp->getStateBits() & CConnection::bit(CConnection::kWaitingHLAck), 0);
        // The close is only recorded here; the loop's first primeConnection has to act on it.
        if (c.close) a.tcp->setCloseMsg();
        uint32_t staleAt = 0;
        for (uint32_t t = 1; t <= 1000 && staleAt == 0; ++t) {
            setTicks(t);
            a.tcp->primeConnection();
            if (a.rig.notices->getNumMsg() > 0) staleAt = t;
        }
        // Tells a connection that never gave up from one that did in time: a staleAt of 0 would
        // pass the upper bound below.
        ASSERT_NE(staleAt, 0u);
        EXPECT_LE(staleAt, c.staleBy);
        const std::vector<pseudoMessage> ev = takeAllOf(a.rig.notices);
        ASSERT_EQ(ev.size(), 1u);
        EXPECT_EQ(v(ev[0].header.netMsg.classType), kConnectionStale);
        EXPECT_EQ(a.tcp->getStateBits(), CConnection::bit(CConnection::kStale));
    }
}

TEST_F(StreamHandshake, NewConnectionTable)
{
    struct Case {
        const char* name;
        int16_t type;
        int32_t readBufSize;
        int16_t result;
        int32_t recvQueueSize;  // stream connections
    };
    // A stream's receive queue has at least 2048 bytes, so 0 and 1000 are both raised to that,
    // while 5000 is kept as given. 65535 is the largest size accepted; one byte more fails with
    // -5.
    const std::vector<Case> cases = {
        {"lossless, no read buffer", CSession::kLosslessType, 0, 0, 2048},
        {"lossless, 1000 bytes", CSession::kLosslessType, 1000, 0, 2048},
        {"lossless, 5000 bytes", CSession::kLosslessType, 5000, 0, 5000},
        {"lossless, 65535 bytes", CSession::kLosslessType, 65535, 0, 65535},
        {"lossless, 65536 bytes", CSession::kLosslessType, 65536, -5, 0},
        {"lossless, 70000 bytes", CSession::kLosslessType, 70000, -5, 0},
        {"lossy", CSession::kLossyType, 0, 0, 0},
        {"control type", CSession::kVarEndType, 0, 0, 0},
        {"unknown type", 7, 0, -3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakesock::reset();
        Rig rig(0, 5);
        // Counted after the rig has opened its own UDP socket, so a difference can only come from
        // connect.
        const size_t socketsBefore = fakesock::world().sockets.size();
        // 99 is no expected result, so a match proves that the call wrote its result.
        int16_t r = 99;
        CConnection* conn = rig.connect(c.type, c.readBufSize, &r);
        EXPECT_EQ(r, c.result);
        if (c.result != 0) {
            EXPECT_EQ(conn, nullptr);
            // A failed attempt must not leave a connection attached to the player.
            EXPECT_EQ(rig.remote->getNumConnection(), 0);
            EXPECT_EQ(fakesock::world().sockets.size(), socketsBefore) << "no socket left behind";
            continue;
        }
        ASSERT_NE(conn, nullptr);
        EXPECT_EQ(rig.remote->getNumConnection(), 1);
        if (c.type == CSession::kLosslessType) {
            CTcpConnection* tcp = dynamic_cast<CTcpConnection*>(conn);
            ASSERT_NE(tcp, nullptr);
            EXPECT_EQ(tcp->getRecvQueueSize(), c.recvQueueSize);
        } else {
            CUdpConnection* udp = dynamic_cast<CUdpConnection*>(conn);
            ASSERT_NE(udp, nullptr);
            // A datagram connection opens no socket of its own; it shares the session's.
            EXPECT_EQ(udp->getSrcSocket(), rig.udp);
        }
    }
}

TEST_F(StreamHandshake, NewConnectionRefusesWhoHasNobodyToConnectTo)
{
    Rig rig(0, 5);
    connectionInit init;
    std::memset(&init, 0, sizeof(init));
    init.lossless.connectionType = CSession::kLosslessType;
    const size_t socketsBefore = fakesock::world().sockets.size();
    // A marker that is not null, so finding nullptr afterwards shows that the failed call cleared
    // the output.
    CConnection* out = reinterpret_cast<CConnection*>(1);

    CTcpIpPlayer entries[2];
    entries[0].makeLinkedList(2);
    // The entry gets a game, so a missing one cannot be the reason for the refusal; being part of
    // a linked game list must be.
    entries[0].setNetGame(rig.game);
    init.lossless.toWho = &entries[0];
    EXPECT_EQ(entries[0].newConnection(init, &out), -1) << "a game-list entry";
    EXPECT_EQ(out, nullptr);

    out = reinterpret_cast<CConnection*>(1);
    init.lossless.toWho = rig.local;
    EXPECT_EQ(rig.local->newConnection(init, &out), -1) << "the local player";
    EXPECT_EQ(out, nullptr);

    // Never given a game, which is the only thing that sets this case apart.
    CTcpIpPlayer loose;
    init.lossless.toWho = &loose;
    EXPECT_EQ(loose.newConnection(init, &out), -1) << "a player outside a game";
    EXPECT_EQ(fakesock::world().sockets.size(), socketsBefore);
}

TEST_F(StreamHandshake, EventMessagesStayWithinTheWindowRange)
{
    // 31741 message numbers, from 0x403 to 0x7FFF inclusive. The connection ID is reduced modulo
    // this and added to 0x403, so an ID of span - 1 gives 0x7FFF and span wraps round to 0x403.
    // IDs a whole span apart share a number: 1 and 31742 both give 0x404.
    const uint32_t span = 0x7FFF - 0x403 + 1;
    const struct {
        int32_t cid;
        uint32_t message;
    } cases[] = {{1, 0x404}, {2, 0x405}, {int32_t(span - 1), 0x7FFF}, {int32_t(span), 0x403},
                 {int32_t(span + 5), 0x408}, {0x7FFFFFFF, 0x403 + 0x7FFFFFFFu % span}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cid);
        EXPECT_EQ(streamEventMessage(c.cid), c.message);
        // The session must recognise each number as its own, or the socket events of that stream
        // would not be taken for session messages.
        EXPECT_TRUE(CTcpIpSession::isSessionMessage(streamEventMessage(c.cid)));
    }
}

TEST_F(StreamHandshake, AnnouncementsPreferAnUpDefaultStream)
{
    // The listening end with an up default stream to the same player sends
    // its announcement over that stream, not as a datagram.
    Rig rig(0, 5);
    // upStream works only for the connecting end, so the rig starts with the lower local PID and
    // changes it once this stream is up.
    CTcpConnection* def = upStream(rig, 0, true);
    ASSERT_NE(def, nullptr);
    rig.remote->setDefaultLossless(def);
    rig.local->setPID(9);   // now this end has the higher PID and listens
    CTcpConnection* extra = static_cast<CTcpConnection*>(rig.connect(CSession::kLosslessType));
    ASSERT_NE(extra, nullptr);
    EXPECT_TRUE(fakesock::at(rig.udp).sent.empty());
    std::vector<std::string> bodies;
    const std::vector<dummyMessage> onStream = recordsOf(fakesock::at(def->getSrcSocket()).out, &bodies);
    // upStream cleared what the handshake had sent, so the one record here is the announcement of
    // the new connection.
    ASSERT_EQ(onStream.size(), 1u);
    EXPECT_EQ(v(onStream[0].netMsg.classType), kLosslessEstConnect);
    EXPECT_EQ(v(onStream[0].netMsg.CID), kConnectRequestCID);
    int32_t cid = 0;
    uint16_t port = 0;
    ASSERT_EQ(readConnectBody(bodies[0].data(), 12, &cid, &port), 0);
    EXPECT_EQ(cid, extra->getCID());

    // A default stream that is not up (a state bit set) is passed over.
    fakesock::at(def->getSrcSocket()).out.clear();
    def->setCloseMsg();
    def->isConnectionUp();
    CTcpConnection* third = static_cast<CTcpConnection*>(rig.connect(CSession::kLosslessType));
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(fakesock::at(def->getSrcSocket()).out.empty());
    // The count is exactly one because the earlier announcement went over the stream and left no
    // datagram.
    EXPECT_EQ(fakesock::at(rig.udp).sent.size(), 1u);
}

} // namespace
