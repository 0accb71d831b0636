// The pump's control pass over a control-queue fixture: records too large for
// the scratch record, a busy queue, the routing of each type to its
// connection, and the records present when the pass began.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ipdrive/scripted_fixture.h"

namespace {

using namespace ipdtest;

using ControlPass = ScriptedTest;

// Adds a control record to the control queue as a datagram would.
void put(Rig& r, int32_t pid, int32_t cid, int16_t type, const std::string& body = std::string())
{
    // The local part stays zeroed, as these records are routed by the PID, CID and type in the
    // header.
    localMessage local{};
    dummyMessage h{};
    h.netMsg.PID = pid;
    h.netMsg.CID = cid;
    h.netMsg.classType = type;
    // addMsg gets no separate length, so the header must state the size of the body.
    h.userMessage.messageSize = static_cast<int32_t>(body.size());
    // A fatal assertion in a helper leaves the helper alone. The test that called put goes on,
    // with its failure recorded.
    ASSERT_EQ(r.control->addMsg(local, h, body.data()), 0);
}

// Gives the four bytes of a connection id in network order, so 61 becomes 00 00 00 3D. The
// explicit length keeps the zero bytes, which would otherwise end the string at once.
std::string be32(int32_t x)
{
    char b[4];
    putBE32(b, static_cast<uint32_t>(x));
    return std::string(b, 4);
}

TEST_F(ControlPass, ARecordTooLargeForTheScratchRecordIsDroppedUnread)
{
    Rig rig(0, 5);
    CTcpConnection* tcp = upStream(rig);
    ASSERT_NE(tcp, nullptr);
    // The oversized record is a close on purpose: had it been acted on, the connection would no
    // longer be up. The keep-alive behind it shows that the pass goes on after a drop.
    put(rig, 5, tcp->getCID(), kConnectionClosed, std::string(600, 'x'));
    put(rig, 5, tcp->getCID(), kKeepAlive);
    // A handled keep-alive stamps the connection with the current tick, so a new tick value before
    // each pass shows which pass reached it.
    setTicks(50);
    EXPECT_EQ(rig.session.controlPass(), 0);
    EXPECT_EQ(rig.control->getNumMsg(), 0);
    EXPECT_EQ(tcp->isConnectionUp(), 1) << "the 600-byte close was not handled";
    EXPECT_EQ(v(tcp->getState().tempLastTickle), 50u) << "the record after it was";
    // 512 data bytes is the most that fits: 24 + 512 = 536.
    put(rig, 5, tcp->getCID(), kKeepAlive, std::string(513, 'y'));
    // With 513 bytes the record comes to 537, one over the limit. This one fills the 536 exactly
    // and must still be handled.
    put(rig, 5, tcp->getCID(), kKeepAlive, std::string(512, 'y'));
    setTicks(60);
    EXPECT_EQ(rig.session.controlPass(), 0);
    EXPECT_EQ(v(tcp->getState().tempLastTickle), 60u);
}

TEST_F(ControlPass, ABusyControlQueueStopsThePass)
{
    Rig rig(0, 5);
    put(rig, 5, 1, kKeepAlive);
    dummyMessage h{};
    h.netMsg.classType = kDropPlayer;
    h.userMessage.messageSize = 4;
    localMessage local{};
    CConnection* other = rig.session.getVarEnd();
    // Starting a message of 4 bytes makes the queue busy until all 4 have come. The unfinished
    // message is not in the count, so the 1 below is the keep-alive.
    ASSERT_EQ(rig.control->startFragMsg(other, local, h), 0);
    EXPECT_EQ(rig.session.controlPass(), 0);
    EXPECT_EQ(rig.control->getNumMsg(), 1) << "nothing taken while busy";
    // The missing 4 bytes complete the message and end the busy state, so the next pass takes both
    // records. The fragment must come from the connection that began the message.
    ASSERT_EQ(rig.control->addFragData(other, "abcd", 4), 0);
    EXPECT_EQ(rig.session.controlPass(), 0);
    EXPECT_EQ(rig.control->getNumMsg(), 0);
}

TEST_F(ControlPass, EachTypeReachesItsConnectionOrIsDropped)
{
    // Everything is queued first and handled in one pass, so the steps depend on their order: a
    // connection must be paired before the records that rely on the pairing.
    Rig rig(0, 5);
    // A waiting stream connection and a waiting datagram connection to PID 5.
    CTcpConnection* stream = static_cast<CTcpConnection*>(rig.connect(CSession::kLosslessType));
    CUdpConnection* lossy = static_cast<CUdpConnection*>(rig.connect(CSession::kLossyType));
    ASSERT_NE(stream, nullptr);
    ASSERT_NE(lossy, nullptr);
    // The announcement's body is 12 bytes: the peer's connection id, the port to connect to and
    // four zero bytes.
    std::string announce = be32(61);
    char port[4];
    putPortForm(port, portNet(6200));
    announce += std::string(port, 4) + std::string(4, '\0');

    struct Step {
        const char* name;
        int32_t pid;
        int32_t cid;
        int16_t type;
        std::string body;
    };
    // The records from player 8 come first while both connections still wait. If one were wrongly
    // paired, the matching record from player 5 would find nothing left to pair with. The HLAck
    // names id 61, which the stream learns from the announcement two steps before it.
    const std::vector<Step> steps = {
        {"-14 from an unknown player: dropped", 8, kConnectRequestCID, kLosslessEstConnect, announce},
        {"-13 from an unknown player: dropped", 8, kConnectRequestCID, kLossyEstConnect, be32(62)},
        {"-14 pairs with the waiting stream", 5, kConnectRequestCID, kLosslessEstConnect, announce},
        {"-13 pairs with the waiting datagram connection", 5, kConnectRequestCID, kLossyEstConnect, be32(62)},
        {"HLAck by the peer's own id", 5, 61, kHLAck, ""},
        {"join request: dropped", -1, 2, kJoinRequest, std::string(30, '\0')},
        {"keep-alive to an unknown connection: dropped", 5, 9999, kKeepAlive, ""},
        {"an event for an extra connection: to the connection, which ignores -26", 5, stream->getCID(),
         kConnectionStale, ""},
    };
    for (const Step& s : steps) put(rig, s.pid, s.cid, s.type, s.body);
    EXPECT_EQ(rig.session.controlPass(), 0);
    EXPECT_EQ(rig.control->getNumMsg(), 0) << "every record was taken or dropped";

    EXPECT_EQ(stream->isConnectionUp(), 1) << "announced, connected and answered";
    EXPECT_EQ(stream->getOtherCID(), 61);
    // The stream connects to the port carried in the announcement, still in network order.
    EXPECT_EQ(fakesock::at(stream->getSrcSocket()).connectPort, portNet(6200));
    EXPECT_EQ(recordsOf(fakesock::at(stream->getSrcSocket()).out).size(), 1u) << "the -17 answer";
    EXPECT_EQ(lossy->isConnectionUp(), 1);
    EXPECT_EQ(lossy->getOtherCID(), 62);
    // The datagram acknowledgement went to the peer's address.
    const std::vector<fakesock::Datagram>& sent = fakesock::at(rig.udp).sent;
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].addr, v(rig.remoteAddr.ipAddr));
    dummyMessage h;
    std::memcpy(&h, sent[0].bytes.data(), sizeof(h));
    // The header was sent in network order. Swapping bytes twice restores them, so the same
    // conversion serves to read it back.
    htonHeader(&h);
    EXPECT_EQ(v(h.netMsg.classType), kAckConnection);
    // The acknowledgement is addressed with the peer's own id, 62, not with the id this side gave
    // the connection.
    EXPECT_EQ(v(h.netMsg.CID), 62);
    // Two connectionEstablished notices, one per connection.
    const std::vector<pseudoMessage> ev = takeAllOf(rig.notices);
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(v(ev[0].header.netMsg.classType), kConnectionEstablished);
    EXPECT_EQ(v(ev[1].header.netMsg.classType), kConnectionEstablished);
}

