/*
 * Supplies what the brains of two- and three-skate teams share: argument records, a view of the
 * field for one frame, motions, pass and shot choices, and spoken lines. SeeTeam's view feeds the
 * choices and many of the motions, which write turn and thrust into the think. Several motions
 * also set the ship's ball action and move the state word on, so within a step a later grab or
 * release replaces an earlier one. The repeated spoken lines are paced by counters kept in the
 * player record.
 */
#include "brains/team_play.h"

#include <cstdlib>

#include "brains/chatter.h"
#include "brains/intercept.h"
#include "engine/list.h"
#include "engine/log.h"
#include "match/ball.h"
#include "match/game_object.h"
#include "match/player_file.h"
#include "match/session.h"
#include "match/ship_state.h"
#include "match/skate.h"

namespace {

// Shifting as unsigned keeps negative numbers well defined; 135 becomes 135.0 in 16.16.
int32_t Whole(int32_t n) { return int32_t(uint32_t(n) << 16); }

const int32_t kKnockRange = 300 << 16;
const int32_t kSlideRange = 250 << 16;
const int32_t kLineAngle = 30 << 16;     // GetOpen: an opponent within 30 degrees of the partner
const int32_t kNearPartner = 1000 << 16;  // GetOpen drives toward the goal within this of the partner
const int32_t kScreenGap = 80 << 16;
const int32_t kLeadTime = 64 << 16;
const uint16_t kCounterLine = 3600;
const int32_t kAhead = 300 << 16;      // a partner this far nearer the goal gets a pass
const int32_t kPressFar = 600 << 16;   // an opponent pressing from behind
const int32_t kPressNear = 100 << 16;  // or close in front
const uint16_t kLongCarry = 480;       // frames of possession after which a carrier stops backing away

enum : uint16_t {
    COUNTER_YOU_SCORED = 0,
    COUNTER_OTHER_SCORED = 1,
    COUNTER_TEAM_SCORED = 3,
    COUNTER_KNOCKED_FROM = 6,
    COUNTER_KNOCKED_FREE = 7,
};

uint16_t HasBall(GameObject* skate)
{
    // A null skate, or one without a state, counts as not holding the ball.
    return skate && skate->state ? static_cast<ShipState*>(skate->state)->hasBallCount : 0;
}

PlayerRecord* RecordOf(GameObject* object) { return &BrainShip(object)->player; }

// Event 0 of the leads and supports: lines 0, 1, 2 on even counts, then the
// other team hears that it was scored on.
void YouScored(GameObject* object)
{
    PlayerRecord* p = RecordOf(object);
    uint16_t& c = p->ChatterCounters[COUNTER_YOU_SCORED];
    const uint16_t old = c;
    c = uint16_t(old + 1);
    if (old % 2 == 0) SayAIMessage(p, static_cast<int16_t>(old / 2), 2000);
    if (c > 5) c = 0;
    if (!WorldObjectList) return;
    const uint16_t team = BrainShip(object)->team;
    // The list is a ring closed by its sentinel, so the walk ends on coming back to it. The team
    // test below also passes over the scorer itself.
    ListNode* sentinel = WorldObjectList->sentinel;
    for (ListNode* n = sentinel->next; n != sentinel; n = n->next) {
        auto* other = static_cast<GameObject*>(n->data);
        if (!other || other->kind != KIND_SHIP || !other->state) continue;
        if (static_cast<ShipState*>(other->state)->team == team) continue;
        SendObjectMessage(other, MSG_CHATTER, CHATTER_OTHER_TEAM_SCORED);
    }
}

// Lines first, first + 1 on counts that are multiples of 4; back to 0 above 7.
void EveryFourth(PlayerRecord* p, uint16_t counter, int16_t first)
{
    uint16_t& c = p->ChatterCounters[counter];
    const uint16_t old = c;
    c = uint16_t(old + 1);
    if (old % 4 == 0) SayAIMessage(p, static_cast<int16_t>(first + old / 4), 500);
    if (c > 7) c = 0;
}

void EventLine(PlayerRecord* p, uint32_t event)
{
    // The event number is used as the line number, so one past the last line has to stop here.
    if (event >= PLAYER_CHATTER_LINES) return;
    const bool atOnce = event == CHATTER_TEAM_WON || event == CHATTER_TEAM_LOST;
    SayAIMessage(p, static_cast<int16_t>(event), atOnce ? 0 : 500);
}

template <typename Args>
bool CopyNames(Args* args, const char* playerFile, const char* skateFile)
{
    args->playerFile = CopyBrainName(playerFile);
    args->skateFile = CopyBrainName(skateFile);
    // A null name is allowed and is no failure; only a given name whose copy came back null is.
    // Both copies are tried before the test, so on failure one of them may exist and the caller
    // has to free the record with its names.
    return !(playerFile && !args->playerFile) && !(skateFile && !args->skateFile);
}

}  // namespace

