// The game set-up dialog (1900): teams, stadium, game size, the six places'
// players and skates, the rules; "Play &Game" plays one game and the dialog
// stays for the next. In a network game every command and list choice is
// mirrored to the peers.
#include "shell/setup_dialog.h"

#include <mmsystem.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/log.h"
#include "match/game_edges.h"
#include "match/game_session.h"
#include "shell/game_messages.h"
#include "match/player_file.h"
#include "match/skate_file.h"
#include "shell/dib_gdi.h"
#include "shell/menu_dialogs.h"
#include "shell/directplay.h"
#include "shell/voice.h"
#include "shell/net_roster.h"
#include "shell/program_links.h"
#include "shell/setup_ids.h"
#include "shell/setup_rules.h"
#include "shell/udp_transport.h"

// Set when InitDialog starts and cleared at the end of Destroy, so ReturnSocketToSetup can tell
// whether there is a dialog to hand the socket to.
HWND SetupDialog = nullptr;
uint16_t PlayersPerTeam = 1;
// One vector serves all six player lists, because each list gets the same files and names in the
// same order; AddPlayerEntries builds it from the first list.
std::vector<uint32_t> PlayerListKinds;
RulesRecord SetupRules = DefaultRules;

namespace {

// Indexed by side * SETUP_ROWS + row, home side first: the away side's row 1 is 1 * 3 + 1 = 4,
// IDC_AWAY_PLAYER2. kSkateLists keeps the same order, so one index pairs a player list with its
// skate list.
const int kPlayerLists[SETUP_LISTS] = {IDC_HOME_PLAYER1, IDC_HOME_PLAYER2, IDC_HOME_PLAYER3,
                                       IDC_AWAY_PLAYER1, IDC_AWAY_PLAYER2, IDC_AWAY_PLAYER3};
const int kSkateLists[SETUP_LISTS] = {IDC_HOME_SKATE1, IDC_HOME_SKATE2, IDC_HOME_SKATE3,
                                      IDC_AWAY_SKATE1, IDC_AWAY_SKATE2, IDC_AWAY_SKATE3};
const int kSizeButtons[3] = {IDC_ONE_ON_ONE, IDC_TWO_ON_TWO, IDC_THREE_ON_THREE};
const char kFields[] = ".\\Fields\\";
const char kSkates[] = ".\\Skates\\";
const char kIcons[] = ".\\Icons\\";
const UINT_PTR kNetTimer = 1;
// How long the dialog waits for the remote players' profiles.
const DWORD kProfileWaitMs = 30000;

// The last accepted entry of each player list, which PlayerChoice puts back when a new choice
// clashes.
int PreviousSelection[SETUP_LISTS];
// The skate list whose selection changed last; the skate information dialog opens on its skate.
int CurrentSkateList = IDC_HOME_SKATE1;

struct IconPair {
    HBITMAP icon;
    HBITMAP mask;
};
IconPair PlayerIcons[3];  // by kind - 1: local human, remote human, computer
struct SkateIcon {
    HBITMAP blue;
    HBITMAP red;
    HBITMAP mask;
};
// Built from the first skate list but used for all six, which holds as long as they are all filled
// from the same folder and pattern.
std::vector<SkateIcon> SkateIcons;  // by skate list entry
HBITMAP ButtonPictures[5];

int ListIndex(const int* lists, int id)
{
    for (int i = 0; i < SETUP_LISTS; ++i)
        if (lists[i] == id) return i;
    return -1;
}

// Asks for the length first, then lets the list write into a buffer one longer for the terminator,
// and cuts the text at its first null. A bad index makes the length CB_ERR (-1) and gives an empty
// string.
std::string ComboText(HWND list, LRESULT index)
{
    const LRESULT length = SendMessageA(list, CB_GETLBTEXTLEN, WPARAM(index), 0);
    if (length < 0) return std::string();
    std::string text(size_t(length) + 1, '\0');
    SendMessageA(list, CB_GETLBTEXT, WPARAM(index), LPARAM(&text[0]));
    text.resize(strnlen(text.c_str(), text.size()));
    return text;
}

std::vector<std::string> ComboTexts(HWND list)
{
    std::vector<std::string> texts;
    const LRESULT n = SendMessageA(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) texts.push_back(ComboText(list, i));
    return texts;
}

std::string SelectedText(HWND list)
{
    const LRESULT at = SendMessageA(list, CB_GETCURSEL, 0, 0);
    return at == CB_ERR ? std::string() : ComboText(list, at);
}

// Adds text (cut to 63 characters) with a copy of file as its item data.
void AddEntry(HWND list, const char* text, const char* file)
{
    char shown[PLAYER_NAME_BYTES];
    snprintf(shown, sizeof shown, "%s", text);
    char* data = strdup(file);
    if (!data) return;
    const LRESULT at = SendMessageA(list, CB_ADDSTRING, 0, LPARAM(shown));
    // No entry took the copy of the file name, so it has to be freed here.
    if (at < 0) {
        free(data);
        return;
    }
    // CB_ADDSTRING returns where the text landed, which in a sorted list need not be the end, so
    // the file name goes to that index. From here the copy belongs to the entry, until EmptyCombo
    // frees it.
    SendMessageA(list, CB_SETITEMDATA, WPARAM(at), LPARAM(data));
}

// Leaves the selection alone when nothing matches. CB_SETCURSEL raises no CBN_SELCHANGE, so a
// choice made here does not pass through Command: it is not sent to the peers and does not change
// CurrentSkateList.
void SelectByPrefix(HWND list, const std::string& prefix)
{
    const int at = FindEntryByPrefix(ComboTexts(list), prefix);
    if (at != SETUP_NO_SELECTION) SendMessageA(list, CB_SETCURSEL, WPARAM(at), 0);
}

// The DIB is only needed while the bitmap is made from it. The caller owns the bitmap, and gets
// null when the file does not open.
HBITMAP IconFromFile(const std::string& file)
{
    HGLOBAL dib = OpenDIB(file.c_str());
    if (!dib) return nullptr;
    HBITMAP bitmap = BitmapFromDIB(dib, nullptr);
    GlobalFree(dib);
    return bitmap;
}

// Needs the skate lists already filled, since it takes the file names from the first list's item
// data. A skate that does not load keeps null bitmaps at its index, so the later entries still
// match their icons.
void LoadIcons(HWND dialog)
{
    HINSTANCE instance = HINSTANCE(GetWindowLongPtrA(dialog, GWLP_HINSTANCE));
    static const int ids[3][2] = {{IDB_HUMAN_ICON, IDB_HUMAN_MASK},
                                  {IDB_REMOTE_ICON, IDB_REMOTE_MASK},
                                  {IDB_COMPUTER_ICON, IDB_COMPUTER_MASK}};
    for (int k = 0; k < 3; ++k) {
        PlayerIcons[k].icon = LoadBitmapA(instance, MAKEINTRESOURCEA(ids[k][0]));
        PlayerIcons[k].mask = LoadBitmapA(instance, MAKEINTRESOURCEA(ids[k][1]));
    }
    HWND skates = GetDlgItem(dialog, kSkateLists[0]);
    const LRESULT n = SendMessageA(skates, CB_GETCOUNT, 0, 0);
    // A failed CB_GETCOUNT gives -1: the vector is then empty and the loop below does not run.
    SkateIcons.assign(n > 0 ? size_t(n) : 0, SkateIcon{});
    for (LRESULT i = 0; i < n; ++i) {
        const LRESULT data = SendMessageA(skates, CB_GETITEMDATA, WPARAM(i), 0);
        if (data == CB_ERR || !data) continue;
        SkateRecord* skate = LoadSkateFile(reinterpret_cast<const char*>(data), nullptr);
        if (!skate) continue;
        // The length is bounded by the field's size, so a name that fills it without a terminator
        // is not read past its end.
        const std::string name(skate->bitmap, strnlen(skate->bitmap, sizeof skate->bitmap));
        // A bitmap name of "a.bmp" leads to .\Icons\reda.bmp, .\Icons\blua.bmp and
        // .\Icons\mska.bmp.
        SkateIcons[i].red = IconFromFile(kIcons + std::string("red") + name);
        SkateIcons[i].blue = IconFromFile(kIcons + std::string("blu") + name);
        SkateIcons[i].mask = IconFromFile(kIcons + std::string("msk") + name);
        FreeSkateRecord(skate);
    }
    static const int buttons[5] = {IDCANCEL, IDC_PLAY_GAME, IDC_SKATE_INFO, IDC_PLAYER_INFO, IDC_STADIUM_INFO};
    static const int pictures[5] = {IDB_CANCEL, IDB_PLAY_GAME, IDB_SKATE_INFO, IDB_PLAYER_INFO, IDB_STADIUM_INFO};
    for (int i = 0; i < 5; ++i) {
        ButtonPictures[i] = LoadBitmapA(instance, MAKEINTRESOURCEA(pictures[i]));
        // The button only borrows the bitmap; ButtonPictures keeps the handle so that DeleteIcons
        // can delete it.
        if (ButtonPictures[i])
            SendDlgItemMessageA(dialog, buttons[i], BM_SETIMAGE, IMAGE_BITMAP, LPARAM(ButtonPictures[i]));
    }
}

// Resets each handle after deleting it, so a second call, or one before LoadIcons has run, deletes
// nothing.
void DeleteIcons()
{
    for (IconPair& p : PlayerIcons) {
        if (p.icon) DeleteObject(p.icon);
        if (p.mask) DeleteObject(p.mask);
        p = IconPair{};
    }
    for (SkateIcon& s : SkateIcons)
        for (HBITMAP b : {s.blue, s.red, s.mask})
            if (b) DeleteObject(b);
    SkateIcons.clear();
    for (HBITMAP& b : ButtonPictures) {
        if (b) DeleteObject(b);
        b = nullptr;
    }
}

// A network game: serves the network until every remote player's profile is
// in, for at most kProfileWaitMs. False when they did not all come.
bool WaitForProfiles(HWND dialog)
{
    const DWORD start = GetTickCount();
    for (;;) {
        bool all = true;
        for (const NetPlayer& p : NetPlayers)
            if (p.kind == NET_SLOT_REMOTE && p.recordFlags != RECORD_COMPLETE) all = false;
        // Without a remote slot nothing clears the flag, and the wait ends on the first pass.
        if (all) return true;
        // Unsigned subtraction stays right when the tick count wraps: a start of 0xFFFFFFF0 and a
        // present count of 0x10 give 0x20, 32 ms.
        if (GetTickCount() - start >= kProfileWaitMs) return false;
        // This loop dispatches no window messages itself and StartDialogNetwork has not run yet,
        // so the network has to be polled here.
        if (UdpInUse()) {
            if (SocketCheckReceive() > 0) ReadSetupDatagram(dialog);
            HandleSocketResends();
        } else {
            ProcessSetupQueue(dialog);
        }
        Sleep(1);
    }
}

// Writes each remote player's record to a file, then frees it and clears the pointer, so a second
// call skips the slot. AddPlayerEntries needs only the slot's name and file name afterwards.
void SaveRemoteProfiles()
{
    for (NetPlayer& p : NetPlayers) {
        if (p.kind != NET_SLOT_REMOTE || !p.record) continue;
        p.record->playerKind = PLAYER_REMOTE_HUMAN;
        SavePlayerFile(p.record);
        FreePlayerRecord(p.record);
        p.record = nullptr;
    }
}

// Adds the human players to lists that already hold the computer players, works out the kind of
// every entry and makes the first selections.
void AddPlayerEntries(HWND dialog)
{
    std::vector<std::string> roster, remotes;
    if (NetworkGame) {
        for (NetPlayer& p : NetPlayers) {
            if (p.kind == NET_SLOT_FREE) continue;
            if (p.kind == NET_SLOT_LOCAL) {
                // The local slot takes the file name of the local record, so that its entries
                // carry the right item data below.
                snprintf(p.fileName, sizeof p.fileName, "%s", LocalPlayerRecord.fileName);
                LogLevelMessage(256, "Local Player %s %s\n", p.name, p.fileName);
            } else {
                LogLevelMessage(256, "Remote Player %s %s\n", p.name, p.fileName);
                remotes.push_back(p.name);
            }
            roster.push_back(p.name);
            for (int id : kPlayerLists) AddEntry(GetDlgItem(dialog, id), p.name, p.fileName);
        }
    } else {
        for (int id : kPlayerLists)
            AddEntry(GetDlgItem(dialog, id), LocalPlayerRecord.displayName, LocalPlayerRecord.fileName);
    }
    // The texts are read back from the list, not taken from the order of adding, because a sorted
    // list may put a new entry anywhere. The kinds must follow the list's own order, as they are
    // looked up by entry index.
    const std::vector<std::string> texts = ComboTexts(GetDlgItem(dialog, kPlayerLists[0]));
    PlayerListKinds.clear();
    for (const std::string& text : texts) {
        PlayerListKinds.push_back(PlayerEntryKind(text, LocalPlayerRecord.displayName, remotes));
        LogLevelMessage(256, "Player %s type %d\n", text.c_str(), int(PlayerListKinds.back()));
    }
    const std::vector<int> chosen = FirstPlayerSelections(texts, PlayerListKinds, LocalPlayerRecord.displayName, roster);
    for (int i = 0; i < SETUP_LISTS; ++i)
        SendDlgItemMessageA(dialog, kPlayerLists[i], CB_SETCURSEL, WPARAM(chosen[i]), 0);
    if (NetworkGame) LogLevelMessage(256, "Done Checking Players\n");
}

// The order matters: remote profiles are saved before entries name their files, the lists are
// filled before LoadIcons and AddPlayerEntries read them, and the network service starts once the
// lists are there for mirrored choices to act on.
void InitDialog(HWND dialog)
{
    SetupDialog = dialog;
    LogLevelMessage(256, "WM_INITDIALOG\n");
    if (NetworkGame) {
        if (!WaitForProfiles(dialog)) {
            LogMessage("Not every player's profile came within %u s: the game set-up ends\n",
                       unsigned(kProfileWaitMs / 1000));
            // WM_DESTROY still follows, so Destroy has to cope with unfilled lists and no icons,
            // and it is what closes the network.
            EndDialog(dialog, 0);
            return;
        }
        LogLevelMessage(256, "Received All Players\n");
        SaveRemoteProfiles();
        LogLevelMessage(256, "Saved players\n");
    }
    // The selection fields of the owner-drawn lists are as tall as their
    // entries, so that a whole icon shows there too.
    for (int i = 0; i < SETUP_LISTS; ++i)
        for (int id : {kPlayerLists[i], kSkateLists[i]})
            if (SendDlgItemMessageA(dialog, id, CB_GETITEMHEIGHT, WPARAM(-1), 0) < 18)
                SendDlgItemMessageA(dialog, id, CB_SETITEMHEIGHT, WPARAM(-1), 18);
    // The button must be checked before the next call, which derives PlayersPerTeam from the
    // buttons.
    CheckRadioButton(dialog, IDC_ONE_ON_ONE, IDC_THREE_ON_THREE, IDC_ONE_ON_ONE);
    UpdateGameSizeControls(dialog);
    SetDlgItemTextA(dialog, IDC_HOME_TEAM, "Home Team");
    SetDlgItemTextA(dialog, IDC_AWAY_TEAM, "Away Team");
    HWND stadium = GetDlgItem(dialog, IDC_STADIUM);
    FillComboFromFiles(stadium, kFields, "*.fld");
    SelectByPrefix(stadium, "Ice");
    for (int id : kSkateLists) FillComboFromFiles(GetDlgItem(dialog, id), kSkates, "*.skt");
    for (int id : kPlayerLists) FillComboFromFiles(GetDlgItem(dialog, id), PlayerFolder(PLAYER_COMPUTER), "*.ply");
    // Runs before the human players are added, which does no harm because it reads only a skate
    // list.
    LoadIcons(dialog);
    AddPlayerEntries(dialog);
    // Each list's choice is checked and its row's skate set, unsent.
    for (int id : kPlayerLists) PostMessageA(dialog, WM_USER, WPARAM(id | (CBN_SELCHANGE << 16)), LPARAM(GetDlgItem(dialog, id)));
    // The messages posted above are handled only after this function has returned, so the starting
    // choices are recorded before PlayerChoice may have to go back to one.
    for (int i = 0; i < SETUP_LISTS; ++i)
        PreviousSelection[i] = int(SendDlgItemMessageA(dialog, kPlayerLists[i], CB_GETCURSEL, 0, 0));
    StartDialogNetwork(dialog);
    CurrentSkateList = IDC_HOME_SKATE1;
    LogLevelMessage(256, "WM_INITDIALOG Done\n");
}

// Sends the two other buttons' states first and the pressed one's last: for IDC_TWO_ON_TWO the
// order is one-on-one, three-on-three, two-on-two.
void SizeButton(HWND dialog, int id)
{
    for (int other : kSizeButtons)
        if (other != id)
            SendDialogMessage(uint32_t(other), 1026, uint32_t(IsDlgButtonChecked(dialog, other)), 0);
    SendDialogMessage(uint32_t(id), 1026, uint32_t(IsDlgButtonChecked(dialog, id)), 0);
    UpdateGameSizeControls(dialog);
}

// Tells the peers, builds the settings, then stays inside NewGame for the whole game. What is
// switched off before that call is switched on again after it, so a step added on one side usually
// needs its partner on the other.
void PlayGame(HWND dialog, WPARAM wParam, LPARAM lParam)
{
    SendDialogMessage(IDC_PLAY_GAME, 1024, uint32_t(wParam), uint32_t(lParam));
    GameSettings* settings = BuildGameSettings(dialog);
    // Refusing here comes before the timer is stopped and the dialog hidden, so there is nothing
    // to restore.
    if (!settings) {
        MessageBeep(MB_ICONHAND);
        return;
    }
    // A peer's command arrives with this set to 1, and MirroredDialogMessage clears it only when
    // the command returns. Without this line the whole game would run as part of a mirrored
    // command.
    MirroredCommand = 0;
    if (NetworkGame) KillTimer(dialog, kNetTimer);
    // The dialog, owned by the main window, would stay above the match's
    // display: it steps aside for the game.
    ShowWindow(dialog, SW_HIDE);
    NewGame(AppInstance, dialog, settings);  // returns when the game is over
    ShowWindow(dialog, SW_SHOW);
    // A period enables the main window for its keys; the dialog over it
    // keeps it disabled between games.
    if (HWND owner = GetWindow(dialog, GW_OWNER)) EnableWindow(owner, FALSE);
    SetForegroundWindow(dialog);
    // Together with the timer below, this puts the network service back as StartDialogNetwork had
    // set it up.
    if (UdpInUse()) SocketSetAsyncMessage(dialog, WM_NETMESSAGE, FD_READ);
    free(settings);
    if (NetworkGame) SetTimer(dialog, kNetTimer, 100, nullptr);
}

// Sends the choice, then checks it against the other lists. A clash puts back the previous entry;
// an accepted choice is remembered, and the skate named in the player's profile is selected in the
// same row.
void PlayerChoice(HWND dialog, int list)
{
    HWND box = GetDlgItem(dialog, kPlayerLists[list]);
    const LRESULT at = SendMessageA(box, CB_GETCURSEL, 0, 0);
    SendDialogMessage(uint32_t(kPlayerLists[list]), 1025, uint32_t(at), 0);
    std::vector<std::string> texts;
    for (int id : kPlayerLists) texts.push_back(SelectedText(GetDlgItem(dialog, id)));
    if (ChoiceClashes(list, texts, PlayersPerTeam)) {
        MessageBeep(MB_ICONHAND);
        SendMessageA(box, CB_SETCURSEL, WPARAM(PreviousSelection[list]), 0);
        return;
    }
    PreviousSelection[list] = int(at);
    const char* file = GetComboSelData(box);
    // With no selection, at is CB_ERR (-1); the sign is tested before the conversion to size_t.
    // The row's skate then stays as it was.
    if (!file || at < 0 || size_t(at) >= PlayerListKinds.size()) return;
    PlayerRecord* profile = LoadPlayerFile(file, uint16_t(PlayerListKinds[size_t(at)]), nullptr);
    if (!profile) return;
    // The profile names a skate file, while the skate list shows display names, so the name has to
    // be read from that file before it can be looked up.
    char* skateName = ReadFileDisplayName(profile->skateFile, kSkates);
    if (skateName) SelectByPrefix(GetDlgItem(dialog, kSkateLists[list]), skateName);
    free(skateName);
    FreePlayerRecord(profile);
}

// Serves both the user's WM_COMMAND and the mirrored WM_USER, so every choice takes the same path
// whether it was made here or by a peer.
void Command(HWND dialog, WPARAM wParam, LPARAM lParam)
{
    LogLevelMessage(256, "WM_COMMAND\n");
    // The control is in the low word and the notification in the high word: CBN_SELCHANGE (1) from
    // a control 1000 is 0x103E8. BN_CLICKED is 0, so the Esc key's IDCANCEL also reaches the
    // switch below.
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_ONE_ON_ONE:
        case IDC_TWO_ON_TWO:
        case IDC_THREE_ON_THREE:
            SizeButton(dialog, id);
            return;
        case IDC_PLAY_GAME:
            PlayGame(dialog, wParam, lParam);
            return;
        case IDC_SKATE_INFO: {
            SendDialogMessage(IDC_SKATE_INFO, 1024, uint32_t(wParam), uint32_t(lParam));
            // DialogBoxParamA returns only when the dialog closes; with the flag still set, what
            // the user does in it would count as mirrored from a peer.
            MirroredCommand = 0;
            const char* file = GetComboSelData(GetDlgItem(dialog, CurrentSkateList));
            if (!file) {
                MessageBeep(MB_ICONHAND);
                return;
            }
            // The dialog receives the list's own string, not a copy, so the list must not be
            // emptied while the dialog is open.
            DialogBoxParamA(HINSTANCE(GetWindowLongPtrA(dialog, GWLP_HINSTANCE)), MAKEINTRESOURCEA(IDD_SKATE_INFO), dialog,
                            SkateInfoDialogProc, LPARAM(file));
            return;
        }
        case IDC_RULES:
            SendDialogMessage(IDC_RULES, 1024, uint32_t(wParam), uint32_t(lParam));
            MirroredCommand = 0;
            // The dialog gets SetupRules itself, so there is nothing to copy back;
            // BuildGameSettings takes the rules from there for the next game.
            DialogBoxParamA(HINSTANCE(GetWindowLongPtrA(dialog, GWLP_HINSTANCE)), MAKEINTRESOURCEA(IDD_RULES), dialog,
                            RulesDialogProc, LPARAM(&SetupRules));
            return;
        case IDCANCEL:
            SendDialogMessage(IDCANCEL, 1024, uint32_t(wParam), uint32_t(lParam));
            EndDialog(dialog, 0);
            return;
        default:
            return;  // "Pla&yer Info" and "S&tadium Info" have no action
        }
    }
    // Other notifications, such as focus changes or typing in the team names, end here.
    if (code != CBN_SELCHANGE) return;
    const int player = ListIndex(kPlayerLists, id);
    if (player >= 0) {
        PlayerChoice(dialog, player);
        return;
    }
    HWND box = GetDlgItem(dialog, id);
    const uint32_t at = uint32_t(SendMessageA(box, CB_GETCURSEL, 0, 0));
    if (ListIndex(kSkateLists, id) >= 0) {
        SendDialogMessage(uint32_t(id), 1025, at, 0);
        // Remembered for the skate information button, which has no list of its own.
        CurrentSkateList = id;
    } else if (id == IDC_STADIUM) {
        SendDialogMessage(IDC_STADIUM, 1025, at, 0);
    }
}

