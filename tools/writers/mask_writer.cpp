#include "tools/writers/mask_writer.h"

#include "tools/writers/font_writer.h"
#include "tools/writers/palette_writer.h"

namespace {

void PutWord(Bytes* out, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void SetWord(Bytes* out, size_t at, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) (*out)[at + i] = static_cast<uint8_t>(u >> (8 * i));
}

const int32_t GLYPH_COLUMNS = 5;
const int32_t GLYPH_ROWS = 7;
const int32_t SPACE_COLUMNS = 3;

}  // namespace

Bytes EncodeMask(const std::vector<uint8_t>& pixels) {
    Bytes out;
    PutWord(&out, 0);  // the file's length word, set at the end
    PutWord(&out, MASK_PICTURE_WIDTH * MASK_PICTURE_HEIGHT);
    for (int32_t y = 0; y < MASK_PICTURE_HEIGHT; ++y) {
        const uint8_t* row = pixels.data() + size_t(y) * MASK_PICTURE_WIDTH;
        int32_t x = 0;
        while (x < MASK_PICTURE_WIDTH) {
            int32_t end = x;
            const bool opaque = row[x] != 0;
            while (end < MASK_PICTURE_WIDTH && (row[end] != 0) == opaque) ++end;
            if (opaque) {
                PutWord(&out, end - x);
                out.insert(out.end(), row + x, row + end);
            } else if (end < MASK_PICTURE_WIDTH) {
                PutWord(&out, -(end - x));
            } else {
                break;  // the row code skips the transparent rest
            }
            x = end;
        }
        PutWord(&out, 0);
        PutWord(&out, -(MASK_PICTURE_WIDTH - x));
    }
    SetWord(&out, 0, static_cast<int32_t>(out.size() - 4));
    return out;
}

std::vector<uint8_t> CaptionPicture(const std::string& text, int32_t scale, const std::vector<uint8_t>& shades,
                                    uint8_t band, uint8_t edge) {
    std::vector<uint8_t> pixels(size_t(MASK_PICTURE_WIDTH) * MASK_PICTURE_HEIGHT, 0);
    int32_t width = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        width += (text[i] == ' ' ? SPACE_COLUMNS : GLYPH_COLUMNS) * scale;
        if (i + 1 < text.size()) width += scale;
    }
    const int32_t height = GLYPH_ROWS * scale;
    const int32_t top = (MASK_PICTURE_HEIGHT - height) / 2;
    const int32_t margin = scale * 2;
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
            x0 += (SPACE_COLUMNS + 1) * scale;
            continue;
        }
        const uint8_t* shape = HudGlyphShape(c);
        for (int32_t r = 0; r < GLYPH_ROWS; ++r) {
            for (int32_t col = 0; col < GLYPH_COLUMNS; ++col) {
                if (!(shape[r] & (0x10 >> col))) continue;
                for (int32_t dy = 0; dy < scale; ++dy) {
                    const int32_t y = top + r * scale + dy;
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
        {"Masks/halftime.msk", "HALF TIME"}, {"Masks/overtime.msk", "OVERTIME"}, {"Masks/tie.msk", "TIE GAME"},
        {"Masks/won.msk", "YOU WIN"},        {"Masks/lost.msk", "YOU LOSE"},
    };
    const int32_t scale = 6;
    uint16_t colours[PPL_COLOURS];
    uint8_t used[PPL_COLOURS];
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
    for (uint32_t g : {248u, 232u, 208u, 184u, 160u, 136u, 112u}) shades.push_back(nearest(255, g, 40));
    const uint8_t band = nearest(24, 24, 56), edge = nearest(200, 200, 255);
    std::vector<NamedMask> masks;
    for (const Caption& c : captions) {
        masks.push_back({c.path, EncodeMask(CaptionPicture(c.text, scale, shades, band, edge))});
    }
    return masks;
}
