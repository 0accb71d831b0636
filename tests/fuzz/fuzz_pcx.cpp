// PCX decoding of arbitrary bytes.
#include "engine/image.h"
#include "tests/fuzz/fuzz_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    uint8_t palette[768];
    // Size, palette and drawing run whatever the other calls return, so each one meets malformed
    // bytes by itself.
    PcxSize(in.bytes.get(), in.size);
    PcxPalette(in.bytes.get(), in.size, palette);
    FuzzDrawImage([&](const Pane* pane) { PcxDraw(pane, in.bytes.get(), in.size); });
    return 0;
}
