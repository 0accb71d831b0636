// The roster, the senders and HandleSetupMessage over the recorded datagram
// seam and a recording dialog seam: adding players, sorting, the relay from
// each role, malformed record messages, dialog actions, delay answers and
// acknowledgements.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/log.h"
#include "shell/game_messages.h"
#include "shell/dialog_seams.h"
#include "shell/net_message.h"
#include "shell/net_roster.h"
#include "shell/program_links.h"
#include "shell/voice.h"
#include "tests/shell/udp_fixture.h"

namespace {

const uint32_t HOST = 0x0100000A;  // 10.0.0.1
const uint32_t B = 0x0200000A;
const uint32_t C = 0x0300000A;

// One call made through the dialog seam. Send and post have no control, so control stays 0 for
// them, and text is filled only for a DLG_WM_SETTEXT item message.
struct DialogCall {
    std::string what;
    uint32_t control;
    uint32_t message;
    uintptr_t wParam;
    uintptr_t lParam;
    std::string text;
};
std::vector<DialogCall> dialogCalls;
// The answer to a DLG_CB_GETCOUNT query. With 4 items the valid indices are 0 to 3, which is why
// DialogActions expects index 4 to be refused.
uintptr_t comboItems = 4;

uintptr_t RecSend(void*, uint32_t message, uintptr_t w, uintptr_t l)
{
    dialogCalls.push_back({"send", 0, message, w, l, ""});
    return 0;
}
int RecPost(void*, uint32_t message, uintptr_t w, uintptr_t l)
{
    dialogCalls.push_back({"post", 0, message, w, l, ""});
    return 1;
}
uintptr_t RecItem(void*, uint32_t control, uint32_t message, uintptr_t w, uintptr_t l)
{
    // The count query is answered but not recorded, so the call lists the tests expect hold only
    // the calls that act on the dialog.
    if (message == DLG_CB_GETCOUNT) return comboItems;
    // The text is copied during the call, because the pointer in l need not stay valid afterwards.
    // For other messages l is a plain number and must not be followed.
    std::string text = message == DLG_WM_SETTEXT ? reinterpret_cast<const char*>(l) : "";
    dialogCalls.push_back({"item", control, message, w, l, text});
    return 0;
}
// Each control gets its own recognisable handle: control 1007 becomes 0x5000 + 1007 = 21487, the
// lParam that DialogActions looks for.
void* RecHandle(void*, uint32_t control) { return reinterpret_cast<void*>(uintptr_t(0x5000 + control)); }

PlayerRecord MakeProfile(const char* name, const char* file)
{
    // The record starts zeroed and each copy stops one byte short of its field, so both names end
    // in a zero however long the argument is.
    PlayerRecord r{};
    strncpy(r.displayName, name, sizeof r.displayName - 1);
    strncpy(r.fileName, file, sizeof r.fileName - 1);
    r.playerKind = PLAYER_LOCAL_HUMAN;
    // Goals and TurnSpeed get values other than zero so that HostTakesAJoinersRecordAndForwardsIt
    // can tell that they came across the wire and are not just the zeroes of a fresh record.
    r.goals = 17;
    r.TurnSpeed = 0x30000;
    return r;
}

// Every test starts as a UDP network game with an empty roster, neither hosting nor joined. A test
// picks its role by setting Hosting or JoinedAddress and then adds its own players, the local one
// as address 0.
struct Roster : UdpFixture {
    DialogCalls savedCalls;
    // The recording functions ignore the window pointer, so this only has to differ from null,
    // which is how HandleSetupMessage is told that there is no dialog.
    void* const dialog = reinterpret_cast<void*>(uintptr_t(0x1234));
    void SetUp() override
    {
        UdpFixture::SetUp();
        UdpSocket = 5;  // the UDP transport carries the game
        // The real calls are kept before they are replaced, since TearDown has to put them back
        // for tests that run later in the same process.
        savedCalls = SetupDialogCalls;
        SetupDialogCalls = DialogCalls{RecSend, RecPost, RecItem, RecHandle};
        dialogCalls.clear();
        comboItems = 4;
        NetworkGame = 1;
        MirroredCommand = 0;
        Hosting = 0;
        JoinedAddress = 0;
        LocalPlayerNumber = 0;
        StartReceived = DelayAnswers = DelayRound = DelayStartCount = 0;
        SetupFiltered = 0;
        // The tests reuse small sequence numbers from the same few addresses. A number still filed
        // from an earlier test would make a new message look like a duplicate and be filtered.
        ClearSetupDuplicateTables();
        // This has to be in place before a test calls AddNetworkPlayer(0), which takes the local
        // slot's name and file name from it.
        LocalPlayerRecord = MakeProfile("Local", "local.plr");
        InitNetPlayers();
    }
    void TearDown() override
    {
        // The roster is released and the globals are put back before the base fixture takes down
        // its own part, the reverse of the order in SetUp.
        FreeNetPlayers();
        SetupDialogCalls = savedCalls;
        UdpSocket = UDP_SOCKET_CLOSED;
        NetworkGame = 0;
        UdpFixture::TearDown();
    }
    // The datagrams sent since the last call, of one type.
    std::vector<SentDatagram> Take(uint8_t type)
    {
        // The matching datagrams are copied and stay in sent, so a second call for the same type
        // finds them again. A test that wants only new ones clears sent first.
        std::vector<SentDatagram> out;
        for (auto& d : sent)
            if (d.bytes[0] == type) out.push_back(d);
        return out;
    }
    // A record message as its owner (relayed 0) or the host (1) sends it.
    std::vector<uint8_t> RecordMessage(uint32_t (*build)(const void*, uint32_t, uint8_t*), const PlayerRecord& r,
                                       uint32_t number, uint8_t relayed, uint16_t seq)
    {
        // The builder writes the message and returns its length; the relay flag in byte 3 and the
        // sequence number are then set over what it wrote. Bytes 4 to 7 hold the player number and
        // the display name starts at byte 8.
        uint8_t b[512];
        uint32_t n = build(&r, number, b);
        b[3] = relayed;
        StampNetMessageSeq(b, seq);
        return std::vector<uint8_t>(b, b + n);
    }
    std::vector<uint8_t> NoAi(const PlayerRecord& r, uint32_t number, uint8_t relayed, uint16_t seq)
    {
        return RecordMessage(BuildRemotePlayerNoAIMessage, r, number, relayed, seq);
    }
    std::vector<uint8_t> Ai(const PlayerRecord& r, uint32_t number, uint8_t relayed, uint16_t seq)
    {
        return RecordMessage(BuildRemotePlayerAIMessage, r, number, relayed, seq);
    }
    // The default handle is not null, so the handler sees a dialog, and no test that uses it needs
    // to tell it from a real one.
    void Deliver(const std::vector<uint8_t>& m, uint32_t from, void* to = reinterpret_cast<void*>(1))
    {
        HandleSetupMessage(to, m.data(), uint32_t(m.size()), from);
    }
};

TEST_F(Roster, InitClearsEverySlot)
{
    // SetUp has already cleared the roster, so a player is added first to give InitNetPlayers
    // something to remove.
    AddNetworkPlayer(B);
    InitNetPlayers();
    EXPECT_EQ(NetPlayerCount, 0);
    for (const NetPlayer& s : NetPlayers) {
        EXPECT_EQ(s.kind, NET_SLOT_FREE);
        // A free slot cannot use 0 as its number, because that is the number the local player
        // gets.
        EXPECT_EQ(s.playerNumber, 0xFFFFFFFFu);
        EXPECT_EQ(s.record, nullptr);
        EXPECT_EQ(s.name[0], 0);
    }
}

TEST_F(Roster, AddNetworkPlayerCases)
{
    // The rows run in order on one roster, so each count builds on the rows before it. The local
    // player and five peers fill the six slots, after which 0x0700000A is refused and the count
    // stays at 6.
    struct Case {
        uint32_t address;
        int added;
        uint16_t count;
    } cases[] = {
        {0, 1, 1},     // the local player
        {0, 0, 1},     // refused while a local slot exists
        {B, 1, 2},     {B, 0, 2},  // already added
        {C, 1, 3},     {0x0400000A, 1, 4}, {0x0500000A, 1, 5}, {0x0600000A, 1, 6},
        {0x0700000A, 0, 6},  // no room
        {0, 0, 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AddNetworkPlayer(c.address), c.added) << std::hex << c.address;
        EXPECT_EQ(NetPlayerCount, c.count) << std::hex << c.address;
    }
    EXPECT_EQ(NetPlayers[0].kind, NET_SLOT_LOCAL);
    EXPECT_EQ(NetPlayers[0].playerNumber, 0u);
    EXPECT_STREQ(NetPlayers[0].name, "Local");
    EXPECT_STREQ(NetPlayers[0].fileName, "local.plr");
    EXPECT_EQ(NetPlayers[0].recordFlags, RECORD_COMPLETE);
    EXPECT_EQ(NetPlayers[1].kind, NET_SLOT_REMOTE);
    EXPECT_EQ(NetPlayers[1].playerNumber, B);
    // The whole 16-byte address is compared, so the family and port must match what PeerAddress
    // makes and not just the IP address.
    NetAddress expected = PeerAddress(B);
    EXPECT_EQ(memcmp(&NetPlayers[1].peer, &expected, 16), 0);
    EXPECT_EQ(NetAddressInRoster(C), 1);
    EXPECT_EQ(NetAddressInRoster(0x0700000A), 0);
    EXPECT_EQ(NetAddressInRoster(0), 0) << "the local slot is no peer";

    // Under DirectPlay the roster comes from the session: nothing is added.
    InitNetPlayers();
    UdpSocket = UDP_SOCKET_CLOSED;
    // The result is 1 although no slot was filled: here it means that the player was not refused,
    // so a caller cannot take it as proof of a new roster entry.
    EXPECT_EQ(AddNetworkPlayer(B), 1);
    EXPECT_EQ(NetPlayerCount, 0);
}

TEST_F(Roster, SortIsByteWiseNamesThenFileNamesFreeSlotsStay)
{
    // Slots 1 and 4 are free and must stay so while the other four are sorted around them. By byte
    // value 'Z' (0x5A) comes before 'a' (0x61), and 0xC3 comes last only if the bytes are compared
    // as unsigned.
    const char* names[] = {"bob", "", "Zed", "anne", "", "\xC3\xA9mile"};
    const char* files[] = {"b.plr", "", "z.plr", "a2.plr", "", "e.plr"};
    for (int i = 0; i < 6; ++i) {
        if (!names[i][0]) continue;
        NetPlayers[i].kind = i == 3 ? NET_SLOT_LOCAL : NET_SLOT_REMOTE;
        strcpy(NetPlayers[i].name, names[i]);
        strcpy(NetPlayers[i].fileName, files[i]);
        // The low digits of the address record the slot a player started in, so the test can
        // follow the player after the sort.
        NetPlayers[i].peer = PeerAddress(0x0A000000u + uint32_t(i));
        // The slots are filled directly, without AddNetworkPlayer, so the count has to be kept by
        // hand.
        NetPlayerCount++;
    }
    SortNetworkPlayers();
    const char* expected[] = {"Zed", "", "anne", "bob", "", "\xC3\xA9mile"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(NetPlayers[i].name, expected[i]) << i;
        EXPECT_EQ(NetPlayers[i].playerNumber, uint32_t(i)) << "every slot numbered by its index";
    }
    EXPECT_EQ(NetPlayers[1].kind, NET_SLOT_FREE);
    EXPECT_EQ(NetPlayers[4].kind, NET_SLOT_FREE);
    EXPECT_EQ(LocalPlayerNumber, 2u) << "anne is local";
    // Bob started in slot 0 and now sits in slot 3, with address 0x0A000000 still beside his name.
    // The sort moves the entry as a whole, but numbers it afresh.
    EXPECT_EQ(NetPlayers[3].peer.address, 0x0A000000u) << "a slot keeps its address";
    int a = -1, b = -1;
    EXPECT_EQ(FindEqualNetPlayers(&a, &b), 0);

    // Twins: the file name decides; when that is equal too they are reported.
    strcpy(NetPlayers[0].name, "anne");
    // There are now two annes, a3.plr in slot 0 and a2.plr in slot 2. The sort has to swap them
    // across the free slot 1.
    strcpy(NetPlayers[0].fileName, "a3.plr");
    SortNetworkPlayers();
    EXPECT_STREQ(NetPlayers[0].fileName, "a2.plr");
    EXPECT_STREQ(NetPlayers[2].fileName, "a3.plr");
    EXPECT_EQ(FindEqualNetPlayers(&a, &b), 0);
    strcpy(NetPlayers[2].fileName, "a2.plr");
    // The two results are slot indices, 0 and 2, and not positions among the occupied slots. The
    // free slots 1 and 4 also have equal empty names, but are not reported as twins.
    EXPECT_EQ(FindEqualNetPlayers(&a, &b), 1);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 2);
}

