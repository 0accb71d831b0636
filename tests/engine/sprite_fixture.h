// Hand-made sprite tables for the sprite tests: a table builder and a
// table loaded from an exact-size copy.
#ifndef TESTS_ENGINE_SPRITE_FIXTURE_H
#define TESTS_ENGINE_SPRITE_FIXTURE_H

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/sprite.h"
#include "tests/engine/canvas.h"

namespace sprite_fixture {

typedef std::vector<uint8_t> Bytes;

inline void Le32(Bytes* b, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b->push_back(uint8_t(v >> (8 * i)));
}

// Entries {record, colour list or -1}; the records and lists follow them.
inline Bytes Table(const std::vector<Bytes>& records, const std::vector<Bytes>& lists,
                   const std::vector<std::pair<int, int>>& entries)
{
    Bytes t;
    Le32(&t, 0);
    Le32(&t, uint32_t(entries.size()));
    uint32_t at = 8 + 8 * uint32_t(entries.size());
    std::vector<uint32_t> recordAt, listAt;
    for (const Bytes& r : records) {
        recordAt.push_back(at);
        at += uint32_t(r.size());
    }
    for (const Bytes& l : lists) {
        listAt.push_back(at);
        at += uint32_t(l.size());
    }
    for (const auto& e : entries) {
        Le32(&t, recordAt[size_t(e.first)]);
        Le32(&t, e.second < 0 ? 0 : listAt[size_t(e.second)]);
    }
    for (const Bytes& r : records) t.insert(t.end(), r.begin(), r.end());
    for (const Bytes& l : lists) t.insert(t.end(), l.begin(), l.end());
    return t;
}

// One entry per record, no colour lists.
inline Bytes Table(const std::vector<Bytes>& records)
{
    std::vector<std::pair<int, int>> entries;
    for (size_t i = 0; i < records.size(); ++i) entries.push_back({int(i), -1});
    return Table(records, {}, entries);
}

struct Loaded {
    ExactFile file;
    SpriteTable table{};
    explicit Loaded(const Bytes& b) : file(b) { EXPECT_EQ(SpriteTableLoad(&table, file.data.get(), file.length), 1); }
};

}  // namespace sprite_fixture

#endif
