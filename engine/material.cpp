/*
 * Turns a name into a shared, counted material and keeps its pixels available for drawing.
 * MATERIAL_load returns a listed material with one more reference, or builds one according to its
 * name: a palette match for a colour, the raw file for sprites, or a texture cache chosen by image
 * size. Slots in that cache may pass from one material to another, so MATERIAL_texture_info takes
 * and decodes a slot again when the material has lost its own. The file image can be dropped after
 * loading, in which case DecodeInto reads it back.
 */
#include "engine/material.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/fileload.h"
#include "engine/image.h"
#include "engine/palette.h"
#include "engine/pspace.h"
#include "engine/render_entry.h"
#include "engine/texture_cache.h"

GifScratch* MaterialGifScratch = nullptr;

namespace {
TextureInfo SharedTextureInfo = {};

// Stops at 96 even without a terminator, so a result of 96 means too long, and 95 is the longest
// name that fits with its zero.
size_t BoundedLength(const char* name) {
    size_t n = 0;
    while (n < MATERIAL_NAME_BYTES && name[n]) ++n;
    return n;
}

bool SameNameIgnoringCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        int ca = toupper(static_cast<unsigned char>(*a));
        int cb = toupper(static_cast<unsigned char>(*b));
        if (ca != cb) return false;
        if (ca == 0) return true;
    }
}

// The first letter of the three-letter extension picks the image format.
char FormatLetter(const MATERIAL* m) {
    size_t n = strlen(m->name);
    return n >= 3 ? static_cast<char>(toupper(static_cast<unsigned char>(m->name[n - 3]))) : 0;
}

uint32_t ImageSize(char format, const uint8_t* file, uint32_t length) {
    switch (format) {
        case 'G': return GifSize(file, length);
        case 'L': return IlbmSize(file, length);
        case 'P': return PcxSize(file, length);
        default: return 0;
    }
}

// Decodes the material's image into the slot and makes the material its
// user. False, with nothing changed, when the file cannot be read.
bool DecodeInto(MATERIAL* m, TextureSlot* slot) {
    // A slot that could not be taken arrives here as null and leaves the material without one.
    if (!slot) return false;
    // The file image may have been dropped after loading. It is read again before the slot is
    // touched, so a failed read keeps the slot's old pixels and user.
    if (!m->fileImage && !MATERIAL_load_file(m)) return false;
    Pane* pane = PaneCreate(&slot->window, 0, 0, slot->window.widthMinus1,
                            slot->window.heightMinus1);
    if (!pane) return false;
    switch (FormatLetter(m)) {
        case 'G': GifDraw(pane, m->fileImage, m->fileBytes, MaterialGifScratch); break;
        case 'L': IlbmDraw(pane, m->fileImage, m->fileBytes); break;
        case 'P': PcxDraw(pane, m->fileImage, m->fileBytes); break;
        default: break;
    }
    PaneFree(pane);
    // The former user must lose its pointer, or it would draw with this material's pixels.
    // Decoding again into the material's own slot skips this.
    if (slot->user && slot->user != m) MATERIAL_set_slot(slot->user, nullptr);
    TextureSlotSetUser(slot, m);
    m->slot = slot;
    return true;
}

// A slot for a material that has none: a free one or the least recently
// used; an empty cache grows by one first.
void TakeSlotAndDecode(MATERIAL* m) {
    TEXTURE_CACHE* cache = m->cache;
    if (!cache->slots) TEXTURE_CACHE_grow(cache, 1);
    DecodeInto(m, TextureSlotTake(cache->slots));
}

MATERIAL* Refuse(PSPACE* pspace, MATERIAL* m, const char* text, const char* name) {
    // Reported before the destroy, because callers pass m->name, which lies inside the block about
    // to be freed.
    PSPACE_error(pspace, text, name);
    MATERIAL_destroy(m);
    return nullptr;
}

MATERIAL* LoadColour(MATERIAL* m) {
    int r, g, b;
    // Scanning ends after the third number, so the .RGB ending need not be stripped.
    if (sscanf(m->name, "%d %d %d", &r, &g, &b) != 3)
        return Refuse(m->owner, m, "MATERIAL_load(): Bad colour name '%s'.", m->name);
    m->kind = MATERIAL_KIND_COLOUR;
    m->red = static_cast<uint8_t>(r);
    m->green = static_cast<uint8_t>(g);
    m->blue = static_cast<uint8_t>(b);
    // From the stored bytes, so that a number beyond 255 cannot spill into
    // the neighbouring component and the index matches the stored colour.
    uint32_t rgb = ((m->red & ~7u) << 7) | ((m->green & ~7u) << 2) | (m->blue >> 3);
    // The 16-bit colour holds five bits per component with red on top: 255 128 0 gives 0x7C00 +
    // 0x200 + 0 = 0x7E00.
    m->paletteIndex = PALETTE_nearest(m->owner->palette, static_cast<uint16_t>(rgb));
    return m;
}

