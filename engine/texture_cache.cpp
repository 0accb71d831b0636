/*
 * Builds pools of equal-size texel buffers together with the offset tables used to address them,
 * and picks which buffer to reuse. Construction makes the tables and a first slot, then links the
 * cache to its PSPACE; growing and shrinking later change only the slot list. A slot's user field
 * ties it to a material, and freeing the slot tells that material first. The push and unlink
 * functions return the list's new head, which the caller must store.
 */
#include "engine/texture_cache.h"

#include <cstring>

#include "engine/material.h"
#include "engine/palette.h"
#include "engine/pspace.h"

namespace {
// A table of n entries plus one guard on each side; returns the pointer to
// entry 0. entry(i) gives the offset of index i, and the guards take the
// values of indices n - 1 and 0, the neighbours modulo n.
template <typename Entry>
uint32_t* MakeTable(uint32_t n, Entry entry) {
    // The upper limit keeps (n + 2) * 4 within 32 bits.
    if (n == 0 || n > UINT32_MAX / 4 - 2) return nullptr;
    uint32_t* block = static_cast<uint32_t*>(CountedMalloc((n + 2) * 4));
    if (!block) return nullptr;
    // Entry 0 sits one word into the block, so table[-1] is valid memory and FreeTable must step
    // back before freeing.
    uint32_t* table = block + 1;
    for (uint32_t i = 0; i < n; ++i) table[i] = entry(i);
    // With offsets 0, 1, 2, 3 the front guard becomes 3 and the rear guard 0. Both copies need the
    // loop above to have finished.
    table[-1] = table[n - 1];
    table[n] = table[0];
    return table;
}

// Accepts null, so a cache whose tables were only partly made can be released the same way.
void FreeTable(uint32_t* table) {
    if (table) CountedFree(table - 1);
}

// Widens before multiplying, so callers can compare the size with a 32-bit limit. The arguments
// must be positive, since a negative one would convert to a huge value.
uint64_t TexelBytes(int32_t width, int32_t height, int32_t bytesPerPixel) {
    return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) *
           static_cast<uint64_t>(bytesPerPixel);
}
}  // namespace

int32_t IsPowerOfTwo(int32_t value) {
    // Subtracting 1 flips the lowest set bit and those below it: 64 & 63 is 0, but 48 & 47 is 32.
    // A size of 1 is refused and so takes the table path.
    return value >= 2 && (value & (value - 1)) == 0 ? 1 : 0;
}

uint32_t TEXTURE_CACHE_column_entries(const TEXTURE_CACHE* cache) {
    if (!cache->columns) return 0;
    return static_cast<uint32_t>(cache->width) * static_cast<uint32_t>(cache->repeatsX);
}

uint32_t TEXTURE_CACHE_row_entries(const TEXTURE_CACHE* cache) {
    // Without a column table the row table covers a single repeat, whatever repeatsY says.
    if (!cache->columns) return static_cast<uint32_t>(cache->height);
    return static_cast<uint32_t>(cache->height) * static_cast<uint32_t>(cache->repeatsY);
}

TEXTURE_CACHE* TEXTURE_CACHE_construct(PSPACE* pspace, int32_t width, int32_t height,
                                       int32_t bytesPerPixel, int32_t repeatsX,
                                       int32_t repeatsY) {
    if (width < 1 || height < 1 || bytesPerPixel < 1 || repeatsX < 1 || repeatsY < 1)
        return nullptr;
    // Every offset the tables hold must fit in 32 bits.
    if (TexelBytes(width, height, bytesPerPixel) > 0x7FFFFFFFu) return nullptr;
    // Bounds the entry counts so that the 32-bit products passed to MakeTable cannot wrap.
    if (static_cast<uint64_t>(width) * repeatsX > 0x3FFFFFFFu ||
        static_cast<uint64_t>(height) * repeatsY > 0x3FFFFFFFu)
        return nullptr;

    TEXTURE_CACHE* cache = static_cast<TEXTURE_CACHE*>(CountedMalloc(sizeof(TEXTURE_CACHE)));
    if (!cache) return nullptr;
    // Zeroing leaves the table and slot pointers null, which the failure path below relies on.
    memset(cache, 0, sizeof *cache);
    cache->owner = pspace;
    cache->width = width;
    cache->height = height;
    cache->bytesPerPixel = bytesPerPixel;
    cache->repeatsX = repeatsX;
    cache->repeatsY = repeatsY;

    const uint32_t w = static_cast<uint32_t>(width);
    const uint32_t h = static_cast<uint32_t>(height);
    const uint32_t bpp = static_cast<uint32_t>(bytesPerPixel);
    bool ok;
    // Both sizes must qualify; 64 by 48 gets full tables for both directions.
    if (IsPowerOfTwo(width) && IsPowerOfTwo(height)) {
        // The span routines wrap by masking; a row table of one repeat suffices.
        cache->rows = MakeTable(h, [&](uint32_t j) { return j * w * bpp; });
        ok = cache->rows != nullptr;
    } else {
        // For a width of 48 at 2 bytes per pixel, entry 50 is (50 % 48) * 2 = 4, the third texel
        // of the second repeat.
        cache->columns = MakeTable(w * static_cast<uint32_t>(repeatsX),
                                   [&](uint32_t k) { return (k % w) * bpp; });
        cache->rows = MakeTable(h * static_cast<uint32_t>(repeatsY),
                                [&](uint32_t k) { return (k % h) * w * bpp; });
        ok = cache->columns && cache->rows;
    }
    if (ok) cache->slots = TextureSlotCreate(width, height, bytesPerPixel);
    // A failure is handled before linking, so the PSPACE never sees a half-built cache.
    if (!ok || !cache->slots) {
        FreeTable(cache->columns);
        FreeTable(cache->rows);
        CountedFree(cache);
        return nullptr;
    }
    cache->next = nullptr;
    if (pspace) PSPACE_link_texture(pspace, cache);
    return cache;
}

