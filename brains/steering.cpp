/*
 * Turns positions and angles into the turn rate and thrust that a brain leaves in its BrainThink.
 * The turn and drive helpers scale the player's speeds by the skate's factors and work in the
 * skate's own axes, while the two slides write world thrust directly. Local thrust reaches the
 * world axes only through RotateToWorld, which overwrites world, so a step uses either that or a
 * slide. DefensiveSlide also carries its last x from frame to frame through lastSlideX.
 */
#include "brains/steering.h"

#include "engine/matrix.h"
#include "match/game_object.h"
#include "match/ship_state.h"
#include "match/skate.h"

namespace {

// Negating in unsigned arithmetic gives INT32_MIN the magnitude 0x80000000, where a signed
// negation would overflow.
uint32_t Magnitude(int32_t v) { return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v); }

int32_t Clamp(int32_t v, int32_t limit)
{
    // A negative limit (a large over-slide bias taken off) lets nothing through.
    if (limit < 0) return 0;
    if (v > limit) return limit;
    if (v < -limit) return -limit;
    return v;
}

}  // namespace

int32_t OctagonalDistance(int32_t dx, int32_t dy)
{
    const uint32_t ax = Magnitude(dx), ay = Magnitude(dy);
    // The 64-bit sum cannot wrap before the cap below. Offsets of 30 and 40 give 40 + 15 = 55,
    // against a true length of 50.
    const uint64_t d = ay >= ax ? uint64_t(ay) + (ax >> 1) : uint64_t(ax) + (ay >> 1);
    return d > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(d);
}

int32_t OctagonalDistanceTo(const VECTOR& from, const VECTOR& to)
{
    return OctagonalDistance(WrapSub(to.x, from.x), WrapSub(to.y, from.y));
}

int32_t HeadingAngle(const VECTOR& headingVector, const VECTOR& from, const VECTOR& target)
{
    const int32_t h = VectorHeading(headingVector.x, headingVector.y);
    return WrapHeading(h - VectorHeading(WrapSub(target.x, from.x), WrapSub(target.y, from.y)));
}

int32_t TargetAngle(const BrainThink* think, const VECTOR& target)
{
    return WrapHeading(think->heading -
                       VectorHeading(WrapSub(target.x, think->me.x), WrapSub(target.y, think->me.y)));
}

void TurnToward(BrainThink* think, int32_t angle)
{
    const int32_t k = FixedMul(think->ship->player.TurnSpeed, think->ship->skate.TurnFactor);
    think->turn = angle > 0 ? k : WrapNeg(k);
}

void FixedSpin(BrainThink* think, int sign)
{
    const int32_t k = FixedMul(BRAIN_FIXED_SPIN, think->ship->skate.TurnFactor);
    think->turn = sign > 0 ? k : WrapNeg(k);
}

int32_t FullForward(const BrainThink* think)
{
    return WrapNeg(FixedMul(think->ship->player.ZSpeed, think->ship->skate.ThrustFactor));
}

int32_t FullReverse(const BrainThink* think)
{
    return FixedMul(think->ship->player.ZSpeed, think->ship->skate.ReverseThrustFactor);
}

int32_t DriveByAngle(const BrainThink* think, int32_t angle, int32_t upper, int32_t lower)
{
    // With limits 135 and 45, an angle of 170 drives forward, 20 reverses and 90 leaves only the
    // turn.
    const uint32_t a = Magnitude(angle);
    if (a > static_cast<uint32_t>(upper)) return FullForward(think);
    if (a < static_cast<uint32_t>(lower)) return FullReverse(think);
    return 0;
}

int32_t SlideAroundThrust(const BrainThink* think)
{
    return FixedMul(think->ship->player.SlideAroundSpeed, think->ship->skate.SlideThrustFactor);
}

int32_t SideStep(const BrainThink* think, int32_t s)
{
    const int32_t f = SlideAroundThrust(think);
    return s < 1 ? f : WrapNeg(f);
}

void DirectSlide(BrainThink* think, const VECTOR& target)
{
    const int32_t limit = FixedMul(think->ship->player.XYSpeed, think->ship->skate.SlideThrustFactor);
    think->world.x = Clamp(WrapSub(target.x, think->me.x), limit);
    think->world.y = Clamp(WrapSub(target.y, think->me.y), limit);
    think->world.z = 0;
}

void DefensiveSlide(BrainThink* think, const VECTOR& target)
{
    const PlayerRecord& p = think->ship->player;
    const int32_t dx = WrapSub(target.x, think->me.x), dy = WrapSub(target.y, think->me.y);
    const int32_t base = FixedMul(p.XYSpeed, think->ship->skate.SlideThrustFactor);
    // The limit is wider when the slide heads away from the centre line.
    const int32_t limit = (think->me.x >= 0) == (dx >= 0) ? WrapAdd(base, p.DefenseOverSlide)
                                                           : WrapSub(base, p.DefenseOverSlide);
    int32_t x = Clamp(dx, limit);
    // The change is measured from the x applied last frame, not from the one wanted. With last 0,
    // a wanted 50 and a step of 8, this frame slides 8. The step comes after the clamp, so x can
    // stay beyond a limit that has just narrowed until it has stepped back.
    const int32_t last = *think->lastSlideX;
    const int64_t change = int64_t(x) - last;
    // A negative acceleration counts as 0, which holds x at its last value.
    const int64_t step = p.SlideAcceleration < 0 ? 0 : p.SlideAcceleration;
    if (change > step) x = static_cast<int32_t>(last + step);
    else if (change < -step) x = static_cast<int32_t>(last - step);
    *think->lastSlideX = x;
    think->world.x = x;
    think->world.y = Clamp(dy, limit);
    think->world.z = 0;
}

bool DefenseTest(const BrainThink* think, const VECTOR& opponent, const VECTOR& ball)
{
    const int64_t mine = OctagonalDistanceTo(think->me, ball);
    const int64_t theirs = OctagonalDistanceTo(opponent, ball);
    return mine - theirs > think->ship->player.DefenseDistance;
}

void RotateToWorld(BrainThink* think)
{
    VectorRotate(&think->local, &think->world, &think->object->transform);
}
