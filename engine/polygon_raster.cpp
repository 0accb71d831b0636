/*
 * Checks a draw request for one face, copies it into the global Raster record and calls the
 * parameterless routine its feature mask selects. Each supported mask has its own instance of one
 * template, and a table maps mask to instance. The shift and dither settings persist between calls
 * and are copied into Raster at each draw, so a setter takes effect with the next face. As this
 * state is global, draws must not overlap.
 */
#include "engine/polygon_raster.h"

#include <cstring>

#include "engine/span_routine.h"

RasterState Raster = {0, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, 4, 0x8000, 0};

namespace {
int32_t DitherA = 0x8000;
int32_t DitherB = 0;
// Base 2 logarithm of the step: 4 means 16 pixels.
int32_t Shift = 4;
// Borrowed, not freed here; it must have room for RASTER_BUFFER_BYTES.
uint8_t* Buffer = nullptr;
}  // namespace

// The routines live in a section of their own, bracketed by two markers, so
// that PolygonRegion can report their code range. The PE linker sorts
// ".text$" sections by their suffix; ELF linkers define __start_/__stop_
// symbols for a section named like an identifier.
#if defined(_WIN32)
#define ZX_ROUTINE_SECTION __attribute__((section(".text$zxr1"), noinline, used))
// Suffix zxr0 sorts before the routines' zxr1 and zxr2 after it, so these two empty functions
// bracket the code.
extern "C" __attribute__((section(".text$zxr0"), noinline, used)) void ZxRasterCodeStart() {}
extern "C" __attribute__((section(".text$zxr2"), noinline, used)) void ZxRasterCodeEnd() {}
#else
#define ZX_ROUTINE_SECTION __attribute__((section("zxraster_text"), noinline, used))
// Supplied by the linker; only their addresses mean anything, hence the array type.
extern "C" char __start_zxraster_text[];
extern "C" char __stop_zxraster_text[];
#endif

// The mask is pasted into the name as spelled, so the table must use the same spelling, case
// included.
#define ZX_ROUTINE(mask) \
    ZX_ROUTINE_SECTION void Routine_##mask() { span_routine::RasterFace<mask>(); }

namespace {
// Masks are sums of the header's bits: 0x13D9 is VALID, PERSPECTIVE, SHADED, TABLE and
// TRANSPARENT. A new routine needs a line here and one in RoutineTable.
ZX_ROUTINE(0x1180)
ZX_ROUTINE(0x11C0)
ZX_ROUTINE(0x1201)
ZX_ROUTINE(0x12C1)
ZX_ROUTINE(0x1210)
ZX_ROUTINE(0x1218)
ZX_ROUTINE(0x12D0)
ZX_ROUTINE(0x12D8)
ZX_ROUTINE(0x1310)
ZX_ROUTINE(0x1318)
ZX_ROUTINE(0x13D0)
ZX_ROUTINE(0x13D8)
ZX_ROUTINE(0x1311)
ZX_ROUTINE(0x1319)
ZX_ROUTINE(0x13D1)
ZX_ROUTINE(0x13D9)
ZX_ROUTINE(0x1410)
ZX_ROUTINE(0x1418)
ZX_ROUTINE(0x14D0)
ZX_ROUTINE(0x14D8)
ZX_ROUTINE(0x1411)
ZX_ROUTINE(0x1419)
ZX_ROUTINE(0x14D1)
ZX_ROUTINE(0x14D9)
}  // namespace

