// The human skate: the create arguments of a human-driven skate and its
// handler, which turns the input record into thrust, turning, the ball field
// and shots, runs the hover step and the rules check, fires bullets, places
// the shadow and records and plays back its replay track. It drives the local
// human's skate and, on a network host, each remote human's skate.
#ifndef MATCH_SKATE_H
#define MATCH_SKATE_H

#include <cstdint>

#include "engine/fixed.h"
#include "match/ship_state.h"

struct GameObject;
struct ObjectMessage;
struct OBJECT;

enum : uint16_t {
    SHIP_KIND_LOCAL_HUMAN = 1,
    SHIP_KIND_REMOTE_HUMAN = 2,
};

// Input buttons of the skate's input record.
enum : uint32_t {
    SHIP_BUTTON_FIELD = 1,
    SHIP_BUTTON_SLIDE = 2,
    SHIP_BUTTON_FIELD_OFF = 4,
};

enum : int32_t {
    SHIP_ENERGY_START = 28800,
    SHIP_ENERGY_MAX = 43200,
    SHIP_FIELD_COST = 20,       // a tick of the field button
    SHIP_SHOT_STRENGTH_MAX = 30,
    SHIP_SHOT_FIELD_OFF = 15,   // ticks of field off after a shot
    SHIP_UPSIDE_DOWN_RIGHTING = 60,
    SHIP_UPSIDE_DOWN_RESET = 75,
    SHIP_JOYSTICK_PERIOD = 10,  // ticks between joystick reads
};

// The skate's start: 30.0 above the ground under its start point.
const int32_t SHIP_START_HEIGHT = 30 << 16;
const int32_t SHIP_BULLET_SPEED = 25 << 16;

struct HumanShipArgs {
    uint16_t team;      // 1 away (red), 2 home (blue)
    uint16_t kind;      // 1 local human, 2 remote human, other values computer
    VECTOR* start;      // a start point of the field; its z is overwritten on create
    int32_t heading;    // degrees: 0 for team 1, 180 for team 2
    char* playerFile;
    char* skateFile;
};

// A new arguments record (malloc, with copies of the names) that the
// handler frees on create; null when memory runs out.
HumanShipArgs* MakeHumanShipArgs(uint16_t team, uint16_t kind, VECTOR* start, int32_t heading,
                                 const char* playerFile, const char* skateFile);
void FreeHumanShipArgs(HumanShipArgs* args);

// create (param: HumanShipArgs*), destroy, tick, place, replay, action (fire)
// and chatter; 0 for everything else. Create gives non-zero, having undone
// what it made, when the player file, the skate file or the shape cannot be
// had.
int HumanShipHandler(GameObject* object, ObjectMessage* message);

// The steps of the tick that a test (and the driving sandbox) reach alone.
// Input record from the in-game keyboard's key flags.
void KeyFlagsToInput(JoyInfoEx* input);
// The energy a tick gives back for a thrust of length push (16.16): 3 below
// 0.15, 2 below 0.30, 1 below 0.45, else 0.
int32_t EnergyRegain(int32_t push);
// The ball field and the shot, from the buttons.
void UpdateBallField(ShipState* state);
// The turn about the skate's up axis that damps its turn toward the goal,
// 0 when no help applies: team attacking its goal line from position, nose
// the third rotation column now, noseBefore that of the last tick.
int32_t AimHelpTurn(uint16_t team, const VECTOR* position, const VECTOR* nose, const VECTOR* noseBefore);
// An angle wrapped into -180 .. +180 degrees.
int32_t WrapHeading(int32_t angle);

// Shared with the computer players' skates.
// ".\Template\" + prefix + name made into a shape; null when the template
// cannot be loaded or memory runs out.
OBJECT* LoadSkateShape(const char* prefix, const char* name);
// The shadow under the skate: its transform lowered to 10.0 above the ground.
void PlaceSkateShadow(GameObject* object);
// Puts the replay track's entry at the read index into the transform; 1
// when the read index has caught up with the write index.
int ReplaySkateStep(GameObject* object);

#endif
