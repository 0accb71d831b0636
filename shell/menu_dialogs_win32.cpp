/*
 * Runs the set-up dialogs and the list helpers they share. A list entry shows a player's display
 * name while its item data points to a malloc copy of the file name, so the list owns these
 * strings and FreeListItems must release them before a reset. The registration dialog keeps the
 * caller's record in DWLP_USER, loads the selected file into it on OK and opens the name dialog
 * for a new player. File name pointers taken from a list die when it is emptied.
 */
#include "shell/menu_dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/log.h"
#include "match/game_path.h"
#include "match/player_file.h"
#include "match/skate_links.h"
#include "shell/menu_ids.h"
#include "shell/program_rules.h"
#include "shell/settings.h"

// BeginPaint validates the update region. The dialog procedures answer TRUE for WM_PAINT, which
// skips default handling, so without this call Windows would keep sending the message.
static void PaintNothing(HWND dialog)
{
    PAINTSTRUCT ps;
    BeginPaint(dialog, &ps);
    EndPaint(dialog, &ps);
}

INT_PTR CALLBACK ControlsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: {
        // The index of a button is compared with InputType, so this order must match the values of
        // CONTROL_JOYSTICK, CONTROL_MOUSE and CONTROL_KEYBOARD.
        static const int buttons[] = {IDC_JOYSTICK, IDC_MOUSE, IDC_KEYBOARD};
        for (int i = 0; i < 3; ++i) CheckDlgButton(dialog, buttons[i], InputType == i ? BST_CHECKED : BST_UNCHECKED);
        char text[16];
        snprintf(text, sizeof text, "%x", unsigned(GetDebugLevel()));
        SetDlgItemTextA(dialog, IDC_DEBUG_LEVEL, text);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            // Keyboard is the fallback when neither of the other buttons is checked.
            InputType = IsDlgButtonChecked(dialog, IDC_JOYSTICK) == BST_CHECKED ? CONTROL_JOYSTICK
                        : IsDlgButtonChecked(dialog, IDC_MOUSE) == BST_CHECKED  ? CONTROL_MOUSE
                                                                                : CONTROL_KEYBOARD;
            if (!SaveInputType(InputType)) LogMessage("Failed to write the settings file\n");
            char text[127] = {};
            GetDlgItemTextA(dialog, IDC_DEBUG_LEVEL, text, sizeof text);
            uint32_t mask;
            if (ParseDebugLevel(text, &mask)) SetDebugLevel(mask);  // else the mask stays
            LogMessage("Debug Level Set To %x\n", unsigned(GetDebugLevel()));
            EndDialog(dialog, 0);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    case WM_PAINT:
        PaintNothing(dialog);
        return TRUE;
    }
    return FALSE;
}

// The messages of a list box, or of a combo box's list, that the item data
// helpers send.
struct ItemListMessages {
    UINT count, getData, reset, current;
};
static const ItemListMessages kListBox = {LB_GETCOUNT, LB_GETITEMDATA, LB_RESETCONTENT, LB_GETCURSEL};
static const ItemListMessages kComboBox = {CB_GETCOUNT, CB_GETITEMDATA, CB_RESETCONTENT, CB_GETCURSEL};
static_assert(LB_ERR == CB_ERR, "one error value for both kinds of list");

void FreeListItems(HWND list, bool combo)
{
    const ItemListMessages& m = combo ? kComboBox : kListBox;
    const LRESULT count = SendMessageA(list, m.count, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT data = SendMessageA(list, m.getData, WPARAM(i), 0);
        if (data != LB_ERR) free(reinterpret_cast<char*>(data));
    }
    // Comes last because it discards the item data, the list's pointers to the strings.
    SendMessageA(list, m.reset, 0, 0);
}

const char* SelectedItemData(HWND list, bool combo)
{
    const ItemListMessages& m = combo ? kComboBox : kListBox;
    const LRESULT at = SendMessageA(list, m.current, 0, 0);
    if (at == LB_ERR) return nullptr;
    const LRESULT data = SendMessageA(list, m.getData, WPARAM(at), 0);
    return data == LB_ERR ? nullptr : reinterpret_cast<const char*>(data);
}

void EmptyPlayerList(HWND list)
{
    FreeListItems(list, false);
}