namespace {
struct RoutineTable {
    SpanRoutine entry[RASTER_MASKS];
    // Nulls every entry first, which is how DrawPolygon recognizes a mask without a routine.
    RoutineTable() : entry{} {
        const struct {
            uint32_t mask;
            SpanRoutine routine;
        } routines[] = {
            {0x1180, Routine_0x1180}, {0x11C0, Routine_0x11C0}, {0x1201, Routine_0x1201},
            {0x12C1, Routine_0x12C1}, {0x1210, Routine_0x1210}, {0x1218, Routine_0x1218},
            {0x12D0, Routine_0x12D0}, {0x12D8, Routine_0x12D8}, {0x1310, Routine_0x1310},
            {0x1318, Routine_0x1318}, {0x13D0, Routine_0x13D0}, {0x13D8, Routine_0x13D8},
            {0x1311, Routine_0x1311}, {0x1319, Routine_0x1319}, {0x13D1, Routine_0x13D1},
            {0x13D9, Routine_0x13D9}, {0x1410, Routine_0x1410}, {0x1418, Routine_0x1418},
            {0x14D0, Routine_0x14D0}, {0x14D8, Routine_0x14D8}, {0x1411, Routine_0x1411},
            {0x1419, Routine_0x1419}, {0x14D1, Routine_0x14D1}, {0x14D9, Routine_0x14D9},
        };
        for (const auto& r : routines) entry[r.mask] = r.routine;
    }
};
const RoutineTable Routines;
}  // namespace

const SpanRoutine* const SpanRoutineTable = Routines.entry;

// A rejected request returns before Raster is written, so nothing is half set up.
void DrawPolygon(const Pane* pane, const ViewVertex* vertices, int32_t count, uint32_t mask, uint32_t colour,
                 Span* spanHead, const TextureInfo* texture, const uint8_t* shadeTable, int32_t /*unused*/) {
    if (mask >= RASTER_MASKS) return;
    SpanRoutine routine = SpanRoutineTable[mask];
    if (!routine || !pane || !pane->window || !pane->window->pixels || !vertices) return;
    const Window* window = pane->window;
    // Spans are clamped to the pane, so a pane inside its Window keeps every
    // write inside the pixels.
    if (pane->x0 < 0 || pane->y0 < 0 || pane->x1 > window->widthMinus1 || pane->y1 > window->heightMinus1 ||
        pane->x1 < pane->x0 || pane->y1 < pane->y0) {
        return;
    }
    // These bits form one field, not separate flags: 0x300 contains 0x100, so it is compared
    // whole.
    bool textured = (mask & 0xF00) != RASTER_FLAT;
    if (textured && (!texture || !texture->texels || !texture->rows)) return;
    // Both bits must be set: 0x1210 passes without columns, 0x1218 does not. The flat masks have
    // neither, so a null texture is not dereferenced.
    if ((mask & 0x18) == RASTER_TABLE && !texture->columns) return;
    if ((mask & 0xC0) == RASTER_SHADED && !shadeTable) return;
    Raster.pitch = window->widthMinus1 + 1;
    // Address of the pane's top left pixel: with pitch 320, a pane at (10, 5) starts 1610 bytes
    // in.
    Raster.origin = window->pixels + pane->y0 * Raster.pitch + pane->x0;
    Raster.vertices = vertices;
    Raster.count = count;
    Raster.colour = colour;
    Raster.cursor = spanHead;
    Raster.texture = texture;
    Raster.shadeTable = shadeTable;
    Raster.shift = Shift;
    Raster.ditherA = DitherA;
    Raster.ditherB = DitherB;
    routine();
}

// Either output pointer may be null. The end is exclusive.
void PolygonRegion(void** start, uint32_t* size) {
#if defined(_WIN32)
    char* begin = reinterpret_cast<char*>(&ZxRasterCodeStart);
    char* end = reinterpret_cast<char*>(&ZxRasterCodeEnd);
#else
    char* begin = __start_zxraster_text;
    char* end = __stop_zxraster_text;
#endif
    if (start) *start = begin;
    if (size) *size = static_cast<uint32_t>(end - begin);
}

// Out-of-range values are clamped, not refused: 2 becomes 3 and 20 becomes 15.
void SetTextureShift(int32_t shift) {
    if (shift < 3) shift = 3;
    if (shift > 15) shift = 15;
    Shift = shift;
}

int32_t TextureShift() { return Shift; }

void SetRasterParams(int32_t a, int32_t b) {
    DitherA = a;
    DitherB = b;
}

void SetRasterBuffer(uint8_t* buffer) { Buffer = buffer; }

void ClearRasterBuffer() {
    if (Buffer) memset(Buffer, 0, RASTER_BUFFER_BYTES);
}
