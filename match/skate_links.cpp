// Inert stand-ins for what the skate and the keyboard use of parts that are
// not here yet: a single game, no network, a layout that only records its
// switches.
#include "match/skate_links.h"

#include <ctime>

uint16_t GameState = 0;
uint32_t StartClock = 0;
uint32_t TicksDone = 0;
GameObject* LocalShip = nullptr;
GameObject* GameCameraObject = nullptr;
GameObject* Teammate1 = nullptr;
GameObject* Teammate2 = nullptr;
GameObject* Opponent1 = nullptr;
GameObject* Opponent2 = nullptr;
GameObject* Opponent3 = nullptr;
uint16_t InputType = 1;

static uint32_t CClockMs() { return uint32_t(uint64_t(clock()) * 1000u / CLOCKS_PER_SEC); }
uint32_t (*MatchClock)() = CClockMs;

uint16_t BeginnerHintsOn = 0;
uint16_t PendingHint = 0;
uint16_t ShownHints = 0;
uint16_t FrameCount = 0;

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

void SetGameCameraMode(uint16_t) {}
void SendCreateBulletMessage(GameObject*) {}
