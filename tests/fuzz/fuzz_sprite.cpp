// Sprite table loading, then drawing and measuring what loaded.
#include "engine/sprite_library.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    SpriteTable table;
    if (!SpriteTableLoad(&table, in.bytes.get(), in.size)) return 0;
    uint32_t n = SpriteCount(&table);
    // Bounds the work per input. With n = 3 the loop takes indices 0 to 3, and 3 is past the end;
    // with n = 40 it takes 0 to 16.
    uint32_t last = n < 16 ? n : 16;
    for (uint32_t i = 0; i <= last; ++i) {  // one index past the end too
        int32_t bounds[4];
        SpriteBounds(&table, i, 30, 20, 3, bounds);
        SpriteStoredSize(&table, i);
        SpriteStoredOrigin(&table, i);
        SpriteOrigin(&table, i);
        SpriteSize(&table, i);
        uint8_t palette[768];
        SpritePaletteEntries(&table, i, palette);
        SpriteGetColours(&table, i, nullptr);
        const int32_t places[][2] = {{40, 30}, {-3, 5}, {70, 50}, {0, -40}};
        for (const auto& p : places) {
            // A fresh canvas for each place, so the check below judges just these three draws and
            // not the marks of an earlier place.
            FuzzCanvas c;
            Pane pane{&c.window, 10, 6, 80, 55};
            SpriteDraw(&pane, &table, i, p[0], p[1]);
            SpriteDrawRemap(&pane, &table, i, p[0], p[1]);
            static uint8_t scratch[4096];
            SpriteDrawTransformed(&pane, &table, i, p[0], p[1], scratch, sizeof scratch, 450, 0x18000, 0xC000, 1);
            c.CheckOnlyInside(10, 6, 80, 55);
        }
        SpriteRemapColours(&table, i);
    }
    // The list calls get no length, so tables of more than 16 sprites skip them: there are only 16
    // slots.
    uint32_t list[16];
    if (n <= 16) {
        ListDistinctSprites(&table, list);
        ListDistinctPalettes(&table, list);
    }
    return 0;
}
