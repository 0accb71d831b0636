// The game set-up dialog (1900), the rules dialog (1400) and the skate
// information dialog (1300), with the file helpers they share. Windows
// only; their decisions are setup_rules.h, rules_form.h and skate_info.h.
#ifndef SHELL_SETUP_DIALOG_H
#define SHELL_SETUP_DIALOG_H

#include <windows.h>

#include <cstdint>
#include <vector>

#include "match/session.h"

// The open set-up dialog, null while it is closed.
extern HWND SetupDialog;
// 1, 2 or 3 from the game-size buttons.
extern uint16_t PlayersPerTeam;
// The kind (ENTRY_...) of every entry of the player lists, by entry index.
extern std::vector<uint32_t> PlayerListKinds;
// The rules every game of the run is played by; the rules dialog edits it.
extern RulesRecord SetupRules;

INT_PTR CALLBACK SingleGameDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// lParam: the RulesRecord to edit. Ends with 0.
INT_PTR CALLBACK RulesDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// lParam: the file name of the skate shown first. Ends with 0.
INT_PTR CALLBACK SkateInfoDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// PlayersPerTeam from the buttons; rows 2 and 3 enabled as it says.
void UpdateGameSizeControls(HWND dialog);
// Empties the combo box (freeing its item data) and adds the display name of
// every file (not folder) of folder + pattern with a copy of its file name
// as item data; names over 63 characters are cut, files whose names are
// longer than 63 characters or that have no readable display name are left
// out.
void FillComboFromFiles(HWND list, const char* folder, const char* pattern);
// Frees the item data strings and empties the combo box.
void EmptyCombo(HWND list);
// The item data of the selection, null without one.
const char* GetComboSelData(HWND list);
// The settings of the dialog's choices (malloc), null when a list a game
// reads has no selection or memory runs out.
GameSettings* BuildGameSettings(HWND dialog);

// The UDP socket's datagram for a set-up dialog: one of at most 512 bytes
// read and handed to the set-up handler; SetupNetMessage first logs a socket
// error of the notification (lParam) and drops it.
void ReadSetupDatagram(HWND dialog);
void SetupNetMessage(HWND dialog, LPARAM lParam);
// A dialog opened over the set-up dialog gives the socket's notifications
// back to it when it closes (nothing outside a UDP network game).
void ReturnSocketToSetup();

// A set-up dialog serves the network of a network game from its own timer
// 1 (100 ms) and, under UDP, takes the socket's notifications.
void StartDialogNetwork(HWND dialog);
// The messages the mirrored dialogs handle alike: their commands (WM_USER
// from a peer as a command with MirroredCommand 1), timer 1, the socket's
// notification, painting, and on WM_DESTROY timer 1 stopped and the socket
// given back to the set-up dialog. True when the message was handled.
bool MirroredDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam,
                           void (*command)(HWND, WPARAM, LPARAM));

// Puts a rules record into dialog 1400, and reads it back: 1 when every
// field was read, 0 after telling the player which number field is wrong.
void FillRulesDialog(const RulesRecord* record, HWND dialog);
int ReadRulesDialog(RulesRecord* record, HWND dialog);

// Fills dialog 1300's value texts (all empty for a null skate).
void ShowSkateInfo(const struct SkateRecord* skate, HWND dialog);

// The file search, skipping folders: the first entry that is not a folder
// (null when there is none), and the next one (0 when there is none).
HANDLE FindFirstPlainFile(const char* pattern, WIN32_FIND_DATAA* found);
BOOL FindNextPlainFile(HANDLE search, WIN32_FIND_DATAA* found);
// A new copy (malloc) of the name after (before) current in the listing of
// pattern, wrapping at the ends; null for an empty listing or one without
// current (compared ignoring case). The searches are closed.
char* NextFileAfter(const char* current, const char* pattern);
char* PrevFileBefore(const char* current, const char* pattern);

#endif
