// The records every computer player shares: the one numbering of brain
// states, the create-argument records the builders fill, the tails each brain
// kind appends to its ShipState, and the snapshot records of the perception
// ring through which a brain sees the match a few frames late.
#ifndef BRAINS_BRAIN_RECORDS_H
#define BRAINS_BRAIN_RECORDS_H

#include <cstddef>
#include <cstdint>

#include "engine/fixed.h"

struct GameObject;

// One numbering for all brains and the teammate orders of the keyboard.
enum BrainState : uint16_t {
    CarryBall = 1,
    AfterShot = 2,
    ShootAway = 3,
    TurnAndShoot = 4,
    SoloDefend = 5,
    ChaseBall = 6,
    GetOpen = 7,
    Defend = 8,
    FallBack = 9,
    TeamCarryBall = 10,
    ScreenNearer = 11,
    ShootNow = 12,
    ScreenA = 13,
    ScreenB = 14,
    GoToGoal = 15,
    TailToGoal = 16,
    ReverseCarry = 17,
    SpinToGoal = 18,
    Guard = 19,
    SlowCarry = 20,
    SlideAround = 21,
    TailAlign = 22,
    MarkOpponent = 23,
    TrioScreenB = 24,
    TrioScreenC = 25,
    ReceivePass = 26,
};
const uint16_t BRAIN_STATE_FIRST = CarryBall;
const uint16_t BRAIN_STATE_LAST = ReceivePass;

// The name of a state for traces; "none" outside 1 .. 26.
const char* BrainStateName(uint16_t state);

enum {
    PERCEPTION_RECORDS = 100,  // the ring; a brain uses Delay of them
    BRAIN_DELAY_FIELD_MAX = PERCEPTION_RECORDS - 1,
};

// OrderFlags of the teammate brains: the keyboard's orders (ordered, the
// ball or a position as reference) and what the brain notes itself (the
// opponent that blocked a pass, the partner a pass was aimed at).
enum TeamOrderBit : uint32_t {
    ORDER_BALL_REFERENCE = 0x2,
    ORDER_BLOCKED_BY_A = 0x4,
    ORDER_BLOCKED_BY_B = 0x8,
    ORDER_BLOCKED_BY_C = 0x10,
    ORDER_PASS_TO_1 = 0x20,
    ORDER_PASS_TO_2 = 0x40,
    ORDER_ORDERED = 0x80,
    ORDER_LEFT = 0x100,
    ORDER_CENTRE = 0x200,
    ORDER_RIGHT = 0x400,
};

// Create arguments. The builder allocates one; the brain frees it on create.
// Skate pointers may be null when that skate is made later (a link function
// then fills them in).
struct SoloBrainArgs {
    uint16_t team;  // 1 or 2
    uint16_t role;  // not used
    GameObject* ball;
    GameObject* opponent;
    VECTOR* start;    // the skate's start point in the field record
    int32_t heading;  // 16.16 degrees: 0 for team 1, 180 for team 2
    char* playerFile;
    char* skateFile;
};

struct PairBrainArgs {
    uint16_t team;
    uint16_t role;  // pair opponents: 1 lead, 0 support
    GameObject* ball;
    GameObject* opponentA;
    GameObject* opponentB;
    GameObject* partner;
    VECTOR* start;
    int32_t heading;
    char* playerFile;
    char* skateFile;
};

struct TrioBrainArgs {
    uint16_t team;
    uint16_t role;  // 0, 1 or 2
    GameObject* ball;
    GameObject* opponentA;
    GameObject* opponentB;
    GameObject* opponentC;
    GameObject* partner1;
    GameObject* partner2;
    VECTOR* start;
    int32_t heading;
    char* playerFile;
    char* skateFile;
};

// One snapshot of what a brain sees: SKATES other skates in tail order, then
// the ball. Only x and y of the positions and the velocity are written.
template <int SKATES>
struct PerceptionRecord {
    VECTOR ownStart;                // written at create, never read
    VECTOR position[SKATES + 1];    // the other skates, then the ball
    VECTOR ballVelocity;
    uint16_t hasBall[SKATES + 1];   // own, then the other skates
    uint16_t scored[2];             // TeamScored[0], [1]
};
typedef PerceptionRecord<1> SoloPerception;
typedef PerceptionRecord<3> PairPerception;
typedef PerceptionRecord<5> TrioPerception;
static_assert(sizeof(SoloPerception) == 56, "solo record: 2 positions, velocity and 4 flags");
static_assert(sizeof(PairPerception) == 84, "pair record: 4 positions, velocity and 6 flags");
static_assert(sizeof(TrioPerception) == 112, "trio record: 6 positions, velocity and 8 flags");
static_assert(offsetof(SoloPerception, ballVelocity) == 36, "velocity after the positions");

