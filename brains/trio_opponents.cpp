/*
 * Steers the skates of a 3-a-side team: one captain, which keeps the team's plan, and supports
 * that carry it out. Each frame a step takes one view of the rink, runs the motion of the current
 * state and then picks the state for the next frame. The captain writes its choices straight into
 * its partners' state words, so a support mostly just moves and decides for itself only after its
 * own ShootAway. The choice functions only read the view; Apply puts their result into effect. The
 * captaincy follows the ball: when a partner brain holds it, the two skates swap handlers.
 */
#include "brains/trio_opponents.h"

#include <cstddef>

#include "match/game_object.h"
#include "match/player_file.h"
#include "match/session.h"
#include "match/ship_state.h"
#include "match/skate.h"

namespace {

// Distances here are 16.16 fixed point, hence the shifts; they compare directly with the view's
// distances.
const int32_t kNearOpponent = 1200 << 16;
const int32_t kReverseBlock = 1500 << 16;
// Whole units of distance per point of pass strength: a lead point 1800 units away gives 1800 /
// 180 = 10, and from 5400 units on the strength stays at its cap of 30.
const int32_t kPassDivisor = 180;
// Compared with hasBallCount by a strict greater-than, so 81 is the first count that allows a shot
// or a pass out of CarryBall.
const uint16_t kShotHold = 80;
const uint16_t kTeamPassHold = 60;
const int32_t kSpotX = 800 << 16;
const int32_t kSpotAhead = 100 << 16;
const int32_t kSpotDeep = 1700 << 16;

// Indexes into the view's partner and opponent arrays. They follow the tail's order, so P1 is
// partner1 and 1 - k is the other partner.
enum { P1 = 0, P2 = 1, A = 0, B = 1, C = 2 };

// What one step works on. The view is a copy taken at the start of the step, so a shot or a state
// change made during the step does not alter it.
struct Trio {
    BrainThink* think;
    TeamView v;
    TrioOpponentTail* tail;
};

TrioOpponentTail* Tail(BrainThink* think) { return static_cast<TrioOpponentTail*>(think->tail); }

// The live state word, not a delayed one. It is null for a partner that runs neither trio handler,
// so callers must test it before use.
uint16_t* PartnerState(BrainThink* think, int k)
{
    GameObject* partner = k == P1 ? Tail(think)->partner1 : Tail(think)->partner2;
    return FamilyState(&TrioLeadKind, partner, TrioLeadHandler, TrioSupportHandler);
}

// Drops the order silently when the partner is not a trio brain; the choices can therefore name
// both partners without asking who plays them.
void SetPartner(BrainThink* think, int k, uint16_t state)
{
    if (uint16_t* s = PartnerState(think, k)) *s = state;
}

void Apply(BrainThink* think, const TeamChoice& c)
{
    if (c.own) *think->state = c.own;
    for (int k = 0; k < 2; ++k) {
        if (c.partner[k]) SetPartner(think, k, c.partner[k]);
    }
}

void Partners(Trio& t) { Apply(t.think, TrioPartnerChoice(t.v)); }
void TeamChoose(Trio& t) { Apply(t.think, TrioTeamChoice(t.v)); }
void BothPartners(Trio& t, uint16_t state)
{
    SetPartner(t.think, P1, state);
    SetPartner(t.think, P2, state);
}

// The end of a state that has no claim on the ball: holding it leads to CarryBall, otherwise the
// whole team is dealt new states.
void StandardExit(Trio& t)
{
    if (t.v.mine) {
        *t.think->state = CarryBall;
        Partners(t);
    } else {
        TeamChoose(t);
    }
}

// Unlike StandardExit, leaves the captain's own state alone while it holds the ball. The motions
// before it may just have set the next state of a manoeuvre, which CarryBall would overwrite.
void CarryExit(Trio& t)
{
    if (t.v.mine) {
        Partners(t);
    } else {
        TeamChoose(t);
    }
}

bool Outplayed(const TeamView& v, int32_t chaser) { return AnyOpponentHas(v) || OutplayedBy(v, chaser); }

// A partner of a lower role number than this skate is in state (for
// GetOpen: a support, whose open spot this skate would share).
bool LowerIn(BrainThink* think, uint16_t state)
{
    const uint16_t role = Tail(think)->role;
    for (int k = 0; k < 2; ++k) {
        const uint16_t* s = PartnerState(think, k);
        if (!s || *s != state) continue;
        GameObject* partner = k == P1 ? Tail(think)->partner1 : Tail(think)->partner2;
        // A captain in GetOpen runs a different motion, toward its partner and not to the open
        // spot, so it takes no side away from this skate.
        if (state == GetOpen && partner->handler != TrioSupportHandler) continue;
        if (TrioOpponentTailOf(partner)->role < role) return true;
    }
    return false;
}
bool LowerInFallBack(BrainThink* think) { return LowerIn(think, FallBack); }

// FallBack of captain and supports: the lowest role in FallBack marks the
// ball, the others the opponent nearest the own goal (C on a tie, then B).
void FallBackMotion(Trio& t)
{
    const TeamView& v = t.v;
    GrabBall(t.think);
    VECTOR X = v.ball;
    if (LowerInFallBack(t.think)) {
        // Starting at C and replacing it only on a strictly smaller distance gives the tie order:
        // with A 500, B 400 and C 400 units from the own goal, C stays.
        int best = C;
        int32_t dBest = OctagonalDistanceTo(v.O[C], v.OG);
        for (int i = B; i >= A; --i) {
            const int32_t d = OctagonalDistanceTo(v.O[i], v.OG);
            if (d < dBest) {
                best = i;
                dBest = d;
            }
        }
        X = v.O[best];
    }
    MarkMotion(t.think, X, HalfWayDivide(X, v.OG));
}

// Roles 0, 1 and 2 take opponents A, B and C, so three skates with different roles each mark a
// different one without consulting each other.
void MarkRoleMotion(Trio& t)
{
    GrabBall(t.think);
    const uint16_t role = t.tail->role;
    const VECTOR& X = t.v.O[role == 0 ? A : role == 1 ? B : C];
    MarkMotion(t.think, X, HalfWayDivide(X, t.v.OG));
}

// A pass to partner k: it goes for the ball, the other defends.
void PassTo(Trio& t, int k, const VECTOR& L)
{
    PassBall(t.think, OctagonalDistanceTo(t.v.me, L), kPassDivisor);
    SetPartner(t.think, k, ChaseBall);
    SetPartner(t.think, 1 - k, Defend);
}

// Turns toward the lead point and passes once the ball has been held long enough and the aim is
// good. Angles near 180 mean straight ahead, so the accuracy is a lower limit: with 170, an angle
// of -175 passes and 160 keeps turning. Until then the captain waits in TeamCarryBall.
void AimAndPass(Trio& t, int k, uint16_t hold)
{
    BrainThink* think = t.think;
    const VECTOR L = LeadPoint(think, t.v, k);
    const int32_t aL = TargetAngle(think, L);
    AimMotion(think, aL);
    if (think->ship->hasBallCount > hold && AbsAngle(aL) > think->ship->player.PassingAccuracy) {
        PassTo(t, k, L);
        return;
    }
    GrabBall(think);
    if (t.v.mine) {
        *think->state = TeamCarryBall;
        // Stored as k + 1, so P1 is 1 and P2 is 2; TrioLeadStep turns it back into an index when
        // it resumes the pass.
        t.tail->PassTarget = uint16_t(k + 1);
        BothPartners(t, GetOpen);
    } else {
        TeamChoose(t);
    }
}

// Tries a shot first, then a pass, then a drive at the goal. The order matters, since each of the
// first two returns once it has acted.
void StepCarryBall(Trio& t)
{
    BrainThink* think = t.think;
    const TeamView& v = t.v;
    const PlayerRecord& rec = think->ship->player;
    const uint16_t held = think->ship->hasBallCount;
    if (held > kShotHold && AbsAngle(v.aG) > rec.ShootingAccuracy && ClearShot(v) && v.dG < rec.ShootingDistance) {
        ShootBall(think);
        // The partner nearer the attacked goal goes after the shot and the other defends; when
        // level, P1 goes.
        const int ahead = OctagonalDistanceTo(v.P[P2], v.G) < OctagonalDistanceTo(v.P[P1], v.G) ? P2 : P1;
        SetPartner(think, ahead, ChaseBall);
        SetPartner(think, 1 - ahead, Defend);
        return;
    }
    const int x = NearestOpponent(v);
    if (held > kShotHold && PassOption(think, v, x)) {
        const int32_t aL[2] = {TargetAngle(think, LeadPoint(think, v, P1)), TargetAngle(think, LeadPoint(think, v, P2))};
        const int k = ChoosePassPartner(think, v, aL);
        if (k >= 0) {
            AimAndPass(t, k, kShotHold);
            return;
        }
        // A long carry skips the turn and the early return, and falls through to the drive at the
        // goal.
        if (!LongCarry(think)) {
            if (OpponentWithin(v, kNearOpponent)) {
                // Keeps the blocker's index, because TailAlign runs frames later and must swing
                // off this same opponent even if another is nearer by then.
                t.tail->NearOpponentFlag = uint16_t(x);
                TurnFromBlocker(think, v.aG);
                BothPartners(t, GetOpen);
            }
            return;
        }
    }
    AimMotion(think, v.aG);
    GrabBall(think);
    StandardExit(t);
}

// Serves AfterShot with action 0 and ShootAway with action 1. The captain's own state stays until
// the countdown runs out; only then does the team choice replace it.
void StepCountdown(Trio& t, int16_t action)
{
    if (!CountDown(t.think, action)) {
        // After a pass or a shot the partner sent after the ball keeps
        // chasing while the captain's AfterShot counts: the partners'
        // choice would take the receiver off the pass at once.
        TeamChoice c = TrioPartnerChoice(t.v);
        for (int k = 0; k < 2; ++k) {
            // A zero entry makes Apply leave that partner as it is.
            if (action == 0 && t.think->remembered[k] == ChaseBall) c.partner[k] = 0;
        }
        Apply(t.think, c);
    } else {
        TeamChoose(t);
    }
}

void StepChaseBall(Trio& t)
{
    const bool knocked = ChaseMotion(t.think, t.v);
    if (t.v.mine) {
        *t.think->state = CarryBall;
        Partners(t);
    } else if (knocked) {
        // The captain keeps ShootAway for its countdown; the partners take
        // what the team choice gives them.
        TeamChoice c = TrioTeamChoice(t.v);
        // Without this the choice would replace the ShootAway that ChaseMotion has just entered.
        c.own = 0;
        Apply(t.think, c);
    } else {
        TeamChoose(t);
    }
}

void StepReverseCarry(Trio& t)
{
    BrainThink* think = t.think;
    const TeamView& v = t.v;
    think->local = {0, 0, FullReverse(think)};
    RotateToWorld(think);
    if (!v.mine) {
        TeamChoose(t);
        return;
    }
    // Two reasons to turn round: the captain is nearer the goal than all three opponents, or each
    // of them is more than 1500 units away.
    const bool ahead = v.dG < v.dOG[A] && v.dG < v.dOG[B] && v.dG < v.dOG[C];
    const bool free = v.dMO[A] > kReverseBlock && v.dMO[B] > kReverseBlock && v.dMO[C] > kReverseBlock;
    *think->state = ahead || free || ReverseCarryDone(think, v) ? TailAlign : ReverseCarry;
    Partners(t);
}

const char* SupportFile(uint16_t role) { return role < 2 ? "opp2.cmd" : "opp3.cmd"; }

void InitTail(ShipState*, void* tail, const BrainCreateInfo* info)
{
    auto* t = static_cast<TrioOpponentTail*>(tail);
    t->state = ChaseBall;
    t->role = info->role;
    t->NearOpponentFlag = 0;
    t->PassTarget = 0;
}

// Keeps the partners' states so that later choices can respect them: StepCountdown spares a
// chaser, TrioLeadAfterMistakes restores ShootAway. A partner without a state word is stored as 0.
void RememberPartners(BrainThink* think)
{
    for (int k = 0; k < 2; ++k) {
        const uint16_t* s = PartnerState(think, k);
        think->remembered[k] = s ? *s : 0;
    }
}

// Partner k becomes the captain: it starts in CarryBall, the others GetOpen.
void HandOver(BrainThink* think, int k)
{
    TrioOpponentTail* tail = Tail(think);
    GameObject* partners[2] = {tail->partner1, tail->partner2};
    // Swapping the handlers is the whole change of role, as both kinds use the same tail. The
    // state writes below still reach the partners because FamilyState accepts either handler.
    partners[k]->handler = TrioLeadHandler;
    think->object->handler = TrioSupportHandler;
    // A partner that is not a trio brain must keep its own handler.
    if (FamilyState(&TrioLeadKind, partners[1 - k], TrioLeadHandler, TrioSupportHandler)) {
        partners[1 - k]->handler = TrioSupportHandler;
    }
    SetPartner(think, k, CarryBall);
    SetPartner(think, 1 - k, GetOpen);
    *think->state = GetOpen;
}

}  // namespace

