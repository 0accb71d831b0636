/*
 * Tests the PSPACE record and what hangs on it: the counted allocator, the pair list, the links to
 * materials, texture caches and templates, and the palette search. Many tests take a snapshot of
 * the allocation counters first, build and destroy their records, and then demand the same
 * counters, which turns a leak or a missed free into a failure. Constructors of materials and
 * caches link the new record into the PSPACE they are given, and destroying that PSPACE releases
 * them. The palette search works through the global ThePspace, which its fixture swaps in and
 * restores.
 */
#include "engine/pspace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/material.h"
#include "engine/palette.h"
#include "engine/texture_cache.h"
#include "engine/view.h"
#include "tests/engine/ppl_bytes.h"
#include "tests/engine/scratch_dir.h"

namespace {

struct CounterSnapshot {
    // Read when the object is created, so a snapshot has to be declared before the first
    // allocation it should cover.
    uint32_t blocks = CountedBlocks, sum = CountedAddressSum, bytes = CountedBytes;
    void ExpectUnchanged() const {
        EXPECT_EQ(CountedBlocks, blocks);
        // The address sum tells blocks apart: freeing one block and keeping another of equal size
        // would leave count and bytes right but not this.
        EXPECT_EQ(CountedAddressSum, sum);
        EXPECT_EQ(CountedBytes, bytes);
    }
};

TEST(CountedAllocTest, CountersFollowBlocks) {
    CounterSnapshot before;
    // Requests for nothing return null and are not counted, whichever factor is zero.
    EXPECT_EQ(CountedMalloc(0), nullptr);
    EXPECT_EQ(CountedCalloc(0, 4), nullptr);
    EXPECT_EQ(CountedCalloc(4, 0), nullptr);
    // The product is 0x100010000. Cut to 32 bits it would be 0x10000, a far smaller block than was
    // asked for, so the overflow must be caught before allocating.
    EXPECT_EQ(CountedCalloc(0x10000, 0x10001), nullptr);  // product beyond 32 bits
    CountedFree(nullptr);
    before.ExpectUnchanged();

    void* a = CountedMalloc(100);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(CountedBlocks, before.blocks + 1);
    EXPECT_EQ(CountedBytes, before.bytes + 100);
    // Only the low 32 bits of the address enter the sum, so it wraps, and freeing takes the same
    // amount off again.
    EXPECT_EQ(CountedAddressSum, before.sum + static_cast<uint32_t>(reinterpret_cast<uintptr_t>(a)));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 8, 0u);

    unsigned char* z = static_cast<unsigned char*>(CountedCalloc(7, 3));
    ASSERT_NE(z, nullptr);
    // 100 bytes from the first block and 7 * 3 = 21 from this one.
    EXPECT_EQ(CountedBytes, before.bytes + 121);
    for (int i = 0; i < 21; ++i) EXPECT_EQ(z[i], 0) << i;
    memset(a, 0xAB, 100);  // the whole block is usable (ASan checks)

    CountedFree(a);
    // The caller passes no size to CountedFree, yet exactly 100 bytes come off, leaving the 21 of
    // the second block.
    EXPECT_EQ(CountedBytes, before.bytes + 21);
    CountedFree(z);
    before.ExpectUnchanged();
}

// Match callback for PairFind: it gets the stored value and the caller's argument and compares
// addresses, never what they point at.
int Equals(void* value, void* arg) { return value == arg; }

TEST(PairListTest, PushFindRemove) {
    CounterSnapshot before;
    // Only the addresses of these variables matter, so they need no values.
    int a, b, c;
    Pair* head = nullptr;
    // Push and remove return the head of the list, and the caller must store it, since either call
    // may change it.
    head = PairPush(head, &a);
    head = PairPush(head, &b);
    head = PairPush(head, &c);  // c, b, a
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->value, &c);
    EXPECT_EQ(PairFind(head, Equals, &a), &a);
    int absent;
    EXPECT_EQ(PairFind(head, Equals, &absent), nullptr);

    Pair* oldHead = head;
    head = PairRemove(head, &b);  // second pair: the head stays
    EXPECT_EQ(head, oldHead);
    EXPECT_EQ(head->next->value, &a);
    head = PairRemove(head, &absent);  // absent: unchanged
    EXPECT_EQ(head, oldHead);
    // Kept before the head goes, to show that the existing second pair moves up instead of being
    // rebuilt.
    Pair* second = head->next;
    head = PairRemove(head, &c);  // the head's value: the second pair is the head
    EXPECT_EQ(head, second);
    head = PairRemove(head, &a);
    EXPECT_EQ(head, nullptr);
    before.ExpectUnchanged();
}