TEST_F(ControlPass, AnAnnouncementWithNoOpenConnectionIsDropped)
{
    // The player is known here but no connection was opened, so the records fail for want of a
    // waiting connection and not because of their sender.
    Rig rig(0, 5);
    std::string announce = be32(61) + std::string(8, '\0');
    put(rig, 5, kConnectRequestCID, kLosslessEstConnect, announce);
    put(rig, 5, kConnectRequestCID, kLossyEstConnect, be32(62));
    put(rig, 5, kConnectRequestCID, kLossyEstConnect, "");   // body cut short
    EXPECT_EQ(rig.session.controlPass(), 0);
    EXPECT_EQ(rig.control->getNumMsg(), 0);
    // A dropped announcement must not be acknowledged, or the peer would believe it had a
    // connection.
    EXPECT_TRUE(fakesock::at(rig.udp).sent.empty());
}

TEST_F(ControlPass, RecordsPostedDuringThePassWaitForTheNextOne)
{
    Rig rig(0, 5);
    CTcpConnection* tcp = static_cast<CTcpConnection*>(rig.connect(CSession::kLosslessType));
    ASSERT_NE(tcp, nullptr);
    tcp->setSticky(1);   // a default connection: its events go to the control queue
    put(rig, 5, kConnectRequestCID, kLosslessEstConnect, be32(61) + std::string(8, '\0'));
    // The acknowledgement uses the id 61 that the record before it brings, so both must be handled
    // in this order within the same pass.
    put(rig, 5, 61, kHLAck);
    EXPECT_EQ(rig.session.controlPass(), 0);
    EXPECT_EQ(tcp->isConnectionUp(), 1);
    // The pass began with two records and takes two. The event posted while it ran is the third,
    // and leaving it keeps a pass from running on for as long as its own handling posts more.
    ASSERT_EQ(rig.control->getNumMsg(), 1) << "the connection's own event, left for the next pass";
    pseudoMessage head;
    ASSERT_EQ(rig.control->peekMsgHeader(&head), 0);
    EXPECT_EQ(v(head.header.netMsg.classType), kConnectionEstablished);
    EXPECT_EQ(v(head.header.netMsg.CID), tcp->getCID());
    // Nothing goes to the host's notice queue, since a sticky connection reports through the
    // control queue instead.
    EXPECT_EQ(rig.notices->getNumMsg(), 0);
    EXPECT_EQ(rig.session.controlPass(), 0);
    EXPECT_EQ(rig.control->getNumMsg(), 0) << "taken by the game";
}