// Picks the first opponent, in the order A, B, C, that is more than SD further from the ball than
// d. With SD 200, d 500 and opponents at 600, 900 and 1000, A's lead of 100 is too small and B's
// 400 gives TrioScreenB. With none far enough off, the skate gets open.
uint16_t ScreenChoice(const TeamView& v, int32_t d)
{
    if (Less(v.dOB[A], d) > v.SD) return ScreenA;
    if (Less(v.dOB[B], d) > v.SD) return TrioScreenB;
    if (Less(v.dOB[C], d) > v.SD) return TrioScreenC;
    return GetOpen;
}

// The partner further from the ball gets open and the nearer one screens; when level, P1 gets
// open. The captain's own state is left at 0.
TeamChoice TrioPartnerChoice(const TeamView& v)
{
    TeamChoice c = {0, {0, 0}};
    if (v.dPB[P2] > v.dPB[P1]) {
        c.partner[P2] = GetOpen;
        c.partner[P1] = ScreenChoice(v, v.dPB[P1]);
    } else {
        c.partner[P1] = GetOpen;
        c.partner[P2] = ScreenChoice(v, v.dPB[P2]);
    }
    return c;
}

// Sends the nearest skate to the ball. The captain must be strictly nearest: at 300 against
// partners at 300 and 500, P1 chases, P2 gets open and the captain, second nearest, takes the
// screen choice for 300. If the chaser is outplayed, the other two fall back while it still
// chases.
TeamChoice TrioTeamChoice(const TeamView& v)
{
    const int32_t d0 = v.dMB, d1 = v.dPB[P1], d2 = v.dPB[P2];
    if (d0 < d1 && d0 < d2) {
        TeamChoice c = Outplayed(v, d0) ? TeamChoice{0, {FallBack, FallBack}} : TrioPartnerChoice(v);
        c.own = ChaseBall;
        return c;
    }
    // The chaser is partner 2 on a tie, the other partner o.
    const int chaser = d2 <= d1 ? P2 : P1, other = 1 - chaser;
    const int32_t dOther = v.dPB[other];
    TeamChoice c = {0, {0, 0}};
    c.partner[chaser] = ChaseBall;
    if (Outplayed(v, v.dPB[chaser])) {
        c.own = FallBack;
        c.partner[other] = FallBack;
    } else if (d0 < dOther) {
        c.partner[other] = GetOpen;
        c.own = ScreenChoice(v, d0);
    } else {
        c.own = GetOpen;
        c.partner[other] = ScreenChoice(v, dOther);
    }
    return c;
}

