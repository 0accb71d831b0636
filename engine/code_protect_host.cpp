// Host builds keep the span routines' values in locals and never write
// their code, so the region needs no change of protection there.
#include "engine/code_protect.h"

#ifndef _WIN32
int32_t MakeCodeWritable(void* /*start*/, uint32_t /*size*/) { return 1; }
#endif
