// The game program's globals that the match and network play read: the
// control type (settings file), the beginner hints (a new player switches
// them on), the main window and instance handles (null until the main
// window is made) and the local player's profile (registration).
#include <cstdint>

#include "match/game_edges.h"
#include "match/skate_links.h"
#include "shell/program_links.h"

uint16_t InputType = 1;
uint16_t BeginnerHintsOn = 0;
void* MainWindow = nullptr;
void* AppInstance = nullptr;
PlayerRecord LocalPlayerRecord = {};
