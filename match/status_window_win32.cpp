// The status window: dialog 2801, one line of text and a Cancel button that
// only closes the window. Its destruction, by Cancel or by the game, clears
// StatusWindow, so that later texts and the game's close do nothing.
#include <windows.h>

#include "match/game_edges.h"
#include "match/session.h"
#include "resources/dialog_ids.h"

static_assert(BOX_OK_CANCEL == MB_OKCANCEL && BOX_ICON_ERROR == MB_ICONERROR &&
                  BOX_ICON_EXCLAMATION == MB_ICONEXCLAMATION && BOX_ANSWER_CANCEL == IDCANCEL,
              "message box codes");

INT_PTR CALLBACK StartingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetDlgItemTextA(dialog, IDC_STARTING_TEXT, reinterpret_cast<const char*>(lParam));
        break;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(dialog, &paint);
        EndPaint(dialog, &paint);
        break;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL && HIWORD(wParam) == 0) DestroyWindow(dialog);
        break;
    case WM_DESTROY:
        if (StatusWindow == dialog) StatusWindow = nullptr;
        break;
    default:
        break;
    }
    return 0;
}

namespace {

void* Show(void* parent, const char* text)
{
    HWND dialog = CreateDialogParamA(static_cast<HINSTANCE>(AppInstance), MAKEINTRESOURCEA(IDD_STARTING),
                                     static_cast<HWND>(parent), StartingDialogProc, reinterpret_cast<LPARAM>(text));
    if (!dialog) return nullptr;
    ShowWindow(dialog, SW_SHOWNORMAL);
    UpdateWindow(dialog);
    return dialog;
}

void Text(void* window, const char* text)
{
    if (window && IsWindow(static_cast<HWND>(window))) SetDlgItemTextA(static_cast<HWND>(window), IDC_STARTING_TEXT, text);
}

void Destroy(void* window)
{
    if (window && IsWindow(static_cast<HWND>(window))) DestroyWindow(static_cast<HWND>(window));
}

}  // namespace

void* (*ShowStartingDialog)(void*, const char*) = Show;
void (*SetStartingText)(void*, const char*) = Text;
void (*DestroyStatusWindow)(void*) = Destroy;