TEST_F(Roster, HostTakesAJoinersRecordAndForwardsIt)
{
    Hosting = 1;
    AddNetworkPlayer(0);
    AddNetworkPlayer(B);
    AddNetworkPlayer(C);
    PlayerRecord bob = MakeProfile("Bob", "bob.plr");
    // A pointer from another machine means nothing here. The receiver must store null and length 0
    // in its place, or later code would follow or free a foreign address.
    bob.description = reinterpret_cast<char*>(uintptr_t(0xDEAD));
    bob.descLength = 40;
    // A joiner speaking for itself sends player number 0 and relay flag 0. The host knows who it
    // is from the address the datagram came from.
    Deliver(NoAi(bob, 0, 0, 7), B);
    Deliver(Ai(bob, 0, 0, 8), B);
    // Acknowledged to B, forwarded to C only with the flag and B's address.
    auto acks = Take(NET_RESEND);
    ASSERT_EQ(acks.size(), 2u);
    EXPECT_EQ(acks[0].address, B);
    EXPECT_EQ(NetMessageSeq(acks[0].bytes.data()), 7);
    auto forwarded = Take(NET_REMOTE_PLAYER_NO_AI);
    ASSERT_EQ(forwarded.size(), 1u);
    EXPECT_EQ(forwarded[0].address, C);
    EXPECT_EQ(forwarded[0].bytes[3], 1);
    uint32_t number;
    // The number is copied out byte by byte because offset 4 in a byte buffer need not be aligned
    // for a 32-bit read.
    memcpy(&number, &forwarded[0].bytes[4], 4);
    EXPECT_EQ(number, B);
    EXPECT_EQ(NetMessageSeq(forwarded[0].bytes.data()), 0) << "the relaying machine's own number";
    ASSERT_EQ(Take(NET_REMOTE_PLAYER_AI).size(), 1u);
    // The two forwarded halves wait for C's acknowledgement. The two acknowledgements sent to B
    // are not kept for resending, or the count would be 4.
    EXPECT_EQ(ResendRecordCount(), 2u);

    const NetPlayer& slot = NetPlayers[1];
    EXPECT_EQ(slot.recordFlags, RECORD_COMPLETE);
    ASSERT_NE(slot.record, nullptr);
    EXPECT_STREQ(slot.name, "Bob");
    EXPECT_STREQ(slot.record->displayName, "Bob");
    // The record was sent as PLAYER_LOCAL_HUMAN, which is true only on the sender's machine, so
    // the kind is changed on arrival.
    EXPECT_EQ(slot.record->playerKind, PLAYER_REMOTE_HUMAN);
    EXPECT_EQ(slot.record->description, nullptr);
    EXPECT_EQ(slot.record->descLength, 0);
    EXPECT_EQ(slot.record->goals, 17);
    EXPECT_EQ(slot.record->TurnSpeed, 0x30000);
    EXPECT_EQ(slot.record->chatterLines[0][0], 0) << "allocated zeroed";

    // A relayed record reaching the host is ignored (only acknowledged).
    sent.clear();
    PlayerRecord eve = MakeProfile("Eve", "eve.plr");
    Deliver(NoAi(eve, 0x0900000A, 1, 9), B);
    EXPECT_EQ(Take(NET_RESEND).size(), 1u);
    // Together with the line before, this shows that the acknowledgement is the only datagram
    // sent, so nothing was forwarded to C.
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(NetPlayerCount, 3);
}

