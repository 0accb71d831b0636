// The sound layer over DirectSound. Every entry checks for the device first,
// so after a shutdown (or when no device could be made) each call is inert.
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <cstdlib>
#include <cstring>

#include "engine/display.h"
#include "engine/log.h"
#include "match/sound.h"

// Keeps a linked list of waves whose samples stay in memory while their device buffers come and
// go. Creating or loading a wave puts a record on the list and gives it a buffer; the volume and
// play calls first make a missing buffer again from those samples. Shutdown drops the buffers and
// the device but leaves the records, so a restart can walk the list and play the waves whose loop
// flag is still set. The device pointer and the list head are the state these calls share.
static_assert(sizeof(WAVEFORMATEX) == sizeof(WaveFormat), "format records alike");
// GetWaveStatus hands DirectSound's status word back unchanged, so the public bits must equal the
// platform's.
static_assert(DSBSTATUS_PLAYING == WAVE_STATUS_PLAYING && DSBSTATUS_BUFFERLOST == WAVE_STATUS_BUFFER_LOST &&
                  DSBSTATUS_LOOPING == WAVE_STATUS_LOOPING,
              "status bits");

// A record owns its buffer. It owns samples and format only when loaded is set; otherwise they
// belong to the caller of CreateWave and must outlive the record.
struct WaveRecord {
    IDirectSoundBuffer* buffer;  // null while the wave has none
    const uint8_t* samples;
    uint32_t length;
    uint16_t loop;  // 1 while the wave should play looped; kept over a restart
    const WaveFormat* format;
    WaveRecord* next;
    uint16_t loaded;  // samples and format are the file reader's blocks, freed with the wave
};

namespace {

IDirectSound* gDirectSound = nullptr;
WaveRecord* gWaves = nullptr;

constexpr DWORD kBufferFlags = DSBCAPS_STATIC | DSBCAPS_CTRLVOLUME;  // 0x82

void ShowNotice(void* window, const char* text, const char* caption)
{
    MessageBoxA(static_cast<HWND>(window), text, caption, MB_ICONHAND);
}

// Makes, fills and sets a buffer for a wave that has samples but no buffer.
void MakeBuffer(WaveRecord* wave)
{
    // An existing buffer is left as it is, so a repeated call neither leaks nor refills it.
    if (!gDirectSound || wave->buffer || !wave->samples || !wave->length || !wave->format) return;
    wave->buffer = CreateWaveBuffer(wave->format, wave->length);
    if (!wave->buffer) return;
    FillWaveBuffer(wave);
    // A new buffer starts at full volume (0, no attenuation) and centred, whatever an earlier
    // buffer of the wave was set to.
    wave->buffer->SetVolume(0);
    wave->buffer->SetPan(0);
}

// Gate for calls that need a buffer: one dropped by a shutdown is made again here on first use.
// After false the caller must not touch wave->buffer.
bool Ready(WaveRecord* wave)
{
    if (!gDirectSound || !wave) return false;
    if (!wave->buffer) MakeBuffer(wave);
    return wave->buffer != nullptr;
}

// Plays with the given flags; a lost buffer is restored, refilled and played again.
void Play(WaveRecord* wave, DWORD flags)
{
    DWORD status = 0;
    // Only a silent wave is rewound; one already sounding carries on from where it is.
    if (SUCCEEDED(wave->buffer->GetStatus(&status)) && !(status & DSBSTATUS_PLAYING))
        wave->buffer->SetCurrentPosition(0);
    if (wave->buffer->Play(0, 0, flags) == DSERR_BUFFERLOST) {
        // Restoring gives back the buffer's memory but not its contents, so RestoreWave also
        // refills it before the second try.
        RestoreWave(wave);
        wave->buffer->Play(0, 0, flags);
    }
}

}  // namespace

void (*SoundNotice)(void* window, const char* text, const char* caption) = ShowNotice;

bool SoundDeviceOpen() { return gDirectSound != nullptr; }

