/*
 * Draws 320 x 200 pictures of palette indices in memory and codes them as run-length screen masks.
 * Cockpit frames and warning lights are painted straight into a MaskPicture, where clear is -1;
 * captions are painted as bytes, where 0 is clear, and EncodeMask converts them. Both paths meet
 * in ScreenMaskFile, which puts the length word in front of the coded rows. Painting goes from
 * back to front, since a later shape overwrites an earlier one. Colours are chosen as red, green
 * and blue and mapped to near palette entries, so the pictures depend on the palette in use.
 */
#include "tools/writers/mask_writer.h"

#include <cstdio>

#include "tools/writers/font_writer.h"
#include "tools/writers/palette_writer.h"

namespace {
// MaskPicture spells out 320 and 200 for its storage and bounds, so W and H must change together
// with it.
const int32_t W = 320;
const int32_t H = 200;

const int32_t GLYPH_COLUMNS = 5;
const int32_t GLYPH_ROWS = 7;
const int32_t SPACE_COLUMNS = 3;

// Codes are signed: a skip of 98 pixels is -98 in two's complement, the bytes 9E FF FF FF.
void PutCode(Bytes* out, int32_t code) { PutLe32(out, static_cast<uint32_t>(code)); }

// The colours of the cockpit, as palette indices.
struct CockpitColours {
    // Index 0 is an ordinary opaque colour here, unlike in EncodeMask, because clear is -1.
    int16_t frame, edge, shadow, rivet;
    int16_t panel, panelRim;      // text panels: dark green and red/blue text reads on them
    int16_t gauge;                // green and dark red lines
    int16_t radar;                // white, red, blue and yellow dots
    int16_t lampPanel, lampOff;   // the twelve energy lamps
    int16_t warnOff, warnRim;     // the warning light unlit
    explicit CockpitColours(const uint16_t colours[256]) {
        auto c = [colours](uint8_t r, uint8_t g, uint8_t b) {
            return static_cast<int16_t>(NearestPaletteEntry(colours, Rgb8{r, g, b}));
        };
        frame = c(48, 52, 64);
        edge = c(120, 128, 144);
        shadow = c(24, 24, 32);
        rivet = c(160, 168, 176);
        panel = c(200, 208, 192);
        panelRim = c(96, 104, 96);
        gauge = c(216, 216, 208);
        radar = c(104, 120, 112);
        lampPanel = c(16, 24, 16);
        lampOff = c(24, 56, 24);
        warnOff = c(72, 8, 8);
        warnRim = c(136, 136, 144);
    }
};

// A framed panel: rim one pixel outside the rectangle, inside filled.
void Panel(MaskPicture* p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int16_t inside, int16_t rim) {
    p->Fill(x0 - 1, y0 - 1, x1 + 1, y1 + 1, rim);
    p->Fill(x0, y0, x1, y1, inside);
}

// Every frame pixel beside a clear one gets the edge colour, so the frame
// reads as a moulded edge against the view.
void EdgeFrame(MaskPicture* p, int16_t frame, int16_t edge) {
    MaskPicture copy = *p;
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            if (copy.At(x, y) != frame) continue;
            bool beside = false;
            // Neighbours outside the screen are ignored, so frame along the screen border gets no
            // edge there.
            const int32_t d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (const auto& s : d) {
                int32_t nx = x + s[0], ny = y + s[1];
                if (nx >= 0 && nx < W && ny >= 0 && ny < H && copy.At(nx, ny) == MASK_CLEAR) beside = true;
            }
            if (beside) p->At(x, y) = edge;
        }
}

// The limit r * r + r accepts the same whole pixels as a radius of r + 0.5. With r = 9 it is 90,
// so (9, 3) is inside and (9, 4) is not.
void Disc(MaskPicture* p, int32_t cx, int32_t cy, int32_t r, int16_t value) {
    for (int32_t y = -r; y <= r; ++y)
        for (int32_t x = -r; x <= r; ++x)
            if (x * x + y * y <= r * r + r) p->Put(cx + x, cy + y, value);
}

// The warning light's place on the full cockpit's dashboard.
const int32_t WARN_X = 58;
// WarningLight uses the same centre, so the lit frames land on the unlit disc.
const int32_t WARN_Y = 176;
const int32_t WARN_RADIUS = 9;

