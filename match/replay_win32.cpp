// The instant replay on Windows: the control dialog (2100) with its bitmap
// buttons and play timer, the resizable "Instant Replay" window with menu
// 2200, the palette that keeps the system's static colours, and the copy of
// the 8-bit buffer to the window through SetDIBitsToDevice.
#include <windows.h>

#include "engine/log.h"
#include "match/game_edges.h"
#include "match/replay.h"
#include "match/session.h"
#include "shell/net_roster.h"
#include "shell/program_links.h"

// Runs the replay as two windows: a modal control dialog that owns a resizable picture window.
// WM_INITDIALOG calls StartReplay, which creates the picture window (its WM_CREATE allocates the
// 8-bit buffer), then the colours, then the replay world. After that, button clicks and a 15 ms
// timer go to ReplayCommand and ReplayTimer, while menu choices go to ReplayMenuChoice. Pictures
// reach the screen through BlitReplayBuffer, from WM_PAINT or PresentReplayPicture. Teardown
// starts with destroying the picture window, whose WM_DESTROY releases the buffer and palette, and
// ends with EndReplay in the dialog's own WM_DESTROY.
static_assert(sizeof(PaletteEntryFlags) == sizeof(PALETTEENTRY), "a logical palette entry");
static_assert(sizeof(DibColour) == sizeof(RGBQUAD), "a DIB colour");
// These sizes must match because the structs are handed to GDI through reinterpret_cast, with no
// conversion.
static_assert(sizeof(ReplayBitmap) == sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), "header and colours");

HWND ReplayWindow = nullptr;
HPALETTE IdentityPalette = nullptr;
// 1 on a palette display, set in WM_CREATE; without it no palette is made or selected and the
// DIB's colour table alone decides the colours.
int PaletteDevice = 0;

