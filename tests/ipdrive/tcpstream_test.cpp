// The stream reader's framing over a scripted byte source: headers read whole
// or not at all, bodies in 512-byte pieces, records held back while their
// queue is busy or short of room, oversize and negative headers, a peer gone
// mid-fragment; and the sending side: whole records under partial sends and
// the keep-alive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ipdrive/scripted_fixture.h"

namespace {

using namespace ipdtest;

using StreamReader = ScriptedTest;

constexpr int32_t kLocal = 0;
constexpr int32_t kPeer = 5;

// Only queues the bytes as input of the connection's fake socket; they are not read until the test
// calls rcvData().
void feed(CTcpConnection* c, const std::vector<char>& bytes)
{
    fakesock::feed(c->getSrcSocket(), bytes.data(), bytes.size());
}

std::vector<char> cat(std::vector<char> a, const std::vector<char>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Takes the half-open range from..to, so adjoining slices share a boundary without repeating a
// byte. It needs from <= to <= v.size().
std::vector<char> slice(const std::vector<char>& v, size_t from, size_t to)
{
    return std::vector<char>(v.begin() + static_cast<long>(from), v.begin() + static_cast<long>(to));
}

// kBusy is a bit number, not a mask, hence the shift.
bool busy(CNetQueue* q) { return (q->getStateBits() & (1 << CNetQueue::kBusy)) != 0; }

TEST_F(StreamReader, FramingTable)
{
    // The two bodies differ in length so that the check at the end of each case can tell by size
    // which pattern a stored message must match.
    const std::string small = pattern(5, 1);
    const std::string big = pattern(3000, 2);
    const std::vector<char> rec5 = streamRecord(kPeer, 1, 7, small);
    const std::vector<char> rec3000 = streamRecord(kPeer, 1, 7, big);
    const std::vector<char> good = streamRecord(kPeer, 1, 7, "ok");
    struct Case {
        const char* name;
        // Runs parallel to dataAfter and must have the same length. The counts there are
        // cumulative, because the data queue is not emptied until all feeds are done.
        std::vector<std::vector<char>> feeds;   // one rcvData after each
        std::vector<int32_t> dataAfter;         // data messages stored after each
        // Counted before primeConnection() is called, so the stale cases have 0 here: their notice
        // is not stored by rcvData().
        int32_t noticesAtEnd;
        bool staleAtEnd;
    };
    // Two kinds of bad record are told apart. A believable length can be skipped, so the good
    // record behind it still arrives: 12000 bytes exceed the 10000-byte queue, and class 9 has no
    // queue and leaves a notice. An impossible length loses the framing and ends the stream. The
    // boundary case has a body of 32768 - 18 + 1 = 32751 bytes, which makes a record of 32769.
    const std::vector<Case> cases = {
        {"header in 10 and 8 bytes", {slice(rec5, 0, 10), slice(rec5, 10, rec5.size())}, {0, 1}, 0, false},
        {"header whole, body later", {slice(rec5, 0, 18), slice(rec5, 18, rec5.size())}, {0, 1}, 0, false},
        {"3000 bytes at once", {rec3000}, {1}, 0, false},
        {"two records back to back", {cat(rec5, good)}, {2}, 0, false},
        {"empty body", {streamRecord(kPeer, 1, 7, "")}, {1}, 0, false},
        {"larger than its queue, then a good one",
         {cat(streamRecord(kPeer, 1, 7, pattern(12000)), good)}, {1}, 0, false},
        {"no queue for its class, then a good one",
         {cat(streamRecord(kPeer, 1, 9, pattern(700)), good)}, {1}, 1, false},
        {"oversize header", {cat(streamHeader(kPeer, 1, 7, 40000), good)}, {0}, 0, true},
        {"header one byte above the largest record",
         {cat(streamHeader(kPeer, 1, 7, kMaxStreamRecord - kHeaderSize + 1), good)}, {0}, 0, true},
        {"negative header", {cat(streamHeader(kPeer, 1, 7, -4), good)}, {0}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake sockets are shared state, so they are reset before each case builds its own
        // Rig.
        fakesock::reset();
        Rig rig(kLocal, kPeer);
        CTcpConnection* tcp = upStream(rig);
        ASSERT_NE(tcp, nullptr);
        fakesock::Socket& sock = fakesock::at(tcp->getSrcSocket());
        for (size_t i = 0; i < c.feeds.size(); ++i) {
            // Cleared per feed, so that the sizes checked below belong to this rcvData() call
            // alone.
            sock.readSizes.clear();
            feed(tcp, c.feeds[i]);
            EXPECT_EQ(tcp->rcvData(), 0);
            EXPECT_EQ(rig.data->getNumMsg(), c.dataAfter[i]) << "after feed " << i;
            for (int32_t n : sock.readSizes) EXPECT_LE(n, kStreamPiece);
            // With 10 of 18 header bytes present the reader must leave them in the socket. It
            // keeps no partial header, so the next call finds the header from its first byte.
            if (i == 0 && c.feeds[i].size() < static_cast<size_t>(kHeaderSize)) {
                EXPECT_TRUE(sock.readSizes.empty()) << "nothing read of a partial header";
            }
        }
        EXPECT_EQ(rig.notices->getNumMsg(), c.noticesAtEnd);
        EXPECT_EQ((tcp->getStateBits() & CConnection::bit(CConnection::kStale)) != 0, c.staleAtEnd);
        if (c.staleAtEnd) {
            EXPECT_FALSE(sock.in.empty()) << "nothing more is read once framing is lost";
            // rcvData() has only marked the stream; primeConnection() turns that into the
            // kConnectionStale notice and leaves stale as the sole state bit.
            tcp->primeConnection();
            const std::vector<pseudoMessage> ev = takeAllOf(rig.notices);
            ASSERT_EQ(ev.size(), 1u);
            EXPECT_EQ(v(ev[0].header.netMsg.classType), kConnectionStale);
            EXPECT_EQ(tcp->getStateBits(), CConnection::bit(CConnection::kStale));
            tcp->primeConnection();
            EXPECT_EQ(rig.notices->getNumMsg(), 0) << "stale is told once";
        } else {
            EXPECT_TRUE(sock.in.empty());
            EXPECT_EQ(tcp->getStateBits(), 0);
        }
        std::vector<std::string> bodies;
        const std::vector<pseudoMessage> got = takeAllOf(rig.data, &bodies);
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(v(got[i].header.netMsg.PID), kPeer);
            // Messages that came over the stream are stored with sendType 1.
            EXPECT_EQ(v(got[i].localMsg.sendType), 1);
            if (bodies[i].size() == small.size()) {
                EXPECT_EQ(bodies[i], small);
            }
            if (bodies[i].size() == big.size()) {
                EXPECT_EQ(bodies[i], big);
            }
        }
        // The class without a queue is answered with an empty kConnectionClosed notice naming the
        // peer, although the connection itself stays up.
        if (c.noticesAtEnd) {
            const std::vector<pseudoMessage> n = takeAllOf(rig.notices);
            EXPECT_EQ(v(n[0].header.netMsg.classType), kConnectionClosed);
            EXPECT_EQ(v(n[0].header.netMsg.PID), kPeer);
            EXPECT_EQ(v(n[0].header.userMessage.messageSize), 0);
        }
    }
}

TEST_F(StreamReader, ALargeMessageIsStoredInPiecesAndReadableOnlyWhenComplete)
{
    Rig rig(kLocal, kPeer);
    CTcpConnection* tcp = upStream(rig);
    ASSERT_NE(tcp, nullptr);
    const std::string body = pattern(3000, 3);
    const std::vector<char> rec = streamRecord(kPeer, 1, 7, body);
    ASSERT_EQ(rig.data->totalFree(), 10000);
    size_t at = 0;
    // The three steps add up to 1018 + 1000 + 999 = 3017 of the record's 3018 bytes, so after the
    // last of them a single byte is still due and the message must remain unreadable.
    for (size_t step : {size_t(18 + 1000), size_t(1000), size_t(999)}) {
        feed(tcp, slice(rec, at, at + step));
        at += step;
        EXPECT_EQ(tcp->rcvData(), 0);
        EXPECT_EQ(rig.data->getNumMsg(), 0);
        char out[64];
        int32_t room = 40;
        // The queue already holds part of the body, yet both calls report -45, as for a queue with
        // no message: an open fragment is invisible to readers.
        EXPECT_EQ(rig.data->getMsg(out, &room), -45);
        EXPECT_EQ(rig.data->peekMsg(out, &room), -45);
        EXPECT_EQ(tcp->hasHeldMessage(), 0) << "stored in its queue, not held";
    }
    feed(tcp, slice(rec, at, rec.size()));
    EXPECT_EQ(tcp->rcvData(), 0);
    std::vector<std::string> bodies;
    ASSERT_EQ(takeAllOf(rig.data, &bodies).size(), 1u);
    EXPECT_EQ(bodies[0], body);
    for (int32_t n : fakesock::at(tcp->getSrcSocket()).readSizes) EXPECT_LE(n, kStreamPiece);
}

TEST_F(StreamReader, AWrappedQueueWithAmpleTotalRoomTakesTheRecordStraight)
{
    Rig rig(kLocal, kPeer, 4000);
    CTcpConnection* tcp = upStream(rig);
    ASSERT_NE(tcp, nullptr);
    // Two records of 1824 bytes, the first taken: the write position is 352
    // bytes before the end, with 1824 more free at the start.
    dummyMessage h{};
    h.netMsg.classType = 7;
    h.userMessage.messageSize = 1800;
    const std::string filler = pattern(1800);
    localMessage local{};
    ASSERT_EQ(rig.data->addMsg(local, h, filler.data()), 0);
    ASSERT_EQ(rig.data->addMsg(local, h, filler.data()), 0);
    std::vector<char> buf(2000);
    int32_t room = 1900;
    ASSERT_EQ(rig.data->getMsg(buf.data(), &room), 0);
    ASSERT_EQ(rig.data->getCurAddAvail(), 352);
    ASSERT_EQ(rig.data->totalFree(), 2176);

    // This record needs 1000 + 24 = 1024 bytes: more than the 352 before the end, less than the
    // 2176 free in total. A reader that compared it with the contiguous space alone would hold it
    // instead of storing it.
    const std::string body = pattern(1000, 9);
    feed(tcp, streamRecord(kPeer, 1, 7, body));
    EXPECT_EQ(tcp->rcvData(), 0);
    EXPECT_EQ(tcp->hasHeldMessage(), 0);
    EXPECT_EQ(rig.data->getNumMsg(), 2);
    std::vector<std::string> bodies;
    takeAllOf(rig.data, &bodies);
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[1], body) << "written across the end of the ring intact";
}

TEST_F(StreamReader, ARecordForABusyQueueIsHeldAndDeliveredWhenTheQueueIsFree)
{
    Rig rig(kLocal, kPeer);
    CTcpConnection* tcp = upStream(rig);
    ASSERT_NE(tcp, nullptr);
    // Another connection holds a fragment open in the data queue.
    CConnection* other = rig.session.getVarEnd();
    dummyMessage h{};
    h.netMsg.classType = 7;
    h.userMessage.messageSize = 4;
    localMessage local{};
    // Announces a 4-byte message but supplies none of it, so the queue stays busy until
    // addFragData() brings the four bytes.
    ASSERT_EQ(rig.data->startFragMsg(other, local, h), 0);

    const std::string first = pattern(100, 4);
    const std::vector<char> second = streamRecord(kPeer, 1, 7, "next");
    // Both records are available at once. The first is taken off the socket and held; the second
    // has to stay unread, or it would overtake the first.
    feed(tcp, cat(streamRecord(kPeer, 1, 7, first), second));
    EXPECT_EQ(tcp->rcvData(), 0);
    EXPECT_EQ(tcp->hasHeldMessage(), 1);
    EXPECT_EQ(fakesock::at(tcp->getSrcSocket()).in.size(), second.size())
        << "the stream waits behind the held record";
    EXPECT_EQ(tcp->rcvData(), 0);
    EXPECT_EQ(tcp->hasHeldMessage(), 1) << "still busy: still held, not dropped";

    ASSERT_EQ(rig.data->addFragData(other, "abcd", 4), 0);
    // One call does both: it delivers the held record and then goes on to read the one waiting in
    // the socket.
    EXPECT_EQ(tcp->rcvData(), 0);
    EXPECT_EQ(tcp->hasHeldMessage(), 0);
    std::vector<std::string> bodies;
    takeAllOf(rig.data, &bodies);
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(bodies[0], "abcd");
    EXPECT_EQ(bodies[1], first);
    EXPECT_EQ(bodies[2], "next");
}

TEST_F(StreamReader, AHeldRecordWaitsOnePassForRoomAndIsDroppedOnlyWhenRoomIsStillShort)
{
    // Both runs are the same up to the second rcvData(); the difference is whether the host
    // empties the queue between the two calls.
    for (bool hostMakesRoom : {true, false}) {
        SCOPED_TRACE(hostMakesRoom ? "room made" : "room still short");
        fakesock::reset();
        Rig rig(kLocal, kPeer, 1000);
        CTcpConnection* tcp = upStream(rig);
        ASSERT_NE(tcp, nullptr);
        dummyMessage h{};
        h.netMsg.classType = 7;
        h.userMessage.messageSize = 900;
        const std::string filler = pattern(900);
        localMessage local{};
        ASSERT_EQ(rig.data->addMsg(local, h, filler.data()), 0);
        // Each stored message costs 24 bytes besides its body: 1000 - (900 + 24) = 76. The next
        // record needs 200 + 24 = 224, so it cannot fit until the filler is taken.
        ASSERT_EQ(rig.data->totalFree(), 76);

        const std::string body = pattern(200, 5);
        feed(tcp, streamRecord(kPeer, 1, 7, body));
        // The first pass holds the record instead of dropping it, which gives the host one chance
        // to read its queue.
        EXPECT_EQ(tcp->rcvData(), 0);
        EXPECT_EQ(tcp->hasHeldMessage(), 1);
        EXPECT_EQ(rig.data->getNumMsg(), 1);
        if (hostMakesRoom) {
            std::vector<char> buf(1000);
            int32_t room = 950;
            ASSERT_EQ(rig.data->getMsg(buf.data(), &room), 0);
        }
        // The second pass settles it either way: stored if there is room now, otherwise dropped.
        // Lack of room is thus treated differently from a busy queue, where the record stays held
        // for another pass.
        EXPECT_EQ(tcp->rcvData(), 0);
        EXPECT_EQ(tcp->hasHeldMessage(), 0);
        std::vector<std::string> bodies;
        takeAllOf(rig.data, &bodies);
        if (hostMakesRoom) {
            ASSERT_EQ(bodies.size(), 1u);
            EXPECT_EQ(bodies[0], body);
        } else {
            ASSERT_EQ(bodies.size(), 1u);
            EXPECT_EQ(bodies[0], filler) << "the held record was dropped, the queue intact";
        }
        // Framing holds either way.
        feed(tcp, streamRecord(kPeer, 1, 7, "after"));
        EXPECT_EQ(tcp->rcvData(), 0);
        EXPECT_EQ(rig.data->getNumMsg(), 1);
    }
}

TEST_F(StreamReader, ARecordLargerThanTheReceiveBufferMeetingABusyQueueIsSkippedWhole)
{
    Rig rig(kLocal, kPeer);
    CTcpConnection* tcp = upStream(rig);
    ASSERT_NE(tcp, nullptr);
    // Held records live in the receive buffer, which has its minimum size here. The 3000-byte
    // record does not fit, so it cannot be held while the queue is busy.
    EXPECT_EQ(tcp->getRecvQueueSize(), kMinRecvQueueSize);
    CConnection* other = rig.session.getVarEnd();
    dummyMessage h{};
    h.netMsg.classType = 7;
    h.userMessage.messageSize = 2;
    localMessage local{};
    ASSERT_EQ(rig.data->startFragMsg(other, local, h), 0);

    // The large record is read and discarded to its last byte to keep the framing. The small one
    // behind it does fit the buffer and is held.
    feed(tcp, cat(streamRecord(kPeer, 1, 7, pattern(3000)), streamRecord(kPeer, 1, 7, "tail")));
    EXPECT_EQ(tcp->rcvData(), 0);
    EXPECT_EQ(tcp->hasHeldMessage(), 1) << "the small record after it is held";
    EXPECT_TRUE(fakesock::at(tcp->getSrcSocket()).in.empty());
    ASSERT_EQ(rig.data->addFragData(other, "xy", 2), 0);
    EXPECT_EQ(tcp->rcvData(), 0);
    std::vector<std::string> bodies;
    takeAllOf(rig.data, &bodies);
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0], "xy");
    EXPECT_EQ(bodies[1], "tail");
}