PairBrainArgs* NewPairBrainArgs(uint16_t team, uint16_t role, GameObject* ball, GameObject* opponentA,
                                GameObject* opponentB, GameObject* partner, VECTOR* start, int32_t heading,
                                const char* playerFile, const char* skateFile)
{
    auto* args = static_cast<PairBrainArgs*>(calloc(1, sizeof(PairBrainArgs)));
    if (!args) return nullptr;
    *args = {team, role, ball, opponentA, opponentB, partner, start, heading, nullptr, nullptr};
    if (!CopyNames(args, playerFile, skateFile)) {
        FreePairBrainArgs(args);
        return nullptr;
    }
    return args;
}

// Only the two name copies and the record itself belong to the args; the skates, the ball and the
// start vector are left alone. A half-filled record is fine here, since free ignores null.
void FreePairBrainArgs(PairBrainArgs* args)
{
    if (!args) return;
    free(args->playerFile);
    free(args->skateFile);
    free(args);
}

// The opponents array must hold three entries. They are copied into the record, so the array
// itself need not outlive the call.
TrioBrainArgs* NewTrioBrainArgs(uint16_t team, uint16_t role, GameObject* ball, GameObject* const opponents[3],
                                GameObject* partner1, GameObject* partner2, VECTOR* start, int32_t heading,
                                const char* playerFile, const char* skateFile)
{
    auto* args = static_cast<TrioBrainArgs*>(calloc(1, sizeof(TrioBrainArgs)));
    if (!args) return nullptr;
    *args = {team,     role,     ball,  opponents[0], opponents[1], opponents[2],
             partner1, partner2, start, heading,      nullptr,      nullptr};
    if (!CopyNames(args, playerFile, skateFile)) {
        FreeTrioBrainArgs(args);
        return nullptr;
    }
    return args;
}

void FreeTrioBrainArgs(TrioBrainArgs* args)
{
    if (!args) return;
    free(args->playerFile);
    free(args->skateFile);
    free(args);
}

// The order of the objects, partners then opponents then ball, is the one SeeTeam indexes by.
// Changing it here without changing it there would mix up friend, foe and ball.
void UnpackPairArgs(const void* args, BrainCreateInfo* info)
{
    const auto* a = static_cast<const PairBrainArgs*>(args);
    *info = {a->team, a->role, a->start, a->heading, a->playerFile, a->skateFile,
             {a->partner, a->opponentA, a->opponentB, a->ball}};
}

void UnpackTrioArgs(const void* args, BrainCreateInfo* info)
{
    const auto* a = static_cast<const TrioBrainArgs*>(args);
    *info = {a->team, a->role, a->start, a->heading, a->playerFile, a->skateFile,
             {a->partner1, a->partner2, a->opponentA, a->opponentB, a->opponentC, a->ball}};
}

void FreePairArgs(void* args) { FreePairBrainArgs(static_cast<PairBrainArgs*>(args)); }
void FreeTrioArgs(void* args) { FreeTrioBrainArgs(static_cast<TrioBrainArgs*>(args)); }

