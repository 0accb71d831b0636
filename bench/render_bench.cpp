// Render benchmark: the standard scene at 320 x 200 (frames per second,
// nanoseconds per frame, checksum), the fill rate of the span routines on a
// scene of large perspective-textured quads covering the picture several
// times over, and the yardsticks measured in the same run (a bare affine
// texture loop and the peer engine's render-only timedemo), with their
// ratios; then all of it again beside busy neighbours on other cores.
//
// Each figure is the fastest of short batches of frames (BenchBatches), the
// batches of all figures taken in turn so that each sees the same load; the
// peer's is the best of three whole runs.
//
// zxbench_render [FRAMES] [--neighbours N] [--spin] [--peer FPS[,LOADED]] [--no-peer] [--idle-only]
//                [--only standard|fill|bare]
//   FRAMES       frames of each measurement (default 2000)
//   --neighbours busy neighbours of the loaded run (default 3)
//   --spin       neighbours that only compute, without memory traffic
//   --peer FPS[,LOADED]  the peer's rates measured elsewhere (the Windows
//                build cannot start it), idle and loaded (idle for both when
//                only one is given); bench/run_all.sh passes the host's
//   --no-peer    do not run the peer
//   --idle-only  skip the loaded run
//   --only NAME  measure that scene alone, idle, without the yardsticks and
//                the pose sweep (for instruction counts, bench/instructions.sh)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/yardsticks.h"
#include "engine/camera.h"
#include "engine/locale.h"
#include "engine/pspace.h"
#include "engine/render_entry.h"
#include "engine/span_buffer.h"
#include "engine/view.h"
#include "tools/scene/scene.h"

