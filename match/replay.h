// The instant replay between periods: the positions it plays back (every
// replay track's read index and the score history's cursor, moved together
// within the records written this period), playing at 30 steps per second,
// the four replay cameras and their tracking, the picture's size rules, the
// 8-bit buffer that the renderer draws into while the display is released,
// and the colour tables of its GDI copy. The control dialog (2100) and the
// "Instant Replay" window with its menu (2200) are the Windows edge
// (replay_win32.cpp); they call what is here.
#ifndef MATCH_REPLAY_H
#define MATCH_REPLAY_H

#include <cstddef>
#include <cstdint>

#include "resources/dialog_ids.h"

struct CAMERA;
struct GameObject;
struct MATRIX;

// ---- Positions --------------------------------------------------------------
// 0 is the oldest record of this period, ScoreHistoryCount - 1 the newest.
extern int32_t ReplayPosition;
// Puts every track's read index and the history cursor on position p of the
// recorded range (nothing without records).
void ReplayMoveTo(int32_t position);
// By delta records, wrapping at the ends of the recorded range.
void ReplayStep(int32_t delta);
void ReplayToOldest();
void ReplayToNewest();
int ReplayAtNewest();
// Every object takes its track's read entry; both scores and SecondsLeft
// come from the history record under the cursor.
void ApplyReplayStep();
// ApplyReplayStep, RenderReplay(ReplayCamera) and the copy to the window.
void ShowReplayStep();

// ---- Playing ----------------------------------------------------------------
const int32_t REPLAY_STEPS_PER_SECOND = 30;
extern uint16_t ReplayPlaying;
extern uint32_t ReplayStartTime;  // match clock ms
extern int32_t ReplayStepsDone;
void ReplayPlay(uint32_t now);
void ReplayStop();
// The dialog's 15 ms timer: the steps due since play began, at most up to the
// newest record, where playing stops. 1 when a step was shown.
int ReplayTimer(uint32_t now);
// A dialog button (IDC_REPLAY_*) at clock time now; 1 when it was one.
int ReplayCommand(int32_t id, uint32_t now);

// ---- Cameras ----------------------------------------------------------------
extern CAMERA* ReplayCamera;
extern uint16_t ReplayCameraItem;    // IDM_REPLAY_SIDELINE .. IDM_REPLAY_OVERHEAD
extern uint16_t ReplayTrackingItem;  // IDM_REPLAY_BALL .. IDM_REPLAY_BLUE3
extern int32_t ReplayFov;            // 16.16 degrees of horizontal view
const int32_t REPLAY_START_FOV = 45 << 16;
const int32_t REPLAY_FAR = -30000 * 65536;
// The object a tracking item follows: the ball, or the first, second or
// third skate of a team in world list order; null when there is none.
GameObject* ReplayTrackedObject(uint16_t item);
// The camera INSTANCE's local matrix for a camera item looking at the object
// at (x, y, z); 0 (m untouched) for an unknown item.
int ReplayPlacement(uint16_t item, int32_t x, int32_t y, int32_t z, MATRIX* m);
// Places the camera on its tracked object and draws the picture into its
// pane: stars, background, the field's flat models, the world and the marker
// round a far ball. 0 and nothing drawn without a camera or an object.
int RenderReplay(CAMERA* camera);
// A menu choice (IDM_REPLAY_*); 1 when it was one. Zoom "In" takes 0.8 of the
// field of view while it is above 3.0, "Out" 1.25 while it is below 120.0.
int ReplayMenuChoice(uint16_t id);
// The pane (0,0)-(ReplayWidth-1, ReplayHeight-1) of ScreenWindow and the
// projection: horizontal ReplayFov, aspect 1.0, far -30000.0.
void ResizeReplayCamera(CAMERA* camera);

// ---- Start and end -----------------------------------------------------------
// Steps 4 to 8 of the replay's start, once its window and buffer exist: the
// replay camera (flipped, for the buffer's bottom-up rows) made the flat
// view's camera, the start choices, the rewind and the local skate seen.
// 0 when the camera cannot be made (the replay then cannot run).
int StartReplayWorld();
// Everything back at the newest record, the replay camera destroyed with its
// pane and the game camera the flat view's camera again.
void EndReplay();

