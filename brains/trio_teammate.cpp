/*
 * Steers one computer teammate: each step call takes one view of both teams, runs the code of the
 * current state, and that code moves the ship, plays the ball and may write the next state. Free
 * decisions go through TrioTeammateChoice, while TrioTeammateOrderedChoice lets a standing order
 * hold the state. The order flags also carry data between frames: CarryBall notes the pass partner
 * or the blocking opponent there, and TeamCarryBall, SlideAround and TailAlign read it back.
 */
#include "brains/trio_teammate.h"

#include <cstddef>
#include <initializer_list>

#include "match/hud.h"
#include "match/player_file.h"
#include "match/ship_state.h"
#include "match/skate.h"

namespace {

// 16.16 from a whole number. The shift is done unsigned because StepGoToGoal passes -400, and
// shifting a negative signed value left is not defined in older C++.
int32_t Whole(int32_t n) { return int32_t(uint32_t(n) << 16); }

const int32_t kNearOpponent = 1200 << 16;
const int32_t kPassDivisor = 128;
const uint16_t kShotHold = 80;
const uint16_t kTeamPassHold = 60;
const uint32_t kBlockedBits = ORDER_BLOCKED_BY_A | ORDER_BLOCKED_BY_B | ORDER_BLOCKED_BY_C;
const uint32_t kBlockedBit[3] = {ORDER_BLOCKED_BY_A, ORDER_BLOCKED_BY_B, ORDER_BLOCKED_BY_C};

enum { P1 = 0, P2 = 1, A = 0, B = 1, C = 2 };

struct Mate {
    BrainThink* think;
    TeamView v;
    uint32_t* flags;
    uint16_t* state;
};

TrioTeammateTail* Tail(BrainThink* think) { return static_cast<TrioTeammateTail*>(think->tail); }

bool Ordered(uint32_t flags) { return (flags & ORDER_ORDERED) != 0; }

// The brain is the nearest of its team to the ball.
bool Nearest(const TeamView& v) { return v.dPB[P1] > v.dMB && v.dPB[P2] > v.dMB; }

void Choose(Mate& m, int fromStep = 1) { *m.state = TrioTeammateChoice(m.v, fromStep); }
// With the ball the state stays as it is; without it the full choice runs from step 1.
void KeepOrChoose(Mate& m)
{
    if (!m.v.mine) Choose(m);
}
void OrderedChoice(Mate& m) { *m.state = TrioTeammateOrderedChoice(m.v, *m.flags, *m.state); }

// The opponent a blocked carry turns from: the nearest, the one its bit names.
int BlockerOf(uint32_t flags) { return (flags & ORDER_BLOCKED_BY_C) ? C : (flags & ORDER_BLOCKED_BY_B) ? B : A; }

// Tries a shot, then a pass, then a turn from the blocker, and otherwise carries on toward the
// goal. Shot and pass both need a hold count above 80, so up to 80 the step just aims, grabs and
// keeps or chooses.
void StepCarryBall(Mate& m)
{
    BrainThink* think = m.think;
    const TeamView& v = m.v;
    const PlayerRecord& p = think->ship->player;
    const uint16_t held = think->ship->hasBallCount;
    *m.flags &= ~uint32_t(ORDER_ORDERED);
    TeammateCounterLine(think, 5, 12, held < 3);
    const int x = NearestOpponent(v);
    if (held > kShotHold && AbsAngle(v.aG) > p.ShootingAccuracy && ClearShot(v) && v.dG < p.ShootingDistance) {
        ShootBall(think);
        think->world = {0, 0, 0};
        return;
    }
    if (held > kShotHold && PassOption(think, v, x)) {
        const VECTOR L[2] = {LeadPoint(think, v, P1), LeadPoint(think, v, P2)};
        const int32_t aL[2] = {TargetAngle(think, L[0]), TargetAngle(think, L[1])};
        const int k = ChoosePassPartner(think, v, aL);
        // A negative k means neither partner suits, and the long-carry test below decides.
        // Otherwise one pass bit replaces the old pair, so TeamCarryBall finds the same partner
        // next frame.
        if (k >= 0) {
            *m.flags = (*m.flags & ~uint32_t(ORDER_PASS_TO_1 | ORDER_PASS_TO_2)) |
                       (k == P1 ? ORDER_PASS_TO_1 : ORDER_PASS_TO_2);
            AimMotion(think, aL[k]);
            if (AbsAngle(aL[k]) > p.PassingAccuracy) {
                PassBall(think, OctagonalDistanceTo(v.me, L[k]), kPassDivisor);
                return;
            }
            // Not lined up yet: the ball is kept and TeamCarryBall goes on turning toward the
            // partner.
            GrabBall(think);
            if (v.mine) {
                *m.state = TeamCarryBall;
            } else {
                Choose(m);
            }
            return;
        }
        if (!LongCarry(think)) {
            // With no opponent within 1200 units the step ends here, before the aim at the goal
            // and any choice of state. Otherwise the nearest opponent's bit replaces all three
            // blocker bits, since BlockerOf expects a single one.
            if (!OpponentWithin(v, kNearOpponent)) return;
            *m.flags = (*m.flags & ~kBlockedBits) | kBlockedBit[x];
            TurnFromBlocker(think, v.aG);
            return;
        }
    }
    AimMotion(think, v.aG);
    GrabBall(think);
    KeepOrChoose(m);
}

// State and order both stand until CountDown reports the end; then the order is dropped and the
// full choice runs.
void StepCountdown(Mate& m, int16_t action)
{
    if (!CountDown(m.think, action)) return;
    *m.flags &= ~uint32_t(ORDER_ORDERED);
    Choose(m);
}

// Moves first, then decides. An ordered chaser goes on while neither partner has the ball, even if
// a partner is nearer; an unordered one must be strictly the nearest.
void StepChaseBall(Mate& m)
{
    const TeamView& v = m.v;
    ChaseMotion(m.think, v);
    if (v.mine) {
        *m.state = CarryBall;
    } else if (v.scored) {
        *m.state = FallBack;
    } else if ((Ordered(*m.flags) && !v.partnerHas[P1] && !v.partnerHas[P2]) || Nearest(v)) {
        *m.state = ChaseBall;
    } else {
        *m.flags &= ~uint32_t(ORDER_ORDERED);
        // Step 3 is enough, because the goal and nearest tests have just failed above.
        Choose(m, 3);
    }
}

// The opponent with the smallest (sign -1) or largest (+1) x: A when it is
// strictly the extreme one, then B when it is beyond C, else C.
int ExtremeOpponent(const TeamView& v, int sign)
{
    // Strict comparison settles ties: with x of 5, 5 and 9 and sign -1, A does not beat B and is
    // passed over, then B wins because 5 < 9.
    auto beyond = [sign](int32_t a, int32_t b) { return sign < 0 ? a < b : a > b; };
    if (beyond(v.O[A].x, v.O[B].x) && beyond(v.O[A].x, v.O[C].x)) return A;
    return beyond(v.O[B].x, v.O[C].x) ? B : C;
}

// Marks between a reference and the own goal. The reference bits are tested in a fixed order, ball
// or centre before left before right, and with none of them set opponent C is marked.
void StepDefend(Mate& m)
{
    const TeamView& v = m.v;
    const uint32_t f = *m.flags;
    GrabBall(m.think);
    VECTOR X;
    if (f & (ORDER_BALL_REFERENCE | ORDER_CENTRE)) {
        X = v.ball;
    } else if (f & ORDER_LEFT) {
        X = v.O[ExtremeOpponent(v, -1)];
    } else if (f & ORDER_RIGHT) {
        X = v.O[ExtremeOpponent(v, 1)];
    } else {
        X = v.O[C];
    }
    MarkMotion(m.think, X, HalfWayShift(X, v.OG));
    if (v.mine) {
        *m.state = CarryBall;
    } else if (v.scored) {
        *m.flags &= ~uint32_t(ORDER_ORDERED);
        *m.state = FallBack;
    } else if (Ordered(f) && !(Nearest(v) && v.dMB < v.leave)) {
        // Ordered: only steps 3 and 4 of the choice may move it.
        const uint16_t next = TrioTeammateChoice(v, 3);
        // A screen or GetOpen from the choice is ignored, so the order keeps the brain in Defend;
        // just an opponent with the ball, or being outplayed, sends it back.
        if (next == FallBack) *m.state = FallBack;
    } else {
        OrderedChoice(m);
    }
}

void StepFallBack(Mate& m)
{
    const TeamView& v = m.v;
    GrabBall(m.think);
    VECTOR X = v.ball;
    if (!(*m.flags & ORDER_BALL_REFERENCE)) {
        // The opponent nearest the own goal: C on a tie with the nearest, then B.
        int best = C;
        int32_t dBest = OctagonalDistanceTo(v.O[C], v.OG);
        // The strict test and the order C, B, A settle ties: with A and B at 300 and C at 400, B
        // replaces C, and A at an equal 300 does not replace B.
        for (int i : {B, A}) {
            const int32_t d = OctagonalDistanceTo(v.O[i], v.OG);
            if (d < dBest) {
                best = i;
                dBest = d;
            }
        }
        X = v.O[best];
    }
    MarkMotion(m.think, X, HalfWayDivide(X, v.OG));
    if (v.mine) {
        *m.state = CarryBall;
    } else if (v.scored) {
        // After a goal FallBack is kept, and the order bit with it.
        return;
    } else if (Nearest(v) && (!Ordered(*m.flags) || v.dMB < v.leave)) {
        *m.state = ChaseBall;
    } else if (Ordered(*m.flags) || AnyOpponentHas(v)) {
        return;
    } else {
        // Starts at step 4 because the tests of steps 1 to 3 have already been answered here.
        Choose(m, 4);
    }
}

// Finishes a pass that CarryBall began. The lead point is worked out anew each frame, as the
// partner moves, and a hold count above 60 is enough here instead of 80. Partner 2 is taken
// whenever the bit for partner 1 is clear.
void StepTeamCarryBall(Mate& m)
{
    BrainThink* think = m.think;
    const int k = (*m.flags & ORDER_PASS_TO_1) ? P1 : P2;
    const VECTOR L = LeadPoint(think, m.v, k);
    const int32_t aL = TargetAngle(think, L);
    AimMotion(think, aL);
    if (think->ship->hasBallCount > kTeamPassHold && AbsAngle(aL) > think->ship->player.PassingAccuracy) {
        PassBall(think, OctagonalDistanceTo(m.v.me, L), kPassDivisor);
        *m.flags &= ~uint32_t(ORDER_ORDERED);
        return;
    }
    GrabBall(think);
    KeepOrChoose(m);
}

void StepGetOpen(Mate& m)
{
    const TeamView& v = m.v;
    SetMessageLines("Get Open", "", "", 1);
    // Partner 2 also stands in when neither partner has the ball; the counter line is then told so
    // by its last argument.
    const int p = v.partnerHas[P1] ? P1 : P2;
    if (GetOpenMotion(m.think, v, p)) TeammateCounterLine(m.think, 4, 13, v.partnerHas[p]);
    OrderedChoice(m);
}

// Aims at a spot 400 to one side and 1300 up the rink, or central and 1700 deep. Team 1 uses
// negative y, so its left order gives (-400, -1300). Right wins if both side bits are set. Arrival
// is not tested: the state ends through the ordered choice.
void StepGoToGoal(Mate& m)
{
    SetMessageLines("Go To", "Goal", "", 1);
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
    OrderedChoice(m);
}

void StepSlideAround(Mate& m)
{
    BrainThink* think = m.think;
    TurnToward(think, m.v.aG);
    // Opponent A is used when no blocker bit is set.
    const int32_t s = m.v.aO[BlockerOf(*m.flags)];
    const int32_t F = SlideAroundThrust(think);
    // Sideways thrust takes the sign of the blocker's angle, with zero counted as negative, and is
    // added to full forward thrust before the turn into world axes.
    think->local = {s > 0 ? F : WrapNeg(F), 0, FullForward(think)};
    RotateToWorld(think);
    GrabBall(think);
    if (m.v.mine) {
        *m.state = CarryBall;
    } else {
        Choose(m);
    }
}

// Role 1 starts by chasing the ball. The other role starts in Defend with no reference bit, which
// makes StepDefend mark opponent C.
void InitTail(ShipState*, void* tail, const BrainCreateInfo* info)
{
    auto* t = static_cast<TrioTeammateTail*>(tail);
    t->state = info->role == 1 ? ChaseBall : Defend;
    t->OrderFlags = info->role == 1 ? uint32_t(ORDER_BALL_REFERENCE) : 0u;
}

const char* ChatterFileFor(uint16_t role) { return role == 1 ? "team1.cmd" : "team2.cmd"; }

}  // namespace