// Full screen with the heads-up display: a header under the scoreboard and
// clock, corner struts, and a dashboard holding the message, lamp, radar and
// gauge panels and the unlit warning light.
MaskPicture FullCockpit(const CockpitColours& k) {
    MaskPicture p;
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            int32_t dx = x - 160;
            // The dashboard's top is a parabola: y = 136 at x = 160, sinking to 168 at x = 0,
            // where dx * dx / 800 is 32.
            bool dash = y >= 136 + dx * dx / 800;
            // The header narrows by one pixel a side per row, from 98..228 at y = 0 to 131..195 at
            // y = 33.
            bool header = y <= 33 && x >= 98 + y && x <= 228 - y;
            // Each strut is a triangle in an upper corner, 36 pixels wide at y = 0, 18 at y = 30
            // and 1 at y = 59.
            bool strut = (y < 60 && x < 36 - y * 36 / 60) || (y < 60 && W - 1 - x < 36 - y * 36 / 60);
            if (dash || header || strut) p.At(x, y) = k.frame;
        }
    EdgeFrame(&p, k.frame, k.edge);
    // Rivets along the dashboard, a shadow line under the header.
    for (int32_t x = 12; x < W; x += 24) {
        int32_t dx = x - 160;
        p.Put(x, 136 + dx * dx / 800 + 3, k.rivet);
    }
    for (int32_t x = 132; x <= 194; ++x) p.Put(x, 34, k.shadow);
    Panel(&p, 108, 2, 222, 14, k.panel, k.panelRim);     // scoreboard (110,4)-(220,12)
    Panel(&p, 135, 17, 185, 30, k.panel, k.panelRim);    // clock (137,19)-(183,28)
    Panel(&p, 93, 159, 152, 195, k.panel, k.panelRim);   // message (95,161)-(150,193)
    Panel(&p, 168, 157, 211, 196, k.radar, k.shadow);    // radar (170,159)-(209,194)
    Panel(&p, 220, 159, 246, 193, k.gauge, k.panelRim);  // gauge (222,161)-(244,191)
    Panel(&p, 160, 138, 183, 154, k.lampPanel, k.shadow);
    for (int32_t n = 0; n < 12; ++n) {
        // The lamps form four columns and three rows of 2 x 2 pixels; n = 11 lands at (178, 148).
        int32_t x = 163 + 5 * (n % 4), y = 140 + 4 * (n / 4);
        p.Fill(x, y, x + 1, y + 1, k.lampOff);
    }
    // The larger rim disc goes first, or it would hide the dark face.
    Disc(&p, WARN_X, WARN_Y, WARN_RADIUS + 2, k.warnRim);
    Disc(&p, WARN_X, WARN_Y, WARN_RADIUS, k.warnOff);
    return p;
}

// Reduced view: the view (0,0)-(255,129) stays open; a column at the right
// and a dashboard below hold the message, radar and gauge panels.
MaskPicture ReducedCockpit(const CockpitColours& k) {
    MaskPicture p;
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            if (x >= 256 || y >= 130) p.At(x, y) = k.frame;
    // The edge falls on column 256 and row 130. The panels start at row 132 with their rims on
    // 131, which leaves that edge row whole.
    EdgeFrame(&p, k.frame, k.edge);
    for (int32_t y = 12; y < 120; y += 12) p.Fill(266, y, 309, y + 1, k.shadow);  // grille
    for (int32_t x = 8; x < 256; x += 24) p.Put(x, 133, k.rivet);
    Panel(&p, 71, 132, 114, 156, k.panel, k.panelRim);   // message (71,131)-(114,156)
    Panel(&p, 125, 132, 157, 158, k.radar, k.shadow);    // radar (125,128)-(157,158)
    Panel(&p, 169, 132, 186, 156, k.gauge, k.panelRim);  // gauge (169,130)-(186,156)
    return p;
}