void FillPlayerList(HWND list, const char* folder)
{
    EmptyPlayerList(list);
    WIN32_FIND_DATAA found;
    // The pattern is appended directly, so folder must end with a separator. A folder without a
    // match leaves the list empty.
    HANDLE search = FindFirstFileA((std::string(folder) + "*.*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        // In a do-while loop, continue still evaluates the FindNextFileA condition, so the search
        // moves on.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        char* name = ReadFileDisplayName(found.cFileName, folder);
        if (name && name[0] && strlen(name) < PLAYER_NAME_BYTES) {
            char* file = strdup(found.cFileName);
            // LB_ADDSTRING answers the index the entry got, which in a sorted list need not be the
            // last, or a negative error. The list takes over the copy only on success; otherwise
            // it is freed here, where a null from strdup does no harm.
            const LRESULT at = file ? SendMessageA(list, LB_ADDSTRING, 0, LPARAM(name)) : LB_ERR;
            if (at >= 0) {
                SendMessageA(list, LB_SETITEMDATA, WPARAM(at), LPARAM(file));
            } else {
                free(file);
            }
        }
        free(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

const char* ListSelectedData(HWND list)
{
    return SelectedItemData(list, false);
}

// Selects the entry whose item data is fileName.
static void SelectByFileName(HWND list, const char* fileName)
{
    const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT data = SendMessageA(list, LB_GETITEMDATA, WPARAM(i), 0);
        if (data != LB_ERR && data && !strcmp(reinterpret_cast<const char*>(data), fileName)) {
            SendMessageA(list, LB_SETCURSEL, WPARAM(i), 0);
            return;
        }
    }
}

// Asks for a name, writes the new profile and selects it; a failed write
// beeps.
static void NewPlayer(HWND dialog, HWND list, PlayerRecord* record)
{
    char name[PLAYER_NAME_BYTES] = {};
    HINSTANCE instance = HINSTANCE(GetWindowLongPtrA(dialog, GWLP_HINSTANCE));
    // The name dialog ends with 1 for a usable name; DialogBoxParamA gives 0 or -1 when it could
    // not be opened.
    if (DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_NAME), dialog, NameDialogProc, LPARAM(name)) <= 0 || !name[0]) return;
    const char* folder = PlayerFolder(PLAYER_LOCAL_HUMAN);
    const std::string file = NewPlayerFileName(name, folder);
    if (file.empty() || !MakeNewPlayer(name, file.c_str(), record)) {
        MessageBeep(MB_ICONHAND);
        return;
    }
    SavePlayerFile(record);
    // Opening the file for reading is the test of the save; the list is rebuilt only after it
    // succeeds.
    FILE* written = OpenGamePath((std::string(folder) + file).c_str(), "rb");
    if (!written) {
        MessageBeep(MB_ICONHAND);
        return;
    }
    fclose(written);
    FillPlayerList(list, folder);
    SelectByFileName(list, file.c_str());
    BeginnerHintsOn = 1;
}

INT_PTR CALLBACK RegisterDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND list = GetDlgItem(dialog, IDC_PLAYER_LIST);
    // Null until WM_INITDIALOG stores lParam, hence the checks before the record is used.
    PlayerRecord* record = reinterpret_cast<PlayerRecord*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        FillPlayerList(list, PlayerFolder(PLAYER_LOCAL_HUMAN));
        SendMessageA(list, LB_SETCURSEL, 0, 0);
        SetFocus(list);
        return FALSE;  // the focus is set
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: {
            const char* file = ListSelectedData(list);
            // file points to the list's item data, so the profile is loaded before the list is
            // emptied. With no selection or a failed load the dialog beeps and stays open.
            if (file && record && LoadPlayerFile(file, PLAYER_LOCAL_HUMAN, record)) {
                EmptyPlayerList(list);
                EndDialog(dialog, 1);
            } else {
                MessageBeep(MB_ICONHAND);
            }
            return TRUE;
        }
        case IDCANCEL:
            EmptyPlayerList(list);
            EndDialog(dialog, 0);
            return TRUE;
        case IDC_NEW_PLAYER:
            if (record) NewPlayer(dialog, list, record);
            return TRUE;
        }
        return FALSE;
    case WM_PAINT:
        PaintNothing(dialog);
        return TRUE;
    case WM_DESTROY:
        // The list box still exists here, because a parent gets WM_DESTROY before its children.
        // After OK or cancel the list is already empty and this second call frees nothing.
        EmptyPlayerList(list);  // however the dialog ends
        return FALSE;
    }
    return FALSE;
}

INT_PTR CALLBACK NameDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    char* name = reinterpret_cast<char*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        SetDlgItemTextA(dialog, IDC_NAME, reinterpret_cast<const char*>(lParam));
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK && name) {
            // The size passed counts the terminator, so 63 keeps 62 characters. An empty edit
            // clears name, and the dialog then beeps and stays open.
            GetDlgItemTextA(dialog, IDC_NAME, name, PLAYER_NAME_BYTES - 1);
            if (name[0]) {
                EndDialog(dialog, 1);
            } else {
                MessageBeep(MB_ICONHAND);
            }
            return TRUE;
        }
        return FALSE;
    case WM_PAINT:
        PaintNothing(dialog);
        return TRUE;
    }
    return FALSE;
}
