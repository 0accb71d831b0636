// The sandbox's key script: which keys are held in which ticks, and the
// handling figures measured from the track a skate drives along it.
#ifndef TOOLS_DRIVE_DRIVE_SCRIPT_H
#define TOOLS_DRIVE_DRIVE_SCRIPT_H

#include <cstdint>
#include <vector>

// A key held from tick `from` up to (not including) tick `to`; a one-tick
// press when to is from + 1.
struct DriveStep {
    const char* name;
    uint32_t key;
    uint32_t from;
    uint32_t to;
};

// Forward from rest, a right turn under thrust, a coast to a stop, a slide,
// a jump, a boost and a burst of fire.
const std::vector<DriveStep>& DefaultDriveScript();
uint32_t DriveScriptLength(const std::vector<DriveStep>& script);

// The keys whose state changes at tick t: down (1) or up (0).
struct KeyChange {
    uint32_t key;
    int down;
};
std::vector<KeyChange> KeyChangesAt(const std::vector<DriveStep>& script, uint32_t tick);

// One tick of the track: speed and heading after the tick.
struct TrackPoint {
    double speed;    // units per tick
    double heading;  // degrees of the forward direction, -180 .. 180
};

struct HandlingFigures {
    double topSpeed;          // the largest speed under forward thrust
    int32_t ticksToUseful;    // ticks until 90 percent of it, -1 never
    int32_t ticksToHalfTurn;  // ticks of the turn phase until 180 degrees turned, -1 never
    int32_t ticksToStop;      // ticks of the coast until the speed is below 0.1, -1 never
};

// Figures over the phases of the default script.
HandlingFigures MeasureHandling(const std::vector<TrackPoint>& track);

#endif
