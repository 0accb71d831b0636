// Whatever the octree walk accepts relocates in place, and every child
// pointer of the relocated tree lies inside the image.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/byte_read.h"
#include "engine/octree.h"
#include "engine/octree_walk.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    uint8_t* image = in.bytes.get();
    if (!OctreeCheck(image, in.size)) return 0;
    uint32_t root = ReadLe32(image + OCTREE_AT_ROOT);
    if (!OctreeRelocate(image, in.size, root)) abort();  // the check and the relocation must agree
    uintptr_t lo = reinterpret_cast<uintptr_t>(image), hi = lo + in.size;
    std::vector<const uint8_t*> pending{image + root};
    size_t visited = 0;
    while (!pending.empty()) {
        const uint8_t* node = pending.back();
        pending.pop_back();
        if (++visited > in.size / OCTREE_NODE_BYTES) abort();  // a node seen twice
        for (int i = 0; i < 8; ++i) {
            uint32_t child = ReadLe32(node + 8 + 4 * i);
            if (child == 0) continue;
            if (child < lo || child >= hi) abort();
            if (node[i] == OCTREE_INTERIOR) {
                if (hi - child < OCTREE_NODE_BYTES) abort();
                pending.push_back(reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(child)));
            }
        }
    }
    return 0;
}
