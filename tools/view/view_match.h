// The match of zxview and the view benchmark: opened on a data set, played
// one tick at a time, closed again.
#ifndef TOOLS_VIEW_VIEW_MATCH_H
#define TOOLS_VIEW_VIEW_MATCH_H

#include <cstdint>

#include "tools/matchbox/autopilot.h"

struct View {
    Autopilot pilot;
    uint32_t tick;
    uint32_t frames;
};

// The view's match clock (ms); MatchClock reads it.
extern uint32_t ClockMs;

// Enters dataDir and makes the world, stars, colours, templates, FIELD, the
// ball, the skates of SKATE and the game camera; false with a line on
// stderr naming tool.
bool ViewOpenMatch(const char* tool, const char* dataDir, const char* field, const char* skate);
// With the match clock one tick on and the autopilot's keys set: the game's
// tick alone (GameTick), or a whole frame of the game (GameFrame: the
// picture, then the one tick now due).
void PlayTick(View* v);
// The game camera's fly-in (GameEntry) with each frame held its time by the
// wall clock; the match clock is as before afterwards.
void ViewFlyIn(int32_t position);
void PlayFrame(View* v);
// Removes the match's objects and closes the world.
void ViewCloseMatch();

const int32_t VIEW_SHOOT_FROM_Y = 100 << 16;  // the autopilot charges its shot past this y
const uint32_t VIEW_CHARGE_TICKS = 30;

#endif
