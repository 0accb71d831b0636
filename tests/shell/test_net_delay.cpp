// The delay measurement against scripted peers: the network pass is
// replaced by peers that answer each probe after their round trip on the
// driven clock, and send their own done message when this machine sends
// its. The peers' answers go through the real set-up handler.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/fixed.h"
#include "engine/log.h"
#include "match/game_edges.h"
#include "shell/game_messages.h"
#include "shell/net_delay.h"
#include "shell/net_message.h"
#include "shell/net_roster.h"
#include "shell/program_links.h"
#include "tests/shell/udp_fixture.h"

namespace {

// Runs the delay measurement on a driven clock, without sockets or real waiting. The fixture puts
// ScriptedPass in place of the network pass; each call moves the clock by 1 ms, reads what was
// newly sent, queues the peers' answers and passes those now due to the set-up handler. Tests add
// peers, call FindNetworkDelay and compare the slots and derived tick counts. The conversion table
// and the late-answer test skip the loop and call the code directly. The script's state is global
// and is cleared in SetUp.
const uint32_t B = 0x0200000A;  // 10.0.0.2
const uint32_t C = 0x0300000A;

struct Peer {
    uint32_t address;
    uint32_t roundTrip;  // ms
    bool silent;          // never answers, never sends its done message
    uint16_t lastProbe;   // seq of the last probe answered (probes come twice)
    // Needed beside lastProbe: its starting 0 could also be the number of a real first probe.
    bool answered;
    uint16_t seq;         // its own reliable numbers
};

struct Pending {
    uint32_t due;
    uint32_t from;
    std::vector<uint8_t> bytes;
};

std::vector<Peer> peers;
std::vector<Pending> pending;
// Index of the first sent datagram the peers have not yet looked at, so that each is reacted to
// once.
size_t scanned = 0;
uint32_t passes = 0;
uint32_t sleeps = 0;

void Schedule(uint32_t due, Peer& p, uint8_t* bytes, uint32_t n)
{
    // Writes a fresh number into the caller's buffer. Messages scheduled separately therefore
    // never look like twins to the duplicate filter until the 16-bit number wraps.
    StampNetMessageSeq(bytes, p.seq++);
    pending.push_back({due, p.address, std::vector<uint8_t>(bytes, bytes + n)});
}

// One pass: 1 ms passes; the peers react to what this machine sent; what is
// due arrives.
void ScriptedPass()
{
    passes += 1;
    UdpFixture::now += 1;
    for (; scanned < UdpFixture::sent.size(); ++scanned) {
        const SentDatagram& d = UdpFixture::sent[scanned];
        for (Peer& p : peers) {
            // A silent peer drops out here, for probes and done messages alike.
            if (p.address != d.address || p.silent) continue;
            uint8_t b[16];
            if (d.bytes[0] == NET_DELAY) {
                DelayMessage m;
                ASSERT_EQ(ReadDelayMessage(d.bytes.data(), uint32_t(d.bytes.size()), &m), 1);
                if (p.answered && p.lastProbe == m.seq) continue;  // the probe's twin
                p.answered = true;
                p.lastProbe = m.seq;
                // The probe's own clock is sent back. The answer is due one round trip after that
                // clock, not after this pass: a probe stamped 1000 with a 200 ms trip is answered
                // at 1200.
                uint32_t n = BuildDelayMessage(NET_DELAY_RECEIVED, m.clock, m.player, b);
                // Sent twice with one number, as the answer goes out.
                Schedule(m.clock + p.roundTrip, p, b, n);
                // The copy has the same due time and number, so the handler should filter it.
                pending.push_back(pending.back());
            } else if (d.bytes[0] == NET_DELAY_START) {
                uint32_t n = BuildSeqMessage(NET_DELAY_START, b);
                Schedule(UdpFixture::now + 5, p, b, n);
            }
        }
    }
    std::vector<Pending> later;
    for (Pending& m : pending) {
        // The signed difference stays right when the clock wraps. At 1200 a message due at 1200
        // gives 0 and is delivered; one due at 1203 gives -3 and waits.
        if (int32_t(UdpFixture::now - m.due) >= 0)
            HandleSetupMessage(nullptr, m.bytes.data(), uint32_t(m.bytes.size()), m.from);
        else
            later.push_back(m);
    }
    // Keeps the messages not yet due, in the order they were queued.
    pending.swap(later);
}

// Does not touch the clock; time moves only in ScriptedPass.
void CountSleep() { sleeps += 1; }

// Returns an empty string when the file cannot be opened, so a missing log shows up as a failed
// search.
std::string ReadAll(const char* path)
{
    std::string s;
    if (FILE* f = fopen(path, "r")) {  // text mode, as the log writes
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) s.append(buffer, n);
        fclose(f);
    }
    return s;
}

