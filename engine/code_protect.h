// The one seam between the rasterizer set-up and the platform's memory
// protection: VIEW_construct asks for the span routines' code to be made
// writable (and kept executable) once.
#ifndef ENGINE_CODE_PROTECT_H
#define ENGINE_CODE_PROTECT_H

#include <cstdint>

// 1 when the region is writable and executable, 0 on failure.
int32_t MakeCodeWritable(void* start, uint32_t size);

#endif
