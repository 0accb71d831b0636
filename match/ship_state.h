// ShipState: the private state of a skate object. The human skate's handler
// and the computer players share this common part (the players append their
// own tail); collisions rely on the time left and the velocity coming first.
#ifndef MATCH_SHIP_STATE_H
#define MATCH_SHIP_STATE_H

#include <cstddef>
#include <cstdint>

#include "engine/fixed.h"
#include "engine/matrix.h"
#include "match/joystick.h"
#include "match/player_file.h"
#include "match/skate_file.h"

struct OBJECT;

enum { REPLAY_ENTRIES = 800 };

// The last 800 ticks of an object's transform, for the instant replay.
struct ReplayTrack {
    MATRIX entries[REPLAY_ENTRIES];
    uint16_t writeIndex;
    uint16_t readIndex;
};

// Values 16.16 unless noted; velocities per tick.
struct ShipState {
    int32_t timeLeft;        // part of the tick not yet used by collisions
    VECTOR velocity;
    VECTOR acceleration;     // this tick's thrust in world axes
    MATRIX spin;             // the turn per tick
    OBJECT* shadow;
    int32_t turnRate;        // degrees
    int32_t heading;         // degrees
    VECTOR nose;             // third rotation column at the end of the last tick
    JoyInfoEx input;         // X, Y 0..255 with 128 centred
    int16_t ballField;       // -1 grab, 1 shot, 0 off
    int16_t remoteField;
    int16_t shotStrength;    // 0..30
    int16_t shotState;
    uint16_t team;           // 1 away (red), 2 home (blue)
    uint16_t hasBallCount;   // ticks the ball has been held
    uint16_t freeze;         // ticks without thrust
    uint16_t offside;
    uint16_t boost;
    uint16_t jump;
    uint16_t upsideDown;     // raised by the hover step
    int32_t energy;
    SkateRecord skate;
    PlayerRecord player;
    ReplayTrack replay;
};

static_assert(offsetof(ShipState, velocity) == 4, "velocity follows the time left");
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(ShipState, spin) == 28, "spin after the two vectors");
static_assert(offsetof(ShipState, input) == 104, "input after the nose");
static_assert(offsetof(ShipState, energy) == 180, "energy after the counters");
static_assert(offsetof(ShipState, skate) == 184, "skate record after the energy");
#endif

#endif
