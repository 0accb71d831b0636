// The game session's globals and built-in rule records.
#include "match/session.h"

#include <ctime>

// The values follow RulesRecord's field order, so reordering its fields would change these rules.
// The last four here mean unsegmented clock, 3-minute periods, 3 minutes of overtime, 15 seconds.
const RulesRecord DefaultRules = {0, 0, 1, 1, 0, 1, 1, CLOCK_UNSEGMENTED, 3, 3, 15};
const RulesRecord StandardRules = {1, 0, 1, 1, 0, 0, 0, CLOCK_STANDARD, 5, 5, 15};
const RulesRecord TournamentRules = {1, 0, 1, 1, 0, 1, 1, CLOCK_TRISEGMENTED, 5, 5, 15};

uint16_t GameState = GAME_RUNNING;
uint16_t InGame = 0;
uint16_t AppActive = 0;
uint32_t SecondsLeft = 0;
uint32_t EndClock = 0;
uint32_t StartClock = 0;
uint32_t MsLeft = 0;
uint32_t TicksDone = 0;
uint16_t TeamScore[MATCH_TEAMS] = {0, 0};
uint16_t TeamScored[MATCH_TEAMS] = {0, 0};
uint32_t SecondsAtGoal = 0;

GameObject* LocalShip = nullptr;
GameObject* TheBall = nullptr;
GameObject* GameCameraObject = nullptr;
GameObject* Opponent1 = nullptr;
GameObject* Opponent2 = nullptr;
GameObject* Opponent3 = nullptr;
GameObject* Teammate1 = nullptr;
GameObject* Teammate2 = nullptr;
GameObject* SoloOpponent = nullptr;
void* StatusWindow = nullptr;

namespace {
// The product is formed in 64 bits; at 1,000,000 clocks per second a 32-bit one would wrap after
// about 4.3 seconds. The result itself wraps after some 49.7 days.
uint32_t CClockMs() { return static_cast<uint32_t>(uint64_t(clock()) * 1000u / CLOCKS_PER_SEC); }
}  // namespace
uint32_t (*MatchClock)() = CClockMs;
