// What the 2- and 3-a-side brains share: the frame's view of partners,
// opponents, ball and goals; the motions every team brain is built from
// (chase with the knock-off, get open, mark, screen, the reverse spins, the
// lead point of a pass); the partner's state word and handler as a family's
// lead writes them; and the three chatter tables (teammate, lead, support).
// Tails of the team brains keep the partners first, then the opponents, then
// the ball, so one view serves them all.
#ifndef BRAINS_TEAM_PLAY_H
#define BRAINS_TEAM_PLAY_H

#include <cstdint>

#include "brains/brain_frame.h"

struct GameObject;
struct ObjectMessage;
struct PlayerRecord;
typedef int (*ObjectHandler)(GameObject* object, ObjectMessage* message);

enum { TEAM_MAX_PARTNERS = 2, TEAM_MAX_OPPONENTS = 3 };

const int32_t TEAM_GOAL_Y = 1950 << 16;
const int16_t PASS_STRENGTH_MAX = 30;

// The args records of the team brains (malloc, with copies of the names;
// null when memory runs out) and their unpacking for the create: the tail's
// objects are the partners, the opponents, then the ball.
PairBrainArgs* NewPairBrainArgs(uint16_t team, uint16_t role, GameObject* ball, GameObject* opponentA,
                                GameObject* opponentB, GameObject* partner, VECTOR* start, int32_t heading,
                                const char* playerFile, const char* skateFile);
void FreePairBrainArgs(PairBrainArgs* args);
TrioBrainArgs* NewTrioBrainArgs(uint16_t team, uint16_t role, GameObject* ball, GameObject* const opponents[3],
                                GameObject* partner1, GameObject* partner2, VECTOR* start, int32_t heading,
                                const char* playerFile, const char* skateFile);
void FreeTrioBrainArgs(TrioBrainArgs* args);
void UnpackPairArgs(const void* args, BrainCreateInfo* info);
void UnpackTrioArgs(const void* args, BrainCreateInfo* info);
void FreePairArgs(void* args);
void FreeTrioArgs(void* args);

// One frame's view of a team brain: me live, everything else delayed.
struct TeamView {
    int partners;   // 1 or 2
    int opponents;  // 2 or 3
    VECTOR me, ball, G, OG;
    VECTOR P[TEAM_MAX_PARTNERS];
    VECTOR O[TEAM_MAX_OPPONENTS];
    int32_t dMB, dG;                // me to the ball, to the attacked goal
    int32_t dPB[TEAM_MAX_PARTNERS];  // each partner to the ball
    int32_t dOB[TEAM_MAX_OPPONENTS];
    int32_t dMP[TEAM_MAX_PARTNERS];  // me to each partner
    int32_t dMO[TEAM_MAX_OPPONENTS];
    int32_t dOG[TEAM_MAX_OPPONENTS];  // each opponent to the attacked goal
    int32_t aG, aBall;
    int32_t aP[TEAM_MAX_PARTNERS];
    int32_t aO[TEAM_MAX_OPPONENTS];
    bool mine;                               // own has-ball count not 0
    bool partnerHas[TEAM_MAX_PARTNERS];
    bool opponentHas[TEAM_MAX_OPPONENTS];
    bool scored;                             // own team's TeamScored flag
    // Parameters the choices read (16.16).
    int32_t SD, DD, SAA, leave;
};

// Own and partner states a lead's choice gives; 0 leaves a state as it is.
struct TeamChoice {
    uint16_t own;
    uint16_t partner[2];
};

// The view from think->seen: partners in slots 0 .., opponents after them,
// the ball last.
TeamView SeeTeam(BrainThink* think, int partners, int opponents);

inline bool AnyOpponentHas(const TeamView& v)
{
    for (int i = 0; i < v.opponents; ++i) {
        if (v.opponentHas[i]) return true;
    }
    return false;
}
// The first opponent, in tail order, that holds the ball; -1 for none.
int OpponentHolder(const TeamView& v);
// The opponent nearest to me; ties to the earlier one.
int NearestOpponent(const TeamView& v);
// a - b without overflow, for distances.
inline int64_t Less(int32_t a, int32_t b) { return int64_t(a) - b; }
// d(chaser) - d(X) > DD for any opponent X.
bool OutplayedBy(const TeamView& v, int32_t chaser);

// The ball's field: grab.
void GrabBall(BrainThink* think);
// ShotTime frames (at least 1) with the field on, in state next.
void ReleaseBall(BrainThink* think, uint16_t next);
// A shot: ShotStrength (0 .. 30) and the release into AfterShot.
void ShootBall(BrainThink* think);
// A pass of the given whole-unit distance / divisor, clamped to 0 .. 30.
int16_t PassStrength(int32_t distance, int32_t divisor);
void PassBall(BrainThink* think, int32_t distance, int32_t divisor);
inline void StopWorldXY(BrainThink* think) { think->world.x = think->world.y = 0; }

