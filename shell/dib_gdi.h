// The menus' bitmaps through GDI: the packed bitmap of a file in a block of
// global memory (the caller frees it with GlobalFree), its logical palette,
// a device-dependent bitmap made from it and drawing it. Windows only; the
// reading and checking is dib_read.h.
#ifndef SHELL_DIB_GDI_H
#define SHELL_DIB_GDI_H

#include <windows.h>

// Null after logging "Failed OpenDIB: ..." when the file cannot be opened
// or read, or memory runs out.
HGLOBAL OpenDIB(const char* fileName);
// One entry per colour of the table, the 256-entry cube above 8 bits
// without one, null for 8 bits or less without one; logs "Failed
// CreateDIBPalette: Memory Error\n" when memory runs out.
HPALETTE CreateDIBPalette(HGLOBAL dib);
// A device-dependent bitmap of the screen made from the DIB with the
// palette (or none) realized; 0 after logging for a null DIB.
HBITMAP BitmapFromDIB(HGLOBAL dib, HPALETTE palette);
// Draws the DIB whole at (x, y) into dc with the raster operation; the
// blit's result, or 0 after logging when no bitmap could be made.
BOOL CreateAndDrawBitmap(HDC dc, int x, int y, HGLOBAL dib, DWORD rop);

// Loads a bitmap file and draws it with its own palette at (x, y): the
// palette is selected and realized, the bitmap drawn with SRCCOPY, then the
// old palette is put back and the new one and the block are freed. False
// when the file does not load or its palette cannot be made (nothing drawn).
bool DrawBitmapFile(HDC dc, const char* fileName, int x, int y);

#endif
