// The match's own files in the data set: skate files, player files (human
// and computer, and the empty folder for remote players' profiles), and the
// fields with their height grids, goal posts, obstacles and the obstacle
// model. Deterministic: integer arithmetic only.
#ifndef TOOLS_WRITERS_MATCH_FILES_H
#define TOOLS_WRITERS_MATCH_FILES_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/image_writers.h"

struct MatchFile {
    std::string path;  // under the data folder, '/' between folders
    Bytes bytes;
};

// The names the game and its dialogs look for.
extern const char* const MatchSkateFiles[];
extern const unsigned MatchSkateCount;
extern const char* const MatchHumanPlayerFiles[];
extern const unsigned MatchHumanPlayerCount;
extern const char* const MatchComputerPlayerFiles[];
extern const unsigned MatchComputerPlayerCount;
extern const char* const MatchFieldFiles[];
extern const unsigned MatchFieldCount;
extern const char* const MatchRemotePlayerFolder;  // made empty

// A height grid file: sizes, origins (the world x, y of point 0) and the
// heights, x outer and y inner; heights[i * depth + j] is point (i, j).
Bytes BuildHeightGrid(int32_t width, int32_t depth, double originX, double originY,
                      const std::vector<double>& heights);

// Every file above; empty with *error when one could not be made.
std::vector<MatchFile> MakeMatchFiles(std::string* error);

// Writes them (and the remote players' folder) under outDir; false with a
// line on stderr on failure.
bool WriteMatchFiles(const std::string& outDir);

#endif
