#ifndef ENGINE_DISPLAY_H
#define ENGINE_DISPLAY_H
// The full-screen 320x200x8 display: mode switch, primary surface with one
// back buffer, palette, and the per-frame clear, lock, unlock and flip.
// Declared without Windows types so that game code stays portable; the
// window handle is the main window's HWND.
#include <cstdint>

struct Window;

int DDInit(void* mainWindow);    // 1 running, 0 failed (all released again)
void DDRelease();                // releases whatever exists
int DDLock(Window* screen);      // 1 with screen set to the back buffer, 0 failed
int DDUnlock();                  // 1, or 0 on failure
int DDFlip();                    // 1, or 0 on failure
void DDClear(int colour);        // colour fill of the 320x200 back buffer
int DDSetPalette();              // 1 when a palette exists afterwards

// Text for a DirectDraw, DirectSound or COM result code (constant storage).
const char* DDErrorText(int32_t code);

// How many codes DDErrorText knows (for tests).
int DDErrorTextCount();

#endif
