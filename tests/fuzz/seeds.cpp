/*
 * Builds the starting inputs of six fuzz targets with the generator's writers instead of stored
 * sample files. FuzzSeeds makes three synthetic pictures, picks a branch by target name and pushes
 * one encoded file per format variant. A name that matches no branch gives an empty list. In the
 * ilbm and gif branches one options object is changed step by step, so each seed inherits the
 * settings made before it.
 */
#include "tests/fuzz/seeds.h"

#include <cstring>

#include "tools/writers/bmp_writer.h"
#include "tools/writers/font_writer.h"
#include "tools/writers/image_writers.h"
#include "tools/writers/sprite_writer.h"

static Picture SeedPicture(int32_t w, int32_t h, uint32_t colours)
{
    Picture p;
    p.width = w;
    p.height = h;
    // Steps of three pixels, a shift of 5 per row and an extra 1 on every seventh pixel; the
    // modulo keeps values below colours. With w = 13, i = 14 gives 0 + 5 + 1 = 6.
    for (int32_t i = 0; i < w * h; ++i) p.pixels.push_back(uint8_t(((i % w) / 3 + (i / w) * 5 + (i % 7 == 0)) % colours));
    p.rgb.assign(768, 0);
    for (int i = 0; i < 768; ++i) p.rgb[i] = uint8_t(i * 5);
    return p;
}

std::vector<FuzzBytes> FuzzSeeds(const char* target)
{
    std::vector<FuzzBytes> seeds;
    Picture small = SeedPicture(13, 9, 256), wide = SeedPicture(100, 20, 256), four = SeedPicture(16, 11, 4);
    if (!strcmp(target, "ilbm")) {
        IffOptions o;
        seeds.push_back(WriteIff(small, o));
        o.byteRun1 = false;
        seeds.push_back(WriteIff(wide, o));
        o.planar = true;
        seeds.push_back(WriteIff(small, o));
        o.byteRun1 = true;
        // The picture used here holds only values 0 to 3, which fit in two planes.
        o.planes = 2;
        seeds.push_back(WriteIff(four, o));
    } else if (!strcmp(target, "pcx")) {
        seeds.push_back(WritePcx(small));
        seeds.push_back(WritePcx(wide));
    } else if (!strcmp(target, "gif")) {
        GifOptions o;
        seeds.push_back(WriteGif(small, o));
        o.interlaced = true;
        seeds.push_back(WriteGif(wide, o));
        o.minCodeSize = 2;
        o.globalTable = false;
        seeds.push_back(WriteGif(four, o));
    } else if (!strcmp(target, "sprite")) {
        SpriteImage im;
        im.width = 20;
        im.height = 7;
        im.originX = 10;
        im.originY = 6;
        // 20 x 7 = 140 pixels mixing zeros, 44 and varying values: i = 1 gives 0, i = 3 gives 44,
        // i = 12 gives 12.
        for (int32_t i = 0; i < 140; ++i) im.pixels.push_back(uint8_t(i % 9 < 3 ? 0 : i % 13 < 8 ? 44 : i));
        SpriteImage empty = im;
        empty.pixels.assign(140, 0);
        seeds.push_back(WriteSpriteTable({EncodeSprite(im), EncodeSprite(empty)}, {{{1, 2, 3, 4}}},
                                         {{0, 0}, {1, -1}, {0, -1}}));
    } else if (!strcmp(target, "font")) {
        seeds.push_back(MakeHudFont());
        std::vector<FontGlyph> glyphs(256);
        for (int c = 0; c < 256; ++c) {
            // Widths cycle through 0 to 3, so empty glyphs are covered too; c = 6 gets width 2 and
            // 2 * 3 = 6 bytes.
            glyphs[c].width = c % 4;
            glyphs[c].rows.assign(size_t(c % 4) * 3, uint8_t(c));
        }
        seeds.push_back(WriteFont(3, glyphs));
    } else if (!strcmp(target, "dib")) {
        struct Form {
            uint16_t bits;
            uint32_t header;
            bool fileHeader, bitFields;
        } forms[] = {{1, 40, true, false}, {4, 12, true, false}, {8, 40, false, false}, {16, 40, true, true},
                     {24, 40, true, false}, {32, 108, true, true}, {8, 108, true, false}};
        for (const Form& f : forms) {
            BmpOptions o;
            o.bits = f.bits;
            o.headerSize = f.header;
            o.fileHeader = f.fileHeader;
            o.bitFields = f.bitFields;
            seeds.push_back(WriteBmp(f.bits == 4 ? four : small, o));
        }
    }
    return seeds;
}
