// Octree files: loaded whole with a template and relocated in place; the
// system holds them but never queries them.
//
// Layout: the word at byte 28 is the offset of the root node; a node is
// u8 type[8] then u32 child[8], child i (i = 4a + 2b + c for the halving
// bits a, b, c) an offset from the file start or 0 for none; a child whose
// type byte is 0xAA is an interior node.
#ifndef ENGINE_OCTREE_H
#define ENGINE_OCTREE_H

#include <cstdint>

enum {
    OCTREE_HEADER_BYTES = 32,
    OCTREE_AT_ROOT = 28,
    OCTREE_NODE_BYTES = 40,
    OCTREE_INTERIOR = 0xAA,
};

// The relocated image (a counted block), or null when the file cannot be
// read or its tree is unsound: shorter than its header, a node outside the
// file, or interior nodes that share a byte (a cycle, a shared node or
// overlapping nodes).
uint8_t* LoadOctree(const char* fileName);
// Adds base to every non-zero child offset of the tree under the node at
// nodeOffset, each interior node once; children must lie inside the size
// bytes at base. 1 when done, 0 when the tree is unsound (the image is then
// partly relocated and only fit to be freed).
int32_t OctreeRelocate(uint8_t* base, uint32_t size, uint32_t nodeOffset);
// Null is ignored.
void FreeOctree(uint8_t* image);

#endif
