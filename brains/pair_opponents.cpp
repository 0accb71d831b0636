/*
 * Steers a pair of computer opponents, a lead and a support, that share one tail layout. In each
 * step SeeTeam builds a view of the match, the case of the current state sets the motion, and an
 * exit chooses what comes next. The lead writes its partner's state as well as its own, so most
 * support cases only move. When the support gets the ball, the two objects exchange handlers and
 * with them their parts.
 */
#include "brains/pair_opponents.h"

#include <cstddef>

#include "brains/chatter.h"
#include "match/game_object.h"
#include "match/player_file.h"
#include "match/session.h"
#include "match/ship_state.h"
#include "match/skate.h"

namespace {

int32_t Whole(int32_t n) { return int32_t(uint32_t(n) << 16); }

const int32_t kNearOpponent = 1200 << 16;
const int32_t kReverseBlock = 1500 << 16;
const int32_t kCarryPassDivisor = 160;
const int32_t kTeamPassDivisor = 180;
const uint16_t kShotHold = 80;
const uint16_t kTeamPassHold = 60;
const uint16_t kDefendCounter = 2;
const uint16_t kDefendCycle = 9600;
const uint16_t kDefendEarly = 120;
const uint16_t kDefendLate = 4800;

// PARTNER indexes the partner arrays of the view, A and B the opponent arrays, so the shared 0
// does not clash.
enum { PARTNER = 0, A = 0, B = 1 };

// The view is taken once at the start of a step and kept by value; what the step then does to the
// ball or the states does not show in v.
struct Pair {
    BrainThink* think;
    TeamView v;
    PairOpponentTail* tail;
};

PairOpponentTail* Tail(BrainThink* think) { return static_cast<PairOpponentTail*>(think->tail); }

// May be null, which each caller tests before it reads or writes through the pointer.
uint16_t* PartnerState(BrainThink* think)
{
    return FamilyState(&PairLeadKind, Tail(think)->partner, PairLeadHandler, PairSupportHandler);
}

void SetPartner(BrainThink* think, uint16_t state)
{
    if (uint16_t* s = PartnerState(think)) *s = state;
}

void Apply(BrainThink* think, const TeamChoice& c)
{
    // A zero means no change; it cannot be mistaken for a state, as those start at 1.
    if (c.own) *think->state = c.own;
    if (c.partner[0]) SetPartner(think, c.partner[0]);
}

void PartnerChoice(Pair& p) { SetPartner(p.think, PairPartnerChoice(p.v)); }
void TeamChoose(Pair& p) { Apply(p.think, PairTeamChoice(p.v)); }

// Holding the ball: CarryBall and the partner's choice; else the team choice.
void StandardExit(Pair& p)
{
    if (p.v.mine) {
        *p.think->state = CarryBall;
        PartnerChoice(p);
    } else {
        TeamChoose(p);
    }
}

// After a manoeuvre with the ball: the partner's choice, else the team's.
void CarryExit(Pair& p)
{
    // The own state is left alone while the ball is held, so a manoeuvre can run on over many
    // frames; StandardExit would put it back to CarryBall.
    if (p.v.mine) {
        PartnerChoice(p);
    } else {
        TeamChoose(p);
    }
}

bool Blocks(const TeamView& v, int32_t opponentAngle, int32_t target)
{
    // The difference is wrapped before its size is taken, so two directions on either side of the
    // turn's wrap point still compare as close.
    return AbsAngle(WrapHeading(WrapSub(opponentAngle, target))) < v.SAA;
}

// Aimed at the lead point: a pass once aimed (the partner waits for it),
// else on with the ball and the partner getting open.
void AimPass(Pair& p, uint16_t hold, int32_t divisor)
{
    BrainThink* think = p.think;
    const VECTOR L = LeadPoint(think, p.v, PARTNER);
    const int32_t aL = TargetAngle(think, L);
    AimMotion(think, aL);
    // The angle has to exceed PassingAccuracy, so a higher value is the stricter one. The hold is
    // 80 counts when coming from CarryBall and 60 from TeamCarryBall.
    if (think->ship->hasBallCount > hold && AbsAngle(aL) > think->ship->player.PassingAccuracy) {
        PassBall(think, OctagonalDistanceTo(p.v.me, L), divisor);
        SetPartner(think, ReceivePass);
        return;
    }
    // Not aimed yet: TeamCarryBall brings the next step back to this method, which goes on turning
    // toward a freshly computed lead point.
    GrabBall(think);
    if (p.v.mine) {
        *think->state = TeamCarryBall;
        SetPartner(think, GetOpen);
    } else {
        TeamChoose(p);
    }
}

void StepCarryBall(Pair& p)
{
    BrainThink* think = p.think;
    const TeamView& v = p.v;
    const PlayerRecord& rec = think->ship->player;
    const uint16_t held = think->ship->hasBallCount;
    // The shot is tried before the pass, so a pass is considered only when one of these conditions
    // fails.
    if (held > kShotHold && AbsAngle(v.aG) > rec.ShootingAccuracy && ClearShot(v) && v.dG < rec.ShootingDistance) {
        ShootBall(think);
        SetPartner(think, ChaseBall);
        return;
    }
    // The nearer opponent, B on a tie.
    const int near = v.dMO[A] < v.dMO[B] ? A : B;
    if (held > kShotHold && PassOption(think, v, near)) {
        const VECTOR L = LeadPoint(think, v, PARTNER);
        const int32_t aL = TargetAngle(think, L);
        // Both opponents must be clear of the pass direction, not just the nearer one that
        // PassOption was given.
        if (!Blocks(v, v.aO[A], aL) && !Blocks(v, v.aO[B], aL)) {
            AimPass(p, kShotHold, kCarryPassDivisor);
            return;
        }
        // A blocked pass ends the step here unless LongCarry answers true; then the skate carries
        // on toward the goal below.
        if (!LongCarry(think)) {
            if (OpponentWithin(v, kNearOpponent)) {
                // A wins when both are close: with A at 1000.0 and B at 800.0 the flag is 0.
                // TailAlign later reads it to choose the opponent whose angle it uses.
                p.tail->NearOpponentFlag = v.dMO[A] >= kNearOpponent ? 1 : 0;
                TurnFromBlocker(think, v.aG);
                SetPartner(think, GetOpen);
            }
            return;
        }
    }
    AimMotion(think, v.aG);
    GrabBall(think);
    StandardExit(p);
}

void StepCountdown(Pair& p, int16_t action)
{
    // While CountDown answers false the own state stands and only the partner is directed; once it
    // answers true, the team choice sets both.
    if (!CountDown(p.think, action)) {
        PartnerChoice(p);
    } else {
        TeamChoose(p);
    }
}

void StepChaseBall(Pair& p)
{
    const bool knocked = ChaseMotion(p.think, p.v);
    // Possession is tested before the knock, so a lead that holds the ball carries it whatever
    // ChaseMotion answered.
    if (p.v.mine) {
        *p.think->state = CarryBall;
        PartnerChoice(p);
    } else if (knocked) {
        SetPartner(p.think, Defend);  // the lead keeps its ShootAway
    } else {
        TeamChoose(p);
    }
}

// The Defend chatter timer, every frame in Defend: event 6 on the 120th,
// event 7 on the 4800th, the count restarting after 9602.
void DefendTimer(BrainThink* think)
{
    // The count is kept in the player record and is not cleared on leaving Defend, so separate
    // spells of defending add up.
    uint16_t& c = think->ship->player.ChatterCounters[kDefendCounter];
    const uint16_t old = c;
    // A count of 9600 still rises to 9601, and the call after that clears it without an event.
    // Each event tests for equality and so is sent once per cycle.
    if (old > kDefendCycle) {
        c = 0;
        return;
    }
    c = uint16_t(old + 1);
    if (c == kDefendLate) SendObjectMessage(think->object, MSG_CHATTER, CHATTER_GUARD_LATE);
    if (c == kDefendEarly) SendObjectMessage(think->object, MSG_CHATTER, CHATTER_GUARD_EARLY);
}

// FallBack of both and the support's Defend: the opponent of the role word
// (B for the member created as lead), halfway to the own goal.
void MarkByRole(Pair& p)
{
    GrabBall(p.think);
    // The role word stays as created when the handlers are swapped, so members created with roles
    // 1 and 0 go on marking different opponents.
    const VECTOR& X = p.v.O[p.tail->role != 0 ? B : A];
    MarkMotion(p.think, X, HalfWayDivide(X, p.v.OG));
}

void StepReverseCarry(Pair& p)
{
    BrainThink* think = p.think;
    const TeamView& v = p.v;
    // The whole local motion is replaced, leaving only the reverse along z, which must then be
    // rotated to take effect in world axes.
    think->local = {0, 0, FullReverse(think)};
    RotateToWorld(think);
    if (!v.mine) {
        TeamChoose(p);
        return;
    }
    const bool ahead = v.dG < v.dOG[A] && v.dG < v.dOG[B];
    // Reversing continues only while the skate is not ahead, an opponent is within 1500.0 and
    // ReverseCarryDone answers false. With opponents at 1400.0 and 2000.0 the way counts as
    // blocked.
    const bool blocked = v.dMO[A] <= kReverseBlock || v.dMO[B] <= kReverseBlock;
    *think->state = ahead || !blocked || ReverseCarryDone(think, v) ? TailAlign : ReverseCarry;
    PartnerChoice(p);
}

// ReceivePass's motion: facing the passer, a world x slide to the intercept
// point's x.
void ReceiveMotion(BrainThink* think, const TeamView& v)
{
    GrabBall(think);
    const VECTOR I = InterceptPoint(think, v);
    TurnToward(think, v.aP[PARTNER]);
    const int32_t limit = FixedMul(think->ship->player.XYSpeed, think->ship->skate.SlideThrustFactor);
    const int32_t dx = WrapSub(I.x, think->me.x);
    // World motion is set directly, so the slide runs along x whatever the heading. With a limit
    // of 10.0, a dx of 25.0 gives 10.0 and one of -4.0 stays -4.0.
    think->world = {dx > limit ? limit : dx < -limit ? WrapNeg(limit) : dx, 0, 0};
}

void StepReceivePass(Pair& p)
{
    ReceiveMotion(p.think, p.v);
    const TeamView& v = p.v;
    if (v.mine) {
        *p.think->state = CarryBall;
        PartnerChoice(p);
    } else if (v.dPB[PARTNER] >= v.dMB) {
        // The partner's part of the team choice is kept, while the own part is replaced: at 150
        // degrees or more to the ball the skate goes on receiving, below that it chases.
        TeamChoice c = PairTeamChoice(v);
        c.own = AbsAngle(v.aBall) >= Whole(150) ? ReceivePass : ChaseBall;
        Apply(p.think, c);
    } else {
        // The partner is nearer the ball here, so the choice starts past the test that would send
        // the lead after it.
        Apply(p.think, PairTeamChoice(v, 2));
    }
}

// Serves both kinds, so the file follows the role given at create and not the handler.
const char* LeadFile(uint16_t role) { return role == 1 ? "opp1.cmd" : "opp2.cmd"; }

void InitTail(ShipState*, void* tail, const BrainCreateInfo* info)
{
    auto* t = static_cast<PairOpponentTail*>(tail);
    // Both members start by chasing; the lead's first choices then separate them.
    t->state = ChaseBall;
    t->role = info->role;
    t->NearOpponentFlag = 0;
}

void RememberPartner(BrainThink* think)
{
    const uint16_t* s = PartnerState(think);
    // Taken before the step, because the step may overwrite the partner's state; PairLeadAfterStep
    // needs the old one.
    think->remembered[0] = s ? *s : 0;
}

}  // namespace

