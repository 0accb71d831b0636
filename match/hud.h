// The heads-up display: everything drawn over the 3D picture (stars, the
// marker round a far ball, three message lines, the clock and possession
// countdown, the scoreboard, the radar, the arrows toward a ball out of
// view, the energy lamps and the thrust gauge), its font and colours. The
// game camera draws the panels every frame, in the panes and by the view
// switches of the world set-up; the HUD layout means HudOn set and
// OutsideView clear, full and reduced mean ViewMode 0 and 1.
#ifndef MATCH_HUD_H
#define MATCH_HUD_H

#include <cstdint>

#include "engine/fixed.h"
#include "engine/font.h"

struct CAMERA;
struct VIEW;
struct Window;
struct Pane;
struct GameObject;

enum { MESSAGE_LINE_BYTES = 32, HUD_TABLE_ENTRIES = 256, HUD_RAMP_ENTRIES = 8 };

// ---- Font and colours (InitHudColours) ------------------------------------
extern Font HudFont;  // empty (no image) when the font could not be read
// Font translate tables: entries 1-7 the colour's shades, the rest 255
// (transparent).
extern uint8_t HudOrange[HUD_TABLE_ENTRIES];      // possession countdown
extern uint8_t HudGrey[HUD_TABLE_ENTRIES];
extern uint8_t HudLightGreen[HUD_TABLE_ENTRIES];  // message lines without the HUD
extern uint8_t HudDarkGreen[HUD_TABLE_ENTRIES];   // clock, message lines on the HUD
extern uint8_t HudBlue[HUD_TABLE_ENTRIES];        // team 2 scoreboard
extern uint8_t HudRed[HUD_TABLE_ENTRIES];         // team 1 scoreboard
extern uint8_t HudWhite;       // radar: the field, the own skate
extern uint8_t HudRadarRed;    // radar: team 1, the goal line it defends
extern uint8_t HudDarkRed;     // gauge in reverse
extern uint8_t HudGreen;       // ball marker, arrows, gauge forward
extern uint8_t HudRadarBlue;   // radar: team 2
// The screen primitives' four colour ramps: pink, grey, blue and yellow.
extern uint8_t HudRamps[4][HUD_RAMP_ENTRIES];

// Reads "material\crater.fon" (freeing the previous game's font), fills the
// tables, colours and ramps by nearest palette colour, clears the shade ramp
// cache and the in-game key flags. 0 when the font cannot be read (text
// panels then draw nothing; the colours are filled all the same).
int32_t InitHudColours();
// Frees the font (program end, tests).
void FreeHudFont();

// ---- Stars ------------------------------------------------------------------
enum { GAME_STARS = 500 };
extern VECTOR* StarTable;
extern int32_t StarCount;
// A new table of count directions (the previous one freed); the sky is the
// same in every game.
void InitStars(int32_t count);
void FreeStars();
// The generator of the star field: state starts at 1, each value
// state := state x 214013 + 2531011, result (state >> 16) & 0x7FFF.
uint32_t NextStarRandom(uint32_t* state);
void DrawStars(CAMERA* camera);

// ---- Marker -----------------------------------------------------------------
// Four corner brackets round the object's picture when it is small: its
// face in the VIEW's second face list with every edge under 6 pixels.
void DrawTrackMarker(Window* window, GameObject* object, VIEW* view);

// ---- Messages, clock, scoreboard ------------------------------------------
// At most 31 characters each, the last byte always 0.
extern char MessageLines[3][MESSAGE_LINE_BYTES];
// A SecondsLeft value: when the clock falls below it the lines are cleared;
// 0: the lines stay until replaced.
extern int32_t MessageExpiry;
void ClearMessageLines();
// timed: the lines expire after a second or two of game clock.
void SetMessageLines(const char* line1, const char* line2, const char* line3, int32_t timed);
void DrawMessageLines(Pane* pane);
void DrawClock(Pane* pane);
// Per team (index team - 1): four name characters, two blanks, then the
// score from byte 6.
extern char ScoreboardText[2][MESSAGE_LINE_BYTES];
void SetScoreboardNames(const char* home, const char* away);
void DrawScoreboard(Pane* pane);

// ---- Instruments ------------------------------------------------------------
void DrawRadar(GameObject* skate, Pane* pane);
void DrawBallArrow(GameObject* skate, GameObject* ball, Pane* pane);
// Energy lamps: one per 3600 of energy, at most twelve.
void DrawCountLamps(Window* window, int32_t energy);
// forward: 128 - the skate's input Y, positive when pushed forward.
void DrawBarGauge(Pane* pane, int32_t forward);

#endif