TeamView SeeTeam(BrainThink* think, int partners, int opponents)
{
    TeamView v = {};
    const ShipState* ship = think->ship;
    const PlayerRecord& p = ship->player;
    v.partners = partners;
    v.opponents = opponents;
    v.me = think->me;
    // The ball follows the skates: index 3 for a pair (1 + 2) and index 5 for a trio (2 + 3),
    // which is the last slot of seen.
    v.ball = think->seen[partners + opponents];
    const bool team1 = ship->team == 1;
    // Team 1 attacks the goal at negative y and the other team the one at positive y; OG is the
    // opposite end, the skate's own goal.
    v.G = {0, team1 ? -TEAM_GOAL_Y : TEAM_GOAL_Y, 0};
    v.OG = {0, team1 ? TEAM_GOAL_Y : -TEAM_GOAL_Y, 0};
    v.dMB = OctagonalDistanceTo(v.me, v.ball);
    v.dG = OctagonalDistanceTo(v.me, v.G);
    v.aG = TargetAngle(think, v.G);
    v.aBall = TargetAngle(think, v.ball);
    for (int i = 0; i < partners; ++i) {
        v.P[i] = think->seen[i];
        v.dPB[i] = OctagonalDistanceTo(v.P[i], v.ball);
        v.dMP[i] = OctagonalDistanceTo(v.me, v.P[i]);
        v.aP[i] = TargetAngle(think, v.P[i]);
        // Possession is read live from the ship, while the positions in the view are delayed, so a
        // holder can appear some way from the ball.
        v.partnerHas[i] = HasBall(think->others[i]) != 0;
    }
    for (int i = 0; i < opponents; ++i) {
        v.O[i] = think->seen[partners + i];
        v.dOB[i] = OctagonalDistanceTo(v.O[i], v.ball);
        v.dMO[i] = OctagonalDistanceTo(v.me, v.O[i]);
        v.dOG[i] = OctagonalDistanceTo(v.O[i], v.G);
        v.aO[i] = TargetAngle(think, v.O[i]);
        v.opponentHas[i] = HasBall(think->others[partners + i]) != 0;
    }
    v.mine = ship->hasBallCount != 0;
    v.scored = TeamScored[TeamIndex(ship->team)] != 0;
    v.SD = p.ScreenDistance;
    v.DD = p.DefenseDistance;
    v.SAA = p.ShootAwayAngle;
    v.leave = p.LeaveStateDistance;
    return v;
}

int OpponentHolder(const TeamView& v)
{
    // The first holder found wins, and -1 means no opponent has the ball, so the result must be
    // tested before it is used as an index.
    for (int i = 0; i < v.opponents; ++i) {
        if (v.opponentHas[i]) return i;
    }
    return -1;
}

int NearestOpponent(const TeamView& v)
{
    int best = 0;
    for (int i = 1; i < v.opponents; ++i) {
        // On equal distances the lower index stays.
        if (v.dMO[i] < v.dMO[best]) best = i;
    }
    return best;
}

bool OutplayedBy(const TeamView& v, int32_t chaser)
{
    for (int i = 0; i < v.opponents; ++i) {
        if (Less(chaser, v.dOB[i]) > v.DD) return true;
    }
    return false;
}

void GrabBall(BrainThink* think) { think->ship->ballField = -1; }

void ReleaseBall(BrainThink* think, uint16_t next)
{
    // The countdown starts at 1 or more, so a ShotTime of 0 still gives the release one frame in
    // CountDown. The shot strength is not touched here; a caller that wants a new one sets it
    // separately.
    const int16_t time = think->ship->player.ShotTime;
    *think->shotCountdown = static_cast<uint16_t>(time < 1 ? 1 : time);
    think->ship->ballField = 1;
    *think->state = next;
}

void ShootBall(BrainThink* think)
{
    const int16_t s = think->ship->player.ShotStrength;
    think->ship->shotStrength = s < 0 ? 0 : s > PASS_STRENGTH_MAX ? PASS_STRENGTH_MAX : s;
    ReleaseBall(think, AfterShot);
}

int16_t PassStrength(int32_t distance, int32_t divisor)
{
    const int32_t units = distance >> 16;  // distances are never negative
    // The fraction of the distance is dropped first: 600.5 with a divisor of 20 gives 600 / 20 =
    // 30, before the cap. A divisor of 0 or less asks for full strength instead of dividing.
    const int32_t s = divisor > 0 ? units / divisor : PASS_STRENGTH_MAX;
    return static_cast<int16_t>(s < 0 ? 0 : s > PASS_STRENGTH_MAX ? PASS_STRENGTH_MAX : s);
}

void PassBall(BrainThink* think, int32_t distance, int32_t divisor)
{
    think->ship->shotStrength = PassStrength(distance, divisor);
    ReleaseBall(think, AfterShot);
}

VECTOR InterceptPoint(BrainThink* think, const TeamView& v)
{
    const ShipState* ship = think->ship;
    VECTOR I;
    PredictIntercept(think->others[v.partners + v.opponents], &think->me, ship, ship->player.LookAhead,
                     ship->player.Delay, &I);
    return I;
}