void DrawIcon16(HDC dc, int x, int y, HBITMAP icon, HBITMAP mask)
{
    // Both bitmaps are needed: the icon without its mask would be merged with the background.
    if (!icon || !mask) return;  // an icon that did not load is not drawn
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, mask);
    // ANDing keeps the background where the mask is white and clears it to 0 where it is black;
    // ORing the icon then fills the cleared part. The icon must therefore be black outside its
    // shape.
    BitBlt(dc, x, y, 16, 16, memory, 0, 0, SRCAND);
    SelectObject(memory, icon);
    BitBlt(dc, x, y, 16, 16, memory, 0, 0, SRCPAINT);
    // The first bitmap goes back in, so that the memory DC is not deleted with a shared icon still
    // selected.
    SelectObject(memory, old);
    DeleteDC(memory);
}

// Draws an entry of a player or skate list: background and text in one call, then the icon on top,
// chosen by list and entry index.
void DrawEntry(const DRAWITEMSTRUCT* item)
{
    // Windows asks for item -1 when the list is empty and there is only the focus to show.
    if (item->itemID == UINT(-1)) return;
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    HDC dc = item->hDC;
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const std::string text = ComboText(item->hwndItem, LRESULT(item->itemID));
    // One horizontal dialog unit in pixels. With a base width of 8, u is 2: the icon covers x 2 to
    // 17 and the text starts at 2 * 2 + 16 = 20.
    const int u = LOWORD(GetDialogBaseUnits()) / 4;
    TEXTMETRICA metrics;
    GetTextMetricsA(dc, &metrics);
    const int y = (item->rcItem.top + item->rcItem.bottom - metrics.tmHeight) / 2;
    // ETO_OPAQUE fills the whole item rectangle, so the icon has to be drawn after this call.
    ExtTextOutA(dc, 2 * u + 16, y, ETO_CLIPPED | ETO_OPAQUE, &item->rcItem, text.c_str(), UINT(text.size()), nullptr);
    const size_t index = item->itemID;
    const int id = int(item->CtlID);
    const int iconY = item->rcItem.top + 1;
    if (ListIndex(kPlayerLists, id) >= 0) {
        // An entry may be drawn before AddPlayerEntries has worked out the kinds; it then shows
        // its text alone.
        if (index < PlayerListKinds.size()) {
            const uint32_t kind = PlayerListKinds[index];
            // The range test also keeps kind - 1 inside the three elements of PlayerIcons.
            if (kind >= ENTRY_LOCAL_HUMAN && kind <= ENTRY_COMPUTER)
                DrawIcon16(dc, u, iconY, PlayerIcons[kind - 1].icon, PlayerIcons[kind - 1].mask);
        }
    } else {
        const int skate = ListIndex(kSkateLists, id);
        if (skate >= 0 && index < SkateIcons.size()) {
            const SkateIcon& s = SkateIcons[index];
            // Lists 0 to 2 are the home side and get the blue icon, 3 to 5 the away side and get
            // the red one; both share a mask.
            DrawIcon16(dc, u, iconY, skate < SETUP_ROWS ? s.blue : s.red, s.mask);
        }
    }
    // The focus rectangle is drawn by XOR, so it must come after the background it inverts.
    if (item->itemState & ODS_FOCUS) DrawFocusRect(dc, &item->rcItem);
}


