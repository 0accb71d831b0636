// zxdrive DATADIR FIELD SKATE [EVERY]
//
// Loads FIELD (a file of DATADIR\Fields) and drives a human skate of SKATE
// (DATADIR\Skates) from start point 0 through the in-game keyboard along a
// scripted key sequence: forward from rest, a right turn under thrust, a
// coast, a slide, a jump, a boost, two shots and the ball field. Every EVERY
// ticks (default 10) it prints the skate's track; at the end the handling
// figures (top speed and the ticks to reach 90 percent of it, to turn 180
// degrees, to stop drifting), so that the skates' factors can be tuned.
// The skate's player file is not written back.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/fixed.h"
#include "engine/list.h"
#include "engine/locale.h"
#include "engine/matrix.h"
#include "engine/object.h"
#include "engine/pspace.h"
#include "engine/tpl.h"
#include "match/field.h"
#include "match/game_object.h"
#include "match/keyboard.h"
#include "match/ship_state.h"
#include "match/skate.h"
#include "match/skate_links.h"
#include "match/surface.h"
#include "match/world.h"
#include "tools/sandbox/sandbox_world.h"
#include "tools/drive/drive_script.h"

namespace {

const char* const kPlayerFile = "Player1.ply";


double ForwardHeading(const MATRIX& m)
{
    // The forward direction is minus the third column; 0 along +y, 90 along +x.
    return std::atan2(-m.w[2] / 65536.0, -m.w[6] / 65536.0) * 180.0 / 3.14159265358979;
}

void PrintKeys(char* out, size_t size)
{
    snprintf(out, size, "%s%s%s%s%s%s%s", KeyForward ? "F" : "-", KeyTurnRight ? "R" : "-",
             KeyTurnLeft ? "L" : "-", KeySlideLeft ? "<" : "-", KeySlideRight ? ">" : "-", KeyField ? "B" : "-",
             KeyReverse ? "V" : "-");
}

// Takes the skate and everything it made off the lists, without the
// destroy message, which would write its player file back.
void DropSkate(GameObject* skate)
{
    RemoveFlaggedObjects(WorldObjectList, 0xFFFFFFFFu, WorldLocale);  // bullets, effects
    ListNode* sentinel = WorldObjectList->sentinel;
    for (ListNode* n = sentinel->next; n != sentinel; n = n->next)
        if (n->data == skate) {
            ListRemoveNode(n);
            WorldObjectList->count--;
            break;
        }
    ShipState* state = static_cast<ShipState*>(skate->state);
    if (state->shadow) OBJECT_destroy(state->shadow);
    free(state->player.description);
    free(state->skate.description);
    free(state);
    if (skate->shape) OBJECT_destroy(skate->shape);
    free(skate);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 5) {
        fprintf(stderr, "usage: zxdrive DATADIR FIELD SKATE [EVERY]\n");
        return 2;
    }
    long every = argc > 4 ? strtol(argv[4], nullptr, 10) : 10;
    if (every < 1) {
        fprintf(stderr, "zxdrive: EVERY >= 1\n");
        return 2;
    }
    if (!SandboxOpenWorld("zxdrive", argv[1], argv[2])) return 1;
    VECTOR start = CurrentField->startPoints[0];
    GameObject* skate = CreateObjectArgs(
        HumanShipHandler, MakeHumanShipArgs(1, SHIP_KIND_LOCAL_HUMAN, &start, 0, kPlayerFile, argv[3]));
    if (!skate) {
        fprintf(stderr, "zxdrive: cannot make the skate %s (player %s)\n", argv[3], kPlayerFile);
        return 1;
    }
    LocalShip = skate;
    InputType = 2;  // the keyboard
    ShipState* state = static_cast<ShipState*>(skate->state);
    printf("field %s: %s; skate %s: %s, thrust %.4f reverse %.4f slide %.4f turn %.4f friction %.4f\n", argv[2],
           CurrentField->secondLine, argv[3], state->skate.name, SandboxUnits(state->skate.ThrustFactor),
           SandboxUnits(state->skate.ReverseThrustFactor), SandboxUnits(state->skate.SlideThrustFactor),
           SandboxUnits(state->skate.TurnFactor), SandboxUnits(state->skate.Friction));
    printf("%5s %7s %9s %9s %8s %7s %8s %7s %6s %5s %4s\n", "tick", "keys", "x", "y", "height", "speed",
           "heading", "energy", "field", "jump", "bst");

    const std::vector<DriveStep>& script = DefaultDriveScript();
    const uint32_t length = DriveScriptLength(script);
    std::vector<TrackPoint> track;
    for (uint32_t tick = 0; tick < length; ++tick) {
        for (const KeyChange& change : KeyChangesAt(script, tick)) {
            if (change.down)
                KeyDown(change.key, change.key, 0, 0);
            else
                KeyUp(change.key);
        }
        TicksDone = tick;
        FrameCount++;
        BroadcastMessage(WorldObjectList, MSG_TICK);
        RemoveFlaggedObjects(WorldObjectList, OBJECT_DELETE, WorldLocale);
        const MATRIX& m = skate->transform;
        track.push_back({SandboxUnits(VectorLength(&state->velocity)), ForwardHeading(m)});
        if (tick % every == 0 || tick + 1 == length) {
            char keys[16];
            PrintKeys(keys, sizeof keys);
            int32_t ground = GroundHeight(m.w[3], m.w[7], nullptr);
            printf("%5u %7s %9.2f %9.2f %8.2f %7.3f %8.2f %7d %6d %5u %4u\n", tick, keys, SandboxUnits(m.w[3]),
                   SandboxUnits(m.w[7]), SandboxUnits(WrapSub(ground, m.w[11])), track.back().speed, track.back().heading,
                   state->energy, state->ballField, state->jump, state->boost);
        }
    }
    HandlingFigures f = MeasureHandling(track);
    printf("top speed %.3f per tick (%.1f per second)\n", f.topSpeed, f.topSpeed * 60);
    printf("ticks to 90 percent of it: %d (%.2f s)\n", f.ticksToUseful, f.ticksToUseful / 60.0);
    printf("ticks to turn 180 degrees: %d (%.2f s)\n", f.ticksToHalfTurn, f.ticksToHalfTurn / 60.0);
    printf("ticks to stop drifting: %d (%.2f s)\n", f.ticksToStop, f.ticksToStop / 60.0);

    LocalShip = nullptr;
    DropSkate(skate);
    SandboxCloseWorld();
    return 0;
}
