/*
 * Runs the computer half of a two-player team, one frame at a time. PairTeammateStep takes one
 * TeamView and picks a step by the state word; the step steers, handles the ball and then writes
 * the next state. Without the ball, that state usually comes from PairTeammateChoice, or from
 * PairTeammateOrderedExit while the Ordered bit is set. OrderFlags also records which opponent
 * blocked a carry and what Defend marks, so one step can direct a later one through it.
 * PairTeammatePreSwitch drops orders that a goal or an opponent's possession has overtaken.
 */
#include "brains/pair_teammate.h"

#include <cstddef>

#include "match/ball.h"
#include "match/game_object.h"
#include "match/player_file.h"
#include "match/ship_state.h"
#include "match/skate.h"

namespace {

// Shifts as unsigned so that negative input works as well: Whole(-400) gives -26214400, which is
// -400 in 16.16 fixed point.
int32_t Whole(int32_t n) { return int32_t(uint32_t(n) << 16); }

const int32_t kPressFar = 600 << 16;   // an opponent pressing from behind
const int32_t kPressNear = 100 << 16;  // or from in front
const int32_t kNearOpponent = 1200 << 16;
const int32_t kReverseBlock = 1500 << 16;
const int32_t kSpotArrival = 80 << 16;
const int32_t kPassDivisor = 150;
const uint16_t kShotHold = 80;
const uint16_t kTeamPassHold = 60;

enum { PARTNER = 0, A = 0, B = 1 };  // partner slot, opponent slots

// The view is a snapshot of the frame, while flags and state are pointers, so writes through them
// outlast the step.
struct Mate {
    BrainThink* think;
    TeamView v;
    uint32_t* flags;
    uint16_t* state;
};

PairTeammateTail* Tail(BrainThink* think) { return static_cast<PairTeammateTail*>(think->tail); }

bool Ordered(const Mate& m) { return (*m.flags & ORDER_ORDERED) != 0; }

void OffBall(Mate& m) { *m.state = PairTeammateChoice(m.v, m.flags); }

// With the ball the state stays; without it the off-ball choice.
void KeepOrChoose(Mate& m)
{
    if (!m.v.mine) OffBall(m);
}

void StandardExit(Mate& m)
{
    if (m.v.mine) {
        *m.state = CarryBall;
    } else if (Ordered(m)) {
        *m.state = PairTeammateOrderedExit(m.v, m.flags, *m.state);
    } else {
        OffBall(m);
    }
}

bool Blocks(const TeamView& v, int32_t opponentAngle, int32_t target)
{
    // The difference is wrapped so that it holds across the half turn: 175 and -175 degrees are 10
    // apart, not 350.
    return AbsAngle(WrapHeading(WrapSub(opponentAngle, target))) < v.SAA;
}

// Aimed at the partner's lead point: the pass once the aim is good.
void AimPass(Mate& m, const VECTOR& L, int32_t aL, uint16_t hold)
{
    AimMotion(m.think, aL);
    // A larger |aL| is the better aim. StepCarryBall has already met its hold, so there only the
    // aim can delay the pass; the TeamCarryBall set below brings later frames back with the
    // shorter hold and without the blocker tests.
    if (m.think->ship->hasBallCount > hold && AbsAngle(aL) > m.think->ship->player.PassingAccuracy) {
        PassBall(m.think, OctagonalDistanceTo(m.v.me, L), kPassDivisor);
        return;
    }
    GrabBall(m.think);
    if (m.v.mine) {
        *m.state = TeamCarryBall;
    } else {
        OffBall(m);
    }
}

void StepCarryBall(Mate& m)
{
    BrainThink* think = m.think;
    const TeamView& v = m.v;
    const PlayerRecord& p = think->ship->player;
    const uint16_t held = think->ship->hasBallCount;
    *m.flags &= ~uint32_t(ORDER_ORDERED);
    TeammateCounterLine(think, 5, 12, held < 3);
    const int32_t aA = v.aO[A];
    // Opponent A's range depends on its angle: at 400 units it opens the pass option at 150
    // degrees (over 110, so 600 applies) but not at 90, where it must be within 100.
    const bool option = PartnerAhead(think, v, PARTNER) || (v.dMO[A] < kPressFar && AbsAngle(aA) > Whole(110)) ||
                        (v.dMO[A] < kPressNear && AbsAngle(aA) < Whole(110));
    // Tested before the pass, so a clear, well-aimed shot in range wins even when the partner is
    // ahead.
    if (held > kShotHold && AbsAngle(v.aG) > p.ShootingAccuracy && ClearShot(v) && v.dG < p.ShootingDistance) {
        ShootBall(think);
        think->world = {0, 0, 0};
        return;
    }
    if (held > kShotHold && option) {
        const VECTOR L = LeadPoint(think, v, PARTNER);
        const int32_t aL = TargetAngle(think, L);
        if (!Blocks(v, v.aO[A], aL) && !Blocks(v, v.aO[B], aL)) {
            AimPass(m, L, aL, kShotHold);  // the hold is already over 80 here
            return;
        }
        // The pass line is blocked. If LongCarry holds, the step falls through to the plain drive
        // at the goal; otherwise the nearby opponent is flagged for SlideAround and TailAlign,
        // which read the flag to know whom to work around.
        if (!LongCarry(think)) {
            if (!OpponentWithin(v, kNearOpponent)) return;
            *m.flags |= v.dMO[A] < kNearOpponent ? ORDER_BLOCKED_BY_A : ORDER_BLOCKED_BY_B;
            TurnFromBlocker(think, v.aG);
            return;
        }
    }
    AimMotion(think, v.aG);
    GrabBall(think);
    KeepOrChoose(m);
}

// A ShootAway that runs out (action 1) also ends the order; AfterShot leaves the Ordered bit
// alone.
void StepCountdown(Mate& m, int16_t action)
{
    if (!CountDown(m.think, action)) return;
    if (action == 1) *m.flags &= ~uint32_t(ORDER_ORDERED);
    OffBall(m);
}

void StepChaseBall(Mate& m)
{
    const bool knocked = ChaseMotion(m.think, m.v);
    if (m.v.mine) {
        *m.state = CarryBall;
    } else if (knocked) {
        // Keeps the state as ChaseMotion left it; the choices below would overwrite it.
        return;
    } else if (Ordered(m) && !m.v.partnerHas[PARTNER]) {
        *m.state = ChaseBall;
    } else {
        OffBall(m);
    }
}

void StepDefend(Mate& m)
{
    const TeamView& v = m.v;
    GrabBall(m.think);
    const uint32_t f = *m.flags;
    VECTOR X;
    // ORDER_LEFT marks the opponent with the smaller x, ORDER_RIGHT the larger. For LEFT with A at
    // -300 and B at 200, B.x > A.x picks A; equal x or no side flag gives B.
    if (f & (ORDER_BALL_REFERENCE | ORDER_CENTRE)) {
        X = v.ball;
    } else if (((f & ORDER_LEFT) && v.O[B].x > v.O[A].x) || ((f & ORDER_RIGHT) && v.O[B].x < v.O[A].x)) {
        X = v.O[A];
    } else {
        X = v.O[B];
    }
    MarkMotion(m.think, X, HalfWayShift(X, v.OG));
    if (v.mine) {
        *m.state = CarryBall;
    } else if (Ordered(m)) {
        *m.state = PairTeammateOrderedExit(v, m.flags, *m.state);
    } else if (v.scored) {
        *m.state = Defend;
    } else {
        // Passing the tail's flags would let a repeated Defend choice set ORDER_BALL_REFERENCE and
        // move the mark from an opponent to the ball on the next frame.
        uint32_t ignored = 0;  // 0x2 is not set from here
        *m.state = PairTeammateChoice(v, &ignored);
    }
}

// Arrival changes the state to GetOpen but leaves the Ordered bit set, so StandardExit then keeps
// GetOpen until the mate has the ball, the ball comes within the leave distance or the order is
// dropped.
void StepGoToGoal(Mate& m)
{
    const bool team1 = m.think->ship->team == 1;
    const uint32_t f = *m.flags;
    const int32_t y = Whole(1300), deep = Whole(1700);
    VECTOR S;
    if (f & ORDER_RIGHT) {
        S = {Whole(400), team1 ? -y : y, 0};
    } else if (f & ORDER_LEFT) {
        S = {Whole(-400), team1 ? -y : y, 0};
    } else {
        S = {0, team1 ? -deep : deep, 0};
    }
    GrabBall(m.think);
    AimMotion(m.think, TargetAngle(m.think, S));
    if (m.v.mine) {
        *m.state = CarryBall;
    } else if (OctagonalDistanceTo(m.v.me, S) < kSpotArrival) {
        *m.state = GetOpen;
    } else if (Ordered(m)) {
        *m.state = PairTeammateOrderedExit(m.v, m.flags, *m.state);
    } else {
        OffBall(m);
    }
}

void StepReverseCarry(Mate& m)
{
    const TeamView& v = m.v;
    m.think->local = {0, 0, FullReverse(m.think)};
    RotateToWorld(m.think);
    if (!v.mine) {
        OffBall(m);
    } else if ((v.dG < v.dOG[A] && v.dG < v.dOG[B]) || (v.dMO[A] > kReverseBlock && v.dMO[B] > kReverseBlock) ||
               ReverseCarryDone(m.think, v)) {
        *m.state = TailAlign;
    }
}

void StepSlideAround(Mate& m)
{
    BrainThink* think = m.think;
    const TeamView& v = m.v;
    const uint32_t f = *m.flags;
    TurnToward(think, v.aG);
    // An angle of exactly 0 slides by -F. With the ball held, CarryBall resumes once the mate is
    // nearer the goal than the flagged blocker.
    const int32_t s = (f & ORDER_BLOCKED_BY_A) ? v.aO[A] : v.aO[B];
    const int32_t F = SlideAroundThrust(think);
    think->local = {s <= 0 ? WrapNeg(F) : F, 0, FullForward(think)};
    RotateToWorld(think);
    if (v.scored) {
        *m.flags |= ORDER_BALL_REFERENCE;
        *m.state = Defend;
    } else if (v.mine) {
        if (((f & ORDER_BLOCKED_BY_B) && v.dG < v.dOG[B]) || ((f & ORDER_BLOCKED_BY_A) && v.dG < v.dOG[A])) {
            *m.state = CarryBall;
        }
    } else {
        OffBall(m);
    }
}

void InitTail(ShipState*, void* tail, const BrainCreateInfo*)
{
    auto* t = static_cast<PairTeammateTail*>(tail);
    t->state = ChaseBall;
    t->OrderFlags = 0;
}

}  // namespace