// fromStep skips tests the caller has already answered: 3 leaves out the goal and nearest tests, 4
// also the one for an opponent with the ball.
uint16_t TrioTeammateChoice(const TeamView& v, int fromStep)
{
    if (fromStep <= 1) {
        if (v.scored) return FallBack;
        if (Nearest(v)) return ChaseBall;
    }
    if (fromStep <= 3 && AnyOpponentHas(v)) return FallBack;
    // Q: the partner nearer the ball (partner 2 on a tie), Q' the other.
    const int q = v.dPB[P2] <= v.dPB[P1] ? P2 : P1;
    if (OutplayedBy(v, v.dPB[q])) return FallBack;
    // The brain is farthest of the three, or level. With partners at 300 and 500, a brain at 600
    // gets open, while one at 400 goes on to the screens.
    if (v.dPB[1 - q] <= v.dMB) return GetOpen;
    // Opponents are tried in the order A, B, C and the first match wins, so the order matters when
    // several qualify.
    if (Less(v.dOB[A], v.dMB) > v.SD) return ScreenA;
    if (Less(v.dOB[B], v.dMB) > v.SD) return TrioScreenB;
    if (Less(v.dOB[C], v.dMB) > v.SD) return TrioScreenC;
    return GetOpen;
}

// Having the ball and a goal override even an order. The order bit is not cleared here, so a
// caller that must end the order does that itself.
uint16_t TrioTeammateOrderedChoice(const TeamView& v, uint32_t flags, uint16_t state)
{
    if (v.mine) return CarryBall;
    if (v.scored) return FallBack;
    const bool ordered = Ordered(flags);
    // The distance test is strict: an ordered brain exactly at the leave distance keeps its state.
    if (Nearest(v) && (!ordered || v.dMB < v.leave)) return ChaseBall;
    if (ordered) return state;
    return TrioTeammateChoice(v, 3);
}

