// What the game program calls of the network play that is not built yet:
// the lobby. A stand-in until its owner exists, which then takes it over and
// deletes it here. The delay measurement and voice recording it also calls
// are in net_delay.h and voice.h.
#ifndef SHELL_NET_LINKS_H
#define SHELL_NET_LINKS_H

#include <cstdint>

#include "shell/net_delay.h"
#include "shell/voice.h"

// Stand-in until the lobby exists: the lobby dialog (10000) over owner,
// answering the NetworkGame word it sets up; 0 (no network game) here.
uint16_t RunLobbyDialog(void* instance, void* owner);

#endif
