// Wire records: golden bytes of every builder, each reader at its length -1,
// exact and +1, the object-sequence rule across the wrap and the duplicate
// tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "match/player_file.h"
#include "shell/net_message.h"

namespace {

// Two lowercase digits a byte, one space between bytes and none at the ends, so the text of a
// record's first bytes is a prefix of the text of the whole record.
std::string Hex(const uint8_t* bytes, uint32_t n)
{
    std::string s;
    char b[4];
    for (uint32_t i = 0; i < n; ++i) {
        snprintf(b, sizeof b, "%02x", bytes[i]);
        if (i) s += ' ';
        s += b;
    }
    return s;
}

// Fixed point with 0x00010000 as one: the rotation is the unit matrix and words 3, 7 and 11 take
// the offsets, so an x of 0x00018000 is 1.5.
MATRIX Identity(int32_t x, int32_t y, int32_t z)
{
    MATRIX m;
    MATRIX_identity(&m);
    m.w[3] = x;
    m.w[7] = y;
    m.w[11] = z;
    return m;
}

struct Golden {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* hex;  // the whole message, or its first bytes when longer
};

TEST(NetMessageBuilders, GoldenBytes)
{
    uint8_t b[512];
    std::vector<Golden> cases;
    // The builder call is an argument, so b is filled before this body runs. Copying its first n
    // bytes here keeps them from being overwritten by the next builder, since the comparison runs
    // after the last one.
    auto add = [&](const char* name, uint32_t n, const char* hex) {
        cases.push_back({name, std::vector<uint8_t>(b, b + n), hex});
    };
    add("resend 0x1234", BuildResendMessage(0x1234, b), "64 34 12");
    // Bytes 1 and 2 must be written as zero by the builder itself: b starts uninitialised and
    // later holds the previous message.
    add("start", BuildSeqMessage(NET_START, b), "33 00 00");
    add("delay start", BuildSeqMessage(NET_DELAY_START, b), "39 00 00");
    add("create ball", BuildIdMessage(NET_CREATE_BALL, 0x01020304, b), "05 00 00 04 03 02 01");
    add("destroy", BuildIdMessage(NET_DESTROY, 1002, b), "06 00 00 ea 03 00 00");
    add("score", BuildScoreMessage(3, 0x0102, b), "09 00 00 03 00 02 01");
    add("end", BuildWordMessage(NET_NETWORK_END, 125, b), "0b 00 00 7d 00 00 00");
    add("game start", BuildWordMessage(NET_GAME_START, 0xA1B2C3D4, b), "0c 00 00 d4 c3 b2 a1");
    add("current time", BuildWordMessage(NET_CURRENT_TIME, 59, b), "11 00 00 3b 00 00 00");
    add("ball control", BuildBallControlMessage(0x07D2, b), "10 d2 07");
    add("joystick", BuildJoystickMessage(2003, 128, 0xFF, 0x10, b),
        "08 d3 07 00 00 80 00 00 00 ff 00 00 00 10 00 00 00");
    add("shot grab", BuildShotMessage(0x0BB9, -1, b), "1a b9 0b 00 00 ff ff");
    add("delay", BuildDelayMessage(NET_DELAY, 0x11223344, 2, b), "37 00 00 44 33 22 11 02 00 00 00");
    add("delay received", BuildDelayMessage(NET_DELAY_RECEIVED, 7, 0x0100007F, b),
        "38 00 00 07 00 00 00 7f 00 00 01");
    add("dialog no text", BuildDialogMessage(1001, 1025, 3, 0, nullptr, b),
        "34 00 00 e9 03 00 00 01 04 00 00 03 00 00 00 00 00 00 00 "
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    // Letters a to t fill the 20-byte field to its end, so a long text travels without a
    // terminator and the reader has to supply one.
    add("dialog text cut to 20", BuildDialogMessage(7, 1027, 0, 0, "abcdefghijklmnopqrstuvwxyz", b),
        "34 00 00 07 00 00 00 03 04 00 00 00 00 00 00 00 00 00 00 "
        "61 62 63 64 65 66 67 68 69 6a 6b 6c 6d 6e 6f 70 71 72 73 74");
    VECTOR pos{0x00010000, -0x00020000, 0x7FFF};
    // Layout: type, two zero bytes, id 1002 as ea 03 00 00, then 2 and 3 as 16-bit values, three
    // position words (-0x00020000 is 00 00 fe ff) and 180 << 16 as 00 00 b4 00. That makes 27
    // bytes, where the player file begins.
    add("create ship", BuildCreateShipMessage(1002, 2, 3, pos, 180 << 16, "Ann.plr", "Fast.shp", b),
        "04 00 00 ea 03 00 00 02 00 03 00 00 00 01 00 00 00 fe ff ff 7f 00 00 00 00 b4 00 41 6e 6e 2e 70 6c 72 00");
    MATRIX t = Identity(0x00018000, -0x00018000, 5);
    add("periodic", BuildPeriodicMessage(200, 0x0403, t, b),
        "01 c8 03 04 00 00 01 00 00 00 00 00 00 00 00 00 00 80 01 00");
    VECTOR v{0x1000, -0x200, 0};
    add("create bullet", BuildCreateBulletMessage(3004, 1002, v, t, b),
        "16 00 00 bc 0b 00 00 ea 03 00 00 00 10 00 00 00 fe ff ff 00 00 00 00 00 00 01 00");
    uint32_t state[16];
    for (uint32_t i = 0; i < 16; ++i) state[i] = 0x100 + i;
    add("periodic bonus", BuildPeriodicBonusMessage(1, 5, t, state, b), "15 01 05 00 00 00 01 00");
    for (const Golden& g : cases) {
        ASSERT_GE(g.bytes.size(), 1u) << g.name;
        EXPECT_EQ(g.bytes.size(), NetMessageLength(g.bytes[0])) << g.name;
        std::string hex = Hex(g.bytes.data(), uint32_t(g.bytes.size()));
        EXPECT_EQ(hex.substr(0, strlen(g.hex)), g.hex) << g.name;
    }
}

TEST(NetMessageBuilders, LongRecordsPlaceTheirTailFields)
{
    uint8_t b[512];
    uint32_t state[16];
    for (uint32_t i = 0; i < 16; ++i) state[i] = 0x100 + i;
    MATRIX t = Identity(1, 2, 3);
    // 4 bytes of head and 48 of transform put private word 4 at byte 52. Words 4 to 15 take 48
    // bytes up to 100, and words 1 to 3 follow up to 112, which leaves no place for state word 0.
    ASSERT_EQ(BuildPeriodicBonusMessage(1, 5, t, state, b), 112u);
    EXPECT_EQ(Hex(b + 52, 4), "04 01 00 00");   // private word 4 first
    EXPECT_EQ(Hex(b + 96, 4), "0f 01 00 00");   // word 15 last
    EXPECT_EQ(Hex(b + 100, 12), "01 01 00 00 02 01 00 00 03 01 00 00");  // velocity words 1-3

    VECTOR pos{0, 0, 0};
    // The player file field is 64 bytes from 27 on: 63 letters end at byte 89, the terminator is
    // byte 90, and the skate file begins at 27 + 64 = 91.
    ASSERT_EQ(BuildCreateShipMessage(1, 1, 1, pos, 0, std::string(80, 'p').c_str(), "s.shp", b), 155u);
    EXPECT_EQ(b[27 + 62], 'p');
    EXPECT_EQ(b[27 + 63], 0) << "player file cut at 63 and terminated";
    EXPECT_EQ(Hex(b + 91, 6), "73 2e 73 68 70 00");
    EXPECT_EQ(b[154], 0);

    VECTOR v{0, 0, 0};
    ASSERT_EQ(BuildCreateBulletMessage(1, 2, v, t, b), 71u);
    EXPECT_EQ(Hex(b + 23 + 11 * 4, 4), "03 00 00 00") << "transform word 11 ends the record";

    PlayerRecord r{};
    strcpy(r.displayName, "Ann");
    strcpy(r.fileName, "ann.plr");
    r.careerPassingPercentage = 0x55;
    r.ShootAwayAngle = 0x01020304;
    r.FailLength = 0x0C0D;
    // Set by raw offset, since they go out right after FailLength as the tail of the AI message.
    // Moving or resizing PlayerRecord fields before this point changes what goes over the wire.
    reinterpret_cast<uint8_t*>(&r)[470] = 0x0B;  // the last two bytes the message carries
    reinterpret_cast<uint8_t*>(&r)[471] = 0x0A;
    ASSERT_EQ(BuildRemotePlayerNoAIMessage(&r, 0x0200007F, b), 404u);
    EXPECT_EQ(Hex(b, 11), "36 00 00 00 7f 00 00 02 41 6e 6e");
    EXPECT_EQ(b[8 + 64], 'a');
    EXPECT_EQ(b[8 + 384], 0x55);
    // After 8 bytes of head this message has 76 of player data, starting with ShootAwayAngle, and
    // the one above has 396. Together that is 472, one more than the last offset set above.
    ASSERT_EQ(BuildRemotePlayerAIMessage(&r, 9, b), 84u);
    EXPECT_EQ(Hex(b, 12), "35 00 00 00 09 00 00 00 04 03 02 01");
    EXPECT_EQ(Hex(b + 80, 4), "0d 0c 0b 0a");
}

TEST(NetMessageBuilders, PeriodicConversions)
{
    uint8_t b[64];
    PeriodicMotion m{};
    m.objectSequence = 0x81;
    m.objectId = 2002;
    MATRIX_identity(&m.transform);
    MATRIX_rotate(&m.transform, 0, 3, 90 << 16);
    // The 16 fraction bits are dropped toward zero. A plain right shift would turn -100.5 into
    // -101 and -0.25 into -1, and these inputs tell the two apart.
    m.transform.w[3] = 100 << 16 | 0x8000;   // 100.5 -> 100
    m.transform.w[7] = -(100 << 16 | 0x8000);  // -100.5 -> -100 (toward zero)
    m.transform.w[11] = -0x4000;             // -0.25 -> 0
    MATRIX_identity(&m.spin);
    // Velocity is divided by 512 (0x200 gives 1, 0x1FF gives 0), acceleration and turn rate by 8
    // (8 gives 1, 7 gives 0, -24 gives -3).
    m.velocity = VECTOR{0x200, -0x400, 0x1FF};
    m.acceleration = VECTOR{8, -16, 7};
    m.turnRate = -24;
    m.hasBallCount = 5;
    m.ballField = -1;
    ASSERT_EQ(BuildPeriodicShipMessage(m, b), 37u);
    PeriodicShipMessage s;
    ASSERT_EQ(ReadPeriodicShipMessage(b, 37, &s), 1);
    EXPECT_EQ(s.objectSequence, 0x81);
    EXPECT_EQ(s.objectId, 2002);
    int32_t a[3];
    // The expected angles come from the same matrix, so what is judged here is the packing: a
    // shift by 9 keeps 7 fraction bits, and 90 << 16 would become 11520.
    MATRIX_to_angles(m.transform, &a[0], &a[1], &a[2]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.angles[i], int16_t(a[i] >> 9)) << i;
    EXPECT_EQ(s.position[0], 100);
    EXPECT_EQ(s.position[1], -100);
    EXPECT_EQ(s.position[2], 0);
    EXPECT_EQ(s.velocity[0], 1);
    EXPECT_EQ(s.velocity[1], -2);
    EXPECT_EQ(s.velocity[2], 0);
    EXPECT_EQ(s.acceleration[0], 1);
    EXPECT_EQ(s.acceleration[1], -2);
    EXPECT_EQ(s.acceleration[2], 0);
    EXPECT_EQ(s.turnRate, -3);
    EXPECT_EQ(s.flags, SHIP_FLAG_HAS_BALL | SHIP_FLAG_GRAB);
    EXPECT_EQ(Hex(b + 10, 2), "64 00");

    // A nonzero count gives the ball flag. Apart from that, a field of 1 gives the shot flag and
    // -1 the grab flag, while 2 gives neither. The flags are byte 36, the last of the record.
    struct { uint16_t count; int16_t field; uint8_t flags; } flagCases[] = {
        {0, 0, 0}, {1, 0, SHIP_FLAG_HAS_BALL}, {0, 1, SHIP_FLAG_SHOT}, {0, -1, SHIP_FLAG_GRAB}, {0, 2, 0},
    };
    for (auto& c : flagCases) {
        m.hasBallCount = c.count;
        m.ballField = c.field;
        BuildPeriodicShipMessage(m, b);
        EXPECT_EQ(b[36], c.flags) << c.count << " " << c.field;
    }
    ASSERT_EQ(BuildPeriodicBallMessage(m, b), 28u);
    PeriodicBallMessage ball;
    ASSERT_EQ(ReadPeriodicBallMessage(b, 28, &ball), 1);
    EXPECT_EQ(ball.position[1], -100);
    EXPECT_EQ(ball.velocity[1], -2);
    EXPECT_EQ(UnpackAngle(ball.velocity[1]), -0x400);
}

// Every reader refuses one byte short and one byte long, and takes exactly
// its own length.
TEST(NetMessageReaders, ExactLengthOnly)
{
    // The lambdas capture nothing, so they convert to this plain function pointer and give the
    // readers of different message structs one signature.
    struct Case {
        uint8_t type;
        uint32_t length;
        int (*read)(const uint8_t*, uint32_t);
    };
    Case cases[] = {
        {1, 52, [](const uint8_t* b, uint32_t n) { PeriodicMessage m; return ReadPeriodicMessage(b, n, &m); }},
        {2, 37, [](const uint8_t* b, uint32_t n) { PeriodicShipMessage m; return ReadPeriodicShipMessage(b, n, &m); }},
        {3, 28, [](const uint8_t* b, uint32_t n) { PeriodicBallMessage m; return ReadPeriodicBallMessage(b, n, &m); }},
        {4, 155, [](const uint8_t* b, uint32_t n) { CreateShipMessage m; return ReadCreateShipMessage(b, n, &m); }},
        {5, 7, [](const uint8_t* b, uint32_t n) { IdMessage m; return ReadIdMessage(b, n, &m); }},
        {6, 7, [](const uint8_t* b, uint32_t n) { IdMessage m; return ReadIdMessage(b, n, &m); }},
        {8, 17, [](const uint8_t* b, uint32_t n) { JoystickMessage m; return ReadJoystickMessage(b, n, &m); }},
        {9, 7, [](const uint8_t* b, uint32_t n) { ScoreMessage m; return ReadScoreMessage(b, n, &m); }},
        {11, 7, [](const uint8_t* b, uint32_t n) { WordMessage m; return ReadWordMessage(b, n, &m); }},
        {12, 7, [](const uint8_t* b, uint32_t n) { WordMessage m; return ReadWordMessage(b, n, &m); }},
        {16, 3, [](const uint8_t* b, uint32_t n) { BallControlMessage m; return ReadBallControlMessage(b, n, &m); }},
        {17, 7, [](const uint8_t* b, uint32_t n) { WordMessage m; return ReadWordMessage(b, n, &m); }},
        {21, 112, [](const uint8_t* b, uint32_t n) { PeriodicBonusMessage m; return ReadPeriodicBonusMessage(b, n, &m); }},
        {22, 71, [](const uint8_t* b, uint32_t n) { CreateBulletMessage m; return ReadCreateBulletMessage(b, n, &m); }},
        {26, 7, [](const uint8_t* b, uint32_t n) { ShotMessage m; return ReadShotMessage(b, n, &m); }},
        {51, 3, [](const uint8_t* b, uint32_t n) { SeqMessage m; return ReadSeqMessage(b, n, &m); }},
        {52, 39, [](const uint8_t* b, uint32_t n) { DialogMessage m; return ReadDialogMessage(b, n, &m); }},
        {53, 84, [](const uint8_t* b, uint32_t n) { RemotePlayerAIMessage m; return ReadRemotePlayerAIMessage(b, n, &m); }},
        {54, 404, [](const uint8_t* b, uint32_t n) { RemotePlayerNoAIMessage m; return ReadRemotePlayerNoAIMessage(b, n, &m); }},
        {55, 11, [](const uint8_t* b, uint32_t n) { DelayMessage m; return ReadDelayMessage(b, n, &m); }},
        {56, 11, [](const uint8_t* b, uint32_t n) { DelayMessage m; return ReadDelayMessage(b, n, &m); }},
        {57, 3, [](const uint8_t* b, uint32_t n) { SeqMessage m; return ReadSeqMessage(b, n, &m); }},
        {100, 3, [](const uint8_t* b, uint32_t n) { ResendMessage m; return ReadResendMessage(b, n, &m); }},
    };
    // Bigger than the longest length plus one (405), so the probe that is one byte long stays
    // inside the buffer. The zero bodies must be accepted: type and length decide here.
    uint8_t b[520] = {};
    for (const Case& c : cases) {
        b[0] = c.type;
        EXPECT_EQ(NetMessageLength(c.type), c.length) << int(c.type);
        EXPECT_EQ(c.read(b, c.length - 1), 0) << int(c.type) << " short";
        EXPECT_EQ(c.read(b, c.length), 1) << int(c.type) << " exact";
        EXPECT_EQ(c.read(b, c.length + 1), 0) << int(c.type) << " long";
        EXPECT_EQ(NetMessageLengthValid(b, c.length), 1) << int(c.type);
        EXPECT_EQ(NetMessageLengthValid(b, c.length - 1), 0) << int(c.type);
        EXPECT_EQ(NetMessageLengthValid(b, c.length + 1), 0) << int(c.type);
        b[0] = 99;  // no reader takes another type's bytes
        EXPECT_EQ(c.read(b, c.length), 0) << int(c.type) << " wrong type";
    }
    // A type without a record has length 0 and is refused at each size tried. Type 58, NET_VOICE,
    // is in neither list because its length depends on the chunk.
    for (int type : {0, 7, 10, 13, 14, 15, 18, 20, 23, 50, 59, 99, 101, 255}) {
        b[0] = uint8_t(type);
        EXPECT_EQ(NetMessageLength(uint8_t(type)), 0u) << type;
        for (uint32_t n : {1u, 3u, 7u, 39u, 404u}) EXPECT_EQ(NetMessageLengthValid(b, n), 0) << type << " " << n;
    }
    EXPECT_EQ(NetMessageLengthValid(b, 0), 0);
    EXPECT_EQ(NetMessageLengthValid(nullptr, 3), 0);
}

TEST(NetMessageReaders, DialogTextAndFileNamesComeOutTerminated)
{
    uint8_t b[160];
    // The input holds no zero byte after the type, so a terminator found afterwards was put there
    // by the reader. It costs the last character of a full field: 19 of 20 remain, or 63 of 64.
    memset(b, 'x', sizeof b);
    b[0] = NET_DIALOG;
    DialogMessage d;
    ASSERT_EQ(ReadDialogMessage(b, 39, &d), 1);
    EXPECT_EQ(strlen(d.text), 19u);
    b[0] = NET_CREATE_SHIP;
    CreateShipMessage c;
    ASSERT_EQ(ReadCreateShipMessage(b, 155, &c), 1);
    EXPECT_EQ(strlen(c.playerFile), 63u);
    EXPECT_EQ(strlen(c.skateFile), 63u);
}

// Voice: 8 bytes plus the chunk size its total length and chunk number give.
TEST(NetMessageReaders, VoiceChunkLengths)
{
    // The valid length is 8 + min(256, total - 256 * chunk). Chunk 1 of 300 leaves 44, so 52;
    // chunk 255 of 65535 leaves 255, so 263. With nothing left, as for chunk 1 of 256 or a total
    // of 0, even the bare 8-byte head is refused.
    struct Case {
        uint8_t chunk;
        uint16_t total;
        uint32_t length;
        int valid;
    } cases[] = {
        {0, 1, 9, 1},       {0, 1, 8, 0},       {0, 1, 10, 0},    {0, 256, 264, 1}, {0, 300, 264, 1},
        {1, 300, 52, 1},    {1, 300, 264, 0},   {1, 256, 9, 0},   {1, 256, 8, 0},   {0, 0, 8, 0},
        {2, 768, 264, 1},   {3, 768, 264, 0},   {255, 65535, 263, 1}, {0, 256, 263, 0},
    };
    uint8_t b[300] = {};
    for (const Case& c : cases) {
        b[0] = NET_VOICE;
        b[3] = c.chunk;
        b[4] = uint8_t(c.total);
        b[5] = uint8_t(c.total >> 8);
        EXPECT_EQ(NetMessageLengthValid(b, c.length), c.valid)
            << int(c.chunk) << " " << c.total << " " << c.length;
        VoiceMessage v;
        EXPECT_EQ(ReadVoiceMessage(b, c.length, &v), c.valid);
    }
    uint8_t voice[300];
    for (int i = 0; i < 300; ++i) voice[i] = uint8_t(i);
    EXPECT_EQ(BuildVoiceMessage(1, 300, 0x0102, voice, b), 52u);
    EXPECT_EQ(Hex(b, 10), "3a 00 00 01 2c 01 02 01 00 01");
    EXPECT_EQ(BuildVoiceMessage(2, 300, 1, voice, b), 0u) << "a chunk beyond the total builds nothing";
    EXPECT_EQ(BuildVoiceMessage(0, 300, 1, voice, b), 264u);
}

// A periodic message is dropped when it is 1 to 127 steps behind the last
// accepted one, across the 8-bit wrap.
TEST(ObjectSequence, DroppedWhenUpTo127Behind)
{
    // The distance is (last - s) modulo 256. 10 then 139 is 127 behind and dropped; 10 then 138 is
    // 128 behind, which counts as ahead. Distance 0 is accepted, so a repeated number is not
    // filtered here.
    struct Case {
        uint32_t last;
        uint8_t s;
        int accepted;
    } cases[] = {
        {10, 10, 1},  {10, 11, 1},  {10, 5, 0},   {10, 9, 0},    {10, 200, 0},  // 66 behind across the wrap
        {10, 139, 0}, {10, 138, 1}, {0, 255, 0},  {0, 128, 1},   {0, 129, 0},
        {255, 0, 1},  {255, 127, 1}, {255, 128, 0}, {200, 10, 1}, {200, 73, 0}, {200, 72, 1},
        {130, 2, 1},  {130, 3, 0},
    };
    for (const Case& c : cases) {
        uint32_t last = c.last;
        EXPECT_EQ(AcceptObjectSequence(&last, c.s), c.accepted) << c.last << " then " << int(c.s);
        // Acceptance moves last to s, even across the wrap (255 then 0 stores 0). A drop leaves it
        // alone, so a late message cannot drag the mark back.
        EXPECT_EQ(last, c.accepted ? c.s : c.last);
    }
    // The counter is wider than a byte and runs on to 257; the value returned is its low byte
    // before the increment.
    uint32_t send = 254;
    EXPECT_EQ(NextObjectSequence(&send), 254);
    EXPECT_EQ(NextObjectSequence(&send), 255);
    EXPECT_EQ(NextObjectSequence(&send), 0);
    EXPECT_EQ(send, 257u);
}

TEST(DuplicateTables, PairsRingAndNumberZero)
{
    DuplicateEntry entries[3];
    DuplicateTable t{entries, 3, 0};
    // The entries are uninitialised stack memory, so the table must be cleared before the first
    // lookup, and a cleared slot must not match number 0.
    ClearDuplicateTable(&t);
    EXPECT_EQ(CheckDuplicate(&t, 0x0100007F, 0), 0) << "seq 0 is a real number";
    EXPECT_EQ(CheckDuplicate(&t, 0x0100007F, 0), 1) << "the second datagram of an R2 send";
    EXPECT_EQ(CheckDuplicate(&t, 0x0200007F, 0), 0) << "another sender";
    EXPECT_EQ(CheckDuplicate(&t, 0x0100007F, 1), 0);
    // Full: the next pair replaces the oldest {1, 0}.
    EXPECT_EQ(CheckDuplicate(&t, 0x0300007F, 9), 0);
    // A hit stores nothing, so these three lookups can stand in any order. The one for {1, 0} has
    // to come after them: it misses, is stored again and pushes out the next oldest pair.
    EXPECT_EQ(CheckDuplicate(&t, 0x0200007F, 0), 1);
    EXPECT_EQ(CheckDuplicate(&t, 0x0100007F, 1), 1);
    EXPECT_EQ(CheckDuplicate(&t, 0x0300007F, 9), 1);
    EXPECT_EQ(CheckDuplicate(&t, 0x0100007F, 0), 0) << "forgotten once replaced";
    ClearDuplicateTable(&t);
    EXPECT_EQ(CheckDuplicate(&t, 0x0300007F, 9), 0);

    struct { DuplicateTable* table; uint32_t size; } sizes[] = {
        {&StartTable, 32}, {&ScoreTable, 32}, {&EndTable, 32},
        {&ProbeTable, 128}, {&AnswerTable, 128}, {&DialogTable, 256},
    };
    ClearGameDuplicateTables();
    ClearSetupDuplicateTables();
    for (auto& s : sizes) {
        EXPECT_EQ(s.table->size, s.size);
        // Numbers 0 to size + 4 are five more than fit. With size 32, the numbers 32 to 36 replace
        // 0 to 4, so 36 is still found and 4 counts as new again.
        for (uint32_t i = 0; i < s.size + 5; ++i) EXPECT_EQ(CheckDuplicate(s.table, 1, uint16_t(i)), 0);
        EXPECT_EQ(CheckDuplicate(s.table, 1, uint16_t(s.size + 4)), 1);
        EXPECT_EQ(CheckDuplicate(s.table, 1, 4), 0) << "the oldest pairs gave way";
    }
    ClearGameDuplicateTables();
    EXPECT_EQ(CheckDuplicate(&StartTable, 1, 40), 0);
    // DialogTable took 0 to 260 and then 4 again, so 255 is still among its 256 pairs unless the
    // clear above touched it.
    EXPECT_EQ(CheckDuplicate(&DialogTable, 1, 255), 1) << "set-up tables are cleared on their own";
}

}  // namespace
