// The program's main window and instance handles: null until the main
// window is made, which sets them (the single-game runner stands in for it).
#include "match/game_edges.h"

void* MainWindow = nullptr;
void* AppInstance = nullptr;