namespace {
typedef std::chrono::steady_clock Clock;

// Targets of the ratios (figures of the benchmark, never a timed test).
const double TARGET_PEER = 4.0;       // standard scene frames/s over the peer's
const double TARGET_FILL = 0.8;       // perspective fill over the bare loop
const double TARGET_FRAME = 2.5;      // standard frame time over 64,000 bare pixels
const double FRAME_PIXELS = 64000.0;  // 320 x 200

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// A timed body (one frame of something) and its fastest batch.
struct Timed {
    std::function<void()> body;
    double best = 0;  // seconds per frame
};

// Runs the bodies' batches in turn, round after round, so that every figure
// of one run sees the same load, each keeping its fastest batch.
void Interleaved(int frames, std::vector<Timed*> timed) {
    int batches, per;
    BenchBatches(frames, &batches, &per);
    for (int b = 0; b < batches; ++b) {
        for (Timed* t : timed) {
            Clock::time_point start = Clock::now();
            for (int i = 0; i < per; ++i) t->body();
            double s = Seconds(start, Clock::now()) / per;
            if (b == 0 || s < t->best) t->best = s;
        }
    }
}

// Pixels the spans of one rendered VIEW give to its faces.
long SpanPixels(const VIEW* view) {
    long n = 0;
    for (const ViewFace* f = view->firstFace; f < view->upCursor; ++f)
        for (const Span* s = f->spanHead; s && f->spanTail; s = s->nextOfFace) n += s->x1 - s->x0 + 1;
    return n;
}

struct Figures {
    double standardFps = 0, standardNs = 0;
    double fillWholeMpx = 0, fillMpx = 0;
    double bareMpx = 0;
    double peerFps = -1;
    double peerCpuFps = -1;  // the peer's drawing by its processor time
};

// The scenes of one measurement, built and rendered once before timing.
struct Scenes {
    Scene standard, fill;
    BareLoop bare;
    long fillPixels = 0, fillFaces = 0;
    bool Build() {
        BareLoopInit(&bare);
        if (!SceneBuild(&standard, "standard", nullptr) || !SceneRender(&standard)) {
            fprintf(stderr, "zxbench_render: standard scene: %s\n", standard.error.c_str());
            return false;
        }
        if (!SceneBuild(&fill, "fill", nullptr) || !SceneRender(&fill)) {
            fprintf(stderr, "zxbench_render: fill scene: %s\n", fill.error.c_str());
            return false;
        }
        const VIEW* view = fill.pspace->view;
        fillPixels = SpanPixels(view);
        for (const ViewFace* f = view->firstFace; f < view->upCursor; ++f) fillFaces += f->vertexCount > 0;
        return true;
    }
    ~Scenes() {
        SceneDestroy(&standard);
        SceneDestroy(&fill);
    }
};

// The bare loop, the standard scene, the fill scene's whole frame and its
// span routines alone (VIEW_draw of a view rendered once keeps its spans),
// interleaved; `only` picks one of them.
bool Timings(int frames, const char* tag, const std::string& only, Figures* out) {
    Scenes s;
    if (!s.Build()) return false;
    VIEW* fillView = s.fill.pspace->view;
    Timed bare{[&] { BareLoopFrame(&s.bare); }};
    Timed standard{[&] { SceneRender(&s.standard); }};
    Timed whole{[&] { SceneRender(&s.fill); }};
    Timed draw{[&] { VIEW_draw(fillView); }};
    if (only == "bare") {
        Interleaved(frames, {&bare});
    } else if (only == "standard") {
        Interleaved(frames, {&standard});
    } else if (only == "fill") {
        Interleaved(frames, {&whole, &draw});
    } else {
        Interleaved(frames, {&bare, &standard, &whole, &draw});
    }
    if (bare.best > 0) {
        out->bareMpx = FRAME_PIXELS / bare.best / 1e6;
        printf("%s: bare affine loop 320x200 (64x64 texture, one fetch and one store per pixel): %.1f Mpixel/s, "
               "%.0f ns per 64000 pixels, checksum %08x\n",
               tag, out->bareMpx, bare.best * 1e9, BareLoopChecksum(s.bare));
    }
    if (standard.best > 0) {
        out->standardFps = 1 / standard.best;
        out->standardNs = standard.best * 1e9;
        printf("%s: standard scene 320x200: %d frames, %.1f frames/s, %.0f ns/frame, %d faces, %d spans, checksum %08x\n",
               tag, frames, out->standardFps, out->standardNs,
               int(s.standard.pspace->view->upCursor - s.standard.pspace->view->firstFace),
               s.standard.pspace->spansUsed, SceneChecksum(s.standard));
    }
    if (whole.best > 0) {
        out->fillWholeMpx = s.fillPixels / whole.best / 1e6;
        out->fillMpx = s.fillPixels / draw.best / 1e6;
        printf("%s: fill scene 320x200: %ld faces, %ld pixels/frame, checksum %08x; whole frame %.1f Mpixel/s "
               "(%.0f ns/frame); perspective-textured fill %.1f Mpixel/s (%.0f ns/frame)\n",
               tag, s.fillFaces, s.fillPixels, SceneChecksum(s.fill), out->fillWholeMpx, whole.best * 1e9, out->fillMpx,
               draw.best * 1e9);
    }
    return true;
}

void Peer(double given, bool run, const char* tag, Figures* out) {
    if (given > 0) {
        out->peerFps = given;
        printf("%s: peer timedemo %.1f frames/s (given)\n", tag, given);
        return;
    }
    if (!run) return;
    std::string why;
    // The best of three runs, as the batches above: a run lasts about two
    // seconds and its timer counts whole 1/35 s tics.
    PeerRun runs[3];
    for (PeerRun& r : runs) {
        r = PeerTimedemo(true, &why);
        if (r.fps < 0) break;
        if (r.fps > out->peerFps) out->peerFps = r.fps;
    }
    if (out->peerFps <= 0) {
        printf("%s: peer not measured: %s\n", tag, why.c_str());
        return;
    }
    printf("%s: peer chocolate-doom -timedemo demo1 -noblit -nosound (freedoom1): %.1f frames/s "
           "(runs %.1f, %.1f, %.1f)\n",
           tag, out->peerFps, runs[0].fps, runs[1].fps, runs[2].fps);
    // The peer's timer counts waiting too: its drawing's own processor time
    // is the least of the runs' less a run without drawing.
    PeerRun bare = PeerTimedemo(false, &why);
    double least = runs[0].cpuSeconds;
    for (const PeerRun& r : runs)
        if (r.fps > 0 && r.cpuSeconds < least) least = r.cpuSeconds;
    if (bare.fps > 0 && least > bare.cpuSeconds && runs[0].frames > 0) {
        out->peerCpuFps = runs[0].frames / (least - bare.cpuSeconds);
        printf("%s: peer processor time: %.2f s with drawing, %.2f s without (-nodraw), so %.0f frames/s of drawing "
               "alone\n",
               tag, least, bare.cpuSeconds, out->peerCpuFps);
    }
}

const char* Met(bool met) { return met ? "met" : "missed"; }

void Ratios(const char* tag, const Figures& f) {
    double frameOverBare = f.standardNs / (FRAME_PIXELS / f.bareMpx * 1e3);
    double fillOverBare = f.fillMpx / f.bareMpx;
    if (f.peerFps > 0) {
        double overPeer = f.standardFps / f.peerFps;
        printf("%s: ratio standard scene / peer = %.2f (target >= %.1f, %s)\n", tag, overPeer, TARGET_PEER,
               Met(overPeer >= TARGET_PEER));
    } else {
        printf("%s: ratio standard scene / peer: no peer figure\n", tag);
    }
    if (f.peerCpuFps > 0) {
        printf("%s: ratio standard scene / peer's drawing by processor time = %.2f\n", tag,
               f.standardFps / f.peerCpuFps);
    }
    printf("%s: ratio perspective fill / bare loop = %.2f (target >= %.1f, %s)\n", tag, fillOverBare, TARGET_FILL,
           Met(fillOverBare >= TARGET_FILL));
    printf("%s: ratio standard frame time / bare loop time for 64000 pixels = %.2f (target <= %.1f, %s)\n", tag,
           frameOverBare, TARGET_FRAME, Met(frameOverBare <= TARGET_FRAME));
}

bool Measure(int frames, double peerGiven, bool peerRun, const char* tag, Figures* f) {
    if (!Timings(frames, tag, std::string(), f)) return false;
    Peer(peerGiven, peerRun, tag, f);
    Ratios(tag, *f);
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    int frames = 2000, neighbours = 3;
    double peerGiven = -1, peerGivenLoaded = -1;
    bool peerRun = true, loaded = true, spin = false;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--neighbours") && i + 1 < argc) {
            neighbours = atoi(argv[++i]);
        } else if (!strcmp(argv[i], "--peer") && i + 1 < argc) {
            if (sscanf(argv[++i], "%lf,%lf", &peerGiven, &peerGivenLoaded) < 2) peerGivenLoaded = peerGiven;
        } else if (!strcmp(argv[i], "--spin")) {
            spin = true;
        } else if (!strcmp(argv[i], "--no-peer")) {
            peerRun = false;
        } else if (!strcmp(argv[i], "--idle-only")) {
            loaded = false;
        } else if (!strcmp(argv[i], "--only") && i + 1 < argc && (!strcmp(argv[i + 1], "standard") ||
                                                                  !strcmp(argv[i + 1], "fill") ||
                                                                  !strcmp(argv[i + 1], "bare"))) {
            only = argv[++i];
        } else if (argv[i][0] != '-') {
            frames = atoi(argv[i]);
        } else {
            fprintf(stderr, "usage: zxbench_render [FRAMES] [--neighbours N] [--spin] [--peer FPS[,LOADED]] [--no-peer] [--idle-only] "
                            "[--only standard|fill|bare]\n");
            return 2;
        }
    }
    if (frames < 1) frames = 1;
    if (neighbours < 1) neighbours = 1;
    std::string error;
    if (!SceneEnterData(std::filesystem::absolute("zxbench.data").string(), &error)) {
        fprintf(stderr, "zxbench_render: %s\n", error.c_str());
        return 1;
    }
    if (!only.empty()) {
        Figures f;
        return Timings(frames, "only", only, &f) ? 0 : 1;
    }
    Scene sweep;
    uint32_t sweepSum = 0;
    if (!SceneSweepChecksum(&sweep, SCENE_SWEEP_POSES, &sweepSum)) {
        fprintf(stderr, "zxbench_render: pose sweep: %s\n", sweep.error.c_str());
        SceneDestroy(&sweep);
        return 1;
    }
    SceneDestroy(&sweep);
    printf("standard scene from %d poses: checksum %08x\n", SCENE_SWEEP_POSES, sweepSum);

    Figures idle;
    if (!Measure(frames, peerGiven, peerRun, "idle", &idle)) return 1;
    if (!loaded) return 0;
    char tag[64];
    snprintf(tag, sizeof tag, "loaded (%d %s neighbours)", neighbours, spin ? "spinning" : "streaming");
    StartNeighbours(neighbours, spin);
    Figures busy;
    bool ok = Measure(frames, peerGivenLoaded, peerRun, tag, &busy);
    StopNeighbours();
    if (!ok) return 1;
    printf("loaded / idle: standard scene %.2f, perspective fill %.2f, bare loop %.2f", busy.standardFps / idle.standardFps,
           busy.fillMpx / idle.fillMpx, busy.bareMpx / idle.bareMpx);
    if (idle.peerFps > 0 && busy.peerFps > 0 && peerGiven <= 0) printf(", peer %.2f", busy.peerFps / idle.peerFps);
    printf("\n");
    return 0;
}