TEST_F(Roster, HostForwardsEveryCopyFromItsJoinersOnly)
{
    Hosting = 1;
    AddNetworkPlayer(0);
    AddNetworkPlayer(B);
    AddNetworkPlayer(C);
    PlayerRecord bob = MakeProfile("Bob", "bob.plr");
    Deliver(NoAi(bob, 0, 0, 1), B);
    // The second copy carries a new sequence number. With number 1 again it would be filtered as a
    // duplicate and never reach the forwarding.
    Deliver(NoAi(bob, 0, 0, 2), B);  // sent again when Bob met a newcomer
    EXPECT_EQ(Take(NET_REMOTE_PLAYER_NO_AI).size(), 2u) << "each copy reaches the other joiners";
    sent.clear();
    Deliver(NoAi(MakeProfile("Eve", "eve.plr"), 0, 0, 1), 0x0900000A);
    EXPECT_EQ(Take(NET_REMOTE_PLAYER_NO_AI).size(), 0u) << "not a joiner: nothing forwarded";
    // The stranger is still acknowledged. Being in the roster decides what is done with a record,
    // not whether it is answered.
    EXPECT_EQ(Take(NET_RESEND).size(), 1u);
}

TEST_F(Roster, JoinerAddsARelayedNewcomerOnceAndSendsItsRecords)
{
    // A joiner takes relayed records from this address only. MalformedRecordMessagesChangeNothing
    // sends one from another peer and expects it to be ignored.
    JoinedAddress = HOST;
    AddNetworkPlayer(0);
    AddNetworkPlayer(HOST);
    PlayerRecord carl = MakeProfile("Carl", "carl.plr");
    // The flag says that the record is relayed and the number says whose it is, so C joins the
    // roster although the datagram came from the host.
    Deliver(NoAi(carl, C, 1, 3), HOST);
    ASSERT_EQ(NetPlayerCount, 3);
    EXPECT_EQ(NetAddressInRoster(C), 1);
    // Our two records went to every peer, the newcomer too.
    auto noAi = Take(NET_REMOTE_PLAYER_NO_AI);
    ASSERT_EQ(noAi.size(), 2u);
    EXPECT_EQ(noAi[0].address, HOST);
    EXPECT_EQ(noAi[1].address, C);
    EXPECT_EQ(noAi[0].bytes[3], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&noAi[0].bytes[8])), "Local");
    EXPECT_EQ(Take(NET_REMOTE_PLAYER_AI).size(), 2u);
    // The same two datagrams are found again, since Take leaves them in sent.
    EXPECT_EQ(Take(NET_REMOTE_PLAYER_NO_AI).size(), 2u);
    int slot = FindNetPlayer(C);
    ASSERT_GE(slot, 0);
    // Only one of the two halves is here. The slot becomes RECORD_COMPLETE when the AI message
    // arrives further down.
    EXPECT_EQ(NetPlayers[slot].recordFlags, RECORD_NO_AI_ARRIVED);
    EXPECT_STREQ(NetPlayers[slot].name, "Carl");

    // The AI half of the same newcomer: no second round of our records,
    // nothing forwarded by a joiner.
    sent.clear();
    Deliver(Ai(carl, C, 1, 4), HOST);
    EXPECT_EQ(sent.size(), 1u) << "only the acknowledgement";
    EXPECT_EQ(NetPlayers[slot].recordFlags, RECORD_COMPLETE);

    // Carl's own copy arrives directly: its part has arrived, so it is
    // acknowledged and ignored.
    sent.clear();
    PlayerRecord changed = MakeProfile("Changed", "carl.plr");
    // This is the first message from C's own address, so number 1 is no duplicate. It is ignored
    // because the relayed copy has already set the flag for this half.
    Deliver(NoAi(changed, 0, 0, 1), C);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_STREQ(NetPlayers[slot].name, "Carl");
}