bool LeadOnlyState(BrainThink* think)
{
    const uint16_t s = *think->state;
    // For any other state the think is left untouched. For these four the thrust is cleared but
    // the state word stays as it is, so the next call matches again unless the caller moves it on.
    if (s != CarryBall && s != AfterShot && s != TurnAndShoot && s != TeamCarryBall) return false;
    think->world = {0, 0, 0};
    LogMessage("ERROR\n");
    return true;
}

bool ChaseMotion(BrainThink* think, const TeamView& v)
{
    ShipState* ship = think->ship;
    // The grab is the default and has to come first: ReleaseBall below overwrites the same field
    // when the ball is to be knocked away.
    GrabBall(think);
    const VECTOR I = InterceptPoint(think, v);
    const int32_t aI = TargetAngle(think, I);
    TurnToward(think, aI);
    const int holder = OpponentHolder(v);
    bool knocked = false;
    if (holder >= 0 && v.dMB < kKnockRange) {
        if (v.dMB < ship->player.ShootAwayDistance) {
            ReleaseBall(think, ShootAway);
            knocked = true;
        }
        // Taken in 64 bits because the difference of the two angles is not wrapped. The side step
        // is used only while the holder is nearer than the ball: with the holder at 170 and the
        // intercept at 160, s is 10 degrees and the thrust is negative.
        const int64_t s = int64_t(v.aO[holder]) - aI;
        think->local.x = v.dMO[holder] < v.dMB ? SideStep(think, s > 0 ? 1 : 0) : 0;
        think->local.y = 0;
        think->local.z = DriveByAngle(think, aI, Whole(135), Whole(45));
        RotateToWorld(think);
    } else if (v.dMB < kSlideRange) {
        // Reached only when no opponent holds the ball, since a held ball within 250 already took
        // the branch above. The slide writes world thrust itself, so RotateToWorld must not follow
        // it.
        DirectSlide(think, v.ball);
    } else {
        think->local.x = think->local.y = 0;
        think->local.z = DriveByAngle(think, aI, Whole(135), Whole(45));
        RotateToWorld(think);
    }
    return knocked;
}

bool GetOpenMotion(BrainThink* think, const TeamView& v, int p)
{
    const int32_t Q = FixedMul(think->ship->player.XYSpeed, think->ship->skate.SlideThrustFactor);
    think->local.x = 0;
    bool clear = true;
    for (int i = 0; i < v.opponents; ++i) {
        // The angle between opponent and partner as seen from this skate. An opponent at 100 with
        // the partner at 80 gives 20, inside the 30 degrees, and blocks the line if it is also
        // nearer than the partner. The skate then slides sideways at a quarter of its slide
        // thrust, and the first such opponent decides the side.
        const int32_t d = WrapHeading(WrapSub(v.aO[i], v.aP[p]));
        if (AbsAngle(d) < kLineAngle && v.dMO[i] < v.dMP[p]) {
            think->local.x = (d <= 0 ? WrapNeg(Q) : Q) >> 2;
            clear = false;
            break;
        }
    }
    think->local.y = 0;
    // Beyond 1000 from the partner there is no drive at all; within it the skate drives by the
    // goal angle at half thrust while it turns to face the partner.
    think->local.z = v.dMP[p] < kNearPartner ? DriveByAngle(think, v.aG, Whole(120), Whole(60)) >> 1 : 0;
    RotateToWorld(think);
    TurnToward(think, v.aP[p]);
    return clear;
}

VECTOR HalfWayShift(const VECTOR& x, const VECTOR& goal)
{
    // The sum may wrap, so the midpoint holds only while the two coordinates add up to less than
    // 32768.0 in size.
    return {WrapAdd(x.x, goal.x) >> 1, WrapAdd(x.y, goal.y) >> 1, 0};
}

VECTOR HalfWayDivide(const VECTOR& x, const VECTOR& goal)
{
    return {FixedDiv(WrapAdd(x.x, goal.x), 2 << 16), FixedDiv(WrapAdd(x.y, goal.y), 2 << 16), 0};
}

void MarkMotion(BrainThink* think, const VECTOR& x, const VECTOR& target)
{
    // Facing and movement are separate: the skate turns toward x while it slides to target,
    // whichever way that lies.
    TurnToward(think, TargetAngle(think, x));
    DefensiveSlide(think, target);
}

