// The game program's start and its main window: the window class, the
// 640 x 400 title window with its four owner-drawn menu buttons and the
// intro video, centring, the window procedure and the push-to-talk hook.
// Windows only.
#ifndef SHELL_MAIN_WINDOW_H
#define SHELL_MAIN_WINDOW_H

#include <windows.h>

#include "shell/program_rules.h"

extern HWND MenuButtons[MENU_BUTTONS];
extern HWND IntroVideo;
// 1 once a player has registered: the game buttons work from then on.
extern bool PlayerRegistered;

// Class "WinZintrix"; the registration's result.
ATOM RegisterMainClass(HINSTANCE instance);
// The main window with its buttons and the intro (started at once); 1, or
// 0 when the window cannot be made.
BOOL CreateMainWindow(HINSTANCE instance, int show);
// Moves window (keeping its size) so that its centre is that of reference,
// or of the screen for a null reference.
void CentreWindow(HWND window, HWND reference, BOOL repaint);
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The WH_KEYBOARD hook: F5 in a network game starts and stops recording.
LRESULT CALLBACK RecordKeyHook(int code, WPARAM wParam, LPARAM lParam);

// The game set-up dialog (1900) over owner, for "&Single Game" and after a
// network game's lobby.
void RunGameSetup(HWND owner);

#endif