TEST_F(Roster, MalformedRecordMessagesChangeNothing)
{
    JoinedAddress = HOST;
    AddNetworkPlayer(0);
    AddNetworkPlayer(HOST);
    AddNetworkPlayer(B);
    PlayerRecord good = MakeProfile("Bob", "bob.plr");
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t from;
        // A message of the wrong length is dropped before it is acknowledged. One of the right
        // length is acknowledged even when its contents are refused, which stops the sender from
        // repeating it.
        size_t acks;
    };
    std::vector<uint8_t> shortOne = NoAi(good, 0, 0, 1);
    shortOne.pop_back();
    std::vector<uint8_t> longOne = Ai(good, 0, 0, 1);
    longOne.push_back(0);
    Case cases[] = {
        {"one byte short", shortOne, B, 0},
        {"one byte long", longOne, B, 0},
        {"relayed flag 2", NoAi(good, 0, 2, 1), B, 1},
        {"relay not from the joined host", NoAi(good, C, 1, 1), B, 1},
        {"relay naming the local player", NoAi(good, 0, 1, 1), HOST, 1},
        {"folder in the file name", NoAi(MakeProfile("Bob", "..\\..\\win.ini"), 0, 0, 1), B, 1},
        {"drive in the file name", NoAi(MakeProfile("Bob", "c:bob.plr"), 0, 0, 1), B, 1},
        {"dot dot", NoAi(MakeProfile("Bob", ".."), 0, 0, 1), B, 1},
        {"empty file name", NoAi(MakeProfile("Bob", ""), 0, 0, 1), B, 1},
        {"unknown player", NoAi(good, 0, 0, 1), 0x0900000A, 1},
    };
    for (const Case& c : cases) {
        sent.clear();
        Deliver(c.bytes, c.from);
        EXPECT_EQ(Take(NET_RESEND).size(), c.acks) << c.name;
        EXPECT_EQ(sent.size(), c.acks) << c.name;
        EXPECT_EQ(NetPlayerCount, 3) << c.name;
        for (const NetPlayer& s : NetPlayers) {
            EXPECT_EQ(s.record, nullptr) << c.name;
            // The local slot is RECORD_COMPLETE from the moment it is added, so only the remote
            // slots can be expected to have no flags.
            if (s.kind == NET_SLOT_REMOTE) {
                EXPECT_EQ(s.recordFlags, 0) << c.name;
            }
        }
    }
    // Unterminated names come out cut at 63 and terminated.
    PlayerRecord longNames{};
    // Both fields are filled to their last byte, so no terminating zero comes with them and the
    // receiver has to supply it.
    memset(longNames.displayName, 'n', sizeof longNames.displayName);
    memset(longNames.fileName, 'f', sizeof longNames.fileName);
    Deliver(NoAi(longNames, 0, 0, 2), B);
    int slot = FindNetPlayer(B);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(strlen(NetPlayers[slot].name), 63u);
    EXPECT_EQ(strlen(NetPlayers[slot].fileName), 63u);
    ASSERT_NE(NetPlayers[slot].record, nullptr);
    EXPECT_EQ(strlen(NetPlayers[slot].record->displayName), 63u);
}