uint16_t PairPartnerChoice(const TeamView& v)
{
    const int32_t d = v.dPB[PARTNER];
    // GetOpen is tested before the screens. Failing that, the opponent nearer the ball is
    // screened, A on a tie, as in the two choices below.
    if (Less(v.dOB[A], d) <= v.SD || Less(v.dOB[B], d) <= v.SD) return GetOpen;
    return v.dOB[B] >= v.dOB[A] ? ScreenA : ScreenB;
}

TeamChoice PairTeamChoice(const TeamView& v, int fromStep)
{
    TeamChoice c = {0, {0, 0}};
    const int32_t dP = v.dPB[PARTNER];
    // Exactly one of the two is sent after the ball: the nearer, or the lead when both are equally
    // far. With both at 400.0 the lead chases and the partner gets another task.
    if (fromStep <= 1 && dP >= v.dMB) {
        c.own = ChaseBall;
        c.partner[0] = AnyOpponentHas(v) || OutplayedBy(v, v.dMB) ? uint16_t(Defend) : PairPartnerChoice(v);
        return c;
    }
    c.partner[0] = ChaseBall;
    if (AnyOpponentHas(v) || OutplayedBy(v, dP)) {
        c.own = Defend;
    } else if (Less(v.dOB[A], v.dMB) <= v.SD || Less(v.dOB[B], v.dMB) <= v.SD) {
        c.own = GetOpen;
    } else {
        c.own = v.dOB[B] >= v.dOB[A] ? ScreenA : ScreenB;
    }
    return c;
}

