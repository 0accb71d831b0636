/*
 * Plays a lone computer skater against a single opponent. SoloStateStep builds one SoloView for
 * the frame and runs the step for the current state, which steers, grabs or releases the ball and
 * picks the next state. Steps that find the ball lost mostly leave through DefenceExit, which
 * chooses between SoloDefend and ChaseBall. ShotPending links the states around a turned shot:
 * StepTurnAndShoot sets it, the countdown then goes to ChaseBall, and the chase clears it.
 * SoloAfterGoal resets the state after a goal, SoloChatter picks spoken lines, and SoloBrainKind
 * hands all of these to BrainHandle.
 */
#include "brains/solo_opponent.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "brains/chatter.h"
#include "brains/intercept.h"
#include "brains/team_play.h"
#include "match/game_object.h"
#include "match/player_file.h"
#include "match/session.h"
#include "match/ship_state.h"
#include "match/skate.h"

namespace {

int32_t Whole(int32_t n) { return int32_t(uint32_t(n) << 16); }

const int32_t kGoalY = 1950 << 16;
const int32_t kShotBlockHold = 120;      // frames of possession before the blocked-shot manoeuvres
const int32_t kShotHold = 180;           // frames of possession before a shot
const int32_t kNearOpponent = 1200 << 16;
const int32_t kReverseBlock = 1500 << 16;
const int32_t kKnockRange = 300 << 16;
const int32_t kSlideRange = 350 << 16;
const int32_t kChaseRange = 200 << 16;
const int32_t kGuardLeave = 400 << 16;
const int32_t kGuardSpot = 40 << 16;
const int32_t kShotStrengthMax = 30;
const uint16_t kGuardCycle = 6000;
const uint16_t kGuardEarly = 120;
const uint16_t kGuardLate = 3000;

// Slots in the player record's ChatterCounters. StepGuard advances COUNTER_GUARD frame by frame;
// SoloChatter advances the other four once per event.
enum : uint16_t {
    COUNTER_YOU_SCORED = 0,
    COUNTER_OTHER_SCORED = 1,
    COUNTER_GUARD = 2,
    COUNTER_KNOCKED_FROM = 6,
    COUNTER_KNOCKED_FREE = 7,
};

SoloTail* Tail(BrainThink* think) { return static_cast<SoloTail*>(think->tail); }

uint16_t HasBall(GameObject* skate)
{
    return skate && skate->state ? static_cast<ShipState*>(skate->state)->hasBallCount : 0;
}

// The frame's values of the solo brain (me live, the rest delayed).
struct SoloView {
    VECTOR B, O, G, OG;
    int32_t dB, dG, dO, dOB;
    int32_t aG, aO;
    // theirs is read straight from the opponent's ship, so it can be ahead of the delayed position
    // in O.
    bool mine, theirs;  // has-ball counts not 0
    int32_t F;          // SlideAroundSpeed x SlideThrustFactor
};

SoloView View(BrainThink* think)
{
    SoloView v;
    const uint16_t team = think->ship->team;
    // The indices match the order in which Unpack fills info->objects: opponent first, then ball.
    v.O = think->seen[0];
    v.B = think->seen[1];
    // Team 1 attacks the goal at y -1950 and defends the one at +1950; for the other team the
    // signs swap.
    v.G = {0, team == 1 ? -kGoalY : kGoalY, 0};
    v.OG = {0, team == 1 ? kGoalY : -kGoalY, 0};
    v.dB = OctagonalDistanceTo(think->me, v.B);
    v.dG = OctagonalDistanceTo(think->me, v.G);
    v.dO = OctagonalDistanceTo(think->me, v.O);
    v.dOB = OctagonalDistanceTo(v.O, v.B);
    v.aG = TargetAngle(think, v.G);
    v.aO = TargetAngle(think, v.O);
    v.mine = think->ship->hasBallCount != 0;
    v.theirs = HasBall(Tail(think)->opponent) != 0;
    v.F = SlideAroundThrust(think);
    return v;
}

bool Defence(BrainThink* think, const SoloView& v)
{
    return DefenseTest(think, v.O, v.B);
}

void DefenceExit(BrainThink* think, const SoloView& v)
{
    *think->state = Defence(think, v) ? SoloDefend : ChaseBall;
}

// ShotTime frames (at least 1) of AfterShot or ShootAway with the shot field
// on; the solo brain's strength is set once at create.
void Release(BrainThink* think, uint16_t next) { ReleaseBall(think, next); }
void Shoot(BrainThink* think) { ReleaseBall(think, AfterShot); }
void Grab(BrainThink* think) { GrabBall(think); }

void StepCarryBall(BrainThink* think, const SoloView& v)
{
    const uint16_t held = think->ship->hasBallCount;
    const PlayerRecord& p = think->ship->player;
    // An opponent whose angle lies within ShootAwayAngle of the goal's blocks the shot. The lowest
    // bit of aG serves as a coin flip: with the opponent under 1200 units, odd gives TurnAndShoot
    // and even TailToGoal; farther off, odd gives SlowCarry and even stays in CarryBall to be
    // tested again next frame. The return skips the straight shot below.
    if (held > kShotBlockHold && AbsAngle(v.aG) > Whole(120) &&
        AbsAngle(WrapHeading(WrapSub(v.aO, v.aG))) < p.ShootAwayAngle) {
        // The opponent stands in the line of the goal.
        StopWorldXY(think);
        Grab(think);
        const bool odd = v.aG & 1;
        if (v.dO < kNearOpponent) {
            if (odd) {
                TurnToward(think, v.aG);
                *think->state = TurnAndShoot;
            } else {
                *think->state = TailToGoal;
            }
        } else if (odd) {
            *think->state = SlowCarry;
        }
        return;
    }
    TurnToward(think, v.aG);
    think->local.z = DriveByAngle(think, v.aG, Whole(120), Whole(60));
    RotateToWorld(think);
    // A larger |aG| is the better aim. The hold is strict, so frame 181 of possession is the first
    // that can shoot.
    if (held > kShotHold && AbsAngle(v.aG) > p.ShootingAccuracy && v.dG < p.ShootingDistance) {
        Shoot(think);
        return;
    }
    Grab(think);
    if (!v.mine) DefenceExit(think, v);
}

void StepCountdown(BrainThink* think, const SoloView& v, int16_t action)
{
    think->ship->ballField = action;
    // Zero is not decremented further. A countdown of 3 lasts three calls: the first two leave 2
    // and 1 and return, the third reaches 0 and picks the next state in the same frame.
    if (*think->shotCountdown) --*think->shotCountdown;
    StopWorldXY(think);
    if (*think->shotCountdown) return;
    if (Tail(think)->ShotPending) {
        *think->state = ChaseBall;
    } else {
        DefenceExit(think, v);
    }
}

void StepTurnAndShoot(BrainThink* think, const SoloView& v)
{
    if (AbsAngle(v.aG) < Whole(150)) {
        Shoot(think);
        // Makes the countdown end in ChaseBall instead of the defence test, so the skater follows
        // its own shot until its team scores or the opponent has the ball.
        Tail(think)->ShotPending = 1;
    } else {
        // Turn the nose away from the goal until it is 30 degrees off.
        const int32_t k = FixedMul(think->ship->player.TurnSpeed, think->ship->skate.TurnFactor);
        think->turn = v.aG > 0 ? WrapNeg(k) : k;
        Grab(think);
    }
    StopWorldXY(think);
    // mine was read before the shot, so releasing a held ball does not trigger this exit and
    // AfterShot stands.
    if (!v.mine) DefenceExit(think, v);
}

void StepSoloDefend(BrainThink* think, const SoloView& v)
{
    Grab(think);
    // The midpoint between the opponent and the centre of the own goal. For team 1 with the
    // opponent at (400, 50), T is (200, 1000), from 400 / 2 and (50 + 1950) / 2.
    const VECTOR T = {FixedDiv(v.O.x, 2 << 16), FixedDiv(WrapAdd(v.O.y, v.OG.y), 2 << 16), 0};
    TurnToward(think, v.aO);
    DefensiveSlide(think, T);
    if (v.mine) {
        *think->state = CarryBall;
    } else if (v.dB >= kChaseRange && Defence(think, v)) {
        *think->state = OctagonalDistanceTo(think->me, T) < kGuardSpot ? Guard : SoloDefend;
    } else {
        *think->state = ChaseBall;
    }
}

void StepChaseBall(BrainThink* think, const SoloView& v)
{
    ShipState* ship = think->ship;
    SoloTail* tail = Tail(think);
    Grab(think);
    VECTOR I;
    PredictIntercept(tail->ball, &think->me, ship, ship->player.LookAhead, ship->player.Delay, &I);
    const int32_t aI = TargetAngle(think, I);
    TurnToward(think, aI);
    // Within 300 units of a ball the opponent holds, the skater tries to knock it loose, and
    // inside ShootAwayDistance it releases ShootAway. The sideways thrust is used only when the
    // opponent is nearer than the ball.
    if (v.theirs && v.dB < kKnockRange) {
        if (v.dB < ship->player.ShootAwayDistance) Release(think, ShootAway);
        const int64_t s = int64_t(v.aO) - aI;
        think->local.x = v.dO < v.dB ? (s > 0 ? WrapNeg(v.F) : v.F) : 0;
        think->local.y = 0;
        think->local.z = DriveByAngle(think, aI, Whole(135), Whole(45));
        RotateToWorld(think);
    } else if (v.dB < kSlideRange) {
        DirectSlide(think, v.B);
    } else {
        think->local.x = think->local.y = 0;
        think->local.z = DriveByAngle(think, aI, Whole(135), Whole(45));
        RotateToWorld(think);
    }
    // Cleared before the state choice, so the defence test is open again in this same frame.
    if (TeamScored[TeamIndex(ship->team)] || v.theirs) tail->ShotPending = 0;
    // Release may have started ShootAway above; without this return the choices below would
    // overwrite it.
    if (*think->state == ShootAway) return;
    if (v.mine) {
        *think->state = CarryBall;
    } else if (tail->ShotPending || v.dB < kChaseRange) {
        *think->state = ChaseBall;
    } else {
        DefenceExit(think, v);
    }
}

// The reverse-thrust spins: local z reverse, the spin's sign from aG, until
// |aG| passes the bound into the next state.
void StepTailToGoal(BrainThink* think, const SoloView& v)
{
    TailToGoalMotion(think, v.aG);
    if (!v.mine) DefenceExit(think, v);
}

void StepReverseCarry(BrainThink* think, const SoloView& v)
{
    think->local = {0, 0, FullReverse(think)};
    RotateToWorld(think);
    if (!v.mine) {
        // Reversing goes on only while the opponent is at least as near the goal and within 1500
        // units. At 800 from the goal against the opponent's 700, with 1000 between them, it
        // continues; at 600 it ends.
        DefenceExit(think, v);
    } else if (!(v.dG >= OctagonalDistanceTo(v.O, v.G) && v.dO <= kReverseBlock)) {
        *think->state = TailAlign;
    }
}

void StepSpinToGoal(BrainThink* think, const SoloView& v)
{
    SpinToGoalMotion(think, v.aG);
    if (!v.mine) DefenceExit(think, v);
}

void StepGuard(BrainThink* think, const SoloView& v)
{
    // Counts frames spent guarding and is not reset on leaving the state, so separate spells add
    // up. It runs from 0 to 6001 and then restarts, and each of the two lines is sent once per
    // cycle.
    uint16_t& c = think->ship->player.ChatterCounters[COUNTER_GUARD];
    if (c > kGuardCycle) {
        c = 0;
    } else {
        ++c;
        if (c == kGuardEarly) SendObjectMessage(think->object, MSG_CHATTER, CHATTER_GUARD_EARLY);
        if (c == kGuardLate) SendObjectMessage(think->object, MSG_CHATTER, CHATTER_GUARD_LATE);
    }
    Grab(think);
    TurnToward(think, v.aO);
    const int32_t aOG = TargetAngle(think, v.OG);
    // Near 180 when the skater stands between the opponent and its own goal: 100 and -70 differ by
    // 170, which keeps Guard. Below 160 it returns to SoloDefend to find the midpoint again.
    const int32_t s = WrapHeading(WrapSub(v.aO, aOG));
    think->local.x = (s > 0 ? WrapNeg(v.F) : v.F) >> 1;
    think->local.y = 0;
    think->local.z = FullForward(think);
    RotateToWorld(think);
    if (v.mine) {
        *think->state = CarryBall;
    } else if (v.dB < kGuardLeave || !Defence(think, v)) {
        *think->state = ChaseBall;
    } else {
        *think->state = AbsAngle(s) >= Whole(160) ? Guard : SoloDefend;
    }
}

void StepSlowCarry(BrainThink* think, const SoloView& v)
{
    TurnToward(think, v.aG);
    think->local = {0, 0, DriveByAngle(think, v.aG, Whole(120), Whole(60)) >> 1};
    RotateToWorld(think);
    if (!v.mine) {
        DefenceExit(think, v);
    } else if (v.dO < kNearOpponent) {
        *think->state = SlideAround;
    }
}

void StepSlideAround(BrainThink* think, const SoloView& v)
{
    TurnToward(think, v.aG);
    // Slides to the side given by the sign of the opponent's angle, until the opponent is farther
    // away than the goal.
    think->local = {v.aO > 0 ? v.F : WrapNeg(v.F), 0, FullForward(think)};
    RotateToWorld(think);
    if (!v.mine) {
        DefenceExit(think, v);
    } else if (v.dO > v.dG) {
        *think->state = CarryBall;
    }
}

void StepTailAlign(BrainThink* think, const SoloView& v)
{
    TailAlignMotion(think, v.aG);
    if (!v.mine) DefenceExit(think, v);
}

void Unpack(const void* args, BrainCreateInfo* info)
{
    const SoloBrainArgs* a = static_cast<const SoloBrainArgs*>(args);
    info->team = a->team;
    info->role = 0;
    info->start = a->start;
    info->heading = a->heading;
    info->playerFile = a->playerFile;
    info->skateFile = a->skateFile;
    info->objects[0] = a->opponent;
    info->objects[1] = a->ball;
}

void FreeArgs(void* args) { FreeSoloBrainArgs(static_cast<SoloBrainArgs*>(args)); }

void InitTail(ShipState* ship, void* tail, const BrainCreateInfo*)
{
    SoloTail* t = static_cast<SoloTail*>(tail);
    t->state = ChaseBall;
    t->ShotPending = 0;
    // Clamped to 0 .. 30: a strength of 45 becomes 30 and -3 becomes 0.
    int16_t strength = ship->player.ShotStrength;
    ship->shotStrength = strength < 0 ? 0 : strength > kShotStrengthMax ? kShotStrengthMax : strength;
}

}  // namespace