// Leaves the network, then releases the icons and the lists' strings. It shuts the transport down
// itself, so it does not go through MirroredDialogMessage, which would ask for the socket's
// notifications again.
void Destroy(HWND dialog)
{
    LogLevelMessage(256, "WM_DESTROY\n");
    if (NetworkGame) {
        KillTimer(dialog, kNetTimer);
        if (UdpInUse()) {
            ShutdownSockets();
        } else {
            DPRelease();
        }
        // Cleared only after the transport has been closed, since the branch above depends on it.
        NetworkGame = 0;
    }
    DeleteIcons();
    // The child windows still exist during WM_DESTROY, so this is the last chance to reach the
    // file names held as item data.
    EmptyCombo(GetDlgItem(dialog, IDC_STADIUM));
    for (int i = 0; i < SETUP_LISTS; ++i) {
        EmptyCombo(GetDlgItem(dialog, kPlayerLists[i]));
        EmptyCombo(GetDlgItem(dialog, kSkateLists[i]));
    }
    PlayerListKinds.clear();
    LogLevelMessage(256, "WM_DESTROY Done\n");
    SetupDialog = nullptr;
}

}  // namespace

void ReadSetupDatagram(HWND dialog)
{
    uint8_t datagram[512];
    NetAddress from = {};
    uint32_t received = 0;
    // A failed read and an empty datagram are both passed over.
    if (SocketReceive(&from, datagram, sizeof datagram, &received) && received > 0)
        HandleSetupMessage(dialog, datagram, received, from.address);
}