void TEXTURE_CACHE_destroy(TEXTURE_CACHE* cache) {
    if (!cache) return;
    while (cache->slots) {
        TextureSlot* slot = cache->slots;
        // The next pointer lives in the slot, so the head moves on before the slot is freed.
        cache->slots = slot->next;
        TextureSlotFree(slot);
    }
    FreeTable(cache->rows);
    FreeTable(cache->columns);
    // The owner must drop its link while the cache's memory still exists.
    if (cache->owner) PSPACE_unlink_texture(cache->owner, cache);
    CountedFree(cache);
}

TEXTURE_CACHE* TEXTURE_CACHE_push(TEXTURE_CACHE* head, TEXTURE_CACHE* cache) {
    cache->next = head;
    return cache;
}

TEXTURE_CACHE* TEXTURE_CACHE_unlink(TEXTURE_CACHE* head, TEXTURE_CACHE* cache) {
    // Walking the links instead of the nodes lets the head be removed like any other entry. A
    // cache that is not in the list leaves it unchanged.
    for (TEXTURE_CACHE** link = &head; *link; link = &(*link)->next) {
        if (*link == cache) {
            *link = cache->next;
            cache->next = nullptr;
            break;
        }
    }
    return head;
}

TEXTURE_CACHE* TEXTURE_CACHE_find(TEXTURE_CACHE* head, int32_t width, int32_t height,
                                  int32_t bytesPerPixel, int32_t repeatsX, int32_t repeatsY) {
    for (TEXTURE_CACHE* c = head; c; c = c->next)
        if (c->width == width && c->height == height && c->bytesPerPixel == bytesPerPixel &&
            c->repeatsX <= repeatsX && c->repeatsY <= repeatsY)
            return c;
    return nullptr;
}

// Returns how many slots were really added; when memory runs out, those already made stay in the
// list.
int32_t TEXTURE_CACHE_grow(TEXTURE_CACHE* cache, int32_t n) {
    int32_t added = 0;
    while (added < n) {
        TextureSlot* slot = TextureSlotCreate(cache->width, cache->height, cache->bytesPerPixel);
        if (!slot) break;
        cache->slots = TextureSlotPush(cache->slots, slot);
        ++added;
    }
    return added;
}

// Free slots go first, then the least recently drawn ones, whose materials lose their texture. An
// empty list ends it early, and the result is the number freed.
int32_t TEXTURE_CACHE_shrink(TEXTURE_CACHE* cache, int32_t n) {
    int32_t freed = 0;
    while (freed < n) {
        TextureSlot* slot = TextureSlotTake(cache->slots);
        if (!slot) break;
        // Unlinking reads the slot's next pointer, so it must come before the free.
        cache->slots = TextureSlotUnlink(cache->slots, slot);
        TextureSlotFree(slot);
        ++freed;
    }
    return freed;
}

int32_t TEXTURE_CACHE_slot_count(const TEXTURE_CACHE* cache) {
    return TextureSlotCount(cache->slots);
}

