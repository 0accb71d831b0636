// Materials loaded from colour names, sprite tables and images written by
// the generator's writers, decoded into texture caches.
#include "engine/material.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "engine/palette.h"
#include "engine/pspace.h"
#include "engine/texture_cache.h"
#include "tests/engine/ppl_bytes.h"
#include "tools/writers/image_writers.h"

namespace {

// A picture whose pixels are (x + 3y + seed) mod `colours`, then `extra` at (0, 0).
Picture MakePicture(int32_t w, int32_t h, uint32_t seed, uint32_t colours = 64) {
    // The default of 64 colours keeps pixels clear of index 255, which would mark the material as
    // transparent. The seed shifts the pattern, so pictures with different seeds can be told apart
    // by their texels.
    Picture p;
    p.width = w;
    p.height = h;
    p.pixels.resize(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            p.pixels[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>((x + 3 * y + seed) % colours);
    // The picture's own palette is all black. The colours expected in these tests come from the
    // PSPACE's palette instead.
    p.rgb.assign(768, 0);
    return p;
}

Picture Uniform(int32_t w, int32_t h, uint8_t index) {
    Picture p = MakePicture(w, h, 0);
    std::fill(p.pixels.begin(), p.pixels.end(), index);
    return p;
}

// Gives a test its own folder and a PSPACE with the test palette, and checks for leaks at the end.
// Tests may leave materials loaded, because destroying the PSPACE has to free them before the
// counts are compared.
class MaterialTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Material names are upper-cased before the file is opened, so the
        // files live under an upper-case folder relative to the working folder.
        std::random_device random;
        // The random number keeps runs in the same working folder apart. Capitals and digits are
        // unchanged by the upper-casing, so the path written is also the path opened.
        folder = "ZXMAT" + std::to_string(random() % 100000000u);
        std::filesystem::create_directories(folder);
        // The GIF scratch may already exist from an earlier test in the same process. TearDown
        // allows for one extra block only if this test brought it about.
        hadScratch = MaterialGifScratch != nullptr;
        // Taken before the PSPACE is built, so its own blocks are part of the balance too.
        blocks = CountedBlocks;
        bytes = CountedBytes;
        pspace = PSPACE_construct(100, 10);
        ASSERT_NE(pspace, nullptr);
        std::string ppl = Write("TEST.PPL", PplBytes(TestPalette()));
        ASSERT_NE(PSPACE_load_palette(pspace, ppl.c_str()), nullptr);
    }
    void TearDown() override {
        // Must come before the counts are compared, since the PSPACE still owns the palette and
        // any materials left in its list.
        PSPACE_destroy(pspace);
        // Everything but the GIF scratch buffer, which lives as long as the
        // program, goes back.
        uint32_t scratchBlocks = (!hadScratch && MaterialGifScratch) ? 1 : 0;
        EXPECT_EQ(CountedBlocks, blocks + scratchBlocks);
        EXPECT_EQ(CountedBytes, bytes + scratchBlocks * MATERIAL_GIF_SCRATCH_BYTES);
        std::error_code ignored;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        std::filesystem::remove_all(folder, ignored);
    }
    // Returns the path even when the file could not be opened for writing; the load that follows
    // then fails and shows it.
    std::string Write(const std::string& name, const Bytes& data) {
        std::string path = folder + "/" + name;
        FILE* f = fopen(path.c_str(), "wb");
        if (f) {
            fwrite(data.data(), 1, data.size(), f);
            fclose(f);
        }
        return path;
    }
    std::string Pcx(const std::string& name, const Picture& p) { return Write(name, WritePcx(p)); }
    // Copies the decoded pixels out of the material's slot, so they outlive a later change of the
    // slot's owner. The material must hold a slot. The window stores its size less one: a 10 x 6
    // texture has 9 and 5 there and gives 60 bytes.
    std::vector<uint8_t> Texels(const MATERIAL* m) {
        const TextureSlot* s = m->slot;
        size_t n = static_cast<size_t>(s->window.widthMinus1 + 1) * (s->window.heightMinus1 + 1);
        return std::vector<uint8_t>(s->window.pixels, s->window.pixels + n);
    }
    // Walks the PSPACE's list, in which a newly made material stands first.
    int ListLength() {
        int n = 0;
        for (MATERIAL* m = pspace->materials; m; m = m->next) ++n;
        return n;
    }

    std::string folder;
    bool hadScratch = false;
    uint32_t blocks = 0, bytes = 0;
    PSPACE* pspace = nullptr;
};

TEST_F(MaterialTest, ColourMaterialIsSharedByNameWithoutRegardToCase) {
    MATERIAL* m = MATERIAL_load(pspace, "255 0 0.rgb");
    ASSERT_NE(m, nullptr) << pspace->errorText;
    EXPECT_STREQ(m->name, "255 0 0.RGB");
    EXPECT_EQ(m->kind, MATERIAL_KIND_COLOUR);
    EXPECT_EQ(m->red, 255);
    EXPECT_EQ(m->green, 0);
    EXPECT_EQ(m->blue, 0);
    // 0x7C00 is red 31 with green and blue 0 in 5-5-5 form, which is entry 2 of the test palette.
    EXPECT_EQ(m->paletteIndex, PALETTE_nearest(pspace->palette, 0x7C00));
    EXPECT_EQ(m->paletteIndex, 2);
    EXPECT_EQ(m->fileImage, nullptr);
    EXPECT_EQ(m->references, 1);
    // A name already in the list gives back the same material and adds a reference, whatever the
    // case of its letters. With the first load that makes three.
    EXPECT_EQ(MATERIAL_load(pspace, "255 0 0.rgb"), m);
    EXPECT_EQ(MATERIAL_load(pspace, "255 0 0.RgB"), m);
    EXPECT_EQ(m->references, 3);
    EXPECT_EQ(ListLength(), 1);

    TextureInfo* info = m->textureInfo(m, nullptr);
    // A colour material has no slot: its texture is the palette index stored in the material
    // itself. The pointer is therefore good only as long as the material lives.
    EXPECT_EQ(info->texels, &m->paletteIndex);

    // The first two releases only lower the count from 3 to 1. The third takes the material out of
    // the list.
    MATERIAL_release(m);
    MATERIAL_release(m);
    EXPECT_EQ(ListLength(), 1);
    MATERIAL_release(m);
    EXPECT_EQ(ListLength(), 0);
    MATERIAL_release(nullptr);
}

TEST_F(MaterialTest, ColourIndexUsesTheTopFiveBitsOfEachComponent) {
    MATERIAL* m = MATERIAL_load(pspace, "7 135 255.RGB");
    ASSERT_NE(m, nullptr);
    // (7 & ~7) << 7 | (135 & ~7) << 2 | 255 >> 3 = 0 | 16 << 5 | 31
    EXPECT_EQ(m->paletteIndex, PALETTE_nearest(pspace->palette, Rgb555(0, 16, 31)));
}

TEST_F(MaterialTest, ColourNumberBeyondAByteDoesNotSpillIntoItsNeighbour) {
    // Green 256 is stored as 0; its ninth bit must not turn red 10 into 11.
    MATERIAL* m = MATERIAL_load(pspace, "80 256 0.RGB");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->red, 80);
    EXPECT_EQ(m->green, 0);
    // 256 << 2 is 1024, the lowest red bit of a 5-5-5 colour, while 80 >> 3 is 10. Or-ing the
    // unmasked green in would give red 11.
    EXPECT_EQ(m->paletteIndex, PALETTE_nearest(pspace->palette, Rgb555(10, 0, 0)));
    EXPECT_EQ(m->paletteIndex, 8 + 10);  // the red ramp's entry, not 8 + 11
}

