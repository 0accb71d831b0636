// What the sound layer of builds without a sound device (the host build)
// shows of itself: the waves asked to play, so that tests can see which
// sounds the match starts. Only the host tree has these.
#ifndef MATCH_SOUND_ABSENT_H
#define MATCH_SOUND_ABSENT_H

#include <cstdint>

struct WaveRecord;

// PlayWave calls, and the wave of the last one.
extern uint32_t AbsentWavePlays;
extern WaveRecord* AbsentLastWave;

#endif