VECTOR ScreenPoint(const VECTOR& x, const VECTOR& ball)
{
    const int32_t d = OctagonalDistanceTo(x, ball);
    // Closer than 1.0 there is no usable direction and the division would blow up, so x itself is
    // the point. The length is octagonal, which makes the gap approximate: a ball 30 and 40 away
    // has d = 55, and the point lies about 73 from x instead of 80.
    if (d < FIXED_ONE) return x;
    const int32_t ux = FixedDiv(WrapSub(ball.x, x.x), d), uy = FixedDiv(WrapSub(ball.y, x.y), d);
    return {WrapAdd(x.x, FixedMul(ux, kScreenGap)), WrapAdd(x.y, FixedMul(uy, kScreenGap)), 0};
}

void ScreenMotion(BrainThink* think, const TeamView& v, const VECTOR& x)
{
    MarkMotion(think, x, ScreenPoint(x, v.ball));
}

VECTOR LeadPoint(const BrainThink* think, const TeamView& v, int p)
{
    GameObject* partner = think->others[p];
    VECTOR velocity = {0, 0, 0};
    // The state is read as a ShipState only when the object is a ship; otherwise the lead is zero
    // and the point is the partner's seen position.
    if (partner && partner->state && partner->kind == KIND_SHIP) velocity = static_cast<ShipState*>(partner->state)->velocity;
    // The lead grows with distance: a partner 640 away is led by 640 / 64 = 10 times its velocity.
    const int32_t q = FixedDiv(v.dMP[p], kLeadTime);
    return {WrapAdd(v.P[p].x, FixedMul(velocity.x, q)), WrapAdd(v.P[p].y, FixedMul(velocity.y, q)), 0};
}

bool PartnerAhead(const BrainThink* think, const TeamView& v, int p)
{
    const int64_t ahead = Less(v.P[p].y, v.me.y);
    // The sign follows the attacked goal. For team 1, a partner at y -500 seen from y -100 is 400
    // ahead and passes the test; for the other team the same pair fails it.
    return think->ship->team == 1 ? ahead < -int64_t(kAhead) : ahead > kAhead;
}

bool PassOption(const BrainThink* think, const TeamView& v, int x)
{
    for (int p = 0; p < v.partners; ++p) {
        if (PartnerAhead(think, v, p)) return true;
    }
    // Here x indexes the opponent arrays, so it must be a real opponent such as NearestOpponent
    // returns, not the -1 of OpponentHolder.
    return v.dMO[x] < kPressNear || (v.dMO[x] < kPressFar && AbsAngle(v.aO[x]) > Whole(110));
}

int ChoosePassPartner(const BrainThink* think, const TeamView& v, const int32_t aL[2])
{
    bool open[2] = {false, false};
    for (int k = 0; k < 2; ++k) {
        for (int i = 0; i < v.opponents && !open[k]; ++i) {
            open[k] = AbsAngle(WrapHeading(WrapSub(v.aO[i], aL[k]))) > v.SAA;
        }
    }
    if (open[0] && open[1]) {
        const bool team1 = think->ship->team == 1;
        // With both lines open, the partner nearer the attacked goal gets the ball, and equal y
        // goes to the second. Both partner slots are read, so this needs a view with two partners.
        const bool firstAhead = team1 ? v.P[0].y < v.P[1].y : v.P[0].y > v.P[1].y;
        return firstAhead ? 0 : 1;
    }
    return open[0] ? 0 : open[1] ? 1 : -1;
}

void AimMotion(BrainThink* think, int32_t angle)
{
    TurnToward(think, angle);
    // Only local.z is written, so a side step the caller has put in local.x is rotated along with
    // the drive.
    think->local.z = DriveByAngle(think, angle, Whole(120), Whole(60));
    RotateToWorld(think);
}

void TurnFromBlocker(BrainThink* think, int32_t aG)
{
    // The lowest raw bit of the 16.16 angle, 1/65536 of a degree, works as a coin toss between
    // turning to shoot and swinging the tail round.
    if (aG & 1) {
        TurnToward(think, aG);
        *think->state = TurnAndShoot;
    } else {
        *think->state = TailToGoal;
    }
    GrabBall(think);
    StopWorldXY(think);
}

