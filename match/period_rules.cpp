// The period's rules that need no display or line-up.
#include "match/period_rules.h"

#include <cstdlib>

#include "engine/log.h"
#include "match/game_edges.h"
#include "match/game_object.h"
#include "shell/game_messages.h"
#include "match/session.h"
#include "match/ship_state.h"

uint16_t* SteeringTableX = nullptr;
uint16_t* SteeringTableY = nullptr;
int32_t SteeringTableWidth = 0;
int32_t SteeringTableHeight = 0;

namespace {

enum : uint32_t {
    kChatterWon = 8,
    kChatterLost = 9,
};
constexpr uint32_t kMaxHandshakeDelaySeconds = 60;

uint16_t SteeringLookup(const uint16_t* table, int32_t size, int32_t at)
{
    // Without a table the stick reads as at rest. A cursor outside the screen takes the value of
    // the nearest edge.
    if (!table || size < 1) return 128;
    if (at < 0) at = 0;
    if (at >= size) at = size - 1;
    return table[at];
}

// Returns 0, which is neither team, for an object that is not a skate or has no state yet, so a
// caller can skip it.
uint16_t SkateTeam(GameObject* object)
{
    if (object->kind != KIND_SHIP || !object->state) return 0;
    return static_cast<ShipState*>(object->state)->team;
}

}  // namespace

uint32_t HandshakeDelaySeconds()
{
    // NetworkDelay holds seconds in 16.16; whole seconds toward zero.
    const int32_t d = NetworkDelay / 65536;
    if (d < 0) return 0;
    return static_cast<uint32_t>(d) > kMaxHandshakeDelaySeconds ? kMaxHandshakeDelaySeconds : static_cast<uint32_t>(d);
}

// A delay of 2 s allows 53000 ms; the cap of 60 s allows 981000 ms, far below the 32-bit limit.
uint32_t HandshakeLimitMs() { return HandshakeDelaySeconds() * 16000u + 21000u; }

// Two ramps with a flat rest zone between them. For n = 640, h is 320, z is 64 and s is 256:
// columns 0-255 rise from 0 to 127, 256-383 give 128, and 384-639 rise from 128 to 255. From n = 2
// upward s is at least 1, so the divisions hold.
void BuildSteeringAxis(uint16_t* table, int32_t n)
{
    if (n < 2) {
        table[0] = 128;
        return;
    }
    const int32_t h = n / 2, z = n / 10, s = h - z;
    for (int32_t i = 0; i < n; ++i) {
        int32_t value;
        if (i < s)
            value = i * 128 / s;
        else if (i < h + z)
            value = 128;
        else
            value = (i - z - h) * 128 / s + 128;
        // The clamp matters for small odd sizes: with n = 3 the last entry works out at 256.
        table[i] = static_cast<uint16_t>(value < 0 ? 0 : value > 255 ? 255 : value);
    }
}

void FreeSteeringTables()
{
    free(SteeringTableX);
    free(SteeringTableY);
    SteeringTableX = SteeringTableY = nullptr;
    SteeringTableWidth = SteeringTableHeight = 0;
}

void BuildSteeringTables()
{
    int32_t w = 0, h = 0;
    ScreenSize(&w, &h);
    FreeSteeringTables();
    const int32_t nx = w < 2 ? 1 : w, ny = h < 2 ? 1 : h;
    SteeringTableX = static_cast<uint16_t*>(malloc(sizeof(uint16_t) * nx));
    SteeringTableY = static_cast<uint16_t*>(malloc(sizeof(uint16_t) * ny));
    // Both tables or neither: when one allocation fails the other is freed, and lookups then give
    // 128.
    if (!SteeringTableX || !SteeringTableY) {
        FreeSteeringTables();
        return;
    }
    BuildSteeringAxis(SteeringTableX, nx);
    BuildSteeringAxis(SteeringTableY, ny);
    SteeringTableWidth = nx;
    SteeringTableHeight = ny;
}

uint16_t SteeringX(int32_t x) { return SteeringLookup(SteeringTableX, SteeringTableWidth, x); }
uint16_t SteeringY(int32_t y) { return SteeringLookup(SteeringTableY, SteeringTableHeight, y); }

bool IsLastPeriod(uint32_t clockType, uint16_t periods, bool scoresEqual)
{
    switch (clockType) {
    case CLOCK_UNSEGMENTED:
        return true;
    case CLOCK_STANDARD:
        // periods counts from 0, so the first period is never the last, and a tie asks for one
        // more period each time.
        return periods > 0 && !scoresEqual;
    case CLOCK_TRISEGMENTED:
        return periods == 2;
    default:
        return false;
    }
}

void EndGameAICommand()
{
    LogLevelMessage(0x1000, "EndGameAICommand\n");
    if (TeamScore[0] == TeamScore[1] || !WorldObjectList) return;
    // TeamScore[1] belongs to team 2 and TeamScore[0] to team 1.
    const uint16_t winner = TeamScore[1] > TeamScore[0] ? 2 : 1;
    GameObject* won = nullptr;
    GameObject* lost = nullptr;
    ListNode* sentinel = WorldObjectList->sentinel;
    for (ListNode* n = sentinel->next; n != sentinel; n = n->next) {
        GameObject* object = static_cast<GameObject*>(n->data);
        const uint16_t team = SkateTeam(object);
        if (team == 0) continue;
        if (team == winner && !won) won = object;
        if (team != winner && !lost) lost = object;
    }
    // Sent after the walk, so nothing a message handler does to the list can upset the loop. A
    // team without a skate gets no message.
    if (won) SendObjectMessage(won, MSG_CHATTER, kChatterWon);
    if (lost) SendObjectMessage(lost, MSG_CHATTER, kChatterLost);
}

const char* PeriodOverPicture(uint32_t clockType, uint16_t periods)
{
    const bool equal = TeamScore[0] == TeamScore[1];
    // Stays "lost" on a tie or without a local skate, so the cases below test for a tie before
    // they use it.
    const char* wonOrLost = ".\\Masks\\lost.msk";
    if (LocalShip && LocalShip->state) {
        const uint16_t team = static_cast<ShipState*>(LocalShip->state)->team;
        if (TeamScore[TeamIndex(team)] > TeamScore[TeamIndex(OtherTeam(team))]) wonOrLost = ".\\Masks\\won.msk";
    }
    switch (clockType) {
    case CLOCK_UNSEGMENTED:
        return equal ? ".\\Masks\\tie.msk" : wonOrLost;
    case CLOCK_STANDARD:
        if (periods == 0) return ".\\Masks\\halftime.msk";
        return equal ? ".\\Masks\\overtime.msk" : wonOrLost;
    case CLOCK_TRISEGMENTED:
        if (periods <= 1) return ".\\Masks\\halftime.msk";
        return equal ? ".\\Masks\\tie.msk" : wonOrLost;
    default:
        return nullptr;
    }
}