uint32_t CountWaves()
{
    uint32_t count = 0;
    for (const WaveRecord* w = gWaves; w; w = w->next) ++count;
    return count;
}

int InitDirectSound(void* window)
{
    if (gDirectSound) return 0;
    if (FAILED(DirectSoundCreate(nullptr, &gDirectSound, nullptr))) {
        // The guards throughout test this pointer, so it has to be null after a failure.
        gDirectSound = nullptr;
        SoundNotice(window, "Direct Sound Creation Failed", "Critical Error");
        return 1;
    }
    if (FAILED(gDirectSound->SetCooperativeLevel(static_cast<HWND>(window), DSSCL_PRIORITY))) {
        SoundNotice(window, "Direct Sound Set Cooperative Level Failed", "Critical Error");
        return 1;
    }
    return 0;
}

int RestartDirectSound(void* window)
{
    InitDirectSound(window);
    // The init result is not needed: without a device PlayWaveLooped just sets the flag again and
    // Ready stops it there.
    for (WaveRecord* w = gWaves; w; w = w->next)
        if (w->loop) PlayWaveLooped(w);
    return 1;
}

void ShutdownDirectSound()
{
    if (!gDirectSound) return;
    // Buffers go before the device that made them. Nulling each pointer is what lets MakeBuffer
    // build a new one after a restart.
    for (WaveRecord* w = gWaves; w; w = w->next) {
        if (!w->buffer) continue;
        DWORD status = 0;
        if (SUCCEEDED(w->buffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING)) w->buffer->Stop();
        w->buffer->Release();
        w->buffer = nullptr;
    }
    gDirectSound->Release();
    gDirectSound = nullptr;
}

WaveRecord* AllocWave()
{
    if (!gDirectSound) return nullptr;
    WaveRecord* wave = static_cast<WaveRecord*>(calloc(1, sizeof(WaveRecord)));
    if (!wave) return nullptr;
    wave->next = gWaves;
    gWaves = wave;
    return wave;
}

void releaseWave(WaveRecord* wave)
{
    if (!wave) return;
    // link addresses the pointer that leads to the wave, so the head and a later record are
    // unlinked by the same assignment.
    WaveRecord** link = &gWaves;
    while (*link && *link != wave) link = &(*link)->next;
    if (!*link) {
        LogMessage("Illegal condition--releaseWave3\n");
        return;
    }
    *link = wave->next;
    if (wave->buffer) wave->buffer->Release();
    if (wave->loaded) {
        MmioRiffIo.release(const_cast<uint8_t*>(wave->samples));
        MmioRiffIo.release(const_cast<WaveFormat*>(wave->format));
    }
    free(wave);
}

IDirectSoundBuffer* CreateWaveBuffer(const WaveFormat* format, uint32_t length)
{
    if (!gDirectSound || !format) return nullptr;
    DSBUFFERDESC desc;
    memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    desc.dwFlags = kBufferFlags;
    desc.dwBufferBytes = length;
    // The cast relies on both records having the same layout; the assertion at the top compares
    // only their sizes.
    desc.lpwfxFormat = reinterpret_cast<WAVEFORMATEX*>(const_cast<WaveFormat*>(format));
    IDirectSoundBuffer* buffer = nullptr;
    HRESULT result = gDirectSound->CreateSoundBuffer(&desc, &buffer, nullptr);
    if (FAILED(result)) {
        LogMessage("Error creating sound buffer! %s\n", DDErrorText(int32_t(result)));
        return nullptr;
    }
    return buffer;
}

int FillWaveBuffer(WaveRecord* wave)
{
    if (!gDirectSound || !wave || !wave->buffer || !wave->samples || !wave->length) return 0;
    void* part1 = nullptr;
    void* part2 = nullptr;
    DWORD bytes1 = 0, bytes2 = 0;
    // Lock may return the range in two parts, the second null when the first covers it all.
    if (FAILED(wave->buffer->Lock(0, wave->length, &part1, &bytes1, &part2, &bytes2, 0))) return 0;
    memcpy(part1, wave->samples, bytes1 < wave->length ? bytes1 : wave->length);
    // With length 1000 and bytes1 600, rest is 400 and the copy goes on from samples + 600. Each
    // copy is held to the smaller of the part and the samples left.
    if (part2 && bytes1 < wave->length) {
        uint32_t rest = wave->length - bytes1;
        memcpy(part2, wave->samples + bytes1, bytes2 < rest ? bytes2 : rest);
    }
    return SUCCEEDED(wave->buffer->Unlock(part1, bytes1, part2, bytes2)) ? 1 : 0;
}

