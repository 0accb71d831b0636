/*
 * Loads an octree file into one counted block and turns its offsets into addresses inside that
 * block, so the block must stay where it is until freed.
 */
#include "engine/octree.h"

#include <cstdlib>
#include <cstring>

#include "engine/byte_read.h"
#include "engine/fileload.h"
#include "engine/octree_walk.h"
#include "engine/pspace.h"

// Child offsets become pointers in place.
static_assert(sizeof(void*) == 4, "octrees are used in place with 32-bit pointers");

int32_t OctreeRelocate(uint8_t* base, uint32_t size, uint32_t nodeOffset) {
    return OctreeWalk(base, base, size, nodeOffset);
}

uint8_t* LoadOctree(const char* fileName) {
    int32_t size = FILE_size(fileName);
    // The header must be present before the root word at byte 28 can be read.
    if (size < OCTREE_HEADER_BYTES) return nullptr;
    uint32_t bytes = static_cast<uint32_t>(size);
    uint8_t* image = static_cast<uint8_t*>(CountedMalloc(bytes));
    if (!image) return nullptr;
    if (!FILE_load(fileName, image, bytes)) {
        CountedFree(image);
        return nullptr;
    }
    uint32_t root = ReadLe32(image + OCTREE_AT_ROOT);
    if (!OctreeRelocate(image, bytes, root)) {
        CountedFree(image);
        return nullptr;
    }
    // The walk needs the root as an offset and changes only child words, so the root word is
    // relocated separately, after the walk succeeds.
    uint32_t rootAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(image)) + root;
    memcpy(image + OCTREE_AT_ROOT, &rootAddress, 4);
    return image;
}

void FreeOctree(uint8_t* image) { CountedFree(image); }