TEST(PairListTest, RemoveTakesOnlyTheFirstOfEqualValues) {
    int a;
    // The same value may be in the list twice; each removal takes one pair, so two calls are
    // needed to empty it.
    Pair* head = PairPush(PairPush(nullptr, &a), &a);
    head = PairRemove(head, &a);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->value, &a);
    EXPECT_EQ(head->next, nullptr);
    head = PairRemove(head, &a);
    EXPECT_EQ(head, nullptr);
}

TEST(PspaceTest, ConstructSetsFieldsAndDestroyReturnsEveryBlock) {
    CounterSnapshot before;
    PSPACE* p = PSPACE_construct(20000, 400);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->flags, 0u);
    EXPECT_EQ(p->spanCapacity, 20000);
    EXPECT_EQ(p->lineCapacity, 400);
    EXPECT_EQ(p->spansUsed, 0);
    EXPECT_NE(p->spanPool, nullptr);
    EXPECT_NE(p->lineHeads, nullptr);
    EXPECT_EQ(p->frameCounter, 0u);
    EXPECT_EQ(p->view, nullptr);
    EXPECT_EQ(p->palette, nullptr);
    // All ones and zero are the neutral start values for collecting bits with AND and with OR.
    EXPECT_EQ(p->faceAndMask, 0xFFFFFFFFu);
    EXPECT_EQ(p->faceOrMask, 0u);
    EXPECT_EQ(p->templates, nullptr);
    EXPECT_EQ(p->textureCaches, nullptr);
    EXPECT_EQ(p->materials, nullptr);
    EXPECT_EQ(p->reserved, 0u);
    EXPECT_STREQ(p->errorText, "");
    EXPECT_EQ(CountedBlocks, before.blocks + 3);
    // Three blocks: the record itself, 20000 spans of 36 bytes (720000) and 400 line heads of 4
    // bytes (1600).
    EXPECT_EQ(CountedBytes, before.bytes + sizeof(PSPACE) + 20000u * 36 + 400u * 4);
    PSPACE_destroy(p);
    before.ExpectUnchanged();
    PSPACE_destroy(nullptr);
}

TEST(PspaceTest, ConstructRefusesWhatCannotBeAllocated) {
    CounterSnapshot before;
    EXPECT_EQ(PSPACE_construct(0, 400), nullptr);
    EXPECT_EQ(PSPACE_construct(20000, 0), nullptr);
    EXPECT_EQ(PSPACE_construct(-1, 400), nullptr);
    // INT32_MAX spans of 36 bytes come to about 77 billion bytes, so the size must be checked
    // before it is narrowed to 32 bits.
    EXPECT_EQ(PSPACE_construct(INT32_MAX, 400), nullptr);  // pool beyond 32 bits
    before.ExpectUnchanged();  // nothing half made stays behind
}

TEST(PspaceTest, ErrorTextIsReplacedAndCut) {
    PSPACE* p = PSPACE_construct(10, 10);
    ASSERT_NE(p, nullptr);
    PSPACE_error(p, "first %d", 1);
    EXPECT_STREQ(p->errorText, "first 1");
    PSPACE_error(p, "%s", "second");
    EXPECT_STREQ(p->errorText, "second");
    std::string longText(300, 'x');
    // Filling the buffer first removes old zero bytes, so the terminator found at index 127 must
    // have been written by the call itself.
    memset(p->errorText, 'y', sizeof p->errorText);
    PSPACE_error(p, "%s", longText.c_str());
    // 300 characters are cut to 127 plus the terminator.
    EXPECT_EQ(strlen(p->errorText), 127u);
    EXPECT_EQ(p->errorText[127], '\0');
    // An error without a PSPACE to store it in is dropped.
    PSPACE_error(nullptr, "ignored");
    PSPACE_destroy(p);
}