TEST_F(Roster, DialogActions)
{
    struct Case {
        uint32_t action;
        uint32_t wParam;
        uint32_t lParam;
        const char* text;
        std::vector<std::string> calls;  // "what message wParam lParam"
    };
    const uint32_t ctl = 1007;
    // Each expected string gives the message, wParam and lParam of a recorded call. In 66543 the
    // low word is control 1007 and the high word is 1, as 65536 + 1007. The 26 letters come out as
    // 19, which with the terminator fill 20 bytes.
    Case cases[] = {
        {1024, 1007, 0x7777, nullptr, {"send 1024 1007 21487"}},  // lParam: our control 0x5000+1007
        {1025, 2, 0, nullptr, {"item 334 2 0", "post 1024 66543 21487"}},
        {1025, 4, 0, nullptr, {}},  // index beyond the 4 items
        {1025, 0xFFFFFFFF, 0, nullptr, {}},
        {1026, 1, 0, nullptr, {"item 241 1 0", "post 1024 1007 21487"}},
        {1027, 0, 0, "abcdefghijklmnopqrstuvwxyz", {"item 12 0 text:abcdefghijklmnopqrs"}},
        {16, 0, 0, nullptr, {}},   // WM_CLOSE from a peer: not passed on
        {1028, 0, 0, nullptr, {}},
    };
    // Each case gets the next number, 0 to 7, so none is filtered as a repeat of an earlier one.
    uint16_t seq = 0;
    for (const Case& c : cases) {
        dialogCalls.clear();
        sent.clear();
        uint8_t b[64];
        uint32_t n = BuildDialogMessage(ctl, c.action, c.wParam, c.lParam, c.text, b);
        StampNetMessageSeq(b, seq++);
        HandleSetupMessage(dialog, b, n, B);
        std::vector<std::string> got;
        for (auto& d : dialogCalls) {
            std::string s = d.what + " " + std::to_string(d.message) + " " + std::to_string(d.wParam) + " ";
            // For a text message lParam is a pointer that differs from run to run, so the recorded
            // text is compared in its place.
            s += d.message == DLG_WM_SETTEXT ? "text:" + d.text : std::to_string(d.lParam);
            got.push_back(s);
        }
        EXPECT_EQ(got, c.calls) << c.action << " " << c.wParam;
        EXPECT_EQ(Take(NET_RESEND).size(), 1u) << "acknowledged";
    }
    // A duplicate is acknowledged and filtered.
    dialogCalls.clear();
    sent.clear();
    uint8_t b[64];
    uint32_t n = BuildDialogMessage(ctl, 1026, 1, 0, nullptr, b);
    // The fifth case, the one for action 1026, already used number 4 from B.
    StampNetMessageSeq(b, 4);
    HandleSetupMessage(dialog, b, n, B);
    EXPECT_TRUE(dialogCalls.empty());
    EXPECT_EQ(Take(NET_RESEND).size(), 1u);
    EXPECT_EQ(SetupFiltered, 1u);
    // The same number from another machine is a new message.
    HandleSetupMessage(dialog, b, n, C);
    // Action 1026 makes two calls, one to the item and one post, as in its row of the table.
    EXPECT_EQ(dialogCalls.size(), 2u);
    // Without a dialog: not acknowledged, not filed, so its resend is taken.
    dialogCalls.clear();
    sent.clear();
    // The number must be one that B has not used. Otherwise the silence below could come from the
    // duplicate filter and not from the lack of a dialog.
    StampNetMessageSeq(b, 40);
    HandleSetupMessage(nullptr, b, n, B);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(dialogCalls.empty());
    HandleSetupMessage(dialog, b, n, B);
    EXPECT_EQ(dialogCalls.size(), 2u);
}

