// Three UDP machines in one process, each with its own copy of the network
// globals, over a datagram queue that loses every fifth datagram: B and C
// join A, find each other through A's relay, agree on the sorted roster and
// then pass their reliable dialog messages, each arriving once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "shell/game_messages.h"
#include "match/session.h"
#include "shell/dialog_seams.h"
#include "shell/net_message.h"
#include "shell/net_roster.h"
#include "shell/program_links.h"
#include "shell/udp_transport.h"

namespace {

// Plays three machines in turn on a single set of network globals. Load puts a machine's saved
// state into the globals and marks it as current, Save takes the state back, and every call into
// the network code has to stand between the two. Whatever is sent meanwhile goes through Capture
// onto a shared queue, stamped with the current machine's address. RunUntil takes datagrams off
// that queue, drops some, hands the others to the set-up handler of the addressed machine, and
// moves the shared clock so that lost messages are sent again.
struct Datagram {
    uint32_t from;
    uint32_t to;
    std::vector<uint8_t> bytes;
};

// One machine's share of the globals.
struct Machine {
    uint32_t address = 0;
    bool host = false;
    PlayerRecord profile{};
    NetPlayer players[NET_PLAYER_SLOTS];
    uint16_t count = 0;
    uint32_t localNumber = 0;
    uint16_t hosting = 0, startReceived = 0;
    uint32_t joined = 0;
    uint16_t sendSequence = 0;
    // Only the pointer is swapped in and out; each machine has its own list, started in SetUp and
    // freed in TearDown.
    GenericList* resends = nullptr;
    UdpCounters stats{};
    uint32_t filtered = 0;
    DuplicateEntry dialogEntries[DIALOG_TABLE_ENTRIES];
    uint32_t dialogNext = 0;
    // Belongs to the test alone, so Save and Load leave it out. RunUntil reads it to decide
    // whether strangers may still join.
    bool sorted = false;
    std::vector<std::string> texts;  // set on this machine's edit
};

std::deque<Datagram> wire;
// Null until the first Load; Capture and RecordText use it without a check.
Machine* current = nullptr;
// One clock for all machines. It moves only when RunUntil steps it, so resend times do not depend
// on the speed of the test run.
uint32_t clockMs = 0;
uint32_t ReadClock() { return clockMs; }

int32_t Capture(const NetAddress* peer, const uint8_t* bytes, uint32_t length)
{
    // The bytes are copied, since the datagram is delivered long after the sender's call has
    // returned.
    wire.push_back({current->address, peer->address, std::vector<uint8_t>(bytes, bytes + length)});
    return 0;
}
uintptr_t RecordText(void*, uint32_t, uint32_t message, uintptr_t, uintptr_t l)
{
    if (message == DLG_WM_SETTEXT) current->texts.push_back(reinterpret_cast<const char*>(l));
    return 0;
}
uintptr_t NoSend(void*, uint32_t, uintptr_t, uintptr_t) { return 0; }
int NoPost(void*, uint32_t, uintptr_t, uintptr_t) { return 1; }
void* NoItem(void*, uint32_t) { return nullptr; }

// Must list the same globals as Load. One missing here would leak from one machine into the next.
// The slots are copied as raw memory, so the record pointers in them are shared with the globals,
// not duplicated.
void Save(Machine& m)
{
    m.profile = LocalPlayerRecord;
    memcpy(m.players, NetPlayers, sizeof NetPlayers);
    m.count = NetPlayerCount;
    m.localNumber = LocalPlayerNumber;
    m.hosting = Hosting;
    m.startReceived = StartReceived;
    m.joined = JoinedAddress;
    m.sendSequence = SendSequence;
    m.resends = ResendList;
    m.stats = UdpStats;
    m.filtered = SetupFiltered;
    memcpy(m.dialogEntries, DialogTable.entries, sizeof m.dialogEntries);
    m.dialogNext = DialogTable.next;
}
void Load(Machine& m)
{
    LocalPlayerRecord = m.profile;
    memcpy(NetPlayers, m.players, sizeof NetPlayers);
    NetPlayerCount = m.count;
    LocalPlayerNumber = m.localNumber;
    Hosting = m.hosting;
    StartReceived = m.startReceived;
    JoinedAddress = m.joined;
    SendSequence = m.sendSequence;
    ResendList = m.resends;
    UdpStats = m.stats;
    SetupFiltered = m.filtered;
    memcpy(DialogTable.entries, m.dialogEntries, sizeof m.dialogEntries);
    DialogTable.next = m.dialogNext;
    // Names the sender for Capture, so a machine must be loaded before it sends.
    current = &m;
}

struct Mesh : ::testing::Test {
    Machine machines[3];
    uint32_t (*savedClock)() = nullptr;
    DatagramSender savedSender = nullptr;
    DialogCalls savedCalls;
    // Their sum numbers the datagrams taken off the wire and so picks the ones to lose; it runs on
    // from one RunUntil to the next.
    uint32_t delivered = 0, lost = 0;

