// Writer of RIFF WAVE files (PCM, mono) and the game's nine sounds, made by
// integer synthesis so that every run writes the same bytes.
#ifndef TOOLS_WRITERS_WAVE_WRITER_H
#define TOOLS_WRITERS_WAVE_WRITER_H

#include <cstdint>
#include <vector>

#include "tools/writers/image_writers.h"

enum : uint32_t { GAME_WAVE_RATE = 11025 };

// Mono PCM at rate: 8-bit files take the top byte of each 16-bit sample,
// offset to unsigned; 16-bit files keep them as they are.
Bytes WriteWav(uint32_t rate, uint16_t bits, const std::vector<int16_t>& samples);

struct GameWave {
    const char* name;  // file name in the sounds folder
    uint16_t bits;
    bool loops;  // played looped: its last sample runs on into its first
    std::vector<int16_t> samples;
};

// bump, ball, catch, shoot, goal, engine, intro, clock and cheer1.
std::vector<GameWave> MakeGameWaves();

// The short voice calls of the computer players' chatter (cheer, groan,
// taunt and the rest), written by the chatter files' writer.
std::vector<GameWave> MakeChatterWaves();

// Writes every game wave as outDir + "/sounds/" + name; false with a line
// on stderr naming a file that could not be written.
bool WriteGameWaves(const char* outDir);

#endif
