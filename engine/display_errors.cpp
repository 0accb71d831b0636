// Texts for the result codes that the display and sound layers log.
// One sentence per code, keyed by number; the table is sorted by code so
// that a lookup is a binary search.
#include "engine/display.h"

#include <algorithm>
#include <iterator>

namespace {

// One row of the lookup table. It stays a plain aggregate so that each row can be written as a
// braced pair and the whole table is constant data. A member added in front of code or text would
// shift what the pairs initialise, and DDErrorText reads both members by name after its search.
struct ErrorText {
    // The result code as an unsigned number, the way the rows spell it in hexadecimal. Each listed
    // code has its top bit set, so a literal such as 0x80004001 does not fit a signed 32-bit
    // integer, and a braced row would be rejected as narrowing if this were int32_t.
    uint32_t code;
    // Points at a string literal, which lives as long as the program. DDErrorText hands this
    // pointer out as it is, so a text built at run time would need the same lifetime.
    const char* text;
};

// The rows must stay in strictly ascending order of code, because DDErrorText searches by halving.
// Nothing checks this when the table is built: a row added at the wrong place compiles, but its
// own code or that of a neighbour may then come back as unrecognized. A new code 0x88760006, for
// example, belongs between 0x88760005 and 0x8876000A. Codes should not repeat, since a lookup
// reaches just the first of two equal rows. Texts may repeat, as 0x8007000E and 0x8876017C show.
// Zero has no row, as DDErrorText answers it before searching.
const ErrorText kErrorTexts[] = {
    {0x80004001, "The requested operation is not implemented."},
    {0x80004005, "Generic failure."},
    {0x80040110, "This object does not support aggregation."},
    {0x8007000E, "DirectDraw does not have enough memory to perform the operation."},
    {0x80070057, "One or more of the parameters passed to the method are incorrect."},
    {0x88760005, "This object is already initialized."},
    {0x8876000A, "This surface can not be attached to the requested surface."},
    {0x88760014, "This surface can not be detached from the requested surface."},
    {0x88760028, "Support is currently not available."},
    {0x88760037, "An exception was encountered while performing the requested operation."},
    {0x8876005A, "The height of the provided rectangle is not a multiple of the required alignment."},
    {0x8876005F, "Unable to match the primary surface creation request with the existing primary surface."},
    {0x88760064, "One or more of the capability bits passed to the callback are incorrect."},
    {0x8876006E, "The provided clip list is not valid."},
    {0x88760078, "DirectDraw does not support the requested mode."},
    {0x88760082, "The provided object is not valid."},
    {0x88760091, "The pixel format was not valid when passed to the callback."},
    {0x88760096, "The provided rectangle was not valid."},
    {0x887600A0, "The operation can not proceed because one or more surfaces are locked."},
    {0x887600AA, "There is no 3D hardware present or available."},
    {0x887600B4, "The operation needs alpha hardware, and none is present or available."},
    {0x887600CD, "No clip list is available."},
    {0x887600D2, "The operation needs colour conversion hardware, and none is present or available."},
    {0x887600D4, "Create function called without the cooperative level being set."},
    {0x887600D7, "The surface does not have a colour key."},
    {0x887600DC, "The operation needs colour key hardware, and none is present or available."},
    {0x887600E1, "DirectDraw support is not possible with the current display driver."},
    {0x887600E6, "The operation needs the application to have exclusive mode, and it does not."},
    {0x887600F0, "Flipping visible surfaces is not supported."},
    {0x887600FA, "There is no GDI present."},
    {0x887600FF, "The operation needs mirroring hardware, and none is present or available."},
    {0x88760104, "The requested item was not found."},
    {0x88760118, "The operation needs overlay hardware, and none is present or available."},
    {0x88760122, "The operation needs raster operation hardware, and none is present or available."},
    {0x88760136, "The operation needs stretching hardware, and none is present or available."},
    {0x8876013C, "The surface is not using a 4-bit palette, and the requested operation needs one."},
    {0x8876013D, "The surface is not using a 4-bit palette index, and the requested operation needs one."},
    {0x88760140, "The surface is not using an 8-bit palette, and the requested operation needs one."},
    {0x8876014A, "The operation needs texture mapping hardware, and none is present or available."},
    {0x8876014F, "The operation needs vertical blank synchronisation hardware, and none is present or available."},
    {0x88760154, "The operation needs z-buffer hardware, and none is present or available."},
    {0x8876015E, "Overlay surfaces can not be z-layered by z-order, because the hardware does not support it."},
    {0x88760168, "The hardware needed for the requested operation has already been allocated."},
    {0x8876017C, "DirectDraw does not have enough memory to perform the operation."},
    {0x8876017E, "The hardware does not support clipped overlays."},
    {0x88760180, "Only one colour key can be active on an overlay at a time."},
    {0x88760183, "Access to this palette is being refused because the palette is already locked by another thread."},
    {0x88760190, "No source colour key was specified for this operation."},
    {0x8876019A, "This surface is already attached to the surface it is being attached to."},
    {0x887601A4, "This surface is already a dependency of the surface it is being made a dependency of."},
    {0x887601AE, "Access to this surface is being refused because the surface is already locked by another thread."},
    {0x887601B8, "Access to this surface is being refused because the surface is obscured."},
    {0x887601C2, "Access to this surface is being refused because the surface memory is gone. The DirectDrawSurface object representing this surface should have Restore called on it."},
    {0x887601CC, "The requested surface is not attached."},
    {0x887601D6, "The height requested by DirectDraw is too large."},
    {0x887601E0, "The size requested by DirectDraw is too large, although each dimension on its own is fine."},
    {0x887601EA, "The width requested by DirectDraw is too large."},
    {0x887601FE, "The pixel format requested is not supported by DirectDraw."},
    {0x88760208, "The bit mask in the pixel format requested is not supported by DirectDraw."},
    {0x88760219, "The vertical blank is in progress."},
    {0x8876021C, "Informs DirectDraw that the previous Blt which is transfering information to or from this Surface is incomplete."},
    {0x88760230, "The rectangle was not aligned on the required horizontal boundary."},
    {0x88760231, "The GUID passed to DirectDrawCreate is not a valid DirectDraw driver identifier."},
    {0x88760232, "A DirectDraw object representing this driver has already been created for this process."},
    {0x88760233, "A hardware-only DirectDraw object creation was attempted but the driver did not support any hardware."},
    {0x88760234, "This process has already created a primary surface."},
    {0x88760235, "Software emulation is not available."},
    {0x88760236, "The region passed to the clipper's GetClipList method is too small."},
    {0x88760237, "An attempt was made to set a clip list for a clipper object that is already monitoring a window."},
    {0x88760238, "No clipper object is attached to the surface object."},
    {0x88760239, "Clipper notification needs a window handle, or no window handle was set as the cooperative level window."},
    {0x8876023A, "The window handle used by DirectDraw has been subclassed, so DirectDraw can not restore its state."},
    {0x8876023B, "The cooperative level window handle has already been set; it can not be reset while the process has surfaces or palettes."},
    {0x8876023C, "No palette object is attached to this surface."},
    {0x8876023D, "There is no hardware support for 16 or 256 colour palettes."},
    {0x8876023E, "A clipper object is attached to the source surface passed to BltFast."},
    {0x8876023F, "No blitter hardware is present."},
    {0x88760240, "No DirectDraw raster operation hardware is available."},
    {0x88760241, "The overlay position was asked for while the overlay is not visible."},
    {0x88760242, "The overlay position was asked for while the overlay has no destination."},
    {0x88760243, "The position of the overlay on the destination is no longer legal for that destination."},
    {0x88760244, "The overlay operation was called on a surface that is not an overlay surface."},
    {0x88760245, "An attempt was made to set the cooperative level when it was already set to exclusive."},
    {0x88760246, "An attempt has been made to flip a surface that is not flippable."},
    {0x88760247, "Primary and 3D surfaces, and surfaces that are implicitly created, can not be duplicated."},
    {0x88760248, "The surface was not locked, and an attempt to unlock it was made."},
    {0x88760249, "Windows can not create any more device contexts."},
    {0x8876024A, "No device context was ever created for this surface."},
    {0x8876024B, "This surface can not be restored because it was created in a different mode."},
    {0x8876024C, "This surface can not be restored because it is an implicitly created surface."},
    {0x8876024D, "The surface being used is not a palette-based surface."},
    {0x8878000A, "The call failed because resources (such as a priority level) were already being used by another caller."},
    {0x8878001E, "The control (volume, pan and so on) requested by the caller is not available."},
    {0x88780032, "This call is not valid for the current state of this object."},
    {0x88780046, "The caller does not have the priority level required for the function to succeed."},
    {0x88780064, "The specified wave format is not supported."},
    {0x88780078, "No sound driver is available for use. "},
    {0x88780082, "This sound object has already been initialized."},
    {0x88780096, "The buffer memory has been lost, and must be restored."},
    {0x887800AA, "Another application has a higher priority level, preventing this call from succeeding."},
};

}  // namespace