// ---- The picture buffer --------------------------------------------------------
// An RGBQUAD.
struct DibColour {
    uint8_t blue, green, red, reserved;
};
// A BITMAPINFO with its 256 colours, as SetDIBitsToDevice reads it.
struct ReplayBitmap {
    uint32_t size;  // 40
    int32_t width;
    int32_t height;  // positive: rows bottom-up
    uint16_t planes;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t sizeImage;
    int32_t xPelsPerMeter;
    int32_t yPelsPerMeter;
    uint32_t clrUsed;
    uint32_t clrImportant;
    DibColour colours[256];
};
static_assert(sizeof(ReplayBitmap) == 40 + 256 * 4, "BITMAPINFOHEADER and 256 RGBQUADs");
static_assert(offsetof(ReplayBitmap, colours) == 40, "colours follow the header");

extern uint8_t* GdiBuffer;
extern int32_t GdiBufferWidth;   // the screen width rounded up to 4
extern int32_t GdiBufferHeight;  // the screen height
extern int32_t ReplayWidth, ReplayHeight;
extern ReplayBitmap ReplayBitmapInfo;
const int32_t REPLAY_START_WIDTH = 320;
const int32_t REPLAY_START_HEIGHT = 200;

// The buffer for a screen of the given size, the header, and ScreenWindow
// pointed at it (its own three words saved once); 0 with "Insufficient
// memory for GDI screen buffer" logged.
int CreateGdiScreenBuffer(int32_t screenWidth, int32_t screenHeight);
// Frees the buffer and puts ScreenWindow's saved words back (only when saved).
void FreeGdiScreenBuffer();
// A client area's picture size: width rounded down to a multiple of 4 after
// adding 3, both clamped to the buffer; a width or height of 0 (minimised)
// keeps the picture as it was. Updates the header, ScreenWindow and the
// replay camera. 1 when the size was taken.
int SetReplayClientSize(int32_t width, int32_t height);

// The PSPACE palette's RGB555 colours (5 bits each, shifted to the top) into
// the header's colour table.
void PaletteToDibColours();

// One logical palette entry as CreatePalette takes it.
struct PaletteEntryFlags {
    uint8_t red, green, blue, flags;
};
const uint8_t PALETTE_FLAG_RESERVED = 1;    // PC_RESERVED
const uint8_t PALETTE_FLAG_NOCOLLAPSE = 4;  // PC_NOCOLLAPSE
// The identity palette's 256 entries for a table of n colours: with
// staticColours reserved by the system (its palette in system, half at each
// end), those ends take the system's colours with no flags and are written
// into colours too, the middle takes colours with the reserved flag and any
// gap the no-collapse flag; with none, every entry takes the no-collapse
// flag, entry 0 becomes black and 255 white (in colours too). n is clamped
// to 256 and the static half to 128.
void IdentityPaletteEntries(DibColour colours[256], int32_t n, int32_t staticColours,
                            const PaletteEntryFlags system[256], PaletteEntryFlags out[256]);

// Where the replay window of width x height opens: at (200, 400) when it
// fits the work area, else moved into it (its top left corner kept inside).
void ReplayWindowOrigin(int32_t width, int32_t height, int32_t workLeft, int32_t workTop, int32_t workRight,
                        int32_t workBottom, int32_t* x, int32_t* y);
const int32_t REPLAY_WINDOW_X = 200;
const int32_t REPLAY_WINDOW_Y = 400;

// Told after every step shown (the replay sandbox logs it); none in the game.
extern void (*ReplayStepObserver)();

// ---- The Windows edge -------------------------------------------------------
// Copies the buffer to the replay window (the host counts the copies).
void PresentReplayPicture();
// Dialog 2100 over owner, modal, for a game of playersPerTeam a side; the
// statistics dialog's "Instant &Replay" opens it.
void RunReplayDialog(void* instance, void* owner, int32_t playersPerTeam);

#endif