TEST_F(StreamReader, APeerGoneMidFragmentLeavesItsQueueFree)
{
    Rig rig(kLocal, kPeer);
    CTcpConnection* tcp = upStream(rig);
    ASSERT_NE(tcp, nullptr);
    const std::vector<char> rec = streamRecord(kPeer, 1, 7, pattern(3000));
    // 18 header bytes and 1182 of the 3000 body bytes: enough to open the fragment in the data
    // queue and leave it busy.
    feed(tcp, slice(rec, 0, 1200));
    EXPECT_EQ(tcp->rcvData(), 0);
    ASSERT_TRUE(busy(rig.data));

    tcp->setCloseMsg();
    // The close is acted on here. The open fragment has to be given up with it, since its
    // remaining bytes will not be read and the queue would otherwise stay busy for all other
    // senders.
    tcp->primeConnection();
    EXPECT_EQ(rig.data->getStateBits(), 0);
    EXPECT_EQ(rig.data->getNumMsg(), 0);
    EXPECT_EQ(rig.data->writeOffset(), 0) << "the open record is taken back";
    EXPECT_EQ(tcp->getStateBits(), CConnection::bit(CConnection::kStale));
    const std::vector<pseudoMessage> ev = takeAllOf(rig.notices);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(v(ev[0].header.netMsg.classType), kConnectionStale);
    EXPECT_EQ(v(ev[0].header.netMsg.PID), kPeer);
    EXPECT_EQ(v(ev[0].header.netMsg.CID), tcp->getCID());
    EXPECT_EQ(v(ev[0].localMsg.sendType), 1);

    // The queue takes other records again; the stale stream is not read.
    feed(tcp, slice(rec, 1200, rec.size()));
    EXPECT_EQ(tcp->rcvData(), 0);
    dummyMessage h{};
    h.netMsg.classType = 7;
    localMessage local{};
    // A null body pointer goes with the zero messageSize of the cleared header; the call succeeds
    // only if the queue is no longer busy.
    EXPECT_EQ(rig.data->addMsg(local, h, nullptr), 0);
}

