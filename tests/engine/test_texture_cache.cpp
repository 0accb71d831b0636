/*
 * Tests the texture cache at three levels: whole caches linked from a PSPACE, the slots inside a
 * cache, and the colour checks on one slot's pixels. A cache has row and column tables whose byte
 * offsets add up to a texel's place, plus a list of slots that hold the pixels. A slot and the
 * MATERIAL using it point at each other, and freeing the slot clears the material's pointer. The
 * push and unlink functions return the new list head, which the caller has to store.
 */
#include "engine/texture_cache.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/material.h"
#include "engine/palette.h"
#include "engine/pspace.h"

namespace {

// The answer for 1 is 0, although 1 is two to the power of zero. INT32_MIN has a single bit set
// but is negative, so a bare single-bit test would get it wrong.
TEST(TextureCacheTest, IsPowerOfTwo) {
    struct Case { int32_t value, expected; } cases[] = {
        {0, 0}, {1, 0}, {2, 1}, {3, 0}, {4, 1}, {6, 0}, {64, 1}, {100, 0},
        {1 << 30, 1}, {-2, 0}, {INT32_MIN, 0}, {INT32_MAX, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPowerOfTwo(c.value), c.expected) << c.value;
}

// Each test gets a PSPACE of its own, so its cache list starts empty; the checks on the list head
// and on the last next pointer rely on this.
class CacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        pspace = PSPACE_construct(10, 10);
        ASSERT_NE(pspace, nullptr);
    }
    void TearDown() override { PSPACE_destroy(pspace); }
    PSPACE* pspace = nullptr;
};

TEST_F(CacheTest, PowerOfTwoSizesHaveOnlyARowTable) {
    TEXTURE_CACHE* c = TEXTURE_CACHE_construct(pspace, 64, 64, 1, 100, 100);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->columns, nullptr);
    // The 100 repeats asked for don't enlarge the table when both sides are powers of two: there
    // is one entry per row.
    EXPECT_EQ(TEXTURE_CACHE_row_entries(c), 64u);
    for (int j = 0; j < 64; ++j) ASSERT_EQ(c->rows[j], static_cast<uint32_t>(j * 64));
    // Guards: the neighbours modulo the height.
    EXPECT_EQ(c->rows[-1], 63u * 64);
    EXPECT_EQ(c->rows[64], 0u);

    TEXTURE_CACHE* wide = TEXTURE_CACHE_construct(pspace, 32, 8, 2, 100, 100);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->columns, nullptr);
    // Row entries are byte offsets, so the pixel size counts: row 3 starts at 3 * 32 * 2 = 192.
    EXPECT_EQ(wide->rows[3], 3u * 32 * 2);
}

TEST_F(CacheTest, OtherSizesRepeatBothTables) {
    // One side that is not a power of two is enough: the height of 64 still gets its rows repeated
    // 100 times, because the width is 100.
    TEXTURE_CACHE* c = TEXTURE_CACHE_construct(pspace, 100, 64, 1, 100, 100);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->columns, nullptr);
    EXPECT_EQ(TEXTURE_CACHE_column_entries(c), 10000u);
    EXPECT_EQ(TEXTURE_CACHE_row_entries(c), 6400u);
    for (uint32_t u = 0; u < 10000; ++u) ASSERT_EQ(c->columns[u], u % 100) << u;
    for (uint32_t v = 0; v < 6400; ++v) ASSERT_EQ(c->rows[v], (v % 64) * 100) << v;
    // The address forms at -1 and at 100 repeats stay inside (ASan) and wrap.
    EXPECT_EQ(c->columns[-1], 99u);
    EXPECT_EQ(c->columns[10000], 0u);
    EXPECT_EQ(c->rows[-1], 63u * 100);
    EXPECT_EQ(c->rows[6400], 0u);
    // A texel (u, v) inside the repeats lies at row[v] + column[u].
    EXPECT_EQ(c->rows[64 * 7 + 5] + c->columns[100 * 3 + 9], 5u * 100 + 9);

    TEXTURE_CACHE* two = TEXTURE_CACHE_construct(pspace, 10, 6, 2, 3, 2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(TEXTURE_CACHE_column_entries(two), 30u);
    EXPECT_EQ(TEXTURE_CACHE_row_entries(two), 12u);
    // Entry 13 wraps to column 3, at 2 bytes per pixel offset 6. Row entry 7 below wraps to row 1,
    // offset 20.
    EXPECT_EQ(two->columns[13], 3u * 2);
    EXPECT_EQ(two->rows[7], 1u * 10 * 2);
    EXPECT_EQ(two->columns[-1], 9u * 2);
    EXPECT_EQ(two->rows[12], 0u);
}

