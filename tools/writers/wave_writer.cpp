#include "tools/writers/wave_writer.h"

#include <cstdio>
#include <string>

namespace {

constexpr uint32_t kRate = GAME_WAVE_RATE;

// Phase is a 32-bit turn: 2^32 is one cycle.
uint32_t PhaseAt(uint32_t hertz, uint32_t n)
{
    return uint32_t((uint64_t(hertz) * n << 32) / kRate);
}

uint32_t PhaseStep(uint32_t milliHertz)
{
    return uint32_t((uint64_t(milliHertz) << 32) / (uint64_t(kRate) * 1000));
}

// A parabolic sine, -32767..32767.
int32_t Sine(uint32_t phase)
{
    int32_t half = int32_t((phase >> 16) & 0x7FFF);  // 0..32767 per half cycle
    int32_t y = int32_t((int64_t(half) * (32768 - half)) >> 13);
    if (y > 32767) y = 32767;
    return phase & 0x80000000u ? -y : y;
}

int32_t Saw(uint32_t phase) { return int32_t(phase >> 16) - 32768; }

int32_t Square(uint32_t phase) { return phase & 0x80000000u ? -24000 : 24000; }

struct Noise {
    uint32_t state;
    int32_t Next()
    {
        state = state * 1664525u + 1013904223u;
        return int32_t(state >> 16) - 32768;
    }
};

int16_t Clip(int32_t v) { return int16_t(v > 32767 ? 32767 : v < -32767 ? -32767 : v); }

// Scales v by level/1024.
int32_t Level(int32_t v, int32_t level) { return int32_t((int64_t(v) * level) >> 10); }

// 1024 down to 0 over count samples, falling by a fixed fraction each
// sample (an exponential-like decay), with a linear fade over the last tenth.
std::vector<int32_t> Decay(uint32_t count, uint32_t keepPer4096)
{
    std::vector<int32_t> env(count);
    uint32_t level = 1024u << 12;
    for (uint32_t n = 0; n < count; ++n) {
        uint32_t fade = n * 10 >= count * 9 ? (count - n) * 1024 / (count / 10 + 1) : 1024;
        env[n] = int32_t(((level >> 12) * fade) >> 10);
        level = uint32_t((uint64_t(level) * keepPer4096) >> 12);
    }
    return env;
}

// Attack over the first `attack` samples, release over the last `release`.
int32_t AttackRelease(uint32_t n, uint32_t count, uint32_t attack, uint32_t release)
{
    if (n < attack) return int32_t(n * 1024 / attack);
    if (n + release >= count) return int32_t((count - n) * 1024 / release);
    return 1024;
}

std::vector<int16_t> Bump()
{
    uint32_t count = kRate / 4;
    std::vector<int32_t> env = Decay(count, 4080);
    std::vector<int16_t> out(count);
    Noise noise{7};
    uint32_t phase = 0;
    for (uint32_t n = 0; n < count; ++n) {
        phase += PhaseStep(110000 - 70000 * n / count);  // thud falling 110 to 40 Hz
        int32_t v = Sine(phase) + Level(noise.Next(), n < 300 ? 400 : 60);
        out[n] = Clip(Level(v, env[n]));
    }
    return out;
}

// The ball's hum: whole cycles of every component in one second, so the
// loop has no seam.
std::vector<int16_t> Ball()
{
    std::vector<int16_t> out(kRate);
    for (uint32_t n = 0; n < kRate; ++n) {
        int32_t tone = Sine(PhaseAt(196, n)) / 2 + Sine(PhaseAt(294, n)) / 4 + Sine(PhaseAt(588, n)) / 8;
        int32_t tremolo = 700 + Level(Sine(PhaseAt(6, n)), 200);
        out[n] = Clip(Level(tone, tremolo));
    }
    return out;
}

std::vector<int16_t> Catch()
{
    uint32_t count = kRate * 12 / 100;
    std::vector<int16_t> out(count);
    uint32_t phase = 0;
    for (uint32_t n = 0; n < count; ++n) {
        phase += PhaseStep(500000 + 500000 * n / count);  // blip rising 500 to 1000 Hz
        out[n] = Clip(Level(Sine(phase), AttackRelease(n, count, 60, count / 2) * 3 / 4));
    }
    return out;
}

std::vector<int16_t> Shoot()
{
    uint32_t count = kRate * 3 / 10;
    std::vector<int32_t> env = Decay(count, 4086);
    std::vector<int16_t> out(count);
    Noise noise{99};
    uint32_t phase = 0;
    for (uint32_t n = 0; n < count; ++n) {
        phase += PhaseStep(1400000 - 1200000 * n / count);  // zap falling 1400 to 200 Hz
        int32_t v = Square(phase) / 2 + Sine(phase) / 3 + Level(noise.Next(), 150);
        out[n] = Clip(Level(v, env[n]));
    }
    return out;
}

// A goal horn: two detuned buzzing saws with a slow swell and release.
std::vector<int16_t> Goal()
{
    uint32_t count = kRate * 12 / 10;
    std::vector<int16_t> out(count);
    uint32_t a = 0, b = 0, c = 0;
    for (uint32_t n = 0; n < count; ++n) {
        a += PhaseStep(220000);
        b += PhaseStep(221500);
        c += PhaseStep(330000);
        int32_t v = Saw(a) / 3 + Saw(b) / 3 + Saw(c) / 5;
        out[n] = Clip(Level(v, AttackRelease(n, count, kRate / 20, kRate / 4)));
    }
    return out;
}

// The skate's engine: a low saw drone with a beat, whole cycles in one second.
std::vector<int16_t> Engine()
{
    std::vector<int16_t> out(kRate);
    for (uint32_t n = 0; n < kRate; ++n) {
        int32_t v = Saw(PhaseAt(55, n)) / 3 + Saw(PhaseAt(83, n)) / 4 + Sine(PhaseAt(110, n)) / 4;
        int32_t throb = 800 + Level(Sine(PhaseAt(11, n)), 200);
        out[n] = Clip(Level(v, throb));
    }
    return out;
}

// A rising fanfare: C, E, G, then the high C held.
std::vector<int16_t> Intro()
{
    const uint32_t notes[] = {261626, 329628, 391995, 523251};  // milli-hertz
    const uint32_t noteLength = kRate / 4;
    uint32_t count = noteLength * 3 + kRate * 3 / 4;
    std::vector<int16_t> out(count);
    uint32_t phase = 0, octave = 0;
    for (uint32_t n = 0; n < count; ++n) {
        uint32_t note = n / noteLength < 3 ? n / noteLength : 3;
        uint32_t start = note * noteLength;
        uint32_t length = note < 3 ? noteLength : count - start;
        phase += PhaseStep(notes[note]);
        octave += PhaseStep(notes[note] * 2);
        int32_t v = Sine(phase) / 2 + Square(phase) / 6 + Sine(octave) / 6;
        out[n] = Clip(Level(v, AttackRelease(n - start, length, 80, length / 3)));
    }
    return out;
}

// One clock tick: a short bright click, then silence.
std::vector<int16_t> Clock()
{
    uint32_t count = kRate / 4;
    std::vector<int16_t> out(count, 0);
    uint32_t click = kRate / 40;
    std::vector<int32_t> env = Decay(click, 3950);
    uint32_t phase = 0;
    for (uint32_t n = 0; n < click; ++n) {
        phase += PhaseStep(2000000);
        out[n] = Clip(Level(Square(phase) + Sine(phase * 3), env[n]));
    }
    return out;
}

// A crowd cheer: band-limited noise (difference of two low-passes) swelling
// up and dying away, with a slow wobble of many voices.
std::vector<int16_t> Cheer()
{
    uint32_t count = kRate * 3 / 2;
    std::vector<int16_t> out(count);
    Noise noise{12345};
    int32_t slow = 0, fast = 0;
    for (uint32_t n = 0; n < count; ++n) {
        int32_t x = noise.Next();
        fast += (x - fast) / 2;
        slow += (x - slow) / 12;
        int32_t band = (fast - slow) * 2;
        int32_t wobble = 800 + Level(Sine(PhaseAt(5, n)), 150) + Level(Sine(PhaseAt(3, n) + 0x40000000u), 74);
        int32_t swell = AttackRelease(n, count, kRate / 3, kRate * 2 / 3);
        out[n] = Clip(Level(Level(band, wobble), swell));
    }
    return out;
}

// A voice-like call for the computer players' chatter: a buzzy tone whose
// pitch glides from one frequency to another with a slight vibrato, softened
// by a low-pass, breathed with a little noise and cut into syllables.
std::vector<int16_t> Call(uint32_t ms, int32_t fromMilliHz, int32_t toMilliHz, uint32_t syllables,
                          int32_t breath, uint32_t seed)
{
    const uint32_t count = kRate * ms / 1000;
    const uint32_t syllable = count / syllables;
    std::vector<int16_t> out(count);
    Noise noise{seed};
    uint32_t phase = 0;
    int32_t smooth = 0;
    for (uint32_t n = 0; n < count; ++n) {
        int64_t f = fromMilliHz + (int64_t(toMilliHz) - fromMilliHz) * n / count;
        f += f * Level(Sine(PhaseAt(6, n)), 20) / 32768;  // about 2% of vibrato
        phase += PhaseStep(uint32_t(f));
        int32_t v = Saw(phase) / 3 + Sine(phase) / 3 + Sine(phase * 2) / 6;
        smooth += (v - smooth) / 3;
        const uint32_t k = n % syllable;
        int32_t env = n < syllable * syllables ? AttackRelease(k, syllable, syllable / 8 + 1, syllable / 3 + 1) : 0;
        out[n] = Clip(Level(Level(smooth + Level(noise.Next(), breath), env), 900));
    }
    return out;
}

void PutTag(Bytes* out, const char* tag) { out->insert(out->end(), tag, tag + 4); }

}  // namespace

