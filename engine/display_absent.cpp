// The display of builds without DirectDraw (the host build): a 320x200
// memory back buffer stands in for the flip chain, so that the frame code
// and the period runner draw and "show" pictures headless. DDInit always
// succeeds; the frame operations work only while the display runs, as the
// DirectDraw ones do, and every call is counted.
#include "engine/display.h"
#include "engine/display_absent.h"

#include <cstring>

#include "engine/log.h"
#include "engine/palette.h"
#include "engine/pspace.h"
#include "engine/window.h"

AbsentDisplayCounts AbsentDisplay = {0, 0, 0, 0, 0, 0, 0};
int AbsentDisplayRefuseLock = 0;
AbsentDisplayObserverFunction AbsentDisplayObserver = nullptr;

namespace {
uint8_t gBackBuffer[ABSENT_DISPLAY_WIDTH * ABSENT_DISPLAY_HEIGHT];
bool gRunning = false;
bool gLocked = false;
bool gPalette = false;
}  // namespace

uint8_t* AbsentDisplayPixels() { return gBackBuffer; }
int AbsentDisplayRunning() { return gRunning ? 1 : 0; }
int AbsentDisplayLocked() { return gLocked ? 1 : 0; }

void AbsentDisplayResetCounts() { AbsentDisplay = AbsentDisplayCounts{0, 0, 0, 0, 0, 0, 0}; }

int DDInit(void*) {
    AbsentDisplay.inits += 1;
    gRunning = true;
    gLocked = false;
    DDSetPalette();
    return 1;
}

void DDRelease() {
    if (!gRunning) return;
    AbsentDisplay.releases += 1;
    gRunning = false;
    gLocked = false;
    gPalette = false;
}

int DDSetPalette() {
    if (gPalette) return 1;
    if (!gRunning || !ThePspace || !ThePspace->palette) return 0;
    gPalette = true;
    return 1;
}

int DDLock(Window* screen) {
    if (!gRunning || !screen) return 0;
    if (AbsentDisplayRefuseLock) {
        AbsentDisplay.failedLocks += 1;
        LogMessage("Bad ddrval for Lock %s\n", DDErrorText(static_cast<int32_t>(0x887601C2u)));
        return 0;
    }
    AbsentDisplay.locks += 1;
    gLocked = true;
    screen->pixels = gBackBuffer;
    screen->pixelCopy = gBackBuffer;
    screen->widthMinus1 = ABSENT_DISPLAY_WIDTH - 1;
    return 1;
}

int DDUnlock() {
    if (!gRunning) return 0;
    AbsentDisplay.unlocks += 1;
    gLocked = false;
    return 1;
}

int DDFlip() {
    if (!gRunning) return 0;
    AbsentDisplay.flips += 1;
    if (AbsentDisplayObserver)
        AbsentDisplayObserver(gBackBuffer, ABSENT_DISPLAY_WIDTH, ABSENT_DISPLAY_HEIGHT, ABSENT_DISPLAY_WIDTH);
    return 1;
}

void DDClear(int colour) {
    if (!gRunning) return;
    AbsentDisplay.clears += 1;
    memset(gBackBuffer, static_cast<uint8_t>(colour), sizeof gBackBuffer);
}