TextureSlot* TextureSlotCreate(int32_t width, int32_t height, int32_t bytesPerPixel) {
    if (width < 1 || height < 1 || bytesPerPixel < 1) return nullptr;
    uint64_t bytes = TexelBytes(width, height, bytesPerPixel);
    if (bytes > UINT32_MAX) return nullptr;
    TextureSlot* slot = static_cast<TextureSlot*>(CountedMalloc(sizeof(TextureSlot)));
    if (!slot) return nullptr;
    slot->window.pixels = static_cast<uint8_t*>(CountedMalloc(static_cast<uint32_t>(bytes)));
    // The texels are a separate block; if they cannot be had, the slot record is given back too.
    if (!slot->window.pixels) {
        CountedFree(slot);
        return nullptr;
    }
    slot->user = nullptr;
    slot->lastUsed = 0;
    slot->window.widthMinus1 = width - 1;
    slot->window.heightMinus1 = height - 1;
    slot->window.word3 = 0;
    slot->window.pixelCopy = nullptr;
    slot->bytesPerPixel = bytesPerPixel;
    slot->next = nullptr;
    return slot;
}

void TextureSlotFree(TextureSlot* slot) {
    if (!slot) return;
    // Clears the material's reference first, as it would otherwise point at freed memory.
    if (slot->user) MATERIAL_set_slot(slot->user, nullptr);
    CountedFree(slot->window.pixels);
    CountedFree(slot);
}

TextureSlot* TextureSlotPush(TextureSlot* head, TextureSlot* slot) {
    slot->next = head;
    return slot;
}

// Only detaches the slot; the caller still owns it and must free it or push it elsewhere.
TextureSlot* TextureSlotUnlink(TextureSlot* head, TextureSlot* slot) {
    for (TextureSlot** link = &head; *link; link = &(*link)->next) {
        if (*link == slot) {
            *link = slot->next;
            slot->next = nullptr;
            break;
        }
    }
    return head;
}

int32_t TextureSlotCount(const TextureSlot* head) {
    int32_t n = 0;
    for (; head; head = head->next) ++n;
    return n;
}

// Writes the slot's side of the pairing only; the material's own slot pointer is left alone.
void TextureSlotSetUser(TextureSlot* slot, MATERIAL* material) { slot->user = material; }

// Neither unlinks nor marks the slot it returns; that is left to the caller. Among used slots the
// strict comparison keeps the earlier of equals: stamps 7, 3, 3 give the second slot. An empty
// list gives null.
TextureSlot* TextureSlotTake(TextureSlot* head) {
    TextureSlot* oldest = nullptr;
    for (TextureSlot* s = head; s; s = s->next) {
        if (!s->user) return s;
        if (!oldest || s->lastUsed < oldest->lastUsed) oldest = s;
    }
    return oldest;
}

// Averages the three 5-bit channels separately, rounding down. TextureSlotCreate refuses sizes
// below 1, so the divisor is at least 1.
uint16_t TextureAverageColour(const TextureSlot* slot, const PALETTE* palette) {
    const uint64_t count = static_cast<uint64_t>(slot->window.widthMinus1 + 1) *
                           static_cast<uint64_t>(slot->window.heightMinus1 + 1);
    const uint8_t* t = slot->window.pixels;
    uint64_t r = 0, g = 0, b = 0;
    if (slot->bytesPerPixel == 1) {
        // One-byte texels are palette indices and have no colour without a palette.
        if (!palette) return 0;
        for (uint64_t i = 0; i < count; ++i) {
            uint16_t c = palette->colour[t[i]];
            r += (c >> 10) & 31;
            g += (c >> 5) & 31;
            b += c & 31;
        }
    } else if (slot->bytesPerPixel == 2) {
        for (uint64_t i = 0; i < count; ++i) {
            // Joins the low byte first: 0x1F, 0x7C give 0x7C1F, which is red 31, green 0, blue 31.
            // Bit 15 does not enter the sums.
            uint16_t c = static_cast<uint16_t>(t[2 * i] | (t[2 * i + 1] << 8));
            r += (c >> 10) & 31;
            g += (c >> 5) & 31;
            b += c & 31;
        }
    } else {
        return 0;
    }
    return Rgb555(static_cast<uint32_t>(r / count), static_cast<uint32_t>(g / count),
                  static_cast<uint32_t>(b / count));
}

// Index 255 counts as transparent in one-byte texels, and bit 15, found in the second byte, in
// two-byte ones. Other depths report 0.
int32_t TextureHasTransparency(const TextureSlot* slot) {
    const uint64_t count = static_cast<uint64_t>(slot->window.widthMinus1 + 1) *
                           static_cast<uint64_t>(slot->window.heightMinus1 + 1);
    const uint8_t* t = slot->window.pixels;
    if (slot->bytesPerPixel == 1) {
        for (uint64_t i = 0; i < count; ++i)
            if (t[i] == 255) return 1;
    } else if (slot->bytesPerPixel == 2) {
        for (uint64_t i = 0; i < count; ++i)
            if (t[2 * i + 1] & 0x80) return 1;
    }
    return 0;
}
