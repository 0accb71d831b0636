// The instant replay's nine button pictures (play, stop, pause, back 8,
// forward 8, forward 1, back 1, to the oldest and to the newest record):
// small 8-bit BMPs on the dialog's grey, which the resource compiler puts
// into the game's resources as bitmaps 2400 to 2408.
#ifndef TOOLS_WRITERS_BUTTON_WRITER_H
#define TOOLS_WRITERS_BUTTON_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/image_writers.h"

const uint32_t BUTTON_PICTURE_WIDTH = 24;
const uint32_t BUTTON_PICTURE_HEIGHT = 18;

struct ButtonPicture {
    std::string file;  // the name the resource script gives
    Bytes bytes;       // a BMP file
};

// In the order of bitmaps 2400 to 2408.
std::vector<ButtonPicture> MakeReplayButtonPictures();

// Writes them into outDir; false with a line on stderr on failure.
bool WriteReplayButtonPictures(const std::string& outDir);

#endif
