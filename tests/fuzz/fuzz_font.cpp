// Font loading, then drawing every code of what loaded.
#include "engine/font.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    Font font;
    if (!FontLoad(&font, in.bytes.get(), in.size)) return 0;
    FontHeight(&font);
    uint8_t table[256];
    // Odd codes map to 255 and even ones to themselves, so drawing meets both kinds of entry.
    for (int i = 0; i < 256; ++i) table[i] = uint8_t(i & 1 ? 255 : i);
    FuzzCanvas c;
    Pane pane{&c.window, 5, 3, 60, 40};
    for (int code = 0; code < 256; ++code) {
        CharWidth(&font, uint8_t(code));
        // Positions run from (-10, -5) to y = 20 and x = 39, so some characters start left of or
        // above the pane.
        CharDraw(&pane, code % 50 - 10, code / 10 - 5, &font, uint8_t(code), (code & 1) ? table : nullptr);
    }
    StringDraw(&pane, -4, 2, &font, "Score 3:2 \xC8\xFF", table);
    c.CheckOnlyInside(5, 3, 60, 40);
    return 0;
}