// The same ranking seen from a support, which returns a state for itself alone and leaves its
// partners untouched. A goal by the own team comes before everything else.
uint16_t TrioSupportChoice(const TeamView& v)
{
    const int32_t d0 = v.dMB, d1 = v.dPB[P1], d2 = v.dPB[P2];
    if (v.scored) return MarkOpponent;
    if (d0 < d1 && d0 < d2) return ChaseBall;
    const int chaser = d2 > d1 ? P1 : P2;
    if (Outplayed(v, v.dPB[chaser])) return FallBack;
    if (d0 < v.dPB[1 - chaser]) return ScreenChoice(v, d0);
    return GetOpen;
}

// A spot 800 units to opponent A's side of the middle, or to the other side when mirrored, and 100
// units beyond P1 in the attacking direction. For team 1, P1 at y -1000 gives -1100, but a skate
// already at -1300 keeps its y; P1 at -1650 gives -1750, which is held at -1700.
VECTOR OpenSpot(const BrainThink* think, const TeamView& v, bool mirrored)
{
    const bool positive = v.O[A].x > 0;
    VECTOR spot = {positive != mirrored ? kSpotX : WrapNeg(kSpotX), 0, 0};
    if (think->ship->team == 1) {
        spot.y = WrapSub(v.P[P1].y, kSpotAhead);
        if (spot.y < -kSpotDeep) {
            spot.y = -kSpotDeep;
        } else if (v.me.y < spot.y) {
            spot.y = v.me.y;
        }
    } else {
        spot.y = WrapAdd(v.P[P1].y, kSpotAhead);
        if (spot.y > kSpotDeep) {
            spot.y = kSpotDeep;
        } else if (v.me.y > spot.y) {
            spot.y = v.me.y;
        }
    }
    return spot;
}