TEST_F(MaterialTest, BadNamesAreRefusedWithoutAMaterialLeft) {
    // The name field has room for 95 characters and the closing zero, so 96 is the first length
    // refused.
    const std::string tooLong = "1 2 3" + std::string(87, 'X') + ".RGB";  // 96 characters
    const char* names[] = {"", "AB", "A B C.RGB", "12 34.RGB", ".RGB", tooLong.c_str()};
    for (const char* name : names) {
        // Cleared for each name, so a text left by the previous refusal cannot pass for this
        // one's.
        pspace->errorText[0] = '\0';
        EXPECT_EQ(MATERIAL_load(pspace, name), nullptr) << name;
        EXPECT_NE(pspace->errorText[0], '\0') << name;
        EXPECT_EQ(ListLength(), 0) << name;
    }
    // 95 characters still fit the name field.
    const std::string longest = "1 2 3" + std::string(86, 'X') + ".RGB";
    MATERIAL* m = MATERIAL_load(pspace, longest.c_str());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(strlen(m->name), 95u);
}

TEST_F(MaterialTest, ConstructCopiesTheNameBounded) {
    std::string huge(300, 'Q');
    MATERIAL* m = MATERIAL_construct(pspace, huge.c_str());
    ASSERT_NE(m, nullptr);
    // Unlike MATERIAL_load, which refuses a name that is too long, the constructor cuts it to 95
    // characters.
    EXPECT_EQ(std::string(m->name), std::string(95, 'Q'));
    EXPECT_EQ(m->textureInfo, &MATERIAL_texture_info);
    EXPECT_EQ(pspace->materials, m);
    // Destroying takes the material out of the list directly, without going through the reference
    // count.
    MATERIAL_destroy(m);
    EXPECT_EQ(pspace->materials, nullptr);
}

