#include "tools/writers/palette_writer.h"

#include <vector>

static uint32_t Distance2(uint16_t a, uint16_t b)
{
    int32_t dr = int32_t((a >> 10) & 31) - int32_t((b >> 10) & 31);
    int32_t dg = int32_t((a >> 5) & 31) - int32_t((b >> 5) & 31);
    int32_t db = int32_t(a & 31) - int32_t(b & 31);
    return uint32_t(dr * dr + dg * dg + db * db);
}

void ComputeInverse(const uint16_t colours[PPL_COLOURS], const uint8_t used[PPL_COLOURS],
                    uint8_t inverse[PPL_INVERSE])
{
    for (uint32_t v = 0; v < PPL_INVERSE; ++v) {
        uint32_t best = UINT32_MAX;
        uint8_t index = 0;
        for (uint32_t i = 0; i < PPL_COLOURS; ++i) {
            if (!used[i]) continue;
            uint32_t d = Distance2(uint16_t(v), colours[i] & 0x7FFF);
            if (d < best) {
                best = d;
                index = uint8_t(i);
            }
        }
        inverse[v] = index;
    }
}

Bytes WritePpl(const uint16_t colours[PPL_COLOURS], const uint8_t used[PPL_COLOURS])
{
    Bytes out(PPL_INVERSE);
    ComputeInverse(colours, used, out.data());
    for (uint32_t i = 0; i < PPL_COLOURS; ++i) PutLe16(&out, colours[i]);
    out.insert(out.end(), used, used + PPL_COLOURS);
    return out;
}

// The font tables, single colours and primitive ramps of the heads-up display.
const Rgb8 HudWantedColours[] = {
    // orange
    {255, 124, 0}, {255, 104, 0}, {255, 84, 0}, {255, 68, 0},
    // grey
    {236, 236, 236}, {208, 208, 208}, {180, 180, 180}, {156, 156, 156}, {128, 128, 128}, {100, 100, 100},
    {76, 76, 76},
    // light green
    {96, 255, 96}, {116, 255, 116}, {140, 255, 140}, {164, 255, 164}, {184, 255, 184}, {208, 255, 208},
    {232, 255, 232},
    // dark green
    {40, 80, 40}, {35, 70, 35}, {25, 50, 25}, {20, 40, 20}, {15, 30, 15}, {10, 20, 10}, {5, 10, 5},
    // blue
    {80, 80, 255}, {0, 0, 255}, {0, 0, 196}, {0, 0, 140},
    // red
    {220, 0, 0}, {192, 0, 0}, {164, 0, 0}, {140, 0, 0}, {112, 0, 0}, {88, 0, 0}, {60, 0, 0},
    // single colours
    {255, 255, 255}, {255, 0, 0}, {0, 156, 0},
    // primitive ramps: pink, grey, blue, yellow
    {255, 160, 160}, {255, 140, 140}, {255, 120, 120}, {255, 100, 100}, {255, 80, 80}, {255, 60, 60},
    {255, 40, 40}, {255, 20, 20},
    {160, 160, 160}, {140, 140, 140}, {120, 120, 120}, {80, 80, 80}, {60, 60, 60}, {40, 40, 40}, {20, 20, 20},
    {160, 160, 255}, {140, 140, 255}, {120, 120, 255}, {100, 100, 255}, {60, 60, 255}, {40, 40, 255},
    {20, 20, 255},
    {255, 255, 160}, {255, 255, 120}, {255, 255, 80}, {255, 255, 40}, {255, 255, 0}, {255, 250, 0},
    {255, 240, 0}, {255, 230, 0},
};
const uint32_t HudWantedColourCount = sizeof HudWantedColours / sizeof HudWantedColours[0];

// Nearest 5-bit level of an 8-bit component as the game compares them
// (the 5-bit value times 8).
static uint32_t Level5(uint32_t v)
{
    uint32_t l = (v + 4) / 8;
    return l > 31 ? 31 : l;
}

