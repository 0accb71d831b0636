// Closing the status window the game keeps in StatusWindow.
#include "match/game_edges.h"
#include "match/session.h"

void CloseStatusWindow()
{
    void* window = StatusWindow;
    StatusWindow = nullptr;
    if (window) DestroyStatusWindow(window);
}
