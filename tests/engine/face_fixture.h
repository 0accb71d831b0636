// Small projected faces for the span buffer and rasterizer tests: a loop of
// ViewVertex records in pane pixels and the ViewFace that owns it, plus a
// span pool with a guard record past its capacity.
#ifndef TESTS_ENGINE_FACE_FIXTURE_H
#define TESTS_ENGINE_FACE_FIXTURE_H

#include <cstring>
#include <initializer_list>
#include <vector>

#include "engine/span_buffer.h"
#include "engine/view.h"

struct TestFace {
    std::vector<ViewVertex> v;
    ViewFace face{};

    TestFace(std::initializer_list<ViewVertex> loop) : v(loop) { Bind(); }
    void Bind() {
        face = ViewFace{};
        face.vertices = v.data();
        face.vertexCount = static_cast<int32_t>(v.size());
    }
    // Rectangle x0..x1, y0..y1 (clockwise on screen) at one depth.
    static TestFace Rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t w) {
        return TestFace{{x0, y0, 0, 0, 0, w}, {x1, y0, 0, 0, 0, w}, {x1, y1, 0, 0, 0, w}, {x0, y1, 0, 0, 0, w}};
    }
};

// A pool of `capacity` spans followed by a guard span that must stay as
// filled, and line heads for the pane.
struct SpanFixture {
    enum { GUARD = 0x5A };
    std::vector<Span> pool;
    std::vector<Span*> heads;
    int32_t capacity;
    Pane pane;

    SpanFixture(int32_t width, int32_t height, int32_t spans = 256)
        : pool(spans + 1), heads(height), capacity(spans), pane{nullptr, 0, 0, width - 1, height - 1} {
        memset(static_cast<void*>(pool.data()), GUARD, sizeof(Span) * pool.size());
        SpanInit(&pane, pool.data(), capacity, heads.data(), height);
    }
    bool GuardIntact() const {
        const unsigned char* g = reinterpret_cast<const unsigned char*>(&pool[capacity]);
        for (size_t i = 0; i < sizeof(Span); ++i)
            if (g[i] != GUARD) return false;
        return true;
    }
    // The spans of one line as (x0, x1) pairs with their faces.
    struct Got {
        int32_t x0, x1;
        const ViewFace* face;
        int32_t w0, w1;
    };
    static std::vector<Got> Line(int32_t y) {
        std::vector<Got> out;
        for (Span* s = SpanLine(y); s; s = s->next) out.push_back({s->x0, s->x1, s->face, s->w0, s->w1});
        return out;
    }
};

#endif
