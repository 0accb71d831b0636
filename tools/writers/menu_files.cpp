#include "tools/writers/menu_files.h"

#include <cstdio>
#include <cstring>

#include "tools/writers/avi_writer.h"
#include "tools/writers/bmp_writer.h"
#include "tools/writers/font_writer.h"

namespace {

// One palette for every menu picture, so that realizing one never shifts
// the colours of another: 0-63 a night-blue ramp, 64-127 gold, 128-191
// steel grey, 192-255 ice cyan.
enum { BLUE = 0, GOLD = 64, GREY = 128, ICE = 192 };

std::vector<uint8_t> MenuPalette()
{
    std::vector<uint8_t> rgb(768);
    for (int i = 0; i < 64; ++i) {
        uint8_t* b = &rgb[3 * (BLUE + i)];
        b[0] = uint8_t(i / 4), b[1] = uint8_t(i / 2 + 4), b[2] = uint8_t(24 + i * 2);
        uint8_t* g = &rgb[3 * (GOLD + i)];
        g[0] = uint8_t(64 + i * 3), g[1] = uint8_t(32 + i * 3), g[2] = uint8_t(i);
        uint8_t* s = &rgb[3 * (GREY + i)];
        s[0] = uint8_t(i * 4), s[1] = uint8_t(i * 4), s[2] = uint8_t(8 + i * 3 + i / 2);
        uint8_t* c = &rgb[3 * (ICE + i)];
        c[0] = uint8_t(i * 3), c[1] = uint8_t(64 + i * 3), c[2] = uint8_t(96 + i * 2 + i / 2);
    }
    return rgb;
}

Picture Blank(int32_t w, int32_t h)
{
    Picture p;
    p.width = w;
    p.height = h;
    p.pixels.assign(size_t(w) * size_t(h), 0);
    p.rgb = MenuPalette();
    return p;
}

void Put(Picture* p, int32_t x, int32_t y, uint8_t c)
{
    if (x >= 0 && y >= 0 && x < p->width && y < p->height) p->pixels[size_t(y) * size_t(p->width) + size_t(x)] = c;
}

// Letters of the 5 x 7 shapes, each cell scale x scale pixels, shaded from
// ramp + top at the top to ramp + bottom at the bottom.
int32_t TextWidth(const char* text, int32_t scale)
{
    return int32_t(strlen(text)) * 6 * scale - scale;
}

void Letter(Picture* p, const char* text, int32_t x, int32_t y, int32_t scale, uint8_t ramp, int top, int bottom)
{
    for (; *text; ++text, x += 6 * scale) {
        if (*text == ' ') continue;  // a blank draws nothing
        const uint8_t* rows = HudGlyphShape(*text);
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 5; ++c) {
                if (!(rows[r] & (0x10 >> c))) continue;
                for (int32_t dy = 0; dy < scale; ++dy) {
                    const int32_t py = r * scale + dy;
                    const uint8_t shade = uint8_t(ramp + top + (bottom - top) * py / (7 * scale));
                    for (int32_t dx = 0; dx < scale; ++dx) Put(p, x + c * scale + dx, y + py, shade);
                }
            }
    }
}

// Lettering with a dark drop shadow below and to the right.
void Lettering(Picture* p, const char* text, int32_t x, int32_t y, int32_t scale, uint8_t ramp, int top, int bottom)
{
    const int32_t off = scale / 3 + 1;
    Letter(p, text, x + off, y + off, scale, BLUE, 2, 2);
    Letter(p, text, x, y, scale, ramp, top, bottom);
}

}  // namespace

Picture MakeTitlePicture()
{
    Picture p = Blank(600, 300);
    for (int32_t y = 0; y < 300; ++y)
        for (int32_t x = 0; x < 600; ++x) {
            // Night sky fading to the arena's ice, with a faint grid of
            // ice lines in the lower part.
            uint8_t c = uint8_t(BLUE + 4 + y * 40 / 300);
            if (y > 200 && ((x + (y - 200) * 3) % 60 == 0 || (y - 200) % 25 == 0)) c = uint8_t(ICE + 10 + (y - 200) / 5);
            p.pixels[size_t(y) * 600 + size_t(x)] = c;
        }
    // A ball with a highlight above the lettering.
    for (int32_t y = -18; y <= 18; ++y)
        for (int32_t x = -18; x <= 18; ++x)
            if (x * x + y * y <= 18 * 18) Put(&p, 480 + x, 40 + y, uint8_t(GREY + 63 - ((x + 8) * (x + 8) + (y + 8) * (y + 8)) / 20));
    const char* title = "ZINTRIX";
    Lettering(&p, title, (600 - TextWidth(title, 12)) / 2, 70, 12, GOLD, 63, 10);
    const char* sub = "HOVER SKATE BALL";
    Lettering(&p, sub, (600 - TextWidth(sub, 4)) / 2, 180, 4, ICE, 63, 30);
    return p;
}