TEST(PspaceTest, DestroyReleasesOwnedRecordsButNotTemplates) {
    CounterSnapshot before;
    PSPACE* p = PSPACE_construct(100, 10);
    ASSERT_NE(p, nullptr);
    // A VIEW with both arrays and a sprite window, as the renderer makes it.
    VIEW* view = static_cast<VIEW*>(CountedCalloc(1, sizeof(VIEW)));
    ASSERT_NE(view, nullptr);
    view->firstFace = static_cast<ViewFace*>(CountedMalloc(4 * sizeof(ViewFace)));
    view->firstVertex = static_cast<ViewVertex*>(CountedMalloc(8 * sizeof(ViewVertex)));
    view->spriteWindow = WindowCreate(16, 8);
    // Pane corners are inclusive, so 15 and 7 cover the whole 16 x 8 window.
    view->spritePane = PaneCreate(view->spriteWindow, 0, 0, 15, 7);
    PSPACE_set_view(p, view);
    PALETTE* palette = PALETTE_construct(p);
    ASSERT_NE(palette, nullptr);
    PSPACE_set_palette(p, palette);
    TEXTURE_CACHE* cache = TEXTURE_CACHE_construct(p, 10, 6, 1, 100, 100);
    ASSERT_NE(cache, nullptr);
    // The result is not kept: the constructor has linked the cache into p, and the destroy below
    // has to find it there.
    TEXTURE_CACHE_construct(p, 64, 64, 1, 100, 100);
    MATERIAL* m1 = MATERIAL_construct(p, "a.pcx");
    MATERIAL* m2 = MATERIAL_construct(p, "b.pcx");
    ASSERT_TRUE(m1 && m2);
    // Ties material, cache and slot together in both directions, so that the destroy has to take
    // apart records that refer to each other.
    m1->cache = cache;
    cache->users = 1;
    TEXTURE_CACHE_grow(cache, 1);
    m1->slot = TextureSlotTake(cache->slots);
    TextureSlotSetUser(m1->slot, m1);
    int tplStandIn;
    // The address of a local int stands where a template would be. The list may hold and compare
    // it, but freeing or reading through it as a template would be an error, which shows that
    // templates are not owned.
    PSPACE_link_template(p, reinterpret_cast<TPL*>(&tplStandIn));
    PSPACE_destroy(p);
    before.ExpectUnchanged();  // ASan reports any use after free on the way
}

TEST(PspaceTest, LinkAndUnlinkMaterialsAndCaches) {
    PSPACE* p = PSPACE_construct(10, 10);
    ASSERT_NE(p, nullptr);
    MATERIAL* a = MATERIAL_construct(p, "A.PCX");
    MATERIAL* b = MATERIAL_construct(p, "B.PCX");
    MATERIAL* c = MATERIAL_construct(p, "C.PCX");
    EXPECT_EQ(p->materials, c);  // newest at the head
    PSPACE_unlink_material(p, b);
    EXPECT_EQ(p->materials, c);
    EXPECT_EQ(c->next, a);
    PSPACE_unlink_material(p, b);  // absent: nothing changes
    EXPECT_EQ(c->next, a);
    // Linked again before the destroy, which releases only what it can reach from p; the cache y
    // below is treated the same way.
    PSPACE_link_material(p, b);
    EXPECT_EQ(p->materials, b);
    EXPECT_EQ(b->next, c);

    TEXTURE_CACHE* x = TEXTURE_CACHE_construct(p, 8, 8, 1, 100, 100);
    TEXTURE_CACHE* y = TEXTURE_CACHE_construct(p, 16, 8, 1, 100, 100);
    EXPECT_EQ(p->textureCaches, y);
    PSPACE_unlink_texture(p, y);
    EXPECT_EQ(p->textureCaches, x);
    PSPACE_link_texture(p, y);
    EXPECT_EQ(p->textureCaches, y);
    EXPECT_EQ(y->next, x);

    int t1, t2;
    PSPACE_link_template(p, reinterpret_cast<TPL*>(&t1));
    PSPACE_link_template(p, reinterpret_cast<TPL*>(&t2));
    // Removes the older template, which sits behind the newer one, so the head stays.
    PSPACE_unlink_template(p, reinterpret_cast<TPL*>(&t1));
    ASSERT_NE(p->templates, nullptr);
    EXPECT_EQ(p->templates->value, &t2);
    EXPECT_EQ(p->templates->next, nullptr);
    PSPACE_destroy(p);
}

