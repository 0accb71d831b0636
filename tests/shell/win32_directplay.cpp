// The DirectPlay wrapper against the in-process stand-in: the arguments of
// each call, the roster read from the session and renumbered, id 0 skipped,
// an oversized message dropped; and Wine's provider list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/game_messages.h"
#include "shell/directplay.h"
#include "shell/directplay_win32.h"
#include "shell/net_message.h"
#include "shell/net_roster.h"
#include "shell/program_links.h"
#include "tests/shell/directplay_standin.h"

namespace {

DirectPlayStandIn* standIn = nullptr;
GUID createdWith;
int creates = 0;

HRESULT WINAPI CreateStandIn(LPGUID provider, LPDIRECTPLAY* object, IUnknown* outer)
{
    // Copied by value, so the test body can still check it after SetUp's local GUID is gone.
    createdWith = *provider;
    ++creates;
    if (outer) return E_INVALIDARG;
    *object = standIn;
    return DP_OK;
}
// Succeeds without calling back, which is a listing with no providers.
HRESULT WINAPI EnumerateNone(LPDPENUMDPCALLBACKA, LPVOID) { return DP_OK; }

// The object is a member, so it outlives DPRelease and its record of calls can still be read
// afterwards. The roster and session globals outlive a test, so SetUp resets them before it
// creates the object.
struct DirectPlayWrapper : ::testing::Test {
    DirectPlayStandIn object;
    void SetUp() override
    {
        standIn = &object;
        creates = 0;
        DirectPlayLibrary = DirectPlayEntries{CreateStandIn, EnumerateNone};
        UdpSocket = UDP_SOCKET_CLOSED;
        InitNetPlayers();
        RosterListed = 0;
        StartReceived = 0;
        LobbySessionId = 0x51;
        NetGuid provider = {0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};
        ASSERT_EQ(DPCreate(&provider), DP_RESULT_OK);
    }
    void TearDown() override
    {
        FreeNetPlayers();
        // After a test that has already released the object this is a second call, so DPRelease
        // has to accept having none.
        DPRelease();
        DirectPlayLibrary = DirectPlayEntries{nullptr, nullptr};
        standIn = nullptr;
    }
    // Six scripted peers, the local player among them, with large ids.
    void SixPlayers()
    {
        uint32_t local = 0;
        ASSERT_EQ(DPCreatePlayer(&local, "Mia", "mia.plr"), DP_RESULT_OK);
        // Both start as the id DirectPlay handed out. Sorting later replaces LocalPlayerNumber
        // with a roster index, while LocalDirectPlayId stays the address that sends come from.
        LocalDirectPlayId = LocalPlayerNumber = local;
        const char* names[] = {"Zoe", "adam", "Bea", "Carl", "Dora"};
        // The ids run 0x7F000000, 0x80000001, 0x81000002 and so on: far from any roster index, and
        // from the second on with the top bit set, which a signed comparison would take as
        // negative.
        for (int i = 0; i < 5; ++i)
            object.peers.push_back({0x7F000000u + DPID(i) * 0x01000001u, names[i], std::string(names[i]) + ".plr"});
    }
};

TEST_F(DirectPlayWrapper, CreateAndRelease)
{
    EXPECT_EQ(creates, 1);
    EXPECT_EQ(createdWith.Data1, 0x11223344u);
    EXPECT_EQ(createdWith.Data4[7], 8);
    EXPECT_EQ(DirectPlayObject, static_cast<IDirectPlay*>(&object));
    EXPECT_EQ(DPCreated(), 1);
    DPRelease();
    EXPECT_EQ(DPCreated(), 0);
    EXPECT_EQ(object.calls.back(), "Release");
    EXPECT_EQ(DPCreateSession("x"), 0x88770082u) << "no object: Invalid object.";
    EXPECT_STREQ(DPErrorText(DPCreateSession("x")), "Invalid object.");
}

TEST_F(DirectPlayWrapper, SessionDescriptions)
{
    ASSERT_EQ(DPCreateSession("A session name that is far longer than thirty-one"), DP_RESULT_OK);
    const DPSESSIONDESC& d = object.lastOpen;
    EXPECT_EQ(d.dwSize, 124u);
    EXPECT_EQ(memcmp(&d.guidSession, &GameApplicationId, 16), 0);
    EXPECT_EQ(d.guidSession.Data1, 0xDCE9F560u);
    EXPECT_EQ(d.guidSession.Data4[0], 0xB2);
    EXPECT_EQ(d.dwMaxPlayers, 6u);
    EXPECT_EQ(d.dwFlags, 2u);
    // The name field holds 32 bytes with its terminator, so a longer name is cut to 31 characters.
    EXPECT_EQ(std::string(d.szSessionName), "A session name that is far long");
    EXPECT_EQ(strlen(d.szSessionName), 31u);
    EXPECT_EQ(d.dwSession, 0u);

    ASSERT_EQ(DPJoinSession(0x4455), DP_RESULT_OK);
    // Joining names the session by its id alone; the player limit and the name stay empty, unlike
    // when creating one.
    EXPECT_EQ(object.lastOpen.dwSession, 0x4455u);
    EXPECT_EQ(object.lastOpen.dwFlags, 1u);
    EXPECT_EQ(object.lastOpen.dwMaxPlayers, 0u);
    EXPECT_EQ(object.lastOpen.szSessionName[0], 0);
    EXPECT_EQ(memcmp(&object.lastOpen.guidSession, &GameApplicationId, 16), 0);

    DPSESSIONDESC s{};
    s.dwSize = sizeof s;
    s.dwSession = 9;
    strcpy(s.szSessionName, "Friday");
    // Two sessions share a name and differ only in id, so the listing has to carry the id through.
    object.sessions = {s, s};
    object.sessions[1].dwSession = 10;
    std::vector<std::pair<uint32_t, std::string>> found;
    ASSERT_EQ(DPEnumSessions(1500,
                             [](uint32_t id, const char* name, void* c) {
                                 static_cast<std::vector<std::pair<uint32_t, std::string>>*>(c)->push_back({id, name});
                                 // A nonzero result asks for the next session.
                                 return 1;
                             },
                             &found),
              DP_RESULT_OK);
    EXPECT_EQ(object.enumTimeout, 1500u);
    EXPECT_EQ(object.enumFlags, 2u);
    EXPECT_EQ(object.lastEnum.dwSize, 124u);
    EXPECT_EQ(memcmp(&object.lastEnum.guidSession, &GameApplicationId, 16), 0);
    ASSERT_EQ(found.size(), 2u) << "the time-out ends the listing without a session";
    EXPECT_EQ(found[1].first, 10u);
    EXPECT_EQ(found[0].second, "Friday");
    ASSERT_EQ(DPCloseSession(), DP_RESULT_OK);
    EXPECT_EQ(object.calls.back(), "Close");
}

TEST_F(DirectPlayWrapper, RosterFromTheSessionRenumbered)
{
    SixPlayers();
    EXPECT_EQ(object.createdFriendly, "Mia");
    EXPECT_EQ(object.createdFormal, "mia.plr");
    EXPECT_EQ(object.createdEvent, nullptr);
    // One local player and five peers already fill the six slots, so this one must be left out
    // rather than written past the end.
    object.peers.push_back({0x12345678, "Seventh", "s.plr"});  // no room for it
    ASSERT_EQ(EnumNetPlayers(0x51), DP_RESULT_OK);
    EXPECT_EQ(object.playersFlags, 32u);
    EXPECT_EQ(object.playersSession, 0x51u);
    EXPECT_EQ(NetPlayerCount, 6);
    EXPECT_EQ(NetPlayers[0].kind, NET_SLOT_LOCAL);
    EXPECT_EQ(NetPlayers[1].kind, NET_SLOT_REMOTE);
    // Before sorting, the player number is still the DirectPlay id; after it, the slot's index.
    EXPECT_EQ(NetPlayers[1].playerNumber, 0x7F000000u);
    EXPECT_STREQ(NetPlayers[2].fileName, "adam.plr");

    // Sorted and numbered by index; each slot keeps its id.
    SortNetworkPlayers();
    // Names compare by character code, where capitals come before small letters, so "adam" follows
    // "Zoe".
    const char* order[] = {"Bea", "Carl", "Dora", "Mia", "Zoe", "adam"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(NetPlayers[i].name, order[i]);
        EXPECT_EQ(NetPlayers[i].playerNumber, uint32_t(i));
        EXPECT_GE(NetPlayers[i].directPlayId, 0x3A000000u) << "large ids kept";
    }
    // Mia sorts into slot 3, and the local number has to follow her there.
    EXPECT_EQ(LocalPlayerNumber, 3u);
    EXPECT_EQ(NetPlayers[3].directPlayId, LocalDirectPlayId);

    // Sends go from the local id: to all (0), or to the prober's own id.
    struct { uint32_t mode; DWORD flags; } modes[] = {{1, 1}, {512, 1}, {4, 4}, {256, 4}};
    // The caller's modes are folded into two DirectPlay flags: 1 and 512 go out as 1, 4 and 256 as
    // 4.
    for (auto& m : modes) {
        object.sends.clear();
        uint8_t b[3];
        BuildSeqMessage(NET_START, b);
        ASSERT_EQ(SendToAllPlayers(b, 3, m.mode), 1);
        ASSERT_EQ(object.sends.size(), 1u);
        EXPECT_EQ(object.sends[0].from, LocalDirectPlayId);
        EXPECT_EQ(object.sends[0].to, 0u);
        EXPECT_EQ(object.sends[0].flags, m.flags) << m.mode;
        EXPECT_EQ(object.sends[0].bytes, (std::vector<uint8_t>{51, 0, 0})) << "no sequence number under DirectPlay";
    }
    object.sends.clear();
    // The second argument is a renumbered player, 1, and has to be turned back into that slot's
    // DirectPlay id before sending.
    ASSERT_EQ(SendNetworkDelayReceivedMessage(777, 1), 1);
    ASSERT_EQ(object.sends.size(), 1u);
    EXPECT_EQ(object.sends[0].to, NetPlayers[1].directPlayId);
    EXPECT_EQ(object.sends[0].flags, 1u);
    EXPECT_EQ(object.sends[0].bytes.size(), 11u);
    // Reports success although nothing goes out: the one recorded send is still the delay message
    // from above.
    EXPECT_EQ(SendResendMessage(NetPlayers[1].directPlayId, 5), 1);
    EXPECT_EQ(object.sends.size(), 1u) << "no acknowledgements under DirectPlay";
    object.sendResult = DPERR_BUSY;
    uint8_t b[3];
    BuildSeqMessage(NET_START, b);
    // A DirectPlay error comes back to the caller as a plain 0.
    EXPECT_EQ(SendToAllPlayers(b, 3, 1), 0);
}

TEST_F(DirectPlayWrapper, PumpSkipsSystemMessagesAndDropsOversizedOnes)
{
    SixPlayers();
    DPID peer = object.peers[1].id;
    // Sender id 0 marks DirectPlay's own messages, which must not be read as game messages.
    object.queue.push_back({0, {0x21, 0, 0, 0}});                      // a system message
    object.queue.push_back({peer, std::vector<uint8_t>(2000, 0x34)});  // too large for 1024
    object.queue.push_back({peer, {NET_START, 0, 0}});
    object.queue.push_back({peer, {NET_DELAY_START, 0}});              // one byte short
    // Cleared first, so the 0 checked below shows that the short message was ignored.
    DelayStartCount = 0;
    ProcessSetupQueue(reinterpret_cast<void*>(1));
    EXPECT_TRUE(object.queue.empty()) << "nothing stalls the pump";
    EXPECT_EQ(StartReceived, 1);
    EXPECT_EQ(DelayStartCount, 0);
    EXPECT_EQ(RosterListed, 1) << "the start message reads the roster";
    EXPECT_EQ(NetPlayerCount, 6);
    int receives = 0;
    for (auto& c : object.calls) receives += c == "Receive 2";
    // Four queued messages and one repeated read make 5.
    EXPECT_EQ(receives, 5) << "the oversized message is read twice: once to learn its size";

    // The roster is read once only.
    object.queue.push_back({peer, {NET_START, 0, 0}});
    ProcessSetupQueue(reinterpret_cast<void*>(1));
    // The recorded calls cover both pumps, so a total of 1 means the second start message left the
    // roster alone.
    int enums = 0;
    for (auto& c : object.calls) enums += c == "EnumPlayers";
    EXPECT_EQ(enums, 1);
}

TEST_F(DirectPlayWrapper, RecordMessagesFillTheSlotOfTheirPlayer)
{
    SixPlayers();
    EnumNetPlayers(0x51);
    // The roster was just read directly, so it is marked as listed.
    RosterListed = 1;
    DPID peer = object.peers[2].id;
    PlayerRecord r{};
    strcpy(r.displayName, "adam");
    strcpy(r.fileName, "adam.plr");
    r.goals = 3;
    uint8_t b[512];
    // A record travels as two messages, and the slot is expected to be complete once both have
    // been handled. The buffer can be reused for the second because the queue holds its own copy
    // of the bytes.
    uint32_t n = BuildRemotePlayerNoAIMessage(&r, peer, b);
    object.queue.push_back({peer, std::vector<uint8_t>(b, b + n)});
    n = BuildRemotePlayerAIMessage(&r, peer, b);
    object.queue.push_back({peer, std::vector<uint8_t>(b, b + n)});
    ProcessSetupQueue(reinterpret_cast<void*>(1));
    int slot = FindNetPlayer(peer);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(NetPlayers[slot].recordFlags, RECORD_COMPLETE);
    ASSERT_NE(NetPlayers[slot].record, nullptr);
    EXPECT_EQ(NetPlayers[slot].record->goals, 3);
    EXPECT_TRUE(object.sends.empty()) << "no relay and no acknowledgement under DirectPlay";
}

TEST(DirectPlayWine, ProvidersAreListed)
{
    // With no entries set, the list has to come from the system's DirectPlay, so this test needs a
    // machine that offers at least one provider.
    DirectPlayLibrary = DirectPlayEntries{nullptr, nullptr};
    std::vector<std::string> names;
    uint32_t result = DPEnumerateProviders(
        [](const NetGuid*, const char* name, void* c) {
            static_cast<std::vector<std::string>*>(c)->push_back(name);
            return 1;
        },
        &names);
    EXPECT_EQ(result, DP_RESULT_OK) << DPErrorText(result);
    EXPECT_FALSE(names.empty());
    for (auto& n : names) EXPECT_FALSE(n.empty());
    // Whatever the listing left in the entries must not carry over into another test.
    DirectPlayLibrary = DirectPlayEntries{nullptr, nullptr};
}

}  // namespace
