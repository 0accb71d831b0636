// Which colours a pane uses, and a random dissolve from one pane to another.
#ifndef ENGINE_COLOUR_SCAN_H
#define ENGINE_COLOUR_SCAN_H

#include <cstdint>

#include "engine/window.h"

// Marks the colours used in the pane's clip rectangle and, when list is
// given (256 bytes), lists each once in ascending order; returns how many,
// or the common pane results.
int32_t ColourScan(const Pane* pane, uint8_t* list);

// PaneDissolve's state once every position has been visited.
enum : uint32_t { PANE_DISSOLVE_DONE = 0xFFFFFFFFu };

// Continues a random dissolve of the source pane onto the destination:
// from `state` (0 starts) a maximal-length linear feedback shift register
// runs over positions whose bits hold the row above the column (as many
// bits as the destination pane's height and width need), and the pixel of
// each position inside both clip rectangles is copied (pane-relative in
// both) until `count` pixels are copied or the sequence is complete.
// Returns the state to continue from, or PANE_DISSOLVE_DONE.
uint32_t PaneDissolve(const Pane* source, const Pane* destination, int32_t count, uint32_t state);

// The Galois tap mask of a maximal-length register of `bits` bits (2..32).
uint32_t DissolveTapMask(int32_t bits);

#endif