void SetupNetMessage(HWND dialog, LPARAM lParam)
{
    if (HIWORD(lParam) != 0) {
        LogMessage("Error in WM_NETMESSAGE %s\n", SocketErrorText(HIWORD(lParam)));
        return;
    }
    ReadSetupDatagram(dialog);
}

void ReturnSocketToSetup()
{
    // Once Destroy has run, NetworkGame is 0 and SetupDialog null, so a later call does nothing.
    if (NetworkGame && UdpInUse() && SetupDialog) SocketSetAsyncMessage(SetupDialog, WM_NETMESSAGE, FD_READ);
}

void StartDialogNetwork(HWND dialog)
{
    if (!NetworkGame) return;
    SetTimer(dialog, kNetTimer, 100, nullptr);
    // This takes the notifications away from the dialog below, which is why a dialog opened on top
    // calls ReturnSocketToSetup when it closes.
    if (UdpInUse()) SocketSetAsyncMessage(dialog, WM_NETMESSAGE, FD_READ);
}

bool MirroredDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam,
                           void (*command)(HWND, WPARAM, LPARAM))
{
    switch (message) {
    case WM_COMMAND:
        command(dialog, wParam, lParam);
        return true;
    case WM_USER:
        // Set only around the call, so the command can be told from a local one. A command that
        // opens a dialog or starts a game clears it earlier itself.
        MirroredCommand = 1;
        command(dialog, wParam, lParam);
        MirroredCommand = 0;
        return true;
    case WM_TIMER:
        ProcessSetupQueue(dialog);
        ServiceVoiceQueues();
        return true;
    case WM_NETMESSAGE:
        SetupNetMessage(dialog, lParam);
        return true;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // Nothing is drawn, but the pair marks the window as painted; without it Windows would
        // keep sending WM_PAINT.
        BeginPaint(dialog, &paint);
        EndPaint(dialog, &paint);
        return true;
    }
    case WM_DESTROY:
        if (NetworkGame) KillTimer(dialog, kNetTimer);
        ReturnSocketToSetup();
        return false;  // the dialog's own clean-up follows
    }
    return false;
}