uint16_t PairTeammateChoice(const TeamView& v, uint32_t* flags)
{
    const int d = v.dPB[PARTNER];
    // The order of the tests matters. At 500 units each, mate and partner are level, so dMB > d
    // fails and the mate chases even if an opponent has the ball; only scored puts Defend first.
    // The last two tests therefore see a mate farther from the ball than its partner.
    if (v.scored || (v.dMB > d && (AnyOpponentHas(v) || Less(d, v.dOB[A]) > v.DD || Less(d, v.dOB[B]) > v.DD))) {
        *flags |= ORDER_BALL_REFERENCE;
        return Defend;
    }
    if (v.dMB <= d) return ChaseBall;
    if (Less(v.dOB[A], v.dMB) > v.SD && Less(v.dOB[B], v.dMB) > v.SD) return ScreenNearer;
    return GetOpen;
}

uint16_t PairTeammateOrderedExit(const TeamView& v, uint32_t* flags, uint16_t state)
{
    if (v.dMB <= v.leave && !v.scored) {
        *flags &= ~uint32_t(ORDER_ORDERED);
        return ChaseBall;
    }
    return state;
}

void PairTeammatePreSwitch(BrainThink* think)
{
    PairTeammateTail* t = Tail(think);
    CarryWhenHolding(think);
    if (GoalScoredFlag) t->OrderFlags &= ~uint32_t(ORDER_ORDERED);
    const TeamView v = SeeTeam(think, 1, 2);
    // Orders to defend or screen survive an opponent's possession; orders run in other states end
    // with it.
    if (AnyOpponentHas(v) && t->state != Defend && t->state != ScreenNearer) t->OrderFlags &= ~uint32_t(ORDER_ORDERED);
}

