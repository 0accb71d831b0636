// The walk over an octree image shared by its loader, which relocates the
// child offsets, and by the data generator, which checks what it writes.
#ifndef ENGINE_OCTREE_WALK_H
#define ENGINE_OCTREE_WALK_H

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/byte_read.h"
#include "engine/octree.h"

inline bool OctreeNodeFits(uint32_t offset, uint32_t size) {
    return offset >= OCTREE_HEADER_BYTES && offset <= size && size - offset >= OCTREE_NODE_BYTES;
}

// Walks the tree from the node at rootOffset, visiting each interior node
// once with an explicit stack, so neither a cycle nor a deep chain can run
// away. When relocateIn is given (the image itself), its address is added
// to every child word on the way.
inline int32_t OctreeWalk(const uint8_t* image, uint8_t* relocateIn, uint32_t size, uint32_t rootOffset) {
    if (!OctreeNodeFits(rootOffset, size)) return 0;
    uint32_t maxNodes = size / OCTREE_NODE_BYTES;
    uint8_t* seen = static_cast<uint8_t*>(calloc(size / 8 + 1, 1));
    uint32_t* stack = static_cast<uint32_t*>(malloc(sizeof(uint32_t) * (maxNodes + 1)));
    int32_t sound = seen && stack;
    uint32_t depth = 0;
    if (sound) {
        stack[depth++] = rootOffset;
        seen[rootOffset / 8] |= static_cast<uint8_t>(1u << (rootOffset % 8));
    }
    uint32_t base = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(relocateIn));
    while (sound && depth > 0) {
        uint32_t node = stack[--depth];
        for (uint32_t i = 0; i < 8 && sound; ++i) {
            uint32_t at = node + 8 + 4 * i;
            uint32_t child = ReadLe32(image + at);
            if (child == 0) continue;
            if (image[node + i] == OCTREE_INTERIOR) {
                uint8_t bit = static_cast<uint8_t>(1u << (child % 8));
                if (!OctreeNodeFits(child, size) || (seen[child / 8] & bit) || depth >= maxNodes) {
                    sound = 0;
                    break;
                }
                seen[child / 8] |= bit;
                stack[depth++] = child;
            } else if (child >= size) {
                sound = 0;
                break;
            }
            if (relocateIn) {
                uint32_t moved = base + child;
                memcpy(relocateIn + at, &moved, 4);
            }
        }
    }
    free(stack);
    free(seen);
    return sound;
}

// The walk without changing anything: 1 when the image is sound.
inline int32_t OctreeCheck(const uint8_t* image, uint32_t size) {
    if (!image || size < OCTREE_HEADER_BYTES) return 0;
    return OctreeWalk(image, nullptr, size, ReadLe32(image + OCTREE_AT_ROOT));
}

#endif
