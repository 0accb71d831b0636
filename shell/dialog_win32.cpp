// The set-up handler's dialog calls, on real windows.
#include <windows.h>

#include "shell/dialog_seams.h"

namespace {
// SendMessageA returns only once the window procedure has handled the message, so memory that
// lParam points to need only last for the call.
uintptr_t Send(void* window, uint32_t message, uintptr_t wParam, uintptr_t lParam)
{
    return uintptr_t(SendMessageA(static_cast<HWND>(window), message, WPARAM(wParam), LPARAM(lParam)));
}
// The message is queued and handled later, so anything lParam points to must outlive this call.
int Post(void* window, uint32_t message, uintptr_t wParam, uintptr_t lParam)
{
    return PostMessageA(static_cast<HWND>(window), message, WPARAM(wParam), LPARAM(lParam)) ? 1 : 0;
}
uintptr_t SendItem(void* dialog, uint32_t controlId, uint32_t message, uintptr_t wParam, uintptr_t lParam)
{
    return uintptr_t(
        SendDlgItemMessageA(static_cast<HWND>(dialog), int(controlId), message, WPARAM(wParam), LPARAM(lParam)));
}
void* Item(void* dialog, uint32_t controlId) { return GetDlgItem(static_cast<HWND>(dialog), int(controlId)); }
}  // namespace

// The initialiser is positional and must follow DialogCalls' field order.
DialogCalls SetupDialogCalls = {Send, Post, SendItem, Item};
