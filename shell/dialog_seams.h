// The window calls the set-up handler makes on the dialog that owns the
// network: send and post to the dialog, send to one of its controls, and a
// control's handle. The Windows edge (dialog_win32.cpp) points them at the
// real calls; the host tree (dialog_absent.cpp) has no windows; a test may
// point them at its own recorder.
#ifndef SHELL_DIALOG_SEAMS_H
#define SHELL_DIALOG_SEAMS_H

#include <cstdint>

// Window message numbers the handler uses.
enum : uint32_t {
    DLG_WM_SETTEXT = 0x000C,
    DLG_WM_USER = 0x0400,
    DLG_BM_SETCHECK = 0x00F1,
    DLG_CB_GETCOUNT = 0x0146,
    DLG_CB_SETCURSEL = 0x014E,
    DLG_CBN_SELCHANGE = 1,
};

struct DialogCalls {
    uintptr_t (*send)(void* window, uint32_t message, uintptr_t wParam, uintptr_t lParam);
    int (*post)(void* window, uint32_t message, uintptr_t wParam, uintptr_t lParam);
    uintptr_t (*sendItem)(void* dialog, uint32_t controlId, uint32_t message, uintptr_t wParam, uintptr_t lParam);
    void* (*item)(void* dialog, uint32_t controlId);
};
extern DialogCalls SetupDialogCalls;

#endif
