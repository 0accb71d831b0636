// Reading sprite records of a checked table: the frame words and a walk
// over the runs of one row, bounded by the end of the table image. Shared
// by the sprite modules only.
#ifndef ENGINE_SPRITE_RECORD_H
#define ENGINE_SPRITE_RECORD_H

#include <cstdint>

#include "engine/byte_read.h"
#include "engine/sprite.h"

struct SpriteFrame {
    int32_t x0, y0, x1, y1;
    uint8_t* record;
    uint8_t* rows;
    const uint8_t* end;  // end of the table image
};

inline bool GetSpriteFrame(const SpriteTable* t, uint32_t index, SpriteFrame* s)
{
    if (!t || !t->image || index >= t->count) return false;
    uint8_t* rec = t->image + ReadLe32(t->image + SPRITE_TABLE_HEADER + index * SPRITE_ENTRY_BYTES);
    s->record = rec;
    s->x0 = int32_t(ReadLe32(rec + 8));
    s->y0 = int32_t(ReadLe32(rec + 12));
    s->x1 = int32_t(ReadLe32(rec + 16));
    s->y1 = int32_t(ReadLe32(rec + 20));
    s->rows = rec + SPRITE_RECORD_HEADER;
    s->end = t->image + t->bytes;
    return true;
}

// The colour list of an entry (its count word), or null for none.
inline uint8_t* SpriteColourList(const SpriteTable* t, uint32_t index)
{
    if (!t || !t->image || index >= t->count) return nullptr;
    uint32_t at = ReadLe32(t->image + SPRITE_TABLE_HEADER + index * SPRITE_ENTRY_BYTES + 4);
    return at ? t->image + at : nullptr;
}

// Calls run(x, n, fill, bytes) for each fill (fill true, bytes -> the
// colour) and copy run (bytes -> n literals) of the row at *p, with x the
// run's offset from the row start. False when the image ends before the
// row does; *p then is left as it was.
template <typename Run>
bool ForEachRun(uint8_t** p, const uint8_t* end, Run run)
{
    uint8_t* q = *p;
    int64_t x = 0;
    for (;;) {
        if (q >= end) return false;
        uint8_t c = *q++;
        if (c == SPRITE_ROW_END) break;
        if (q >= end) return false;
        if (c == SPRITE_ROW_SKIP) {
            x += *q++;
            continue;
        }
        int64_t n = c >> 1;
        if (c & 1) {
            if (end - q < n) return false;
            run(x, n, false, q);
            q += n;
        } else {
            run(x, n, true, q);
            ++q;
        }
        x += n;
    }
    *p = q;
    return true;
}

#endif
