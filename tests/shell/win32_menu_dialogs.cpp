// The controls, registration and name dialogs' procedures on real dialogs
// made from templates in memory (with the ids the procedures use), driven
// by the commands their buttons send.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/log.h"
#include "match/player_file.h"
#include "match/skate_links.h"
#include "shell/menu_dialogs.h"
#include "shell/menu_ids.h"
#include "shell/program_rules.h"
#include "shell/settings.h"
#include "tests/match/game_folder.h"

namespace {

// A dialog template: header, then each control, DWORD aligned.
class Template {
public:
    // Writes the fixed header in the order Windows reads it. The control count goes in first, so
    // it must equal the number of Control calls that follow: with 6 given and 5 added, Windows
    // would read past the last control.
    explicit Template(int controls)
    {
        // WS_VISIBLE shows the dialog on creation, which the IsWindowVisible checks below rely on.
        // DS_SETFONT makes the point size and face name at the end of the header compulsory.
        Put32(WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_SETFONT);
        Put32(0);
        Put16(uint16_t(controls));
        Put16(10), Put16(10), Put16(200), Put16(150);
        Put16(0), Put16(0), Text("Test");  // no menu, standard class, caption
        Put16(8), Text("MS Shell Dlg");
    }
    // Appends one control, padded first to a multiple of 4 bytes as Windows requires. Controls
    // stack 12 units apart, so the third one gets y = 5 + 12 * 2 = 29.
    void Control(uint16_t classAtom, uint16_t id, DWORD style, const char* text = "")
    {
        while (bytes_.size() % 4) bytes_.push_back(0);
        Put32(style | WS_CHILD | WS_VISIBLE);
        Put32(0);
        Put16(5), Put16(uint16_t(5 + 12 * count_++)), Put16(100), Put16(10);
        Put16(id);
        // 0xFFFF says that a class number follows instead of a class name string.
        Put16(0xFFFF), Put16(classAtom);
        Text(text);
        Put16(0);
    }
    // The pointer is into the vector, so another Control call or the end of the Template makes it
    // invalid.
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(bytes_.data()); }

private:
    void Put16(uint16_t v) { bytes_.push_back(uint8_t(v)), bytes_.push_back(uint8_t(v >> 8)); }
    void Put32(uint32_t v) { Put16(uint16_t(v)), Put16(uint16_t(v >> 16)); }
    // Template strings are UTF-16. Widening each byte is right for the plain ASCII captions used
    // here, not for text in other code pages.
    void Text(const char* s)
    {
        for (; *s; ++s) Put16(uint8_t(*s));
        Put16(0);
    }
    std::vector<uint8_t> bytes_;
    int count_ = 0;
};

// The numbers Windows reserves for its standard control classes in a dialog template.
enum : uint16_t { BUTTON = 0x80, EDIT = 0x81, STATIC = 0x82, LISTBOX = 0x83 };

// Makes a modeless dialog, so control comes back to the test once WM_INITDIALOG has run and no
// message loop is needed. The caller must destroy the window even after a button has ended the
// dialog.
HWND Open(const Template& t, DLGPROC proc, LPARAM parameter)
{
    HWND dialog = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), t.Get(), nullptr, proc, parameter);
    EXPECT_NE(dialog, nullptr);
    return dialog;
}

// Sends instead of posting: the procedure has finished with the click when this returns, so the
// tests can check results on the next line.
void Command(HWND dialog, int id)
{
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(dialog, id)));
}

