// Wire records: golden bytes of every builder (header in network order, body
// as sent), the header conversion and the bounded readers.
#include "ipdrive/wire.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/ipdrive/ipd_fixture.h"

namespace {

using ipdtest::peerDatagram;
using ipdtest::v;

using Bytes = std::vector<uint8_t>;

ab makeAddr(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint16_t port)
{
    // Written byte by byte so that the result does not depend on the host's byte order: port 5002
    // is 0x138A and is stored as 13 8A. The copy below needs the target to be exactly these 6
    // bytes.
    const uint8_t raw[6] = {a, b, c, d, static_cast<uint8_t>(port >> 8), static_cast<uint8_t>(port)};
    ab out;
    std::memcpy(&out, raw, sizeof(out));
    return out;
}

uint16_t portNet(uint16_t port)
{
    // Gives the port in network order in memory: 1234 is 0x04D2 and becomes the bytes 04 D2.
    const uint8_t raw[2] = {static_cast<uint8_t>(port >> 8), static_cast<uint8_t>(port)};
    uint16_t out;
    std::memcpy(&out, raw, 2);
    return out;
}

// What goes on the wire for a built record: the header in network order,
// then the body.
Bytes wireBytes(const char* rec, int32_t total)
{
    // Works on a copy, so the record under test stays in host order for further checks.
    std::vector<char> copy(rec, rec + total);
    pseudoMessage* head = reinterpret_cast<pseudoMessage*>(copy.data());
    htonHeader(&head->header);
    // Skips the 6 local bytes in front of the header; they are bookkeeping of the receiving side
    // and are not sent.
    return Bytes(copy.begin() + 6, copy.end());
}

// Turns pairs of hex digits into bytes. Spaces may stand between pairs but not inside one, and the
// digits between two spaces must be even in number.
Bytes hex(const std::string& text)
{
    Bytes out;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

Bytes zeros(size_t n) { return Bytes(n, 0); }
Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// Leaves out the terminating zero, so the expected bytes must add padding or terminators
// explicitly.
Bytes text(const char* s) { return Bytes(s, s + std::strlen(s)); }

struct GoldenCase {
    const char* name;
    // Gets the buffer and its capacity and returns the record length, which includes the 6 local
    // bytes that `expected` leaves out.
    std::function<int32_t(char*, int32_t)> build;
    Bytes expected;
};

const ab kAddr = makeAddr(127, 0, 0, 1, 5002);

// The expected bytes start with PID, CID, class, time stamp and body size, of 4, 4, 2, 4 and 4
// bytes. For dropPlayer that is 0, 0, FFFD (-3), 0 and 4, then the body 01020304. The changeMaster
// size 0x28 is 40: a 4-byte count, three PIDs of 4 bytes and 24 zero bytes.
std::vector<GoldenCase> goldenCases()
{
    // The changeMaster case captures this array by value, because its function runs after this one
    // has returned.
    const int32_t masterPids[3] = {2, 3, 1};
    return {
        {"addPlayer, 5-character name",
         [](char* r, int32_t c) { return buildAddPlayer(r, c, 7, "Alice", 5, kAddr); },
         cat({hex("00000000 00000000 FFFE 00000000 0000002B"), hex("00000007 0005 0006"),
              text("Alice"), hex("7F000001 138A"), zeros(24)})},
        {"dropPlayer", [](char* r, int32_t c) { return buildPidMessage(r, c, kDropPlayer, 0x01020304); },
         hex("00000000 00000000 FFFD 00000000 00000004 01020304")},
        {"playerReady", [](char* r, int32_t c) { return buildEmptyMessage(r, c, kPlayerReady); },
         hex("00000000 00000000 FFF8 00000000 00000000")},
        {"startAddPlayers", [](char* r, int32_t c) { return buildStartAddPlayers(r, c, 2); },
         hex("00000000 00000000 FFF7 00000000 00000004 00000002")},
        {"join request",
         [](char* r, int32_t c) { return buildJoinRequest(r, c, "Bob", kAddr, 0x11223344); },
         cat({hex("FFFFFFFF 00000002 FFF4 11223344 0000001E"), text("Bob"), zeros(17),
              hex("7F000001 138A 00000000")})},
        {"join request keeps 20 characters",
         [](char* r, int32_t c) {
             // 25 letters for a field of 20: the first 20 fill it completely, with no terminator
             // on the wire.
             return buildJoinRequest(r, c, "ABCDEFGHIJKLMNOPQRSTUVWXY", kAddr, 1);
         },
         cat({hex("FFFFFFFF 00000002 FFF4 00000001 0000001E"), text("ABCDEFGHIJKLMNOPQRST"),
              hex("7F000001 138A 00000000")})},
        {"lossyEstConnect", [](char* r, int32_t c) { return buildLossyEstConnect(r, c, 5); },
         hex("00000000 FFFFFC18 FFF3 00000000 00000004 00000005")},
        {"losslessEstConnect, port 1234",
         [](char* r, int32_t c) { return buildLosslessEstConnect(r, c, 9, portNet(1234)); },
         hex("00000000 FFFFFC18 FFF2 00000000 0000000C 00000009 04D2FFFF 00000000")},
        {"losslessEstConnect, port 0x1234",
         [](char* r, int32_t c) { return buildLosslessEstConnect(r, c, 9, portNet(0x1234)); },
         hex("00000000 FFFFFC18 FFF2 00000000 0000000C 00000009 12340000 00000000")},
        {"join accepted",
         [](char* r, int32_t c) { return buildJoinAccepted(r, c, 0, 4, 0x0A0B0C0D, "Host", 50000); },
         cat({hex("FFFFFFFF 00000002 FFF1 0000C350 00000020 00000000 00000004 0A0B0C0D"),
              text("Host"), zeros(16)})},
        {"join refused", [](char* r, int32_t c) { return buildJoinRefused(r, c, -9, 7); },
         hex("FFFFFFFF 00000002 FFF0 00000007 00000002 FFF7")},
        {"ackConnection, datagram",
         [](char* r, int32_t c) { return buildAckConnectionDatagram(r, c, 3); },
         hex("00000000 00000000 FFEF 00000000 00000004 00000003")},
        {"ackConnection, stream",
         [](char* r, int32_t c) { return buildAckConnectionStream(r, c, 3, portNet(1234)); },
         hex("00000000 00000000 FFEF 00000000 0000000C 00000003 04D2FFFF 00000000")},
        {"nackConnection", [](char* r, int32_t c) { return buildNackConnection(r, c, -1); },
         hex("00000000 00000000 FFEE 00000000 00000002 FFFF")},
        {"HLAddPlayer", [](char* r, int32_t c) { return buildPidMessage(r, c, kHLAddPlayer, 6); },
         hex("00000000 00000000 FFEA 00000000 00000004 00000006")},
        {"abortAddPlayer", [](char* r, int32_t c) { return buildEmptyMessage(r, c, kAbortAddPlayer); },
         hex("00000000 00000000 FFE9 00000000 00000000")},
        {"changeMaster",
         [masterPids](char* r, int32_t c) { return buildChangeMaster(r, c, masterPids, 3); },
         cat({hex("00000000 00000000 FFE4 00000000 00000028 00000003 00000002 00000003 00000001"),
              zeros(24)})},
        {"complainStruct", [](char* r, int32_t c) { return buildPidMessage(r, c, kComplainStruct, 3); },
         hex("00000000 00000000 FFE3 00000000 00000004 00000003")},
        {"HLAck", [](char* r, int32_t c) { return buildHLAck(r, c, 12); },
         hex("00000000 0000000C FF37 00000000 00000000")},
        {"keepAlive", [](char* r, int32_t c) { return buildEmptyMessage(r, c, kKeepAlive); },
         hex("00000000 00000000 FB50 00000000 00000000")},
    };
}

TEST(WireBuilders, GoldenBytes)
{
    for (const GoldenCase& gc : goldenCases()) {
        SCOPED_TRACE(gc.name);
        char rec[600];
        // A non-zero fill, so that a byte the builder forgets to write shows up as 5A instead of
        // passing for a padding zero.
        std::memset(rec, 0x5A, sizeof(rec));
        const int32_t total = gc.build(rec, sizeof(rec));
        // Stops here on a wrong length, because wireBytes would otherwise copy by it, and a
        // refusal is negative.
        ASSERT_EQ(total, static_cast<int32_t>(gc.expected.size()) + 6);
        EXPECT_EQ(wireBytes(rec, total), gc.expected);
    }
}

TEST(WireBuilders, RefuseWhatDoesNotFitOrBreaksALimit)
{
    char rec[600];
    const int32_t pids[101] = {};
    EXPECT_EQ(buildChangeMaster(rec, sizeof(rec), pids, 101), -27);
    // 100 PIDs is the largest list taken: the 24-byte head, a count of 4 and 24 trailing bytes,
    // and 400 bytes of PIDs, 452 in all.
    EXPECT_EQ(buildChangeMaster(rec, sizeof(rec), pids, 100), 24 + 28 + 400);
    EXPECT_EQ(buildChangeMaster(rec, sizeof(rec), pids, -1), -27);
    // A join request needs 24 + 30 = 54 bytes, so a capacity of 53 is refused and 54 is just
    // enough.
    EXPECT_EQ(buildJoinRequest(rec, 53, "a", kAddr, 0), -27);
    EXPECT_EQ(buildJoinRequest(rec, 54, "a", kAddr, 0), 54);
    EXPECT_EQ(buildAddPlayer(rec, sizeof(rec), 1, "x", -1, kAddr), -27);
    EXPECT_EQ(buildEmptyMessage(nullptr, 100, kKeepAlive), -27);
}

TEST(WireBuilders, HostNoticeIsInHostOrder)
{
    char rec[64];
    // Length 28 is the head and a 4-byte body. The flag becomes the send type, and the two times
    // go to the receive stamp and the sent stamp.
    ASSERT_EQ(buildHostNotice(rec, sizeof(rec), kDropPlayer, true, 0x01020304, 77, 10077), 28);
    const pseudoMessage* head = reinterpret_cast<const pseudoMessage*>(rec);
    EXPECT_EQ(v(head->localMsg.rcvTimeStamp), 77u);
    EXPECT_EQ(v(head->localMsg.sendType), 1);
    EXPECT_EQ(v(head->header.netMsg.PID), -1);
    EXPECT_EQ(v(head->header.netMsg.CID), -1);
    EXPECT_EQ(v(head->header.netMsg.classType), kDropPlayer);
    EXPECT_EQ(v(head->header.netMsg.sentTimeStamp), 10077u);
    EXPECT_EQ(v(head->header.userMessage.messageSize), 4);
    int32_t pid;
    // Copied out without conversion: this body is in host order, unlike the big-endian bodies of
    // the records that go on the wire.
    std::memcpy(&pid, messageData(rec), 4);
    EXPECT_EQ(pid, 0x01020304);
    // For kGameLost the notice has no body, so the length is the bare 24-byte head. `head` still
    // points at the same buffer and sees the new record.
    ASSERT_EQ(buildHostNotice(rec, sizeof(rec), kGameLost, false, 0, 1, 2), 24);
    EXPECT_EQ(v(head->header.userMessage.messageSize), 0);
}

TEST(WireBuilders, ServerRequests)
{
    adServerRequest req;
    // A server request is built in network order at once, so its bytes are compared without
    // htonHeader. The body size 0x22 is 34: a port of 2 bytes, a name field of 20 and a game type
    // field of 12.
    buildServerRequest(&req, kListGamesRequest, 0x30, portNet(5002), "", "Zintrix", 0x01020304);
    Bytes got(reinterpret_cast<uint8_t*>(&req), reinterpret_cast<uint8_t*>(&req) + sizeof(req));
    EXPECT_EQ(got, cat({hex("FFFFFFFF 00000030 FC0C 01020304 00000022 138A"), zeros(20),
                        text("Zintrix"), zeros(5)}));
    // A 16-letter game type is cut to the 12 bytes of its field and fills it without a terminator.
    buildServerRequest(&req, kDeAdvertise, -1, portNet(5002), "Host", "ABCDEFGHIJKLMNOP", 0);
    got.assign(reinterpret_cast<uint8_t*>(&req), reinterpret_cast<uint8_t*>(&req) + sizeof(req));
    EXPECT_EQ(got, cat({hex("FFFFFFFF FFFFFFFF FC12 00000000 00000022 138A"), text("Host"), zeros(16),
                        text("ABCDEFGHIJKL")}));
}

TEST(WireHeader, ConvertedTwiceIsUnchanged)
{
    dummyMessage h;
    h.netMsg.PID = 0x01020304;
    // Negative values check that the sign survives: -1000 goes out as FFFFFC18 and the class -13
    // as FFF3.
    h.netMsg.CID = -1000;
    h.netMsg.classType = -13;
    h.netMsg.sentTimeStamp = 0xA0B0C0D0u;
    h.userMessage.messageSize = 511;
    dummyMessage orig = h;
    htonHeader(&h);
    const Bytes once(reinterpret_cast<uint8_t*>(&h), reinterpret_cast<uint8_t*>(&h) + sizeof(h));
    EXPECT_EQ(once, hex("01020304 FFFFFC18 FFF3 A0B0C0D0 000001FF"));
    // Swapping twice gives back the original, which lets one function serve for both sending and
    // receiving.
    htonHeader(&h);
    EXPECT_EQ(std::memcmp(&h, &orig, sizeof(h)), 0);
}

TEST(WireHeader, PortFormRoundTrips)
{
    char at[4];
    // The port takes the first two bytes. The other two follow the sign of those bytes read as a
    // little-endian 16-bit number: 04 D2 reads as 0xD204, which is negative, and gives FFFF; 7F 7F
    // is positive and gives 0000.
    putPortForm(at, portNet(1234));
    EXPECT_EQ(Bytes(at, at + 4), hex("04D2FFFF"));
    EXPECT_EQ(getPortForm(at), portNet(1234));
    putPortForm(at, portNet(0x7F7F));
    EXPECT_EQ(Bytes(at, at + 4), hex("7F7F0000"));
}

TEST(WireReaders, CheckDatagramTable)
{
    struct Case {
        const char* name;
        std::vector<char> bytes;
        int32_t len;        // bytes received (may be fewer than the vector holds)
        int16_t expect;
    };
    // The size 0x7FFFFFFF is there because adding the 18-byte header to it overflows 32 bits, so a
    // plain comparison of the sum could let it pass. The join request needs 30 body bytes and join
    // accepted 32; each is tried one byte short. Bytes after the stated body are allowed.
    const std::vector<Case> cases = {
        {"empty", {}, 0, -1},
        {"17 bytes", peerDatagram(1, 1, 5, 0, 18), 17, -1},
        {"negative size", peerDatagram(1, 1, 5, -4, 18), 18, -1},
        {"size beyond the datagram", peerDatagram(1, 1, 5, 10, 27), 27, -1},
        {"huge size", peerDatagram(1, 1, 5, 0x7FFFFFFF, 22), 22, -1},
        {"lossyEstConnect body too short", peerDatagram(1, -1000, kLossyEstConnect, 2, 20), 20, -1},
        {"join request body too short", peerDatagram(-1, 2, kJoinRequest, 29, 47), 47, -1},
        {"join accepted body too short", peerDatagram(-1, 2, kJoinAccepted, 31, 49), 49, -1},
        {"losslessEstConnect body too short", peerDatagram(1, -1000, kLosslessEstConnect, 4, 22), 22, -1},
        {"header only", peerDatagram(1, 1, 5, 0, 18), 18, 0},
        {"data with trailing bytes", peerDatagram(1, 1, 5, 4, 28), 28, 0},
        {"lossyEstConnect", peerDatagram(1, -1000, kLossyEstConnect, 4, 22), 22, 0},
        {"join request", peerDatagram(-1, 2, kJoinRequest, 30, 48), 48, 0},
        {"keepAlive", peerDatagram(1, 1, kKeepAlive, 0, 18), 18, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> buf = c.bytes;
        // One byte more than the stated length, so the comparison for refused datagrams also
        // covers the byte just past the end. It also gives the empty case some storage.
        buf.resize(static_cast<size_t>(c.len) + 1);
        const std::vector<char> before = buf;
        // The empty case passes a null pointer, so the length has to be checked before the header
        // is read.
        EXPECT_EQ(checkDatagram(c.len ? buf.data() : nullptr, c.len), c.expect);
        if (c.expect != 0) {
            EXPECT_EQ(buf, before) << "a refused datagram stays as received";
        } else {
            // An accepted datagram has its header converted in place. That is why the size can be
            // read here directly; left in network order, a size of 4 would read as 0x04000000.
            dummyMessage h;
            std::memcpy(&h, buf.data(), sizeof(h));
            EXPECT_GE(v(h.userMessage.messageSize), 0);
            EXPECT_LE(v(h.userMessage.messageSize) + kHeaderSize, c.len);
        }
    }
}

TEST(WireReaders, AddPlayerBodyIsBounded)
{
    char rec[200];
    const int32_t total = buildAddPlayer(rec, sizeof(rec), 9, "Carol", 5, kAddr);
    const char* body = messageData(rec);
    // The body is 43 bytes: 8 fixed bytes, the 5-letter name, the 6-byte address and 24 zero
    // bytes.
    const int32_t size = total - kRecordHeadSize;
    AddPlayerBody out;
    ASSERT_EQ(readAddPlayer(body, size, &out), 0);
    EXPECT_EQ(out.pid, 9);
    EXPECT_STREQ(out.name, "Carol");
    EXPECT_EQ(std::memcmp(&out.addr, &kAddr, sizeof(ab)), 0);

    // One byte short of the fixed part, which holds the PID, the name length and the address
    // length.
    EXPECT_EQ(readAddPlayer(body, 7, &out), -1);
    EXPECT_EQ(readAddPlayer(body, 8 + 5 + 5, &out), -1) << "address cut short";
    char bad[64];
    std::memcpy(bad, body, 64);
    // Offset 4 holds the name length. 60 goes past the 43-byte body, so trusting it would read
    // beyond the record.
    putBE16(bad + 4, 60); // name longer than the body
    EXPECT_EQ(readAddPlayer(bad, size, &out), -1);
    // Restores the valid body, so the next refusal is due to the address length alone.
    std::memcpy(bad, body, 64);
    putBE16(bad + 6, 4); // not an ab
    EXPECT_EQ(readAddPlayer(bad, size, &out), -1);

    // A long name is cut to 20 characters and terminated.
    const char* longName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // The builder writes all 26 letters; the cut is made by the reader. The body is therefore 8 +
    // 26 + 6 + 24 = 64 bytes, the length passed below.
    buildAddPlayer(rec, sizeof(rec), 9, longName, 26, kAddr);
    ASSERT_EQ(readAddPlayer(messageData(rec), 32 + 26 + 6, &out), 0);
    EXPECT_STREQ(out.name, "ABCDEFGHIJKLMNOPQRST");
}

TEST(WireReaders, JoinBodies)
{
    char rec[100];
    buildJoinRequest(rec, sizeof(rec), "ABCDEFGHIJKLMNOPQRSTUVWXY", kAddr, 5);
    JoinRequestBody req;
    ASSERT_EQ(readJoinRequest(messageData(rec), 30, &req), 0);
    // The 20 letters fill the wire field without a terminator, so the reader has to add one in its
    // own, longer buffer.
    EXPECT_STREQ(req.name, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(readJoinRequest(messageData(rec), 29, &req), -1);

    buildJoinAccepted(rec, sizeof(rec), 1, 2, 3, "ABCDEFGHIJKLMNOPQRSTUV", 4);
    JoinAcceptedBody acc;
    // The 32 bytes are two PIDs and a tick of 4 bytes each and a 20-byte name. The builder's last
    // argument, 4, goes to the header's time stamp and does not appear in the body.
    ASSERT_EQ(readJoinAccepted(messageData(rec), 32, &acc), 0);
    EXPECT_EQ(acc.myPID, 1);
    EXPECT_EQ(acc.yourPID, 2);
    EXPECT_EQ(acc.sendTick, 3u);
    EXPECT_STREQ(acc.masterName, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(readJoinAccepted(messageData(rec), 31, &acc), -1);

    buildJoinRefused(rec, sizeof(rec), -10, 0);
    int16_t code;
    ASSERT_EQ(readBody16(messageData(rec), 2, &code), 0);
    EXPECT_EQ(code, -10);
    EXPECT_EQ(readBody16(messageData(rec), 1, &code), -1);
    int32_t v;
    EXPECT_EQ(readBody32(messageData(rec), 3, &v), -1);
}

TEST(WireReaders, ConnectAndChangeMasterBodies)
{
    char rec[600];
    buildLosslessEstConnect(rec, sizeof(rec), 77, portNet(1234));
    int32_t cid;
    uint16_t port;
    ASSERT_EQ(readConnectBody(messageData(rec), 12, &cid, &port), 0);
    EXPECT_EQ(cid, 77);
    EXPECT_EQ(port, portNet(1234));
    // Five bytes hold the whole id but cut the port short, and the body is refused as a whole.
    EXPECT_EQ(readConnectBody(messageData(rec), 5, &cid, &port), -1);

    const int32_t pids[3] = {2, 3, 1};
    buildChangeMaster(rec, sizeof(rec), pids, 3);
    int32_t got[kMaxChangeMasterPIDs];
    int32_t n = 0;
    // 40 bytes: the count, three PIDs and the 24 trailing zeros.
    ASSERT_EQ(readChangeMaster(messageData(rec), 40, got, kMaxChangeMasterPIDs, &n), 0);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(got[0], 2);
    EXPECT_EQ(got[2], 1);
    // A count of 3 needs 4 + 12 = 16 bytes, so 15 is one too few.
    EXPECT_EQ(readChangeMaster(messageData(rec), 15, got, kMaxChangeMasterPIDs, &n), -1);
    putBE32(messageData(rec), 101);
    // 101 PIDs would need 408 bytes and 576 are offered, so this refusal comes from the limit on
    // the count and not from the length.
    EXPECT_EQ(readChangeMaster(messageData(rec), 600 - 24, got, kMaxChangeMasterPIDs, &n), -1);
    // Reads as -1 when signed and as a huge count when unsigned; it must be refused either way.
    putBE32(messageData(rec), 0xFFFFFFFFu);
    EXPECT_EQ(readChangeMaster(messageData(rec), 40, got, kMaxChangeMasterPIDs, &n), -1);
}

TEST(WireReaders, GameListEntries)
{
    // Each entry is a 6-byte address and two zero-terminated strings. The second has strings
    // longer than the reader keeps, and the third ends before its first terminator.
    const Bytes body = cat({hex("0A000001 1389"), text("Zintrix"), zeros(1), text("Host"), zeros(1),
                            hex("0A000002 1389"), text("ABCDEFGHIJKLMNOP"), zeros(1),
                            text("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), zeros(1),
                            hex("0A000003 1389"), text("cut")});
    const char* b = reinterpret_cast<const char*>(body.data());
    const int32_t len = static_cast<int32_t>(body.size());
    // Each successful read moves this to the start of the next entry, so the calls must be made in
    // order.
    int32_t pos = 0;
    GameListEntry e;
    ASSERT_EQ(readGameListEntry(b, len, &pos, &e), 0);
    EXPECT_STREQ(e.gameType, "Zintrix");
    EXPECT_STREQ(e.masterName, "Host");
    EXPECT_EQ(v(e.addr.port), portNet(5001));
    ASSERT_EQ(readGameListEntry(b, len, &pos, &e), 0);
    // Both strings are cut to fit, but the position must still pass their full length, or the next
    // read would start inside this entry.
    EXPECT_STREQ(e.gameType, "ABCDEFGHIJKL");
    EXPECT_STREQ(e.masterName, "ABCDEFGHIJKLMNOPQRST");
    const int32_t before = pos;
    EXPECT_EQ(readGameListEntry(b, len, &pos, &e), -1) << "unterminated string";
    // A failed read leaves the position where it was, so the caller must stop at the first -1
    // instead of calling again.
    EXPECT_EQ(pos, before);
    // Three bytes are left, fewer than the 6 of an address.
    pos = len - 3;
    EXPECT_EQ(readGameListEntry(b, len, &pos, &e), -1) << "address cut short";
}

} // namespace