// set_texture_detail: wanted = scale x users rounded, a half up.
TEST(PspaceTest, TextureDetailSetsSlotCounts) {
    // Scale is 16.16. 0x8000 times 3 users is 0x18000, and adding a half gives 0x20000, so 2
    // slots; 0x7FFF times 3 is 0x17FFD, which with the half stays below 2.0 and gives 1.
    struct Case {
        int32_t scale, users, slots, expected;
    } cases[] = {
        {0x10000, 3, 5, 3},   // frees 2
        {0x10000, 3, 1, 3},   // adds 2
        {0x10000, 3, 3, 3},
        {0x8000, 3, 1, 2},    // 1.5 rounds up
        {0x7FFF, 3, 1, 1},    // just below 1.5
        {0x20000, 2, 1, 4},
        {0, 4, 2, 0},         // shrinks to nothing
    };
    for (const Case& c : cases) {
        CounterSnapshot before;
        PSPACE* p = PSPACE_construct(10, 10);
        ASSERT_NE(p, nullptr);
        TEXTURE_CACHE* cache = TEXTURE_CACHE_construct(p, 8, 8, 1, 100, 100);
        ASSERT_NE(cache, nullptr);
        // A new cache already has one slot, hence the - 1. For the cases that start with one slot
        // this grows by nothing.
        TEXTURE_CACHE_grow(cache, c.slots - 1);
        cache->users = c.users;
        PSPACE_set_texture_detail(p, c.scale);
        EXPECT_EQ(TEXTURE_CACHE_slot_count(cache), c.expected)
            << "scale " << c.scale << " users " << c.users << " slots " << c.slots;
        PSPACE_destroy(p);
        before.ExpectUnchanged();
    }
}

TEST(PspaceTest, TextureDetailVisitsEveryCache) {
    PSPACE* p = PSPACE_construct(10, 10);
    TEXTURE_CACHE* a = TEXTURE_CACHE_construct(p, 8, 8, 1, 100, 100);
    TEXTURE_CACHE* b = TEXTURE_CACHE_construct(p, 10, 8, 1, 100, 100);
    // Different user counts show that each cache is sized from its own users and not from those of
    // the first in the list.
    a->users = 2;
    b->users = 4;
    PSPACE_set_texture_detail(p, 0x10000);
    EXPECT_EQ(TEXTURE_CACHE_slot_count(a), 2);
    EXPECT_EQ(TEXTURE_CACHE_slot_count(b), 4);
    PSPACE_destroy(p);
}

// Gives each test a PSPACE with a zeroed palette and makes it the global one, because
// NearestPaletteColour takes only the colour and finds the palette through ThePspace.
class NearestColourTest : public ::testing::Test {
protected:
    void SetUp() override {
        pspace = PSPACE_construct(10, 10);
        ASSERT_NE(pspace, nullptr);
        palette = PALETTE_construct(pspace);
        ASSERT_NE(palette, nullptr);
        PSPACE_set_palette(pspace, palette);
        saved = ThePspace;
        ThePspace = pspace;
    }
    void TearDown() override {
        // Also releases the palette, provided it is still set on the PSPACE at this point.
        PSPACE_destroy(pspace);
        ThePspace = saved;
    }
    // Components are 6-bit values from 0 to 63 and count four times as much in the search, so 63
    // stands for 252.
    void Rgb6(int i, int r, int g, int b) {
        palette->rgb6[i][0] = static_cast<uint8_t>(r);
        palette->rgb6[i][1] = static_cast<uint8_t>(g);
        palette->rgb6[i][2] = static_cast<uint8_t>(b);
    }
    PSPACE* pspace = nullptr;
    PALETTE* palette = nullptr;
    PSPACE* saved = nullptr;
};