TEST_F(MaterialTest, NoPaletteNoMaterial) {
    PALETTE* palette = pspace->palette;
    PSPACE_set_palette(pspace, nullptr);
    EXPECT_EQ(MATERIAL_load(pspace, "1 2 3.RGB"), nullptr);
    EXPECT_STREQ(pspace->errorText, "MATERIAL_load(): PSPACE->palette has not been initialized.");
    // The palette goes back so that the PSPACE frees it when destroyed; otherwise the counts in
    // TearDown would not match.
    PSPACE_set_palette(pspace, palette);
}

TEST_F(MaterialTest, MissingAndUnknownFilesAreRefused) {
    std::string missing = folder + "/NONE.PCX";
    EXPECT_EQ(MATERIAL_load(pspace, missing.c_str()), nullptr);
    EXPECT_EQ(std::string(pspace->errorText),
              "MATERIAL_load_file(): Error (3) reading file '" + missing + "'.");
    // The contents are a valid PCX picture, so only the extension can be the reason for the
    // refusal.
    std::string bmp = Write("PIC.BMP", WritePcx(MakePicture(8, 8, 0)));
    EXPECT_EQ(MATERIAL_load(pspace, bmp.c_str()), nullptr);
    // A PCX header takes 128 bytes and this file has 20.
    std::string bad = Write("BAD.PCX", Bytes(20, 0x0A));  // shorter than a header
    EXPECT_EQ(MATERIAL_load(pspace, bad.c_str()), nullptr);
    std::string thin = Pcx("THIN.PCX", MakePicture(1, 8, 0));  // no pane fits one column
    EXPECT_EQ(MATERIAL_load(pspace, thin.c_str()), nullptr);
    EXPECT_EQ(ListLength(), 0);
    // None of the refusals may leave a cache behind, not even the last, whose file is a
    // well-formed picture.
    EXPECT_EQ(pspace->textureCaches, nullptr);
}

TEST_F(MaterialTest, ImageTooLargeForACacheIsRefusedWithTheCacheText) {
    // A GIF whose descriptor claims 65535 x 65535: no cache can hold it.
    Bytes gif = WriteGif(MakePicture(4, 4, 0), GifOptions());
    const size_t descriptor = 13 + 768;
    ASSERT_EQ(gif[descriptor], 0x2C);
    // Bytes 5 to 8 of the descriptor are the width and height, two bytes each. All ones makes both
    // 65535, or about 4 GB at one byte per texel.
    for (size_t at : {descriptor + 5, descriptor + 6, descriptor + 7, descriptor + 8}) gif[at] = 0xFF;
    std::string name = Write("HUGE.GIF", gif);
    EXPECT_EQ(MATERIAL_load(pspace, name.c_str()), nullptr);
    EXPECT_STREQ(pspace->errorText, "MATERIAL_load(): Error constructing TEXTURE_CACHE.");
    EXPECT_EQ(ListLength(), 0);
    EXPECT_EQ(pspace->textureCaches, nullptr);
}

TEST_F(MaterialTest, SpriteTableKeepsItsFileImage) {
    Bytes table = {1, 2, 3, 4, 5, 6, 7};
    std::string name = Write("BALL.SHP", table);
    MATERIAL* m = MATERIAL_load(pspace, name.c_str());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->kind, MATERIAL_KIND_SPRITES);
    ASSERT_NE(m->fileImage, nullptr);
    EXPECT_EQ(m->fileBytes, 7u);
    EXPECT_EQ(memcmp(m->fileImage, table.data(), 7), 0);
    // Sprite tables are not decoded to texels, so they take no cache and keep the file's bytes as
    // they are.
    EXPECT_EQ(m->cache, nullptr);
    // The callback leaves the shared block as it was.
    MATERIAL* colour = MATERIAL_load(pspace, "1 2 3.RGB");
    TextureInfo* info = colour->textureInfo(colour, nullptr);
    // Both callbacks return the same block. The colour material filled it last, and the sprite
    // table's call must not overwrite that.
    EXPECT_EQ(m->textureInfo(m, nullptr), info);
    EXPECT_EQ(info->texels, &colour->paletteIndex);
}