void TrioLeadStep(BrainThink* think)
{
    Trio t = {think, SeeTeam(think, 2, 3), Tail(think)};
    const TeamView& v = t.v;
    switch (*think->state) {
    case CarryBall: StepCarryBall(t); break;
    case AfterShot: StepCountdown(t, 0); break;
    case ShootAway: StepCountdown(t, 1); break;
    case TurnAndShoot:
        // The view still says the captain has the ball in the frame of the shot, so CarryExit does
        // not deal the team out again over the state the shot has set.
        TurnAndShootMotion(think, v.aG);
        CarryExit(t);
        break;
    case ChaseBall: StepChaseBall(t); break;
    case GetOpen:
        // P2 also stands in when neither partner has the ball.
        GetOpenMotion(think, v, v.partnerHas[P1] ? P1 : P2);
        StandardExit(t);
        break;
    case Defend:
        GrabBall(think);
        MarkMotion(think, v.ball, HalfWayDivide(v.ball, v.OG));
        StandardExit(t);
        break;
    case FallBack:
        FallBackMotion(t);
        StandardExit(t);
        break;
    case TeamCarryBall: AimAndPass(t, t.tail->PassTarget == 1 ? P1 : P2, kTeamPassHold); break;
    case ScreenA:
    case TrioScreenB:
    case TrioScreenC:
        ScreenMotion(think, v, v.O[*think->state == ScreenA ? A : *think->state == TrioScreenB ? B : C]);
        StandardExit(t);
        break;
    case TailToGoal:
        TailToGoalMotion(think, v.aG);
        CarryExit(t);
        break;
    case ReverseCarry: StepReverseCarry(t); break;
    case TailAlign:
        // The check keeps the index inside the three opponent angles; a larger value falls back to
        // A.
        TeamTailAlign(think, v.aO[t.tail->NearOpponentFlag <= 2 ? int(t.tail->NearOpponentFlag) : 0]);
        CarryExit(t);
        break;
    case SpinToGoal:
        SpinToGoalMotion(think, v.aG);
        CarryExit(t);
        break;
    case MarkOpponent:
        MarkRoleMotion(t);
        StandardExit(t);
        break;
    default: break;  // states the captain never enters: no steering, kept
    }
}

