/*
 * Supplies the render benchmark with loads to compare against. The bare loop fills its frame from
 * a generated texture, each call using and advancing the frame counter, and a hash of the last
 * frame is its checksum. The peer runs as a child process whose output is read through a pipe. The
 * neighbours are threads sharing one stop flag and one list, so StartNeighbours and StopNeighbours
 * have to be called in pairs.
 */
#include "bench/yardsticks.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/time.h>
#endif
#include <vector>

namespace {
const int FRAME_W = 320, FRAME_H = 200;
const int TEX_SIDE = 64;  // 64 x 64 texels, 4 KB

uint32_t Fnv(const uint8_t* p, size_t n) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

// One line: 16.16 steppers whose integer parts wrap inside the texture.
void AffineLine(uint8_t* __restrict p, const uint8_t* __restrict tex, uint32_t u, uint32_t du, uint32_t v,
                uint32_t dv) {
    for (int x = 0; x < FRAME_W; ++x) {
        // Shifting v by 10 instead of 16 leaves its integer part already multiplied by 64, the row
        // offset. For example v = 0x30000 (3.0) gives 192 and u = 0x420000 (66.0) wraps to 2, so
        // texel 194 is read.
        p[x] = tex[((v >> 10) & 0xFC0u) | ((u >> 16) & 0x3Fu)];
        u += du;
        v += dv;
    }
}

std::atomic<bool> NeighboursStop{false};
std::vector<std::thread> Neighbours;

void Spinner(int seed) {
    uint32_t x = static_cast<uint32_t>(seed) * 2654435761u + 1, y = 0;
    while (!NeighboursStop.load(std::memory_order_relaxed)) {
        for (int k = 0; k < (1 << 16); ++k) {
            x = x * 1664525u + 1013904223u;
            y += x >> 7;
        }
    }
    if (y == 1) fputs("", stdout);  // keeps the loop's work observable
}

void Neighbour(int seed) {
    // 24 MB each: beyond any shared cache this machine kind has, so each pass
    // evicts what the renderer keeps there, as a compile job does.
    std::vector<uint32_t> buffer(6u << 20, static_cast<uint32_t>(seed));
    uint32_t x = static_cast<uint32_t>(seed) * 2654435761u + 1;
    while (!NeighboursStop.load(std::memory_order_relaxed)) {
        // A sequential sweep and a scattered one, a line apart each step.
        for (size_t i = 0; i < buffer.size(); i += 16) buffer[i] += x;
        // The low bits of such a generator repeat with short periods, so x >> 4 drops them before
        // picking a word.
        for (int k = 0; k < (1 << 16); ++k) {
            x = x * 1664525u + 1013904223u;
            buffer[(x >> 4) % buffer.size()] ^= x;
        }
    }
}
}  // namespace

void BareLoopInit(BareLoop* loop) {
    loop->texture.resize(TEX_SIDE * TEX_SIDE);
    loop->frame.assign(FRAME_W * FRAME_H, 0);
    // The product binds tighter than the xor, and i >> 6 is the row: i = 65 gives 455 ^ 13 = 458,
    // stored as its low byte 202.
    for (int i = 0; i < TEX_SIDE * TEX_SIDE; ++i) loop->texture[i] = static_cast<uint8_t>((i * 7) ^ (i >> 6) * 13);
    loop->frames = 0;
}

void BareLoopFrame(BareLoop* loop) {
    const uint32_t f = loop->frames++;
    for (int y = 0; y < FRAME_H; ++y) {
        // In 16.16 texels: u starts 0.1875 further on with each line and 1.0 further on with each
        // frame. Unsigned overflow only wraps, and AffineLine masks the integer part anyway.
        uint32_t u = static_cast<uint32_t>(y) * 0x3000u + f * 0x10000u;
        uint32_t v = static_cast<uint32_t>(y) * 0x8000u;
        AffineLine(&loop->frame[static_cast<size_t>(y) * FRAME_W], loop->texture.data(), u,
                   0xC000u + static_cast<uint32_t>(y) * 37u, v, 0x1800u + static_cast<uint32_t>(y) * 11u);
    }
}

uint32_t BareLoopChecksum(const BareLoop& loop) { return Fnv(loop.frame.data(), loop.frame.size()); }

PeerRun PeerTimedemo(bool draw, std::string* why) {
    PeerRun run;
#if defined(_WIN32)
    (void)draw;
    *why = "not run from the Windows build (give the host's figure with --peer)";
    return run;
#else
    const char* exe = "/usr/games/chocolate-doom";
    const char* wad = "/usr/share/games/doom/freedoom1.wad";
    std::error_code ec;
    if (!std::filesystem::exists(exe, ec) || !std::filesystem::exists(wad, ec)) {
        *why = "chocolate-doom and freedoom are not installed (bench/install_peer.sh installs them)";
        return run;
    }
    // The peer keeps its configuration under HOME: give it a folder of ours.
    std::string home = (std::filesystem::current_path(ec) / "peer.home").string();
    std::filesystem::create_directories(home, ec);
    const char* display = getenv("DISPLAY");
    std::string command = "HOME='" + home + "' SDL_AUDIODRIVER=dummy " +
                          (display && *display ? std::string() : std::string("xvfb-run -a ")) + "sh -c '" + exe +
                          " -iwad " + wad + " -timedemo demo1 -noblit -nosound -nomusic -nogui" +
                          (draw ? "" : " -nodraw") + " 2>&1' 2>&1";
    struct rusage before;
    getrusage(RUSAGE_CHILDREN, &before);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        *why = "cannot start the peer";
        return run;
    }
    // The peer ends a timedemo with "timed N gametics in M realtics", tics
    // being 1/35 s.
    char line[512];
    // Reads to the end of the output even after a match, so that the child is not cut off by a
    // closed pipe.
    while (fgets(line, sizeof line, pipe)) {
        long gametics = 0, realtics = 0;
        if (sscanf(line, "timed %ld gametics in %ld realtics", &gametics, &realtics) == 2) {
            run.frames = gametics;
            // For example 1000 gametics in 350 realtics are 100 frames/s. Zero realtics count as
            // one, which avoids dividing by zero.
            run.fps = gametics * 35.0 / (realtics > 0 ? realtics : 1);
        }
    }
    pclose(pipe);
    struct rusage after;
    // RUSAGE_CHILDREN covers only children already waited for, so this reading has to follow
    // pclose; its difference from the earlier one is this run's share.
    getrusage(RUSAGE_CHILDREN, &after);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    run.cpuSeconds = seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) -
                     seconds(before.ru_stime);
    if (run.fps < 0) *why = "the peer printed no timedemo result";
    return run;
#endif
}

void StartNeighbours(int count, bool spin) {
    NeighboursStop = false;
    for (int i = 0; i < count; ++i) Neighbours.emplace_back(spin ? Spinner : Neighbour, i + 1);
    // Let them fill their buffers before anything is measured.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

// The flag goes up before the joins, or they would wait forever. Each thread finishes its current
// round first, and the cleared list lets StartNeighbours be called again.
void StopNeighbours() {
    NeighboursStop = true;
    for (std::thread& t : Neighbours) t.join();
    Neighbours.clear();
}
