/*
 * Draws the menu, dialog and list pictures pixel by pixel as 8-bit palette images and encodes them
 * as BMP files and one AVI. A picture starts from Blank or IconBlank, which fix its size and
 * palette, and is then filled with palette indices, so shading means stepping along a ramp of that
 * palette. Menu and button pictures share one palette, while icons use another in which index 0
 * stands for "outside the figure"; MakeIconMask depends on that. The two Write functions encode
 * their whole set in memory before saving the first file, whereas MakeSkateIconFiles hands the
 * encoded bytes back to its caller.
 */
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

// Each pass sets the same step of all four ramps. The slopes are chosen against the byte range: at
// step 63 gold's red is 64 + 189 = 253, so a steeper ramp would wrap round to dark.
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

// Pixels start at index 0, the darkest blue. Neither size may be negative, since both are
// converted to size_t before the multiplication.
Picture Blank(int32_t w, int32_t h)
{
    Picture p;
    p.width = w;
    p.height = h;
    p.pixels.assign(size_t(w) * size_t(h), 0);
    p.rgb = MenuPalette();
    return p;
}

// Clips silently at all four edges. Lettering depends on this: the intro title starts wholly left
// of the picture, and a long caption may run over the sides.
void Put(Picture* p, int32_t x, int32_t y, uint8_t c)
{
    if (x >= 0 && y >= 0 && x < p->width && y < p->height) p->pixels[size_t(y) * size_t(p->width) + size_t(x)] = c;
}

// Letters of the 5 x 7 shapes, each cell scale x scale pixels, shaded from
// ramp + top at the top to ramp + bottom at the bottom.
int32_t TextWidth(const char* text, int32_t scale)
{
    // A letter takes five columns plus one of spacing, and the last spacing is dropped: "ZINTRIX"
    // at scale 12 is 7 * 72 - 12 = 492 pixels. An empty text gives -scale.
    return int32_t(strlen(text)) * 6 * scale - scale;
}

void Letter(Picture* p, const char* text, int32_t x, int32_t y, int32_t scale, uint8_t ramp, int top, int bottom)
{
    // The advance sits in the loop header, so a blank skipped by the continue still moves the pen
    // on.
    for (; *text; ++text, x += 6 * scale) {
        if (*text == ' ') continue;  // a blank draws nothing
        const uint8_t* rows = HudGlyphShape(*text);
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 5; ++c) {
                // A row's bit 0x10 is its leftmost column and bit 0x01 its rightmost.
                if (!(rows[r] & (0x10 >> c))) continue;
                for (int32_t dy = 0; dy < scale; ++dy) {
                    const int32_t py = r * scale + dy;
                    // The shade follows the pixel row, not the cell, so large letters grade
                    // smoothly. From 63 to 10 at scale 12, row 0 gets 63 and the last row, 83,
                    // gets 63 - 52 = 11.
                    const uint8_t shade = uint8_t(ramp + top + (bottom - top) * py / (7 * scale));
                    for (int32_t dx = 0; dx < scale; ++dx) Put(p, x + c * scale + dx, y + py, shade);
                }
            }
    }
}

// Lettering with a dark drop shadow below and to the right.
void Lettering(Picture* p, const char* text, int32_t x, int32_t y, int32_t scale, uint8_t ramp, int top, int bottom)
{
    // The shadow's distance grows with the lettering: 1 pixel at scale 2, 5 at scale 12.
    const int32_t off = scale / 3 + 1;
    // The shadow must go first, so that the letters cover it where the two overlap. Equal top and
    // bottom shades make it flat.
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
            // The slanted lines move 3 pixels left with each row down and are 60 apart; the level
            // ones fall on rows 225, 250 and 275.
            if (y > 200 && ((x + (y - 200) * 3) % 60 == 0 || (y - 200) % 25 == 0)) c = uint8_t(ICE + 10 + (y - 200) / 5);
            p.pixels[size_t(y) * 600 + size_t(x)] = c;
        }
    // A ball with a highlight above the lettering.
    for (int32_t y = -18; y <= 18; ++y)
        for (int32_t x = -18; x <= 18; ++x)
            if (x * x + y * y <= 18 * 18) Put(&p, 480 + x, 40 + y, uint8_t(GREY + 63 - ((x + 8) * (x + 8) + (y + 8) * (y + 8)) / 20));
    const char* title = "ZINTRIX";
    // Centred by its measured width: (600 - 492) / 2 puts the title at x = 54. It is 84 rows high
    // and ends at row 153, above the line at 180.
    Lettering(&p, title, (600 - TextWidth(title, 12)) / 2, 70, 12, GOLD, 63, 10);
    const char* sub = "HOVER SKATE BALL";
    Lettering(&p, sub, (600 - TextWidth(sub, 4)) / 2, 180, 4, ICE, 63, 30);
    return p;
}