TEST_F(StreamReader, DestroyingAConnectionMidFragmentLeavesItsQueueFree)
{
    Rig rig(kLocal, kPeer);
    CTcpConnection* tcp = upStream(rig);
    ASSERT_NE(tcp, nullptr);
    feed(tcp, slice(streamRecord(kPeer, 1, 7, pattern(2000)), 0, 700));
    EXPECT_EQ(tcp->rcvData(), 0);
    ASSERT_TRUE(busy(rig.data));
    // Copied first, because tcp must not be used once it has been disposed of.
    const int16_t s = tcp->getSrcSocket();
    ASSERT_EQ(rig.remote->disposeConnectionNoPrejudice(tcp), 0);
    // Disposal has to release the fragment just as the stale path does: no busy bit remains and
    // the write position is back at the start.
    EXPECT_EQ(rig.data->getStateBits(), 0);
    EXPECT_EQ(rig.data->writeOffset(), 0);
    EXPECT_FALSE(fakesock::isOpen(s)) << "its socket is closed";
}

TEST_F(StreamReader, AControlRecordInPiecesNeverLeavesTheControlQueueBusy)
{
    Rig rig(kLocal, kPeer);
    CTcpConnection* tcp = upStream(rig, 0, true);
    ASSERT_NE(tcp, nullptr);
    char body[4];
    putBE32(body, 42);
    const std::vector<char> rec = streamRecord(kPeer, 1, kDropPlayer, std::string(body, 4));
    // The header and two of the four body bytes. A data message would now be open in its queue; a
    // control record must not show there until it is complete, because datagrams use the same
    // queue.
    feed(tcp, slice(rec, 0, 20));
    EXPECT_EQ(tcp->rcvData(), 0);
    EXPECT_EQ(rig.control->getStateBits(), 0);
    EXPECT_EQ(rig.control->getNumMsg(), 0);
    // A datagram for the control queue still finds it free.
    std::vector<char> d = peerDatagram(kPeer, -1000, kLossyEstConnect, 4, 22);
    EXPECT_EQ(rig.session.routeDatagram(d.data(), 22), 0);
    feed(tcp, slice(rec, 20, rec.size()));
    EXPECT_EQ(tcp->rcvData(), 0);
    std::vector<std::string> bodies;
    const std::vector<pseudoMessage> got = takeAllOf(rig.control, &bodies);
    // The datagram was stored while the stream record was still incomplete, so it comes first and
    // the drop record second.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(v(got[1].header.netMsg.classType), kDropPlayer);
    EXPECT_EQ(v(got[1].localMsg.sendType), 1);
    EXPECT_EQ(getBE32(bodies[1].data()), 42u);
}