MATERIAL* LoadImage(MATERIAL* m) {
    PSPACE* pspace = m->owner;
    m->kind = MATERIAL_KIND_IMAGE;
    char format = FormatLetter(m);
    if (format != 'G' && format != 'L' && format != 'P')
        return Refuse(pspace, m, "MATERIAL_load(): Unknown image format '%s'.", m->name);
    uint32_t size = ImageSize(format, m->fileImage, m->fileBytes);
    // The width is in the high half and the height in the low half: 0x014000C8 is 320 by 200. A
    // size of 0 becomes 0 by 0 and is refused below.
    int32_t width = static_cast<int32_t>(size >> 16);
    int32_t height = static_cast<int32_t>(size & 0xFFFF);
    // A pane needs two columns and two rows, and the slot must be decoded
    // whole before its texels are read.
    if (width < 2 || height < 2)
        return Refuse(pspace, m, "MATERIAL_load(): Bad image size in '%s'.", m->name);
    if (format == 'G' && !MaterialGifScratch) {
        MaterialGifScratch = static_cast<GifScratch*>(CountedMalloc(sizeof(GifScratch)));
        if (!MaterialGifScratch) {
            PSPACE_error(pspace, "MATERIAL_load(): Insufficient memory for GIF scratch buffer.");
            MATERIAL_destroy(m);
            return nullptr;
        }
    }
    TEXTURE_CACHE* cache = TEXTURE_CACHE_find(pspace->textureCaches, width, height, 1, 100, 100);
    if (!cache) cache = TEXTURE_CACHE_construct(pspace, width, height, 1, 100, 100);
    if (!cache) {
        MATERIAL_destroy(m);
        PSPACE_error(pspace, "MATERIAL_load(): Error constructing TEXTURE_CACHE.");
        return nullptr;
    }
    m->cache = cache;
    // MATERIAL_destroy gives this back when cache is set. The failure exits above leave cache
    // null, so they do not disturb the count.
    cache->users += 1;
    if (pspace->flags & PSPACE_GROW_PER_MATERIAL) TEXTURE_CACHE_grow(cache, 1);
    MATERIAL_refresh(m);
    // Comes after the refresh, which decodes from the file image; dropped earlier, the file would
    // have to be read a second time.
    if ((pspace->flags & PSPACE_DROP_FILE_IMAGES) && m->fileImage) MATERIAL_free_file(m);
    return m;
}
}  // namespace

MATERIAL* MATERIAL_load(PSPACE* pspace, const char* name) {
    if (!pspace) return nullptr;
    if (!name) name = "";
    size_t length = BoundedLength(name);
    if (length >= MATERIAL_NAME_BYTES) {
        PSPACE_error(pspace, "MATERIAL_load(): Name too long '%.95s'.", name);
        return nullptr;
    }
    // Searched before the palette and minimum-length checks, so a material already listed is
    // returned even while no palette is set.
    MATERIAL* found = MATERIAL_find(pspace->materials, name);
    if (found) {
        found->references += 1;
        return found;
    }
    if (!pspace->palette) {
        PSPACE_error(pspace, "MATERIAL_load(): PSPACE->palette has not been initialized.");
        return nullptr;
    }
    // The format is told by the last three characters.
    if (length < 3) {
        PSPACE_error(pspace, "MATERIAL_load(): Name too short '%s'.", name);
        return nullptr;
    }
    MATERIAL* m = MATERIAL_construct(pspace, name);
    if (!m) return nullptr;
    // The ending tests below are case-sensitive and rely on this, and the file is then looked up
    // under the upper-case name.
    for (char* c = m->name; *c; ++c) *c = static_cast<char>(toupper(static_cast<unsigned char>(*c)));

    if (strstr(m->name, ".RGB")) {
        m = LoadColour(m);
    } else if (!MATERIAL_load_file(m)) {
        MATERIAL_destroy(m);
        return nullptr;
    } else if (strstr(m->name, ".SHP")) {
        m->kind = MATERIAL_KIND_SPRITES;  // the file image is the sprite table
    } else {
        m = LoadImage(m);
    }
    // A new material starts with 0 references, so this one is the caller's. Until here a failure
    // destroys the material directly instead of releasing it.
    if (m) m->references += 1;
    return m;
}

MATERIAL* MATERIAL_construct(PSPACE* pspace, const char* name) {
    if (!name) name = "";
    MATERIAL* m = static_cast<MATERIAL*>(CountedCalloc(1, sizeof(MATERIAL)));
    if (!m) {
        PSPACE_error(pspace, "MATERIAL_construct(): Insufficient memory to construct '%.95s'.",
                     name);
        return nullptr;
    }
    size_t n = BoundedLength(name);
    if (n > MATERIAL_NAME_BYTES - 1) n = MATERIAL_NAME_BYTES - 1;
    memcpy(m->name, name, n);
    m->name[n] = '\0';
    m->owner = pspace;
    m->textureInfo = MATERIAL_texture_info;
    // From here on the material can be found by name, so a later failure has to go through
    // MATERIAL_destroy, which unlinks it.
    if (pspace) PSPACE_link_material(pspace, m);
    return m;
}