bool CountDown(BrainThink* think, int16_t action)
{
    think->ship->ballField = action;
    // A countdown already at 0 is not lowered, since it would wrap to 65535. Started at 3, the
    // third call returns true, and so do later calls until it is set again.
    if (*think->shotCountdown) --*think->shotCountdown;
    StopWorldXY(think);
    return *think->shotCountdown == 0;
}

bool ClearShot(const TeamView& v)
{
    for (int i = 0; i < v.opponents; ++i) {
        // Wrapping matters near 180: a goal at 175 and an opponent at -175 differ by 350, which
        // wraps to -10. Distance plays no part, so an opponent far down the line still blocks the
        // shot.
        if (AbsAngle(WrapHeading(WrapSub(v.aG, v.aO[i]))) <= v.SAA) return false;
    }
    return true;
}

bool OpponentWithin(const TeamView& v, int32_t d)
{
    for (int i = 0; i < v.opponents; ++i) {
        if (v.dMO[i] < d) return true;
    }
    return false;
}

bool LongCarry(const BrainThink* think) { return think->ship->hasBallCount > kLongCarry; }

void TeamTailAlign(BrainThink* think, int32_t s)
{
    TailAlignMotion(think, s);
    // The state is tested after the motion, which may itself have moved on to SpinToGoal. A long
    // carry forces the same step, so a skate that never lines up does not back away for ever.
    if (*think->state == TailAlign && LongCarry(think)) *think->state = SpinToGoal;
}

bool ReverseCarryDone(const BrainThink* think, const TeamView& v)
{
    // A small aG means the tail points at the goal. The 30 degrees here are wider than the 15 at
    // which TailToGoalMotion enters ReverseCarry, so a carry just begun does not end at once on
    // its angle.
    if (v.dG < think->ship->player.ShootingDistance || AbsAngle(v.aG) > Whole(30)) return true;
    if (LongCarry(think)) return true;
    return think->ship->team == 1 ? v.me.y < -TEAM_GOAL_Y : v.me.y > TEAM_GOAL_Y;
}

void TailToGoalMotion(BrainThink* think, int32_t aG)
{
    think->local = {0, 0, FullReverse(think)};
    GrabBall(think);
    if (AbsAngle(aG) < Whole(15)) {
        *think->state = ReverseCarry;
    } else {
        // This is the opposite sign to TurnToward: at an aG of 60 the spin is negative and brings
        // the angle down toward 0.
        FixedSpin(think, aG > 0 ? -1 : 1);  // the tail swings toward the goal
    }
    RotateToWorld(think);
}

void SpinToGoalMotion(BrainThink* think, int32_t aG)
{
    think->local = {0, 0, FullReverse(think)};
    GrabBall(think);
    // Once the nose is within 30 degrees of the goal the carry takes over. This frame still
    // reverses, but without a spin.
    if (AbsAngle(aG) > Whole(150)) {
        *think->state = CarryBall;
    } else {
        FixedSpin(think, aG >= 0 ? 1 : -1);  // the nose swings toward the goal
    }
    RotateToWorld(think);
}

void TailAlignMotion(BrainThink* think, int32_t s)
{
    think->local = {0, 0, FullReverse(think)};
    GrabBall(think);
    if (AbsAngle(s) < Whole(25)) {
        *think->state = SpinToGoal;
    } else {
        // The spin drives s toward 0: 40 spins negative, -40 positive, until it is under 25
        // degrees.
        FixedSpin(think, s >= 0 ? -1 : 1);
    }
    RotateToWorld(think);
}

bool TurnAndShootMotion(BrainThink* think, int32_t aG)
{
    StopWorldXY(think);
    if (AbsAngle(aG) >= Whole(150)) {
        // Turn the nose away from the goal until it is 30 degrees off.
        const int32_t k = FixedMul(think->ship->player.TurnSpeed, think->ship->skate.TurnFactor);
        // At 160 the turn is negative, so the angle shrinks until it falls below 150 and a later
        // call releases the ball. The result is true only on a call that releases.
        think->turn = aG > 0 ? WrapNeg(k) : k;
        GrabBall(think);
        return false;
    }
    ReleaseBall(think, AfterShot);  // with the strength last set
    return true;
}

void CarryWhenHolding(BrainThink* think)
{
    const uint16_t s = *think->state;
    // The possession count can still be above 0 while a release is being counted down, so the
    // shooting states are left alone; otherwise they would be cut short by a return to CarryBall.
    if (think->ship->hasBallCount && s != AfterShot && s != ShootNow && s != TurnAndShoot && s != TeamCarryBall) {
        *think->state = CarryBall;
    }
}

