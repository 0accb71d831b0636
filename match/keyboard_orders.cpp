// Orders to the computer teammates of the local skate: a letter key writes
// the teammate brain's state word and its order flags. With two a side the
// one teammate takes every order; with three a side the order goes to the
// teammate nearer the order's target.
#include <cstdlib>
#include <initializer_list>

// The teammate brains' tails and state numbers: the orders write them.
#include "brains/brain_records.h"
#include "match/game_object.h"
#include "match/keyboard.h"
#include "match/session.h"
#include "match/ship_state.h"
#include "match/skate_links.h"

namespace {

// Order flag bits of the teammate brains.
enum : uint32_t {
    ORDER_SUPPORT = 0x02,
    ORDER_CLEAR_WITH_DEFEND = 0x0E,
    ORDER_GIVEN = 0x80,
    ORDER_LEFT_SPOT = 0x100,
    ORDER_CENTRE_SPOT = 0x200,
    ORDER_RIGHT_SPOT = 0x400,
    ORDER_SPOTS = 0x700,
};

struct Orders {
    uint16_t* state;
    uint32_t* flags;
};

ShipState* StateOf(GameObject* skate) { return skate ? static_cast<ShipState*>(skate->state) : nullptr; }

Orders PairOrders(GameObject* teammate)
{
    ShipState* s = StateOf(teammate);
    if (!s) return {nullptr, nullptr};
    PairTeammateTail* tail = reinterpret_cast<PairTeammateTail*>(s + 1);
    return {&tail->state, &tail->OrderFlags};
}

Orders TrioOrders(GameObject* teammate)
{
    ShipState* s = StateOf(teammate);
    if (!s) return {nullptr, nullptr};
    TrioTeammateTail* tail = reinterpret_cast<TrioTeammateTail*>(s + 1);
    return {&tail->state, &tail->OrderFlags};
}

bool HoldsBall(GameObject* skate)
{
    ShipState* s = StateOf(skate);
    return s && s->hasBallCount;
}

// The larger of |dx| and |dy| plus half the smaller.
uint32_t Distance(const GameObject* skate, int32_t x, int32_t y)
{
    uint32_t dx = uint32_t(std::llabs(int64_t(skate->transform.w[3]) - x));
    uint32_t dy = uint32_t(std::llabs(int64_t(skate->transform.w[7]) - y));
    return dx > dy ? dx + dy / 2 : dy + dx / 2;
}

uint16_t LocalTeam()
{
    ShipState* s = StateOf(LocalShip);
    return s ? s->team : 1;
}

// The y of the goal line the local team attacks, scaled from 1950.0.
int32_t TowardAttacked(int32_t distance) { return LocalTeam() == 1 ? -distance : distance; }

// Of the two teammates the one nearer (x, y); the second on ties.
GameObject* NearerTeammate(int32_t x, int32_t y)
{
    if (!Teammate1) return Teammate2;
    if (!Teammate2) return Teammate1;
    return Distance(Teammate1, x, y) < Distance(Teammate2, x, y) ? Teammate1 : Teammate2;
}

void Give(Orders o, uint16_t state, uint32_t clear, uint32_t set)
{
    if (!o.state) return;
    *o.state = state;
    *o.flags = (*o.flags & ~clear) | set;
}

int TwoASideOrder(uint32_t key)
{
    Orders o = PairOrders(Teammate1);
    if (!o.state) return 0;
    switch (key) {
    case 'A': Give(o, ScreenNearer, 0, ORDER_GIVEN); return 1;
    case 'C': Give(o, Defend, ORDER_SPOTS | ORDER_CLEAR_WITH_DEFEND, ORDER_GIVEN | ORDER_LEFT_SPOT); return 1;
    case 'D': Give(o, ChaseBall, 0, ORDER_GIVEN); return 1;
    case 'E': Give(o, GoToGoal, ORDER_SPOTS, ORDER_GIVEN | ORDER_LEFT_SPOT); return 1;
    case 'F':
        if (!HoldsBall(Teammate1)) return 0;
        *o.state = ShootNow;
        return 1;
    case 'Q': Give(o, GoToGoal, 0, ORDER_GIVEN | ORDER_RIGHT_SPOT); return 1;
    case 'S': *o.flags &= ~ORDER_GIVEN; return 1;
    case 'V':
        if (!HoldsBall(Teammate1)) return 0;
        *o.state = TeamCarryBall;
        return 1;
    case 'W': Give(o, GoToGoal, 0, ORDER_GIVEN | ORDER_CENTRE_SPOT); return 1;
    case 'X': Give(o, Defend, 0, ORDER_GIVEN | ORDER_SUPPORT); return 1;
    case 'Z': Give(o, Defend, 0, ORDER_GIVEN | ORDER_RIGHT_SPOT); return 1;
    default: return 0;
    }
}

// A: screen the opponent nearest the local skate (on ties C before B
// before A), sent to the teammate nearer that opponent.
int ScreenOrder()
{
    GameObject* opponents[3] = {Opponent1, Opponent2, Opponent3};
    const uint16_t states[3] = {ScreenA, TrioScreenB, TrioScreenC};
    if (!LocalShip) return 0;
    int nearest = -1;
    uint32_t best = 0;
    for (int i = 2; i >= 0; --i) {
        if (!opponents[i]) continue;
        uint32_t d = Distance(opponents[i], LocalShip->transform.w[3], LocalShip->transform.w[7]);
        if (nearest < 0 || d < best) {
            nearest = i;
            best = d;
        }
    }
    if (nearest < 0) return 0;
    const GameObject* target = opponents[nearest];
    Orders o = TrioOrders(NearerTeammate(target->transform.w[3], target->transform.w[7]));
    if (!o.state) return 0;
    Give(o, states[nearest], 0, ORDER_GIVEN);
    return 1;
}

int ThreeASideOrder(uint32_t key)
{
    const int32_t ownGoalY = TowardAttacked(-(1950 << 16));
    int32_t x = 0, y = ownGoalY;
    uint16_t state = 0;
    uint32_t clear = 0, set = 0;
    switch (key) {
    case 'A': return ScreenOrder();
    case 'C': state = Defend; clear = ORDER_SPOTS | ORDER_CLEAR_WITH_DEFEND; set = ORDER_GIVEN | ORDER_LEFT_SPOT; break;
    case 'D':
        if (!TheBall) return 0;
        x = TheBall->transform.w[3];
        y = TheBall->transform.w[7];
        state = ChaseBall;
        set = ORDER_GIVEN;
        break;
    case 'E': x = -(400 << 16); y = TowardAttacked(1300 << 16); state = GoToGoal; clear = ORDER_SPOTS; set = ORDER_GIVEN | ORDER_LEFT_SPOT; break;
    case 'Q': x = 400 << 16; y = TowardAttacked(1300 << 16); state = GoToGoal; set = ORDER_GIVEN | ORDER_RIGHT_SPOT; break;
    case 'W': y = TowardAttacked(1700 << 16); state = GoToGoal; set = ORDER_GIVEN | ORDER_CENTRE_SPOT; break;
    case 'X': state = Defend; set = ORDER_GIVEN | ORDER_SUPPORT; break;
    case 'Z': state = Defend; set = ORDER_GIVEN | ORDER_RIGHT_SPOT; break;
    case 'S': {
        int given = 0;
        for (GameObject* mate : {Teammate1, Teammate2}) {
            Orders o = TrioOrders(mate);
            if (!o.state) continue;
            *o.flags &= ~ORDER_GIVEN;
            given = 1;
        }
        return given;
    }
    case 'F':
    case 'V': {
        GameObject* holder = HoldsBall(Teammate1) ? Teammate1 : HoldsBall(Teammate2) ? Teammate2 : nullptr;
        Orders o = TrioOrders(holder);
        if (!o.state) return 0;
        *o.state = key == 'F' ? ShootNow : TeamCarryBall;
        return 1;
    }
    default:
        return 0;
    }
    Orders o = TrioOrders(NearerTeammate(x, y));
    if (!o.state) return 0;
    Give(o, state, clear, set);
    return 1;
}

}  // namespace

int GiveTeammateOrder(uint32_t key, int32_t twoASide, int32_t threeASide)
{
    if (threeASide) return ThreeASideOrder(key);
    if (twoASide) return TwoASideOrder(key);
    return 0;
}