using StreamSender = ScriptedTest;

TEST_F(StreamSender, PartialSendsNeverCutARecordAndAFullBufferRefusesWhole)
{
    Rig rig(kLocal, kPeer);
    CTcpConnection* tcp = upStream(rig);
    ASSERT_NE(tcp, nullptr);
    fakesock::Socket& sock = fakesock::at(tcp->getSrcSocket());
    // The fake socket accepts 100 bytes in total, so the first record is cut after its header and
    // 82 body bytes. The rest of it and all later records must wait in the outgoing buffer.
    sock.sendRoom = 100;
    std::vector<char> buf(kRecordHeadSize + 4000);
    message* msg = reinterpret_cast<message*>(buf.data());
    int32_t accepted = 0;
    int16_t r = 0;
    for (int i = 0; i < 40 && r == 0; ++i) {
        msg->header.netMsg.classType = 7;
        msg->header.userMessage.messageSize = 4000;
        // Each record is filled with its own letter, so a piece of a refused or misplaced record
        // would show up in the body comparison below.
        std::memset(messageData(msg), 'a' + i % 26, 4000);
        const int32_t before = tcp->pendingOutput();
        r = tcp->sendMsg(msg, 0);
        if (r == 0) {
            ++accepted;
        } else {
            EXPECT_EQ(r, 9000 - sockio::kWouldBlock);
            EXPECT_EQ(tcp->pendingOutput(), before) << "nothing of a refused record is kept";
        }
        EXPECT_EQ(v(msg->header.netMsg.classType), 7) << "the header is back in host order";
    }
    EXPECT_EQ(r, -1035);
    // 100 bytes went out; k records fit while k x 4018 - 100 <= 65536.
    EXPECT_EQ(accepted, 16);
    EXPECT_EQ(sock.out.size(), 100u);
    // The socket takes more: the pump sends the rest, in order.
    sock.sendRoom = 1 << 30;
    tcp->primeConnection();
    EXPECT_EQ(tcp->pendingOutput(), 0);
    std::vector<std::string> bodies;
    const std::vector<dummyMessage> recs = recordsOf(sock.out, &bodies);
    ASSERT_EQ(static_cast<int32_t>(recs.size()), accepted);
    EXPECT_EQ(sock.out.size(), static_cast<size_t>(accepted) * 4018);
    for (int32_t i = 0; i < accepted; ++i) {
        EXPECT_EQ(v(recs[i].netMsg.classType), 7);
        EXPECT_EQ(v(recs[i].netMsg.CID), 77) << "the peer's connection id";
        EXPECT_EQ(bodies[i], std::string(4000, static_cast<char>('a' + i % 26)));
    }
    // Limits: a record above 32768 bytes is refused and leaves the header alone.
    msg->header.userMessage.messageSize = kMaxStreamRecord - kHeaderSize + 1;
    // The buffer behind msg has room for just 4000 body bytes, so the refusal has to come before
    // the body is touched. The header must also still be in host order.
    EXPECT_EQ(tcp->sendData(&msg->header, kMaxStreamRecord + 1, 0), -27);
    EXPECT_EQ(v(msg->header.userMessage.messageSize), kMaxStreamRecord - kHeaderSize + 1);
    msg->header.netMsg.classType = 0;
    // The size is still over the limit at this point, so the result -39 also shows that a class of
    // 0 is rejected ahead of the size.
    EXPECT_EQ(tcp->sendMsg(msg, 0), -39);
}

