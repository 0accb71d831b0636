// The window of a program that shows pictures on the full-screen display
// (Windows only): a topmost 320x200 popup to hand to DDInit, whose closing
// ends the message loop, and the pump that serves it between frames.
#ifndef TOOLS_SCENE_DISPLAY_WINDOW_H
#define TOOLS_SCENE_DISPLAY_WINDOW_H

#include <windows.h>

// Registers the class (once per name) and makes the window; null on failure.
HWND DisplayWindowCreate(HINSTANCE instance, const char* className, const char* title);
// Handles every waiting message.
void DisplayWindowPump();

#endif