TEST_F(Roster, DirectPlayDialogMessagesWaitForADialog)
{
    UdpSocket = UDP_SOCKET_CLOSED;  // DirectPlay: no resends to wait for
    uint8_t b[64];
    // Two more messages are sent than the queue can hold. Their texts t0, t1 and so on show later
    // which were kept and in what order.
    for (uint32_t i = 0; i < PENDING_DIALOG_MESSAGES + 2; ++i) {
        uint32_t n = BuildDialogMessage(1003, 1027, 0, 0, ("t" + std::to_string(i)).c_str(), b);
        HandleSetupMessage(nullptr, b, n, 0x3A1F0002);
    }
    EXPECT_TRUE(dialogCalls.empty());
    EXPECT_EQ(PendingDialogMessages(), uint32_t(PENDING_DIALOG_MESSAGES)) << "bounded";
    ProcessSetupQueue(nullptr);
    EXPECT_EQ(PendingDialogMessages(), uint32_t(PENDING_DIALOG_MESSAGES)) << "still no dialog";
    // The queue is emptied oldest first. The last text seen is t followed by
    // PENDING_DIALOG_MESSAGES - 1, so a full queue turns away the newest messages and keeps those
    // already waiting.
    ProcessSetupQueue(dialog);
    EXPECT_EQ(PendingDialogMessages(), 0u);
    ASSERT_EQ(dialogCalls.size(), size_t(PENDING_DIALOG_MESSAGES));
    EXPECT_EQ(dialogCalls[0].text, "t0");
    EXPECT_EQ(dialogCalls.back().text, "t" + std::to_string(PENDING_DIALOG_MESSAGES - 1));
    EXPECT_TRUE(sent.empty());
}

TEST_F(Roster, DialogSendersHonourTheSwitches)
{
    AddNetworkPlayer(0);
    AddNetworkPlayer(B);
    AddNetworkPlayer(C);
    // All four combinations are tried: only a network game with MirroredCommand clear sends
    // anything. The result is 0 when nothing is sent, and otherwise one datagram goes to each of
    // the two peers.
    struct Case {
        uint16_t network;
        uint16_t mirrored;
        int result;
        size_t datagrams;
    } cases[] = {{1, 0, 1, 2}, {0, 0, 0, 0}, {1, 1, 0, 0}, {0, 1, 0, 0}};
    for (const Case& c : cases) {
        sent.clear();
        NetworkGame = c.network;
        MirroredCommand = c.mirrored;
        EXPECT_EQ(SendDialogMessage(1, 1025, 2, 0), c.result);
        EXPECT_EQ(SendDialogMessageEx(1, 1027, 0, 0, "hello"), c.result);
        // Two senders were called, so the number of datagrams per call is doubled.
        EXPECT_EQ(sent.size(), 2 * c.datagrams);
    }
    MirroredCommand = 0;
    NetworkGame = 1;
    sent.clear();
    SendDialogMessageEx(9, 1027, 0, 0, "hello");
    ASSERT_EQ(sent.size(), 2u);
    // The text starts at byte 19 and has a fixed field of 20 bytes, so the message is 39 bytes
    // long even for the short "hello".
    EXPECT_EQ(sent[0].bytes.size(), 39u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sent[0].bytes[19])), "hello");
    EXPECT_NE(NetMessageSeq(sent[0].bytes.data()), NetMessageSeq(sent[1].bytes.data()))
        << "one number per peer";
}

