// Render benchmark: frames per second and nanoseconds per frame of the
// standard scene at 320 x 200, and the fill rate of the span routines on a
// scene of large perspective-textured quads covering the picture several
// times over. zxbench_render [FRAMES] (default 2000).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/camera.h"
#include "engine/locale.h"
#include "engine/pspace.h"
#include "engine/render_entry.h"
#include "engine/span_buffer.h"
#include "engine/view.h"
#include "tools/scene/scene.h"

namespace {
typedef std::chrono::steady_clock Clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Pixels the spans of one rendered VIEW give to its faces.
long SpanPixels(const VIEW* view) {
    long n = 0;
    for (const ViewFace* f = view->firstFace; f < view->upCursor; ++f)
        for (const Span* s = f->spanHead; s && f->spanTail; s = s->nextOfFace) n += s->x1 - s->x0 + 1;
    return n;
}

bool Standard(int frames) {
    Scene scene;
    if (!SceneBuild(&scene, "standard", nullptr) || !SceneRender(&scene)) {
        fprintf(stderr, "zxbench_render: standard scene: %s\n", scene.error.c_str());
        SceneDestroy(&scene);
        return false;
    }
    Clock::time_point start = Clock::now();
    for (int i = 0; i < frames; ++i) SceneRender(&scene);
    double t = Seconds(start, Clock::now());
    printf("standard scene 320x200: %d frames, %.1f frames/s, %.0f ns/frame, %d faces, %d spans, checksum %08x\n",
           frames, frames / t, t * 1e9 / frames, int(scene.pspace->view->upCursor - scene.pspace->view->firstFace),
           scene.pspace->spansUsed, SceneChecksum(scene));
    SceneDestroy(&scene);
    return true;
}

bool Fill(int frames) {
    Scene scene;
    if (!SceneBuild(&scene, "fill", nullptr) || !SceneRender(&scene)) {
        fprintf(stderr, "zxbench_render: fill scene: %s\n", scene.error.c_str());
        SceneDestroy(&scene);
        return false;
    }
    VIEW* view = scene.pspace->view;
    // The whole frame, and the span routines alone (VIEW_draw of a view that
    // was rendered once: its faces keep their spans).
    Clock::time_point start = Clock::now();
    for (int i = 0; i < frames; ++i) SceneRender(&scene);
    double whole = Seconds(start, Clock::now());
    long pixels = SpanPixels(view);
    long covered = 0;
    for (const ViewFace* f = view->firstFace; f < view->upCursor; ++f) covered += f->vertexCount > 0;
    start = Clock::now();
    for (int i = 0; i < frames; ++i) VIEW_draw(view);
    double draw = Seconds(start, Clock::now());
    printf("fill scene 320x200: %ld faces, %ld pixels/frame; whole frame %.1f Mpixel/s (%.0f ns/frame); "
           "perspective-textured fill %.1f Mpixel/s (%.0f ns/frame)\n",
           covered, pixels, pixels * double(frames) / whole / 1e6, whole * 1e9 / frames,
           pixels * double(frames) / draw / 1e6, draw * 1e9 / frames);
    SceneDestroy(&scene);
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    int frames = argc > 1 ? atoi(argv[1]) : 2000;
    if (frames < 1) frames = 1;
    std::string error;
    if (!SceneEnterData(std::filesystem::absolute("zxbench.data").string(), &error)) {
        fprintf(stderr, "zxbench_render: %s\n", error.c_str());
        return 1;
    }
    bool ok = Standard(frames) && Fill(frames);
    return ok ? 0 : 1;
}
