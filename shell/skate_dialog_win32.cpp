// The skate information dialog (1300): one skate's definition in readable
// units, stepping through the files of ".\Skates\" with wrap at both ends,
// and the plain-file search and the walks it steps with.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/log.h"
#include "shell/game_messages.h"
#include "match/skate_file.h"
#include "shell/net_roster.h"
#include "shell/program_links.h"
#include "shell/setup_dialog.h"
#include "shell/setup_ids.h"
#include "shell/skate_info.h"
#include "shell/udp_transport.h"

namespace {

const char kSkateFolder[] = ".\\Skates\\";

// The dialog's skate and the name of its file (a copy, replaced at each
// step). One skate dialog is open at a time.
SkateRecord DialogSkate;
char* CurrentSkate = nullptr;

void FreeDialogSkate()
{
    free(DialogSkate.description);
    DialogSkate = SkateRecord{};
}

// Reads the skate of CurrentSkate and shows it; one that cannot be read
// shows empty texts.
void LoadAndShow(HWND dialog)
{
    FreeDialogSkate();
    const bool read = CurrentSkate && LoadSkateFile(CurrentSkate, &DialogSkate);
    ShowSkateInfo(read ? &DialogSkate : nullptr, dialog);
}

void Step(HWND dialog, bool next)
{
    if (!CurrentSkate) return;
    const std::string pattern = std::string(kSkateFolder) + "*.*";
    char* name = next ? NextFileAfter(CurrentSkate, pattern.c_str()) : PrevFileBefore(CurrentSkate, pattern.c_str());
    if (!name) return;
    free(CurrentSkate);
    CurrentSkate = name;
    LoadAndShow(dialog);
}

void Command(HWND dialog, WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) != BN_CLICKED) return;
    const int id = LOWORD(wParam);
    switch (id) {
    case IDC_NEXT_SKATE:
    case IDC_PREVIOUS_SKATE:
        SendDialogMessage(uint32_t(id), 1024, uint32_t(wParam), uint32_t(lParam));
        Step(dialog, id == IDC_NEXT_SKATE);
        break;
    case IDC_CREATE_SKATE:
        SendDialogMessage(uint32_t(id), 1024, uint32_t(wParam), uint32_t(lParam));
        MessageBoxA(dialog, "This feature is not yet implemented.", "In construction...", MB_OK | MB_SETFOREGROUND);
        break;
    case IDCANCEL:
        SendDialogMessage(IDCANCEL, 1024, uint32_t(wParam), uint32_t(lParam));
        EndDialog(dialog, 0);
        break;
    }
}

// The listing of pattern, names of plain files in the system's order.
std::vector<std::string> Listing(const char* pattern)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstPlainFile(pattern, &found);
    if (!search) return names;
    do {
        names.push_back(found.cFileName);
    } while (FindNextPlainFile(search, &found));
    FindClose(search);
    return names;
}

char* Copy(bool found, const std::string& name)
{
    return found ? strdup(name.c_str()) : nullptr;
}

}  // namespace

void ShowSkateInfo(const SkateRecord* skate, HWND dialog)
{
    for (const SkateInfoText& t : SkateInfoTexts(skate)) SetDlgItemTextA(dialog, t.id, t.text.c_str());
}

HANDLE FindFirstPlainFile(const char* pattern, WIN32_FIND_DATAA* found)
{
    HANDLE search = FindFirstFileA(pattern, found);
    if (search == INVALID_HANDLE_VALUE) return nullptr;
    if (!(found->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || FindNextPlainFile(search, found)) return search;
    FindClose(search);
    return nullptr;
}

BOOL FindNextPlainFile(HANDLE search, WIN32_FIND_DATAA* found)
{
    while (FindNextFileA(search, found))
        if (!(found->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return TRUE;
    return FALSE;
}

char* NextFileAfter(const char* current, const char* pattern)
{
    std::string name;
    const bool found = NextNameAfter(Listing(pattern), current, &name);
    return Copy(found, name);
}

char* PrevFileBefore(const char* current, const char* pattern)
{
    std::string name;
    const bool found = PrevNameBefore(Listing(pattern), current, &name);
    return Copy(found, name);
}

INT_PTR CALLBACK SkateInfoDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        free(CurrentSkate);
        CurrentSkate = lParam ? strdup(reinterpret_cast<const char*>(lParam)) : nullptr;
        LoadAndShow(dialog);
        StartDialogNetwork(dialog);
        // The animation control 2823 is given no file to open: it stays empty.
        return TRUE;
    case WM_DESTROY:
        MirroredDialogMessage(dialog, message, wParam, lParam, Command);
        FreeDialogSkate();
        free(CurrentSkate);
        CurrentSkate = nullptr;
        return FALSE;
    }
    return MirroredDialogMessage(dialog, message, wParam, lParam, Command) ? TRUE : FALSE;
}