Bytes WriteWav(uint32_t rate, uint16_t bits, const std::vector<int16_t>& samples)
{
    const uint32_t bytesPerSample = bits == 16 ? 2 : 1;
    const uint32_t dataBytes = uint32_t(samples.size()) * bytesPerSample;
    Bytes out;
    PutTag(&out, "RIFF");
    PutLe32(&out, 4 + 8 + 16 + 8 + dataBytes + (dataBytes & 1));
    PutTag(&out, "WAVE");
    PutTag(&out, "fmt ");
    PutLe32(&out, 16);
    PutLe16(&out, 1);  // PCM
    PutLe16(&out, 1);  // mono
    PutLe32(&out, rate);
    PutLe32(&out, rate * bytesPerSample);
    PutLe16(&out, bytesPerSample);
    PutLe16(&out, bytesPerSample * 8);
    PutTag(&out, "data");
    PutLe32(&out, dataBytes);
    for (int16_t s : samples) {
        if (bytesPerSample == 2)
            PutLe16(&out, uint16_t(s));
        else
            out.push_back(uint8_t((s >> 8) + 128));
    }
    if (dataBytes & 1) out.push_back(0);  // chunks are padded to even sizes
    return out;
}

std::vector<GameWave> MakeGameWaves()
{
    std::vector<GameWave> waves;
    waves.push_back({"bump.wav", 8, false, Bump()});
    waves.push_back({"ball.wav", 8, true, Ball()});
    waves.push_back({"catch.wav", 8, false, Catch()});
    waves.push_back({"shoot.wav", 8, false, Shoot()});
    waves.push_back({"goal.wav", 16, false, Goal()});
    waves.push_back({"engine.wav", 8, true, Engine()});
    waves.push_back({"intro.wav", 16, false, Intro()});
    waves.push_back({"clock.wav", 8, false, Clock()});
    waves.push_back({"cheer1.wav", 16, false, Cheer()});
    return waves;
}

