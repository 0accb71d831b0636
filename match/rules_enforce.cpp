// The rules check every skate runs after its move: possession, the goal
// crease, offsides, the possession change after scoring, and one grab field
// at a time.
#include "match/collide_math.h"
#include "match/field.h"
#include "match/game_object.h"
#include "match/hud.h"
#include "match/rules.h"
#include "match/frame.h"
#include "match/session.h"
#include "match/ship_state.h"
#include "match/skate_links.h"

namespace {
// Applies the match rules to one skate per call, mostly by setting its ballField to 0, which each
// broken rule repeats on every tick it holds. EnforceRules records possession first, then runs the
// rules switched on in CurrentRules, and last lets a grab field of -1 stand only while no other
// skate has the ball. Crease, goal and hint state is shared between skates, so one skate's call
// can lift a restriction on another's.
const uint16_t OFFSIDE_HINT = 8;

// The first tick of a new holder counts as 0. Losing the ball changes nothing here, so a skate
// that regains it before anyone else resumes its old count.
void TrackPossession(GameObject* skate, const ShipState* ship) {
    if (!ship->hasBallCount) return;
    if (skate != BallHolder) {
        PossessionCount = 0;
        BallHolder = skate;
    } else if (PossessionCount < INT16_MAX) {
        PossessionCount = static_cast<int16_t>(PossessionCount + 1);
    }
    ShotOrigin = {skate->transform.w[3], skate->transform.w[7], skate->transform.w[11]};
}

bool InCrease(int32_t x, int32_t y) {
    if (!CurrentField) return false;
    for (const VECTOR& post : CurrentField->goalPostPositions) {
        // Strictly less: a skate exactly 300.0 from a post is outside.
        if (PlaneDistance({x, y, 0}, post) < CREASE_RADIUS) return true;
    }
    return false;
}

void EnforceCrease(GameObject* skate, ShipState* ship, int32_t x, int32_t y) {
    const bool local = skate == LocalShip;
    if (InCrease(x, y)) {
        ship->ballField = 0;
        // CreaseFlag makes each message appear once, on entering and on leaving, instead of every
        // tick.
        if (local && !CreaseFlag) {
            CreaseFlag = 1;
            SetMessageLines("Crease", "Violation", "", 0);
        }
    } else if (local && CreaseFlag) {
        SetMessageLines("Crease", "Violation", "Cleared", 1);
        CreaseFlag = 0;
    }
}

// For team 2, a skate at y = 900 with the ball at 700 becomes offside; with the ball at 850 it
// does not. Once set, the flag lasts until the skate is back at 800 or less, even if the ball
// crosses the line meanwhile.
void EnforceOffsides(GameObject* skate, ShipState* ship, int32_t y) {
    const bool local = skate == LocalShip;
    const bool team2 = ship->team == 2;
    const bool onside = team2 ? y <= OFFSIDE_LINE_Y : y >= WrapNeg(OFFSIDE_LINE_Y);
    if (onside) {
        if (ship->offside && local) SetMessageLines("Offsides", "Cleared", "", 1);
        ship->offside = 0;
    } else if (TheBall && !ship->hasBallCount) {
        const int32_t by = TheBall->transform.w[7];
        const bool ballBeyond = team2 ? by >= OFFSIDE_LINE_Y : by <= WrapNeg(OFFSIDE_LINE_Y);
        if (!ballBeyond) {
            // Hints teach the local player: another skate's offside gives none.
            if (local && BeginnerHintsOn && PendingHint == 0 && !(ShownHints & OFFSIDE_HINT)) {
                PendingHint = OFFSIDE_HINT;
            }
            if (!ship->offside && local) SetMessageLines("Offsides", "", "", 0);
            ship->offside = 1;
        }
    }
    if (ship->offside) ship->ballField = 0;
}

// After a goal the scoring team cannot grab until a skate of the other team holds the ball or the
// time runs out. That other skate's call clears the scorers' flag.
void EnforcePossessionChange(ShipState* ship) {
    const int own = TeamIndex(ship->team);
    const int other = TeamIndex(OtherTeam(ship->team));
    if (TeamScored[own]) {
        ship->ballField = 0;
        return;
    }
    if (!TeamScored[other]) return;
    // Signed: the time may pass before the clock has run P seconds into the
    // period, and an unsigned difference would wrap.
    const int64_t p = CurrentRules.possessionChangeTime;
    // With p = 10 and a goal at 100 seconds left, 90 > SecondsLeft - 1 first holds at 90 seconds
    // left. A p of 0 means no time limit.
    const bool timeUp = p != 0 && static_cast<int64_t>(SecondsAtGoal) - p > static_cast<int64_t>(SecondsLeft) - 1;
    if (!ship->hasBallCount && !timeUp) return;
    TeamScored[other] = 0;
    if (GoalState[own] == 2) {
        GoalState[own] = 1;
        GoalReturn[own] = 1;
    } else if (GoalState[own] == 5) {
        GoalState[own] = 4;
    }
}

bool AnotherHolds(const GameObject* skate) {
    ListNode* sentinel = WorldObjectList ? WorldObjectList->sentinel : nullptr;
    for (ListNode* n = sentinel ? sentinel->next : nullptr; n && n != sentinel; n = n->next) {
        auto* o = static_cast<GameObject*>(n->data);
        if (o == skate || o->kind != KIND_SHIP || !o->state) continue;
        if (static_cast<const ShipState*>(o->state)->hasBallCount) return true;
    }
    return false;
}
}  // namespace

void EnforceRules(GameObject* skate) {
    if (!skate || skate->kind != KIND_SHIP || !skate->state) return;
    auto* ship = static_cast<ShipState*>(skate->state);
    const int32_t x = skate->transform.w[3];
    const int32_t y = skate->transform.w[7];
    TrackPossession(skate, ship);
    if (CurrentRules.creaseViolation) EnforceCrease(skate, ship, x, y);
    if (CurrentRules.offsides) EnforceOffsides(skate, ship, y);
    if (CurrentRules.scoringPossessionChange) EnforcePossessionChange(ship);
    // Tested last, so a field already zeroed by a rule above skips the walk through the world
    // list.
    if (ship->ballField == -1 && AnotherHolds(skate)) ship->ballField = 0;
}

