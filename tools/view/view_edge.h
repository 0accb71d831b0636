// What zxview needs of the machine it shows the match on: the display (a
// window and the full-screen mode under Windows, the memory display on the
// host), and what becomes of a shot: held on the screen for a screenshot,
// or written as a BMP.
#ifndef TOOLS_VIEW_VIEW_EDGE_H
#define TOOLS_VIEW_VIEW_EDGE_H

struct Window;

// 1 when the display runs.
int ViewOpenDisplay();
void ViewCloseDisplay();
// Called with the locked back buffer before a named flip (the host saves
// the flipped frame).
void ViewSaveShot(const char* name, const Window* screen);
// Called after a named flip.
void ViewHoldShot();

int ViewMain(int argc, char** argv);

#endif