// Warning light k of 8: growing to full size at 4 and 5, then fading.
MaskPicture WarningLight(const uint16_t colours[256], int32_t k) {
    // Both tables are read at k - 1, so k must be 1 to 8.
    static const int32_t radius[8] = {3, 5, 7, 9, 9, 7, 5, 3};
    static const int32_t bright[8] = {60, 75, 90, 100, 100, 85, 70, 55};  // percent
    MaskPicture p;
    int32_t r = radius[k - 1], b = bright[k - 1];
    for (int32_t y = -r; y <= r; ++y)
        for (int32_t x = -r; x <= r; ++x) {
            int32_t d2 = x * x + y * y;
            if (d2 > r * r + r) continue;
            // Hot core to deep red rim.
            int32_t t = r ? 100 * d2 / (r * r + r) : 0;
            // t is the squared distance in percent of the disc's limit, 0 at the centre and at
            // most 100. Before scaling, t = 0 gives (255, 208, 96), t = 50 gives (255, 108, 0) and
            // t = 100 gives (165, 8, 0).
            int32_t red = 255, green = 208 - 2 * t, blue = t < 30 ? 96 - 3 * t : 0;
            if (green < 0) green = 0;
            if (blue < 0) blue = 0;
            if (t > 70) red = 255 - (t - 70) * 3;
            auto scale = [b](int32_t v) { return static_cast<uint8_t>(v * b / 100); };
            p.Put(WARN_X + x, WARN_Y + y,
                  static_cast<int16_t>(NearestPaletteEntry(colours, Rgb8{scale(red), scale(green), scale(blue)})));
        }
    return p;
}
}  // namespace

// Walks each row as alternating clear and opaque runs. Row 0 of the full cockpit becomes 36 and
// its bytes, -62, 131 and its bytes, -55, 36 and its bytes, then the row end 0, 0.
Bytes EncodeScreenMask(const MaskPicture& picture) {
    Bytes out;
    PutCode(&out, W * H);
    for (int32_t y = 0; y < H; ++y) {
        const int16_t* row = &picture.pixels[static_cast<size_t>(y) * W];
        int32_t x = 0;
        while (x < W) {
            int32_t start = x;
            if (row[x] == MASK_CLEAR) {
                while (x < W && row[x] == MASK_CLEAR) ++x;
                if (x == W) break;  // the row end skips it
                PutCode(&out, -(x - start));
            } else {
                while (x < W && row[x] != MASK_CLEAR) ++x;
                PutCode(&out, x - start);
                // Only the low byte is stored, so opaque values must lie in 0 to 255.
                for (int32_t i = start; i < x; ++i) out.push_back(static_cast<uint8_t>(row[i]));
            }
        }
        // The tail is counted afresh from the right: a fully clear row has no runs and gives 0,
        // -320, while a row opaque to its last pixel gives 0, 0. The second word is written in
        // both cases.
        int32_t tail = 0;
        while (tail < W && row[W - 1 - tail] == MASK_CLEAR) ++tail;
        PutCode(&out, 0);
        PutCode(&out, -tail);
    }
    return out;
}

