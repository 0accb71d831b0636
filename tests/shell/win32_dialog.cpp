// Dialog messages replayed into a real dialog: 1025 selects the item and
// the dialog handles the selection change once without sending it back;
// 1026 checks, 1027 sets a text cut at 19 characters.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "shell/game_messages.h"
#include "shell/net_message.h"
#include "shell/net_roster.h"
#include "shell/program_links.h"
#include "shell/udp_transport.h"

namespace {

enum { COMBO = 1001, CHECK = 1002, EDIT = 1003 };

int selectionChanges = 0;
int checkChanges = 0;
int datagrams = 0;

int32_t CountDatagram(const NetAddress*, const uint8_t* bytes, uint32_t)
{
    if (bytes[0] != NET_RESEND) ++datagrams;
    return 0;
}

// What the dialog does with a command, its own or a peer's: mirror it to
// the peers (nothing goes out while MirroredCommand is set) and count it.
void Command(HWND dialog, WORD id, WORD code)
{
    if (id == COMBO && code == CBN_SELCHANGE) {
        ++selectionChanges;
        SendDialogMessage(COMBO, 1025, uint32_t(SendDlgItemMessageA(dialog, COMBO, CB_GETCURSEL, 0, 0)), 0);
    }
    if (id == CHECK) {
        ++checkChanges;
        SendDialogMessage(CHECK, 1026, uint32_t(SendDlgItemMessageA(dialog, CHECK, BM_GETCHECK, 0, 0)), 0);
    }
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM w, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        for (const char* item : {"One", "Two", "Three"})
            SendDlgItemMessageA(dialog, COMBO, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        return TRUE;
    case WM_COMMAND: Command(dialog, LOWORD(w), HIWORD(w)); return TRUE;
    case WM_USER:
        MirroredCommand = 1;
        Command(dialog, LOWORD(w), HIWORD(w));
        MirroredCommand = 0;
        return TRUE;
    }
    return FALSE;
}

// A dialog template in memory: a drop-down list, a check box and an edit.
std::vector<WORD> Template()
{
    std::vector<WORD> t;
    auto align = [&] {
        if (t.size() % 2) t.push_back(0);
    };
    auto dword = [&](DWORD v) {
        t.push_back(WORD(v));
        t.push_back(WORD(v >> 16));
    };
    dword(WS_POPUP | DS_MODALFRAME);
    dword(0);
    t.push_back(3);  // items
    t.insert(t.end(), {0, 0, 200, 100});
    t.insert(t.end(), {0, 0, 0});  // no menu, default class, no title
    struct Item {
        DWORD style;
        WORD id;
        WORD atom;
    } items[] = {
        {WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, COMBO, 0x0085},
        {WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CHECK, 0x0080},
        {WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, EDIT, 0x0081},
    };
    int y = 5;
    for (const Item& i : items) {
        align();
        dword(i.style);
        dword(0);
        t.insert(t.end(), {5, WORD(y), 150, 60, i.id});
        t.insert(t.end(), {0xFFFF, i.atom, 0, 0});  // class, empty title, no data
        y += 20;
    }
    return t;
}

struct MirroredDialog : ::testing::Test {
    HWND dialog = nullptr;
    DatagramSender saved = nullptr;
    std::vector<WORD> bytes;
    void SetUp() override
    {
        bytes = Template();
        dialog = CreateDialogIndirectParamA(GetModuleHandleA(nullptr),
                                            reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), nullptr, DialogProc, 0);
        ASSERT_NE(dialog, nullptr);
        saved = UdpSendDatagram;
        UdpSendDatagram = CountDatagram;
        UdpSocket = 5;  // datagrams go to the counter
        ASSERT_EQ(StartResendList(), 1);
        InitNetPlayers();
        AddNetworkPlayer(0);
        AddNetworkPlayer(0x0200000A);
        NetworkGame = 1;
        MirroredCommand = 0;
        ClearSetupDuplicateTables();
        selectionChanges = checkChanges = datagrams = 0;
    }
    void TearDown() override
    {
        DestroyWindow(dialog);
        FreeResendList();
        FreeNetPlayers();
        UdpSendDatagram = saved;
        UdpSocket = UDP_SOCKET_CLOSED;
        NetworkGame = 0;
    }
    void Pump()
    {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (!IsDialogMessageA(dialog, &m)) DispatchMessageA(&m);
        }
    }
    void Replay(uint32_t control, uint32_t action, uint32_t wParam, uint32_t lParam, const char* text, uint16_t seq)
    {
        uint8_t b[64];
        uint32_t n = BuildDialogMessage(control, action, wParam, lParam, text, b);
        StampNetMessageSeq(b, seq);
        HandleSetupMessage(dialog, b, n, 0x0200000A);
        Pump();
    }
};

TEST_F(MirroredDialog, SelectionIsHandledOnceAndNotSentBack)
{
    Replay(COMBO, 1025, 2, 0, nullptr, 1);
    EXPECT_EQ(SendDlgItemMessageA(dialog, COMBO, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(selectionChanges, 1);
    EXPECT_EQ(datagrams, 0) << "nothing sent back";
    // Its resend is filtered; an index beyond the items is dropped.
    Replay(COMBO, 1025, 2, 0, nullptr, 1);
    Replay(COMBO, 1025, 3, 0, nullptr, 2);
    EXPECT_EQ(SendDlgItemMessageA(dialog, COMBO, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(selectionChanges, 1);
    // The user's own change is mirrored to the peer.
    SendDlgItemMessageA(dialog, COMBO, CB_SETCURSEL, 0, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(COMBO, CBN_SELCHANGE), 0);
    EXPECT_EQ(selectionChanges, 2);
    EXPECT_EQ(datagrams, 1);
}

TEST_F(MirroredDialog, CheckAndText)
{
    Replay(CHECK, 1026, BST_CHECKED, 0, nullptr, 5);
    EXPECT_EQ(SendDlgItemMessageA(dialog, CHECK, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(checkChanges, 1);
    Replay(EDIT, 1027, 0, 0, "A text of more than nineteen", 6);
    char text[64] = {};
    GetDlgItemTextA(dialog, EDIT, text, sizeof text);
    EXPECT_STREQ(text, "A text of more than");
    EXPECT_EQ(strlen(text), 19u);
    // A window message chosen by a peer is not passed on.
    Replay(EDIT, WM_CLOSE, 0, 0, nullptr, 7);
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_EQ(datagrams, 0);
}

}  // namespace
