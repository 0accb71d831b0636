#include "tools/writers/sprite_writer.h"

static void PutRow(Bytes* out, const uint8_t* row, int32_t from, int32_t to, uint8_t transparent)
{
    // Columns past the last opaque pixel need no codes.
    while (to >= from && row[to] == transparent) --to;
    int32_t x = from;
    while (x <= to) {
        if (row[x] == transparent) {
            int32_t n = 0;
            while (x + n <= to && row[x + n] == transparent && n < 255) ++n;
            out->push_back(1);
            out->push_back(uint8_t(n));
            x += n;
            continue;
        }
        int32_t same = 1;
        while (x + same <= to && row[x + same] == row[x] && same < 127) ++same;
        if (same >= 3) {
            out->push_back(uint8_t(2 * same));
            out->push_back(row[x]);
            x += same;
            continue;
        }
        // Literal pixels up to a transparent one or a run of three.
        int32_t n = 0;
        while (x + n <= to && n < 127 && row[x + n] != transparent &&
               !(x + n + 2 <= to && row[x + n] == row[x + n + 1] && row[x + n] == row[x + n + 2]))
            ++n;
        out->push_back(uint8_t(2 * n + 1));
        out->insert(out->end(), row + x, row + x + n);
        x += n;
    }
    out->push_back(0);
}

Bytes EncodeSprite(const SpriteImage& im)
{
    int32_t minX = im.width, minY = im.height, maxX = -1, maxY = -1;
    for (int32_t y = 0; y < im.height; ++y)
        for (int32_t x = 0; x < im.width; ++x)
            if (im.pixels[size_t(y) * im.width + x] != im.transparent) {
                if (x < minX) minX = x;
                if (x > maxX) maxX = x;
                if (y < minY) minY = y;
                if (y > maxY) maxY = y;
            }
    Bytes out;
    PutLe32(&out, (uint32_t(im.width - 1) << 16) | (uint32_t(im.height - 1) & 0xFFFF));
    PutLe32(&out, (uint32_t(im.originX) << 16) | (uint32_t(im.originY) & 0xFFFF));
    if (maxX < 0) {
        for (uint32_t v : {0u, 0u, uint32_t(-1), uint32_t(-1)}) PutLe32(&out, v);
        return out;
    }
    PutLe32(&out, uint32_t(minX - im.originX));
    PutLe32(&out, uint32_t(minY - im.originY));
    PutLe32(&out, uint32_t(maxX - im.originX));
    PutLe32(&out, uint32_t(maxY - im.originY));
    for (int32_t y = minY; y <= maxY; ++y)
        PutRow(&out, im.pixels.data() + size_t(y) * im.width, minX, maxX, im.transparent);
    return out;
}

Bytes WriteSpriteTable(const std::vector<Bytes>& records,
                       const std::vector<std::vector<SpriteColour>>& colourLists,
                       const std::vector<SpriteEntry>& entries)
{
    Bytes out;
    PutLe32(&out, 0);
    PutLe32(&out, uint32_t(entries.size()));
    size_t at = out.size() + 8 * entries.size();
    std::vector<uint32_t> recordAt, listAt;
    for (const Bytes& r : records) {
        recordAt.push_back(uint32_t(at));
        at += r.size();
    }
    for (const auto& l : colourLists) {
        listAt.push_back(uint32_t(at));
        at += 4 + 4 * l.size();
    }
    for (const SpriteEntry& e : entries) {
        PutLe32(&out, recordAt[size_t(e.record)]);
        PutLe32(&out, e.colours < 0 ? 0 : listAt[size_t(e.colours)]);
    }
    for (const Bytes& r : records) out.insert(out.end(), r.begin(), r.end());
    for (const auto& l : colourLists) {
        PutLe32(&out, uint32_t(l.size()));
        for (const SpriteColour& c : l) out.insert(out.end(), {c.index, c.red, c.green, c.blue});
    }
    return out;
}
