// The main window's pictures: the title "zintword.bmp" (600 x 300), the
// eight menu buttons "sing1.bmp" to "quit2.bmp" (110 x 40; the "2" one
// pressed) and the intro video "avi\zintw2.avi" (320 x 200, 3 seconds).
#ifndef TOOLS_WRITERS_MENU_FILES_H
#define TOOLS_WRITERS_MENU_FILES_H

#include <string>

#include "tools/writers/image_writers.h"

// The pictures themselves, for the files and for tests.
Picture MakeTitlePicture();
// stem "sing", "net", "setup" or "quit"; pressed gives the "2" picture.
Picture MakeButtonPicture(const char* stem, bool pressed);
std::vector<Picture> MakeIntroFrames();

// Writes them under outDir; false with a line on stderr naming the file
// that could not be written.
bool WriteMenuFiles(const std::string& outDir);

// The game set-up dialog's pictures, which the resource script holds: the
// player icons (16 x 16; kind 1 local human, 2 remote human, 3 computer),
// black outside the figure, and their 1-bit masks, black where the figure
// is; the buttons' pictures (96 x 40, the caption lettered in).
Picture MakePlayerIcon(int kind);
Picture MakeIconMask(const Picture& icon);
Picture MakeSetupButtonPicture(const char* caption);
// Writes them under outDir as the resource script names them.
bool WriteSetupBitmaps(const std::string& outDir);

// A skate's icons for the set-up lists (16 x 16, black outside the skate):
// its top view, length and width in inches, red (away) or blue (home).
Picture MakeSkateIcon(int32_t length, int32_t width, bool red);
// "red", "blu" and "msk" + bitmapName under folder (".../Icons/"): the
// 8-bit pictures and the 1-bit mask.
struct SkateIconFile {
    std::string name;
    Bytes bytes;
};
std::vector<SkateIconFile> MakeSkateIconFiles(const std::string& bitmapName, int32_t length, int32_t width);

#endif
