// The host's zxview display: the memory display, whose observer writes the
// flipped frame of every shot as NAME.bmp into the folder zxview was
// started in.
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/display.h"
#include "engine/display_absent.h"
#include "engine/palette.h"
#include "engine/pspace.h"
#include "tools/view/view_edge.h"
#include "tools/writers/image_writers.h"

namespace {
std::filesystem::path ShotFolder;
std::string PendingShot;

void SaveFlippedShot(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch) {
    if (PendingShot.empty()) return;
    std::string path = (ShotFolder / (PendingShot + ".bmp")).string();
    PendingShot.clear();
    if (!WriteFileBytes(path.c_str(), WriteBmp8(pixels, uint32_t(width), uint32_t(height), uint32_t(pitch),
                                                  ThePspace && ThePspace->palette ? ThePspace->palette->colour : nullptr)))
        fprintf(stderr, "zxview: cannot write %s\n", path.c_str());
}
}  // namespace

int ViewOpenDisplay() {
    ShotFolder = std::filesystem::current_path();
    AbsentDisplayObserver = SaveFlippedShot;
    return DDInit(nullptr);
}

void ViewCloseDisplay() {
    DDRelease();
    AbsentDisplayObserver = nullptr;
}

void ViewSaveShot(const char* name, const Window*) { PendingShot = name; }

void ViewHoldShot() {}
