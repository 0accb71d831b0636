// The sound layer of builds without a sound device (the host build): the
// device can never be opened, so every call does what the layer does when
// no device exists.
#include "engine/log.h"
#include "match/sound.h"
#include "match/sound_absent.h"

namespace {

void LogNotice(void*, const char* text, const char* caption)
{
    LogMessage("%s: %s\n", caption, text);
}

}  // namespace

void (*SoundNotice)(void* window, const char* text, const char* caption) = LogNotice;

bool SoundDeviceOpen() { return false; }
uint32_t CountWaves() { return 0; }

int InitDirectSound(void* window)
{
    SoundNotice(window, "Direct Sound Creation Failed", "Critical Error");
    return 1;
}

int RestartDirectSound(void* window)
{
    InitDirectSound(window);
    return 1;
}

void ShutdownDirectSound() {}
WaveRecord* AllocWave() { return nullptr; }
void releaseWave(WaveRecord*) {}
WaveRecord* CreateWave(const WaveFormat*, const uint8_t*, uint32_t) { return nullptr; }
WaveRecord* LoadWave(const char*) { return nullptr; }
IDirectSoundBuffer* CreateWaveBuffer(const WaveFormat*, uint32_t) { return nullptr; }
int FillWaveBuffer(WaveRecord*) { return 0; }
void SetWaveVolume(WaveRecord*, int32_t) {}
void RestoreWave(WaveRecord*) {}
void RebuildWave(WaveRecord*) {}
uint32_t AbsentWavePlays = 0;
WaveRecord* AbsentLastWave = nullptr;

// Nothing sounds; the request is remembered for tests.
void PlayWave(WaveRecord* wave) {
    AbsentWavePlays += 1;
    AbsentLastWave = wave;
}
void PlayWaveLooped(WaveRecord*) {}
uint32_t GetWaveStatus(WaveRecord*) { return 0; }
void StopWave(WaveRecord*) {}