namespace {

const char kReplayClass[] = "Instant Replay";
const UINT_PTR kPlayTimer = 1;
const UINT kPlayTimerMs = 15;
const UINT kMirroredCommand = WM_USER;
const int kButtons = 9;
// Each button and its picture.
const struct {
    int control;
    int bitmap;
} kButtonBitmaps[kButtons] = {
    {IDC_REPLAY_PLAY, IDB_REPLAY_PLAY},       {IDC_REPLAY_STOP, IDB_REPLAY_STOP},
    {IDC_REPLAY_PAUSE, IDB_REPLAY_PAUSE},     {IDC_REPLAY_BACK8, IDB_REPLAY_BACK8},
    {IDC_REPLAY_FORWARD8, IDB_REPLAY_FORWARD8}, {IDC_REPLAY_OLDEST, IDB_REPLAY_OLDEST},
    {IDC_REPLAY_NEWEST, IDB_REPLAY_NEWEST},   {IDC_REPLAY_BACK1, IDB_REPLAY_BACK1},
    {IDC_REPLAY_FORWARD1, IDB_REPLAY_FORWARD1},
};
// Owned here: BM_SETIMAGE does not give the handle to the button, so FreeButtonBitmaps must delete
// them.
HBITMAP ButtonBitmaps[kButtons] = {};

// False for a null window and for an empty client area, as when minimised, so callers skip
// rendering that could not be seen.
bool ClientShown(HWND window) {
    RECT r;
    return window && GetClientRect(window, &r) && r.right > r.left && r.bottom > r.top;
}

void BlitReplayBuffer(HDC dc) {
    if (!GdiBuffer || !dc) return;
    // The palette must be selected and realized before the copy, or the display would match the
    // colours against whatever palette the DC had.
    if (PaletteDevice && IdentityPalette) {
        SelectPalette(dc, IdentityPalette, FALSE);
        RealizePalette(dc);
    }
    // Copies one to one, without scaling. At one byte a pixel, DIB rows must fill whole 4-byte
    // units, hence the width rule: a client width of 321 gives a 324 pixel picture, whose last 3
    // columns are clipped.
    SetDIBitsToDevice(dc, 0, 0, DWORD(ReplayWidth), DWORD(ReplayHeight), 0, 0, 0, UINT(ReplayHeight), GdiBuffer,
                      reinterpret_cast<const BITMAPINFO*>(&ReplayBitmapInfo), DIB_RGB_COLORS);
}

// Realizes 256 black no-collapse entries, pushing other programs' colours out of the hardware
// palette, so that the identity palette realized later can land entry for entry.
void ClearSystemPalette() {
    struct {
        WORD version;
        WORD count;
        PALETTEENTRY entries[256];
    } black = {0x300, 256, {}};
    for (PALETTEENTRY& e : black.entries) e.peFlags = PC_NOCOLLAPSE;
    HPALETTE palette = CreatePalette(reinterpret_cast<LOGPALETTE*>(&black));
    if (!palette) return;
    HDC screen = GetDC(nullptr);
    HPALETTE old = SelectPalette(screen, palette, FALSE);
    RealizePalette(screen);
    // The old palette goes back first because a palette still selected into a DC must not be
    // deleted.
    SelectPalette(screen, old, FALSE);
    DeleteObject(palette);
    ReleaseDC(nullptr, screen);
}

// Builds the palette and also rewrites the ends of colours to the system's own, so that a pixel's
// index and its palette slot agree. With 20 reserved colours, entries 0 to 9 and 246 to 255 become
// the system's. The caller owns the returned palette.
HPALETTE CreateIdentityPalette(DibColour* colours, int n) {
    struct {
        WORD version;
        WORD count;
        PALETTEENTRY entries[256];
    } logical = {0x300, 256, {}};
    PALETTEENTRY system[256] = {};
    HDC screen = GetDC(nullptr);
    int statics = 0;
    // With SYSPAL_NOSTATIC in force the system reserves next to nothing, so statics stays 0 and
    // the colours keep nearly the whole table.
    if (GetSystemPaletteUse(screen) != SYSPAL_NOSTATIC) statics = GetDeviceCaps(screen, NUMRESERVED);
    GetSystemPaletteEntries(screen, 0, 256, system);
    ReleaseDC(nullptr, screen);
    IdentityPaletteEntries(colours, n, statics, reinterpret_cast<const PaletteEntryFlags*>(system),
                           reinterpret_cast<PaletteEntryFlags*>(logical.entries));
    return CreatePalette(reinterpret_cast<LOGPALETTE*>(&logical));
}

// Leaves in result the number of entries that changed in the system palette. When it isn't 0 the
// window is repainted, since pixels already on screen may now show wrong colours.
void RealizeIn(HWND window, LRESULT* result) {
    *result = 0;
    if (!IdentityPalette) return;
    HDC dc = GetDC(window);
    SelectPalette(dc, IdentityPalette, FALSE);
    *result = RealizePalette(dc);
    ReleaseDC(window, dc);
    if (*result) InvalidateRect(window, nullptr, FALSE);
}

// Moves the check mark within first..last of the menu to item.
void CheckOnly(HWND window, UINT first, UINT last, UINT item) {
    HMENU menu = GetMenu(window);
    if (!menu) return;
    for (UINT id = first; id <= last; ++id) CheckMenuItem(menu, id, MF_BYCOMMAND | (id == item ? MF_CHECKED : MF_UNCHECKED));
}

// Redraws the current position after a camera or zoom change, without moving the replay or
// applying its record again.
void RedrawNow() {
    if (!ReplayWindow || !ClientShown(ReplayWindow)) return;
    RenderReplay(ReplayCamera);
    PresentReplayPicture();
}

LRESULT CALLBACK ReplayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: {
            HDC dc = GetDC(window);
            PaletteDevice = (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) ? 1 : 0;
            ReleaseDC(window, dc);
            // Sized for the whole screen, so resizing the window never needs a new buffer.
            // Returning -1 makes CreateWindowA return null, which StartReplay treats as failure.
            if (!CreateGdiScreenBuffer(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN))) return -1;
            return 0;
        }
        case WM_DESTROY:
            FreeGdiScreenBuffer();
            if (IdentityPalette) DeleteObject(IdentityPalette);
            IdentityPalette = nullptr;
            // Cleared here so that Close and the dialog's WM_DESTROY cannot destroy the window
            // twice.
            ReplayWindow = nullptr;
            return 0;
        case WM_SIZE:
            SetReplayClientSize(LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            // The window is shown before StartReplayWorld makes the camera, so an early paint may
            // draw nothing; BeginPaint and EndPaint still run to validate the area.
            if (ReplayCamera && ClientShown(window)) {
                ApplyReplayStep();
                RenderReplay(ReplayCamera);
                BlitReplayBuffer(dc);
            }
            EndPaint(window, &paint);
            return 0;
        }
        case WM_QUERYNEWPALETTE: {
            LRESULT r;
            RealizeIn(window, &r);
            return r;
        }
        case WM_PALETTECHANGED: {
            LRESULT r = 0;
            // Ignores the change this window caused itself; answering it would realize again and
            // could loop without end.
            if (reinterpret_cast<HWND>(wParam) != window) RealizeIn(window, &r);
            return r;
        }
        case WM_COMMAND: {
            const UINT id = LOWORD(wParam);
            if (!ReplayMenuChoice(uint16_t(id))) break;
            // Depends on the id order: camera items, then tracking items, then the rest. Zoom
            // choices pass both tests and so move no check mark.
            if (id <= IDM_REPLAY_OVERHEAD) CheckOnly(window, IDM_REPLAY_SIDELINE, IDM_REPLAY_OVERHEAD, id);
            else if (id <= IDM_REPLAY_BLUE3) CheckOnly(window, IDM_REPLAY_BALL, IDM_REPLAY_BLUE3, id);
            // During play the next timer step draws the new view anyway.
            if (!ReplayPlaying) RedrawNow();
            return 0;
        }
        default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Steps 1 to 8 of the replay's start; 0 when it cannot run (nothing left).
