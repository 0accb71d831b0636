/*
 * Loads and releases the game's waves and plays them at a volume set by distance. LoadGameSounds
 * opens the sound device, starts the voice part and fills the wave pointers; FreeGameSounds undoes
 * this in the opposite order. PlaySoundAt measures the distance to LocalShip, turns it into a
 * volume and plays the wave unless it is out of hearing.
 */
#include "match/game_sounds.h"

#include "match/game_object.h"
#include "match/skate_links.h"
#include "match/sound.h"
#include "shell/voice.h"

uint16_t SoundOn = 0;
WaveRecord* BumpWave = nullptr;
WaveRecord* BallWave = nullptr;
WaveRecord* CatchWave = nullptr;
WaveRecord* ShootWave = nullptr;
WaveRecord* GoalWave = nullptr;
WaveRecord* EngineWave = nullptr;
WaveRecord* IntroWave = nullptr;
WaveRecord* ClockWave = nullptr;
WaveRecord* CheerWave = nullptr;

const char* const GameWaveNames[GAME_WAVES] = {
    ".\\sounds\\bump.wav",   ".\\sounds\\ball.wav",  ".\\sounds\\catch.wav",
    ".\\sounds\\shoot.wav",  ".\\sounds\\goal.wav",  ".\\sounds\\engine.wav",
    ".\\sounds\\intro.wav",  ".\\sounds\\clock.wav", ".\\sounds\\cheer1.wav",
};

namespace {
// Must keep the order of GameWaveNames, as loading pairs the two tables by index.
WaveRecord** const WaveSlots[GAME_WAVES] = {
    &BumpWave, &BallWave, &CatchWave, &ShootWave, &GoalWave, &EngineWave, &IntroWave, &ClockWave, &CheerWave,
};

uint32_t Magnitude(int32_t a, int32_t b) {
    // Unsigned subtraction wraps without undefined behaviour: 1 and 3 give 0xFFFFFFFE, whose top
    // bit is set, and negating it gives 2.
    uint32_t d = static_cast<uint32_t>(a) - static_cast<uint32_t>(b);
    return (d & 0x80000000u) ? 0u - d : d;
}
}  // namespace

uint16_t LoadGameSounds(void* window) {
    if (InitDirectSound(window) != 0 || !SoundDeviceOpen()) return 0;
    VoiceInit();
    for (int i = 0; i < GAME_WAVES; ++i) {
        *WaveSlots[i] = LoadWave(GameWaveNames[i]);
        // Stops at the first wave that fails; those already loaded stay until FreeGameSounds.
        if (!*WaveSlots[i]) return 0;
    }
    return 1;
}

void FreeGameSounds() {
    for (WaveRecord** slot : WaveSlots) {
        releaseWave(*slot);
        *slot = nullptr;
    }
    VoiceShutdown();
    ShutdownDirectSound();
}

int32_t DistanceToLocalSkate(const VECTOR* position) {
    uint32_t dx = Magnitude(position->x, LocalShip->transform.w[3]);
    uint32_t dy = Magnitude(position->y, LocalShip->transform.w[7]);
    uint32_t larger = dx > dy ? dx : dy, smaller = dx > dy ? dy : dx;
    // Offsets of 300.0 and 400.0 give 400 + 150 = 550.0. The sum is made in 64 bits because it can
    // pass 32, then capped to fit the result.
    uint64_t d = uint64_t(larger) + (smaller >> 1);
    return d > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(d);
}

int32_t VolumeAtDistance(int32_t distance) {
    if (distance >= SOUND_SILENT_DISTANCE) return 1;
    // One hundredth of a decibel per whole unit: 500.0 gives -500, which is 5 dB down. Real
    // volumes are thus zero or below, leaving 1 free to mean silent.
    return -(distance >> 16);
}

void PlaySoundAt(WaveRecord* wave, const VECTOR* position) {
    if (!SoundOn || !LocalShip || !wave || !position) return;
    int32_t volume = VolumeAtDistance(DistanceToLocalSkate(position));
    if (volume > 0) return;
    SetWaveVolume(wave, volume);
    PlayWave(wave);
}
