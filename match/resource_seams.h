// The game resources the ball, bullets, effects and collisions use: the
// templates their shapes are made on, the sound switch, the waves and the
// positional sound. The world set-up loads and defines them; until it lands,
// resource_seams.cpp holds null ones (no templates loaded, no sound).
#ifndef MATCH_RESOURCE_SEAMS_H
#define MATCH_RESOURCE_SEAMS_H

#include <cstdint>

#include "engine/fixed.h"

struct TPL;
struct WaveRecord;

extern TPL* BallTemplate;
extern TPL* BallShadowTemplate;
extern TPL* BulletTemplate;
extern TPL* ImpactTemplates[4];  // "boom1.tpl" to "boom4.tpl"

extern uint16_t SoundOn;
extern WaveRecord* BumpWave;
extern WaveRecord* BallWave;   // the ball's looping sound
extern WaveRecord* CatchWave;
extern WaveRecord* ShootWave;
extern WaveRecord* GoalWave;
extern WaveRecord* CheerWave;

// Plays the wave once, quieter with distance from the local skate.
void PlaySoundAt(WaveRecord* wave, const VECTOR* position);

#endif