int StartReplay(HWND dialog) {
    HINSTANCE instance = static_cast<HINSTANCE>(AppInstance ? AppInstance : GetModuleHandleA(nullptr));
    WNDCLASSA c = {};
    c.style = CS_HREDRAW | CS_VREDRAW | CS_BYTEALIGNCLIENT;
    c.lpfnWndProc = ReplayWindowProc;
    c.hInstance = instance;
    c.hCursor = LoadCursor(nullptr, IDC_ARROW);
    c.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    c.lpszMenuName = MAKEINTRESOURCEA(IDM_REPLAY);
    c.lpszClassName = kReplayClass;
    // The class stays registered after the replay closes, so a second opening in the same run
    // finds it there, which is not an error.
    if (!RegisterClassA(&c) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return 0;
    ReplayWidth = REPLAY_START_WIDTH;
    ReplayHeight = REPLAY_START_HEIGHT;
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX;
    RECT r = {0, 0, REPLAY_START_WIDTH, REPLAY_START_HEIGHT};
    AdjustWindowRect(&r, style, TRUE);
    const int32_t width = r.right - r.left, height = r.bottom - r.top + GetSystemMetrics(SM_CYBORDER);
    // The full screen stands as the work area if the system call fails.
    RECT work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    int32_t x = 0, y = 0;
    ReplayWindowOrigin(width, height, work.left, work.top, work.right, work.bottom, &x, &y);
    ReplayWindow = CreateWindowA(kReplayClass, "Instant Replay", style, x, y, width, height, dialog, nullptr, instance,
                                 nullptr);
    if (!ReplayWindow) return 0;
    ShowWindow(ReplayWindow, SW_SHOWNORMAL);
    // The colour table serves every display; the palette only a palette one.
    PaletteToDibColours();
    if (PaletteDevice) {
        ClearSystemPalette();
        IdentityPalette = CreateIdentityPalette(ReplayBitmapInfo.colours, 256);
    }
    if (!StartReplayWorld()) {
        // WM_DESTROY then releases the buffer and the palette and clears ReplayWindow, so this
        // path needs no other cleanup.
        DestroyWindow(ReplayWindow);
        return 0;
    }
    // Paints the first picture at once, now that the camera exists.
    UpdateWindow(ReplayWindow);
    return 1;
}

void FreeButtonBitmaps() {
    for (HBITMAP& b : ButtonBitmaps) {
        if (b) DeleteObject(b);
        b = nullptr;
    }
}

// Ends the dialog with the id of the button used; the picture window goes first, while its owner
// still exists.
void Close(HWND dialog, int id) {
    SendDialogMessage(uint32_t(id), kMirroredCommand, 0, 0);
    if (ReplayWindow) DestroyWindow(ReplayWindow);
    EndDialog(dialog, id);
}

void Command(HWND dialog, int id) {
    if (id == IDOK || id == IDCANCEL) {
        Close(dialog, id);
        return;
    }
    if (id >= IDC_REPLAY_PLAY && id <= IDC_REPLAY_NEWEST) ReplayCommand(id, MatchClock());
}

}  // namespace