void PairTeammateStep(BrainThink* think)
{
    // Slots 1 and 2 are the ones LinkPairTeammateOpponents fills; PairTeammatePreSwitch must use
    // the same pair.
    Mate m = {think, SeeTeam(think, 1, 2), &Tail(think)->OrderFlags, think->state};
    const TeamView& v = m.v;
    switch (*think->state) {
    case CarryBall: StepCarryBall(m); break;
    case AfterShot: StepCountdown(m, 0); break;
    case ShootAway: StepCountdown(m, 1); break;
    case TurnAndShoot:
        TurnAndShootMotion(think, v.aG);
        KeepOrChoose(m);
        break;
    case ChaseBall: StepChaseBall(m); break;
    case GetOpen:
        if (GetOpenMotion(think, v, PARTNER)) TeammateCounterLine(think, 4, 13, v.partnerHas[PARTNER]);
        StandardExit(m);
        break;
    case Defend: StepDefend(m); break;
    case TeamCarryBall: {
        const VECTOR L = LeadPoint(think, v, PARTNER);
        AimPass(m, L, TargetAngle(think, L), kTeamPassHold);
        break;
    }
    case ScreenNearer:
        ScreenMotion(think, v, v.dOB[A] <= v.dOB[B] ? v.O[A] : v.O[B]);
        StandardExit(m);
        break;
    case ShootNow:
        ShootBall(think);
        think->world = {0, 0, 0};
        break;
    case GoToGoal: StepGoToGoal(m); break;
    case TailToGoal:
        TailToGoalMotion(think, v.aG);
        KeepOrChoose(m);
        break;
    case ReverseCarry: StepReverseCarry(m); break;
    case SpinToGoal:
        SpinToGoalMotion(think, v.aG);
        KeepOrChoose(m);
        break;
    case SlideAround: StepSlideAround(m); break;
    case TailAlign:
        TeamTailAlign(think, (*m.flags & ORDER_BLOCKED_BY_B) ? v.aO[B] : v.aO[A]);
        KeepOrChoose(m);
        break;
    default: break;  // states the teammate does not run: no steering, kept
    }
}

