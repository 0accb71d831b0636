// Field: the match's playing field as its text file and the files it names
// describe: height grid, four models, goal posts, obstacles, the boundary
// polygon and twelve start points. Loaded once per game.
#ifndef MATCH_FIELD_H
#define MATCH_FIELD_H

#include <cstddef>
#include <cstdint>

#include "engine/fixed.h"

struct OBJECT;
struct GameObject;

enum {
    FIELD_LINE_BYTES = 64,
    FIELD_START_POINTS = 12,  // 0-5 team 1 (away), 6-11 team 2 (home)
    FIELD_GOAL_POSTS = 4,     // 0, 1 at the y = -1950 goal; 2, 3 at +1950
    FIELD_GOALS = 2,          // the first blue, the second red
    FIELD_GRID_MIN = 3,       // points along each axis
};

const int32_t FIELD_GRID_SPACING = 32 << 16;               // 32.0 between points
const int32_t FIELD_BOUNDARY_OFFSET = 46366720;            // 707.5
const int32_t FIELD_MODEL_B_SHIFT_X = 1200 << 16;
const int32_t FIELD_MODEL_B_SHIFT_Y = 2000 << 16;

struct Field {
    char firstLine[FIELD_LINE_BYTES];
    char secondLine[FIELD_LINE_BYTES];
    OBJECT* modelA;  // in BackgroundLocale
    OBJECT* modelB;  // in FlatLocale, turned 180 degrees and moved
    OBJECT* modelC;  // in FlatLocale
    OBJECT* modelD;  // in WorldLocale
    int16_t obstacleCount;
    GameObject** obstacles;
    int16_t gridWidth;   // points along x
    int16_t gridDepth;   // points along y
    int32_t gridOriginX; // minus the file's x origin: point i lies at i x 32.0 - this
    int32_t gridOriginY;
    int32_t* heights;    // negated (z down); point (ix, iy) at iy x gridWidth + ix
    VECTOR goalPostPositions[FIELD_GOAL_POSTS];
    GameObject* goalPosts[FIELD_GOAL_POSTS];
    OBJECT* goalShapes[FIELD_GOALS];
    int32_t boundaryCount;     // N
    VECTOR* boundary;          // N + 1, closing copy of vertex 0 last
    VECTOR* offsetBoundary;    // N + 1, each vertex 707.5 outward
    int32_t radius;            // largest vertex distance from the origin
    VECTOR startPoints[FIELD_START_POINTS];
    uint16_t replayModelFlag;  // the replay draws model C only when set
};

// Size record of a goal post or obstacle (its state): four values from the
// file, then the first material of its template.
struct PostSize {
    int32_t values[4];
    void* material;
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(Field, modelA) == 128, "models after the two lines");
static_assert(offsetof(Field, obstacleCount) == 144, "obstacles after the models");
static_assert(offsetof(Field, heights) == 164, "heights after the grid origin");
static_assert(offsetof(Field, boundaryCount) == 240, "boundary after the goal shapes");
static_assert(offsetof(Field, startPoints) == 256, "start points after the radius");
static_assert(sizeof(Field) == 404, "Field record");
static_assert(sizeof(PostSize) == 20, "size record is five words");
#endif

// The field of the game, kept by the session from load to free.
extern Field* CurrentField;

// ".\Fields\" + name; null (with everything it made freed) when the field
// cannot be loaded.
Field* LoadField(const char* name);
void FreeField(Field* field);

// ".\Fields\Height\" + name: 1 or 0 (no grid kept).
int32_t LoadHeightField(Field* field, const char* name);
void FreeHeightField(Field* field);
// ".\Fields\GoalPost\" + name: 1 or 0, keeping what was made before a failure.
int32_t LoadGoalPosts(Field* field, const char* name);
void FreeGoalPosts(Field* field);
// ".\Fields\Obstacle\" + name: 1 or 0, likewise.
int32_t LoadObstacles(Field* field, const char* name);
void FreeObstacles(Field* field);
// Model C into FlatLocale: the result of adding it there, 0 on failure.
int32_t LoadFieldModel(Field* field, const char* templateName);
void FreeFieldModel(Field* field);

#endif