TEST_F(ControlPass, EventsOfDefaultConnectionsAreTheGamesAndAPeersCloseReachesAnExtraOne)
{
    Rig rig(0, 5);
    // The two streams get the same close record and differ in the sticky setting, which decides
    // who handles it.
    CTcpConnection* sticky = upStream(rig, 0, true);
    CTcpConnection* extra = upStream(rig);
    ASSERT_TRUE(sticky && extra);
    put(rig, 5, sticky->getCID(), kConnectionClosed);
    put(rig, 5, extra->getCID(), kConnectionClosed);
    EXPECT_EQ(rig.session.controlPass(), 0);
    EXPECT_EQ(rig.control->getNumMsg(), 0);
    EXPECT_EQ(sticky->isConnectionUp(), 1) << "taken by the game, not handed on";
    // Compares the whole set of bits, so stale must be the one state left, with the up state
    // cleared.
    EXPECT_EQ(extra->getStateBits(), CConnection::bit(CConnection::kStale));
    const std::vector<pseudoMessage> ev = takeAllOf(rig.notices);
    ASSERT_EQ(ev.size(), 1u) << "the extra connection tells its host";
    EXPECT_EQ(v(ev[0].header.netMsg.classType), kConnectionClosed);
    EXPECT_EQ(v(ev[0].header.netMsg.CID), extra->getCID());
    EXPECT_EQ(v(ev[0].localMsg.sendType), 1);
}

TEST_F(ControlPass, WithoutAGameTheJoinRequestAndDataAreDropped)
{
    Rig rig(0, 5);
    // The pass must cope with a session that has no game: it still empties the queue instead of
    // leaving the records for a later pass.
    rig.session.setGame(nullptr);
    put(rig, -1, 2, kJoinRequest, std::string(30, '\0'));
    put(rig, 5, 1, kKeepAlive);
    EXPECT_EQ(rig.session.controlPass(), 0);
    EXPECT_EQ(rig.control->getNumMsg(), 0);
    // A data datagram before any game is dropped too.
    std::vector<char> d = peerDatagram(5, 1, 7, 0, 18);
    // Here the caller is told of the drop by -2, and nothing is left in the data queue.
    EXPECT_EQ(rig.session.routeDatagram(d.data(), 18), -2);
    EXPECT_EQ(rig.data->getNumMsg(), 0);
    // Puts the game back, so the rig goes out of scope in the state it was made in.
    rig.session.setGame(rig.game);
}

} // namespace
