// Null resources and a silent positional sound; they stand until the world
// set-up loads the game's templates, materials and waves.
#include "match/resource_seams.h"

#include <cstdio>

#include "match/world_refs.h"

// Holds the match's resource pointers, all null at first, and fills only the template ones through
// LoadTemplates; FreeTemplates sets those back to null.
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
WaveRecord* ClockWave = nullptr;

MATERIAL* HalfWhiteMaterial = nullptr;
MATERIAL* RedWipeMaterial = nullptr;
MATERIAL* BlueWipeMaterial = nullptr;

// Ignores both arguments, so callers may pass a null wave.
void PlaySoundAt(WaveRecord*, const VECTOR*) {}

int16_t LoadTemplates() {
    BallTemplate = LoadTemplateRef(".\\template\\ball.tpl");
    BallShadowTemplate = LoadTemplateRef(".\\template\\ballshad.tpl");
    BulletTemplate = LoadTemplateRef(".\\template\\bullet.tpl");
    for (int i = 0; i < 4; ++i) {
        char name[32];
        // i = 0 gives boom1.tpl; the longest name takes 21 of the 32 bytes with its terminator.
        snprintf(name, sizeof name, ".\\template\\boom%d.tpl", i + 1);
        ImpactTemplates[i] = LoadTemplateRef(name);
    }
    // A missing bullet or impact template isn't reported; its pointer simply stays null.
    return BallTemplate && BallShadowTemplate ? 1 : 0;
}

void FreeTemplates() {
    BallTemplate = BallShadowTemplate = BulletTemplate = nullptr;
    for (TPL*& t : ImpactTemplates) t = nullptr;
}