const BrainKind SoloBrainKind = {
    "solo",
    1,
    sizeof(SoloTail),
    offsetof(SoloTail, state),
    offsetof(SoloTail, ShotCountdown),
    offsetof(SoloTail, ring),
    offsetof(SoloTail, RingIndex),
    offsetof(SoloTail, LastSlideX),
    sizeof(SoloPerception),
    offsetof(SoloPerception, ballVelocity),
    offsetof(SoloPerception, hasBall),
    "opp1.cmd",
    true,
    Unpack,
    FreeArgs,
    InitTail,
    nullptr,
    SoloStateStep,
    SoloAfterGoal,
    nullptr,
    SoloChatter,
    nullptr,
};

// The record owns copies of the two names but only points at the ball, the opponent and start,
// which FreeSoloBrainArgs leaves alone.
SoloBrainArgs* MakeSoloOpponentArgs(uint16_t team, GameObject* ball, GameObject* opponent, VECTOR* start,
                                    int32_t heading, const char* playerFile, const char* skateFile)
{
    SoloBrainArgs* args = static_cast<SoloBrainArgs*>(calloc(1, sizeof(SoloBrainArgs)));
    if (!args) return nullptr;
    args->team = team;
    args->ball = ball;
    args->opponent = opponent;
    args->start = start;
    args->heading = heading;
    args->playerFile = CopyBrainName(playerFile);
    args->skateFile = CopyBrainName(skateFile);
    // A null name is allowed; only a failed copy is an error. calloc left the unset pointers null,
    // so a half-filled record can be freed.
    if ((playerFile && !args->playerFile) || (skateFile && !args->skateFile)) {
        FreeSoloBrainArgs(args);
        return nullptr;
    }
    return args;
}