void UpdateGameSizeControls(HWND dialog)
{
    PlayersPerTeam = TeamSizeOf(IsDlgButtonChecked(dialog, IDC_TWO_ON_TWO) == BST_CHECKED,
                                IsDlgButtonChecked(dialog, IDC_THREE_ON_THREE) == BST_CHECKED);
    // Row 0 is in use at every size and is skipped. With two players per team, row 1 is enabled (2
    // > 1) and row 2 is disabled (2 > 2 is false), on both sides.
    for (int row = 1; row < SETUP_ROWS; ++row) {
        const BOOL on = PlayersPerTeam > row;
        for (int side = 0; side < 2; ++side) {
            EnableWindow(GetDlgItem(dialog, kPlayerLists[side * SETUP_ROWS + row]), on);
            EnableWindow(GetDlgItem(dialog, kSkateLists[side * SETUP_ROWS + row]), on);
        }
    }
}

void EmptyCombo(HWND list)
{
    FreeListItems(list, true);
}

void FillComboFromFiles(HWND list, const char* folder, const char* pattern)
{
    EmptyCombo(list);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstPlainFile((std::string(folder) + pattern).c_str(), &found);
    // Nothing found is null here, not INVALID_HANDLE_VALUE, and leaves no search to close.
    if (!search) return;
    do {
        // In a do loop, continue jumps to the condition, so the next file is still fetched.
        if (strlen(found.cFileName) >= GAME_NAME_BYTES) continue;
        char* name = ReadFileDisplayName(found.cFileName, folder);
        if (name && name[0]) AddEntry(list, name, found.cFileName);
        free(name);
    } while (FindNextPlainFile(search, &found));
    FindClose(search);
}

