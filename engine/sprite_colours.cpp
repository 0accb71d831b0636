// Sprite colours: rewriting a sprite through the remap table, its colour
// list, and the distinct records and lists of a table.
#include <cstring>
#include <unordered_set>

#include "engine/sprite_library.h"
#include "engine/sprite_record.h"

// Rewrites the pixel bytes inside the table image, so a second call maps the mapped colours again.
// Entries may share a record, and then all of them change; taking the indices from
// ListDistinctSprites handles each record once.
int32_t SpriteRemapColours(SpriteTable* table, uint32_t index)
{
    SpriteFrame s;
    if (!GetSpriteFrame(table, index, &s)) return SPRITE_EMPTY;
    const uint8_t* remap = CurrentRemapTable();
    uint8_t* p = s.rows;
    for (int64_t r = s.y0; r <= s.y1; ++r) {
        bool whole = ForEachRun(&p, s.end, [&](int64_t, int64_t n, bool fill, const uint8_t* bytes) {
            uint8_t* b = const_cast<uint8_t*>(bytes);  // the table's own bytes
            // A fill has one stored byte however long it is; a copy has n.
            for (int64_t i = 0; i < (fill ? 1 : n); ++i) b[i] = remap[b[i]];
        });
        // Rows before a broken one stay rewritten, and the result is still 0.
        if (!whole) break;
    }
    return 0;
}

uint32_t SpriteSize(const SpriteTable* table, uint32_t index)
{
    SpriteFrame s;
    if (!GetSpriteFrame(table, index, &s)) return 0;
    // The bounds are inclusive, hence the + 1: -5..4 is 10 wide, and the empty frame 0..-1 gives
    // 0.
    uint32_t w = uint32_t(s.x1) - uint32_t(s.x0) + 1, h = uint32_t(s.y1) - uint32_t(s.y0) + 1;
    return (w << 16) | (h & 0xFFFF);
}

int32_t SpritePaletteEntries(const SpriteTable* table, uint32_t index, uint8_t* palette)
{
    const uint8_t* list = SpriteColourList(table, index);
    if (!list) return 0;
    int32_t n = int32_t(ReadLe32(list));
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t* e = list + 4 + 4 * i;
        // Entries go to the slot named by their index byte, so the palette needs room for 256
        // triples. Slots not listed keep their colours, and a repeated index takes the last entry.
        memcpy(palette + 3 * e[0], e + 1, 3);
    }
    return n;
}

int32_t SpriteGetColours(const SpriteTable* table, uint32_t index, uint8_t* buffer)
{
    const uint8_t* list = SpriteColourList(table, index);
    if (!list) return 0;
    uint32_t n = ReadLe32(list);
    // With a null buffer just the count comes back, so a caller can size a buffer of 4 bytes per
    // entry and call again.
    if (buffer) memcpy(buffer, list + 4, size_t(n) * 4);
    return int32_t(n);
}

int32_t SpriteSetColours(SpriteTable* table, uint32_t index, const uint8_t* buffer)
{
    uint8_t* list = SpriteColourList(table, index);
    if (!list) return 0;
    uint32_t n = ReadLe32(list);
    // The stored count fixes how much is read from buffer; the list cannot grow or shrink. Sprites
    // sharing the list change with it.
    if (buffer) memcpy(list + 4, buffer, size_t(n) * 4);
    return int32_t(n);
}

// Distinct values of word `word` (0 record, 1 colour list) of the entries.
static int32_t ListDistinct(const SpriteTable* table, uint32_t word, bool skipZero, uint32_t* list)
{
    if (!table || !table->image) return 0;
    std::unordered_set<uint32_t> seen;
    int32_t n = 0;
    for (uint32_t i = 0; i < table->count; ++i) {
        uint32_t v = ReadLe32(table->image + SPRITE_TABLE_HEADER + i * SPRITE_ENTRY_BYTES + 4 * word);
        // insert reports false for a value met before, so the first entry with each value is the
        // one kept.
        if ((skipZero && v == 0) || !seen.insert(v).second) continue;
        // Stores the entry's index, not the offset: offsets 100, 200, 100 give the list 0, 1 and
        // the result 2. A null list just counts.
        if (list) list[n] = i;
        ++n;
    }
    return n;
}

int32_t ListDistinctSprites(const SpriteTable* table, uint32_t* list) { return ListDistinct(table, 0, false, list); }

// Zero is skipped here because it marks a sprite without a colour list.
int32_t ListDistinctPalettes(const SpriteTable* table, uint32_t* list) { return ListDistinct(table, 1, true, list); }