TEST_F(NearestColourTest, FirstOfEqualDistancesWins) {
    // A zeroed palette: every entry is black, so black maps to entry 0.
    EXPECT_EQ(NearestPaletteColour(0, 0, 0), 0);
    // Moves all entries to near white, far from the grey that is searched for, so that only the
    // entries set below compete.
    for (int i = 0; i < 256; ++i) Rgb6(i, 63, 63, 63);
    // 10 * 4 = 40 is 8 above 32 in each component, and 6 * 4 = 24 in entry 9 is 8 below, hence the
    // tie.
    Rgb6(7, 10, 10, 10);   // distance 3 x 8 from (32, 32, 32)
    Rgb6(9, 6, 6, 6);      // distance 3 x 8 as well: the lower index wins
    EXPECT_EQ(NearestPaletteColour(32, 32, 32), 7);
    Rgb6(12, 8, 8, 8);     // exact
    EXPECT_EQ(NearestPaletteColour(32, 32, 32), 12);
}

TEST_F(NearestColourTest, UsesScaledSixBitComponentsOverAllEntries) {
    for (int i = 0; i < 256; ++i) Rgb6(i, 0, 0, 0);
    Rgb6(200, 63, 0, 0);  // 252 red; its used flag is not consulted
    EXPECT_EQ(NearestPaletteColour(255, 0, 0), 200);
    EXPECT_EQ(NearestPaletteColour(100, 0, 0), 0);  // 100 from black, 152 from red
    // 130 from black but only 122 from 252; the change from one entry to the other lies at 126.
    EXPECT_EQ(NearestPaletteColour(130, 0, 0), 200);
}

TEST_F(NearestColourTest, NoGlobalPaletteGivesZero) {
    PSPACE_set_palette(pspace, nullptr);
    EXPECT_EQ(NearestPaletteColour(255, 255, 255), 0);
    // Set back so that the destroy in TearDown can reach and release the palette.
    PSPACE_set_palette(pspace, palette);
    ThePspace = nullptr;
    EXPECT_EQ(NearestPaletteColour(255, 255, 255), 0);
}

TEST(PspaceTest, LoadPaletteStoresItOrLeavesNone) {
    ScratchDir dir;
    std::string good = dir.Write("crater.ppl", PplBytes(TestPalette()));
    // 100 bytes are too few for a palette file, so reading fails part way.
    std::string shortFile = dir.Write("short.ppl", std::vector<uint8_t>(100, 0));
    CounterSnapshot before;
    PSPACE* p = PSPACE_construct(10, 10);
    ASSERT_NE(p, nullptr);
    PALETTE* palette = PSPACE_load_palette(p, good.c_str());
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(p->palette, palette);
    EXPECT_EQ(palette->hardware[2], 0x7C00);  // invalidated, then synced
    EXPECT_EQ(palette->hardware[200], 0);     // unused entries untouched

    // Loading clears the palette word before it reads, so after a failure p has no palette rather
    // than the earlier one.
    EXPECT_EQ(PSPACE_load_palette(p, shortFile.c_str()), nullptr);
    EXPECT_EQ(p->palette, nullptr);  // the word was cleared first
    EXPECT_EQ(std::string(p->errorText), "PALETTE_load(): Error reading file '" + shortFile + "'.");
    // The failed load neither freed the first palette nor kept a link to it, so destroying p would
    // miss it and the counters would not balance.
    PALETTE_destroy(palette);  // the earlier palette is the caller's
    PSPACE_destroy(p);
    before.ExpectUnchanged();
}

}  // namespace