std::string Text(HWND dialog, int id)
{
    char text[128] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

Template ControlsTemplate()
{
    Template t(6);
    t.Control(BUTTON, IDOK, BS_DEFPUSHBUTTON, "OK");
    t.Control(BUTTON, IDCANCEL, BS_PUSHBUTTON, "Cancel");
    t.Control(BUTTON, IDC_JOYSTICK, BS_AUTORADIOBUTTON | WS_GROUP, "&Joystick");
    t.Control(BUTTON, IDC_MOUSE, BS_AUTORADIOBUTTON, "&Mouse");
    t.Control(BUTTON, IDC_KEYBOARD, BS_AUTORADIOBUTTON, "&Keyboard");
    t.Control(EDIT, IDC_DEBUG_LEVEL, WS_BORDER | ES_AUTOHSCROLL | WS_GROUP);
    return t;
}

TEST(Win32MenuDialogs, ControlsShowAndSetTypeAndDebugLevel)
{
    char saved[32] = {};
    // False when the key is missing or its value is empty. The last line of the test then passes
    // null, which removes the key again.
    const bool had = GetPrivateProfileStringA(SETTINGS_SECTION, SETTINGS_KEY, "", saved, sizeof saved, SETTINGS_FILE) > 0;
    const uint16_t type = InputType;
    const uint32_t level = GetDebugLevel();
    Template t = ControlsTemplate();
    struct Case {
        // Type 5 matches no button, so none may be checked. The loop counts up from IDC_JOYSTICK,
        // so the three button ids must be consecutive and in this order.
        uint16_t type;
        const char* checked;  // 3 states shown
    } shown[] = {{0, "100"}, {1, "010"}, {2, "001"}, {5, "000"}};
    for (const Case& c : shown) {
        InputType = c.type;
        // The level is shown in hexadecimal, without a prefix: 0x4a reads "4a".
        SetDebugLevel(0x4a);
        HWND d = Open(t, ControlsDialogProc, 0);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(IsDlgButtonChecked(d, IDC_JOYSTICK + i), UINT(c.checked[i] - '0')) << c.type;
        EXPECT_EQ(Text(d, IDC_DEBUG_LEVEL), "4a");
        DestroyWindow(d);
    }

    // Each case starts from type 1 and level 0x77. Blanks and a 0x prefix are accepted, so " 0x1F
    // " gives 0x1F. Text that is no hex number, is empty or has nine digits, too many for 32 bits,
    // leaves 0x77 in place. With no button checked the type becomes 2.
    struct Ok {
        int check;
        const char* text;
        uint16_t type;
        uint32_t level;
    } oks[] = {{IDC_KEYBOARD, "4100", 2, 0x4100}, {IDC_JOYSTICK, " 0x1F ", 0, 0x1F}, {IDC_MOUSE, "zz", 1, 0x77},
               {0, "123456789", 2, 0x77}, {IDC_MOUSE, "", 1, 0x77}};
    for (const Ok& o : oks) {
        InputType = 1;
        SetDebugLevel(0x77);
        HWND d = Open(t, ControlsDialogProc, 0);
        // Sets every button explicitly, because opening with type 1 has already checked the mouse
        // and CheckDlgButton does not clear the others in a group.
        for (int i = 0; i < 3; ++i) CheckDlgButton(d, IDC_JOYSTICK + i, o.check == IDC_JOYSTICK + i ? BST_CHECKED : BST_UNCHECKED);
        SetDlgItemTextA(d, IDC_DEBUG_LEVEL, o.text);
        Command(d, IDOK);
        EXPECT_EQ(InputType, o.type) << o.text;
        EXPECT_EQ(GetDebugLevel(), o.level) << o.text;
        EXPECT_EQ(ReadInputType(), o.type) << "saved";
        DestroyWindow(d);
    }
    // Cancel changes nothing.
    InputType = 1;
    SetDebugLevel(5);
    HWND d = Open(t, ControlsDialogProc, 0);
    CheckDlgButton(d, IDC_MOUSE, BST_UNCHECKED);
    CheckDlgButton(d, IDC_KEYBOARD, BST_CHECKED);
    SetDlgItemTextA(d, IDC_DEBUG_LEVEL, "99");
    Command(d, IDCANCEL);
    EXPECT_EQ(InputType, 1);
    EXPECT_EQ(GetDebugLevel(), 5u);
    DestroyWindow(d);

    // Puts back the program's state and the settings entry. The checks above are all EXPECTs, so a
    // failed one still gets here.
    InputType = type;
    SetDebugLevel(level);
    WritePrivateProfileStringA(SETTINGS_SECTION, SETTINGS_KEY, had ? saved : nullptr, SETTINGS_FILE);
}

Template RegisterTemplate()
{
    Template t(4);
    t.Control(STATIC, 0xFFFF, SS_LEFT, "Please register as a player:");
    t.Control(LISTBOX, IDC_PLAYER_LIST, LBS_SORT | LBS_NOTIFY | WS_BORDER | WS_VSCROLL);
    t.Control(BUTTON, IDOK, BS_DEFPUSHBUTTON, "OK");
    t.Control(BUTTON, IDCANCEL, BS_PUSHBUTTON, "&Quit");
    return t;
}

// Writes a player with 4 goals, a value the registration test looks for to prove that the record
// came from the file. The description belongs to the record and is freed once saved.
void SavePlayer(const char* name, const char* file)
{
    PlayerRecord r = {};
    ASSERT_TRUE(MakeNewPlayer(name, file, &r));
    r.goals = 4;
    SavePlayerFile(&r);
    free(r.description);
}

TEST(Win32MenuDialogs, RegistrationListsHumanPlayersAndReadsTheChosenOne)
{
    GameFolder folder;
    std::filesystem::create_directories("Players/Human/Sub");
    SavePlayer("Zed", "Zed0.ply");
    SavePlayer("Anna", "Anna0.ply");
    // A name of 70 characters is over what the list accepts, so this player must be left out.
    std::string long_name(70, 'x');
    FILE* f = fopen("Players/Human/long.ply", "wb");
    fprintf(f, "long.ply\n%s\n", long_name.c_str());
    fclose(f);
    f = fopen("Players/Human/empty.ply", "wb");
    fclose(f);

    Template t = RegisterTemplate();
    PlayerRecord record = {};
    HWND d = Open(t, RegisterDialogProc, LPARAM(&record));
    HWND list = GetDlgItem(d, IDC_PLAYER_LIST);
    // An ASSERT, because the lines below read entries 0 and 1. LBS_SORT puts Anna first although
    // Zed was saved first.
    ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 2) << "no folder, no name too long, no empty file";
    char text[64];
    SendMessageA(list, LB_GETTEXT, 0, LPARAM(text));
    EXPECT_STREQ(text, "Anna");
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
    // The visible text is the player's name, while the item data holds the file name that OK uses
    // to read the record.
    EXPECT_STREQ(ListSelectedData(list), "Anna0.ply");
    SendMessageA(list, LB_SETCURSEL, 1, 0);
    Command(d, IDOK);
    EXPECT_STREQ(record.displayName, "Zed");
    EXPECT_EQ(record.goals, 4);
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0) << "item data freed when the dialog ends";
    DestroyWindow(d);
    // Reading the player allocated the description, and it passes to the caller with the record.
    free(record.description);

    // Quit ends without reading.
    PlayerRecord untouched = {};
    d = Open(t, RegisterDialogProc, LPARAM(&untouched));
    Command(d, IDCANCEL);
    EXPECT_EQ(untouched.displayName[0], 0);
    DestroyWindow(d);
}