// The entries are positional, so their order must follow BrainKind's fields. The offsets locate
// the state, countdown and ring inside this brain's own tail type.
const BrainKind PairTeammateKind = {
    "pair teammate",
    3,
    sizeof(PairTeammateTail),
    offsetof(PairTeammateTail, state),
    offsetof(PairTeammateTail, ShotCountdown),
    offsetof(PairTeammateTail, ring),
    offsetof(PairTeammateTail, RingIndex),
    offsetof(PairTeammateTail, LastSlideX),
    sizeof(PairPerception),
    offsetof(PairPerception, ballVelocity),
    offsetof(PairPerception, hasBall),
    "team1.cmd",
    false,
    UnpackPairArgs,
    FreePairArgs,
    InitTail,
    PairTeammatePreSwitch,
    PairTeammateStep,
    nullptr,
    nullptr,
    TeammateChatter,
    nullptr,
};

PairBrainArgs* MakePairTeammateArgs(uint16_t team, GameObject* opponentA, GameObject* opponentB,
                                    GameObject* partner, GameObject* ball, VECTOR* start, int32_t heading,
                                    const char* playerFile, const char* skateFile)
{
    // The ball goes before the opponents here, unlike in this function's parameters; all four
    // objects are GameObject pointers, so the compiler would not catch a swap.
    return NewPairBrainArgs(team, 0, ball, opponentA, opponentB, partner, start, heading, playerFile, skateFile);
}

void LinkPairTeammateOpponents(GameObject* teammate, GameObject* opponentA, GameObject* opponentB)
{
    LinkBrainSkate(&PairTeammateKind, teammate, 1, opponentA);
    LinkBrainSkate(&PairTeammateKind, teammate, 2, opponentB);
}

PairTeammateTail* PairTeammateTailOf(GameObject* object)
{
    return static_cast<PairTeammateTail*>(BrainTailOf(object));
}

int PairTeammateHandler(GameObject* object, ObjectMessage* message)
{
    return BrainHandle(&PairTeammateKind, object, message);
}
