// The sound layer: a list of waves, each a sound (format and samples) with its
// own static buffer on the sound device. Waves are loaded from RIFF WAVE files
// or made from samples in memory, played once or looped, stopped and given a
// volume. All buffers and the device itself can be dropped (while the
// microphone records) and brought back, looping waves looping again.
// Without a sound device every call does nothing and returns null or 0, so
// the game plays on in silence.
#ifndef MATCH_SOUND_H
#define MATCH_SOUND_H

#include <cstdint>

#include "match/wave_riff.h"

// Defined by the sound layer; callers hold pointers only.
struct WaveRecord;
// The sound device's buffer (the platform's own record).
struct IDirectSoundBuffer;

// Status bits of GetWaveStatus.
enum : uint32_t {
    WAVE_STATUS_PLAYING = 1,
    WAVE_STATUS_BUFFER_LOST = 2,
    WAVE_STATUS_LOOPING = 4,
};

// Opens the default sound device for window (a window handle) at priority
// level. 0 on success; 1 after a "Critical Error" message box when the device
// cannot be made ("Direct Sound Creation Failed", no device afterwards) or its
// level cannot be set ("Direct Sound Set Cooperative Level Failed", device
// kept). With a device already open nothing changes and the result is 0.
int InitDirectSound(void* window);
// InitDirectSound, then every wave whose loop flag is set plays looped again
// (its buffer rebuilt). Result 1.
int RestartDirectSound(void* window);
// Stops and releases every wave's buffer and then the device; waves keep their
// samples and loop flags. Harmless without a device.
void ShutdownDirectSound();

// A zeroed wave at the head of the list; null without a device.
WaveRecord* AllocWave();
// Unlinks, releases its buffer and frees the record, and the samples and
// format it loaded from a file. A wave not on the list is only logged; null
// does nothing.
void releaseWave(WaveRecord* wave);
// A wave over samples the caller keeps alive for the wave's life (buffers are
// refilled from them after a restart); null without a device or samples, or
// when no buffer can be made.
WaveRecord* CreateWave(const WaveFormat* format, const uint8_t* samples, uint32_t length);
// A wave read from a RIFF WAVE file; null without a device, when the file
// gives no samples or when no buffer can be made (nothing stays on the list).
WaveRecord* LoadWave(const char* fileName);
// A static buffer with volume control of length bytes in format; null
// without a device, or after logging "Error creating sound buffer! %s" with
// the device's error text when it cannot be made. The caller releases it.
IDirectSoundBuffer* CreateWaveBuffer(const WaveFormat* format, uint32_t length);
// Copies the samples into the wave's buffer; 1 on success.
int FillWaveBuffer(WaveRecord* wave);

// Volume in hundredths of a decibel, 0 loudest.
void SetWaveVolume(WaveRecord* wave, int32_t volume);
void RestoreWave(WaveRecord* wave);
void RebuildWave(WaveRecord* wave);
// Plays once; a wave that is not playing starts from its beginning.
void PlayWave(WaveRecord* wave);
void PlayWaveLooped(WaveRecord* wave);
// The WAVE_STATUS_ bits; 0 without device, wave or buffer.
uint32_t GetWaveStatus(WaveRecord* wave);
// Clears the loop flag, stops and rewinds.
void StopWave(WaveRecord* wave);

// True while a sound device is open.
bool SoundDeviceOpen();
// Waves on the list.
uint32_t CountWaves();

// Shows the sound layer's failure notices; a test may replace it.
extern void (*SoundNotice)(void* window, const char* text, const char* caption);

#endif
