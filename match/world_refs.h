// The parts of the match's 3D world that objects and the field loader reach:
// the three scene lists, the reference-counted template load and the game
// camera constructor. The world set-up makes the scene lists; until it has,
// they are null.
#ifndef MATCH_WORLD_REFS_H
#define MATCH_WORLD_REFS_H

#include <cstdint>

struct LOCALE;
struct TPL;
struct CAMERA;
struct Window;

const int32_t WORLD_LOCALE_PLACES = 75;      // every game shape
const int32_t BACKGROUND_LOCALE_PLACES = 6;  // drawn before the world
const int32_t FLAT_LOCALE_PLACES = 10;       // flat-filled field models

extern LOCALE* WorldLocale;
extern LOCALE* BackgroundLocale;
extern LOCALE* FlatLocale;
// The 320 x 200 screen: no pixels of its own; the display lock points it at
// the back buffer each frame.
extern Window* ScreenWindow;
struct VIEW;
extern VIEW* MainView;

// Stand-ins until the world set-up exists. Init3D makes the world as the
// sandboxes used to: the PSPACE (20000 spans, 400 lines) with the game
// palette "material\crater.ppl" and its current VIEW MainView (5000 faces,
// 25000 vertices, a 640 x 400 sprite window), the screen Window (no pixels
// of its own, 320 x 200) and the three locales; 1, or 0 with everything
// released.
// Destroy3D releases them, and the templates still cached, in turn.
int Init3D();
void Destroy3D();

// TPL_load on the world's PSPACE with one more reference; null with
// "Failed template load %s\n" logged.
TPL* LoadTemplateRef(const char* name);

// A camera on a new pane (0,0)-(width-1,height-1) of window: 90 degrees of
// horizontal view, aspect 1.0, far limit -30000.0, at the origin unturned.
// Null with "Failed camera construct\n" logged.
CAMERA* MakeGameCamera(int32_t width, int32_t height, Window* window);

#endif