Picture MakeButtonPicture(const char* stem, bool pressed)
{
    // A stem that matches none of the three tests gets the "QUIT" caption, so a misspelt one goes
    // unnoticed.
    const char* caption = !strcmp(stem, "sing") ? "SINGLE" : !strcmp(stem, "net") ? "NETWORK" : !strcmp(stem, "setup") ? "SETUP" : "QUIT";
    Picture p = Blank(110, 40);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 110; ++x) {
            // A steel face, lit from the top left; pressed, the bevel turns
            // round and the face darkens.
            uint8_t c = uint8_t(GREY + (pressed ? 10 : 22) + (pressed ? y / 4 : (39 - y) / 4));
            // Left and top are tested first and so win the two corners they share with the bottom
            // and right edges.
            const int32_t edge = x < 3 || y < 3 ? 1 : (x > 106 || y > 36 ? 2 : 0);
            if (edge == 1) c = pressed ? uint8_t(GREY + 6) : uint8_t(GREY + 60);
            if (edge == 2) c = pressed ? uint8_t(GREY + 56) : uint8_t(GREY + 8);
            // Comes last so that the outline replaces the outermost pixel of the bevel, leaving
            // two of its three pixels visible.
            if (x == 0 || y == 0 || x == 109 || y == 39) c = BLUE;
            p.pixels[size_t(y) * 110 + size_t(x)] = c;
        }
    // A pressed caption moves 2 pixels right and down, along with the turned bevel.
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
    // The width is 246 and home is 37, the centred position.
    const int32_t width = TextWidth(title, 6), home = (320 - width) / 2;
    for (int f = 0; f < 30; ++f) {
        Picture p = Blank(320, 200);
        for (int32_t y = 0; y < 200; ++y)
            for (int32_t x = 0; x < 320; ++x) {
                uint8_t c = uint8_t(BLUE + 2 + y * 30 / 200);
                // The lines drift 4 pixels left a frame; being 40 apart, they repeat after ten
                // frames.
                if (y > 130 && ((x + (y - 130) * 2 + f * 4) % 40 == 0)) c = uint8_t(ICE + 20);
                p.pixels[size_t(y) * 320 + size_t(x)] = c;
            }
        // Frame 0 starts at -246, just out of sight; frame 14 reaches 18 and frame 15 rests at 37.
        // Adding home to the width makes the slide end there without a jump.
        const int32_t x = f < 15 ? -width + (home + width) * f / 15 : home;
        Lettering(&p, title, x, 60, 6, GOLD, 63, 10);
        // The ball hops three times, once in ten frames: the product is 0 on landing (y = 160) and
        // peaks at 5 * 5 = 25 (y = 135). At frame 29 its centre is at x = 310, still wholly
        // inside.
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
    // State 1 is the raised picture and 2 the pressed one; the digit becomes part of the name, as
    // in "sing1.bmp".
    for (const char* stem : {"sing", "net", "setup", "quit"})
        for (int state = 1; state <= 2; ++state)
            files.push_back({std::string(stem) + char('0' + state) + ".bmp", WriteBmp(MakeButtonPicture(stem, state == 2), o)});
    files.push_back({"avi/zintw2.avi", WriteAvi(MakeIntroFrames(), 10, 32)});
    for (const auto& f : files) {
        const std::string path = outDir + "/" + f.first;
        // The first failure ends the run, and files already written stay on disk.
        if (!WriteFileBytes(path.c_str(), f.second)) {
            fprintf(stderr, "zxdata: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

namespace {

// The icons' palette: 0 black (so that an icon ORed onto the list shows
// only its figure), 1-63 a red ramp, 64-127 a blue ramp, 128-191 steel
// grey, 192-255 gold.
enum { ICON_RED = 1, ICON_BLUE = 64, ICON_GREY = 128, ICON_GOLD = 192 };

Picture IconBlank()
{
    Picture p;
    p.width = 16;
    p.height = 16;
    p.pixels.assign(256, 0);
    p.rgb.assign(768, 0);
    // Starts at 1 to leave entry 0 black. ICON_RED is 1, so the index works out as i itself and
    // ICON_RED + k is step k + 1, unlike the other ramps.
    for (int i = 1; i < 64; ++i) {
        uint8_t* r = &p.rgb[3 * (ICON_RED + i - 1)];
        r[0] = uint8_t(70 + i * 3), r[1] = uint8_t(i / 2), r[2] = uint8_t(i / 2);
    }
    for (int i = 0; i < 64; ++i) {
        uint8_t* b = &p.rgb[3 * (ICON_BLUE + i)];
        b[0] = uint8_t(i / 2), b[1] = uint8_t(20 + i * 2), b[2] = uint8_t(70 + i * 3);
        uint8_t* g = &p.rgb[3 * (ICON_GREY + i)];
        g[0] = g[1] = uint8_t(40 + i * 3), g[2] = uint8_t(48 + i * 3);
        uint8_t* o = &p.rgb[3 * (ICON_GOLD + i)];
        o[0] = uint8_t(90 + i * 2 + i / 2), o[1] = uint8_t(60 + i * 2), o[2] = uint8_t(i / 2);
    }
    return p;
}

// Takes the squared radius, which allows sizes between whole radii: 9 gives radius 3, and 2 gives
// a 3 x 3 block.
void Disc(Picture* p, int32_t cx, int32_t cy, int32_t r2, uint8_t c)
{
    for (int32_t y = 0; y < p->height; ++y)
        for (int32_t x = 0; x < p->width; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r2) Put(p, x, y, c);
}

// Both corners are included, so equal coordinates draw one row or column and reversed ones draw
// nothing.
void Box(Picture* p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t c)
{
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) Put(p, x, y, c);
}

}  // namespace

Picture MakePlayerIcon(int kind)
{
    Picture p = IconBlank();
    if (kind == 3) {
        // A computer: a grey head with two lit eyes and an aerial.
        Box(&p, 3, 4, 12, 13, uint8_t(ICON_GREY + 40));
        // Laid over the previous box one pixel smaller on each side, which leaves a lighter rim.
        Box(&p, 4, 5, 11, 12, uint8_t(ICON_GREY + 24));
        Box(&p, 5, 7, 6, 8, uint8_t(ICON_RED + 60));
        Box(&p, 9, 7, 10, 8, uint8_t(ICON_RED + 60));
        Box(&p, 6, 10, 9, 10, uint8_t(ICON_GREY + 60));
        Box(&p, 7, 1, 8, 3, uint8_t(ICON_GREY + 50));
        return p;
    }
    // A person: head and shoulders, gold for the local player, blue for a
    // remote one (who also carries a signal above).
    const uint8_t ramp = kind == 1 ? ICON_GOLD : ICON_BLUE;
    Disc(&p, 8, 5, 9, uint8_t(ramp + 56));
    for (int32_t y = 9; y < 16; ++y) {
        // The shoulders widen by a pixel on each side per row, from columns 5-10 at row 9 to 2-13
        // at row 12, and then go straight down.
        const int32_t half = y - 6 < 7 ? y - 6 : 6;  // a pixel of black either side
        Box(&p, 8 - half, y, 7 + half, y, uint8_t(ramp + 30 + y));
    }
    if (kind == 2) {
        Put(&p, 13, 1, uint8_t(ICON_BLUE + 63));
        Put(&p, 14, 2, uint8_t(ICON_BLUE + 63));
        Put(&p, 12, 2, uint8_t(ICON_BLUE + 50));
    }
    return p;
}

Picture MakeIconMask(const Picture& icon)
{
    Picture m;
    m.width = icon.width;
    m.height = icon.height;
    m.pixels.resize(icon.pixels.size());
    // Tests the index, not the colour: a figure drawn with index 0 would count as background, even
    // if that entry's colour were changed.
    for (size_t i = 0; i < icon.pixels.size(); ++i) m.pixels[i] = icon.pixels[i] ? 0 : 1;
    m.rgb.assign(768, 0);
    m.rgb[3] = m.rgb[4] = m.rgb[5] = 255;  // entry 1 white
    return m;
}

Picture MakeSetupButtonPicture(const char* caption)
{
    Picture p = Blank(96, 40);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 96; ++x) {
            uint8_t c = uint8_t(GREY + 22 + (39 - y) / 4);
            if (x < 2 || y < 2) c = uint8_t(GREY + 60);
            // Runs after the light edge, so here the dark edge takes the shared corners, the
            // reverse of MakeButtonPicture.
            if (x > 93 || y > 37) c = uint8_t(GREY + 8);
            p.pixels[size_t(y) * 96 + size_t(x)] = c;
        }
    // One word a line, two lines at most.
    std::string words(caption), first = words, second;
    // Splits at the first space; later ones stay in the second line. At scale 2 a line of eight
    // letters is 94 pixels wide and just fits, while a ninth would be clipped.
    const size_t space = words.find(' ');
    if (space != std::string::npos) first = words.substr(0, space), second = words.substr(space + 1);
    // Also catches a caption that ends in its first space, which is then lettered as a single
    // line.
    if (second.empty()) {
        Lettering(&p, first.c_str(), (96 - TextWidth(first.c_str(), 2)) / 2, 13, 2, GOLD, 63, 24);
    } else {
        Lettering(&p, first.c_str(), (96 - TextWidth(first.c_str(), 2)) / 2, 4, 2, GOLD, 63, 24);
        Lettering(&p, second.c_str(), (96 - TextWidth(second.c_str(), 2)) / 2, 21, 2, GOLD, 63, 24);
    }
    return p;
}

bool WriteSetupBitmaps(const std::string& outDir)
{
    BmpOptions colours;
    BmpOptions mask;
    mask.bits = 1;
    // Encoded in full before anything is saved.
    std::vector<std::pair<std::string, Bytes>> files;
    static const char* const icons[3] = {"human", "remote", "computer"};
    for (int kind = 1; kind <= 3; ++kind) {
        const Picture icon = MakePlayerIcon(kind);
        files.push_back({std::string(icons[kind - 1]) + "_icon.bmp", WriteBmp(icon, colours)});
        // The mask is made from the very icon just encoded, so the two outlines agree.
        files.push_back({std::string(icons[kind - 1]) + "_mask.bmp", WriteBmp(MakeIconMask(icon), mask)});
    }
    static const char* const buttons[5][2] = {{"play_game.bmp", "PLAY GAME"},
                                              {"cancel.bmp", "CANCEL"},
                                              {"skate_info.bmp", "SKATE INFO"},
                                              {"stadium_info.bmp", "STADIUM INFO"},
                                              {"player_info.bmp", "PLAYER INFO"}};
    for (const auto& b : buttons) files.push_back({b[0], WriteBmp(MakeSetupButtonPicture(b[1]), colours)});
    for (const auto& f : files) {
        const std::string path = outDir + "/" + f.first;
        if (!WriteFileBytes(path.c_str(), f.second)) {
            fprintf(stderr, "cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

Picture MakeSkateIcon(int32_t length, int32_t width, bool red)
{
    Picture p = IconBlank();
    const uint8_t ramp = red ? ICON_RED : ICON_BLUE;
    // Top view, nose up: an ellipse of the skate's proportions, 15 pixels
    // long, with a darker rim, a lit canopy and two thrusters at the tail.
    const int32_t a = 7, b = length > 0 ? (7 * width + length / 2) / length : 5;
    // The half-width b is 7 * width / length, rounded: a skate 60 long and 40 wide gives 310 / 60
    // = 5. A length of zero or less falls back to 5.
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            const int32_t dx = x - 8, dy = y - 8;
            // The ellipse equation multiplied out by both squared half-axes, to stay in integers.
            // With b = 5 the limit is 1225 and the rim starts above three quarters of it: six rows
            // from the centre gives 900, still body, and seven gives 1225, rim. A b of 0 draws no
            // hull.
            const int32_t r = dx * dx * a * a + dy * dy * b * b;
            if (b > 0 && r <= a * a * b * b) Put(&p, x, y, uint8_t(ramp + (r * 4 > a * a * b * b * 3 ? 20 : 44)));
        }
    Disc(&p, 8, 6, 2, uint8_t(ICON_GREY + 60));
    // The thrusters follow the hull's width: for b = 5 they take columns 5-6 and 9-10.
    Box(&p, 8 - b / 2 - 1, 13, 8 - b / 2, 14, uint8_t(ICON_GOLD + 50));
    Box(&p, 7 + b / 2, 13, 8 + b / 2, 14, uint8_t(ICON_GOLD + 50));
    return p;
}

std::vector<SkateIconFile> MakeSkateIconFiles(const std::string& bitmapName, int32_t length, int32_t width)
{
    BmpOptions colours;
    BmpOptions mask;
    mask.bits = 1;
    const Picture redIcon = MakeSkateIcon(length, width, true), blueIcon = MakeSkateIcon(length, width, false);
    // One mask serves both colours because they differ in ramp alone, not in shape. The prefix
    // goes straight before bitmapName, which must bring its own extension.
    return {{"red" + bitmapName, WriteBmp(redIcon, colours)},
            {"blu" + bitmapName, WriteBmp(blueIcon, colours)},
            {"msk" + bitmapName, WriteBmp(MakeIconMask(redIcon), mask)}};
}