// Overrides what the step chose: while the own team's flag is on, all three mark by role.
void TrioLeadAfterGoal(BrainThink* think)
{
    if (!TeamScored[TeamIndex(think->ship->team)]) return;
    *think->state = MarkOpponent;
    SetPartner(think, P1, MarkOpponent);
    SetPartner(think, P2, MarkOpponent);
}

void TrioLeadAfterMistakes(BrainThink* think)
{
    for (int k = 0; k < 2; ++k) {
        // Gives a support back the ShootAway it was in, in case the captain's choice wrote another
        // state over it before the countdown ended.
        if (think->remembered[k] == ShootAway) SetPartner(think, k, ShootAway);
    }
    for (int k = 0; k < 2; ++k) {
        if (!PartnerState(think, k)) continue;
        GameObject* partner = k == P1 ? Tail(think)->partner1 : Tail(think)->partner2;
        // Reads the partner's live count, not the delayed view. The test above has skipped
        // partners that are no trio brains, so a human with the ball never becomes captain.
        if (static_cast<ShipState*>(partner->state)->hasBallCount) {
            HandOver(think, k);
            return;
        }
    }
}

// Runs the motion of the state the captain has written. Apart from the end of ShootAway, no new
// state is chosen here, though ChaseMotion may enter ShootAway itself.
void TrioSupportStep(BrainThink* think)
{
    if (LeadOnlyState(think)) return;
    Trio t = {think, SeeTeam(think, 2, 3), Tail(think)};
    const TeamView& v = t.v;
    switch (*think->state) {
    case ShootAway:
        if (CountDown(think, 1)) *think->state = TrioSupportChoice(v);
        break;
    case ChaseBall: ChaseMotion(think, v); break;
    case GetOpen:
        // The two tests cancel when both hold. With role 0 falling back and role 1 getting open,
        // role 1 is mirrored, so role 2 must take the plain side to stay apart from it.
        TurnToward(think, v.aP[P1]);
        // Two supports getting open take the two sides: the higher role
        // mirrors, as it does behind a lower role falling back; on one
        // spot they would push each other where they stand.
        DefensiveSlide(think, OpenSpot(think, v, LowerInFallBack(think) != LowerIn(think, GetOpen)));
        break;
    case Defend:
        GrabBall(think);
        MarkMotion(think, v.ball, HalfWayDivide(v.ball, v.OG));
        break;
    case FallBack: FallBackMotion(t); break;
    case ScreenA:
    case TrioScreenB:
    case TrioScreenC:
        ScreenMotion(think, v, v.O[*think->state == ScreenA ? A : *think->state == TrioScreenB ? B : C]);
        break;
    case MarkOpponent: MarkRoleMotion(t); break;
    default: break;  // no motion, no change
    }
}