TEST_F(Roster, DelayProbeAnswerAndCounters)
{
    AddNetworkPlayer(0);
    AddNetworkPlayer(B);
    now = 5000;
    uint8_t b[16];
    // The probe carries the prober's clock, 4321, which must come back unchanged, and its player
    // number 3, which is replaced in the answer by the address B.
    uint32_t n = BuildDelayMessage(NET_DELAY, 4321, 3, b);
    StampNetMessageSeq(b, 12);
    HandleSetupMessage(nullptr, b, n, B);
    // The twin is acknowledged, since the first acknowledgement may have been lost, but it is
    // filtered before a second answer is made.
    HandleSetupMessage(nullptr, b, n, B);  // its twin
    EXPECT_EQ(Take(NET_RESEND).size(), 2u) << "both acknowledged";
    auto answers = Take(NET_DELAY_RECEIVED);
    ASSERT_EQ(answers.size(), 2u) << "one answer, sent twice";
    EXPECT_EQ(answers[0].address, B);
    DelayMessage d;
    ASSERT_EQ(ReadDelayMessage(answers[0].bytes.data(), 11, &d), 1);
    EXPECT_EQ(uint32_t{d.clock}, 4321u);
    EXPECT_EQ(uint32_t{d.player}, B) << "the prober as this machine knows it";
    EXPECT_EQ(SetupFiltered, 1u);

    // Rounds 1 and 13 add their 40 ms to the sum, while rounds 0 and 14 add nothing, so it goes 0,
    // 40, 80, 80.
    struct Case {
        uint16_t round;
        uint32_t sum;
    } rounds[] = {{0, 0}, {1, 40}, {13, 80}, {14, 80}};
    uint16_t seq = 100;
    for (const Case& c : rounds) {
        DelayRound = c.round;
        SendNetworkDelayMessage();  // this round's probe
        now += 40;
        // The answer must return the clock of the current probe for the 40 ms to be measured. No
        // player is numbered 0x7777, yet the delay goes to B's slot, which is found by the sending
        // address.
        n = BuildDelayMessage(NET_DELAY_RECEIVED, DelayProbeClock, 0x7777, b);
        StampNetMessageSeq(b, seq++);
        HandleSetupMessage(nullptr, b, n, B);
        EXPECT_EQ(NetPlayers[1].delaySum, c.sum) << c.round;
    }
    // All four answers are counted, including those of rounds 0 and 14 that left the sum alone.
    EXPECT_EQ(DelayAnswers, 4);
    HandleSetupMessage(nullptr, b, n, B);
    EXPECT_EQ(DelayAnswers, 4) << "a duplicate answer is not counted";
    // Like the delay messages, the two start messages are handled with a null dialog.
    n = BuildSeqMessage(NET_DELAY_START, b);
    HandleSetupMessage(nullptr, b, n, B);
    n = BuildSeqMessage(NET_START, b);
    HandleSetupMessage(nullptr, b, n, B);
    EXPECT_EQ(DelayStartCount, 1);
    EXPECT_EQ(StartReceived, 1);
}

TEST_F(Roster, AcknowledgementClearsTheSendersRecordOnly)
{
    AddNetworkPlayer(0);
    AddNetworkPlayer(B);
    AddNetworkPlayer(C);
    SendStartMessaage();  // 0 to B, 1 to C
    ASSERT_EQ(ResendRecordCount(), 2u);
    uint8_t b[3];
    // An acknowledgement clears a record only if both the number and the sender match. Number 1
    // from B clears nothing, because number 1 was sent to C.
    BuildResendMessage(1, b);
    HandleSetupMessage(nullptr, b, 3, B);
    EXPECT_EQ(ResendRecordCount(), 2u) << "number 1 went to C";
    HandleSetupMessage(nullptr, b, 3, C);
    EXPECT_EQ(ResendRecordCount(), 1u);
    sent.clear();
    // The buffer still acknowledges number 1 here. The next one names number 0, which B really was
    // sent, so only its length of 2 can be the reason that it has no effect.
    HandleSetupMessage(nullptr, b, 2, B);
    BuildResendMessage(0, b);
    HandleSetupMessage(nullptr, b, 2, B);
    EXPECT_EQ(ResendRecordCount(), 1u) << "a short acknowledgement is dropped";
    HandleSetupMessage(nullptr, b, 3, B);
    EXPECT_EQ(ResendRecordCount(), 0u);
    EXPECT_TRUE(sent.empty()) << "acknowledgements are not acknowledged";
}

TEST_F(Roster, OtherTypesAndLengthsAreDroppedUnacknowledged)
{
    AddNetworkPlayer(0);
    AddNetworkPlayer(B);
    uint8_t b[520] = {};
    // The first seven rows are types the handler does not take. The others are types it knows at a
    // wrong length, such as 51 with 2 and 4 bytes, where 3 is right.
    struct Case {
        uint8_t type;
        uint32_t length;
    } cases[] = {
        {0, 3}, {1, 52}, {50, 3}, {59, 3}, {99, 3}, {101, 3}, {255, 3},
        {51, 2}, {51, 4}, {52, 38}, {53, 85}, {54, 403}, {55, 10}, {56, 12}, {57, 1}, {58, 8}, {58, 265},
    };
    for (const Case& c : cases) {
        b[0] = c.type;
        b[4] = 1;  // voice: a total of 1 byte
        HandleSetupMessage(nullptr, b, c.length, B);
    }
    // An empty datagram has no type byte. The buffer still holds type 58 from the last row, so the
    // handler must look at the length first.
    HandleSetupMessage(nullptr, b, 0, B);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(StartReceived, 0);
    EXPECT_EQ(DelayStartCount, 0);
    // A well-formed voice chunk is acknowledged and goes to the reassembly.
    ClearVoiceSlots();
    b[0] = NET_VOICE;
    b[3] = 0;
    // The total is stored low byte first: 0x2C + 0x01 * 256 = 300.
    b[4] = 0x2C;  // 300: chunk 0 of two
    b[5] = 0x01;
    HandleSetupMessage(nullptr, b, 264, B);
    EXPECT_EQ(Take(NET_RESEND).size(), 1u);
    EXPECT_EQ(VoiceInSlots[0].used, 1);
    EXPECT_EQ(VoiceInSlots[0].sender, B);
    EXPECT_EQ(VoiceInSlots[0].chunksReceived, 1);
    // One chunk of two leaves a message half assembled in the shared slots, and it would otherwise
    // be carried into the next test.
    ClearVoiceSlots();
}

