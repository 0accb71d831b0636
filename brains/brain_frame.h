// The skeleton every brain shares: create, destroy, the shadow placement,
// the replay step and the frame. A brain kind describes its tail and adds
// its hooks and its state step; the frame reads the match through the
// perception ring (Delay - 1 frames late), runs the state step, applies the
// simulated mistakes and moves the skate through the hover step and the
// rules check, as a human skate moves.
#ifndef BRAINS_BRAIN_FRAME_H
#define BRAINS_BRAIN_FRAME_H

#include <cstddef>
#include <cstdint>

#include "brains/brain_records.h"
#include "brains/steering.h"

struct GameObject;
struct ObjectMessage;
struct ShipState;

// What a create takes from a kind's own argument record.
struct BrainCreateInfo {
    uint16_t team;
    uint16_t role;
    VECTOR* start;
    int32_t heading;
    const char* playerFile;
    const char* skateFile;
    GameObject* objects[BRAIN_MAX_SKATES + 1];  // tail order, the ball last
};

struct BrainKind {
    const char* name;
    uint16_t skates;        // other skates in the tail
    size_t tailBytes;
    size_t stateOffset;     // offsets in the tail
    size_t countdownOffset;
    size_t ringOffset;
    size_t ringIndexOffset;
    size_t lastSlideOffset;
    size_t recordBytes;     // one ring record
    size_t velocityOffset;  // of the ball velocity in a record
    size_t flagsOffset;     // of the has-ball counts
    const char* chatterFile;
    bool placementFirst;    // the solo brain places before its rules check
    // Fills info from the args record; frees nothing.
    void (*unpack)(const void* args, BrainCreateInfo* info);
    void (*freeArgs)(void* args);
    // The brain's own words and initial state, after the tail is filled.
    void (*initTail)(ShipState* ship, void* tail, const BrainCreateInfo* info);
    void (*preSwitch)(BrainThink* think);
    void (*step)(BrainThink* think);
    void (*postSwitch)(BrainThink* think);
    void (*postMistake)(BrainThink* think);
    void (*chatter)(GameObject* object, uint32_t event);
    // The command file by the role, where it depends on it; else chatterFile.
    const char* (*chatterFileFor)(uint16_t role);
};

// A copy of name (malloc); null for a null name or when memory runs out.
char* CopyBrainName(const char* name);

// The brain's private state: the ShipState, then the tail.
ShipState* BrainShip(GameObject* object);
void* BrainTailOf(GameObject* object);

// The handler body shared by the brains: create, destroy, tick, place,
// replay and chatter; 0 for the rest. Create answers non-zero, having undone
// what it made, when the player or skate file cannot be read or memory runs
// out; the args record is freed on every path.
int BrainHandle(const BrainKind* kind, GameObject* object, ObjectMessage* message);

// The one link operation: puts skate into tail slot (0 .. skates - 1) and
// writes its current x and y into that slot of all 100 ring records.
void LinkBrainSkate(const BrainKind* kind, GameObject* brain, int slot, GameObject* skate);

// The mistakes step on the outputs of think, with the MistakeCounter.
void ApplyMistakes(BrainThink* think);

#endif
