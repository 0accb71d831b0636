// What the human skate and the in-game keyboard read and call of the parts
// of the program around them: the control choice, the beginner hints and
// the bullet announcement (the view layout and the game camera come with
// world.h and game_camera.h). Their owners (settings, player registration,
// network messages) take each over as they land; until then skate_links.cpp holds inert ones.
// The session's globals and the match clock are in session.h.
#ifndef MATCH_SKATE_LINKS_H
#define MATCH_SKATE_LINKS_H

#include <cstdint>

#include "match/frame.h"
#include "match/game_camera.h"
#include "match/session.h"
#include "match/world.h"

struct GameObject;

// Controls: 0 joystick, 1 mouse, 2 keyboard. The game program reads it from
// the settings file (shell/program_state.cpp defines it).
extern uint16_t InputType;

// Beginner hints: on for the run once a new player is made (the player
// registration, shell/program_state.cpp); bits of hints waiting to be shown
// and already shown.
extern uint16_t BeginnerHintsOn;
extern uint16_t PendingHint;
extern uint16_t ShownHints;

#endif
