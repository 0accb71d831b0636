// zxphysics DATADIR FIELD SKATE TICKS [EVERY [THRUST]]
//
// Loads FIELD (a file of DATADIR\Fields) with its models, drops the skate of
// SKATE (DATADIR\Skates) 30.0 above start point 0 as a skate is placed at
// the start of a period, and runs the hover step TICKS times. Every EVERY
// ticks (default 10) it prints the skate's height above the ground, its
// speed and its orientation, so that the physics can be watched. THRUST
// (0 .. 128, default 0) holds the forward stick at that deflection.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/fixed.h"
#include "engine/list.h"
#include "engine/locale.h"
#include "engine/matrix.h"
#include "engine/pspace.h"
#include "engine/tpl.h"
#include "match/field.h"
#include "match/game_object.h"
#include "match/hover.h"
#include "match/ship_state.h"
#include "match/skate_file.h"
#include "match/surface.h"
#include "match/world.h"
#include "tools/sandbox/sandbox_world.h"

namespace {

// The skate as its handler places it: turned -90 degrees about its first
// axis so that its own +y points up, 30.0 above the ground at the start
// point, heading 0.
bool PlaceSkate(GameObject* skate, const char* skateFile) {
    ShipState* state = static_cast<ShipState*>(calloc(1, sizeof(ShipState)));
    if (!state) return false;
    skate->state = state;
    if (!LoadSkateFile(skateFile, &state->skate)) {
        fprintf(stderr, "zxphysics: cannot read skate %s\n", skateFile);
        return false;
    }
    state->skate.hoverPoints[0] = {0, 0, 2621440};
    state->skate.hoverPoints[1] = {1966080, 0, -1310719};
    state->skate.hoverPoints[2] = {-1966079, 0, -1310719};
    state->timeLeft = FIXED_ONE;
    state->energy = 28800;
    MATRIX_identity(&state->spin);
    MATRIX_rotate(&skate->transform, 1, 1, -ANGLE_90);
    VECTOR start = CurrentField->startPoints[0];
    start.z = WrapSub(GroundHeight(start.x, start.y, nullptr), 30 << 16);
    MATRIX_set_translation_v(&skate->transform, &start);
    skate->kind = KIND_SHIP;
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || argc > 7) {
        fprintf(stderr, "usage: zxphysics DATADIR FIELD SKATE TICKS [EVERY [THRUST]]\n");
        return 2;
    }
    long ticks = strtol(argv[4], nullptr, 10);
    long every = argc > 5 ? strtol(argv[5], nullptr, 10) : 10;
    long thrust = argc > 6 ? strtol(argv[6], nullptr, 10) : 0;
    if (ticks < 0 || every < 1 || thrust < 0 || thrust > 128) {
        fprintf(stderr, "zxphysics: TICKS >= 0, EVERY >= 1, THRUST 0 .. 128\n");
        return 2;
    }
    if (!SandboxOpenWorld("zxphysics", argv[1], argv[2])) return 1;
    printf("field %s: %s, grid %d x %d, %d obstacles\n", argv[2], CurrentField->secondLine, CurrentField->gridWidth,
           CurrentField->gridDepth, CurrentField->obstacleCount);
    GameObject* skate = CreateObject(nullptr);
    if (!skate || !PlaceSkate(skate, argv[3])) return 1;
    ShipState* state = static_cast<ShipState*>(skate->state);
    printf("skate %s: %s, friction %.4f\n", argv[3], state->skate.name, SandboxUnits(state->skate.Friction));
    printf("%6s %9s %9s %9s %8s %8s %7s %7s %7s %7s %7s %7s %4s\n", "tick", "x", "y", "z", "height", "speed", "up.x",
           "up.y", "up.z", "fwd.x", "fwd.y", "fwd.z", "flip");
    VECTOR position = {skate->transform.w[3], skate->transform.w[7], skate->transform.w[11]};
    for (long t = 0; t <= ticks; ++t) {
        if (t % every == 0 || t == ticks) {
            const int32_t* r = skate->transform.w;
            int32_t ground = GroundHeight(position.x, position.y, nullptr);
            printf("%6ld %9.2f %9.2f %9.2f %8.3f %8.4f %7.4f %7.4f %7.4f %7.4f %7.4f %7.4f %4u\n", t,
                   SandboxUnits(position.x), SandboxUnits(position.y), SandboxUnits(position.z), SandboxUnits(WrapSub(ground, position.z)),
                   SandboxUnits(VectorLength(&state->velocity)), SandboxUnits(r[1]), SandboxUnits(r[5]), SandboxUnits(r[9]), SandboxUnits(-r[2]),
                   SandboxUnits(-r[6]), SandboxUnits(-r[10]), state->upsideDown);
        }
        if (t == ticks) break;
        // Forward thrust along the skate's -z, as the stick gives it.
        VECTOR local = {0, 0, WrapNeg(FixedMul(static_cast<int32_t>(thrust << 16), state->skate.ThrustFactor))};
        VECTOR world;
        VectorRotate(&local, &world, &skate->transform);
        state->velocity = {WrapAdd(state->velocity.x, world.x), WrapAdd(state->velocity.y, world.y),
                           WrapAdd(state->velocity.z, world.z)};
        VECTOR next;
        HoverPhysicsStep(skate, &position, &next);
        position = next;
        MATRIX_set_translation_v(&skate->transform, &position);
    }
    free(state->skate.description);
    free(state);
    skate->state = nullptr;
    DestroyObject(skate);
    SandboxCloseWorld();
    return 0;
}