// Entries the heads-up display writes by number: the stars (16-31, whites
// and pale blues and yellows of several brightnesses), the energy lamps'
// ramp (38 darkest to 44 brightest green), the ball on the radar (55) and a
// bonus on the radar (121).
const FixedPaletteEntry FixedPaletteEntries[] = {
    {16, {255, 255, 255}}, {17, {232, 236, 255}}, {18, {208, 212, 240}}, {19, {184, 192, 224}},
    {20, {255, 248, 216}}, {21, {168, 176, 200}}, {22, {240, 240, 240}}, {23, {152, 168, 208}},
    {24, {224, 224, 224}}, {25, {208, 224, 255}}, {26, {255, 232, 192}}, {27, {184, 184, 184}},
    {28, {136, 152, 184}}, {29, {240, 244, 255}}, {30, {200, 208, 240}}, {31, {160, 160, 168}},
    {38, {0, 72, 0}},      {39, {0, 104, 8}},     {40, {0, 136, 16}},    {41, {32, 168, 32}},
    {42, {72, 200, 72}},   {43, {128, 232, 128}}, {44, {200, 255, 200}},
    {55, {255, 208, 0}},   {121, {255, 0, 255}},
};
const uint32_t FixedPaletteEntryCount = sizeof FixedPaletteEntries / sizeof FixedPaletteEntries[0];

void MakeCraterPalette(uint16_t colours[PPL_COLOURS])
{
    bool taken[PPL_COLOURS] = {};
    std::vector<uint16_t> chosen;
    auto level = [](const Rgb8& c) { return PplRgb555(Level5(c.r), Level5(c.g), Level5(c.b)); };
    colours[0] = 0;
    taken[0] = true;
    chosen.push_back(0);
    for (uint32_t i = 0; i < FixedPaletteEntryCount; ++i) {
        const FixedPaletteEntry& e = FixedPaletteEntries[i];
        colours[e.index] = level(e.colour);
        taken[e.index] = true;
        chosen.push_back(colours[e.index]);
    }
    // The free entries in order, filled first with the wanted colours (each
    // once), then by farthest-point choice.
    uint32_t next = 0;
    auto place = [&](uint16_t c) {
        while (next < PPL_COLOURS && taken[next]) ++next;
        if (next >= PPL_COLOURS) return;
        colours[next] = c;
        taken[next] = true;
        chosen.push_back(c);
    };
    for (uint32_t i = 0; i < HudWantedColourCount; ++i) {
        uint16_t c = level(HudWantedColours[i]);
        bool present = false;
        for (uint16_t h : chosen) present = present || h == c;
        if (!present) place(c);
    }
    // Farthest-point fill over every RGB555 colour: nearest[v] is the
    // distance from v to the closest chosen colour.
    std::vector<uint32_t> nearest(PPL_INVERSE, UINT32_MAX);
    for (uint32_t v = 0; v < PPL_INVERSE; ++v)
        for (uint16_t c : chosen) {
            uint32_t d = Distance2(uint16_t(v), c);
            if (d < nearest[v]) nearest[v] = d;
        }
    while (chosen.size() < PPL_COLOURS) {
        uint32_t pick = 0;
        for (uint32_t v = 1; v < PPL_INVERSE; ++v)
            if (nearest[v] > nearest[pick]) pick = v;
        place(uint16_t(pick));
        for (uint32_t v = 0; v < PPL_INVERSE; ++v) {
            uint32_t d = Distance2(uint16_t(v), uint16_t(pick));
            if (d < nearest[v]) nearest[v] = d;
        }
    }
}

uint8_t NearestPaletteEntry(const uint16_t colours[PPL_COLOURS], Rgb8 c)
{
    uint16_t want = PplRgb555(Level5(c.r), Level5(c.g), Level5(c.b));
    uint32_t best = UINT32_MAX;
    uint8_t index = 0;
    for (uint32_t i = 0; i < PPL_COLOURS; ++i) {
        uint32_t d = Distance2(want, colours[i] & 0x7FFF);
        if (d < best) {
            best = d;
            index = uint8_t(i);
        }
    }
    return index;
}