TeamChoice PairSupportChoice(const TeamView& v, bool inReceive)
{
    TeamChoice c = {0, {0, 0}};
    // The support's counterpart of the team choice, in which PARTNER is the lead. It fills in only
    // the own state, except that a score seen while receiving also sends the lead into FallBack.
    if (v.scored) {
        c.own = FallBack;
        if (inReceive) c.partner[0] = FallBack;
    } else if (v.dPB[PARTNER] >= v.dMB) {
        c.own = inReceive && AbsAngle(v.aBall) >= Whole(150) ? ReceivePass : ChaseBall;
    } else if (AnyOpponentHas(v) || OutplayedBy(v, v.dPB[PARTNER])) {
        c.own = Defend;
    } else if (Less(v.dOB[A], v.dMB) <= v.SD || Less(v.dOB[B], v.dMB) <= v.SD) {
        c.own = GetOpen;
    } else {
        c.own = v.dOB[A] <= v.dOB[B] ? ScreenA : ScreenB;
    }
    return c;
}

void PairLeadStep(BrainThink* think)
{
    Pair p = {think, SeeTeam(think, 1, 2), Tail(think)};
    const TeamView& v = p.v;
    switch (*think->state) {
    case CarryBall: StepCarryBall(p); break;
    case AfterShot: StepCountdown(p, 0); break;
    case ShootAway: StepCountdown(p, 1); break;
    case TurnAndShoot:
        TurnAndShootMotion(think, v.aG);
        CarryExit(p);
        break;
    case ChaseBall: StepChaseBall(p); break;
    case GetOpen:
        GetOpenMotion(think, v, PARTNER);
        StandardExit(p);
        break;
    case Defend:
        DefendTimer(think);
        GrabBall(think);
        MarkMotion(think, v.ball, HalfWayDivide(v.ball, v.OG));
        StandardExit(p);
        break;
    case FallBack:
        MarkByRole(p);
        StandardExit(p);
        break;
    case TeamCarryBall: AimPass(p, kTeamPassHold, kTeamPassDivisor); break;
    case ScreenA:
    case ScreenB:
        ScreenMotion(think, v, v.O[*think->state == ScreenA ? A : B]);
        StandardExit(p);
        break;
    case TailToGoal:
        TailToGoalMotion(think, v.aG);
        CarryExit(p);
        break;
    case ReverseCarry: StepReverseCarry(p); break;
    case TailAlign:
        TeamTailAlign(think, v.aO[p.tail->NearOpponentFlag == 1 ? B : A]);
        CarryExit(p);
        break;
    case SpinToGoal:
        SpinToGoalMotion(think, v.aG);
        CarryExit(p);
        break;
    case ReceivePass: StepReceivePass(p); break;
    default: break;  // states the lead never enters: no steering, kept
    }
}

