// Stand-ins until the set-up dialogs and the lobby exist (see
// program_links.h).
#include "shell/program_links.h"

uint16_t MirroredCommand = 0;
uint32_t LobbySessionId = 0;