TEST(Win32MenuDialogs, EmptyFolderShowsAnEmptyListAndOkStays)
{
    GameFolder folder;
    std::filesystem::create_directories("Players/Human");
    Template t = RegisterTemplate();
    PlayerRecord record = {};
    HWND d = Open(t, RegisterDialogProc, LPARAM(&record));
    HWND list = GetDlgItem(d, IDC_PLAYER_LIST);
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);
    // With no entry there is no selection, so the lookup gives null and OK has no file to read.
    EXPECT_EQ(ListSelectedData(list), nullptr);
    Command(d, IDOK);
    EXPECT_TRUE(IsWindowVisible(d)) << "OK with nothing to read keeps the dialog";
    DestroyWindow(d);
}

TEST(Win32MenuDialogs, NameEntryKeepsTheDialogOnAnEmptyName)
{
    Template t(2);
    t.Control(EDIT, IDC_NAME, WS_BORDER | ES_AUTOHSCROLL);
    t.Control(BUTTON, IDOK, BS_DEFPUSHBUTTON, "OK");
    // The buffer works both ways: its text fills the edit box on opening, and OK copies the typed
    // text back.
    char name[PLAYER_NAME_BYTES] = "Bo";
    HWND d = Open(t, NameDialogProc, LPARAM(name));
    EXPECT_EQ(Text(d, IDC_NAME), "Bo");
    SetDlgItemTextA(d, IDC_NAME, "");
    Command(d, IDOK);
    EXPECT_TRUE(IsWindowVisible(d));
    // The empty text is copied into the buffer even though the dialog refuses to close on it.
    EXPECT_STREQ(name, "");
    std::string longName(80, 'q');
    SetDlgItemTextA(d, IDC_NAME, longName.c_str());
    Command(d, IDOK);
    // Of the 80 characters typed 62 are kept, and the same dialog that refused the empty name now
    // closes.
    EXPECT_EQ(strlen(name), 62u);
    EXPECT_FALSE(IsWindowVisible(d));
    DestroyWindow(d);
}

}  // namespace
