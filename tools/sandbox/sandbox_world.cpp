#include "tools/sandbox/sandbox_world.h"

#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/list.h"
#include "engine/locale.h"
#include "engine/object.h"
#include "engine/pspace.h"
#include "engine/tpl.h"
#include "match/ball.h"
#include "match/collide.h"
#include "match/field.h"
#include "match/game_object.h"
#include "match/session.h"
#include "match/ship_state.h"
#include "match/skate.h"
#include "match/skate_links.h"
#include "match/surface.h"
#include "match/world.h"

bool SandboxOpenWorld(const char* tool, const char* dataDir, const char* fieldName) {
    std::error_code failed;
    std::filesystem::current_path(dataDir, failed);
    if (failed) {
        fprintf(stderr, "%s: no folder %s\n", tool, dataDir);
        return false;
    }
#ifndef _WIN32
    // Skates name their templates ".\Template\..."; a case-sensitive host
    // needs that spelling of the data set's template folder.
    std::error_code ignored;
    if (!std::filesystem::exists("Template") && std::filesystem::exists("template"))
        std::filesystem::create_directory_symlink("template", "Template", ignored);
    // Materials open "MATERIAL\NAME.EXT" as one file name here.
    for (const auto& entry : std::filesystem::directory_iterator("material", ignored)) {
        std::string name = entry.path().filename().string();
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const std::string windows = "MATERIAL\\" + name;
        if (!std::filesystem::exists(windows)) std::filesystem::create_symlink(entry.path(), windows, ignored);
    }
#endif
    // The world as a game makes it: PSPACE, palette, locales, views, panes,
    // the game's templates, materials and masks.
    if (!Init3D()) {
        fprintf(stderr, "%s: cannot make the world\n", tool);
        return false;
    }
    if (!LoadTemplates()) {
        fprintf(stderr, "%s: cannot load the game's templates\n", tool);
        return false;
    }
    WorldObjectList = CreateList();
    if (!WorldObjectList) {
        fprintf(stderr, "%s: out of memory\n", tool);
        return false;
    }
    CurrentField = LoadField(fieldName);
    if (!CurrentField) {
        fprintf(stderr, "%s: cannot load field %s\n", tool, fieldName);
        return false;
    }
    return true;
}

void SandboxCloseWorld() {
    FreeField(CurrentField);
    CurrentField = nullptr;
    ListDestroy(WorldObjectList);
    WorldObjectList = nullptr;
    // Destroy3D also takes the template references the world's objects
    // took for the game's length.
    FreeTemplates();
    Destroy3D();
}

uint32_t SandboxClockMs = 0;
uint32_t SandboxClock() { return SandboxClockMs; }

// The world's LoadTemplates holds the ball's, the bullet's and the impact's
// templates already.
bool SandboxLoadBallTemplates() { return BallTemplate && BallShadowTemplate; }

GameObject* SandboxMakeBall() {
    TheBall = CreateObject(BallHandler);
    if (!TheBall) return nullptr;
    MATRIX_set_translation(&TheBall->transform, 0, 0, WrapSub(GroundHeight(0, 0, nullptr), 18 << 16));
    TheBall->tickStart = {0, 0, TheBall->transform.w[11]};
    return TheBall;
}

void SandboxTick(uint32_t tick) {
    SandboxClockMs = tick * 1000 / 60;
    SecondsLeft = (EndClock - SandboxClockMs) / 1000;
    TicksDone = tick;
    if (TheBall && !TheBall->remote) SendObjectMessage(TheBall, MSG_ACTION);
    BroadcastMessage(WorldObjectList, MSG_TICK);
    ResolveAllCollisions();
    RemoveFlaggedObjects(WorldObjectList, OBJECT_DELETE, WorldLocale);
}

GameObject* SandboxMakeSkate(uint16_t team, uint16_t kind, int start, const char* playerFile, const char* skateFile) {
    VECTOR at = CurrentField->startPoints[start];
    return CreateObjectArgs(
        HumanShipHandler, MakeHumanShipArgs(team, kind, &at, team == 2 ? ANGLE_180 : 0, playerFile, skateFile));
}

// Takes a skate off the list without the destroy message, which would write
// its player file back into the data set.
void SandboxDropSkate(GameObject* skate) {
    ListNode* sentinel = WorldObjectList->sentinel;
    for (ListNode* n = sentinel->next; n != sentinel; n = n->next) {
        if (n->data == skate) {
            ListRemoveNode(n);
            WorldObjectList->count--;
            break;
        }
    }
    auto* state = static_cast<ShipState*>(skate->state);
    if (state->shadow) {
        LOCALE_remove_instance(WorldLocale, state->shadow->instance);
        OBJECT_destroy(state->shadow);
    }
    free(state->player.description);
    free(state->skate.description);
    free(state);
    if (skate->shape) {
        LOCALE_remove_instance(WorldLocale, skate->shape->instance);
        OBJECT_destroy(skate->shape);
    }
    free(skate);
}