void FreeSoloBrainArgs(SoloBrainArgs* args)
{
    if (!args) return;
    free(args->playerFile);
    free(args->skateFile);
    free(args);
}

SoloTail* SoloTailOf(GameObject* object) { return static_cast<SoloTail*>(BrainTailOf(object)); }

void SoloStateStep(BrainThink* think)
{
    // Built once before the step, so tests made after a shot still see the possession and
    // distances from the start of the frame.
    const SoloView v = View(think);
    switch (*think->state) {
    case CarryBall: StepCarryBall(think, v); break;
    case AfterShot: StepCountdown(think, v, 0); break;
    case ShootAway: StepCountdown(think, v, 1); break;
    case TurnAndShoot: StepTurnAndShoot(think, v); break;
    case SoloDefend: StepSoloDefend(think, v); break;
    case ChaseBall: StepChaseBall(think, v); break;
    case TailToGoal: StepTailToGoal(think, v); break;
    case ReverseCarry: StepReverseCarry(think, v); break;
    case SpinToGoal: StepSpinToGoal(think, v); break;
    case Guard: StepGuard(think, v); break;
    case SlowCarry: StepSlowCarry(think, v); break;
    case SlideAround: StepSlideAround(think, v); break;
    case TailAlign: StepTailAlign(think, v); break;
    default: break;  // states the solo brain does not run: no steering, kept
    }
}

