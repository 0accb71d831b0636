/*
 * Does the part of the lobby that needs no window: it holds state the dialogs share, reads a typed
 * address, names a game and checks the roster before the host begins.
 */
#include "shell/lobby.h"

#include <cstdio>
#include <cstring>

#include "shell/net_roster.h"

void* LobbyWindow = nullptr;
uint16_t Joined = 0;
uint32_t LastListTime = 0;
char SelectedGameName[LOBBY_NAME_BYTES] = "";

uint32_t ParseIPAddress(const char* text)
{
    if (!text || !*text) return 0;
    uint32_t bytes[4];
    const char* p = text;
    for (int part = 0; part < 4; ++part) {
        uint32_t value = 0;
        int digits = 0;
        while (*p >= '0' && *p <= '9') {
            // Three digits at most keep value within 999, so it cannot overflow before the range
            // test.
            if (++digits > 3) return 0;
            value = value * 10 + uint32_t(*p++ - '0');
        }
        if (digits == 0 || value > 255) return 0;
        bytes[part] = value;
        if (part < 3) {
            if (*p != '.') return 0;
            ++p;
        }
    }
    if (*p != '\0') return 0;
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (bytes[3] << 24);
}

void LobbyGameName(const char* playerName, char* out, uint32_t size)
{
    if (size == 0) return;
    snprintf(out, size, "%s's Game", playerName ? playerName : "");
}

int RosterReadyToBegin(char* text, uint32_t size)
{
    int first = -1, second = -1;
    if (!FindEqualNetPlayers(&first, &second)) return 1;
    if (size) snprintf(text, size, "Two players are both %s (%s): one of them must choose another player.",
                       NetPlayers[first].name, NetPlayers[first].fileName);
    return 0;
}