uint16_t* FamilyState(const BrainKind* kind, GameObject* partner, ObjectHandler lead, ObjectHandler support)
{
    if (!partner || !partner->state) return nullptr;
    // The state offset is valid only in a tail of this brain family, and the handler is what shows
    // that. The pointer returned leads straight into the partner's tail, so a write through it
    // changes the partner's state.
    if (partner->handler != lead && partner->handler != support) return nullptr;
    return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(BrainTailOf(partner)) + kind->stateOffset);
}

void SetFamilyState(const BrainKind* kind, GameObject* partner, ObjectHandler lead, ObjectHandler support,
                    uint16_t state)
{
    if (uint16_t* s = FamilyState(kind, partner, lead, support)) *s = state;
}

void TeammateCounterLine(BrainThink* think, int counter, int16_t line, bool say)
{
    PlayerRecord& p = think->ship->player;
    uint16_t& c = p.ChatterCounters[counter];
    const uint16_t old = c;
    c = uint16_t(old + 1);
    // The count rises on every call. If say is false once it has passed 3600, it goes on counting
    // and the line comes on the first call that allows it. Only speaking resets the count here.
    if (old > kCounterLine && say) {
        SayAIMessage(&p, line, 0);
        c = 0;
    }
}

void TeammateChatter(GameObject* object, uint32_t event)
{
    PlayerRecord* p = RecordOf(object);
    uint16_t* counters = p->ChatterCounters;
    // Lines on odd (or even) counts, first + (c + 1) / 2, back to 0 above top.
    auto counted = [&](uint16_t counter, bool odd, int16_t first, uint16_t top) {
        const uint16_t c = counters[counter];
        counters[counter] = uint16_t(c + 1);
        if ((c % 2 == 1) == odd) SayAIMessage(p, static_cast<int16_t>(first + (c + 1) / 2), 2000);
        if (counters[counter] > top) counters[counter] = 0;
    };
    switch (event) {
    case CHATTER_YOU_SCORED: counted(COUNTER_YOU_SCORED, true, 0, 5); break;
    case CHATTER_OTHER_TEAM_SCORED: counted(COUNTER_OTHER_SCORED, true, 3, 5); break;
    case CHATTER_TEAM_SCORED: counted(COUNTER_TEAM_SCORED, false, 10, 3); break;
    case CHATTER_KNOCKED_FROM_YOU: EveryFourth(p, COUNTER_KNOCKED_FROM, 14); break;
    case CHATTER_YOU_KNOCKED_FREE: EveryFourth(p, COUNTER_KNOCKED_FREE, 16); break;
    default: EventLine(p, event); break;
    }
}

void LeadChatter(GameObject* object, uint32_t event)
{
    PlayerRecord* p = RecordOf(object);
    switch (event) {
    case CHATTER_YOU_SCORED: YouScored(object); break;
    case CHATTER_OTHER_TEAM_SCORED: {
        uint16_t& c = p->ChatterCounters[COUNTER_OTHER_SCORED];
        const uint16_t old = c;
        c = uint16_t(old + 1);
        if (old % 2 == 1) SayAIMessage(p, static_cast<int16_t>((old + 1) / 2 + 3), 2000);
        if (c > 5) c = 0;
        break;
    }
    case CHATTER_KNOCKED_FROM_YOU: EveryFourth(p, COUNTER_KNOCKED_FROM, 14); break;
    case CHATTER_YOU_KNOCKED_FREE: EveryFourth(p, COUNTER_KNOCKED_FREE, 16); break;
    // A goal by a teammate also lands here: it has no counter in this function and speaks the line
    // of its own number.
    default: EventLine(p, event); break;
    }
}

void SupportChatter(GameObject* object, uint32_t event)
{
    PlayerRecord* p = RecordOf(object);
    switch (event) {
    case CHATTER_YOU_SCORED: YouScored(object); break;
    // The empty case keeps this event from reaching the default, which would speak a line for it.
    case CHATTER_OTHER_TEAM_SCORED: break;
    case CHATTER_KNOCKED_FROM_YOU: EveryFourth(p, COUNTER_KNOCKED_FROM, 14); break;
    default: EventLine(p, event); break;  // 16 included: its own line every time
    }
}
