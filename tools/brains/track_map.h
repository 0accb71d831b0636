// A top view of a match as a 24-bit BMP: the field's boundary, goal lines,
// offside lines and goal mouths, and each skate's track in its team's colour
// (red team 1, blue team 2) with the ball's in yellow, so that a person can
// see how the play went.
#ifndef TOOLS_BRAINS_TRACK_MAP_H
#define TOOLS_BRAINS_TRACK_MAP_H

#include <cstdint>
#include <string>
#include <vector>

#include "engine/fixed.h"

struct MapTrack {
    uint16_t team;  // 1 or 2; ignored for the ball
    bool ball;
    std::vector<VECTOR> points;  // world x, y (16.16)
};

bool WriteTrackMap(const std::string& path, const std::vector<MapTrack>& tracks);

#endif
