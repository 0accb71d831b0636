// SkateRecord: one skate's definition (template names, physical factors,
// description), read from its keyword text file in ".\Skates\".
#ifndef MATCH_SKATE_FILE_H
#define MATCH_SKATE_FILE_H

#include <cstddef>
#include <cstdint>

#include "engine/fixed.h"

enum {
    SKATE_RECORD_BYTES = 612,
    SKATE_NAME_BYTES = 32,
    SKATE_TEXT_BYTES = 64,
};

// Factors are 16.16.
struct SkateRecord {
    char name[SKATE_NAME_BYTES];           // line 2; the key Name replaces it
    char fileName[SKATE_TEXT_BYTES];       // line 1
    char templateName[SKATE_TEXT_BYTES];   // Template: the skate's model
    char shadow[SKATE_TEXT_BYTES];         // Shadow: its shadow's template
    char picture[SKATE_TEXT_BYTES];
    char bitmap[SKATE_TEXT_BYTES];
    char animation[SKATE_TEXT_BYTES];
    uint16_t years;
    char planet[SKATE_TEXT_BYTES];
    VECTOR hoverPoints[3];  // in the skate's own frame; set by its handler
    int32_t ThrustFactor;
    int32_t ReverseThrustFactor;
    int32_t SlideThrustFactor;
    int32_t TurnFactor;
    int32_t Friction;
    int32_t SpinFriction;
    int32_t Mass;
    int32_t MomentumFactor;
    int32_t Radius;
    int32_t ShootBallDistance;
    int32_t GrabBallDistance;
    int32_t ShotFieldSize;
    int32_t GrabFieldSize;
    int32_t GrabStrength;
    int32_t OffenseShotStrength;
    int32_t DefenseShotStrength;
    int32_t BallDragFactor;
    int32_t GrabBallMomentumFactor;
    int32_t ShootBallMomentumFactor;
    int32_t Altitude;  // read, used by nothing
    int16_t length;
    int16_t width;
    int16_t height;
    int16_t descriptionLength;
    char* description;  // descriptionLength + 1 bytes
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(SkateRecord) == SKATE_RECORD_BYTES, "SkateRecord is 612 bytes");
static_assert(offsetof(SkateRecord, years) == 416, "years after the six texts");
static_assert(offsetof(SkateRecord, hoverPoints) == 484, "hover points after the planet");
static_assert(offsetof(SkateRecord, ThrustFactor) == 520, "factors after the hover points");
static_assert(offsetof(SkateRecord, length) == 600, "sizes after the twenty factors");
static_assert(offsetof(SkateRecord, description) == 608, "description last");
#endif

// Reads ".\Skates\" + fileName into record, or into a new zeroed record
// (malloc) that the caller owns and frees with FreeSkateRecord. Fields whose
// keys are missing keep what a caller's record held; its old description is
// freed once the new one is in place. Null when the name is not a bare file
// name, the file cannot be opened or memory runs out; a caller's record is
// then left exactly as it was.
SkateRecord* LoadSkateFile(const char* fileName, SkateRecord* record);
void FreeSkateRecord(SkateRecord* record);

#endif