// Draws straight to the window outside WM_PAINT, so a playing replay need not wait for a paint
// message.
void PresentReplayPicture() {
    if (!ReplayWindow || !ClientShown(ReplayWindow)) return;
    HDC dc = GetDC(ReplayWindow);
    BlitReplayBuffer(dc);
    ReleaseDC(ReplayWindow, dc);
}

INT_PTR CALLBACK ReplayControlDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    INT_PTR result = 0;
    switch (message) {
        case WM_INITDIALOG: {
            // On failure EndDialog is called before the dialog has been shown, so the user never
            // sees it.
            if (!StartReplay(dialog)) {
                LogMessage("Instant replay could not start\n");
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            HMENU menu = GetMenu(ReplayWindow);
            CheckMenuItem(menu, IDM_REPLAY_SIDELINE, MF_BYCOMMAND | MF_CHECKED);
            CheckMenuItem(menu, IDM_REPLAY_BALL, MF_BYCOMMAND | MF_CHECKED);
            const int32_t players = int32_t(lParam);
            // In a two-a-side game only the third skates are greyed; with one a side the second
            // ones are too.
            if (players < 3) {
                EnableMenuItem(menu, IDM_REPLAY_RED3, MF_BYCOMMAND | MF_GRAYED);
                EnableMenuItem(menu, IDM_REPLAY_BLUE3, MF_BYCOMMAND | MF_GRAYED);
            }
            if (players < 2) {
                EnableMenuItem(menu, IDM_REPLAY_RED2, MF_BYCOMMAND | MF_GRAYED);
                EnableMenuItem(menu, IDM_REPLAY_BLUE2, MF_BYCOMMAND | MF_GRAYED);
            }
            HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE));
            for (int i = 0; i < kButtons; ++i) {
                ButtonBitmaps[i] = LoadBitmapA(instance, MAKEINTRESOURCEA(kButtonBitmaps[i].bitmap));
                if (ButtonBitmaps[i])
                    SendDlgItemMessageA(dialog, kButtonBitmaps[i].control, BM_SETIMAGE, IMAGE_BITMAP,
                                        reinterpret_cast<LPARAM>(ButtonBitmaps[i]));
            }
            SetTimer(dialog, kPlayTimer, kPlayTimerMs, nullptr);
            result = TRUE;
            break;
        }
        case WM_TIMER:
            // At 30 steps a second a step lasts about 33 ms, so many ticks show nothing. The steps
            // due are worked out from the clock, so late or merged timer messages don't slow the
            // replay.
            if (wParam == kPlayTimer) ReplayTimer(MatchClock());
            break;
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED) Command(dialog, LOWORD(wParam));
            break;
        case kMirroredCommand:
            // Set before Command so that code it calls can tell a mirrored command from a local
            // click; cleared below once the message is handled.
            MirroredCommand = 1;
            Command(dialog, LOWORD(wParam));
            break;
        case WM_DESTROY:
            KillTimer(dialog, kPlayTimer);
            if (ReplayWindow) DestroyWindow(ReplayWindow);
            EndReplay();
            FreeButtonBitmaps();
            break;
        default: break;
    }
    MirroredCommand = 0;
    return result;
}

// Returns only when the dialog has ended. The team size travels as the lParam of WM_INITDIALOG.
void RunReplayDialog(void* instance, void* owner, int32_t playersPerTeam) {
    DialogBoxParamA(static_cast<HINSTANCE>(instance), MAKEINTRESOURCEA(IDD_REPLAY), static_cast<HWND>(owner),
                    ReplayControlDialogProc, LPARAM(playersPerTeam));
}
