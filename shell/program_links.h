// What network play reads of the game program (the local player's profile)
// and of the parts that are not built yet: the mirrored-command switch of
// the set-up dialogs and the session picked in the lobby's games list. Each
// of the latter is a stand-in until its owner exists, which then takes it
// over and deletes it here.
#ifndef SHELL_PROGRAM_LINKS_H
#define SHELL_PROGRAM_LINKS_H

#include <cstdint>

#include "match/player_file.h"

// The local player's profile, filled by the registration dialog
// (shell/program_state.cpp).
extern PlayerRecord LocalPlayerRecord;
// Stand-in until the set-up dialogs exist: 1 while a dialog replays a
// peer's command, so that nothing is sent back.
extern uint16_t MirroredCommand;
// Stand-in until the lobby exists: the DirectPlay session selected in the
// lobby's games list.
extern uint32_t LobbySessionId;

#endif
