/*
 * Paints small symbols as ink numbers on a canvas and turns each canvas into an 8-bit BMP. Each
 * symbol is a plain function of bars and arrows; Draw gives it a fresh canvas, then pairs the
 * result with the one colour table from Colours. The list of names and pictures is built in
 * memory, and WriteReplayButtonPictures saves it file by file.
 */
#include "tools/writers/button_writer.h"

#include <cstdio>

namespace {

const uint32_t W = BUTTON_PICTURE_WIDTH, H = BUTTON_PICTURE_HEIGHT;
// These are palette indices, so they must match the entries Colours fills. FACE has to stay 0,
// since a new canvas is zeroed and the symbols paint no background.
enum Ink : uint8_t { FACE = 0, BLACK = 1, GREEN = 2, RED = 3, BLUE = 4 };

// RGB555: the button face's light grey, then the inks.
void Colours(uint16_t colours[256]) {
    for (int i = 0; i < 256; ++i) colours[i] = 0;
    colours[FACE] = uint16_t((24 << 10) | (24 << 5) | 24);
    colours[BLACK] = 0;
    colours[GREEN] = uint16_t(18 << 5);
    colours[RED] = uint16_t(22 << 10);
    colours[BLUE] = uint16_t((4 << 10) | (8 << 5) | 22);
}

struct Canvas {
    uint8_t p[W * H] = {};
    // Points outside the picture are dropped, so shapes may overhang the edges without writing
    // outside p.
    void Set(int32_t x, int32_t y, uint8_t ink) {
        if (x >= 0 && y >= 0 && uint32_t(x) < W && uint32_t(y) < H) p[y * W + x] = ink;
    }
    // Both ends are inclusive: x from 7 to 9 is three columns.
    void Bar(int32_t x0, int32_t x1, int32_t y0, int32_t y1, uint8_t ink) {
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x) Set(x, y, ink);
    }
    // A triangle of the given width with its point at tip, pointing right
    // (dir 1) or left (-1), rows 3 to H - 4.
    void Arrow(int32_t tip, int32_t width, int dir, uint8_t ink) {
        const int32_t top = 3, bottom = int32_t(H) - 4, mid = (top + bottom) / 2, half = mid - top;
        for (int32_t y = top; y <= bottom; ++y) {
            const int32_t d = y < mid ? mid - y : y - mid;
            // The reach shrinks evenly away from the middle row. With H = 18, mid is 8 and half is
            // 5, so an arrow of width 9 reaches 9 at row 8, 9 * 2 / 5 = 3 at row 5 and 0 at row 3.
            const int32_t reach = width * (half - d) / half;  // from the base toward the tip
            const int32_t base = tip - dir * width;
            for (int32_t k = 0; k <= reach; ++k) Set(base + dir * k, y, ink);
        }
    }
};

Bytes Draw(void (*draw)(Canvas*)) {
    Canvas c;
    draw(&c);
    uint16_t colours[256];
    Colours(colours);
    return WriteBmp8(c.p, W, H, colours);
}

const int32_t TOP = 3, BOTTOM = int32_t(H) - 4;

void Play(Canvas* c) { c->Arrow(16, 9, 1, GREEN); }
void Stop(Canvas* c) { c->Bar(7, 16, TOP + 1, BOTTOM - 1, RED); }
void Pause(Canvas* c) {
    c->Bar(7, 9, TOP, BOTTOM, BLUE);
    c->Bar(14, 16, TOP, BOTTOM, BLUE);
}
// The arrows share column 11, where the tip of one meets the base of the other. Forward8 is the
// mirror image, with x replaced by 23 - x; Forward1 and Back1, and Oldest and Newest, are paired
// the same way, so change both of a pair together.
void Back8(Canvas* c) {
    c->Arrow(4, 7, -1, BLACK);
    c->Arrow(11, 7, -1, BLACK);
    c->Bar(16, 19, TOP + 3, TOP + 3, BLACK);  // an "8" would not fit: a dash for "many"
    c->Bar(16, 19, BOTTOM - 3, BOTTOM - 3, BLACK);
}
void Forward8(Canvas* c) {
    c->Arrow(19, 7, 1, BLACK);
    c->Arrow(12, 7, 1, BLACK);
    c->Bar(4, 7, TOP + 3, TOP + 3, BLACK);
    c->Bar(4, 7, BOTTOM - 3, BOTTOM - 3, BLACK);
}
void Forward1(Canvas* c) {
    c->Arrow(14, 7, 1, BLACK);
    c->Bar(16, 17, TOP, BOTTOM, BLACK);
}
void Back1(Canvas* c) {
    c->Arrow(9, 7, -1, BLACK);
    c->Bar(6, 7, TOP, BOTTOM, BLACK);
}
void Oldest(Canvas* c) {
    c->Bar(4, 5, TOP, BOTTOM, BLACK);
    c->Arrow(6, 6, -1, BLACK);
    c->Arrow(12, 6, -1, BLACK);
}
void Newest(Canvas* c) {
    c->Arrow(11, 6, 1, BLACK);
    c->Arrow(17, 6, 1, BLACK);
    c->Bar(18, 19, TOP, BOTTOM, BLACK);
}

}  // namespace

std::vector<ButtonPicture> MakeReplayButtonPictures() {
    return {
        {"replay_play.bmp", Draw(Play)},         {"replay_stop.bmp", Draw(Stop)},
        {"replay_pause.bmp", Draw(Pause)},       {"replay_back8.bmp", Draw(Back8)},
        {"replay_forward8.bmp", Draw(Forward8)}, {"replay_forward1.bmp", Draw(Forward1)},
        {"replay_back1.bmp", Draw(Back1)},       {"replay_oldest.bmp", Draw(Oldest)},
        {"replay_newest.bmp", Draw(Newest)},
    };
}

// Stops at the first failure; pictures written before it stay on disk.
bool WriteReplayButtonPictures(const std::string& outDir) {
    for (const ButtonPicture& b : MakeReplayButtonPictures()) {
        const std::string path = outDir + "/" + b.file;
        if (!WriteFileBytes(path.c_str(), b.bytes)) {
            fprintf(stderr, "zxbuttons: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}
