// The rules dialog (1400): the seven switches, the clock scheme and its
// lengths, the possession change time and the two presets; every change is
// mirrored to the peers of a network game.
#include <cstdio>

#include "engine/log.h"
#include "shell/game_messages.h"
#include "shell/net_roster.h"
#include "shell/program_links.h"
#include "shell/rules_form.h"
#include "shell/setup_dialog.h"
#include "shell/setup_ids.h"
#include "shell/udp_transport.h"

namespace {

bool IsChecked(void* dialog, int id) { return IsDlgButtonChecked(static_cast<HWND>(dialog), id) == BST_CHECKED; }
void SetChecked(void* dialog, int id, bool on)
{
    CheckDlgButton(static_cast<HWND>(dialog), id, on ? BST_CHECKED : BST_UNCHECKED);
}
void GetText(void* dialog, int id, char* text, uint32_t bytes)
{
    if (!bytes) return;
    // The buffer is terminated first, so a control that cannot be read yields empty text.
    text[0] = 0;
    GetDlgItemTextA(static_cast<HWND>(dialog), id, text, int(bytes));
}
void SetText(void* dialog, int id, const char* text) { SetDlgItemTextA(static_cast<HWND>(dialog), id, text); }
void Enable(void* dialog, int id, bool on) { EnableWindow(GetDlgItem(static_cast<HWND>(dialog), id), on); }

// Binds the window to the void* helpers above, whose signatures fit the function pointers through
// which the form code reaches its controls.
RulesFormAccess Form(HWND dialog)
{
    return RulesFormAccess{dialog, IsChecked, SetChecked, GetText, SetText, Enable};
}

// Runs as the callback of MirroredDialogMessage. The record comes from DWLP_USER, where
// WM_INITDIALOG put it, and may be null.
void Command(HWND dialog, WPARAM wParam, LPARAM lParam)
{
    auto* record = reinterpret_cast<RulesRecord*>(GetWindowLongPtrA(dialog, DWLP_USER));
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // A length is sent when the focus leaves its edit, so peers get the finished text and not one
    // message per keystroke.
    if (code == EN_KILLFOCUS) {
        if (id == IDC_FIRST_LENGTH || id == IDC_SECOND_LENGTH || id == IDC_CHANGE_TIME) {
            char text[19] = {};  // at most 18 characters go to the peers
            GetDlgItemTextA(dialog, id, text, sizeof text);
            SendDialogMessageEx(uint32_t(id), 1027, 0, 0, text);
        }
        return;
    }
    if (code != BN_CLICKED) return;
    switch (id) {
    case IDC_OFFSIDES:
    case IDC_CREASE:
    case IDC_MULTIPLE_POINTS:
    case IDC_BACKWARDS:
    case IDC_BANK:
    case IDC_QUICK:
        SendDialogMessage(uint32_t(id), 1026, uint32_t(IsDlgButtonChecked(dialog, id)), 0);
        break;
    case IDC_POSSESSION_CHANGE: {
        const UINT state = IsDlgButtonChecked(dialog, id);
        SendDialogMessage(uint32_t(id), 1026, uint32_t(state), 0);
        // The time can be edited only while its switch is on, the same rule FillRulesForm applies
        // when the dialog is filled.
        EnableWindow(GetDlgItem(dialog, IDC_CHANGE_TIME), state == BST_CHECKED);
        EnableWindow(GetDlgItem(dialog, IDC_CHANGE_TIME_LABEL), state == BST_CHECKED);
        break;
    }
    case IDC_UNSEGMENTED:
    case IDC_STANDARD_CLOCK:
    case IDC_TRISEGMENTED:
        // Choosing one clock clears another, so the state of all three buttons is sent and not
        // just that of the clicked one.
        for (int clock : {IDC_UNSEGMENTED, IDC_STANDARD_CLOCK, IDC_TRISEGMENTED})
            SendDialogMessage(uint32_t(clock), 1026, uint32_t(IsDlgButtonChecked(dialog, clock)), 0);
        UpdateLengthLabels(Form(dialog));
        break;
    case IDC_STANDARD_RULES:
        // One message stands for the whole preset: filling the controls raises neither BN_CLICKED
        // nor EN_KILLFOCUS, so it sends nothing itself.
        SendDialogMessage(uint32_t(id), 1024, uint32_t(wParam), uint32_t(lParam));
        FillRulesDialog(&StandardRules, dialog);
        break;
    case IDC_TOURNAMENT_RULES:
        SendDialogMessage(uint32_t(id), 1024, uint32_t(wParam), uint32_t(lParam));
        FillRulesDialog(&TournamentRules, dialog);
        break;
    case IDOK:
        SendDialogMessage(IDOK, 1024, uint32_t(wParam), uint32_t(lParam));
        // The dialog closes only when every number was accepted; after a refusal it stays open
        // with the focus on the refused edit.
        if (record && ReadRulesDialog(record, dialog)) EndDialog(dialog, 0);
        break;
    case IDCANCEL:
        SendDialogMessage(IDCANCEL, 1024, uint32_t(wParam), uint32_t(lParam));
        EndDialog(dialog, 0);
        break;
    }
}

}  // namespace

void FillRulesDialog(const RulesRecord* record, HWND dialog)
{
    FillRulesForm(*record, Form(dialog));
}

int ReadRulesDialog(RulesRecord* record, HWND dialog)
{
    const RulesFormResult result = ReadRulesForm(record, Form(dialog));
    if (result == RULES_READ) return 1;
    MessageBeep(MB_ICONHAND);
    MessageBoxA(dialog, RefusedRuleMessage(result), "ERROR", MB_OK | MB_SETFOREGROUND);
    // Set after the modal message box has closed. The change time edit can take the focus here,
    // because its number is read only while its switch is checked, which also enables it.
    SetFocus(GetDlgItem(dialog, RefusedRuleControl(result)));
    return 0;
}

INT_PTR CALLBACK RulesDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // Stored before anything else so that Command can find the record. Only the pointer is
        // kept, so the caller's record must outlive the dialog.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        if (lParam) FillRulesDialog(reinterpret_cast<const RulesRecord*>(lParam), dialog);
        StartDialogNetwork(dialog);
        return TRUE;
    }
    // Command is handed over as the handler; the answer only tells the dialog manager whether the
    // message was dealt with.
    return MirroredDialogMessage(dialog, message, wParam, lParam, Command) ? TRUE : FALSE;
}
