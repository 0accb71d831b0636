// DirectPlay result texts and the game's session GUID.
#include <gtest/gtest.h>

#include "shell/directplay.h"

namespace {

// Pins two things other code relies on: the exact text DPErrorText gives for a result code, and
// the value of the game's application id. The texts are compared character by character, full
// stops included, and codes outside the known set must fall back to one common text. The id is
// checked field by field, because copies of a DirectPlay game find each other's sessions by it, so
// a changed byte would split them.
TEST(DirectPlayText, Table)
{
    struct { uint32_t result; const char* text; } cases[] = {
        {0, "OK."},
        {0x80004005u, "Generic."},
        {0x80004001u, "Unsupported."},
        {0x80070057u, "Invalid Param."},
        {0x8007000Eu, "Out of memory."},
        {0x88770005u, "Already Init."},
        {0x8877000Au, "Access Denied."},
        {0x88770014u, "Active Players."},
        {0x8877001Eu, "Buffer too small."},
        {0x88770028u, "Can't Add Player."},
        {0x88770032u, "Can't create gropu."},
        {0x8877003Cu, "Can't Create Player."},
        {0x88770046u, "Can't create session."},
        {0x88770050u, "Caps not available yet."},
        {0x8877005Au, "Exception."},
        {0x88770078u, "Invalid flags."},
        {0x88770082u, "Invalid object."},
        {0x88770096u, "Invalid Player."},
        {0x887700A0u, "No caps."},
        {0x887700AAu, "No Connection."},
        {0x887700BEu, "No messages."},
        {0x887700C8u, "No names ever found."},
        {0x887700D2u, "No players."},
        {0x887700DCu, "No sessions."},
        {0x887700E6u, "Send too big."},
        {0x887700F0u, "Timeout."},
        {0x887700FAu, "Unavailable."},
        {0x8877010Eu, "Busy."},
        {0x88770118u, "User cancel."},
        {1, "Unknown error."},
        {0x88770001u, "Unknown error."},
        {0xFFFFFFFFu, "Unknown error."},
    };
    // Prints the failing code in hexadecimal, as the table writes it.
    for (auto& c : cases) EXPECT_STREQ(DPErrorText(c.result), c.text) << std::hex << c.result;
}

TEST(DirectPlayText, GameGuid)
{
    EXPECT_EQ(GameApplicationId.data1, 0xDCE9F560u);
    EXPECT_EQ(GameApplicationId.data2, 0x62FA);
    EXPECT_EQ(GameApplicationId.data3, 0x11CF);
    const uint8_t tail[8] = {0xB2, 0x99, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00};
    // The tail is a byte array, so it is compared by index and a mismatch names its position.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(GameApplicationId.data4[i], tail[i]) << i;
}

}  // namespace