struct ImageCase {
    const char* file;
    int kind;  // 0 PCX, 1 GIF, 2 GIF interlaced, 3 PBM, 4 ILBM
};

TEST_F(MaterialTest, EveryImageKindDecodesIntoASlotOfItsSize) {
    const ImageCase cases[] = {
        {"A.PCX", 0}, {"B.GIF", 1}, {"C.GIF", 2}, {"D.LBM", 3}, {"E.LBM", 4},
    };
    int n = 0;
    for (const ImageCase& c : cases) {
        // The width grows by one per case, from 20 to 24, so no two pictures share a cache. That
        // is why one user is expected in each.
        Picture p = MakePicture(20 + n, 9, static_cast<uint32_t>(n));
        Bytes data;
        GifOptions gif;
        IffOptions iff;
        switch (c.kind) {
            case 0: data = WritePcx(p); break;
            case 1: data = WriteGif(p, gif); break;
            case 2: gif.interlaced = true; data = WriteGif(p, gif); break;
            case 3: data = WriteIff(p, iff); break;
            default: iff.planar = true; data = WriteIff(p, iff); break;
        }
        std::string name = Write(c.file, data);
        MATERIAL* m = MATERIAL_load(pspace, name.c_str());
        ASSERT_NE(m, nullptr) << c.file << ": " << pspace->errorText;
        EXPECT_EQ(m->kind, MATERIAL_KIND_IMAGE) << c.file;
        ASSERT_NE(m->cache, nullptr);
        EXPECT_EQ(m->cache->width, 20 + n);
        EXPECT_EQ(m->cache->height, 9);
        EXPECT_EQ(m->cache->bytesPerPixel, 1);
        EXPECT_EQ(m->cache->repeatsX, 100);
        EXPECT_EQ(m->cache->users, 1);
        ASSERT_NE(m->slot, nullptr);
        // Slot and material point at each other, and both links must agree.
        EXPECT_EQ(m->slot->user, m);
        EXPECT_EQ(Texels(m), p.pixels) << c.file;
        EXPECT_NE(m->fileImage, nullptr);  // kept unless the PSPACE drops them
        EXPECT_EQ(m->averageDone, 1);
        // The expected index is worked out afresh from the decoded texels and compared with what
        // loading stored.
        uint16_t average = TextureAverageColour(m->slot, pspace->palette);
        EXPECT_EQ(m->paletteIndex, PALETTE_nearest(pspace->palette, average));
        ++n;
    }
    EXPECT_NE(MaterialGifScratch, nullptr);
}

TEST_F(MaterialTest, TransparentTexelSetsTheBitOnceByOr) {
    Picture p = MakePicture(16, 16, 1);
    // Pixel 37 is column 5 of row 2 in a picture 16 wide. A single texel of index 255 is enough to
    // make the material transparent.
    p.pixels[37] = 255;
    MATERIAL* m = MATERIAL_load(pspace, Pcx("GLASS.PCX", p).c_str());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->kind, MATERIAL_KIND_IMAGE | MATERIAL_KIND_TRANSPARENT);
    // Refreshing finds the same texel again. Adding the bit instead of or-ing it would change the
    // kind each time.
    MATERIAL_refresh(m);
    MATERIAL_refresh(m);
    EXPECT_EQ(m->kind, 0x40E8u);
}

TEST_F(MaterialTest, TextureInfoDescribesTheSlotAndStampsIt) {
    MATERIAL* m = MATERIAL_load(pspace, Pcx("WALL.PCX", MakePicture(10, 6, 2)).c_str());
    ASSERT_NE(m, nullptr);
    // An arbitrary frame number, which the callback must copy to the slot's lastUsed.
    pspace->frameCounter = 41;
    TextureInfo* info = m->textureInfo(m, nullptr);
    EXPECT_EQ(info->texels, m->slot->window.pixels);
    EXPECT_EQ(info->columns, m->cache->columns);
    EXPECT_NE(info->columns, nullptr);  // 10 x 6 is not a power of two
    EXPECT_EQ(info->rows, m->cache->rows);
    EXPECT_EQ(info->width, 10);
    EXPECT_EQ(info->height, 6);
    EXPECT_EQ(m->slot->lastUsed, 41u);
}