void MATERIAL_release(MATERIAL* material) {
    if (!material) return;
    material->references -= 1;
    if (material->references < 1) MATERIAL_destroy(material);
}

void MATERIAL_destroy(MATERIAL* material) {
    if (!material) return;
    if (material->owner) PSPACE_unlink_material(material->owner, material);
    if (material->fileImage) MATERIAL_free_file(material);
    if (material->cache) material->cache->users -= 1;
    // The slot stays in its cache for the next material.
    if (material->slot && material->slot->user == material) TextureSlotSetUser(material->slot, nullptr);
    CountedFree(material);
}

uint8_t* MATERIAL_load_file(MATERIAL* material) {
    PSPACE* pspace = material->owner;
    uint8_t* allocated = nullptr;
    // An image already held is refilled in place, using the byte count from its first load.
    if (!material->fileImage) {
        int32_t size = FILE_size(material->name);
        // A negative size leaves fileImage null, which leads to the error exit below.
        if (size >= 0) {
            allocated = static_cast<uint8_t*>(CountedMalloc(static_cast<uint32_t>(size)));
            if (!allocated) {
                PSPACE_error(pspace, "MATERIAL_load_file(): Out of memory loading '%s'.",
                             material->name);
                return nullptr;
            }
            material->fileImage = allocated;
            material->fileBytes = static_cast<uint32_t>(size);
        }
    }
    // The file is read afresh: a sprite table checked in it before counts
    // no more.
    if (material->fileImage) SpriteFacesForget(material->fileImage);
    if (!material->fileImage ||
        !FILE_load(material->name, material->fileImage, material->fileBytes)) {
        PSPACE_error(pspace, "MATERIAL_load_file(): Error (%d) reading file '%s'.",
                     static_cast<int>(FILE_error()), material->name);
        if (material->fileImage) MATERIAL_free_file(material);
        return nullptr;
    }
    return material->fileImage;
}

void MATERIAL_free_file(MATERIAL* material) {
    // Must come before the free, since a later allocation may be given the same address.
    if (material->fileImage) SpriteFacesForget(material->fileImage);
    CountedFree(material->fileImage);
    material->fileImage = nullptr;
    material->fileBytes = 0;
}

MATERIAL* MATERIAL_find(MATERIAL* head, const char* name) {
    for (MATERIAL* m = head; m; m = m->next)
        if (SameNameIgnoringCase(m->name, name)) return m;
    return nullptr;
}

void MATERIAL_decode(MATERIAL* material) {
    if (material) DecodeInto(material, material->slot);
}

void MATERIAL_refresh(MATERIAL* material) {
    // Colour and sprite materials have no cache and leave here. Without a palette there is nothing
    // to match the average against.
    if (!material || !material->cache || !material->owner->palette) return;
    if (!material->slot) TakeSlotAndDecode(material);
    if (!material->slot) return;  // the file could not be read
    uint16_t average = TextureAverageColour(material->slot, material->owner->palette);
    material->paletteIndex = PALETTE_nearest(material->owner->palette, average);
    material->averageDone = 1;
    if (TextureHasTransparency(material->slot)) material->kind |= MATERIAL_KIND_TRANSPARENT;
}

TextureInfo* MATERIAL_texture_info(MATERIAL* material, ViewFace* /*face*/) {
    TextureInfo* info = &SharedTextureInfo;
    // R is the third letter from the end of a name in .RGB. Only texels is set, so the other
    // fields keep what an earlier call left in the shared block.
    if (FormatLetter(material) == 'R') {
        info->texels = &material->paletteIndex;
        return info;
    }
    TEXTURE_CACHE* cache = material->cache;
    if (!cache) return info;  // a sprite-table material
    if (!material->slot) TakeSlotAndDecode(material);
    // averageDone survives the loss of a slot, so decoding into a new slot does not compute the
    // average again.
    if (!material->averageDone) MATERIAL_refresh(material);
    TextureSlot* slot = material->slot;
    if (!slot) return info;  // unreadable file: nothing to point at
    // Stamps the slot with the current frame, which tells recently used slots from older ones when
    // one has to be taken over.
    slot->lastUsed = material->owner->frameCounter;
    info->texels = slot->window.pixels;
    info->columns = cache->columns;
    info->rows = cache->rows;
    info->width = cache->width;
    info->height = cache->height;
    return info;
}

// Changes only the material's side of the link; the slot's own user is set separately with
// TextureSlotSetUser, as DecodeInto does.
void MATERIAL_set_slot(MATERIAL* material, TextureSlot* slot) {
    if (material) material->slot = slot;
}