// The tails, each appended directly to the ShipState. Skates first, the ball
// last, then the state and the countdown; the brain's own words; the ring.
struct SoloTail {
    GameObject* opponent;
    GameObject* ball;
    uint16_t state;
    uint16_t ShotCountdown;
    uint16_t ShotPending;  // 1 after a shot from TurnAndShoot
    SoloPerception* ring;
    uint16_t RingIndex;
    int32_t LastSlideX;
};

struct PairOpponentTail {
    GameObject* partner;
    GameObject* opponentA;
    GameObject* opponentB;
    GameObject* ball;
    uint16_t state;
    uint16_t ShotCountdown;
    uint16_t role;              // 1 lead, 0 support
    uint16_t NearOpponentFlag;  // 1 when B was the near opponent
    PairPerception* ring;
    uint16_t RingIndex;
    int32_t LastSlideX;
};

struct TrioOpponentTail {
    GameObject* partner1;
    GameObject* partner2;
    GameObject* opponentA;
    GameObject* opponentB;
    GameObject* opponentC;
    GameObject* ball;
    uint16_t state;
    uint16_t ShotCountdown;
    uint16_t role;              // 0 captain, 1 and 2 supports
    uint16_t NearOpponentFlag;  // 0 A, 1 B, 2 C
    uint16_t PassTarget;        // 1 partner 1, 2 partner 2
    TrioPerception* ring;
    uint16_t RingIndex;
    int32_t LastSlideX;
};

struct PairTeammateTail {
    GameObject* partner;
    GameObject* opponentA;
    GameObject* opponentB;
    GameObject* ball;
    uint16_t state;
    uint16_t ShotCountdown;
    uint32_t OrderFlags;
    PairPerception* ring;
    uint16_t RingIndex;
    int32_t LastSlideX;
};

struct TrioTeammateTail {
    GameObject* partner1;
    GameObject* partner2;
    GameObject* opponentA;
    GameObject* opponentB;
    GameObject* opponentC;
    GameObject* ball;
    uint16_t state;
    uint16_t ShotCountdown;
    uint32_t OrderFlags;
    TrioPerception* ring;
    uint16_t RingIndex;
    int32_t LastSlideX;
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(SoloBrainArgs) == 28, "solo args: team, role and six words");
static_assert(offsetof(SoloBrainArgs, start) == 12, "start after the opponent");
static_assert(sizeof(PairBrainArgs) == 36, "pair args: team, role and eight words");
static_assert(offsetof(PairBrainArgs, partner) == 16, "partner after the opponents");
static_assert(sizeof(TrioBrainArgs) == 44, "trio args: team, role and ten words");
static_assert(offsetof(TrioBrainArgs, start) == 28, "start after the partners");

static_assert(offsetof(SoloTail, state) == 8, "solo state after the two objects");
static_assert(offsetof(SoloTail, ShotPending) == 12, "ShotPending after the countdown");
static_assert(offsetof(SoloTail, ring) == 16, "solo ring");
static_assert(offsetof(SoloTail, RingIndex) == 20, "solo ring index");
static_assert(offsetof(SoloTail, LastSlideX) == 24, "solo slide memory");
static_assert(sizeof(SoloTail) == 28, "solo tail");

static_assert(offsetof(PairOpponentTail, state) == 16, "pair state after four objects");
static_assert(offsetof(PairOpponentTail, ring) == 24, "pair ring after the two own words");
static_assert(offsetof(PairOpponentTail, LastSlideX) == 32, "pair slide memory");
static_assert(sizeof(PairOpponentTail) == 36, "pair opponent tail");

static_assert(offsetof(TrioOpponentTail, state) == 24, "trio state after six objects");
static_assert(offsetof(TrioOpponentTail, PassTarget) == 32, "pass target after the near flag");
static_assert(offsetof(TrioOpponentTail, ring) == 36, "trio ring, aligned");
static_assert(offsetof(TrioOpponentTail, LastSlideX) == 44, "trio slide memory");
static_assert(sizeof(TrioOpponentTail) == 48, "trio opponent tail");

static_assert(offsetof(PairTeammateTail, OrderFlags) == 20, "orders after the countdown");
static_assert(offsetof(PairTeammateTail, ring) == 24, "pair teammate ring");
static_assert(sizeof(PairTeammateTail) == 36, "pair teammate tail");

static_assert(offsetof(TrioTeammateTail, OrderFlags) == 28, "trio orders after the countdown");
static_assert(offsetof(TrioTeammateTail, ring) == 32, "trio teammate ring");
static_assert(sizeof(TrioTeammateTail) == 44, "trio teammate tail");
#endif

#endif
