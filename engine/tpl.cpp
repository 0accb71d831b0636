/*
 * Loads a template file into one memory block, checks it, turns its offsets into pointers in place
 * and attaches the materials and octree it names. A name already linked to the PSPACE returns the
 * existing template; a new one is linked only once everything has succeeded, and failures before
 * that give back what was taken. Loading leaves the reference count alone on a repeat and at zero
 * on a first load, so users must count themselves before TPL_release can bring it back to zero and
 * destroy the template.
 */
#include "engine/tpl.h"

#include <cstring>

#include "engine/byte_read.h"
#include "engine/fileload.h"
#include "engine/material.h"
#include "engine/octree.h"
#include "engine/pspace.h"
#include "engine/tpl_check.h"

// The header's offset words become pointers in place.
static_assert(sizeof(void*) == 4, "templates are used in place with 32-bit pointers");

namespace {
// Folds ASCII letters only, so the result does not depend on the locale.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

int SameName(const char* a, const char* b) {
    for (;; ++a, ++b) {
        if (Lower(*a) != Lower(*b)) return 0;
        // The characters are known to be equal here, so a terminator means both names ended
        // together.
        if (*a == '\0') return 1;
    }
}

int MatchesName(void* tpl, void* name) {
    return TPL_compare_name(static_cast<TPL*>(tpl), static_cast<const char*>(name));
}

// Must run exactly once, after the image check: a second pass would add the base again. In a block
// at 0x10000, offset 0x40 becomes 0x10040.
void RelocateOffsets(TPL* tpl) {
    uint8_t* bytes = reinterpret_cast<uint8_t*>(tpl);
    uint32_t base = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(tpl));
    for (uint32_t field : TplOffsetFields) {
        uint32_t moved = base + ReadLe32(bytes + field);
        memcpy(bytes + field, &moved, 4);
    }
}

// Takes a count so that a load that failed midway releases only the materials it obtained.
void ReleaseMaterials(TPL* tpl, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        MATERIAL_release(tpl->materials[i].material);
        tpl->materials[i].material = nullptr;
    }
}

// A camera-facing template draws its one face with sprites of its first
// material: a sprite table holding at least one frame of 226 views.
bool SpritesSuitFrames(const TPL* tpl) {
    // Reads the first material unconditionally, so TPL_load_materials must have succeeded before.
    const MATERIAL* first = tpl->materials[0].material;
    // The minimum of 8 bytes covers the count read at offset 4 and keeps the subtraction below
    // from wrapping.
    if (!first->fileImage || first->kind != MATERIAL_KIND_SPRITES || first->fileBytes < 8) return false;
    uint32_t sprites = ReadLe32(first->fileImage + 4);
    // The stored count must also fit the file, at 8 bytes per entry after an 8-byte header: 226
    // sprites need 1816 bytes. Dividing avoids an overflow from a huge count.
    return sprites >= TPL_VIEWS_PER_FRAME && (first->fileBytes - 8) / 8 >= sprites;
}
}  // namespace

int32_t TPL_compare_name(TPL* tpl, const char* name) {
    return (tpl && name && SameName(tpl->name, name)) ? 1 : 0;
}

