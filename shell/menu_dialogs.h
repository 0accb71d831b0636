// The dialogs the main window opens outside a game: controls set-up (1500),
// player registration (2000) and its name entry (1600). Windows only.
#ifndef SHELL_MENU_DIALOGS_H
#define SHELL_MENU_DIALOGS_H

#include <windows.h>

// Checks the radio button of InputType and shows the debug level mask in
// hexadecimal; OK saves the checked control type to the settings file and
// sets the mask when the edit holds 1 to 8 hexadecimal digits. Ends with 0.
INT_PTR CALLBACK ControlsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// lParam: the PlayerRecord to fill. Ends with 1 when a profile was read,
// 0 for "&Quit".
INT_PTR CALLBACK RegisterDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// lParam: a 64-byte name buffer shown at start; OK keeps up to 62
// characters and ends the dialog when the name is not empty.
INT_PTR CALLBACK NameDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Empties the list (freeing its item data) and adds the display name of
// every file of folder + "*.*" with a copy of its file name as item data;
// files without a readable display name, or one over 63 characters, are
// left out.
void FillPlayerList(HWND list, const char* folder);
// Frees the item data strings (copies made with malloc) of a list box or a
// combo box and empties it; the item data of its selection, null without
// one.
void FreeListItems(HWND list, bool combo);
const char* SelectedItemData(HWND list, bool combo);
// Frees the item data strings and empties the list.
void EmptyPlayerList(HWND list);
// The item data of the selection, or null with no selection.
const char* ListSelectedData(HWND list);

#endif
