// The host tree has no windows: sends and posts do nothing, controls have
// no handle and no items.
#include "shell/dialog_seams.h"

namespace {
uintptr_t NoSend(void*, uint32_t, uintptr_t, uintptr_t) { return 0; }
int NoPost(void*, uint32_t, uintptr_t, uintptr_t) { return 0; }
uintptr_t NoSendItem(void*, uint32_t, uint32_t, uintptr_t, uintptr_t) { return 0; }
void* NoItem(void*, uint32_t) { return nullptr; }
}  // namespace

DialogCalls SetupDialogCalls = {NoSend, NoPost, NoSendItem, NoItem};
