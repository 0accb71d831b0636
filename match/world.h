// The match's 3D world, made once per game: the PSPACE with the game
// palette, the screen Window that the display lock points at the back
// buffer, the three scene lists, the two VIEWs, the heads-up panes and the
// view layout; and the game's own templates, materials and masks, the game
// camera constructor and the reference-counted template load that every
// object handler uses.
#ifndef MATCH_WORLD_H
#define MATCH_WORLD_H

#include <cstdint>

struct LOCALE;
struct TPL;
struct CAMERA;
struct VIEW;
struct MATERIAL;
struct Window;
struct Pane;

const int32_t WORLD_LOCALE_PLACES = 75;      // every game shape
const int32_t BACKGROUND_LOCALE_PLACES = 6;  // drawn before the world
const int32_t FLAT_LOCALE_PLACES = 10;       // flat-filled field models
const int32_t WORLD_SPANS = 20000;
const int32_t WORLD_LINES = 400;
const int32_t WORLD_LOCALE_LEVEL = 26214;    // 0.4
const int32_t SCREEN_WIDTH = 320;
const int32_t SCREEN_HEIGHT = 200;

extern LOCALE* WorldLocale;
extern LOCALE* BackgroundLocale;
extern LOCALE* FlatLocale;
// No pixels of its own: the display lock (and the replay) point it at a
// buffer each frame.
extern Window* ScreenWindow;
extern VIEW* MainView;
extern VIEW* FlatView;

// The heads-up panes of ScreenWindow, remade by every layout.
enum HudPaneIndex {
    PANE_SPARE1 = 0,  // two 4 x 4 panes that nothing draws into
    PANE_SPARE2,
    PANE_GAUGE,
    PANE_ARROW,
    PANE_RADAR,
    PANE_SCOREBOARD,
    PANE_CLOCK,
    PANE_MESSAGE,
    HUD_PANES
};
extern Pane* HudPanes[HUD_PANES];
#define GaugePane (HudPanes[PANE_GAUGE])
#define ArrowPane (HudPanes[PANE_ARROW])
#define RadarPane (HudPanes[PANE_RADAR])
#define ScoreboardPane (HudPanes[PANE_SCOREBOARD])
#define ClockPane (HudPanes[PANE_CLOCK])
#define MessagePane (HudPanes[PANE_MESSAGE])

// View switches, set only by SetViewLayout. ViewMode 0 full screen, 1 the
// reduced view 256 wide; OutsideView: the outside camera is in use.
extern uint16_t ViewMode;
extern uint16_t HudOn;
extern uint16_t OutsideView;
// A return to the cockpit is under way (keyboard sets, frame finishes).
extern uint16_t OutsideViewReturn;
extern int32_t ViewWidth;
extern int32_t ViewHeight;

// The game's templates (one reference each, held for the game).
enum GameTemplateIndex {
    TPL_BALL_SHADOW = 0,
    TPL_GOAL_RED,
    TPL_GOAL_BLUE,
    TPL_RED_SHIP,
    TPL_BLUE_SHIP,
    TPL_RED_FIELD,
    TPL_BLUE_FIELD,
    TPL_FIELD_LINES,
    TPL_BALL,
    TPL_BALL_SECOND,
    TPL_BOOM1,
    TPL_BOOM2,
    TPL_BOOM3,
    TPL_BOOM4,
    TPL_BULLET,
    GAME_TEMPLATES
};
extern TPL* GameTemplates[GAME_TEMPLATES];
extern const char* const GameTemplateNames[GAME_TEMPLATES];
extern TPL* BallTemplate;
extern TPL* BallShadowTemplate;
extern TPL* BulletTemplate;
extern TPL* ImpactTemplates[4];  // "boom1.tpl" to "boom4.tpl"

extern MATERIAL* HalfWhiteMaterial;
extern MATERIAL* RedWipeMaterial;
extern MATERIAL* BlueWipeMaterial;

enum { LIGHT_MASKS = 8 };
// A screen mask: its run-length bytes (LoadMask) and their count.
struct ScreenMask {
    uint8_t* bytes;
    uint32_t length;
};
extern ScreenMask CockpitMask;
extern ScreenMask CockpitMask2;
extern ScreenMask LightMasks[LIGHT_MASKS];  // entry i is "light(8 - i).msk"

// Makes the PSPACE (made current as ThePspace) with the palette, the
// Window record (no pixels, width x height), the world LOCALE and a VIEW
// made current. Null with its log line on failure; a failure leaves nothing.
LOCALE* SetupWorld(Window** window, VIEW** view, int32_t width, int32_t height, uint8_t* pixels,
                   const char* paletteFile);
// Frees the Window record, the LOCALE and the PSPACE.
void DestroyWorld(LOCALE* locale, Window* window);

// 1, or 0 when a step failed (what this call made is undone again).
int32_t Init3D();
// Safe on a partial world and repeatable: FreeTemplates when it has not run,
// both extra locales, FlatView, the panes, every template left in the
// PSPACE's cache, then the world.
void Destroy3D();

// A camera on a new pane (0,0)-(width-1,height-1) of window: 90 degrees of
// horizontal view, aspect 1.0, far limit -30000.0, at the origin unturned.
// Null with "Failed camera construct\n" logged.
CAMERA* MakeGameCamera(int32_t width, int32_t height, Window* window);
// Replaces the camera's pane by (0,0)-(width-1,height-1) of ScreenWindow with
// the game projection, freeing the old one.
void SetGameCameraPane(CAMERA* camera, int32_t width, int32_t height);

// TPL_load on the world's PSPACE with one more reference; null with
// "Failed template load %s\n" logged.
TPL* LoadTemplateRef(const char* name);

// Texture detail back to 1.0 and every material refreshed.
void ResetBrightness();

// 1, or 0 at the first failure (logged; what was loaded stays for
// FreeTemplates and Destroy3D). A second call first releases the materials
// and masks the first one loaded.
int16_t LoadTemplates();
// Puts the field templates' own first materials back, releases the three
// world materials, frees the masks and the heads-up panes. The templates
// stay cached. Repeatable.
void FreeTemplates();

// Stores the switches, clears and flips both buffers, sizes the 3D view,
// gives the game camera (when there is one) its pane and remakes the eight
// heads-up panes for the layout.
void SetViewLayout(uint16_t mode, uint16_t hud, uint16_t outside);

#endif