// Sets up two materials of equal size that share a cache with a single slot, so they compete for
// it. Here a is the older one and b, loaded last, stands first in the list.
class SharedSlotTest : public MaterialTest {
protected:
    void LoadTwo(uint32_t flags) {
        // The flags must be set before the loads, because loading is what acts on them.
        pspace->flags = flags;
        // Equal sizes put both in one cache, while the seeds make the texels differ: the first is
        // 1 in pa and 5 in pb. Texels thus shows whose picture the slot holds.
        pa = MakePicture(8, 8, 1);
        pb = MakePicture(8, 8, 5);
        a = MATERIAL_load(pspace, Pcx("A.PCX", pa).c_str());
        b = MATERIAL_load(pspace, Pcx("B.PCX", pb).c_str());
        ASSERT_TRUE(a && b) << pspace->errorText;
        ASSERT_EQ(a->cache, b->cache);
        ASSERT_EQ(TEXTURE_CACHE_slot_count(a->cache), 1);
    }
    Picture pa, pb;
    MATERIAL* a = nullptr;
    MATERIAL* b = nullptr;
};

TEST_F(SharedSlotTest, UsingOneTakesTheSlotFromTheOther) {
    LoadTwo(0);
    EXPECT_EQ(a->cache->users, 2);
    // Loading b decoded it into the only slot, taking it from a.
    EXPECT_EQ(a->slot, nullptr);
    EXPECT_EQ(b->slot->user, b);
    EXPECT_EQ(Texels(b), pb.pixels);
    pspace->frameCounter = 3;
    // Without a slot of its own, a takes the only one from b, decodes its picture again and stamps
    // the slot with the current frame.
    a->textureInfo(a, nullptr);
    EXPECT_EQ(b->slot, nullptr);
    ASSERT_NE(a->slot, nullptr);
    EXPECT_EQ(a->slot->user, a);
    EXPECT_EQ(a->slot->lastUsed, 3u);
    EXPECT_EQ(Texels(a), pa.pixels);
    b->textureInfo(b, nullptr);
    EXPECT_EQ(a->slot, nullptr);
    EXPECT_EQ(Texels(b), pb.pixels);
}

TEST_F(SharedSlotTest, DroppedFileImageIsReadAgainAndThenKept) {
    LoadTwo(PSPACE_DROP_FILE_IMAGES);
    EXPECT_EQ(a->fileImage, nullptr);
    EXPECT_EQ(b->fileImage, nullptr);
    a->textureInfo(a, nullptr);
    // The callback had to read the file from disk again. From then on the image stays in memory,
    // although the drop flag is still set.
    EXPECT_NE(a->fileImage, nullptr);
    EXPECT_EQ(Texels(a), pa.pixels);
}

TEST_F(SharedSlotTest, UnreadableFileLeavesEverythingAsItWas) {
    LoadTwo(PSPACE_DROP_FILE_IMAGES);
    TextureInfo* info = b->textureInfo(b, nullptr);
    // A copy is needed because the callbacks share one block, and info would show any change made
    // through it.
    TextureInfo before = *info;
    // The material's name is also the path of its file, so this takes away the only source of a's
    // texels; its image was dropped after loading.
    std::filesystem::remove(a->name);
    a->textureInfo(a, nullptr);
    EXPECT_EQ(a->slot, nullptr);
    EXPECT_EQ(a->fileImage, nullptr);
    // The file has to be read before a slot is taken. In the other order b would lose its picture
    // to a material that has nothing to decode.
    ASSERT_NE(b->slot, nullptr);
    EXPECT_EQ(b->slot->user, b);
    EXPECT_EQ(Texels(b), pb.pixels);
    EXPECT_EQ(memcmp(info, &before, sizeof before), 0);
    EXPECT_EQ(std::string(pspace->errorText),
              std::string("MATERIAL_load_file(): Error (3) reading file '") + a->name + "'.");
    MATERIAL_decode(a);  // no slot, no file: nothing happens
    EXPECT_EQ(b->slot->user, b);
}