void TrioTeammatePreSwitch(BrainThink* think)
{
    TrioTeammateTail* t = Tail(think);
    CarryWhenHolding(think);
    const TeamView v = SeeTeam(think, 2, 3);
    // An opponent with the ball cancels the order, except in Defend and ScreenNearer, which are
    // meant for that case. The ordered choice is then free to pick FallBack or ChaseBall.
    if (AnyOpponentHas(v) && t->state != Defend && t->state != ScreenNearer) t->OrderFlags &= ~uint32_t(ORDER_ORDERED);
}

void TrioTeammateStep(BrainThink* think)
{
    // Two partners and three opponents. The view is taken once, before any motion, so v.mine does
    // not change when the step itself grabs or releases the ball.
    Mate m = {think, SeeTeam(think, 2, 3), &Tail(think)->OrderFlags, think->state};
    const TeamView& v = m.v;
    switch (*think->state) {
    case CarryBall: StepCarryBall(m); break;
    case AfterShot: StepCountdown(m, 0); break;
    case ShootAway: StepCountdown(m, 1); break;
    case TurnAndShoot:
        TurnAndShootMotion(think, v.aG);
        // Kept while the delayed count still shows the ball, the frame of the
        // shot included.
        if (v.mine) {
            *m.state = TurnAndShoot;
        } else {
            Choose(m);
        }
        break;
    case ChaseBall: StepChaseBall(m); break;
    case GetOpen: StepGetOpen(m); break;
    case Defend: StepDefend(m); break;
    case FallBack: StepFallBack(m); break;
    case TeamCarryBall: StepTeamCarryBall(m); break;
    case ShootNow:
        ShootBall(think);
        think->world = {0, 0, 0};
        break;
    case ScreenA:
    case TrioScreenB:
    case TrioScreenC: {
        const int x = *think->state == ScreenA ? A : *think->state == TrioScreenB ? B : C;
        ScreenMotion(think, v, v.O[x]);
        OrderedChoice(m);
        break;
    }
    case GoToGoal: StepGoToGoal(m); break;
    case TailToGoal:
        TailToGoalMotion(think, v.aG);
        KeepOrChoose(m);
        break;
    // Backs up until ReverseCarryDone, then hands over to TailAlign, which turns by the blocker
    // bit left in the flags. Losing the ball ends the move early.
    case ReverseCarry:
        think->local = {0, 0, FullReverse(think)};
        RotateToWorld(think);
        if (!v.mine) {
            Choose(m);
        } else if (ReverseCarryDone(think, v)) {
            *m.state = TailAlign;
        }
        break;
    case SpinToGoal:
        SpinToGoalMotion(think, v.aG);
        KeepOrChoose(m);
        break;
    case SlideAround: StepSlideAround(m); break;
    case TailAlign:
        TeamTailAlign(think, v.aO[BlockerOf(*m.flags)]);
        KeepOrChoose(m);
        break;
    default: break;  // states the teammate does not run: no steering, kept
    }
}

