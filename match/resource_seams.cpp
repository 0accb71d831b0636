// Null resources and a silent positional sound; they stand until the world
// set-up loads the game's templates and waves.
#include "match/resource_seams.h"

TPL* BallTemplate = nullptr;
TPL* BallShadowTemplate = nullptr;
TPL* BulletTemplate = nullptr;
TPL* ImpactTemplates[4] = {nullptr, nullptr, nullptr, nullptr};

uint16_t SoundOn = 0;
WaveRecord* BumpWave = nullptr;
WaveRecord* BallWave = nullptr;
WaveRecord* CatchWave = nullptr;
WaveRecord* ShootWave = nullptr;
WaveRecord* GoalWave = nullptr;
WaveRecord* CheerWave = nullptr;

void PlaySoundAt(WaveRecord*, const VECTOR*) {}
