// The root record of the 3D library (PSPACE), the counted allocator every 3D
// record uses, the Pair list of templates, the error text writer and the
// nearest-colour search over the global palette.
#ifndef ENGINE_PSPACE_H
#define ENGINE_PSPACE_H

#include <cstddef>
#include <cstdint>

#include "engine/window.h"

struct Span;
struct VIEW;
struct PALETTE;
struct MATERIAL;
struct TEXTURE_CACHE;
struct TPL;

// ---- Counted allocation -------------------------------------------------
// Inspection counters: live blocks, sum of the live blocks' addresses (wraps
// modulo 2^32), live bytes.
extern uint32_t CountedBlocks;
extern uint32_t CountedAddressSum;
extern uint32_t CountedBytes;

// 0 bytes gives null and counts nothing.
void* CountedMalloc(uint32_t bytes);
// Zeroed block of count x size bytes; null when either is 0 or the product
// does not fit in 32 bits.
void* CountedCalloc(uint32_t count, uint32_t size);
// Null is ignored. Only blocks from CountedMalloc/CountedCalloc.
void CountedFree(void* block);

// ---- Pair list ------------------------------------------------------------
struct Pair {
    void* value;  // 32-bit on the target
    Pair* next;
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(Pair) == 8, "Pair is two words");
#endif

typedef int (*PairPredicate)(void* value, void* argument);

// A new Pair {value, head}; on allocation failure the old head unchanged.
Pair* PairPush(Pair* head, void* value);
// Unlinks and frees the first Pair holding the value; returns the new head.
Pair* PairRemove(Pair* head, void* value);
// First value for which predicate(value, argument) != 0, else null.
void* PairFind(Pair* head, PairPredicate predicate, void* argument);

// ---- PSPACE ---------------------------------------------------------------
enum : uint32_t {
    PSPACE_DROP_FILE_IMAGES = 0x1,  // free a material's file image once decoded
    PSPACE_GROW_PER_MATERIAL = 0x2, // add a texture slot at each image material load
};

enum { PSPACE_SPAN_BYTES = 36, PSPACE_ERROR_TEXT = 128 };

// 32-bit words in this order; the error text follows at byte 60.
struct PSPACE {
    uint32_t flags;                 // 0
    int32_t spanCapacity;           // 1
    int32_t lineCapacity;           // 2
    int32_t spansUsed;              // 3: kept by the span buffer
    Span* spanPool;                 // 4: spanCapacity records of 36 bytes
    Span** lineHeads;               // 5: lineCapacity pointers
    uint32_t frameCounter;          // 6: advanced once per drawn frame
    VIEW* view;                     // 7: owned
    PALETTE* palette;               // 8: owned
    uint32_t faceAndMask;           // 9: starts all ones
    uint32_t faceOrMask;            // 10: starts 0
    Pair* templates;                // 11: lookup cache, not owned
    TEXTURE_CACHE* textureCaches;   // 12: owned, singly linked
    MATERIAL* materials;            // 13: owned, singly linked
    uint32_t reserved;              // 14
    char errorText[PSPACE_ERROR_TEXT];
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(PSPACE, spanPool) == 16, "PSPACE word 4");
static_assert(offsetof(PSPACE, palette) == 32, "PSPACE word 8");
static_assert(offsetof(PSPACE, materials) == 52, "PSPACE word 13");
static_assert(offsetof(PSPACE, errorText) == 60, "PSPACE error text at byte 60");
static_assert(sizeof(PSPACE) == 188, "PSPACE is 15 words and 128 bytes of text");
#endif

// The world's PSPACE; NearestPaletteColour and the renderer's helpers read it.
extern PSPACE* ThePspace;

PSPACE* PSPACE_construct(int32_t spanCapacity, int32_t lineCapacity);
void PSPACE_destroy(PSPACE* pspace);
void PSPACE_set_palette(PSPACE* pspace, PALETTE* palette);
void PSPACE_set_view(PSPACE* pspace, VIEW* view);
void PSPACE_link_template(PSPACE* pspace, TPL* tpl);
void PSPACE_unlink_template(PSPACE* pspace, TPL* tpl);
void PSPACE_link_material(PSPACE* pspace, MATERIAL* material);
void PSPACE_unlink_material(PSPACE* pspace, MATERIAL* material);
void PSPACE_link_texture(PSPACE* pspace, TEXTURE_CACHE* cache);
void PSPACE_unlink_texture(PSPACE* pspace, TEXTURE_CACHE* cache);
PALETTE* PSPACE_load_palette(PSPACE* pspace, const char* fileName);
// scale is 16.16; every cache gets round(scale x users) slots.
void PSPACE_set_texture_detail(PSPACE* pspace, int32_t scale);
void PSPACE_refresh_materials(PSPACE* pspace);
// Replaces the error text; at most 127 characters are kept. Null is ignored.
void PSPACE_error(PSPACE* pspace, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Nearest entry of ThePspace's palette to an 8-bit colour (first of equal
// minima); 0 when there is no palette.
uint16_t NearestPaletteColour(int32_t r, int32_t g, int32_t b);

#endif