TEST_F(StreamSender, KeepAliveAfter601SilentTicksAndAReceivedOneRestartsTheCount)
{
    Rig rig(kLocal, kPeer);
    CTcpConnection* tcp = upStream(rig);
    ASSERT_NE(tcp, nullptr);
    fakesock::Socket& sock = fakesock::at(tcp->getSrcSocket());
    // Parses the whole output from its start on each call, and sock.out is not cleared, so the
    // result is the total sent so far. Any other kind of record in the stream fails the checks.
    auto keepAlives = [&] {
        int n = 0;
        for (const dummyMessage& h : recordsOf(sock.out)) {
            EXPECT_EQ(v(h.netMsg.classType), kKeepAlive);
            EXPECT_EQ(v(h.userMessage.messageSize), 0);
            EXPECT_EQ(v(h.netMsg.CID), 77);
            EXPECT_EQ(v(h.netMsg.PID), kLocal);
            ++n;
        }
        return n;
    };
    setTicks(600);
    tcp->primeConnection();
    EXPECT_EQ(keepAlives(), 0);
    setTicks(601);
    tcp->primeConnection();
    EXPECT_EQ(keepAlives(), 1);
    EXPECT_EQ(sock.out.size(), 18u);
    // Only 399 ticks after the one sent at 601, so the total stays at 1.
    setTicks(1000);
    tcp->primeConnection();
    EXPECT_EQ(keepAlives(), 1);
    dummyMessage ka{};
    ka.netMsg.PID = kPeer;
    ka.netMsg.CID = tcp->getCID();
    ka.netMsg.classType = kKeepAlive;
    // Handed straight to processControl() while the clock stands at 1000, without passing through
    // the socket or rcvData().
    tcp->processControl(&ka, kHeaderSize);
    setTicks(1201);
    tcp->primeConnection();
    EXPECT_EQ(keepAlives(), 1) << "the count restarted at 1000";
    // 601 ticks after the keep-alive received at 1000, so the second one is due.
    setTicks(1601);
    tcp->primeConnection();
    EXPECT_EQ(keepAlives(), 2);
}

} // namespace
