/*
 * Encodes indexed pictures with the engine's own run-length encoder and packs such records, with
 * optional colour lists, into one table whose entries refer to them by byte offset.
 */
#include "tools/writers/sprite_writer.h"

#include "engine/sprite_library.h"

Bytes EncodeSprite(const SpriteImage& im)
{
    // The engine's own encoder, over a Window on the picture.
    std::vector<uint8_t> pixels(im.pixels);
    Window w{pixels.data(), im.width - 1, im.height - 1, 0, nullptr};
    Pane pane{&w, 0, 0, im.width - 1, im.height - 1};
    // This call passes no buffer and only its result is used, as the size for the second call,
    // which must repeat the same arguments.
    int32_t size = SpriteEncode(&pane, im.transparent, im.originX, im.originY, nullptr, 0);
    if (size <= 0) return {};
    Bytes out(static_cast<size_t>(size));
    SpriteEncode(&pane, im.transparent, im.originX, im.originY, out.data(), uint32_t(size));
    return out;
}

Bytes WriteSpriteTable(const std::vector<Bytes>& records,
                       const std::vector<std::vector<SpriteColour>>& colourLists,
                       const std::vector<SpriteEntry>& entries)
{
    Bytes out;
    PutLe32(&out, 0);
    PutLe32(&out, uint32_t(entries.size()));
    // Offsets count from the start of the table: with two entries the first record lies at 8 + 16
    // = 24. The appends below must keep this order.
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
        // Offset 0 marks an entry without colours; no list can start there, since the header does.
        PutLe32(&out, e.colours < 0 ? 0 : listAt[size_t(e.colours)]);
    }
    for (const Bytes& r : records) out.insert(out.end(), r.begin(), r.end());
    for (const auto& l : colourLists) {
        PutLe32(&out, uint32_t(l.size()));
        for (const SpriteColour& c : l) out.insert(out.end(), {c.index, c.red, c.green, c.blue});
    }
    return out;
}