WaveRecord* CreateWave(const WaveFormat* format, const uint8_t* samples, uint32_t length)
{
    if (!gDirectSound || !samples || !length || !format) return nullptr;
    WaveRecord* wave = AllocWave();
    if (!wave) return nullptr;
    wave->format = format;
    wave->samples = samples;
    wave->length = length;
    MakeBuffer(wave);
    if (!wave->buffer) {
        // loaded is still 0 here, so the caller's samples and format are not freed.
        releaseWave(wave);
        return nullptr;
    }
    return wave;
}

WaveRecord* LoadWave(const char* fileName)
{
    if (!gDirectSound) return nullptr;
    uint32_t length = 0;
    WaveFormat* format = nullptr;
    uint8_t* samples = nullptr;
    uint32_t error = RiffWaveLoad(MmioRiffIo, fileName, &length, &format, &samples);
    if (error != RIFF_OK || !samples || !length) {
        if (error != RIFF_OK) LogMessage("Cannot read wave %s: error %x\n", fileName ? fileName : "", error);
        MmioRiffIo.release(samples);
        MmioRiffIo.release(format);
        return nullptr;
    }
    WaveRecord* wave = AllocWave();
    if (wave) {
        wave->format = format;
        wave->samples = samples;
        wave->length = length;
        // Set before MakeBuffer, so that releaseWave on the failure path frees the file's blocks
        // as well.
        wave->loaded = 1;
        MakeBuffer(wave);
        if (wave->buffer) return wave;
        releaseWave(wave);  // frees the samples and format with it
        return nullptr;
    }
    // No record took the blocks over, so they are freed here.
    MmioRiffIo.release(samples);
    MmioRiffIo.release(format);
    return nullptr;
}

void SetWaveVolume(WaveRecord* wave, int32_t volume)
{
    if (Ready(wave)) wave->buffer->SetVolume(volume);
}

void RestoreWave(WaveRecord* wave)
{
    if (!gDirectSound || !wave || !wave->buffer) return;
    if (SUCCEEDED(wave->buffer->Restore())) FillWaveBuffer(wave);
}

void RebuildWave(WaveRecord* wave)
{
    if (gDirectSound && wave) MakeBuffer(wave);
}

void PlayWave(WaveRecord* wave)
{
    if (Ready(wave)) Play(wave, 0);
}

// The loop flag is kept even while the device is down, so that a restart
// brings back what should be looping.
void PlayWaveLooped(WaveRecord* wave)
{
    if (!wave) return;
    wave->loop = 1;
    if (Ready(wave)) Play(wave, DSBPLAY_LOOPING);
}

uint32_t GetWaveStatus(WaveRecord* wave)
{
    if (!gDirectSound || !wave || !wave->buffer) return 0;
    DWORD status = 0;
    if (FAILED(wave->buffer->GetStatus(&status))) return 0;
    // The status was read before the restore, so the caller still sees the lost bit this once.
    if (status & DSBSTATUS_BUFFERLOST) RestoreWave(wave);
    return status;
}

void StopWave(WaveRecord* wave)
{
    if (!wave) return;
    // Cleared before the device check, so a wave stopped while the device is down does not loop
    // again after a restart.
    wave->loop = 0;
    if (!gDirectSound) return;
    // A wave without a buffer cannot be sounding; it just gets a fresh one, which starts at its
    // beginning.
    if (!wave->buffer) {
        MakeBuffer(wave);
        return;
    }
    wave->buffer->Stop();
    wave->buffer->SetCurrentPosition(0);
}
