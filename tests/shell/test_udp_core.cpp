// The UDP core over a recorded datagram seam and a driven clock: numbering,
// resend records, acknowledgements, give-up and the send refusals.
#include <cstring>

#include "shell/net_message.h"
#include "tests/shell/udp_fixture.h"

// The tests send through SocketSend, move the clock by hand and then call HandleSocketResends or
// an acknowledgement function, checking what reached the recorded datagrams, the resend list and
// the counters. These static members hold what the send seam records and what it answers, so a
// test can script errors before a send and read the datagrams afterwards. The clock moves only
// when a test assigns it, which lets a due time be checked one millisecond before and exactly when
// it falls. The last test needs none of this and looks up error texts directly.
std::vector<SentDatagram> UdpFixture::sent;
uint32_t UdpFixture::now = 0;
// Results handed out by the send seam in order, with errorIndex as the read position; 0 means the
// datagram went out.
int32_t UdpFixture::nextErrors[8];
int UdpFixture::errorIndex = 0;

namespace {

const uint32_t PEER_A = 0x0200000A;  // 10.0.0.2 as it stands in the address
const uint32_t PEER_B = 0x0300000A;
const uint32_t PEER_C = 0x0400000A;

using UdpCore = UdpFixture;

TEST_F(UdpCore, PeerAddressBytes)
{
    NetAddress a = PeerAddress(0x0100007F);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&a);
    const uint8_t expected[16] = {2, 0, 0x05, 0x0D, 0x7F, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(memcmp(b, expected, 16), 0);
}

TEST_F(UdpCore, ReliableToThreePeersTakesThreeNumbersAndRecords)
{
    uint8_t m[3];
    BuildSeqMessage(NET_START, m);
    for (uint32_t peer : {PEER_A, PEER_B, PEER_C}) {
        NetAddress a = PeerAddress(peer);
        ASSERT_EQ(SocketSend(&a, m, 3, SEND_RELIABLE), 1);
    }
    ASSERT_EQ(sent.size(), 3u);
    for (uint16_t i = 0; i < 3; ++i) {
        EXPECT_EQ(NetMessageSeq(sent[i].bytes.data()), i);
        // Rebuilds the peer from its last octet, held in the top byte: i = 1 gives 0x0300000A,
        // which is PEER_B.
        EXPECT_EQ(sent[i].address, (PEER_A & 0x00FFFFFF) | ((2u + i) << 24));
    }
    EXPECT_EQ(ResendRecordCount(), 3u);
    EXPECT_EQ(SendSequence, 3);
    // The newest record is at the head.
    ResendRecord* head = static_cast<ResendRecord*>(ListFirst(ResendList));
    EXPECT_EQ(head->peer.address, PEER_C);
    // The clock starts at 1000 and the first resend is due 2000 ms after the send.
    EXPECT_EQ(head->due, 3000u);
    EXPECT_EQ(head->length, 3u);
    EXPECT_EQ(NetMessageSeq(head->message), 2);
}

TEST_F(UdpCore, DueAtExactly2000ThenEvery2000GivenUpAfter30)
{
    uint8_t m[7];
    BuildWordMessage(NET_GAME_START, 42, m);
    NetAddress a = PeerAddress(PEER_A);
    ASSERT_EQ(SocketSend(&a, m, 7, SEND_RELIABLE), 1);
    ASSERT_EQ(sent.size(), 1u);
    now = 2999;
    HandleSocketResends();
    EXPECT_EQ(sent.size(), 1u) << "not yet due";
    now = 3000;
    HandleSocketResends();
    ASSERT_EQ(sent.size(), 2u) << "due at exactly 2000 ms";
    EXPECT_EQ(sent[1].bytes, sent[0].bytes) << "the stored copy, same number";
    now = 4999;
    HandleSocketResends();
    EXPECT_EQ(sent.size(), 2u);
    // Round i falls at 1000 + 2000 * i, so i = 2 is 5000 and i = 30 is 61000. The original plus i
    // resends makes i + 1 datagrams, 31 at the end.
    for (int i = 2; i <= 30; ++i) {
        now = 1000 + 2000u * uint32_t(i);
        HandleSocketResends();
        EXPECT_EQ(sent.size(), size_t(i) + 1) << i;
    }
    EXPECT_EQ(UdpStats.resent, 30u);
    EXPECT_EQ(ResendRecordCount(), 1u);
    // At 63000 the thirty resends are used up, so this pass removes the record instead of sending
    // it.
    now += 2000;
    HandleSocketResends();
    EXPECT_EQ(sent.size(), 31u) << "given up, not sent again";
    EXPECT_EQ(ResendRecordCount(), 0u);
    EXPECT_EQ(UdpStats.givenUp, 1u);
}

TEST_F(UdpCore, DueTimeAcrossTheClockWrap)
{
    now = 0xFFFFFC00u;  // the due time wraps to 0x3D0
    uint8_t m[3];
    BuildSeqMessage(NET_START, m);
    NetAddress a = PeerAddress(PEER_A);
    ASSERT_EQ(SocketSend(&a, m, 3, SEND_RELIABLE), 1);
    // A plain now >= due would already be true here, since 0xFFFFFFF0 is larger than 0x3D0. The
    // comparison has to use the wrapped difference, which is still 992 ms short.
    now = 0xFFFFFFF0u;
    HandleSocketResends();
    EXPECT_EQ(sent.size(), 1u) << "a due time past the wrap is not yet reached";
    now = 0x3CFu;
    HandleSocketResends();
    EXPECT_EQ(sent.size(), 1u);
    now = 0x3D0u;
    HandleSocketResends();
    EXPECT_EQ(sent.size(), 2u);
}

TEST_F(UdpCore, AcknowledgementsClearOnlyTheirSendersRecord)
{
    uint8_t m[3];
    BuildSeqMessage(NET_START, m);
    NetAddress a = PeerAddress(PEER_A), b = PeerAddress(PEER_B);
    SocketSend(&a, m, 3, SEND_RELIABLE);  // 0 to A
    SocketSend(&b, m, 3, SEND_RELIABLE);  // 1 to B
    // A record is cleared only when both the peer and the number match; the next two calls each
    // get one of them wrong.
    ClearSocketResnd(PEER_A, 7);
    EXPECT_EQ(ResendRecordCount(), 2u) << "unknown number";
    ClearSocketResnd(PEER_B, 0);
    EXPECT_EQ(ResendRecordCount(), 2u) << "number 0 from the wrong peer";
    ClearSocketResnd(PEER_A, 0);
    EXPECT_EQ(ResendRecordCount(), 1u);
    EXPECT_EQ(static_cast<ResendRecord*>(ListFirst(ResendList))->peer.address, PEER_B);
    ClearSocketResnd(PEER_A, 0);
    EXPECT_EQ(ResendRecordCount(), 1u) << "twice acknowledged";
    // Acknowledgements that match no record, including the repeated one, are not counted.
    EXPECT_EQ(UdpStats.acknowledged, 1u);
}

TEST_F(UdpCore, DropEveryRecordOfOnePeer)
{
    uint8_t m[3];
    BuildSeqMessage(NET_START, m);
    NetAddress a = PeerAddress(PEER_A), b = PeerAddress(PEER_B);
    // Even rounds go to A and odd rounds to B. Sending twice still makes one record per call, so
    // each peer holds two records, not four.
    for (int i = 0; i < 4; ++i) SocketSend(i % 2 ? &b : &a, m, 3, SEND_RELIABLE_TWICE);
    EXPECT_EQ(DropSocketResends(PEER_A), 2u);
    EXPECT_EQ(ResendRecordCount(), 2u);
    EXPECT_EQ(DropSocketResends(PEER_A), 0u);
    EXPECT_EQ(DropSocketResends(PEER_B), 2u);
    EXPECT_EQ(ResendRecordCount(), 0u);
}

TEST_F(UdpCore, ModesSendOnceOrTwice)
{
    struct Case {
        uint32_t mode;
        size_t datagrams;
        uint32_t records;
    } cases[] = {
        {SEND_RELIABLE, 1, 1}, {SEND_PLAIN, 1, 0}, {SEND_TWICE, 2, 0}, {SEND_RELIABLE_TWICE, 2, 1},
    };
    for (const Case& c : cases) {
        sent.clear();
        // Empties the list and sets SendSequence back to 0. Without it the SEND_PLAIN case would
        // still see the record and number left by SEND_RELIABLE.
        ASSERT_EQ(StartResendList(), 1);
        uint8_t m[7];
        BuildScoreMessage(1, 2, m);
        NetAddress a = PeerAddress(PEER_A);
        ASSERT_EQ(SocketSend(&a, m, 7, c.mode), 1);
        ASSERT_EQ(sent.size(), c.datagrams) << c.mode;
        if (c.datagrams == 2) {
            EXPECT_EQ(sent[0].bytes, sent[1].bytes) << "two identical datagrams";
        }
        EXPECT_EQ(ResendRecordCount(), c.records) << c.mode;
        EXPECT_EQ(SendSequence, c.records) << "plain modes take no number";
    }
}

TEST_F(UdpCore, PlainSendLeavesBytesOneAndTwo)
{
    uint8_t m[3];
    BuildBallControlMessage(0x0BB9, m);
    NetAddress a = PeerAddress(PEER_A);
    // A reliable send would write its number over bytes 1 and 2, giving 4D 00. Here those bytes
    // are payload, 0x0BB9 low byte first, and must survive.
    SendSequence = 77;
    ASSERT_EQ(SocketSend(&a, m, 3, SEND_TWICE), 1);
    EXPECT_EQ(sent[0].bytes, (std::vector<uint8_t>{16, 0xB9, 0x0B}));
}

TEST_F(UdpCore, RefusedLengthsAndBlockedSends)
{
    // Larger than the 512-byte limit, so the refused length of 513 still lies inside the array.
    uint8_t m[600] = {NET_CURRENT_TIME};
    NetAddress a = PeerAddress(PEER_A);
    EXPECT_EQ(SocketSend(&a, m, 0, SEND_PLAIN), 0);
    EXPECT_EQ(SocketSend(&a, m, 513, SEND_PLAIN), 0);
    EXPECT_EQ(SocketSend(&a, m, 513, SEND_RELIABLE), 0);
    EXPECT_EQ(SocketSend(&a, m, 2, SEND_RELIABLE), 0) << "no room for the number";
    EXPECT_TRUE(sent.empty());
    // Refusal comes before a number is taken or a record made, so a refused send leaves no gap in
    // the numbering.
    EXPECT_EQ(ResendRecordCount(), 0u);
    EXPECT_EQ(SendSequence, 0);
    EXPECT_EQ(UdpStats.refused, 4u);
    EXPECT_EQ(SocketSend(&a, m, 512, SEND_PLAIN), 1);

    // Would-block is tried again; another error ends the send.
    sent.clear();
    nextErrors[0] = NET_WSAEWOULDBLOCK;
    nextErrors[1] = NET_WSAEWOULDBLOCK;
    EXPECT_EQ(SocketSend(&a, m, 3, SEND_PLAIN), 1);
    // The two blocked attempts are not recorded; only the third, successful one is.
    EXPECT_EQ(sent.size(), 1u);
    errorIndex = 0;
    nextErrors[0] = 10050;
    // A retry would read this 0 and succeed, so the result of 0 below shows that the send stopped
    // at the first error.
    nextErrors[1] = 0;
    EXPECT_EQ(SocketSend(&a, m, 3, SEND_PLAIN), 0);
    // A socket that never stops blocking does not hold the sender forever.
    static int calls;
    calls = 0;
    // The seam is a plain function pointer, so the lambda can't capture anything; that is why the
    // counter is static and is reset by hand.
    UdpSendDatagram = [](const NetAddress*, const uint8_t*, uint32_t) -> int32_t {
        ++calls;
        return NET_WSAEWOULDBLOCK;
    };
    EXPECT_EQ(SocketSend(&a, m, 3, SEND_PLAIN), 0);
    // The first attempt plus WOULDBLOCK_RETRIES further ones.
    EXPECT_EQ(calls, WOULDBLOCK_RETRIES + 1);
}

TEST(SocketErrorTexts, TableAndDefault)
{
    struct { int32_t code; const char* start; } cases[] = {
        {10004, "The (blocking) call was canceled"},
        {10022, "The socket is already bound"},
        {10035, "The socket is marked as nonblocking"},
        {10040, "The datagram was too large"},
        {10048, "The specified address is already in use. (See the SO_REUSEADDR"},
        {10058, "The socket has been shut down; it is not possible to recvfrom"},
        {10093, "A successful WSAStartup must occur before using this function."},
        {0, "Unrecognized error code"},
        {10049, "Unrecognized error code"},
        {-1, "Unrecognized error code"},
    };
    // Compares only the opening words, so the table's texts may run on past what is listed here.
    for (auto& c : cases) EXPECT_EQ(strncmp(SocketErrorText(c.code), c.start, strlen(c.start)), 0) << c.code;
    int known = 0;
    for (int32_t code = 10000; code < 10100; ++code)
        known += strcmp(SocketErrorText(code), "Unrecognized error code") != 0;
    // Fixes how many codes from 10000 to 10099 have their own text, so an entry added or lost in
    // that range shows up even if it is not listed above.
    EXPECT_EQ(known, 17);
}

}  // namespace
