// Whatever the template check accepts, relocated as the loader does, can be
// walked the way the renderer walks it without leaving the file.
#include <cstring>

#include "engine/byte_read.h"
#include "engine/tpl.h"
#include "engine/tpl_check.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    // A nonzero result means the file was refused; only accepted files are relocated and walked.
    if (TPL_check_image(in.bytes.get(), in.size)) return 0;
    uint8_t* bytes = in.bytes.get();
    // Keeps the low 32 bits of the buffer's address, so the walk relies on addresses that fit in
    // 32 bits. An offset of 0x40 with base 0x1000 becomes 0x1040.
    uint32_t base = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(bytes));
    for (uint32_t field : TplOffsetFields) {
        uint32_t moved = base + ReadLe32(bytes + field);
        memcpy(bytes + field, &moved, 4);
    }
    const TPL* tpl = reinterpret_cast<const TPL*>(bytes);
    // Wrapping sums keep the reads from being optimised away.
    uint32_t sink = 0;
    // Casting before the addition makes overflow wrap; a signed sum could overflow, which is
    // undefined.
    auto take = [&sink](int32_t v) { sink += static_cast<uint32_t>(v); };
    for (int32_t f = 0; f < tpl->faceCount; ++f) {
        int32_t n = tpl->faceNormal[f];
        take(tpl->normalX[n]);
        take(tpl->normalY[n]);
        take(tpl->normalZ[n]);
        take(tpl->facePlane[f]);
        take(static_cast<int32_t>(strlen(tpl->materials[tpl->faceMaterial[f]].name)));
        // Corners of a face are contiguous: first 8 with count 4 reads corners 8 to 11.
        for (int32_t c = tpl->faceFirstCorner[f]; c < tpl->faceFirstCorner[f] + tpl->faceCornerCount[f]; ++c) {
            int32_t e = tpl->cornerEdge[c];
            take(tpl->cornerReversed[c] ^ tpl->cornerU1[c] ^ tpl->cornerV1[c] ^ tpl->cornerU2[c] ^ tpl->cornerV2[c]);
            take(tpl->vertices[tpl->edgeFirst[e]].x);
            take(tpl->vertices[tpl->edgeSecond[e]].z);
        }
    }
    if (tpl->partCount >= 2) {
        for (int32_t p = 0; p < tpl->partCount; ++p) {
            take(tpl->partCentres[p].y);
            // partEntry is an index into partFaceLists. The list there starts with its length, so
            // {2, 5, 7} visits faces 5 and 7, and i starts at 1.
            const int32_t* list = tpl->partFaceLists + tpl->partEntry[p];
            for (int32_t i = 1; i <= list[0]; ++i) take(tpl->faceCornerCount[list[i]]);
        }
    }
    take(static_cast<int32_t>(strlen(tpl->name) + strlen(tpl->octreeName)));
    // The volatile store makes the sum observable, so the compiler has to compute it.
    volatile uint32_t keep = sink;
    (void)keep;
    return 0;
}
