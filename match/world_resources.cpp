// The game's own templates, the three world materials and the screen masks:
// loaded once per game by LoadTemplates, given back by FreeTemplates.
#include <cstdio>
#include <cstdlib>

#include "engine/log.h"
#include "engine/material.h"
#include "engine/pspace.h"
#include "engine/tpl.h"
#include "match/mask_file.h"
#include "match/world.h"

// In the order they are loaded; the ball is held twice.
const char* const GameTemplateNames[GAME_TEMPLATES] = {
    "template\\ballshad.tpl", "template\\goalred.tpl", "template\\goalblue.tpl", "template\\redShip.tpl",
    "template\\blueShip.tpl", "template\\redfield.tpl", "template\\blufield.tpl", "template\\fldlines.tpl",
    "template\\ball.tpl",     "template\\ball.tpl",     "template\\boom1.tpl",   "template\\boom2.tpl",
    "template\\boom3.tpl",    "template\\boom4.tpl",    "template\\bullet.tpl",
};
TPL* GameTemplates[GAME_TEMPLATES] = {};
TPL* BallTemplate = nullptr;
TPL* BallShadowTemplate = nullptr;
TPL* BulletTemplate = nullptr;
TPL* ImpactTemplates[4] = {nullptr, nullptr, nullptr, nullptr};

MATERIAL* HalfWhiteMaterial = nullptr;
MATERIAL* RedWipeMaterial = nullptr;
MATERIAL* BlueWipeMaterial = nullptr;

ScreenMask CockpitMask = {nullptr, 0};
ScreenMask CockpitMask2 = {nullptr, 0};
ScreenMask LightMasks[LIGHT_MASKS] = {};

void FreeHudPanes();

namespace {
// The field templates' own first materials while the wipes stand in them.
struct WipeSlot {
    TPL* tpl;
    MATERIAL* own;
};
WipeSlot RedWipeSlot = {nullptr, nullptr};
WipeSlot BlueWipeSlot = {nullptr, nullptr};

bool LoadMaterial(MATERIAL** out, const char* name, const char* logName) {
    *out = ThePspace ? MATERIAL_load(ThePspace, name) : nullptr;
    if (*out) return true;
    LogMessage("Failed material load %s\n", logName);
    return false;
}

void PutWipe(WipeSlot* slot, TPL* tpl, MATERIAL* wipe) {
    if (!tpl || tpl->materialCount < 1 || !tpl->materials) return;
    slot->tpl = tpl;
    slot->own = tpl->materials[0].material;
    tpl->materials[0].material = wipe;
}

void TakeWipeBack(WipeSlot* slot) {
    if (slot->tpl) slot->tpl->materials[0].material = slot->own;
    *slot = WipeSlot{nullptr, nullptr};
}

bool LoadScreenMask(ScreenMask* mask, const char* name, const char* logName) {
    mask->bytes = LoadMask(name, &mask->length);
    if (mask->bytes) return true;
    LogMessage("Failed mask load %s\n", logName);
    return false;
}

void FreeScreenMask(ScreenMask* mask) {
    free(mask->bytes);
    *mask = ScreenMask{nullptr, 0};
}
// The materials and masks a LoadTemplates took, released.
void FreeGameResources() {
    // Each template gets back the material it took itself, so that it
    // releases only that one when it goes.
    TakeWipeBack(&RedWipeSlot);
    TakeWipeBack(&BlueWipeSlot);
    MATERIAL_release(RedWipeMaterial);
    MATERIAL_release(BlueWipeMaterial);
    MATERIAL_release(HalfWhiteMaterial);
    RedWipeMaterial = BlueWipeMaterial = HalfWhiteMaterial = nullptr;
    FreeScreenMask(&CockpitMask);
    FreeScreenMask(&CockpitMask2);
    for (ScreenMask& mask : LightMasks) FreeScreenMask(&mask);
}
}  // namespace

int16_t LoadTemplates() {
    // A second call without FreeTemplates between replaces what the first
    // loaded instead of losing it.
    FreeGameResources();
    for (int i = 0; i < GAME_TEMPLATES; ++i) {
        GameTemplates[i] = LoadTemplateRef(GameTemplateNames[i]);
        if (!GameTemplates[i]) return 0;
    }
    BallShadowTemplate = GameTemplates[TPL_BALL_SHADOW];
    BallTemplate = GameTemplates[TPL_BALL];
    BulletTemplate = GameTemplates[TPL_BULLET];
    for (int i = 0; i < 4; ++i) ImpactTemplates[i] = GameTemplates[TPL_BOOM1 + i];

    if (!LoadMaterial(&HalfWhiteMaterial, "material\\halfwhte.lbm", "halfwhite.lbm")) return 0;
    if (!LoadMaterial(&RedWipeMaterial, "material\\redwipe1.lbm", "redwipe1.lbm")) return 0;
    if (!LoadMaterial(&BlueWipeMaterial, "material\\bluwipe1.lbm", "bluwipe1.lbm")) return 0;
    PutWipe(&RedWipeSlot, GameTemplates[TPL_RED_FIELD], RedWipeMaterial);
    PutWipe(&BlueWipeSlot, GameTemplates[TPL_BLUE_FIELD], BlueWipeMaterial);
    ResetBrightness();

    if (!LoadScreenMask(&CockpitMask, "masks\\cockpit.msk", "cockpit.msk")) return 0;
    if (!LoadScreenMask(&CockpitMask2, "masks\\cockpit2.msk", "cockpit2.msk")) return 0;
    for (int i = 0; i < LIGHT_MASKS; ++i) {
        char name[32];
        snprintf(name, sizeof name, "masks\\light%d.msk", LIGHT_MASKS - i);
        if (!LoadScreenMask(&LightMasks[i], name, name)) return 0;
    }
    return 1;
}

void FreeTemplates() {
    FreeGameResources();
    FreeHudPanes();
}

void ForgetGameTemplates() {
    for (TPL*& tpl : GameTemplates) tpl = nullptr;
    BallTemplate = BallShadowTemplate = BulletTemplate = nullptr;
    for (TPL*& tpl : ImpactTemplates) tpl = nullptr;
}
