// The lobby: dialog 10000 "Choose Game", opened by "&Network Game". It asks
// for the transport (dialog 10800), lets the player create a game or join
// one, shows the games and the players, and ends when the host clicks
// "Begin" (on the joiners: when the host's start message arrives). Under
// UDP a joiner types the host's IPv4 address into dialog 2800. The dialogs
// are the Windows edge (lobby_win32.cpp); what they compute is here.
#ifndef SHELL_LOBBY_H
#define SHELL_LOBBY_H

#include <cstdint>

#include "shell/lobby_ids.h"

enum {
    LOBBY_TIMER = 1,
    LOBBY_TIMER_MS = 100,
    LOBBY_LIST_MS = 2000,       // the games list is refreshed this often
    LOBBY_SESSION_WAIT_MS = 2000,
    LOBBY_NAME_BYTES = 128,
    IP_ADDRESS_CHARS = 126,     // read from edit 2801
};

extern void* LobbyWindow;    // the lobby dialog; the UDP socket first reports to it
extern uint16_t Joined;      // this machine joined a game
extern uint32_t LastListTime;
extern char SelectedGameName[LOBBY_NAME_BYTES];

// An IPv4 address in network byte order ("10.0.0.1" gives the bytes 10, 0,
// 0, 1 in memory), or 0: the text must be four decimal numbers of one to
// three digits, each at most 255, between exactly three dots.
uint32_t ParseIPAddress(const char* text);
// "%s's Game" with the player's name, cut to fit.
void LobbyGameName(const char* playerName, char* out, uint32_t size);
// "Begin" with the roster as it stands: 1 when no two players have equal
// names and file names; else 0 and the text of the box that names them.
int RosterReadyToBegin(char* text, uint32_t size);

// The lobby over owner; 1 when a network game follows (the NetworkGame
// word), 0 otherwise.
uint16_t RunLobbyDialog(void* instance, void* owner);

#endif
