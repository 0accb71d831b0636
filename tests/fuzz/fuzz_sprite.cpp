// Sprite table loading, then drawing and measuring what loaded.
#include "engine/sprite.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    SpriteTable table;
    if (!SpriteTableLoad(&table, in.bytes.get(), in.size)) return 0;
    uint32_t n = SpriteCount(&table);
    uint32_t last = n < 16 ? n : 16;
    for (uint32_t i = 0; i <= last; ++i) {  // one index past the end too
        int32_t bounds[4];
        SpriteBounds(&table, i, 30, 20, 3, bounds);
        SpriteStoredSize(&table, i);
        SpriteStoredOrigin(&table, i);
        SpriteOrigin(&table, i);
        const int32_t places[][2] = {{40, 30}, {-3, 5}, {70, 50}, {0, -40}};
        for (const auto& p : places) {
            FuzzCanvas c;
            Pane pane{&c.window, 10, 6, 80, 55};
            SpriteDraw(&pane, &table, i, p[0], p[1]);
            c.CheckOnlyInside(10, 6, 80, 55);
        }
    }
    return 0;
}
