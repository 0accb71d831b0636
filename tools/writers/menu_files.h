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

#endif