void PairLeadAfterStep(BrainThink* think)
{
    // A partner that was waiting for a pass goes on waiting, whatever the lead's step chose for
    // it. The score test has to follow, so that FallBack overrides this.
    if (think->remembered[0] == ReceivePass) SetPartner(think, ReceivePass);
    if (TeamScored[TeamIndex(think->ship->team)]) {
        *think->state = FallBack;
        SetPartner(think, FallBack);
    }
}

void PairLeadRoleSwap(BrainThink* think)
{
    GameObject* partner = Tail(think)->partner;
    uint16_t* s = PartnerState(think);
    // The null test comes first, so partner->state is read only when a partner state was found.
    // The count is the partner's live one, not the view's.
    if (!s || !static_cast<ShipState*>(partner->state)->hasBallCount) return;
    // Both handlers change together; otherwise two leads would write each other's states. The
    // states set below give the new lead the ball to carry and the old one a support's task.
    partner->handler = PairLeadHandler;
    think->object->handler = PairSupportHandler;
    *s = CarryBall;
    *think->state = GetOpen;
}

void PairSupportStep(BrainThink* think)
{
    // States LeadOnlyState answers for end the step before a view is built.
    if (LeadOnlyState(think)) return;
    Pair p = {think, SeeTeam(think, 1, 2), Tail(think)};
    const TeamView& v = p.v;
    switch (*think->state) {
    case ShootAway:
        // The support chooses for itself only here, once the countdown has run out, and in
        // ReceivePass. The other cases have no exit, since the lead's step writes the support's
        // next state.
        if (CountDown(think, 1)) Apply(think, PairSupportChoice(v, false));
        break;
    case ChaseBall: ChaseMotion(think, v); break;
    case GetOpen: GetOpenMotion(think, v, PARTNER); break;
    case ScreenA:
    case ScreenB: ScreenMotion(think, v, v.O[*think->state == ScreenA ? A : B]); break;
    case Defend:
    case FallBack: MarkByRole(p); break;
    case ReceivePass:
        ReceiveMotion(think, v);
        Apply(think, PairSupportChoice(v, true));
        break;
    default: break;  // no motion, no change
    }
}