Bytes ScreenMaskFile(const MaskPicture& picture) {
    Bytes body = EncodeScreenMask(picture);
    Bytes out;
    // The length leaves out its own four bytes.
    PutLe32(&out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<MaskFileEntry> MakeCockpitMasks(const uint16_t colours[256]) {
    CockpitColours k(colours);
    std::vector<MaskFileEntry> masks;
    masks.push_back({"masks/cockpit.msk", ScreenMaskFile(FullCockpit(k))});
    masks.push_back({"masks/cockpit2.msk", ScreenMaskFile(ReducedCockpit(k))});
    for (int32_t i = 1; i <= 8; ++i) {
        char name[32];
        snprintf(name, sizeof name, "masks/light%d.msk", static_cast<int>(i));
        masks.push_back({name, ScreenMaskFile(WarningLight(colours, i))});
    }
    return masks;
}

Bytes EncodeMask(const std::vector<uint8_t>& pixels) {
    MaskPicture picture;
    // A shorter input leaves the remaining pixels clear, and bytes past the picture's size are
    // ignored.
    for (size_t i = 0; i < picture.pixels.size() && i < pixels.size(); ++i)
        if (pixels[i] != 0) picture.pixels[i] = pixels[i];
    return ScreenMaskFile(picture);
}

std::vector<uint8_t> CaptionPicture(const std::string& text, int32_t scale, const std::vector<uint8_t>& shades,
                                    uint8_t band, uint8_t edge) {
    std::vector<uint8_t> pixels(size_t(MASK_PICTURE_WIDTH) * MASK_PICTURE_HEIGHT, 0);
    int32_t width = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        width += (text[i] == ' ' ? SPACE_COLUMNS : GLYPH_COLUMNS) * scale;
        // No gap follows the last character, or the caption would sit off centre. HALF TIME at
        // scale 6 measures 306: eight glyphs of 30, a space of 18 and eight gaps of 6.
        if (i + 1 < text.size()) width += scale;
    }
    const int32_t height = GLYPH_ROWS * scale;
    const int32_t top = (MASK_PICTURE_HEIGHT - height) / 2;
    const int32_t margin = scale * 2;
    // Wide captions need this clipping: the band of HALF TIME at scale 6 runs from x = -5 to 324,
    // so its side rims fall off the screen.
    auto put = [&pixels](int32_t x, int32_t y, uint8_t colour) {
        if (x >= 0 && x < MASK_PICTURE_WIDTH && y >= 0 && y < MASK_PICTURE_HEIGHT) {
            pixels[size_t(y) * MASK_PICTURE_WIDTH + size_t(x)] = colour;
        }
    };
    int32_t x0 = (MASK_PICTURE_WIDTH - width) / 2;
    // The band reaches a margin past the caption; beside it the picture
    // below shows through.
    const int32_t left = x0 - margin, right = x0 + width + margin;
    for (int32_t y = top - margin; y < top + height + margin; ++y) {
        for (int32_t x = left; x < right; ++x) {
            const bool rim = y == top - margin || y == top + height + margin - 1 || x == left || x == right - 1;
            put(x, y, rim ? edge : band);
        }
    }
    for (char c : text) {
        if (c == ' ') {
            // The step must match the width measured above: the space and one dot of gap.
            x0 += (SPACE_COLUMNS + 1) * scale;
            continue;
        }
        const uint8_t* shape = HudGlyphShape(c);
        for (int32_t r = 0; r < GLYPH_ROWS; ++r) {
            for (int32_t col = 0; col < GLYPH_COLUMNS; ++col) {
                // Bit 4 of a shape row is the leftmost dot, bit 0 the rightmost.
                if (!(shape[r] & (0x10 >> col))) continue;
                for (int32_t dy = 0; dy < scale; ++dy) {
                    const int32_t y = top + r * scale + dy;
                    // Spreads the shades evenly over the letter height. With seven shades at scale
                    // 6, y - top runs from 0 to 41 and each font row gets its own shade. Without
                    // shades the letters take the rim colour.
                    const size_t shade = shades.empty() ? 0 : size_t(y - top) * shades.size() / size_t(height);
                    const uint8_t colour = shades.empty() ? edge : shades[shade];
                    for (int32_t dx = 0; dx < scale; ++dx) put(x0 + col * scale + dx, y, colour);
                }
            }
        }
        x0 += (GLYPH_COLUMNS + 1) * scale;
    }
    return pixels;
}

std::vector<NamedMask> MakePeriodOverMasks() {
    struct Caption {
        const char* path;
        const char* text;
    };
    static const Caption captions[] = {
        {"masks/halftime.msk", "HALF TIME"}, {"masks/overtime.msk", "OVERTIME"}, {"masks/tie.msk", "TIE GAME"},
        {"masks/won.msk", "YOU WIN"},        {"masks/lost.msk", "YOU LOSE"},
    };
    const int32_t scale = 6;
    uint16_t colours[PPL_COLOURS];
    uint8_t used[PPL_COLOURS];
    // The palette and the used flags must be filled before ComputeInverse reads them.
    MakeCraterPalette(colours);
    for (uint8_t& u : used) u = 1;
    std::vector<uint8_t> inverse(PPL_INVERSE);
    ComputeInverse(colours, used, inverse.data());
    // Index 0 is the mask's transparent byte; nothing drawn may use it.
    auto nearest = [&inverse](uint32_t r, uint32_t g, uint32_t b) {
        const uint8_t i = inverse[PplRgb555(r >> 3, g >> 3, b >> 3)];
        return i == 0 ? uint8_t(1) : i;
    };
    std::vector<uint8_t> shades;
    // Only green falls, which takes the letters from yellow to orange in seven steps, one for each
    // row of a glyph.
    for (uint32_t g : {248u, 232u, 208u, 184u, 160u, 136u, 112u}) shades.push_back(nearest(255, g, 40));
    const uint8_t band = nearest(24, 24, 56), edge = nearest(200, 200, 255);
    std::vector<NamedMask> masks;
    for (const Caption& c : captions) {
        masks.push_back({c.path, EncodeMask(CaptionPicture(c.text, scale, shades, band, edge))});
    }
    return masks;
}
