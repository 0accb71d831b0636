// What the human skate and the in-game keyboard read and call of the parts
// of the program around them: the control choice, the beginner hints, the
// view layout and the game camera, and the bullet announcement. Their owners
// (settings, player registration, world set-up, camera, network messages)
// take each over as they land; until then skate_links.cpp holds inert ones.
// The session's globals and the match clock are in session.h.
#ifndef MATCH_SKATE_LINKS_H
#define MATCH_SKATE_LINKS_H

#include <cstdint>

#include "match/frame.h"
#include "match/session.h"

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

// View switches and the layout that sets them.
extern uint16_t ViewMode;
extern uint16_t HudOn;
extern uint16_t OutsideView;
extern uint16_t OutsideViewReturn;
void SetViewLayout(uint16_t mode, uint16_t hud, uint16_t outside);

enum CameraMode : uint16_t {
    CAMERA_CHASE = 1,
    CAMERA_COCKPIT = 2,
    CAMERA_ZOOM_IN = 3,
    CAMERA_ZOOM_OUT = 4,
};
// The game camera's mode word: set, and read back.
void SetGameCameraMode(uint16_t mode);
uint16_t GameCameraMode();

// Announces a bullet to the other machines of a network game.
void SendCreateBulletMessage(GameObject* bullet);

#endif