// ChaseBall's motion: grab, turn to the intercept point, knock the ball off a
// holding opponent within 300.0 (ShootAway when within ShootAwayDistance)
// with a side-step round it, slide straight at a ball within 250.0, else
// drive 135/45 at the intercept point. True when it entered ShootAway.
bool ChaseMotion(BrainThink* think, const TeamView& v);
// GetOpen's motion toward partner p: a quarter side-step off the first
// opponent in the line to it and nearer than it, half a drive to the goal
// within 1000.0 of it, facing it. True when no opponent was in the line.
bool GetOpenMotion(BrainThink* think, const TeamView& v, int p);
// The point halfway between x and the own goal: by shifting each component
// right by one, or by FixedDiv by 2.0.
VECTOR HalfWayShift(const VECTOR& x, const VECTOR& goal);
VECTOR HalfWayDivide(const VECTOR& x, const VECTOR& goal);
// Facing x, a defensive slide to target.
void MarkMotion(BrainThink* think, const VECTOR& x, const VECTOR& target);
// 80.0 from x toward the ball; x itself when it is within 1.0 of the ball.
VECTOR ScreenPoint(const VECTOR& x, const VECTOR& ball);
// Facing x, a defensive slide to its screen point.
void ScreenMotion(BrainThink* think, const TeamView& v, const VECTOR& x);
// Partner p's position plus its live velocity times d(me, P) / 64.0.
VECTOR LeadPoint(const BrainThink* think, const TeamView& v, int p);
// Partner p more than 300.0 nearer the attacked goal (in y) than me.
bool PartnerAhead(const BrainThink* think, const TeamView& v, int p);
// The leads' and trio teammates' pass option: a partner ahead, or opponent x
// within 100.0, or within 600.0 and not in front (|angle| > 110).
bool PassOption(const BrainThink* think, const TeamView& v, int x);
// The partner (0 or 1) a 3-a-side pass goes to, -1 when neither is open.
// A partner is open when one opponent at least stands more than
// ShootAwayAngle off the line to its lead point L[i] (aL[i] the angles);
// of two open partners the one further toward the attacked goal, partner 2
// when level.
int ChoosePassPartner(const BrainThink* think, const TeamView& v, const int32_t aL[2]);
// Facing the target angle and driving 120/60 at it, rotated to world.
void AimMotion(BrainThink* think, int32_t angle);

// A carrier blocked by a near opponent turns from it: TurnAndShoot (turning
// toward the goal this frame) on an odd aG, else TailToGoal; grab, no x/y.
void TurnFromBlocker(BrainThink* think, int32_t aG);
// AfterShot's and ShootAway's frame: the ball-action word, the countdown
// down by one (not below 0), no x/y thrust. True when it has run out.
bool CountDown(BrainThink* think, int16_t action);
// Every opponent more than ShootAwayAngle off the line to the goal.
bool ClearShot(const TeamView& v);
// Some opponent within d of me.
bool OpponentWithin(const TeamView& v, int32_t d);

// A carrier that has held the ball more than 8 seconds: it stops dribbling
// round (the blocked-pass turn, ReverseCarry, TailAlign) and carries at the
// goal, so that a carrier circled by a defender does not spin or back away
// with the ball for the rest of the period.
bool LongCarry(const BrainThink* think);
// TailAlign's motion for the team brains; a long carry goes on to SpinToGoal.
void TeamTailAlign(BrainThink* think, int32_t s);

// ReverseCarry's end besides each brain's own test: the skate has backed to
// within ShootingDistance of the goal, its tail has swung more than 30
// degrees off the goal (a knock or a collision turned it), it has backed
// past the attacked goal line, or it has held the ball for more than 8
// seconds. Without it a carrier backing with the defenders following never
// turns round: it backs the length of the field and off it.
bool ReverseCarryDone(const BrainThink* think, const TeamView& v);

// The reverse-thrust manoeuvres, local z reverse and grab: the tail swings to
// the goal until |aG| < 15 (then ReverseCarry); the nose swings back until
// |aG| > 150 (then CarryBall); the tail swings off the blocker s until |s| <
// 25 (then SpinToGoal). Each sets the next state when done.
void TailToGoalMotion(BrainThink* think, int32_t aG);
void SpinToGoalMotion(BrainThink* think, int32_t aG);
void TailAlignMotion(BrainThink* think, int32_t s);
// Turning away from facing the goal while |aG| >= 150, then the shot with the
// strength last set. True when it shot.
bool TurnAndShootMotion(BrainThink* think, int32_t aG);

// The supports' answer to a lead-only state (CarryBall, AfterShot,
// TurnAndShoot, TeamCarryBall) in their state word: no thrust and an
// "ERROR" line in the debug log, every frame until the lead corrects it.
// True when the state was one of them.
bool LeadOnlyState(BrainThink* think);
// The ball's intercept point for the brain.
VECTOR InterceptPoint(BrainThink* think, const TeamView& v);

// The teammates' first pre-switch rule: with the ball, every state but
// AfterShot, ShootNow, TurnAndShoot and TeamCarryBall becomes CarryBall.
void CarryWhenHolding(BrainThink* think);

// The partner's state word when the partner runs one of the family's two
// handlers; null otherwise (a human, a stand-in, no partner).
uint16_t* FamilyState(const BrainKind* kind, GameObject* partner, ObjectHandler lead, ObjectHandler support);
void SetFamilyState(const BrainKind* kind, GameObject* partner, ObjectHandler lead, ObjectHandler support,
                    uint16_t state);

// Chatter tables (message 8192). The teammate's (both teammate brains); the
// lead's (pair lead and trio captain: event 0 relays event 3 to the other
// team's skates); the support's (both supports).
void TeammateChatter(GameObject* object, uint32_t event);
void LeadChatter(GameObject* object, uint32_t event);
void SupportChatter(GameObject* object, uint32_t event);
// The teammates' lines 12 (got the ball) and 13 (open for the partner): the
// counter advances once a frame; above 3600, when say holds, the line goes
// out at once and the counter restarts.
void TeammateCounterLine(BrainThink* think, int counter, int16_t line, bool say);

#endif