// Entries are positional and must follow BrainKind's field order. The offsets let shared brain
// code reach fields of this tail without knowing its type. The 5 matches the linked skates, slots
// 0 to 4.
const BrainKind TrioTeammateKind = {
    "trio teammate",
    5,
    sizeof(TrioTeammateTail),
    offsetof(TrioTeammateTail, state),
    offsetof(TrioTeammateTail, ShotCountdown),
    offsetof(TrioTeammateTail, ring),
    offsetof(TrioTeammateTail, RingIndex),
    offsetof(TrioTeammateTail, LastSlideX),
    sizeof(TrioPerception),
    offsetof(TrioPerception, ballVelocity),
    offsetof(TrioPerception, hasBall),
    "team2.cmd",
    false,
    UnpackTrioArgs,
    FreeTrioArgs,
    InitTail,
    TrioTeammatePreSwitch,
    TrioTeammateStep,
    nullptr,
    nullptr,
    TeammateChatter,
    ChatterFileFor,
};

TrioBrainArgs* MakeTrioTeammateArgs(uint16_t team, uint16_t role, GameObject* opponentA, GameObject* opponentB,
                                    GameObject* opponentC, GameObject* partner1, GameObject* partner2,
                                    GameObject* ball, VECTOR* start, int32_t heading, const char* playerFile,
                                    const char* skateFile)
{
    GameObject* const opponents[3] = {opponentA, opponentB, opponentC};
    return NewTrioBrainArgs(team, role, ball, opponents, partner1, partner2, start, heading, playerFile, skateFile);
}

void LinkTrioTeammatePartners(GameObject* teammate, GameObject* partner1, GameObject* partner2)
{
    LinkBrainSkate(&TrioTeammateKind, teammate, 0, partner1);
    LinkBrainSkate(&TrioTeammateKind, teammate, 1, partner2);
}

// Opponents A, B and C take slots 2 to 4, after the two partners in 0 and 1.
void LinkTrioTeammateOpponents(GameObject* teammate, GameObject* opponentA, GameObject* opponentB,
                               GameObject* opponentC)
{
    LinkBrainSkate(&TrioTeammateKind, teammate, 2, opponentA);
    LinkBrainSkate(&TrioTeammateKind, teammate, 3, opponentB);
    LinkBrainSkate(&TrioTeammateKind, teammate, 4, opponentC);
}

// The cast is unchecked, so the object must carry a brain of this kind.
TrioTeammateTail* TrioTeammateTailOf(GameObject* object)
{
    return static_cast<TrioTeammateTail*>(BrainTailOf(object));
}

int TrioTeammateHandler(GameObject* object, ObjectMessage* message)
{
    return BrainHandle(&TrioTeammateKind, object, message);
}
