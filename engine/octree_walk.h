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

// Claims the bytes of one interior node in a bit per byte of the image;
// false when any of them belongs to a node claimed before, so that no word
// is ever relocated twice (a cycle, a shared node or overlapping nodes).
inline bool OctreeClaimNode(uint8_t* claimed, uint32_t offset) {
    for (uint32_t b = offset; b < offset + OCTREE_NODE_BYTES; ++b)
        if (claimed[b / 8] & (1u << (b % 8))) return false;
    for (uint32_t b = offset; b < offset + OCTREE_NODE_BYTES; ++b) claimed[b / 8] |= static_cast<uint8_t>(1u << (b % 8));
    return true;
}

// Walks the tree from the node at rootOffset, each interior node once, with
// an explicit stack, so neither a cycle nor a deep chain can run away.
// Every child must lie inside the image, and interior nodes may not share a
// byte. When relocateIn is given (the image itself), its address is added
// to every child word on the way.
inline int32_t OctreeWalk(const uint8_t* image, uint8_t* relocateIn, uint32_t size, uint32_t rootOffset) {
    if (!OctreeNodeFits(rootOffset, size)) return 0;
    uint32_t maxNodes = size / OCTREE_NODE_BYTES;
    uint8_t* claimed = static_cast<uint8_t*>(calloc(size / 8 + 1, 1));
    uint32_t* stack = static_cast<uint32_t*>(malloc(sizeof(uint32_t) * (maxNodes + 1)));
    int32_t sound = claimed && stack;
    uint32_t depth = 0;
    if (sound) {
        OctreeClaimNode(claimed, rootOffset);
        stack[depth++] = rootOffset;
    }
    uint32_t base = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(relocateIn));
    while (sound && depth > 0) {
        uint32_t node = stack[--depth];
        for (uint32_t i = 0; i < 8 && sound; ++i) {
            uint32_t at = node + 8 + 4 * i;
            uint32_t child = ReadLe32(image + at);
            if (child == 0) continue;
            if (image[node + i] == OCTREE_INTERIOR) {
                if (!OctreeNodeFits(child, size) || depth >= maxNodes || !OctreeClaimNode(claimed, child)) {
                    sound = 0;
                    break;
                }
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
    free(claimed);
    return sound;
}

// The walk without changing anything: 1 when the image is sound.
inline int32_t OctreeCheck(const uint8_t* image, uint32_t size) {
    if (!image || size < OCTREE_HEADER_BYTES) return 0;
    return OctreeWalk(image, nullptr, size, ReadLe32(image + OCTREE_AT_ROOT));
}

#endif