TEST_F(CacheTest, ConstructLinksOneSlotAndDestroyUnlinks) {
    // These global counters must return to their starting values at the end, so a table, slot or
    // pixel block that destroy leaves behind shows up as a difference.
    uint32_t blocks = CountedBlocks, bytes = CountedBytes;
    TEXTURE_CACHE* a = TEXTURE_CACHE_construct(pspace, 10, 6, 1, 100, 100);
    TEXTURE_CACHE* b = TEXTURE_CACHE_construct(pspace, 16, 16, 1, 100, 100);
    ASSERT_TRUE(a && b);
    // A new cache goes to the front of the list, so b comes before the older a.
    EXPECT_EQ(pspace->textureCaches, b);
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(a->next, nullptr);
    EXPECT_EQ(a->users, 0);
    EXPECT_EQ(a->owner, pspace);
    EXPECT_EQ(TEXTURE_CACHE_slot_count(a), 1);
    TextureSlot* s = a->slots;
    EXPECT_EQ(s->user, nullptr);
    EXPECT_EQ(s->lastUsed, 0u);
    EXPECT_EQ(s->window.widthMinus1, 9);
    EXPECT_EQ(s->window.heightMinus1, 5);
    EXPECT_EQ(s->bytesPerPixel, 1);
    memset(s->window.pixels, 0, 60);  // texels allocated whole (ASan)
    TEXTURE_CACHE_destroy(b);
    EXPECT_EQ(pspace->textureCaches, a);
    TEXTURE_CACHE_destroy(a);
    EXPECT_EQ(pspace->textureCaches, nullptr);
    TEXTURE_CACHE_destroy(nullptr);
    EXPECT_EQ(CountedBlocks, blocks);
    EXPECT_EQ(CountedBytes, bytes);
}

TEST_F(CacheTest, ConstructRefusesEmptyOrHugeSizes) {
    uint32_t blocks = CountedBlocks;
    EXPECT_EQ(TEXTURE_CACHE_construct(pspace, 0, 8, 1, 100, 100), nullptr);
    EXPECT_EQ(TEXTURE_CACHE_construct(pspace, 8, -1, 1, 100, 100), nullptr);
    EXPECT_EQ(TEXTURE_CACHE_construct(pspace, 8, 8, 0, 100, 100), nullptr);
    // A repeat count of 0 would leave a table for this width of 10 without entries.
    EXPECT_EQ(TEXTURE_CACHE_construct(pspace, 10, 8, 1, 0, 100), nullptr);
    // The product is 2^32, which would wrap to 0 in 32 bits and look like a tiny size.
    EXPECT_EQ(TEXTURE_CACHE_construct(pspace, 0x10000, 0x10000, 1, 1, 1), nullptr);
    // The picture itself is small here, but the column table would need 30000 * 100000 =
    // 3,000,000,000 entries.
    EXPECT_EQ(TEXTURE_CACHE_construct(pspace, 30000, 3, 1, 100000, 1), nullptr);
    // A refusal must not keep any counted block or link a half-built cache.
    EXPECT_EQ(CountedBlocks, blocks);
    EXPECT_EQ(pspace->textureCaches, nullptr);
}

TEST_F(CacheTest, FindMatchesSizeAndRepeatsNotAbove) {
    TEXTURE_CACHE* narrow = TEXTURE_CACHE_construct(pspace, 10, 6, 1, 200, 100);
    TEXTURE_CACHE* plain = TEXTURE_CACHE_construct(pspace, 10, 6, 1, 100, 100);
    TEXTURE_CACHE* two = TEXTURE_CACHE_construct(pspace, 10, 6, 2, 100, 100);
    // The list now runs two, plain, narrow. Find returns the first cache with equal width, height
    // and pixel size whose repeat counts are not above those asked for, so a request for 50
    // matches neither 100 nor 200.
    TEXTURE_CACHE* head = pspace->textureCaches;
    EXPECT_EQ(TEXTURE_CACHE_find(head, 10, 6, 1, 100, 100), plain);
    EXPECT_EQ(TEXTURE_CACHE_find(head, 10, 6, 2, 100, 100), two);
    EXPECT_EQ(TEXTURE_CACHE_find(head, 10, 6, 1, 50, 100), nullptr);
    EXPECT_EQ(TEXTURE_CACHE_find(head, 6, 10, 1, 100, 100), nullptr);
    // Asking for more repeats also finds the first built with fewer.
    EXPECT_EQ(TEXTURE_CACHE_find(head, 10, 6, 1, 300, 100), plain);
    pspace->textureCaches = TEXTURE_CACHE_unlink(pspace->textureCaches, plain);
    EXPECT_EQ(TEXTURE_CACHE_find(pspace->textureCaches, 10, 6, 1, 100, 100), nullptr);
    EXPECT_EQ(TEXTURE_CACHE_find(pspace->textureCaches, 10, 6, 1, 200, 100), narrow);
    // Unlinking a cache that is not in the list leaves it alone and returns the same head.
    EXPECT_EQ(TEXTURE_CACHE_unlink(pspace->textureCaches, plain), two);  // absent now
    pspace->textureCaches = TEXTURE_CACHE_push(pspace->textureCaches, plain);
    EXPECT_EQ(pspace->textureCaches, plain);
    EXPECT_EQ(plain->next, two);
}

