/*
 * Moves a packed bitmap from the portable reader into global memory and draws it through GDI.
 * DrawBitmapFile runs the whole path: OpenDIB fills a block, CreateDIBPalette builds a palette
 * from it, and CreateAndDrawBitmap makes a temporary device bitmap and blits it. The block's
 * layout is the reader's, so DibBitsOffset finds the pixels in it. The palette has to be realized
 * in the device context before the bitmap is made, because the conversion to device colours uses
 * it.
 */
#include "shell/dib_gdi.h"

#include <cstring>
#include <vector>

#include "engine/log.h"
#include "shell/dib_read.h"

HGLOBAL OpenDIB(const char* fileName)
{
    std::vector<uint8_t> packed;
    if (!OpenDibFile(fileName, &packed)) return nullptr;
    // GHND gives a movable block, so the handle is not an address: each use has to lock it for a
    // pointer and unlock it afterwards.
    HGLOBAL block = GlobalAlloc(GHND, packed.size());
    if (!block) {
        LogMessage("Failed OpenDIB: Memory error.\n");
        return nullptr;
    }
    void* p = GlobalLock(block);
    memcpy(p, packed.data(), packed.size());
    GlobalUnlock(block);
    return block;
}

// The block's bytes as the reader's packed form, so one piece of code makes
// the palette on both sides.
static std::vector<uint8_t> BlockBytes(HGLOBAL dib)
{
    std::vector<uint8_t> bytes;
    const SIZE_T size = GlobalSize(dib);
    const void* p = GlobalLock(dib);
    // GlobalSize may report more than was asked for, so the copy can carry a few bytes past the
    // pixels. A block too small for a header gives an empty vector, which CreateDIBPalette turns
    // into null.
    if (p && size >= sizeof(DibInfoHeader)) bytes.assign(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + size);
    if (p) GlobalUnlock(dib);
    return bytes;
}

HPALETTE CreateDIBPalette(HGLOBAL dib)
{
    if (!dib) return nullptr;
    std::vector<uint8_t> bytes = BlockBytes(dib);
    std::vector<DibColour> colours;
    if (bytes.empty() || !DibPaletteColours(bytes, &colours)) return nullptr;
    // LOGPALETTE already contains one entry, so this leaves room for one more than is used.
    const size_t size = sizeof(LOGPALETTE) + colours.size() * sizeof(PALETTEENTRY);
    HLOCAL memory = LocalAlloc(LPTR, size);
    if (!memory) {
        LogMessage("Failed CreateDIBPalette: Memory Error\n");
        return nullptr;
    }
    LOGPALETTE* lp = static_cast<LOGPALETTE*>(memory);
    lp->palVersion = 0x300;
    lp->palNumEntries = WORD(colours.size());
    PALETTEENTRY* entries = lp->palPalEntry;
    for (size_t i = 0; i < colours.size(); ++i) entries[i] = {colours[i].red, colours[i].green, colours[i].blue, 0};
    HPALETTE palette = CreatePalette(lp);
    LocalFree(memory);
    return palette;
}

static HBITMAP MakeBitmap(HDC dc, HGLOBAL dib)
{
    const BITMAPINFO* info = static_cast<const BITMAPINFO*>(GlobalLock(dib));
    if (!info) return nullptr;
    // DibBitsOffset looks only at header fields, so copying 40 bytes is enough and the pixels stay
    // where they are.
    std::vector<uint8_t> header(reinterpret_cast<const uint8_t*>(info), reinterpret_cast<const uint8_t*>(info) + sizeof(DibInfoHeader));
    const size_t bits = DibBitsOffset(header);
    HBITMAP bitmap = CreateDIBitmap(dc, &info->bmiHeader, CBM_INIT, reinterpret_cast<const uint8_t*>(info) + bits, info, DIB_RGB_COLORS);
    GlobalUnlock(dib);
    return bitmap;
}

HBITMAP BitmapFromDIB(HGLOBAL dib, HPALETTE palette)
{
    if (!dib) {
        LogMessage("Failed BitmapFromDIB: Bad DIB handle error.\n");
        return nullptr;
    }
    HDC screen = GetDC(nullptr);
    HPALETTE old = nullptr;
    if (palette) {
        old = SelectPalette(screen, palette, FALSE);
        RealizePalette(screen);
    }
    HBITMAP bitmap = MakeBitmap(screen, dib);
    // The palette must leave the screen context before the context is released, so the caller can
    // later delete it.
    if (old) SelectPalette(screen, old, FALSE);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

BOOL CreateAndDrawBitmap(HDC dc, int x, int y, HGLOBAL dib, DWORD rop)
{
    HBITMAP bitmap = dib ? MakeBitmap(dc, dib) : nullptr;
    if (!bitmap) {
        LogMessage("Failed CreateAndDrawBitmap: Create bitmap error.\n");
        return FALSE;
    }
    BITMAP b;
    GetObject(bitmap, sizeof b, &b);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BOOL result = BitBlt(dc, x, y, b.bmWidth, b.bmHeight, memory, 0, 0, rop);
    // A bitmap cannot be deleted while it is selected into a context, so the old one goes back
    // first.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return result;
}

bool DrawBitmapFile(HDC dc, const char* fileName, int x, int y)
{
    HGLOBAL dib = OpenDIB(fileName);
    if (!dib) return false;
    HPALETTE palette = CreateDIBPalette(dib);
    bool drawn = false;
    if (palette) {
        HPALETTE old = SelectPalette(dc, palette, FALSE);
        RealizePalette(dc);
        drawn = CreateAndDrawBitmap(dc, x, y, dib, SRCCOPY) != 0;
        // The old palette is put back before the new one is deleted, whether or not the blit
        // succeeded.
        SelectPalette(dc, old, FALSE);
        DeleteObject(palette);
    }
    GlobalFree(dib);
    return drawn;
}