// Gives one of three answers: the success text for 0, the text of the row whose code matches
// exactly, or a fixed text for anything else. It never returns null, so a caller can pass the
// result straight to a %s format, as the failed lock in DDLock does. It keeps no state and writes
// nothing. Codes are matched whole, with no test of the sign or of a group of codes, so a positive
// code such as 1 also ends as unrecognized.
const char* DDErrorText(int32_t code) {
    // Success has to be answered here: the smallest code in the table is 0x80004001, so a search
    // for 0 would stop at the first row, fail the match and report an unrecognized error.
    if (code == 0) return "No error.";
    // Callers hold result codes as signed numbers, while the table is unsigned. The conversion
    // keeps the 32 bits: -2005532222 becomes 0x887601C2, the lost surface code. Both the search
    // and the equality test below then compare unsigned with unsigned.
    const uint32_t key = static_cast<uint32_t>(code);
    // One past the last row, taken from the array itself so that it follows when rows are added.
    // It marks a failed search and must not be read through.
    const ErrorText* end = std::end(kErrorTexts);
    // Finds the first row whose code is not below key, in about seven comparisons for this table.
    // The comparison takes the row first and the bare key second, which is the argument order
    // lower_bound uses, so no dummy row has to be built for the key. The result is a position and
    // not yet a match: key 0x88760006 stops at the row for 0x8876000A.
    const ErrorText* it = std::lower_bound(std::begin(kErrorTexts), end, key,
        [](const ErrorText& e, uint32_t k) { return e.code < k; });
    // The end test must come first, because a key above the last code, such as 0xFFFFFFFF, leaves
    // nothing to read. The second test rejects keys that fall below the first row or into a gap
    // between two rows: for 0x88760006 the row found holds 0x8876000A, so the fallback text is
    // returned.
    if (it == end || it->code != key) return "Unrecognized error value.";
    return it->text;
}

// The count comes from the array type, so adding a row changes it without another edit. It covers
// the table rows only: neither the success text for 0 nor the fallback text is included.
int DDErrorTextCount() { return static_cast<int>(std::size(kErrorTexts)); }