// Slots stamped in list order; a stamp of 0 with user null is a free slot.
struct SlotList {
    TextureSlot* head = nullptr;
    TextureSlot* at[8] = {};
    MATERIAL users[8] = {};
    // A negative number asks for a free slot. The stamps are passed as 64-bit values so that
    // 0xFFFFFFFF stays a valid late stamp and is not mistaken for -1.
    SlotList(std::initializer_list<int64_t> stamps) {
        int n = static_cast<int>(stamps.size());
        int i = 0;
        for (int64_t s : stamps) {
            TextureSlot* slot = TextureSlotCreate(2, 2, 1);
            slot->lastUsed = static_cast<uint32_t>(s < 0 ? 0 : s);
            if (s >= 0) TextureSlotSetUser(slot, &users[i]);
            at[i++] = slot;
        }
        // Push adds at the front, so going backwards makes the list order equal the order of at.
        for (int k = n - 1; k >= 0; --k) head = TextureSlotPush(head, at[k]);
    }
    ~SlotList() {
        while (head) {
            TextureSlot* s = head;
            head = TextureSlotUnlink(head, s);
            TextureSlotFree(s);
        }
    }
};

TEST(TextureSlotTest, TakeFreeFirstElseOldestStamp) {
    {
        SlotList list{7, 3, 3};
        EXPECT_EQ(TextureSlotCount(list.head), 3);
        EXPECT_EQ(TextureSlotTake(list.head), list.at[1]);  // first of equal minima
    }
    {
        SlotList list{7, 3, -1, 1, -1};  // -1: free
        // The first free slot wins over the used one with stamp 1 and over the second free slot.
        EXPECT_EQ(TextureSlotTake(list.head), list.at[2]);
    }
    {
        // Unsigned stamps: 0x80000000 is later than 5, not earlier.
        SlotList list{static_cast<int64_t>(0x80000000u), 5, static_cast<int64_t>(0xFFFFFFFFu)};
        EXPECT_EQ(TextureSlotTake(list.head), list.at[1]);
    }
    EXPECT_EQ(TextureSlotTake(nullptr), nullptr);
}

TEST(TextureSlotTest, FreeClearsTheUsersSlotPointer) {
    MATERIAL m = {};
    TextureSlot* slot = TextureSlotCreate(3, 3, 2);
    ASSERT_NE(slot, nullptr);
    // Both directions of the link are set, as free follows the slot's user to clear the material's
    // pointer.
    m.slot = slot;
    TextureSlotSetUser(slot, &m);
    TextureSlotFree(slot);
    EXPECT_EQ(m.slot, nullptr);
    TextureSlotFree(nullptr);
}

TEST(TextureSlotTest, PushUnlinkCount) {
    SlotList list{1, 2, 3};
    TextureSlot* extra = TextureSlotCreate(2, 2, 1);
    TextureSlot* head = TextureSlotUnlink(list.head, list.at[1]);
    EXPECT_EQ(head, list.at[0]);
    EXPECT_EQ(TextureSlotCount(head), 2);
    EXPECT_EQ(TextureSlotUnlink(head, extra), head);  // absent
    head = TextureSlotUnlink(head, list.at[0]);
    EXPECT_EQ(head, list.at[2]);
    head = TextureSlotPush(head, list.at[1]);
    head = TextureSlotPush(head, list.at[0]);
    EXPECT_EQ(TextureSlotCount(head), 3);
    // The destructor frees from list.head, so the rebuilt list has to be stored back. The slot in
    // extra was never linked and is freed on its own.
    list.head = head;
    TextureSlotFree(extra);
}

