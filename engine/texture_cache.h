// TEXTURE_CACHE: a pool of equal-size texture slots shared by the image
// materials of one size, with the offset tables the span routines address
// texels through.
#ifndef ENGINE_TEXTURE_CACHE_H
#define ENGINE_TEXTURE_CACHE_H

#include <cstddef>
#include <cstdint>

#include "engine/window.h"

struct PSPACE;
struct PALETTE;
struct MATERIAL;

struct TextureSlot {
    MATERIAL* user;       // null when free
    uint32_t lastUsed;    // PSPACE frame counter at the user's last draw
    Window window;        // texels, width-1, height-1 (words 3, 4 unused)
    int32_t bytesPerPixel;
    TextureSlot* next;
};

// Column and row tables each carry one guard entry before index 0 and one
// after the last, holding the offsets that wrap modulo the size, so that an
// address formed at -1 or at the full repeat length stays inside the table.
struct TEXTURE_CACHE {
    PSPACE* owner;
    int32_t width;
    int32_t height;
    int32_t bytesPerPixel;
    int32_t repeatsX;
    int32_t repeatsY;
    int32_t users;          // materials using the cache
    uint32_t* columns;      // null for power-of-two sizes
    uint32_t* rows;
    TextureSlot* slots;
    TEXTURE_CACHE* next;
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(TEXTURE_CACHE) == 44, "cache is eleven words");
static_assert(offsetof(TextureSlot, window) == 8, "slot's embedded Window");
static_assert(sizeof(TextureSlot) == 36, "slot record");
#endif

// Entries of the tables, not counting the guards.
uint32_t TEXTURE_CACHE_column_entries(const TEXTURE_CACHE* cache);
uint32_t TEXTURE_CACHE_row_entries(const TEXTURE_CACHE* cache);

int32_t IsPowerOfTwo(int32_t value);
TEXTURE_CACHE* TEXTURE_CACHE_construct(PSPACE* pspace, int32_t width, int32_t height,
                                       int32_t bytesPerPixel, int32_t repeatsX,
                                       int32_t repeatsY);
void TEXTURE_CACHE_destroy(TEXTURE_CACHE* cache);
TEXTURE_CACHE* TEXTURE_CACHE_push(TEXTURE_CACHE* head, TEXTURE_CACHE* cache);
TEXTURE_CACHE* TEXTURE_CACHE_unlink(TEXTURE_CACHE* head, TEXTURE_CACHE* cache);
TEXTURE_CACHE* TEXTURE_CACHE_find(TEXTURE_CACHE* head, int32_t width, int32_t height,
                                  int32_t bytesPerPixel, int32_t repeatsX, int32_t repeatsY);
int32_t TEXTURE_CACHE_grow(TEXTURE_CACHE* cache, int32_t n);
int32_t TEXTURE_CACHE_shrink(TEXTURE_CACHE* cache, int32_t n);
int32_t TEXTURE_CACHE_slot_count(const TEXTURE_CACHE* cache);

TextureSlot* TextureSlotCreate(int32_t width, int32_t height, int32_t bytesPerPixel);
void TextureSlotFree(TextureSlot* slot);
TextureSlot* TextureSlotPush(TextureSlot* head, TextureSlot* slot);
TextureSlot* TextureSlotUnlink(TextureSlot* head, TextureSlot* slot);
int32_t TextureSlotCount(const TextureSlot* head);
void TextureSlotSetUser(TextureSlot* slot, MATERIAL* material);
// First free slot, else the one stamped longest ago (unsigned compare).
TextureSlot* TextureSlotTake(TextureSlot* head);
uint16_t TextureAverageColour(const TextureSlot* slot, const PALETTE* palette);
int32_t TextureHasTransparency(const TextureSlot* slot);

#endif