struct Delay : UdpFixture {
    void (*savedServe)() = nullptr;
    void (*savedSleep)() = nullptr;
    void SetUp() override
    {
        UdpFixture::SetUp();
        UdpSocket = 5;
        NetworkGame = 1;
        savedServe = ServeNetworkOnce;
        savedSleep = SleepOneMs;
        ServeNetworkOnce = ScriptedPass;
        SleepOneMs = CountSleep;
        peers.clear();
        pending.clear();
        scanned = 0;
        passes = sleeps = 0;
        ClearSetupDuplicateTables();
        LocalPlayerRecord = PlayerRecord{};
        InitNetPlayers();
        // The local player goes in first and takes slot 0, which is why the tests find the first
        // peer in slot 1.
        AddNetworkPlayer(0);
    }
    void TearDown() override
    {
        FreeNetPlayers();
        ServeNetworkOnce = savedServe;
        SleepOneMs = savedSleep;
        UdpSocket = UDP_SOCKET_CLOSED;
        NetworkGame = 0;
        SetNetworkDelay(0);
        // SetNetworkDelay(0) leaves this at its floor of 2, so it is cleared separately.
        CollideIgnoreCount = 0;
        UdpFixture::TearDown();
    }
    void AddPeer(uint32_t address, uint32_t roundTrip, bool silent = false)
    {
        // The peer's own numbers start at 500 and no probe has been answered yet.
        peers.push_back({address, roundTrip, silent, 0, false, 500});
        ASSERT_EQ(AddNetworkPlayer(address), 1);
        int slot = NetPlayerCount - 1;
        // The size already counts the new peer: the first is peer1.plr, the second peer2.plr. The
        // log test looks for these names.
        snprintf(NetPlayers[slot].fileName, NET_NAME_BYTES, "peer%u.plr", unsigned(peers.size()));
    }
    // Distinct probes this machine sent to address (each goes out twice).
    uint32_t ProbesTo(uint32_t address)
    {
        std::vector<uint16_t> seqs;
        for (const SentDatagram& d : sent)
            if (d.address == address && d.bytes[0] == NET_DELAY) seqs.push_back(NetMessageSeq(d.bytes.data()));
        uint32_t distinct = 0;
        // Counts changes between neighbours, so it relies on both copies of a probe following each
        // other among the probes to that address.
        for (size_t i = 0; i < seqs.size(); ++i) distinct += (i == 0 || seqs[i] != seqs[i - 1]) ? 1 : 0;
        EXPECT_EQ(seqs.size(), 2 * distinct) << "every probe is sent twice";
        return distinct;
    }
};

TEST(DelayConversion, Table)
{
    struct Case {
        int32_t meanMs;
        // Whole ticks at 60 a second, with a floor of 4: 107 ms is 6.42 ticks and gives 6. The
        // hold-off follows the ticks but does not fall below 28, and the ignore count runs from 2
        // to 32 in these rows.
        int16_t ticks, holdOff, ignore;
    } cases[] = {
        {0, 4, 28, 2},       // no peers
        {107, 6, 28, 2},     // 200 ms round trips
        {200, 11, 28, 2},  // 0.2 s is 13107 / 65536: 11.9997 ticks
        {600, 36, 36, 3},
        {1000, 60, 60, 5},
        {-5, 4, 28, 2},      // clamped to 0
        {20000, 600, 600, 32},  // clamped to 10000
    };
    for (const Case& c : cases) {
        SetNetworkDelay(c.meanMs);
        // Repeats the clamp to 0..10000 so that the expected fraction is worked out from the
        // limited value.
        int32_t ms = c.meanMs < 0 ? 0 : c.meanMs > 10000 ? 10000 : c.meanMs;
        EXPECT_EQ(NetworkDelay, FixedDiv(ms * FIXED_ONE, 1000 * FIXED_ONE)) << c.meanMs;
        EXPECT_EQ(NetworkDelayTicks, c.ticks) << c.meanMs;
        EXPECT_EQ(BallHoldOffTicks, c.holdOff) << c.meanMs;
        EXPECT_EQ(CollideIgnoreCount, c.ignore) << c.meanMs;
    }
    SetNetworkDelay(0);
    CollideIgnoreCount = 0;
}

TEST_F(Delay, OnePeerAt200MsRoundTrips)
{
    AddPeer(B, 200);
    FindNetworkDelay(nullptr);
    EXPECT_EQ(ProbesTo(B), 16u) << "rounds 0 to 15";
    // Fourteen round trips enter the sum although sixteen probes go out. In whole numbers 2800 /
    // 13 is 215, and half of that is 107; by now the field holds the one-way mean, no longer a
    // sum.
    EXPECT_EQ(NetPlayers[1].delaySum, 14u * 200 / 13 / 2) << "107 ms";
    EXPECT_EQ(NetworkDelay, FixedDiv(107 * FIXED_ONE, 1000 * FIXED_ONE));
    EXPECT_EQ(NetworkDelayTicks, 6);
    EXPECT_EQ(BallHoldOffTicks, 28);
    EXPECT_EQ(CollideIgnoreCount, 2);
    EXPECT_EQ(DelayStartCount, 1);
    EXPECT_GT(SetupFiltered, 0u) << "the answers' twins were filtered";
    EXPECT_EQ(DelayRound, 15);
}

