// What the line-up calls of the status window that stands while a game
// starts. Stand-in until the status window exists: closing it forgets the
// handle and counts the call.
#ifndef MATCH_STATUS_SEAMS_H
#define MATCH_STATUS_SEAMS_H

#include <cstdint>

// Closes StatusWindow (when open) and clears it.
void CloseStatusWindow();
// Calls of CloseStatusWindow since program start.
extern uint32_t StatusWindowCloses;

#endif
