/*
 * Holds the records of a 3D world under one root and tears them down through it. The root, its
 * span arrays and the template pairs come from a counting allocator. Materials and texture caches
 * hang on the root in linked lists; they, the view and the palette are destroyed with it, while
 * templates are only referenced. Counters and the global root pointer are unlocked, so calls must
 * not run concurrently.
 */
#include "engine/pspace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/material.h"
#include "engine/palette.h"
#include "engine/texture_cache.h"
#include "engine/view.h"

// Freeing every block allocated since some moment brings all three back to their values at that
// moment.
uint32_t CountedBlocks = 0;
uint32_t CountedAddressSum = 0;
uint32_t CountedBytes = 0;

PSPACE* ThePspace = nullptr;

namespace {
// Each counted block carries its size in a header in front of it, so that
// CountedFree can take the bytes off the counter. 16 bytes keep the block as
// aligned as malloc's own.
constexpr size_t kHeader = 16;

// Drops the upper half of a 64-bit address. Adding and subtracting use the same truncation, so the
// sum still cancels.
uint32_t AddressOf(const void* p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

// Takes the raw allocation and returns the address 16 bytes in. That address, not raw, enters the
// sum, because it is what CountedFree receives.
void* CountBlock(unsigned char* raw, uint32_t bytes) {
    memcpy(raw, &bytes, sizeof bytes);
    void* block = raw + kHeader;
    CountedBlocks += 1;
    CountedAddressSum += AddressOf(block);
    CountedBytes += bytes;
    return block;
}
}  // namespace

void* CountedMalloc(uint32_t bytes) {
    // The second test matters where size_t has 32 bits: adding the header could wrap and allocate
    // a tiny block.
    if (bytes == 0 || bytes > SIZE_MAX - kHeader) return nullptr;
    unsigned char* raw = static_cast<unsigned char*>(malloc(kHeader + bytes));
    return raw ? CountBlock(raw, bytes) : nullptr;
}

void* CountedCalloc(uint32_t count, uint32_t size) {
    if (count == 0 || size == 0) return nullptr;
    // Multiplied in 64 bits, since 65536 x 65536 would be 0 in 32.
    uint64_t total = static_cast<uint64_t>(count) * size;
    if (total > UINT32_MAX || total > SIZE_MAX - kHeader) return nullptr;
    unsigned char* raw = static_cast<unsigned char*>(calloc(1, kHeader + static_cast<size_t>(total)));
    return raw ? CountBlock(raw, static_cast<uint32_t>(total)) : nullptr;
}

// Finds the header by stepping back 16 bytes, so a pointer into the middle of a block would
// corrupt the counters and the heap.
void CountedFree(void* block) {
    if (!block) return;
    unsigned char* raw = static_cast<unsigned char*>(block) - kHeader;
    uint32_t bytes;
    memcpy(&bytes, raw, sizeof bytes);
    CountedBlocks -= 1;
    CountedAddressSum -= AddressOf(block);
    CountedBytes -= bytes;
    free(raw);
}

// The returned head must be stored by the caller. An unchanged head means the value was not
// recorded.
Pair* PairPush(Pair* head, void* value) {
    Pair* pair = static_cast<Pair*>(CountedMalloc(sizeof(Pair)));
    if (!pair) return head;
    pair->value = value;
    pair->next = head;
    return pair;
}

Pair* PairRemove(Pair* head, void* value) {
    // link points at the pointer that leads to the current pair, so removing the first pair needs
    // no special case. A value pushed twice needs two removals.
    for (Pair** link = &head; *link; link = &(*link)->next) {
        if ((*link)->value == value) {
            Pair* gone = *link;
            *link = gone->next;
            CountedFree(gone);
            break;
        }
    }
    return head;
}

void* PairFind(Pair* head, PairPredicate predicate, void* argument) {
    for (Pair* p = head; p; p = p->next)
        if (predicate(p->value, argument)) return p->value;
    return nullptr;
}

// All or nothing: a failed allocation releases the others. A capacity of 0 also fails, because
// CountedMalloc returns null for 0 bytes.
PSPACE* PSPACE_construct(int32_t spanCapacity, int32_t lineCapacity) {
    if (spanCapacity < 0 || lineCapacity < 0) return nullptr;
    PSPACE* pspace = static_cast<PSPACE*>(CountedMalloc(sizeof(PSPACE)));
    if (!pspace) return nullptr;
    // Nulls the pointers, so the failure path and PSPACE_destroy can test them.
    memset(pspace, 0, sizeof *pspace);
    // 64-bit so that large capacities do not wrap: 120000000 spans need 4320000000 bytes, which
    // exceeds UINT32_MAX, so the pool stays null and construction fails.
    uint64_t poolBytes = static_cast<uint64_t>(spanCapacity) * PSPACE_SPAN_BYTES;
    uint64_t headBytes = static_cast<uint64_t>(lineCapacity) * sizeof(Span*);
    if (poolBytes <= UINT32_MAX)
        pspace->spanPool = static_cast<Span*>(CountedMalloc(static_cast<uint32_t>(poolBytes)));
    if (headBytes <= UINT32_MAX)
        pspace->lineHeads = static_cast<Span**>(CountedMalloc(static_cast<uint32_t>(headBytes)));
    if (!pspace->spanPool || !pspace->lineHeads) {
        CountedFree(pspace->spanPool);
        CountedFree(pspace->lineHeads);
        CountedFree(pspace);
        return nullptr;
    }
    pspace->spanCapacity = spanCapacity;
    pspace->lineCapacity = lineCapacity;
    pspace->faceAndMask = 0xFFFFFFFFu;
    pspace->faceOrMask = 0;
    pspace->errorText[0] = '\0';
    return pspace;
}

void PSPACE_destroy(PSPACE* pspace) {
    if (!pspace) return;
    // The span arrays go first and their pointers are left as they are, so the destroy functions
    // called below must not use them.
    CountedFree(pspace->lineHeads);
    CountedFree(pspace->spanPool);
    if (pspace->view) VIEW_destroy(pspace->view);
    if (pspace->palette) PALETTE_destroy(pspace->palette);
    // Each destroy unlinks its record, so the head moves on.
    while (pspace->materials) MATERIAL_destroy(pspace->materials);
    while (pspace->textureCaches) TEXTURE_CACHE_destroy(pspace->textureCaches);
    // The templates' owners release them; only the lookup pairs go here.
    while (pspace->templates) pspace->templates = PairRemove(pspace->templates, pspace->templates->value);
    // Makes NearestPaletteColour return 0 afterwards instead of reading freed memory.
    if (ThePspace == pspace) ThePspace = nullptr;
    CountedFree(pspace);
}

// Only the pointer is replaced; a palette held before is not destroyed here.
void PSPACE_set_palette(PSPACE* pspace, PALETTE* palette) { pspace->palette = palette; }

void PSPACE_set_view(PSPACE* pspace, VIEW* view) { pspace->view = view; }

// Linking does not check for duplicates, and each unlink undoes one link.
void PSPACE_link_template(PSPACE* pspace, TPL* tpl) {
    pspace->templates = PairPush(pspace->templates, tpl);
}

void PSPACE_unlink_template(PSPACE* pspace, TPL* tpl) {
    pspace->templates = PairRemove(pspace->templates, tpl);
}

// The link is inside the material, so it can be in one list only. Linking the head again would
// make it point to itself and loop every walk.
void PSPACE_link_material(PSPACE* pspace, MATERIAL* material) {
    material->next = pspace->materials;
    pspace->materials = material;
}

// A material that is not in the list is left untouched.
void PSPACE_unlink_material(PSPACE* pspace, MATERIAL* material) {
    for (MATERIAL** link = &pspace->materials; *link; link = &(*link)->next) {
        if (*link == material) {
            *link = material->next;
            material->next = nullptr;
            return;
        }
    }
}

void PSPACE_link_texture(PSPACE* pspace, TEXTURE_CACHE* cache) {
    pspace->textureCaches = TEXTURE_CACHE_push(pspace->textureCaches, cache);
}

void PSPACE_unlink_texture(PSPACE* pspace, TEXTURE_CACHE* cache) {
    pspace->textureCaches = TEXTURE_CACHE_unlink(pspace->textureCaches, cache);
}

PALETTE* PSPACE_load_palette(PSPACE* pspace, const char* fileName) {
    // Cleared first and set only after a complete load, so a failure leaves the PSPACE without a
    // palette.
    pspace->palette = nullptr;
    PALETTE* palette = PALETTE_construct(pspace);
    if (!palette) return nullptr;
    if (!PALETTE_load(palette, fileName)) {
        PALETTE_destroy(palette);
        return nullptr;
    }
    PALETTE_invalidate(palette);
    PALETTE_sync(palette);
    pspace->palette = palette;
    return palette;
}

// Scale 0x10000 gives one slot per user. With 0x8000 and 3 users, 1.5 becomes 2.
void PSPACE_set_texture_detail(PSPACE* pspace, int32_t scale) {
    for (TEXTURE_CACHE* cache = pspace->textureCaches; cache; cache = cache->next) {
        // Nearest whole number, a half rounding up.
        int64_t wanted = (static_cast<int64_t>(scale) * cache->users + 0x8000) >> 16;
        // A negative scale counts as 0 slots.
        if (wanted < 0) wanted = 0;
        if (wanted > INT32_MAX) wanted = INT32_MAX;
        int64_t have = TEXTURE_CACHE_slot_count(cache);
        if (have < wanted)
            TEXTURE_CACHE_grow(cache, static_cast<int32_t>(wanted - have));
        else if (have > wanted)
            TEXTURE_CACHE_shrink(cache, static_cast<int32_t>(have - wanted));
    }
}

// The next link is read after the callback returns, so the callback must not free or unlink its
// material.
void PSPACE_refresh_materials(PSPACE* pspace) {
    for (MATERIAL* m = pspace->materials; m; m = m->next)
        if (m->textureInfo) m->textureInfo(m, nullptr);
}

// The arguments must not point into errorText, which is overwritten while they are read.
void PSPACE_error(PSPACE* pspace, const char* format, ...) {
    if (!pspace) return;
    va_list args;
    va_start(args, format);
    vsnprintf(pspace->errorText, sizeof pspace->errorText, format, args);
    va_end(args);
    pspace->errorText[sizeof pspace->errorText - 1] = '\0';
}

// Distance is the sum of the absolute channel differences. Stored 6-bit channels are multiplied by
// 4, so 63 becomes 252 and full white is still 9 away from 255, 255, 255.
uint16_t NearestPaletteColour(int32_t r, int32_t g, int32_t b) {
    if (!ThePspace || !ThePspace->palette) return 0;
    const PALETTE* palette = ThePspace->palette;
    // Above 765, the largest distance between 8-bit colours, so entry 0 is always accepted for
    // such input.
    int32_t best = 2000;
    uint16_t bestIndex = 0;
    for (int i = 0; i < 256; ++i) {
        int32_t d = abs(4 * palette->rgb6[i][0] - r) + abs(4 * palette->rgb6[i][1] - g) +
                    abs(4 * palette->rgb6[i][2] - b);
        // Strictly less, so the lowest index wins a tie.
        if (d < best) {
            best = d;
            bestIndex = static_cast<uint16_t>(i);
        }
    }
    return bestIndex;
}