const char* GetComboSelData(HWND list)
{
    return SelectedItemData(list, true);
}

GameSettings* BuildGameSettings(HWND dialog)
{
    SetupChoices c;
    char text[GAME_NAME_BYTES - 1];  // a 63-character buffer: at most 62 characters
    GetDlgItemTextA(dialog, IDC_HOME_TEAM, text, sizeof text);
    c.homeTeamName = text;
    GetDlgItemTextA(dialog, IDC_AWAY_TEAM, text, sizeof text);
    c.awayTeamName = text;
    // Copies the string, because the item data stays the list's own; no selection becomes an empty
    // string.
    auto data = [&](int id) {
        const char* d = GetComboSelData(GetDlgItem(dialog, id));
        return d ? std::string(d) : std::string();
    };
    c.fieldFile = data(IDC_STADIUM);
    for (int i = 0; i < SETUP_LISTS; ++i) {
        c.playerFiles[i] = data(kPlayerLists[i]);
        const LRESULT at = SendDlgItemMessageA(dialog, kPlayerLists[i], CB_GETCURSEL, 0, 0);
        // An entry without a known kind gives 0, below the kinds 1 to 3 used for the icons.
        c.playerKinds[i] = at >= 0 && size_t(at) < PlayerListKinds.size() ? PlayerListKinds[size_t(at)] : 0;
        c.skateFiles[i] = data(kSkateLists[i]);
    }
    // Read from the buttons, not from PlayersPerTeam; if neither of the first two is checked, the
    // size is 3.
    c.playersPerTeam = IsDlgButtonChecked(dialog, IDC_ONE_ON_ONE) == BST_CHECKED   ? 1
                       : IsDlgButtonChecked(dialog, IDC_TWO_ON_TWO) == BST_CHECKED ? 2
                                                                                   : 3;
    c.rules = SetupRules;
    // This is the overload taking SetupChoices, so the call is not recursive; its result goes to
    // PlayGame, which frees it.
    return BuildGameSettings(c);
}