TEST_F(SharedSlotTest, GrowFlagAddsASlotPerLoad) {
    LoadTwo(0);
    // Set only after a and b are loaded, so c alone adds a slot and the count goes from 1 to 2.
    pspace->flags = PSPACE_GROW_PER_MATERIAL;
    MATERIAL* c = MATERIAL_load(pspace, Pcx("C.PCX", MakePicture(8, 8, 9)).c_str());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(TEXTURE_CACHE_slot_count(c->cache), 2);
    EXPECT_EQ(c->cache->users, 3);
}

TEST_F(SharedSlotTest, TextureDetailGivesEveryMaterialItsOwnSlot) {
    LoadTwo(0);
    PSPACE_set_texture_detail(pspace, 0x10000);
    // The cache has two users and this detail gives it a slot for each.
    EXPECT_EQ(TEXTURE_CACHE_slot_count(a->cache), 2);
    PSPACE_refresh_materials(pspace);
    ASSERT_TRUE(a->slot && b->slot);
    EXPECT_NE(a->slot, b->slot);
    EXPECT_EQ(Texels(a), pa.pixels);
    EXPECT_EQ(Texels(b), pb.pixels);
}

TEST_F(SharedSlotTest, RefreshAllCallsEveryCallbackInListOrder) {
    LoadTwo(0);
    PSPACE_refresh_materials(pspace);  // b (newest) first, then a takes the slot
    EXPECT_EQ(pspace->materials, b);
    EXPECT_EQ(b->slot, nullptr);
    ASSERT_NE(a->slot, nullptr);
    EXPECT_EQ(Texels(a), pa.pixels);
}

TEST_F(SharedSlotTest, EmptyCacheGrowsByOne) {
    LoadTwo(0);
    // The number of slots follows the number of users, so pretending there are none empties the
    // cache while both materials still exist.
    a->cache->users = 0;  // detail 0: every slot is freed
    PSPACE_set_texture_detail(pspace, 0x10000);
    // Restored because a and b are still to be destroyed, and each then gives up its place as a
    // user.
    a->cache->users = 2;
    EXPECT_EQ(TEXTURE_CACHE_slot_count(a->cache), 0);
    EXPECT_EQ(b->slot, nullptr);
    // There is no slot to take over, so the cache has to add one for a.
    a->textureInfo(a, nullptr);
    EXPECT_EQ(TEXTURE_CACHE_slot_count(a->cache), 1);
    ASSERT_NE(a->slot, nullptr);
    EXPECT_EQ(Texels(a), pa.pixels);
}

TEST_F(SharedSlotTest, DestroyFreesTheSlotForReuse) {
    LoadTwo(0);
    TextureSlot* slot = b->slot;
    // This is b's only reference, so it is destroyed. The cache lives on because a still uses it,
    // which keeps the slot pointer valid for the checks below.
    MATERIAL_release(b);
    EXPECT_EQ(slot->user, nullptr);
    EXPECT_EQ(a->cache->users, 1);
    EXPECT_EQ(TEXTURE_CACHE_slot_count(a->cache), 1);
    a->textureInfo(a, nullptr);
    // The freed slot is handed out again, with no new one added.
    EXPECT_EQ(a->slot, slot);
}

TEST_F(MaterialTest, AverageOfIndexZeroIsNotRecomputedOnEveryUse) {
    // All black: the average maps to entry 0, which is still "computed".
    MATERIAL* m = MATERIAL_load(pspace, Pcx("DARK.PCX", Uniform(8, 8, 0)).c_str());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->paletteIndex, 0);
    EXPECT_EQ(m->averageDone, 1);
    // Plants a change that only a refresh would notice, so the kind shows whether the callback did
    // one.
    m->slot->window.pixels[0] = 255;  // a refresh would now find a transparent texel
    m->textureInfo(m, nullptr);
    EXPECT_EQ(m->kind, MATERIAL_KIND_IMAGE);
    m->averageDone = 0;  // only a material whose average is not known is refreshed
    m->textureInfo(m, nullptr);
    // The refresh found the planted 255, which set the transparent bit, and marked the average as
    // known again.
    EXPECT_EQ(m->kind, 0x40E8u);
    EXPECT_EQ(m->averageDone, 1);
}

TEST_F(MaterialTest, AverageColourPicksTheNearestEntry) {
    MATERIAL* m = MATERIAL_load(pspace, Pcx("RED.PCX", Uniform(4, 4, 2)).c_str());
    ASSERT_NE(m, nullptr);
    // All texels are entry 2, so their average is that entry's own colour and the search leads
    // back to it.
    EXPECT_EQ(m->paletteIndex, 2);  // pure red
}

}  // namespace
