// Inert stand-ins for what the skate and the keyboard use of parts that are
// not here yet: hints that nothing shows, a layout that only records its
// switches, no network.
#include "match/skate_links.h"

uint16_t PendingHint = 0;
uint16_t ShownHints = 0;

uint16_t ViewMode = 0;
uint16_t HudOn = 1;
uint16_t OutsideView = 0;
uint16_t OutsideViewReturn = 0;

void SetViewLayout(uint16_t mode, uint16_t hud, uint16_t outside)
{
    ViewMode = mode;
    HudOn = hud;
    OutsideView = outside;
}

static uint16_t CameraModeWord = CAMERA_COCKPIT;
void SetGameCameraMode(uint16_t mode) { CameraModeWord = mode; }
uint16_t GameCameraMode() { return CameraModeWord; }
void SendCreateBulletMessage(GameObject*) {}