    void SetUp() override
    {
        savedClock = MatchClock;
        savedSender = UdpSendDatagram;
        savedCalls = SetupDialogCalls;
        MatchClock = ReadClock;
        UdpSendDatagram = Capture;
        SetupDialogCalls = DialogCalls{NoSend, NoPost, RecordText, NoItem};
        UdpSocket = 5;
        NetworkGame = 1;
        MirroredCommand = 0;
        clockMs = 10000;
        wire.clear();
        const char* names[] = {"Mia", "Zoe", "Ann"};  // A hosts; B and C join
        for (int i = 0; i < 3; ++i) {
            Machine& m = machines[i];
            m.address = 0x0100000Au + (uint32_t(i) << 24);
            m.host = i == 0;
            // Loaded while still blank, so that what follows fills this machine's globals and its
            // first datagrams carry its address.
            Load(m);
            memset(&LocalPlayerRecord, 0, sizeof LocalPlayerRecord);
            strcpy(LocalPlayerRecord.displayName, names[i]);
            strcpy(LocalPlayerRecord.fileName, (std::string(names[i]) + ".ply").c_str());
            // A different value for each machine (10, 11, 12), by which the test later recognises
            // whose profile arrived.
            LocalPlayerRecord.goals = 10 + i;
            ClearSetupDuplicateTables();
            InitNetPlayers();
            ASSERT_EQ(StartResendList(), 1);
            Hosting = m.host;
            JoinedAddress = m.host ? 0 : machines[0].address;
            AddNetworkPlayer(0);
            if (!m.host) {
                AddNetworkPlayer(machines[0].address);
                // The joiner speaks first. Its profile waits on the wire until RunUntil, where the
                // host learns of the joiner from the sender's address.
                SendRemotePlayerMessage(&LocalPlayerRecord, LocalPlayerNumber);
            }
            Save(m);
        }
    }
    void TearDown() override
    {
        for (Machine& m : machines) {
            // The free calls work on the globals, so each machine's pointers have to be loaded
            // before they can be released.
            Load(m);
            FreeNetPlayers();
            FreeResendList();
            Save(m);
        }
        MatchClock = savedClock;
        UdpSendDatagram = savedSender;
        SetupDialogCalls = savedCalls;
        UdpSocket = UDP_SOCKET_CLOSED;
        NetworkGame = 0;
    }
    Machine* At(uint32_t address)
    {
        for (Machine& m : machines)
            if (m.address == address) return &m;
        return nullptr;
    }
    // Delivers the wire, losing every fifth datagram; when it is empty the
    // clock moves on and every machine resends what is due.
    template <typename Done>
    bool RunUntil(Done done, int rounds = 400)
    {
        for (int r = 0; r < rounds; ++r) {
            // Handlers may send while this loop runs, so replies and relayed messages are
            // delivered in the same round.
            while (!wire.empty()) {
                Datagram d = wire.front();
                wire.pop_front();
                // Loses the 4th, 9th, 14th datagram and so on, the same ones on every run.
                if ((delivered + lost) % 5 == 3) {
                    ++lost;
                    continue;
                }
                ++delivered;
                Machine* to = At(d.to);
                if (!to) continue;
                Load(*to);
                // The lobby: the host takes each new sender and sends it its
                // records; after the sort only the roster's machines count.
                if (!to->sorted && to->host && !NetAddressInRoster(d.from) && AddNetworkPlayer(d.from))
                    SendRemotePlayerMessage(&LocalPlayerRecord, LocalPlayerNumber);
                // Comes after the host has added the sender, so the first message of a new joiner
                // is already handled as coming from a known player.
                if (!to->sorted || NetAddressInRoster(d.from))
                    HandleSetupMessage(reinterpret_cast<void*>(1), d.bytes.data(), uint32_t(d.bytes.size()), d.from);
                Save(*to);
            }
            // Tested only when the wire is empty, so no datagram is still under way when the run
            // ends well.
            if (done()) return true;
            // Half a second a round: the default 400 rounds allow 200 seconds of simulated time.
            clockMs += 500;
            for (Machine& m : machines) {
                Load(m);
                HandleSocketResends();
                Save(m);
            }
        }
        return false;
    }
    static uint32_t Complete(const Machine& m)
    {
        uint32_t n = 0;
        for (const NetPlayer& s : m.players)
            if (s.kind != NET_SLOT_FREE && s.recordFlags == RECORD_COMPLETE) ++n;
        return n;
    }
};

TEST_F(Mesh, JoinersMeetThroughTheHostAndAgreeOnNumbers)
{
    ASSERT_TRUE(RunUntil([&] {
        for (const Machine& m : machines)
            if (Complete(m) != 3) return false;
        return true;
    })) << "every machine holds all three profiles";
    // Without a loss the resends would not have been put to the test.
    EXPECT_GT(lost, 0u);

    Load(machines[0]);
    SendStartMessaage();
    Save(machines[0]);
    ASSERT_TRUE(RunUntil([&] { return machines[1].startReceived && machines[2].startReceived; }));
    std::vector<std::string> orders[3];
    for (int i = 0; i < 3; ++i) {
        Machine& m = machines[i];
        Load(m);
        SortNetworkPlayers();
        // From here on RunUntil admits only senders in the roster and the host takes no new ones.
        m.sorted = true;
        for (const NetPlayer& s : NetPlayers)
            if (s.kind != NET_SLOT_FREE) orders[i].push_back(std::to_string(s.playerNumber) + " " + s.name);
        EXPECT_EQ(NetPlayerCount, 3);
        for (const NetPlayer& s : NetPlayers) {
            if (s.kind != NET_SLOT_REMOTE) continue;
            ASSERT_NE(s.record, nullptr);
            // The pointer difference is the owner's index, so machine 2 must show 12 goals
            // everywhere.
            EXPECT_EQ(s.record->goals, 10 + int(At(s.peer.address) - machines)) << "the owner's own profile";
            EXPECT_EQ(s.record->playerKind, PLAYER_REMOTE_HUMAN);
        }
        Save(m);
    }
    // Ordered by name, not by who joined first: the host Mia gets number 1, and Ann, the last to
    // join, gets 0.
    EXPECT_EQ(orders[0], (std::vector<std::string>{"0 Ann", "1 Mia", "2 Zoe"}));
    EXPECT_EQ(orders[1], orders[0]);
    EXPECT_EQ(orders[2], orders[0]);
    EXPECT_EQ(machines[0].localNumber, 1u);
    EXPECT_EQ(machines[1].localNumber, 2u);
    EXPECT_EQ(machines[2].localNumber, 0u);

    // Each machine sends three dialog texts; each arrives once everywhere.
    for (Machine& m : machines) {
        Load(m);
        for (int k = 0; k < 3; ++k)
            SendDialogMessageEx(1003, DLG_WM_USER + 3, 0, 0, (std::string(LocalPlayerRecord.displayName) + " " +
                                                             std::to_string(k)).c_str());
        Save(m);
    }
    ASSERT_TRUE(RunUntil([&] {
        for (Machine& m : machines)
            if (m.resends->count != 0) return false;
        return true;
    })) << "every record acknowledged";
    for (Machine& m : machines) {
        // Three texts from each of the two others; a machine does not record its own.
        EXPECT_EQ(m.texts.size(), 6u) << m.profile.displayName;
        std::vector<std::string> sorted = m.texts;
        std::sort(sorted.begin(), sorted.end());
        // std::unique sees only neighbours, hence the sort; it returns the end when nothing was
        // repeated.
        EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "no text twice";
        EXPECT_EQ(m.stats.givenUp, 0u);
        // The counters run from SetUp on, so this takes in the profile and start messages as well
        // as the texts.
        EXPECT_EQ(m.stats.acknowledged, m.stats.reliableSent);
    }
}

}  // namespace
