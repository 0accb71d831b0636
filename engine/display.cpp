// The DirectDraw display: exclusive full-screen 320x200x8 with one back
// buffer. Every failure is logged with the step's text and released cleanly,
// so a machine that cannot set the mode (a bare X server under Wine) gets a
// clear log line and a 0, never a crash.
#include "engine/display.h"

#include <windows.h>
#include <ddraw.h>

#include "engine/log.h"
#include "engine/palette.h"
#include "engine/pspace.h"
#include "engine/window.h"

namespace {

IDirectDraw* gDirectDraw = nullptr;
IDirectDrawSurface* gPrimary = nullptr;
IDirectDrawSurface* gBackBuffer = nullptr;
IDirectDrawPalette* gPalette = nullptr;

constexpr DWORD kCooperativeFlags = 0x57;  // full screen, exclusive, allow reboot,
                                           // no window changes, allow mode X
constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;

// "Still drawing" is waited out with a short sleep between tries; past the
// limit the call is treated as failed, so a wedged driver cannot hang a frame.
constexpr int kStillDrawingTries = 200;
constexpr DWORD kStillDrawingSleepMs = 1;

template <typename Call>
HRESULT RetryWhileDrawing(HRESULT result, Call call) {
    for (int tries = 0; result == DDERR_WASSTILLDRAWING && tries < kStillDrawingTries; ++tries) {
        Sleep(kStillDrawingSleepMs);
        result = call();
    }
    return result;
}

// A lost primary surface is restored once (waiting out "still drawing");
// returns false, after logging, when the restore fails.
bool RestoreLostPrimary() {
    HRESULT r = RetryWhileDrawing(gPrimary->Restore(), [] { return gPrimary->Restore(); });
    if (r != DD_OK) {
        LogMessage("Bad ddrval for Restore %s\n", DDErrorText(r));
        return false;
    }
    return true;
}

}  // namespace

int DDInit(void* mainWindow) {
    HRESULT r = DirectDrawCreate(nullptr, &gDirectDraw, nullptr);
    if (r != DD_OK) {
        gDirectDraw = nullptr;
        LogMessage("Bad DirectDrawCreate %s\n", DDErrorText(r));
        DDRelease();
        return 0;
    }
    r = gDirectDraw->SetCooperativeLevel(static_cast<HWND>(mainWindow), kCooperativeFlags);
    if (r != DD_OK) {
        LogMessage("Bad SetCooperativeLevel %s\n", DDErrorText(r));
        DDRelease();
        return 0;
    }
    r = gDirectDraw->SetDisplayMode(kScreenWidth, kScreenHeight, 8);
    if (r != DD_OK) {
        LogMessage("Bad SetDisplayMode %s\n", DDErrorText(r));
        DDRelease();
        return 0;
    }
    DDSURFACEDESC desc;
    ZeroMemory(&desc, sizeof desc);
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    desc.dwBackBufferCount = 1;
    r = gDirectDraw->CreateSurface(&desc, &gPrimary, nullptr);
    if (r != DD_OK) {
        gPrimary = nullptr;
        LogMessage("Bad CreateSurface %s\n", DDErrorText(r));
        DDRelease();
        return 0;
    }
    DDSCAPS caps;
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    r = gPrimary->GetAttachedSurface(&caps, &gBackBuffer);
    if (r != DD_OK) {
        gBackBuffer = nullptr;
        LogMessage("Bad GetAttachedSurface %s\n", DDErrorText(r));
        DDRelease();
        return 0;
    }
    DDSetPalette();
    return 1;
}

void DDRelease() {
    if (!gDirectDraw) return;
    if (gPrimary) {
        // The back buffer belongs to the flip chain and goes with it.
        gPrimary->Release();
        gPrimary = nullptr;
        gBackBuffer = nullptr;
    }
    if (gPalette) {
        gPalette->Release();
        gPalette = nullptr;
    }
    gDirectDraw->Release();
    gDirectDraw = nullptr;
}

int DDSetPalette() {
    if (gPalette) return 1;
    if (!gDirectDraw || !ThePspace || !ThePspace->palette) return 0;
    PALETTEENTRY entries[256];
    const PALETTE* pal = ThePspace->palette;
    for (int i = 0; i < 256; ++i) {
        const uint16_t c = pal->colour[i];
        entries[i].peRed = static_cast<BYTE>(((c >> 10) & 31) << 3);
        entries[i].peGreen = static_cast<BYTE>(((c >> 5) & 31) << 3);
        entries[i].peBlue = static_cast<BYTE>((c & 31) << 3);
        entries[i].peFlags = 0;
    }
    if (gDirectDraw->CreatePalette(DDPCAPS_8BIT, entries, &gPalette, nullptr) != DD_OK) {
        gPalette = nullptr;
        return 0;
    }
    if (gPrimary) gPrimary->SetPalette(gPalette);
    return 1;
}

int DDLock(Window* screen) {
    if (!gBackBuffer || !screen) return 0;
    DDSURFACEDESC desc;
    ZeroMemory(&desc, sizeof desc);
    desc.dwSize = sizeof desc;
    auto lock = [&desc] { return gBackBuffer->Lock(nullptr, &desc, 0, nullptr); };
    HRESULT r = lock();
    if (r == DDERR_SURFACELOST) {
        if (!RestoreLostPrimary()) return 0;
        r = lock();
    }
    r = RetryWhileDrawing(r, lock);
    if (r != DD_OK) {
        LogMessage("Bad ddrval for Lock %s\n", DDErrorText(r));
        return 0;
    }
    screen->pixels = static_cast<uint8_t*>(desc.lpSurface);
    screen->pixelCopy = screen->pixels;
    screen->widthMinus1 = static_cast<int32_t>(desc.lPitch) - 1;
    return 1;
}

int DDUnlock() {
    if (!gBackBuffer) return 0;
    auto unlock = [] { return gBackBuffer->Unlock(nullptr); };
    HRESULT r = RetryWhileDrawing(unlock(), unlock);
    if (r != DD_OK) {
        LogMessage("Bad ddrval for Unlock %s\n", DDErrorText(r));
        return 0;
    }
    return 1;
}

int DDFlip() {
    if (!gPrimary) return 0;
    auto flip = [] { return gPrimary->Flip(nullptr, 0); };
    HRESULT r = flip();
    if (r == DDERR_SURFACELOST) {
        if (!RestoreLostPrimary()) return 0;
        r = flip();
    }
    r = RetryWhileDrawing(r, flip);
    if (r != DD_OK) {
        LogMessage("Bad ddrval for Flip %s\n", DDErrorText(r));
        return 0;
    }
    return 1;
}

void DDClear(int colour) {
    if (!gBackBuffer) return;
    RECT rect = {0, 0, kScreenWidth, kScreenHeight};
    DDBLTFX fx;
    ZeroMemory(&fx, sizeof fx);
    fx.dwSize = sizeof fx;
    fx.dwFillColor = static_cast<DWORD>(colour);
    HRESULT r = gBackBuffer->Blt(&rect, nullptr, nullptr, DDBLT_COLORFILL, &fx);
    if (r != DD_OK) LogMessage("Failed Blt in DDClear: %s\n", DDErrorText(r));
}
