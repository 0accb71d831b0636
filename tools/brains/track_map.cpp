/*
 * Draws the field's fixed lines and then the given tracks into a pixel array in memory, and writes
 * that array out as an uncompressed BMP. Canvas turns world units into pixels and drops those
 * outside the picture, so a track may leave the mapped area. Drawing order decides what stays
 * visible, since a later line overwrites an earlier one.
 */
#include "tools/brains/track_map.h"

#include <algorithm>
#include <cstdlib>

#include "tools/writers/image_writers.h"

namespace {

// x -1280 .. 1280 and y -2400 .. 2400 at one pixel per 8.0; +y up the picture.
const int kScale = 8;
const int kWidth = 2560 / kScale, kHeight = 4800 / kScale;

struct Rgb {
    uint8_t r, g, b;
};

struct Canvas {
    std::vector<Rgb> pixels = std::vector<Rgb>(size_t(kWidth) * kHeight, Rgb{24, 40, 24});
    void Put(int x, int y, Rgb c)
    {
        if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) pixels[size_t(y) * kWidth + x] = c;
    }
    // World units to pixels.
    static int Px(double x) { return int((x + 1280) / kScale); }
    // Rows count from the top: y 2400 gives row 0, y 0 gives row 300, and y -2400 gives row 600,
    // one past the last, which Put drops.
    static int Py(double y) { return int((2400 - y) / kScale); }
    void Line(double x0, double y0, double x1, double y1, Rgb c)
    {
        const int ax = Px(x0), ay = Py(y0), bx = Px(x1), by = Py(y1);
        // The added one keeps the divisor above zero when both ends share a pixel, as for a skate
        // at rest.
        const int steps = std::max(std::abs(bx - ax), std::abs(by - ay)) + 1;
        for (int i = 0; i <= steps; ++i) Put(ax + (bx - ax) * i / steps, ay + (by - ay) * i / steps, c);
    }
};

}  // namespace

bool WriteTrackMap(const std::string& path, const std::vector<MapTrack>& tracks)
{
    Canvas canvas;
    const Rgb chalk = {200, 200, 200}, faint = {90, 110, 90}, mouth = {255, 255, 255};
    canvas.Line(-1024, -1950, 1024, -1950, chalk);
    canvas.Line(-1024, 1950, 1024, 1950, chalk);
    canvas.Line(-1024, 0, 1024, 0, faint);
    canvas.Line(-1024, -800, 1024, -800, faint);
    canvas.Line(-1024, 800, 1024, 800, faint);
    for (int side : {-1, 1}) canvas.Line(-90, side * 1950, 90, side * 1950, mouth);
    for (const MapTrack& t : tracks) {
        const Rgb colour = t.ball ? Rgb{240, 220, 40} : t.team == 1 ? Rgb{230, 60, 50} : Rgb{70, 120, 255};
        for (size_t i = 1; i < t.points.size(); ++i) {
            const VECTOR& a = t.points[i - 1];
            const VECTOR& b = t.points[i];
            canvas.Line(a.x / 65536.0, a.y / 65536.0, b.x / 65536.0, b.y / 65536.0, colour);
        }
    }
    // BMP rows are padded to a multiple of four bytes; 320 pixels take 960 bytes, so this width
    // needs no padding.
    const uint32_t row = (kWidth * 3 + 3) & ~3u;
    Bytes out = {'B', 'M'};
    PutLe32(&out, 54 + row * kHeight);
    PutLe32(&out, 0);
    PutLe32(&out, 54);
    PutLe32(&out, 40);
    PutLe32(&out, kWidth);
    PutLe32(&out, kHeight);
    PutLe16(&out, 1);
    PutLe16(&out, 24);
    for (int i = 0; i < 6; ++i) PutLe32(&out, 0);
    for (int y = kHeight - 1; y >= 0; --y) {  // bottom row first
        for (int x = 0; x < kWidth; ++x) {
            const Rgb& c = canvas.pixels[size_t(y) * kWidth + x];
            out.push_back(c.b);
            out.push_back(c.g);
            out.push_back(c.r);
        }
        for (uint32_t pad = kWidth * 3; pad < row; ++pad) out.push_back(0);
    }
    return WriteFileBytes(path.c_str(), out);
}
