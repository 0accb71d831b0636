// The game resources the ball, bullets, effects, collisions and the frame
// use: the templates their shapes are made on, the sound switch, the waves,
// the goal shapes' materials and the positional sound. The world set-up
// loads and defines them; until it lands, resource_seams.cpp holds null ones
// (no templates loaded, no sound, no goal materials).
#ifndef MATCH_RESOURCE_SEAMS_H
#define MATCH_RESOURCE_SEAMS_H

#include <cstdint>

#include "engine/fixed.h"

struct TPL;
struct WaveRecord;
struct MATERIAL;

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
extern WaveRecord* ClockWave;  // the countdown

// The goal shapes' materials: the flash after a goal and the two wipes.
extern MATERIAL* HalfWhiteMaterial;
extern MATERIAL* RedWipeMaterial;
extern MATERIAL* BlueWipeMaterial;

// Stand-ins until the world set-up exists: LoadTemplates takes references
// to the ball, ball shadow, bullet and impact templates (1 when the ball's
// two are there, else 0); FreeTemplates forgets them (the templates stay
// cached until Destroy3D). The goal materials stay null.
int16_t LoadTemplates();
void FreeTemplates();

// Plays the wave once, quieter with distance from the local skate.
void PlaySoundAt(WaveRecord* wave, const VECTOR* position);

#endif