TEST(BareFileNames, Table)
{
    // A name from a peer must not be able to lead out of its folder, so separators, the drive
    // colon, "." and ".." are refused. Control characters below 0x20 such as the tab are refused
    // too, while 0x7F passes.
    struct { const char* name; int bare; } cases[] = {
        {"bob.plr", 1}, {"Bob Smith.plr", 1}, {".hidden", 1}, {"", 0}, {".", 0}, {"..", 0},
        {"a/b", 0}, {"a\\b", 0}, {"c:x", 0}, {"tab\there", 0}, {"\x7f" "ok", 1},
    };
    for (auto& c : cases) EXPECT_EQ(IsBareFileName(c.name), c.bare) << c.name;
    EXPECT_EQ(IsBareFileName(nullptr), 0);
}

}  // namespace

namespace {

std::string ReadAll(const char* path)
{
    std::string text;
    // A file that cannot be opened gives an empty string, so the search for a line fails in the
    // test and not here.
    if (FILE* f = fopen(path, "rb")) {
        char b[4096];
        size_t n;
        while ((n = fread(b, 1, sizeof b, f)) > 0) text.append(b, n);
        fclose(f);
    }
    // Windows writes the text-mode log with CR LF.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// The lines the roster, the handler and the UDP core write, each after the
// step that writes it.
TEST_F(Roster, LogLines)
{
    ASSERT_NE(OpenDebugLog("setup.log"), nullptr);
    uint32_t savedLevel = GetDebugLevel();
    // With every bit set, no line is held back because of its level.
    SetDebugLevel(0xFFFFFFFFu);
    // The steps share one roster and one growing log, so their order matters. An empty step looks
    // for a second line written by the step before it. The two start messages take numbers 0 and
    // 1; number 0 is acknowledged later, which leaves number 1 to be given up.
    struct Case {
        const char* line;
        void (*step)(Roster*);
    } cases[] = {
        {"Level 80 Message:  InitNetPlayers\n", [](Roster*) { InitNetPlayers(); }},
        {"Level 4000 Message:  AddLocal\n", [](Roster*) { AddNetworkPlayer(0); }},
        {"Level 4000 Message:  AddRemote\n", [](Roster*) { AddNetworkPlayer(B); }},
        {"Level 4000 Message:  Already Added\n", [](Roster*) { AddNetworkPlayer(B); }},
        {"Level 1 Message:  SocketSend to 200000a 51 0\n", [](Roster*) { SendStartMessaage(); }},
        {"Level 8 Message:  \tSendStartMessaage\n", [](Roster*) { SendStartMessaage(); }},
        {"Level 4 Message:  Setup other message 59\n",
         [](Roster* t) {
             uint8_t b[3] = {59, 0, 0};
             HandleSetupMessage(t->dialog, b, 3, B);
         }},
        {"Setup message 51 of length 4 dropped\n",
         [](Roster* t) {
             uint8_t b[4] = {51, 0, 0, 0};
             HandleSetupMessage(t->dialog, b, 4, B);
         }},
        {"Level 4 Message:  Start message\n",
         [](Roster* t) {
             // Bytes 1 and 2 hold the sequence number, low byte first. It is 9 here, the number in
             // the acknowledgement line that the next row looks for.
             uint8_t b[3] = {51, 9, 0};
             HandleSetupMessage(t->dialog, b, 3, B);
         }},
        {"Level 2 Message:  \tSendResendMessage 9\n", [](Roster*) {}},
        {"Level 200 Message:  OTHER\n",
         [](Roster* t) {
             uint8_t b[64];
             uint32_t n = BuildDialogMessage(1, 16, 0, 0, nullptr, b);
             HandleSetupMessage(t->dialog, b, n, B);
         }},
        {"Level 2 Message:  ResendMessage 0\n",
         [](Roster* t) {
             uint8_t b[3];
             BuildResendMessage(0, b);
             HandleSetupMessage(t->dialog, b, 3, B);
         }},
        {"Level 2 Message:  SocketResend Cleared\n", [](Roster*) {}},
        {"Resend given up 51 1\n",
         [](Roster*) {
             // The loop makes one pass more than RESEND_LIMIT, moving the clock on by a full
             // interval each time, so the unacknowledged message uses up its resends and is then
             // given up.
             for (int i = 0; i <= RESEND_LIMIT; ++i) {
                 UdpFixture::now += RESEND_INTERVAL_MS;
                 HandleSocketResends();
             }
         }},
        {"SocketSend refused length 513\n",
         [](Roster*) {
             uint8_t b[600] = {NET_DIALOG};
             NetAddress a = PeerAddress(B);
             SocketSend(&a, b, 513, SEND_PLAIN);
         }},
        {"Level 80 Message:  SortNetworkPlayers\n", [](Roster*) { SortNetworkPlayers(); }},
    };
    for (const Case& c : cases) {
        c.step(this);
        // The log is read while it is still open, so each line must have reached the file by the
        // time its step returns.
        EXPECT_NE(ReadAll("setup.log").find(c.line), std::string::npos) << c.line;
    }
    // The local player and B are already in the roster, so these four fill the six slots and the
    // next peer finds no room.
    for (int i = 0; i < 4; ++i) AddNetworkPlayer(0x0A000000u + uint32_t(i));
    EXPECT_EQ(AddNetworkPlayer(0x0B000000u), 0);
    EXPECT_NE(ReadAll("setup.log").find("Level 4000 Message:  No room to add\n"), std::string::npos);
    // The debug level is global and is put back so that later tests do not log at every level.
    SetDebugLevel(savedLevel);
    CloseDebugLog();
}

}  // namespace
