// The menus' bitmap reader over arbitrary bytes: whatever it accepts is a
// packed bitmap whose header, table and bits lie inside the block, with at
// least the rows an uncompressed image needs.
#include <cstdlib>
#include <vector>

#include "shell/dib_read.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    std::vector<uint8_t> packed;
    if (!ReadPackedDib(in.bytes.get(), in.size, &packed)) {
        if (!packed.empty()) abort();
        return 0;
    }
    const DibInfoHeader* h = DibHeader(packed);
    if (h->size != DIB_INFO_BYTES && h->size != DIB_V4_BYTES) abort();
    const size_t bits = DibBitsOffset(packed);
    if (bits + h->sizeImage != packed.size()) abort();
    const int64_t height = h->height < 0 ? -int64_t(h->height) : h->height;
    const uint64_t rows = (uint64_t(h->width) * h->bitCount + 31) / 32 * 4 * uint64_t(height);
    if ((h->compression == 0 || h->compression == DIB_BITFIELDS) && h->sizeImage < rows) abort();
    std::vector<DibColour> colours;
    if (DibPaletteColours(packed, &colours) && (colours.empty() || colours.size() > 256)) abort();
    // Touch every byte so the sanitizers see any read past the block.
    volatile uint8_t sum = 0;
    for (uint8_t b : packed) sum = uint8_t(sum + b);
    return 0;
}
