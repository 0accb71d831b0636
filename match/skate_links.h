// What the human skate and the in-game keyboard read and call of the parts
// of the match around them: the session's globals, the period clock, the
// beginner hints, the view layout and the game camera, and the bullet
// announcement. Their owners (session, period, frame, world set-up, camera,
// network messages) take each over as they land; until then skate_links.cpp
// holds inert ones.
#ifndef MATCH_SKATE_LINKS_H
#define MATCH_SKATE_LINKS_H

#include <cstdint>

struct GameObject;

// Session (one match at a time).
extern uint16_t GameState;        // 1 pause or period break requested
extern uint32_t StartClock;       // ms, the period's ticks count from here
extern uint32_t TicksDone;        // 60 Hz ticks run in the period
extern GameObject* LocalShip;
extern GameObject* GameCameraObject;
// The computer members of the local team and the other team's skates.
extern GameObject* Teammate1;
extern GameObject* Teammate2;
extern GameObject* Opponent1;
extern GameObject* Opponent2;
extern GameObject* Opponent3;
extern uint16_t InputType;        // 0 joystick, 1 mouse, 2 keyboard
// The match clock in milliseconds (the C clock); a test may replace it.
extern uint32_t (*MatchClock)();

// Beginner hints: bits of hints waiting to be shown and already shown.
extern uint16_t BeginnerHintsOn;
extern uint16_t PendingHint;
extern uint16_t ShownHints;

// Frames drawn since program start.
extern uint16_t FrameCount;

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
// The game camera's mode word.
void SetGameCameraMode(uint16_t mode);

// Announces a bullet to the other machines of a network game.
void SendCreateBulletMessage(GameObject* bullet);

#endif
