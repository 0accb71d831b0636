// The view layout: full screen or the reduced view, the heads-up display on
// or off, cockpit or outside camera; the 3D view's size, the game camera's
// pane and the eight heads-up panes of each layout.
#include "engine/display.h"
#include "engine/window.h"
#include "match/game_object.h"
#include "match/skate_links.h"
#include "match/world.h"

uint16_t ViewMode = 0;
uint16_t HudOn = 1;
uint16_t OutsideView = 0;
uint16_t OutsideViewReturn = 0;

bool MakeHudPanes(const int32_t corners[HUD_PANES][4]);

namespace {
// Corners of the eight panes, in HudPaneIndex order, per layout.
const int32_t FULL_HUD[HUD_PANES][4] = {
    {90, 131, 93, 134},   {103, 131, 106, 134}, {222, 161, 244, 191}, {0, 0, 320, 200},
    {170, 159, 209, 194}, {110, 4, 220, 12},    {137, 19, 183, 28},   {95, 161, 150, 193},
};
const int32_t REDUCED_HUD[HUD_PANES][4] = {
    {72, 105, 75, 108},   {82, 105, 85, 108}, {169, 130, 186, 156}, {0, 0, 256, 130},
    {125, 128, 157, 158}, {80, 1, 180, 10},   {105, 10, 149, 21},   {71, 131, 114, 156},
};
const int32_t REDUCED_PLAIN[HUD_PANES][4] = {
    {72, 105, 75, 108}, {82, 105, 85, 108}, {0, 0, 256, 160}, {0, 0, 256, 160},
    {0, 0, 256, 160},   {0, 0, 256, 160},   {0, 0, 256, 160}, {0, 0, 256, 160},
};
const int32_t FULL_PLAIN[HUD_PANES][4] = {
    {90, 131, 93, 134}, {103, 131, 106, 134}, {0, 0, 320, 200}, {0, 0, 320, 200},
    {0, 0, 320, 200},   {0, 0, 320, 200},     {0, 0, 320, 200}, {0, 0, 320, 200},
};
}  // namespace

void SetViewLayout(uint16_t mode, uint16_t hud, uint16_t outside) {
    ViewMode = mode;
    HudOn = hud;
    OutsideView = outside;
    for (int i = 0; i < 2; ++i) {
        DDClear(0);
        DDFlip();
    }
    bool withHud = hud && !outside;
    ViewWidth = mode == 1 ? 256 : SCREEN_WIDTH;
    ViewHeight = mode == 1 ? (withHud ? 130 : 160) : SCREEN_HEIGHT;
    if (GameCameraObject) SetGameCameraPane(GameCameraObject->camera, ViewWidth, ViewHeight);
    if (!ScreenWindow) return;
    if (mode == 1) MakeHudPanes(withHud ? REDUCED_HUD : REDUCED_PLAIN);
    else MakeHudPanes(withHud ? FULL_HUD : FULL_PLAIN);
}
