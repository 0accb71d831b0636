// Windows edge of the code-protection seam.
#include <windows.h>

#include "engine/code_protect.h"

int32_t MakeCodeWritable(void* start, uint32_t size) {
    DWORD old = 0;
    // Execute-read-write on every system version, so that the routines stay
    // executable where execution is enforced.
    return VirtualProtect(start, size, PAGE_EXECUTE_READWRITE, &old) ? 1 : 0;
}
