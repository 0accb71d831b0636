// The heads-up display's font, its translate tables, single colours and the
// screen primitives' ramps, all looked up in the game palette.
#include <cstdlib>
#include <cstring>

#include "engine/fileload.h"
#include "engine/pspace.h"
#include "engine/screen_prims.h"
#include "match/game_path.h"
#include "match/hud.h"
#include "match/keyboard.h"

// Loads the display's font and turns fixed RGB values into palette indices, so that the drawing
// code works with ready bytes. InitHudColours drives it all: it drops the earlier font, tries to
// load a new one, then fills the tables, single colours and ramps whether or not the font arrived.
// The indices fit the palette in force at the time of the call. The font's file buffer stays
// allocated while HudFont is in use, and FreeHudFont resets the two together.
Font HudFont = {nullptr, 0, 0, 0};
uint8_t HudOrange[HUD_TABLE_ENTRIES];
uint8_t HudGrey[HUD_TABLE_ENTRIES];
uint8_t HudLightGreen[HUD_TABLE_ENTRIES];
uint8_t HudDarkGreen[HUD_TABLE_ENTRIES];
uint8_t HudBlue[HUD_TABLE_ENTRIES];
uint8_t HudRed[HUD_TABLE_ENTRIES];
uint8_t HudWhite = 0;
uint8_t HudRadarRed = 0;
uint8_t HudDarkRed = 0;
uint8_t HudGreen = 0;
uint8_t HudRadarBlue = 0;
uint8_t HudRamps[4][HUD_RAMP_ENTRIES];

namespace {
struct Rgb {
    int32_t r, g, b;
};
struct TableColours {
    uint8_t* table;
    Rgb shades[7];
};
// Shades go in order to entries 1 to 7. HudLightGreen grows paler along the row while the others
// darken; a shade given twice makes two neighbouring entries alike.
const TableColours TABLES[] = {
    {HudOrange, {{255, 124, 0}, {255, 124, 0}, {255, 104, 0}, {255, 104, 0}, {255, 84, 0}, {255, 84, 0}, {255, 68, 0}}},
    {HudGrey,
     {{236, 236, 236}, {208, 208, 208}, {180, 180, 180}, {156, 156, 156}, {128, 128, 128}, {100, 100, 100}, {76, 76, 76}}},
    {HudLightGreen,
     {{96, 255, 96}, {116, 255, 116}, {140, 255, 140}, {164, 255, 164}, {184, 255, 184}, {208, 255, 208}, {232, 255, 232}}},
    {HudDarkGreen, {{40, 80, 40}, {35, 70, 35}, {25, 50, 25}, {20, 40, 20}, {15, 30, 15}, {10, 20, 10}, {5, 10, 5}}},
    {HudBlue, {{80, 80, 255}, {80, 80, 255}, {0, 0, 255}, {0, 0, 255}, {0, 0, 196}, {0, 0, 196}, {0, 0, 140}}},
    {HudRed, {{220, 0, 0}, {192, 0, 0}, {164, 0, 0}, {140, 0, 0}, {112, 0, 0}, {88, 0, 0}, {60, 0, 0}}},
};
const Rgb YELLOW_RAMP[HUD_RAMP_ENTRIES] = {{255, 255, 160}, {255, 255, 120}, {255, 255, 80}, {255, 255, 40},
                                          {255, 255, 0},   {255, 250, 0},   {255, 240, 0},  {255, 230, 0}};

uint8_t Nearest(const Rgb& c) { return static_cast<uint8_t>(NearestPaletteColour(c.r, c.g, c.b)); }

// Owns the file buffer passed to FontLoad; null while no font is loaded, so freeing it again does
// nothing.
uint8_t* HudFontImage = nullptr;

bool LoadHudFont() {
    char* path = HostGamePath("material\\crater.fon");
    if (!path) return false;
    int32_t size = FILE_size(path);
    uint8_t* image = size > 0 ? static_cast<uint8_t*>(malloc(static_cast<size_t>(size))) : nullptr;
    // A missing or empty file leaves image null, which stops the chain before either load is
    // tried.
    bool ok = image && FILE_load(path, image, static_cast<uint32_t>(size)) &&
              FontLoad(&HudFont, image, static_cast<uint32_t>(size));
    free(path);
    if (!ok) {
        free(image);
        // Resetting the whole record drops anything a failed load put there, and the null image is
        // what the text panels test.
        HudFont = Font{nullptr, 0, 0, 0};
        return false;
    }
    HudFontImage = image;
    return true;
}
}  // namespace

void FreeHudFont() {
    free(HudFontImage);
    HudFontImage = nullptr;
    HudFont = Font{nullptr, 0, 0, 0};
}

int32_t InitHudColours() {
    FreeHudFont();
    bool font = LoadHudFont();
    for (const TableColours& t : TABLES) {
        memset(t.table, 255, HUD_TABLE_ENTRIES);
        for (int i = 0; i < 7; ++i) t.table[i + 1] = Nearest(t.shades[i]);
    }
    HudWhite = Nearest({255, 255, 255});
    HudRadarRed = Nearest({255, 0, 0});
    HudDarkRed = Nearest({220, 0, 0});
    HudGreen = Nearest({0, 156, 0});
    HudRadarBlue = Nearest({0, 0, 255});
    for (int i = 0; i < HUD_RAMP_ENTRIES; ++i) {
        // v falls from 160 to 20 in steps of 20. At i = 3 it is 100, giving (255, 100, 100), (100,
        // 100, 100) and (100, 100, 255) for the first three ramps.
        int32_t v = 160 - 20 * i;
        HudRamps[0][i] = Nearest({255, v, v});
        HudRamps[1][i] = Nearest({v, v, v});
        HudRamps[2][i] = Nearest({v, v, 255});
        HudRamps[3][i] = Nearest(YELLOW_RAMP[i]);
    }
    // Ramps are built again from the game palette when first needed.
    for (uint8_t*& ramp : ShadeRamp) ramp = nullptr;
    ClearKeyFlags();
    return font ? 1 : 0;
}
