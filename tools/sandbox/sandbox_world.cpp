#include "tools/sandbox/sandbox_world.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/list.h"
#include "engine/locale.h"
#include "engine/pspace.h"
#include "engine/tpl.h"
#include "match/ball.h"
#include "match/collide.h"
#include "match/field.h"
#include "match/game_object.h"
#include "match/resource_seams.h"
#include "match/session.h"
#include "match/skate_links.h"
#include "match/surface.h"
#include "match/world_refs.h"

bool SandboxOpenWorld(const char* tool, const char* dataDir, const char* fieldName) {
    std::error_code failed;
    std::filesystem::current_path(dataDir, failed);
    if (failed) {
        fprintf(stderr, "%s: no folder %s\n", tool, dataDir);
        return false;
    }
    ThePspace = PSPACE_construct(20000, 400);
    if (!ThePspace) return false;
#ifdef _WIN32
    const char* palette = "material\\crater.ppl";
#else
    const char* palette = "material/crater.ppl";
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
    if (!PSPACE_load_palette(ThePspace, palette)) {
        fprintf(stderr, "%s: no palette %s: %s\n", tool, palette, ThePspace->errorText);
        return false;
    }
    WorldLocale = LOCALE_construct(ThePspace, WORLD_LOCALE_PLACES);
    BackgroundLocale = LOCALE_construct(ThePspace, BACKGROUND_LOCALE_PLACES);
    FlatLocale = LOCALE_construct(ThePspace, FLAT_LOCALE_PLACES);
    WorldObjectList = CreateList();
    if (!WorldLocale || !BackgroundLocale || !FlatLocale || !WorldObjectList) {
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
    ListDestroy(WorldObjectList);
    WorldObjectList = nullptr;
    LOCALE_destroy(WorldLocale);
    LOCALE_destroy(BackgroundLocale);
    LOCALE_destroy(FlatLocale);
    WorldLocale = BackgroundLocale = FlatLocale = nullptr;
    // Template references the world took are never handed back; the world
    // destroys what is left before its PSPACE.
    while (ThePspace->templates) TPL_destroy(static_cast<TPL*>(ThePspace->templates->value));
    PSPACE_destroy(ThePspace);
    ThePspace = nullptr;
}

uint32_t SandboxClockMs = 0;
uint32_t SandboxClock() { return SandboxClockMs; }

bool SandboxLoadBallTemplates() {
    BallTemplate = LoadTemplateRef(".\\template\\ball.tpl");
    BallShadowTemplate = LoadTemplateRef(".\\template\\ballshad.tpl");
    BulletTemplate = LoadTemplateRef(".\\template\\bullet.tpl");
    for (int i = 0; i < 4; ++i) {
        char name[32];
        snprintf(name, sizeof name, ".\\template\\boom%d.tpl", i + 1);
        ImpactTemplates[i] = LoadTemplateRef(name);
    }
    return BallTemplate && BallShadowTemplate;
}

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