TPL* TPL_load(PSPACE* pspace, const char* fileName) {
    if (!pspace || !fileName) return nullptr;
    if (void* found = PairFind(pspace->templates, MatchesName, const_cast<char*>(fileName))) {
        return static_cast<TPL*>(found);
    }
    int32_t size = FILE_size(fileName);
    if (size < 0) {
        PSPACE_error(pspace, "TPL_load(): File '%s' not found.", fileName);
        return nullptr;
    }
    uint32_t bytes = static_cast<uint32_t>(size);
    // The version word needs four bytes, so a shorter file cannot even be tested for it.
    if (bytes < 4) {
        PSPACE_error(pspace, "TPL_load(): Invalid version, rebuild .TPL file '%s'.", fileName);
        return nullptr;
    }
    uint8_t* image = static_cast<uint8_t*>(CountedMalloc(bytes));
    if (!image) {
        PSPACE_error(pspace, "TPL_load(): Insufficient memory to load '%s'.", fileName);
        return nullptr;
    }
    if (!FILE_load(fileName, image, bytes)) {
        CountedFree(image);
        PSPACE_error(pspace, "TPL_load(): Error reading file '%s'.", fileName);
        return nullptr;
    }
    if (ReadLe32(image) != TPL_VERSION) {
        CountedFree(image);
        PSPACE_error(pspace, "TPL_load(): Invalid version, rebuild .TPL file '%s'.", fileName);
        return nullptr;
    }
    // Every offset and index is checked before any of them is trusted.
    if (const char* why = TPL_check_image(image, bytes)) {
        CountedFree(image);
        PSPACE_error(pspace, "TPL_load(): Corrupt file (%s), rebuild .TPL file '%s'.", why, fileName);
        return nullptr;
    }
    TPL* tpl = reinterpret_cast<TPL*>(image);
    // These fields lie inside the file image, so whatever the file held there is overwritten.
    tpl->references = 0;
    tpl->owner = pspace;
    memset(tpl->name, 0, sizeof tpl->name);
    // Copying one byte less than the cleared field leaves a terminator even for a long name.
    strncpy(tpl->name, fileName, TPL_NAME_BYTES - 1);
    RelocateOffsets(tpl);
    for (int32_t i = 0; i < tpl->materialCount; ++i) tpl->materials[i].material = nullptr;
    tpl->octree = tpl->octreeName[0] ? LoadOctree(tpl->octreeName) : nullptr;
    // TPL_load_materials has already released its own partial work, leaving only the octree and
    // the block to free.
    if (!TPL_load_materials(tpl)) {
        FreeOctree(tpl->octree);
        CountedFree(image);
        return nullptr;
    }
    // This needs the loaded material's kind and file image, so it cannot move ahead of the
    // material loading.
    if (tpl->cameraFacing && !SpritesSuitFrames(tpl)) {
        ReleaseMaterials(tpl, tpl->materialCount);
        FreeOctree(tpl->octree);
        CountedFree(image);
        // Uses fileName because tpl->name went with the freed block.
        PSPACE_error(pspace, "TPL_load(): No sprite table of %d views for camera-facing '%s'.",
                     TPL_VIEWS_PER_FRAME, fileName);
        return nullptr;
    }
    PSPACE_link_template(pspace, tpl);
    return tpl;
}

// Returns the number of materials, or 0 on failure with none left held.
int32_t TPL_load_materials(TPL* tpl) {
    if (tpl->materialCount <= 0) {
        PSPACE_error(tpl->owner, "TPL_load_materials(): No materials assigned to '%s'", tpl->name);
        return 0;
    }
    for (int32_t i = 0; i < tpl->materialCount; ++i) {
        MATERIAL* material = MATERIAL_load(tpl->owner, tpl->materials[i].name);
        tpl->materials[i].material = material;
        if (!material) {
            // The earlier references would otherwise be lost with the block.
            ReleaseMaterials(tpl, i);
            return 0;
        }
    }
    return tpl->materialCount;
}

// Returns 1 only when this call destroyed the template, after which the pointer is dead.
int32_t TPL_release(TPL* tpl) {
    if (!tpl) return 0;
    tpl->references -= 1;
    if (tpl->references != 0) return 0;
    TPL_destroy(tpl);
    return 1;
}

// Ignores the reference count. The material array lies in the template's own block, so the
// materials are released before that block is freed.
void TPL_destroy(TPL* tpl) {
    if (!tpl) return;
    PSPACE_unlink_template(tpl->owner, tpl);
    ReleaseMaterials(tpl, tpl->materialCount);
    FreeOctree(tpl->octree);
    tpl->octree = nullptr;
    CountedFree(tpl);
}
