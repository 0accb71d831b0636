// What the display of builds without DirectDraw (the host build) shows of
// itself: the memory back buffer the screen Window is pointed at, and counts
// of the frame operations, so that drawing code can be checked pixel for
// pixel. Only the host tree has these.
#ifndef ENGINE_DISPLAY_ABSENT_H
#define ENGINE_DISPLAY_ABSENT_H

#include <cstdint>

const int32_t ABSENT_DISPLAY_WIDTH = 320;
const int32_t ABSENT_DISPLAY_HEIGHT = 200;

struct AbsentDisplayCounts {
    uint32_t inits;
    uint32_t releases;
    uint32_t clears;
    uint32_t locks;    // successful locks
    uint32_t unlocks;
    uint32_t flips;
    uint32_t failedLocks;
};

// The back buffer: 320 x 200 bytes, rows 320 apart.
uint8_t* AbsentDisplayPixels();
// 1 between DDInit and DDRelease.
int AbsentDisplayRunning();
// 1 while the back buffer is locked.
int AbsentDisplayLocked();
extern AbsentDisplayCounts AbsentDisplay;
// While non-zero every DDLock fails as a lost surface would (for tests of
// callers that must survive it).
extern int AbsentDisplayRefuseLock;
// Zeroes the counts (the buffer and the running state stay).
void AbsentDisplayResetCounts();
// Receives every flipped frame (the back buffer, rows pitch bytes apart)
// while set, so that a host run can check or save what would be shown.
typedef void (*AbsentDisplayObserverFunction)(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch);
extern AbsentDisplayObserverFunction AbsentDisplayObserver;

#endif
