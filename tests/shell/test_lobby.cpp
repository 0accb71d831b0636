// The lobby's portable rules: the typed address, the game's name and the
// roster check before "Begin".
#include <gtest/gtest.h>

#include <cstring>

#include "shell/lobby.h"
#include "shell/net_roster.h"

namespace {

// Checks the lobby's three rules by direct calls, with no window or network. The address parser
// runs over a table in which malformed text and a null pointer must give 0, the title builder must
// cut to its buffer, and the roster check must refuse two players only when name and file both
// match. The roster test works on the global player slots and resets them on both sides of its
// run.
TEST(ParseIPAddress, Table)
{
    struct Case {
        const char* text;
        uint32_t address;
    } cases[] = {
        {"10.0.0.1", 0x0100000Au},
        {"127.0.0.1", 0x0100007Fu},
        {"255.255.255.255", 0xFFFFFFFFu},
        {"0.0.0.0", 0},
        {"192.168.1.20", 0x1401A8C0u},
        {"010.000.000.001", 0x0100000Au},
        {nullptr, 0},
        {"", 0},
        {"10.0.1", 0},          // two dots
        {"10.0.0.1.5", 0},      // four dots
        {"256.0.0.1", 0},
        {"10.0.0.1000", 0},     // four digits
        {"0010.0.0.1", 0},
        {"host.example.com", 0},
        {"10..0.1", 0},
        {"10.0.0.", 0},
        {".10.0.0", 0},
        {"10.0.0.1 ", 0},
        {" 10.0.0.1", 0},
        {"-1.0.0.1", 0},
        {"10.0.0.1a", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseIPAddress(c.text), c.address) << (c.text ? c.text : "(null)");
    uint32_t a = ParseIPAddress("10.0.0.1");
    uint8_t bytes[4];
    std::memcpy(bytes, &a, 4);
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[3], 1) << "the first number first in memory";
}

TEST(LobbyGameName, NameAndCut)
{
    char name[LOBBY_NAME_BYTES];
    LobbyGameName("Ann", name, sizeof name);
    EXPECT_STREQ(name, "Ann's Game");
    // Room for seven characters and the terminator, so the cut falls inside the name.
    char small[8];
    LobbyGameName("Annabelle", small, sizeof small);
    EXPECT_STREQ(small, "Annabel");
}

TEST(RosterReadyToBegin, TwinsAreNamed)
{
    InitNetPlayers();
    NetPlayers[0].kind = NET_SLOT_LOCAL;
    strcpy(NetPlayers[0].name, "Ann");
    strcpy(NetPlayers[0].fileName, "ann.ply");
    NetPlayers[1].kind = NET_SLOT_REMOTE;
    strcpy(NetPlayers[1].name, "Ann");
    strcpy(NetPlayers[1].fileName, "ann2.ply");
    // The slots are filled by hand, so the count must be set by hand too.
    NetPlayerCount = 2;
    char text[256] = "";
    EXPECT_EQ(RosterReadyToBegin(text, sizeof text), 1) << "equal names, other files";
    strcpy(NetPlayers[1].fileName, "ann.ply");
    EXPECT_EQ(RosterReadyToBegin(text, sizeof text), 0);
    EXPECT_NE(strstr(text, "Ann (ann.ply)"), nullptr) << text;
    InitNetPlayers();
}

}  // namespace