// Only WM_USER and WM_TIMER go to the shared handler. Painting and socket messages are logged
// here, and WM_DESTROY needs Destroy's own network shutdown.
INT_PTR CALLBACK SingleGameDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        InitDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        Command(dialog, wParam, lParam);
        return TRUE;
    case WM_USER:
    case WM_TIMER:
        MirroredDialogMessage(dialog, message, wParam, lParam, Command);
        return TRUE;
    case WM_NETMESSAGE:
        LogLevelMessage(32, "SingleGame WM_NETMESSAGE\n");
        SetupNetMessage(dialog, lParam);
        LogLevelMessage(32, "SingleGame WM_NETMESSAGE Done\n");
        return TRUE;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        LogMessage("keydown\n");
        if (wParam == VK_F5) {
            LogLevelMessage(0x10000, "VK_F5 DOWN\n");
            // Windows repeats WM_KEYDOWN while a key is held, so one long press can bring this
            // call many times before the key-up.
            VoiceStartRecording(uintptr_t(dialog));
        }
        return TRUE;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        LogMessage("keyup\n");
        if (wParam == VK_F5) {
            LogLevelMessage(0x10000, "VK_F5 UP\n");
            VoiceStopRecording(uintptr_t(dialog));
        }
        return TRUE;
    // Recording reports back through window messages: the device opened, each buffer filled, the
    // device closed. Compression waits for the close, after which no more buffers arrive.
    case MM_WIM_OPEN:
        LogMessage("MM_WIM_OPEN\n");
        VoiceOnOpen();
        return TRUE;
    case MM_WIM_CLOSE:
        LogMessage("MM_WIN_CLOSE\n");
        VoiceCompress();  // starts the sending when it made a message
        return TRUE;
    case MM_WIM_DATA:
        LogMessage("MM_WIM_DATA\n");
        VoiceOnData(uintptr_t(dialog), reinterpret_cast<void*>(lParam));
        return TRUE;
    case WM_MEASUREITEM: {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        // An icon is 16 pixels tall and DrawEntry starts it 1 pixel below the top, so 18 leaves 1
        // pixel under it too.
        if (measure->itemHeight < 18) measure->itemHeight = 18;
        return TRUE;
    }
    case WM_DRAWITEM:
        DrawEntry(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_PAINT: {
        LogLevelMessage(256, "WM_PAINT\n");
        PAINTSTRUCT paint;
        BeginPaint(dialog, &paint);
        EndPaint(dialog, &paint);
        LogLevelMessage(256, "WM_PAINT Done\n");
        return TRUE;
    }
    case WM_DESTROY:
        Destroy(dialog);
        return FALSE;
    }
    return FALSE;
}
