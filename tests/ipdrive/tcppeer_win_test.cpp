// A session's stream connection against a peer written with raw Windows
// Sockets on 127.0.0.1: the bytes of each handshake step in both roles, a
// refused connect, a peer that closes during the handshake, a slow reader
// under partial sends, and the keep-alive after 601 silent ticks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ipdrive/win_fixture.h"

namespace {

using namespace ipdwin;

using RawPeer = WinSessionTest;

// The id the raw peer claims for its own end. Its connect bodies carry it, and the session's later
// records to the peer must be addressed to it.
constexpr int32_t kPeerCID = 500;

// The session's end and the raw peer's sockets.
struct Pair {
    Session s;
    Raw udp{SOCK_DGRAM};
    Raw listener{SOCK_STREAM};
    // Borrowed from s.connect(); nothing here deletes it.
    CTcpConnection* tcp = nullptr;

    // The session waits (lower PID) and the peer announces its listener.
    void sessionConnects()
    {
        ASSERT_EQ(s.open(), 0);
        // The session's own PID comes first, then the peer's. With 1 below 6 the session waits for
        // an announcement; the listening test swaps the two numbers.
        s.handMadeGame(1, 6, udp.port);
        tcp = static_cast<CTcpConnection*>(s.connect(CSession::kLosslessType));
        ASSERT_NE(tcp, nullptr);
        // The listener has to be listening before announce() sends its port, because the session
        // connects as soon as it handles that datagram.
        ASSERT_EQ(listen(listener.s, 1), 0);
    }
    // The record goes to kConnectRequestCID instead of a connection's own id, the same form a
    // listening session uses for its announcement.
    void announce(uint16_t port)
    {
        udp.sendTo(s.getUdpPort(), wireRecord(6, kConnectRequestCID, kLosslessEstConnect,
                                              connectBody(kPeerCID, port)));
    }
    // Accepts the session's connect.
    SOCKET acceptIt()
    {
        // Polls accept() while the session is pumped. If the limit runs out the result stays
        // INVALID_SOCKET, which callers must check; otherwise they own the socket and have to
        // close it or wrap it in a Raw.
        SOCKET a = INVALID_SOCKET;
        pumpUntil({&s}, [&] {
            a = accept(listener.s, nullptr, nullptr);
            return a != INVALID_SOCKET;
        }, 1000);
        return a;
    }
};

TEST_F(RawPeer, TheSessionConnectsAndAnswersHLAckWith30Bytes)
{
    Pair p;
    p.sessionConnects();
    p.announce(p.listener.port);
    SOCKET a = p.acceptIt();
    ASSERT_NE(a, INVALID_SOCKET);
    Raw stream(a);
    // Waits for the state first, so that the HLAck meets a session that already expects it.
    ASSERT_TRUE(pumpUntil({&p.s}, [&] {
        return (p.tcp->getStateBits() & CConnection::bit(CConnection::kWaitingHLAck)) != 0;
    }, 500));
    stream.sendAll(wireRecord(6, kPeerCID, kHLAck, ""));
    std::string in;
    ASSERT_TRUE(pumpUntil({&p.s}, [&] {
        stream.readStream(&in);
        return in.size() >= 30;
    }, 1000));
    // The loop above proves only that at least 30 bytes came. The pause and second read, which
    // appends to the same string, would bring in any surplus before the exact size is checked.
    Sleep(20);
    stream.readStream(&in);
    ASSERT_EQ(in.size(), 30u) << "the stream -17 is 18 + 12 bytes";
    const dummyMessage h = headerOf(in.data());
    EXPECT_EQ(v(h.netMsg.classType), kAckConnection);
    EXPECT_EQ(v(h.netMsg.CID), kPeerCID);
    EXPECT_EQ(v(h.netMsg.PID), 1);
    EXPECT_EQ(v(h.userMessage.messageSize), 12);
    int32_t cid = 0;
    uint16_t port = 0;
    ASSERT_EQ(readConnectBody(in.data() + 18, 12, &cid, &port), 0);
    // The two ids point in opposite directions: the header's CID names the peer's end, while the
    // body tells the peer which id to use for the session's end.
    EXPECT_EQ(cid, p.tcp->getCID());
    EXPECT_EQ(port, p.listener.port);
    EXPECT_EQ(p.tcp->isConnectionUp(), 1);
    const std::vector<pseudoMessage> ev = takeAll(p.s.queue(1));
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(v(ev[0].header.netMsg.classType), kConnectionEstablished);

    // Data from the peer arrives through the window's read events.
    stream.sendAll(wireRecord(6, p.tcp->getCID(), 7, std::string(3000, 'q')));
    // The empty list leaves the session out of the pump, so the 3000 bytes have to be read from
    // window messages.
    ASSERT_TRUE(pumpUntil({}, [&] { return p.s.data->getNumMsg() == 1; }, 1000))
        << "the hidden window alone reads the stream";
}

TEST_F(RawPeer, TheSessionListensAnnouncesWith30BytesAndSendsHLAck)
{
    Session s;
    Raw udp(SOCK_DGRAM);
    ASSERT_EQ(s.open(), 0);
    // PID 6 against 1: the session now has the higher number, so it opens the listener and sends
    // the announcement.
    s.handMadeGame(6, 1, udp.port);
    CTcpConnection* tcp = static_cast<CTcpConnection*>(s.connect(CSession::kLosslessType));
    ASSERT_NE(tcp, nullptr);
    std::vector<char> d;
    ASSERT_TRUE(pumpUntil({&s}, [&] { return !(d = udp.recvDatagram()).empty(); }, 500));
    ASSERT_EQ(d.size(), 30u);
    const dummyMessage h = headerOf(d.data());
    EXPECT_EQ(v(h.netMsg.classType), kLosslessEstConnect);
    EXPECT_EQ(v(h.netMsg.CID), kConnectRequestCID);
    EXPECT_EQ(v(h.netMsg.PID), 6);
    int32_t cid = 0;
    uint16_t port = 0;
    ASSERT_EQ(readConnectBody(d.data() + 18, 12, &cid, &port), 0);
    EXPECT_EQ(cid, tcp->getCID());

    Raw stream(SOCK_STREAM);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = loopback();
    // readConnectBody() yields the port in network byte order, so it goes into the address without
    // htons().
    to.sin_port = port;
    connect(stream.s, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    std::string in;
    ASSERT_TRUE(pumpUntil({&s}, [&] {
        stream.readStream(&in);
        return in.size() >= 18;
    }, 1000));
    ASSERT_EQ(in.size(), 18u) << "HLAck is a bare header";
    const dummyMessage hl = headerOf(in.data());
    EXPECT_EQ(v(hl.netMsg.classType), kHLAck);
    EXPECT_EQ(v(hl.netMsg.CID), tcp->getCID());
    // The listening socket is given up once the peer's stream has been accepted.
    EXPECT_EQ(tcp->getListenSocket(), -1);

    // The header is addressed to the session's id; the body carries the peer's id 500, which
    // getOtherCID() must return afterwards.
    stream.sendAll(wireRecord(1, tcp->getCID(), kAckConnection, connectBody(kPeerCID, stream.port)));
    ASSERT_TRUE(pumpUntil({&s}, [&] { return tcp->isConnectionUp() == 1; }, 1000));
    EXPECT_EQ(tcp->getOtherCID(), kPeerCID);
    const std::vector<pseudoMessage> ev = takeAll(s.queue(1));
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(v(ev[0].header.netMsg.classType), kConnectionEstablished);
}

TEST_F(RawPeer, ARefusedConnectFailsTheConnection)
{
    Pair p;
    p.sessionConnects();
    // A port where nothing listens any more.
    uint16_t closedPort = 0;
    {
        // The inner scope closes the socket again, so only its port number outlives the block.
        Raw gone(SOCK_STREAM);
        closedPort = gone.port;
    }
    p.announce(closedPort);
    ASSERT_TRUE(pumpUntil({&p.s}, [&] { return p.s.queue(1)->getNumMsg() > 0; }, 1000));
    std::vector<std::string> bodies;
    const std::vector<pseudoMessage> ev = takeAll(p.s.queue(1), &bodies);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(v(ev[0].header.netMsg.classType), kConnectionFailed);
    ASSERT_EQ(bodies[0].size(), 2u);
    int16_t err = 0;
    // The body is a 16-bit error code. A value of -1 has the same two bytes in either byte order,
    // so a plain copy is enough.
    std::memcpy(&err, bodies[0].data(), 2);
    EXPECT_EQ(err, -1);
    EXPECT_EQ(p.tcp->getStateBits(), CConnection::bit(CConnection::kStale));
}

TEST_F(RawPeer, APeerThatClosesDuringTheHandshakeMakesTheConnectionStale)
{
    Pair p;
    p.sessionConnects();
    p.announce(p.listener.port);
    SOCKET a = p.acceptIt();
    ASSERT_NE(a, INVALID_SOCKET);
    // No Raw owns this socket, so it is closed by hand. The TCP connect had succeeded by then,
    // which is why the notice is kConnectionStale and not the kConnectionFailed of a refused
    // connect.
    closesocket(a);   // no HLAck ever
    ASSERT_TRUE(pumpUntil({&p.s}, [&] { return p.s.queue(1)->getNumMsg() > 0; }, 1000));
    const std::vector<pseudoMessage> ev = takeAll(p.s.queue(1));
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(v(ev[0].header.netMsg.classType), kConnectionStale);
    EXPECT_EQ(p.tcp->getStateBits(), CConnection::bit(CConnection::kStale));
}

// The session's connection brought up against the raw peer.
struct UpPair : Pair {
    // Owned here and null until up() has accepted a socket. The destructor deletes it before the
    // base's session and sockets are destroyed.
    Raw* stream = nullptr;
    void up()
    {
        sessionConnects();
        announce(listener.port);
        SOCKET a = acceptIt();
        ASSERT_NE(a, INVALID_SOCKET);
        stream = new Raw(a);
        ASSERT_TRUE(pumpUntil({&s}, [&] {
            return (tcp->getStateBits() & CConnection::bit(CConnection::kWaitingHLAck)) != 0;
        }, 500));
        stream->sendAll(wireRecord(6, kPeerCID, kHLAck, ""));
        ASSERT_TRUE(pumpUntil({&s}, [&] { return tcp->isConnectionUp() == 1; }, 1000));
        // Drains the 30-byte answer and the established notice, so that tests built on this start
        // with an empty stream and an empty notice queue.
        std::string answer;
        ASSERT_TRUE(pumpUntil({&s}, [&] {
            stream->readStream(&answer);
            return answer.size() >= 30;
        }, 1000));
        takeAll(s.queue(1));
    }
    ~UpPair() { delete stream; }
};

TEST_F(RawPeer, ASlowReaderGetsEveryRecordWhole)
{
    UpPair p;
    p.up();
    // Small socket buffers on both ends, so that the socket soon takes no more.
    int small = 4096;
    setsockopt(p.stream->s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&small), sizeof(small));
    // getSrcSocket() returns a signed 16-bit number. Going through uint16_t prevents sign
    // extension: handle 0x8004 is held as -32764 and would otherwise widen to a different SOCKET
    // value.
    setsockopt(static_cast<SOCKET>(static_cast<uint16_t>(p.tcp->getSrcSocket())), SOL_SOCKET, SO_SNDBUF,
               reinterpret_cast<char*>(&small), sizeof(small));
    std::vector<char> buf(kRecordHeadSize + 8000);
    message* msg = reinterpret_cast<message*>(buf.data());
    int32_t accepted = 0, refused = 0;
    // Nobody reads the stream during this loop, so the buffers fill. Each record is numbered with
    // the count accepted so far; a refused one leaves that count alone, so the received numbers
    // must run without a gap.
    for (int i = 0; i < 2000 && refused < 3; ++i) {
        msg->header.netMsg.classType = 7;
        msg->header.userMessage.messageSize = 8000;
        std::memset(messageData(msg), 0, 8000);
        putBE32(messageData(msg), static_cast<uint32_t>(accepted));
        const int16_t r = p.tcp->sendMsg(msg, 0);
        if (r == 0) ++accepted;
        else if (r == -1035) ++refused;
        else ADD_FAILURE() << "send result " << r;
    }
    EXPECT_EQ(refused, 3) << "the socket and the outgoing buffer filled up";
    EXPECT_GT(p.tcp->pendingOutput(), 0);
    std::string in;
    // Each record takes 18 + 8000 = 8018 bytes on the stream. Pumping and reading alternate, as
    // every read makes room for more of the pending output.
    ASSERT_TRUE(pumpUntil({&p.s}, [&] {
        p.stream->readStream(&in);
        return in.size() >= static_cast<size_t>(accepted) * 8018;
    }, 3000));
    EXPECT_EQ(in.size(), static_cast<size_t>(accepted) * 8018);
    EXPECT_EQ(p.tcp->pendingOutput(), 0);
    size_t at = 0;
    for (int32_t i = 0; i < accepted; ++i) {
        const dummyMessage h = headerOf(in.data() + at);
        ASSERT_EQ(v(h.userMessage.messageSize), 8000) << "record " << i;
        EXPECT_EQ(v(h.netMsg.classType), 7);
        EXPECT_EQ(getBE32(in.data() + at + 18), static_cast<uint32_t>(i)) << "in order";
        at += 8018;
    }
}

TEST_F(RawPeer, KeepAliveAfter601SilentTicks)
{
    UpPair p;
    p.up();
    const uint32_t since = v(p.tcp->getState().tempLastTickle);
    // The limit is strict: 600 silent ticks send nothing, 601 send one record. The pause before
    // reading gives a wrongly sent record time to arrive.
    ipdtest::setTicks(since + 600);
    p.s.primeNet();
    Sleep(20);
    std::string in;
    p.stream->readStream(&in);
    EXPECT_TRUE(in.empty());
    ipdtest::setTicks(since + 601);
    p.s.primeNet();
    // primeNet() ran once at tick 601 and the session is not pumped here, so exactly one bare
    // 18-byte header is expected.
    ASSERT_TRUE(pumpUntil({}, [&] {
        p.stream->readStream(&in);
        return in.size() >= 18;
    }, 500));
    ASSERT_EQ(in.size(), 18u);
    const dummyMessage h = headerOf(in.data());
    EXPECT_EQ(v(h.netMsg.classType), kKeepAlive);
    EXPECT_EQ(v(h.netMsg.CID), kPeerCID);
    EXPECT_EQ(v(h.netMsg.PID), 1);
}

} // namespace