// The side that has just scored falls back; the other goes for the ball.
void SoloAfterGoal(BrainThink* think)
{
    // TeamScored[0] belongs to team 1. With neither flag set the state is kept.
    const bool team1 = think->ship->team == 1;
    if (TeamScored[0]) {
        *think->state = team1 ? SoloDefend : ChaseBall;
    } else if (TeamScored[1]) {
        *think->state = team1 ? ChaseBall : SoloDefend;
    }
}

void SoloChatter(GameObject* object, uint32_t event)
{
    PlayerRecord* p = &BrainShip(object)->player;
    uint16_t* counters = p->ChatterCounters;
    auto inTurn = [&](uint16_t counter, int16_t first) {
        const uint16_t c = counters[counter];
        SayAIMessage(p, static_cast<int16_t>(first + c), 2000);
        counters[counter] = c + 1 > 2 ? 0 : uint16_t(c + 1);
    };
    // Speaks on the first and fifth of every eight events. With first 14, a count of 0 gives 14 +
    // 1 / 4 = 14 and a count of 4 gives 14 + 5 / 4 = 15; after the eighth event the counter
    // returns to 0.
    auto everyFourth = [&](uint16_t counter, int16_t first) {
        const uint16_t c = counters[counter];
        counters[counter] = uint16_t(c + 1);
        if (c % 4 == 0) SayAIMessage(p, static_cast<int16_t>(first + (c + 1) / 4), 500);
        if (counters[counter] > 7) counters[counter] = 0;
    };
    switch (event) {
    case CHATTER_YOU_SCORED: inTurn(COUNTER_YOU_SCORED, 0); break;
    case CHATTER_OTHER_TEAM_SCORED: inTurn(COUNTER_OTHER_SCORED, 3); break;
    case CHATTER_KNOCKED_FROM_YOU: everyFourth(COUNTER_KNOCKED_FROM, 14); break;
    case CHATTER_YOU_KNOCKED_FREE: everyFourth(COUNTER_KNOCKED_FREE, 16); break;
    case CHATTER_TEAM_WON:
    case CHATTER_TEAM_LOST: SayAIMessage(p, static_cast<int16_t>(event), 0); break;
    default:
        // Lines outside 0 .. 17 are ignored by SayAIMessage.
        if (event < PLAYER_CHATTER_LINES) SayAIMessage(p, static_cast<int16_t>(event), 500);
        break;
    }
}

int SoloOpponentHandler(GameObject* object, ObjectMessage* message)
{
    return BrainHandle(&SoloBrainKind, object, message);
}