TEST_F(Delay, TwoPeersAveraged)
{
    AddPeer(B, 186);  // 14 x 186 / 13 / 2 = 100
    AddPeer(C, 558);  // 14 x 558 / 13 / 2 = 300
    FindNetworkDelay(nullptr);
    EXPECT_EQ(NetPlayers[1].delaySum, 100u);
    EXPECT_EQ(NetPlayers[2].delaySum, 300u);
    // The mean of 100 and 300 ms. The fraction falls just short of 12 ticks, so 11 are expected.
    EXPECT_EQ(NetworkDelay, FixedDiv(200 * FIXED_ONE, 1000 * FIXED_ONE));
    EXPECT_EQ(NetworkDelayTicks, 11);
    EXPECT_EQ(ProbesTo(B), 16u);
    EXPECT_EQ(ProbesTo(C), 16u);
    EXPECT_EQ(DelayStartCount, 2);
}

TEST_F(Delay, NoPeers)
{
    FindNetworkDelay(nullptr);
    // With nobody to average the delay is 0, and the floors of 4, 28 and 2 still apply.
    EXPECT_EQ(NetworkDelay, 0);
    EXPECT_EQ(NetworkDelayTicks, 4);
    EXPECT_EQ(BallHoldOffTicks, 28);
    EXPECT_EQ(CollideIgnoreCount, 2);
    EXPECT_LT(UdpFixture::now - 1000, 100u) << "nothing to wait for";
}

TEST_F(Delay, ASilentPeerTimesOutAndCountsZero)
{
    ASSERT_NE(OpenDebugLog("delay.log"), nullptr);
    AddPeer(B, 100);
    AddPeer(C, 0, true);
    const uint32_t start = UdpFixture::now;
    FindNetworkDelay(nullptr);
    // Closed before reading, so that all buffered text is in the file.
    CloseDebugLog();
    std::string log = ReadAll("delay.log");
    size_t first = log.find("Network delay measurement timed out\n");
    ASSERT_NE(first, std::string::npos);
    // Searching from first + 1 skips the match already found, so only a second message can satisfy
    // this.
    EXPECT_NE(log.find("Network delay measurement timed out\n", first + 1), std::string::npos)
        << "both loops give up";
    EXPECT_NE(log.find("\tNo answer from player peer2.plr\n"), std::string::npos);
    EXPECT_EQ(log.find("No answer from player peer1.plr"), std::string::npos);
    EXPECT_EQ(DelayRound, 0) << "the silent peer held the first round";
    EXPECT_EQ(NetPlayers[2].delaySum, 0u);
    // B's answers do not count for anything here: the measurement never got beyond round 0.
    EXPECT_EQ(NetworkDelay, 0);
    EXPECT_EQ(NetworkDelayTicks, 4);
    // Two loops of 20 s each without progress, and no more.
    uint32_t took = UdpFixture::now - start;
    EXPECT_GE(took, 2u * DELAY_TIMEOUT_MS);
    // The upper bound leaves 1000 ms for the passes around the two waits.
    EXPECT_LT(took, 2u * DELAY_TIMEOUT_MS + 1000);
    EXPECT_GT(sleeps, passes / 2) << "idle passes yield";
}

TEST_F(Delay, LateAndRepeatedAnswersAreNotCounted)
{
    AddPeer(B, 0);
    AddPeer(C, 0);
    // The round is set up by hand and the handler called directly, so ScriptedPass never runs and
    // the peers' round trips of 0 play no part.
    DelayAnswers = 0;
    DelayRound = 3;
    SendNetworkDelayMessage();
    const uint32_t probe = DelayProbeClock;
    // An answer to this probe now measures 50 ms, the sum expected for B.
    UdpFixture::now += 50;
    uint8_t b[16];
    struct Case {
        uint32_t from;
        uint32_t clock;
        uint16_t seq;
        // Running totals after each row, so the order of the rows matters.
        uint16_t answers;
        uint32_t sumB;
        const char* what;
    } cases[] = {
        {B, probe - 500, 1, 0, 0, "an answer to an earlier probe"},
        {B, probe, 2, 1, 50, "the answer"},
        {B, probe, 2, 1, 50, "its twin (same number)"},
        {B, probe, 3, 1, 50, "a second answer of the same round"},
        {0x0900000A, probe, 4, 1, 50, "a machine outside the roster"},
        {C, probe, 5, 2, 50, "the other peer"},
    };
    for (const Case& c : cases) {
        uint32_t n = BuildDelayMessage(NET_DELAY_RECEIVED, c.clock, 0, b);
        // Row three repeats number 2 and tests the duplicate filter; row four has a new number,
        // passes that filter and must be stopped because B has already answered this round.
        StampNetMessageSeq(b, c.seq);
        HandleSetupMessage(nullptr, b, n, c.from);
        EXPECT_EQ(DelayAnswers, c.answers) << c.what;
        EXPECT_EQ(NetPlayers[1].delaySum, c.sumB) << c.what;
    }
    SendNetworkDelayMessage();
    EXPECT_EQ(NetPlayers[1].delayAnswered, 0) << "a new probe opens the round";
}

}  // namespace
