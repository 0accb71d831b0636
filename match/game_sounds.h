// The game's nine sound waves, loaded by the main window at program start
// and released at its end, and the positional sound of collisions and the
// ball: quieter with distance from the local skate, silent from 2000.0 on.
#ifndef MATCH_GAME_SOUNDS_H
#define MATCH_GAME_SOUNDS_H

#include <cstdint>

#include "engine/fixed.h"

struct WaveRecord;

// 1 when DirectSound and all nine waves are ready; the main window stores
// LoadGameSounds' result here.
extern uint16_t SoundOn;
extern WaveRecord* BumpWave;
extern WaveRecord* BallWave;    // the ball's looping sound
extern WaveRecord* CatchWave;
extern WaveRecord* ShootWave;
extern WaveRecord* GoalWave;
extern WaveRecord* EngineWave;  // the looping engine sound
extern WaveRecord* IntroWave;   // the fly-in
extern WaveRecord* ClockWave;   // the countdown
extern WaveRecord* CheerWave;

enum { GAME_WAVES = 9 };
extern const char* const GameWaveNames[GAME_WAVES];

// window: the main window's handle. 1, or 0 when the device cannot be made
// or a wave cannot be read (the game then plays silently).
uint16_t LoadGameSounds(void* window);
// Releases the waves, the voice block and the device. Repeatable.
void FreeGameSounds();

const int32_t SOUND_SILENT_DISTANCE = 2000 << 16;
// Octagonal distance from the local skate in the ground plane: the larger of
// |dx| and |dy| plus half the smaller (16.16). Needs a local skate.
int32_t DistanceToLocalSkate(const VECTOR* position);
// The volume (hundredths of a decibel) of a sound d away, or 1 when it is
// too far to be heard.
int32_t VolumeAtDistance(int32_t distance);
// Plays the wave once at the volume of its position; nothing with sound off,
// no local skate or too far away.
void PlaySoundAt(WaveRecord* wave, const VECTOR* position);

#endif