TEST_F(CacheTest, GrowAndShrinkTakeFreeSlotsFirstThenLeastRecentlyUsed) {
    TEXTURE_CACHE* c = TEXTURE_CACHE_construct(pspace, 4, 4, 1, 100, 100);
    ASSERT_NE(c, nullptr);
    // Construction already made one slot, so adding three gives four; the return value counts only
    // the added ones.
    EXPECT_EQ(TEXTURE_CACHE_grow(c, 3), 3);
    EXPECT_EQ(TEXTURE_CACHE_slot_count(c), 4);
    MATERIAL a = {}, b = {};
    TextureSlot* first = c->slots;
    TextureSlot* second = first->next;
    a.slot = first;
    TextureSlotSetUser(first, &a);
    // The slot of a is first in the list but has the later stamp, so the removal order below must
    // come from the stamps (4 before 9) and not from the position.
    first->lastUsed = 9;
    b.slot = second;
    TextureSlotSetUser(second, &b);
    second->lastUsed = 4;
    EXPECT_EQ(TEXTURE_CACHE_shrink(c, 2), 2);  // the two free ones
    EXPECT_EQ(a.slot, first);
    EXPECT_EQ(b.slot, second);
    EXPECT_EQ(TEXTURE_CACHE_shrink(c, 1), 1);  // then b's, used longest ago
    EXPECT_EQ(b.slot, nullptr);
    EXPECT_EQ(a.slot, first);
    EXPECT_EQ(TEXTURE_CACHE_shrink(c, 5), 1);  // stops when empty
    EXPECT_EQ(a.slot, nullptr);
    EXPECT_EQ(TEXTURE_CACHE_slot_count(c), 0);
    EXPECT_EQ(TEXTURE_CACHE_grow(c, 0), 0);
    EXPECT_EQ(TEXTURE_CACHE_grow(c, 2), 2);
    // The list was empty before this grow, so the slot size of 4 comes from the cache and not from
    // an existing slot.
    EXPECT_EQ(c->slots->window.widthMinus1, 3);
}

TEST(TextureAverageTest, AverageColourBySize) {
    PALETTE* palette = PALETTE_construct(nullptr);
    ASSERT_NE(palette, nullptr);
    palette->colour[255] = Rgb555(5, 10, 20);
    palette->colour[1] = Rgb555(31, 0, 1);
    palette->colour[2] = Rgb555(0, 31, 2);

    TextureSlot* s = TextureSlotCreate(4, 2, 1);
    memset(s->window.pixels, 255, 8);
    EXPECT_EQ(TextureAverageColour(s, palette), Rgb555(5, 10, 20));
    // In one-byte textures index 255 marks transparency, yet its palette colour still counts in
    // the average above.
    EXPECT_EQ(TextureHasTransparency(s), 1);
    const uint8_t mixed[8] = {1, 1, 1, 2, 2, 2, 2, 2};  // truncating averages
    memcpy(s->window.pixels, mixed, 8);
    // Three pixels of colour 1 and five of colour 2 give red 93 / 8 = 11, green 155 / 8 = 19 and
    // blue 13 / 8 = 1.
    EXPECT_EQ(TextureAverageColour(s, palette), Rgb555(31 * 3 / 8, 31 * 5 / 8, (3 + 10) / 8));
    EXPECT_EQ(TextureHasTransparency(s), 0);
    TextureSlotFree(s);

    TextureSlot* w = TextureSlotCreate(2, 1, 2);
    const uint8_t words[4] = {0x1F, 0x00, 0x00, 0x7C};  // blue, red (little-endian)
    memcpy(w->window.pixels, words, 4);
    // Two-byte pixels carry their own 5-bit channels, so no palette is needed; 31 / 2 truncates to
    // 15 for red and blue.
    EXPECT_EQ(TextureAverageColour(w, nullptr), Rgb555(15, 0, 15));
    EXPECT_EQ(TextureHasTransparency(w), 0);
    w->window.pixels[3] |= 0x80;  // bit 15
    EXPECT_EQ(TextureHasTransparency(w), 1);
    TextureSlotFree(w);

    // Three bytes per pixel is neither supported form, so both functions answer 0 even with every
    // byte at 255.
    TextureSlot* odd = TextureSlotCreate(2, 2, 3);
    memset(odd->window.pixels, 255, 12);
    EXPECT_EQ(TextureAverageColour(odd, palette), 0);
    EXPECT_EQ(TextureHasTransparency(odd), 0);
    TextureSlotFree(odd);
    PALETTE_destroy(palette);
}

}  // namespace