// The values are positional and must follow the field order of BrainKind. The 3 skates are the
// partner and both opponents.
const BrainKind PairLeadKind = {
    "pair lead",
    3,
    sizeof(PairOpponentTail),
    offsetof(PairOpponentTail, state),
    offsetof(PairOpponentTail, ShotCountdown),
    offsetof(PairOpponentTail, ring),
    offsetof(PairOpponentTail, RingIndex),
    offsetof(PairOpponentTail, LastSlideX),
    sizeof(PairPerception),
    offsetof(PairPerception, ballVelocity),
    offsetof(PairPerception, hasBall),
    "opp1.cmd",
    false,
    UnpackPairArgs,
    FreePairArgs,
    InitTail,
    RememberPartner,
    PairLeadStep,
    PairLeadAfterStep,
    PairLeadRoleSwap,
    LeadChatter,
    LeadFile,
};

// Every size and offset equals the lead's, so a tail stays readable when the handlers are swapped.
// The null hooks leave remembering, the score override and the swap to the lead.
const BrainKind PairSupportKind = {
    "pair support",
    3,
    sizeof(PairOpponentTail),
    offsetof(PairOpponentTail, state),
    offsetof(PairOpponentTail, ShotCountdown),
    offsetof(PairOpponentTail, ring),
    offsetof(PairOpponentTail, RingIndex),
    offsetof(PairOpponentTail, LastSlideX),
    sizeof(PairPerception),
    offsetof(PairPerception, ballVelocity),
    offsetof(PairPerception, hasBall),
    "opp2.cmd",
    false,
    UnpackPairArgs,
    FreePairArgs,
    InitTail,
    nullptr,
    PairSupportStep,
    nullptr,
    nullptr,
    SupportChatter,
    LeadFile,
};

PairBrainArgs* MakePairOpponentArgs(uint16_t team, uint16_t role, GameObject* opponentA, GameObject* opponentB,
                                    GameObject* partner, GameObject* ball, VECTOR* start, int32_t heading,
                                    const char* playerFile, const char* skateFile)
{
    // The ball moves from sixth place to third; the object pointers share one type, so the
    // compiler would not notice a mix-up.
    return NewPairBrainArgs(team, role, ball, opponentA, opponentB, partner, start, heading, playerFile, skateFile);
}

// The lead's kind serves for a support too, because the tail and ring layouts are the same.
void LinkPairPartner(GameObject* brain, GameObject* partner) { LinkBrainSkate(&PairLeadKind, brain, 0, partner); }

PairOpponentTail* PairOpponentTailOf(GameObject* object)
{
    // The cast checks nothing, so object must be driven by one of the two kinds here.
    return static_cast<PairOpponentTail*>(BrainTailOf(object));
}

int PairLeadHandler(GameObject* object, ObjectMessage* message)
{
    return BrainHandle(&PairLeadKind, object, message);
}

int PairSupportHandler(GameObject* object, ObjectMessage* message)
{
    return BrainHandle(&PairSupportKind, object, message);
}