const BrainKind TrioLeadKind = {
    "trio captain",
    5,
    sizeof(TrioOpponentTail),
    offsetof(TrioOpponentTail, state),
    offsetof(TrioOpponentTail, ShotCountdown),
    offsetof(TrioOpponentTail, ring),
    offsetof(TrioOpponentTail, RingIndex),
    offsetof(TrioOpponentTail, LastSlideX),
    sizeof(TrioPerception),
    offsetof(TrioPerception, ballVelocity),
    offsetof(TrioPerception, hasBall),
    "opp1.cmd",
    false,
    UnpackTrioArgs,
    FreeTrioArgs,
    InitTail,
    RememberPartners,
    TrioLeadStep,
    TrioLeadAfterGoal,
    TrioLeadAfterMistakes,
    LeadChatter,
    nullptr,
};

// Must describe the same tail as the captain's kind, or HandOver's handler swap would leave a
// skate with a tail its new kind misreads. The hooks that act on partners are null, since that is
// the captain's work.
const BrainKind TrioSupportKind = {
    "trio support",
    5,
    sizeof(TrioOpponentTail),
    offsetof(TrioOpponentTail, state),
    offsetof(TrioOpponentTail, ShotCountdown),
    offsetof(TrioOpponentTail, ring),
    offsetof(TrioOpponentTail, RingIndex),
    offsetof(TrioOpponentTail, LastSlideX),
    sizeof(TrioPerception),
    offsetof(TrioPerception, ballVelocity),
    offsetof(TrioPerception, hasBall),
    "opp2.cmd",
    false,
    UnpackTrioArgs,
    FreeTrioArgs,
    InitTail,
    nullptr,
    TrioSupportStep,
    nullptr,
    nullptr,
    SupportChatter,
    SupportFile,
};

TrioBrainArgs* MakeTrioOpponentArgs(uint16_t team, uint16_t role, GameObject* opponentA, GameObject* opponentB,
                                    GameObject* opponentC, GameObject* partner1, GameObject* partner2,
                                    GameObject* ball, VECTOR* start, int32_t heading, const char* playerFile,
                                    const char* skateFile)
{
    // This order decides who is A, B and C, and so which opponent each role marks.
    GameObject* const opponents[3] = {opponentA, opponentB, opponentC};
    return NewTrioBrainArgs(team, role, ball, opponents, partner1, partner2, start, heading, playerFile, skateFile);
}

// Slots 0 and 1 become P1 and P2. The captain's kind serves for a support as well, as both share
// one tail layout.
void LinkTrioPartners(GameObject* brain, GameObject* partner1, GameObject* partner2)
{
    LinkBrainSkate(&TrioLeadKind, brain, 0, partner1);
    LinkBrainSkate(&TrioLeadKind, brain, 1, partner2);
}

// The cast is unchecked: the object must be running one of the two trio handlers.
TrioOpponentTail* TrioOpponentTailOf(GameObject* object)
{
    return static_cast<TrioOpponentTail*>(BrainTailOf(object));
}

// The handler's address also identifies the captain: FamilyState and LowerIn compare against these
// handlers to tell what a partner is.
int TrioLeadHandler(GameObject* object, ObjectMessage* message)
{
    return BrainHandle(&TrioLeadKind, object, message);
}

int TrioSupportHandler(GameObject* object, ObjectMessage* message)
{
    return BrainHandle(&TrioSupportKind, object, message);
}
