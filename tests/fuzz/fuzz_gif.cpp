// GIF decoding of arbitrary bytes.
#include "engine/image.h"
#include "tests/fuzz/fuzz_image.h"

// Static, so a single scratch serves both panes and every later input; whatever one decode leaves
// there meets the next.
static GifScratch Scratch;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    uint8_t palette[768];
    GifSize(in.bytes.get(), in.size);
    GifPalette(in.bytes.get(), in.size, palette);
    FuzzDrawImage([&](const Pane* pane) { GifDraw(pane, in.bytes.get(), in.size, &Scratch); });
    return 0;
}