Picture MakeButtonPicture(const char* stem, bool pressed)
{
    const char* caption = !strcmp(stem, "sing") ? "SINGLE" : !strcmp(stem, "net") ? "NETWORK" : !strcmp(stem, "setup") ? "SETUP" : "QUIT";
    Picture p = Blank(110, 40);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 110; ++x) {
            // A steel face, lit from the top left; pressed, the bevel turns
            // round and the face darkens.
            uint8_t c = uint8_t(GREY + (pressed ? 10 : 22) + (pressed ? y / 4 : (39 - y) / 4));
            const int32_t edge = x < 3 || y < 3 ? 1 : (x > 106 || y > 36 ? 2 : 0);
            if (edge == 1) c = pressed ? uint8_t(GREY + 6) : uint8_t(GREY + 60);
            if (edge == 2) c = pressed ? uint8_t(GREY + 56) : uint8_t(GREY + 8);
            if (x == 0 || y == 0 || x == 109 || y == 39) c = BLUE;
            p.pixels[size_t(y) * 110 + size_t(x)] = c;
        }
    const int32_t shift = pressed ? 2 : 0;
    Lettering(&p, caption, (110 - TextWidth(caption, 2)) / 2 + shift, 13 + shift, 2, pressed ? ICE : GOLD, 63, 24);
    return p;
}

std::vector<Picture> MakeIntroFrames()
{
    // 30 frames at 10 a second: the lettering slides in from the left while
    // a ball crosses the ice, then holds.
    std::vector<Picture> frames;
    const char* title = "ZINTRIX";
    const int32_t width = TextWidth(title, 6), home = (320 - width) / 2;
    for (int f = 0; f < 30; ++f) {
        Picture p = Blank(320, 200);
        for (int32_t y = 0; y < 200; ++y)
            for (int32_t x = 0; x < 320; ++x) {
                uint8_t c = uint8_t(BLUE + 2 + y * 30 / 200);
                if (y > 130 && ((x + (y - 130) * 2 + f * 4) % 40 == 0)) c = uint8_t(ICE + 20);
                p.pixels[size_t(y) * 320 + size_t(x)] = c;
            }
        const int32_t x = f < 15 ? -width + (home + width) * f / 15 : home;
        Lettering(&p, title, x, 60, 6, GOLD, 63, 10);
        const int32_t bx = 20 + f * 10, by = 160 - (f % 10) * (10 - f % 10);
        for (int32_t dy = -6; dy <= 6; ++dy)
            for (int32_t dx = -6; dx <= 6; ++dx)
                if (dx * dx + dy * dy <= 36) Put(&p, bx + dx, by + dy, uint8_t(GREY + 60 - (dx + dy + 12) * 2));
        frames.push_back(p);
    }
    return frames;
}

bool WriteMenuFiles(const std::string& outDir)
{
    BmpOptions o;
    std::vector<std::pair<std::string, Bytes>> files;
    files.push_back({"zintword.bmp", WriteBmp(MakeTitlePicture(), o)});
    for (const char* stem : {"sing", "net", "setup", "quit"})
        for (int state = 1; state <= 2; ++state)
            files.push_back({std::string(stem) + char('0' + state) + ".bmp", WriteBmp(MakeButtonPicture(stem, state == 2), o)});
    files.push_back({"avi/zintw2.avi", WriteAvi(MakeIntroFrames(), 10, 32)});
    for (const auto& f : files) {
        const std::string path = outDir + "/" + f.first;
        if (!WriteFileBytes(path.c_str(), f.second)) {
            fprintf(stderr, "zxdata: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}
