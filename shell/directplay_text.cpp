/*
 * Defines the game's session id and turns DirectPlay result codes into short texts. It needs
 * nothing from Windows, so it can serve both the real transport and the one that has no
 * DirectPlay.
 */
#include "shell/directplay.h"

// The last two groups of the written GUID are plain bytes in data4, B2 99 and then 44 45 and so
// on, while the first three are whole numbers.
const NetGuid GameApplicationId = {0xDCE9F560, 0x62FA, 0x11CF, {0xB2, 0x99, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

const char* DPErrorText(uint32_t result)
{
    // The texts are literals, so callers must not free or change them. DP_RESULT_DROPPED has no
    // case and reads as unknown.
    switch (result) {
    case 0: return "OK.";
    case 0x80004005u: return "Generic.";
    case 0x80004001u: return "Unsupported.";
    case 0x80070057u: return "Invalid Param.";
    case 0x8007000Eu: return "Out of memory.";
    case 0x88770005u: return "Already Init.";
    case 0x8877000Au: return "Access Denied.";
    case 0x88770014u: return "Active Players.";
    case 0x8877001Eu: return "Buffer too small.";
    case 0x88770028u: return "Can't Add Player.";
    case 0x88770032u: return "Can't create gropu.";
    case 0x8877003Cu: return "Can't Create Player.";
    case 0x88770046u: return "Can't create session.";
    case 0x88770050u: return "Caps not available yet.";
    case 0x8877005Au: return "Exception.";
    case 0x88770078u: return "Invalid flags.";
    case 0x88770082u: return "Invalid object.";
    case 0x88770096u: return "Invalid Player.";
    case 0x887700A0u: return "No caps.";
    case 0x887700AAu: return "No Connection.";
    case 0x887700BEu: return "No messages.";
    case 0x887700C8u: return "No names ever found.";
    case 0x887700D2u: return "No players.";
    case 0x887700DCu: return "No sessions.";
    case 0x887700E6u: return "Send too big.";
    case 0x887700F0u: return "Timeout.";
    case 0x887700FAu: return "Unavailable.";
    case 0x8877010Eu: return "Busy.";
    case 0x88770118u: return "User cancel.";
    default: return "Unknown error.";
    }
}