std::vector<GameWave> MakeChatterWaves()
{
    std::vector<GameWave> waves;
    waves.push_back({"v_cheer.wav", 8, false, Call(550, 300000, 720000, 1, 60, 11)});   // a rising whoop
    waves.push_back({"v_yes.wav", 8, false, Call(380, 420000, 560000, 2, 40, 12)});     // "yes-yes"
    waves.push_back({"v_groan.wav", 8, false, Call(750, 230000, 105000, 1, 120, 13)});  // a falling groan
    waves.push_back({"v_taunt.wav", 8, false, Call(640, 460000, 380000, 4, 30, 14)});   // "nyah-nyah"
    waves.push_back({"v_laugh.wav", 8, false, Call(520, 330000, 280000, 4, 260, 15)});  // "ha-ha"
    waves.push_back({"v_whoa.wav", 8, false, Call(450, 520000, 260000, 1, 90, 16)});    // surprise
    waves.push_back({"v_grunt.wav", 8, false, Call(220, 150000, 130000, 1, 200, 17)});  // effort
    waves.push_back({"v_call.wav", 8, false, Call(420, 380000, 470000, 2, 50, 18)});    // "hey, here!"
    waves.push_back({"v_win.wav", 8, false, Call(900, 330000, 660000, 3, 40, 19)});     // a triumphant call
    waves.push_back({"v_lose.wav", 8, false, Call(900, 300000, 150000, 2, 150, 20)});   // a long sigh
    return waves;
}

bool WriteGameWaves(const char* outDir)
{
    for (const GameWave& wave : MakeGameWaves()) {
        std::string path = std::string(outDir) + "/sounds/" + wave.name;
        if (!WriteFileBytes(path.c_str(), WriteWav(GAME_WAVE_RATE, wave.bits, wave.samples))) {
            fprintf(stderr, "zxdata: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}
