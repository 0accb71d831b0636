// What a brain works with during one frame's think, and the steering helpers
// every state is built from. All values 16.16; angles in degrees, -180 ..
// +180. A skate's heading vector points along its tail (the nose is its
// local -z), so a target angle near +-180 means the skate faces the target.
#ifndef BRAINS_STEERING_H
#define BRAINS_STEERING_H

#include <cstdint>

#include "engine/fixed.h"

struct GameObject;
struct ShipState;
struct BrainKind;

enum { BRAIN_MAX_SKATES = 5 };

const int32_t BRAIN_FIXED_SPIN = 128 << 16;  // FixedSpin: 128.0 times TurnFactor

// One frame of one brain. The framework fills everything above the outputs
// before the state step; the steps write the outputs.
struct BrainThink {
    GameObject* object;
    ShipState* ship;
    const BrainKind* kind;
    void* tail;
    uint16_t* state;
    uint16_t* shotCountdown;
    int32_t* lastSlideX;
    GameObject** others;      // the tail's skates, then the ball
    VECTOR me;                // own position, live
    int32_t heading;          // H: heading of the heading vector (the tail)
    // Delayed positions: the tail's skates in order, then the ball.
    VECTOR seen[BRAIN_MAX_SKATES + 1];
    // Partners' state words as the decision found them (the leads' hooks).
    uint16_t remembered[2];
    // Outputs, zero at the start of each state step.
    int32_t turn;   // turn rate, degrees per tick
    VECTOR local;   // thrust in the skate's own axes (x sideways, z forward/back)
    VECTOR world;   // thrust in world axes
};

// Larger of |dx|, |dy| plus half the smaller, in unsigned arithmetic, at
// most INT32_MAX.
int32_t OctagonalDistance(int32_t dx, int32_t dy);
int32_t OctagonalDistanceTo(const VECTOR& from, const VECTOR& to);
// H - heading of (target - me), wrapped into -180 .. +180.
int32_t TargetAngle(const BrainThink* think, const VECTOR& target);
// The same from any heading vector and position.
int32_t HeadingAngle(const VECTOR& headingVector, const VECTOR& from, const VECTOR& target);
// turn := +TurnSpeed x TurnFactor when a > 0, else its negative.
void TurnToward(BrainThink* think, int32_t angle);
// turn := +-128.0 x TurnFactor by the sign given (> 0 positive).
void FixedSpin(BrainThink* think, int sign);
// Local forward (negative z) thrust when |a| > upper, reverse when |a| <
// lower, else 0; the value is returned and not stored.
int32_t DriveByAngle(const BrainThink* think, int32_t angle, int32_t upper, int32_t lower);
int32_t FullForward(const BrainThink* think);  // -ZSpeed x ThrustFactor
int32_t FullReverse(const BrainThink* think);  // +ZSpeed x ReverseThrustFactor
// Sideways thrust of SideStep: +SlideAroundSpeed x SlideThrustFactor when s
// < 1 raw unit, else its negative; returned.
int32_t SideStep(const BrainThink* think, int32_t s);
int32_t SlideAroundThrust(const BrainThink* think);  // F
// World thrust toward target, each axis clamped to XYSpeed x SlideThrustFactor.
void DirectSlide(BrainThink* think, const VECTOR& target);
// World thrust toward target with the over-slide bias and the per-frame
// change limit of x (LastSlideX).
void DefensiveSlide(BrainThink* think, const VECTOR& target);
// True when me is farther from the ball than the opponent by more than
// DefenseDistance.
bool DefenseTest(const BrainThink* think, const VECTOR& opponent, const VECTOR& ball);
// world := local turned by the rotation of the object's transform.
void RotateToWorld(BrainThink* think);

inline int32_t AbsAngle(int32_t a) { return a < 0 ? WrapNeg(a) : a; }

#endif
