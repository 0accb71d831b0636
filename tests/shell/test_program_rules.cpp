// The game program's window-free decisions: the push-to-talk hook, the
// control type from the settings file, the debug level text, the mouse as
// a steering table index and new players' file names.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/log.h"
#include "shell/game_messages.h"
#include "match/game_object.h"
#include "match/period_rules.h"
#include "match/session.h"
#include "match/ship_state.h"
#include "match/skate_links.h"
#include "shell/menu_ids.h"
#include "shell/voice.h"
#include "shell/program_rules.h"
#include "tests/engine/scratch_dir.h"
#include "tests/match/game_folder.h"
#include "tools/writers/image_writers.h"

namespace {

TEST(RecordKeyHook, TableOfCodesKeysFlagsAndNetworkGame)
{
    // Bit 31 marks a release and bit 30 a key that was already down, as in the flags of a Windows
    // keyboard hook. A first press has both clear, an automatic repeat has bit 30 set, and a
    // release here has both. The row with 0x80000000 shows that bit 31 is enough for a stop, and
    // that any nonzero network value counts as a network game.
    const uint32_t down = 0x003F0001u, repeat = 0x403F0001u, up = 0xC03F0001u;
    struct Case {
        int32_t code;
        uint32_t key, flags;
        uint16_t network;
        HookStep step;
    } cases[] = {
        {-1, RECORD_KEY, down, 1, HOOK_NEXT},         {-5, 'A', up, 0, HOOK_NEXT},
        {0, RECORD_KEY, down, 0, HOOK_NOTHING},       {0, RECORD_KEY, up, 0, HOOK_NOTHING},
        {0, 'A', down, 1, HOOK_NOTHING},              {0, 0x75, down, 1, HOOK_NOTHING},
        {3, RECORD_KEY, down, 1, HOOK_NOTHING},       {0, RECORD_KEY, down, 1, HOOK_START_RECORDING},
        {0, RECORD_KEY, repeat, 1, HOOK_NOTHING},     {0, RECORD_KEY, up, 1, HOOK_STOP_RECORDING},
        {0, RECORD_KEY, 0x80000000u, 7, HOOK_STOP_RECORDING},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordKeyStep(c.code, c.key, c.flags, c.network), c.step)
            << "code " << c.code << " key " << c.key << " flags " << std::hex << c.flags << " network " << c.network;
}

TEST(RecordKeyHook, HeldKeyRecordsOnceAndItsReleaseStops)
{
    ASSERT_NE(OpenDebugLog("hook.log"), nullptr);
    // Static, because the recorder callbacks are plain function pointers and their lambdas cannot
    // capture locals. The reset on the next line keeps a repeated run of the test from adding to
    // old counts.
    static uint32_t started, stopped;
    started = stopped = 0;
    const VoiceRecorderCalls saved = VoiceRecorder;
    VoiceRecorder = {[](uintptr_t w) { started += w == 0x1234; }, [](uintptr_t w) { stopped += w == 0x1234; }};
    // One press, two automatic repeats and the release. The callbacks count a call only when the
    // window value 0x1234 reaches them unchanged.
    for (uint32_t flags : {0x003F0001u, 0x403F0001u, 0x403F0001u, 0xC03F0001u})
        RunRecordKeyStep(RecordKeyStep(0, RECORD_KEY, flags, 1), 0x1234);
    RunRecordKeyStep(RecordKeyStep(0, RECORD_KEY, 0x003F0001u, 0), 0x1234);  // outside a network game
    CloseDebugLog();
    // The global is put back before the checks, since the ASSERT on the log file further down can
    // leave the test early.
    VoiceRecorder = saved;
    EXPECT_EQ(started, 1u);
    EXPECT_EQ(stopped, 1u);
    FILE* f = fopen("hook.log", "r");  // text mode: the log writes line ends of the platform
    ASSERT_NE(f, nullptr);
    char text[256] = {};
    fread(text, 1, sizeof text - 1, f);
    fclose(f);
    // Four lines for one press and release: the repeats and the press outside a network game leave
    // no trace in the log.
    EXPECT_EQ(std::string(text), "Down\nRecord\nUp\nRecord done\n");
}

TEST(ProgramRules, InputTypeFromTheSettingsFile)
{
    // 0, 1 and 2 are kept and the other values tried fall back to 1. The full 32 bits must be
    // judged before narrowing: 0x10002 cut to 16 bits would pass as 2.
    const uint32_t values[] = {0, 1, 2, 3, 7, 0xFFFF, 0x10002, 0xFFFFFFFFu};
    const uint16_t expected[] = {0, 1, 2, 1, 1, 1, 1, 1};
    for (size_t i = 0; i < sizeof values / sizeof values[0]; ++i)
        EXPECT_EQ(InputTypeFromProfile(values[i]), expected[i]) << values[i];
}

TEST(ProgramRules, DebugLevelParse)
{
    // The text is hexadecimal with or without 0x, so "12" is 0x12, and blanks around it are
    // allowed but not inside. Nine digits do not fit 32 bits and are refused. "0" is a valid
    // level, so success has to be told by the return value and not by the mask.
    struct Case {
        const char* text;
        bool ok;
        uint32_t mask;
    } cases[] = {
        {"4100", true, 0x4100},       {"0", true, 0},           {"ffffffff", true, 0xFFFFFFFFu},
        {"0x1F", true, 0x1F},         {"0XaB", true, 0xAB},     {"  12  ", true, 0x12},
        {"\t0x00000001 ", true, 1},   {"", false, 0},           {"   ", false, 0},
        {"0x", false, 0},             {"100000000", false, 0},  {"12g", false, 0},
        {"1 2", false, 0},            {"-1", false, 0},         {"x12", false, 0},
        {"0x0x1", false, 0},
    };
    for (const Case& c : cases) {
        // A marker value, to show that a refused text leaves the caller's mask untouched.
        uint32_t mask = 0xDEADBEEF;
        EXPECT_EQ(ParseDebugLevel(c.text, &mask), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(mask, c.ok ? c.mask : 0xDEADBEEF) << '"' << c.text << '"';
    }
}

TEST(ProgramRules, MouseCoordinatesAreSignedAndClamped)
{
    // The word is read as a signed 16-bit number and clamped to 0 up to count - 1. 0xFFFF is -1
    // and gives 0, while 0x7FFF is 32767 and gives 639 of 640.
    struct Case {
        uint16_t word;
        uint32_t count, index;
    } cases[] = {{0, 640, 0}, {639, 640, 639}, {640, 640, 639}, {0x7FFF, 640, 639}, {0xFFFF, 640, 0},
                 {0x8000, 400, 0}, {200, 400, 200}, {5, 1, 0}};
    for (const Case& c : cases) EXPECT_EQ(MouseTableIndex(c.word, c.count), c.index) << c.word << " of " << c.count;
}

TEST(ProgramRules, NewPlayerFileNames)
{
    ScratchDir dir;
    const std::string folder = dir.File("") ;
    EXPECT_EQ(NewPlayerFileName("Al", folder.c_str()), "Al0.ply");
    ASSERT_TRUE(WriteFileBytes(dir.File("Al0.ply").c_str(), Bytes{'x'}));
    EXPECT_EQ(NewPlayerFileName("Al", folder.c_str()), "Al1.ply");
    ASSERT_TRUE(WriteFileBytes(dir.File("Al1.ply").c_str(), Bytes{'x'}));
    EXPECT_EQ(NewPlayerFileName("Al", folder.c_str()), "Al2.ply");
    EXPECT_EQ(NewPlayerFileName("Alexander", folder.c_str()), "Alex0.ply");
    // The first four characters are kept, then unfit ones become underscores: "a/b\c" is cut to
    // "a/b\" and gives "a_b_". The dot and space inside "A. B" stay, but a dot or space at the end
    // is replaced. An empty name gives an empty file name, which has no number either.
    struct Case {
        const char* name;
        const char* file;
    } cases[] = {
        {"a/b\\c", "a_b_0.ply"}, {"..\\x", "___x0.ply"}, {"C:zz", "C_zz0.ply"}, {"*?<>", "____0.ply"},
        {"|\"x", "__x0.ply"},    {" Bo ", "_Bo_0.ply"},  {"Ed.", "Ed_0.ply"},   {"A. B", "A. B0.ply"},
        {"\x01\x1f", "__0.ply"}, {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(NewPlayerFileName(c.name, folder.c_str()), c.file) << c.name;
}

TEST(ProgramRules, NewPlayerIsWrittenAndReadBack)
{
    GameFolder folder;
    std::filesystem::create_directories("Players/Human");
    const char* human = PlayerFolder(PLAYER_LOCAL_HUMAN);
    const std::string file = NewPlayerFileName("Al", human);
    ASSERT_EQ(file, "Al0.ply");
    PlayerRecord record = {};
    // A leftover value, to show that MakeNewPlayer resets the record it is given.
    record.games = 9;
    ASSERT_TRUE(MakeNewPlayer("Al", file.c_str(), &record));
    EXPECT_EQ(record.games, 0);
    SavePlayerFile(&record);
    // The number moves on because the save put Al0.ply into this folder. "Alan" has its own stem
    // and still starts at 0.
    EXPECT_EQ(NewPlayerFileName("Al", human), "Al1.ply");
    EXPECT_EQ(NewPlayerFileName("Alan", human), "Alan0.ply");
    PlayerRecord back = {};
    ASSERT_NE(LoadPlayerFile("Al0.ply", PLAYER_LOCAL_HUMAN, &back), nullptr);
    EXPECT_STREQ(back.displayName, "Al");
    EXPECT_STREQ(back.fileName, "Al0.ply");
    EXPECT_STREQ(back.team, "Team");
    EXPECT_STREQ(back.face, "Face");
    EXPECT_STREQ(back.skateFile, "Beginner.skt");
    EXPECT_EQ(back.playerKind, PLAYER_LOCAL_HUMAN);
    ASSERT_NE(back.description, nullptr);
    EXPECT_STREQ(back.description, "none");
    EXPECT_EQ(back.year, 0);
    EXPECT_EQ(back.careerGoals, 0);
    // The descriptions are heap memory owned by the caller, one for the loaded record and one for
    // the new one, so both are freed here.
    free(back.description);
    free(record.description);
}

TEST(MenuRules, ButtonPicturesUpAndPressed)
{
    const char* const up[] = {"sing1.bmp", "net1.bmp", "setup1.bmp", "quit1.bmp"};
    const char* const down[] = {"sing2.bmp", "net2.bmp", "setup2.bmp", "quit2.bmp"};
    for (int b = 0; b < MENU_BUTTONS; ++b) {
        EXPECT_EQ(MenuButtonBitmap(b, false), up[b]);
        EXPECT_EQ(MenuButtonBitmap(b, true), down[b]);
    }
    EXPECT_EQ(MenuButtonBitmap(-1, false), "");
    EXPECT_EQ(MenuButtonBitmap(MENU_BUTTONS, true), "");
    EXPECT_STREQ(MenuButtonCaptions[MENU_SINGLE], "&Single Game");
    EXPECT_STREQ(MenuButtonCaptions[MENU_QUIT], "&Quit");
}

// Buttons (notification 0) and accelerators (1); the games wait for a
// registered player, Alt+P and Alt+Z never act.
TEST(MenuRules, CommandsOfButtonsAndAccelerators)
{
    // For notification 0 the button index decides and the id is ignored; for 1 it is the id, with
    // -1 as no button. Notification 2 does nothing even when both say quit. Controls and quit work
    // without a registered player.
    struct Case {
        uint32_t notification, id;
        int button;
        bool registered;
        MenuAction action;
    } cases[] = {
        {0, 0, MENU_SINGLE, true, MENU_OPEN_SINGLE_GAME},      {0, 0, MENU_SINGLE, false, MENU_DO_NOTHING},
        {0, 0, MENU_NETWORK, true, MENU_OPEN_NETWORK_GAME},    {0, 0, MENU_NETWORK, false, MENU_DO_NOTHING},
        {0, 0, MENU_CONTROLS, false, MENU_OPEN_CONTROLS},      {0, 0, MENU_QUIT, false, MENU_DO_QUIT},
        {0, 0, -1, true, MENU_DO_NOTHING},                     {0, IDM_SINGLE_GAME, -1, true, MENU_DO_NOTHING},
        {1, IDM_SINGLE_GAME, -1, true, MENU_OPEN_SINGLE_GAME}, {1, IDM_SINGLE_GAME, -1, false, MENU_DO_NOTHING},
        {1, IDM_NETWORK_GAME, -1, true, MENU_OPEN_NETWORK_GAME}, {1, IDM_NETWORK_GAME, -1, false, MENU_DO_NOTHING},
        {1, IDM_CONTROLS, -1, false, MENU_OPEN_CONTROLS},      {1, IDM_QUIT, -1, false, MENU_DO_QUIT},
        {1, IDM_NO_ACTION, -1, true, MENU_DO_NOTHING},         {1, IDM_NO_ACTION_Z, -1, true, MENU_DO_NOTHING},
        {1, 9999, -1, true, MENU_DO_NOTHING},                  {2, IDM_QUIT, MENU_QUIT, true, MENU_DO_NOTHING},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuCommandAction(c.notification, c.id, c.button, c.registered), c.action)
            << "notification " << c.notification << " id " << c.id << " button " << c.button << " registered "
            << c.registered;
}

TEST(MenuRules, IntroEndsOnceWhicheverComesFirst)
{
    // The caller keeps this flag, and the first ending event sets it, so later events return false
    // and the intro is left once. Notify codes 1 and 4 end it; 2 and 8 leave the flag clear, so
    // the timeout can still end it.
    bool ended = false;
    EXPECT_FALSE(IntroEnds(&ended, INTRO_NOTIFY, 2));  // superseded
    EXPECT_FALSE(IntroEnds(&ended, INTRO_NOTIFY, 8));  // failure
    EXPECT_FALSE(ended);
    EXPECT_TRUE(IntroEnds(&ended, INTRO_NOTIFY, 1));   // successful
    EXPECT_FALSE(IntroEnds(&ended, INTRO_TIMED_OUT, 0));
    EXPECT_FALSE(IntroEnds(&ended, INTRO_NOTIFY, 4));
    for (IntroEvent first : {INTRO_TIMED_OUT, INTRO_FAILED}) {
        bool e = false;
        EXPECT_TRUE(IntroEnds(&e, first, 0));
        EXPECT_FALSE(IntroEnds(&e, INTRO_NOTIFY, 1));
    }
    bool aborted = false;
    EXPECT_TRUE(IntroEnds(&aborted, INTRO_NOTIFY, 4));
    // The timeout is the length plus 5000 ms, with the length capped at 600000 first. Without the
    // cap 0xFFFFFFFF + 5000 would wrap to 4999 in 32 bits.
    EXPECT_EQ(IntroTimeoutMs(3000), 8000u);
    EXPECT_EQ(IntroTimeoutMs(0), 5000u);
    EXPECT_EQ(IntroTimeoutMs(0xFFFFFFFFu), 605000u);
}

// The mouse reaches the local skate only in a match under mouse control;
// positions beyond the window are clamped to the tables.
TEST(MenuRules, MouseSteersOnlyTheLocalSkateInAMatchUnderMouseControl)
{
    // Mouse positions are indexes into these tables and the entries become the ship's input.
    // Position (9, 7) is clamped to the last indexes 3 and 1 and gives 250 and 230; 0xFFF0 and
    // 0x8001 are negative and give the first entries.
    uint16_t xs[4] = {10, 60, 200, 250}, ys[2] = {20, 230};
    ShipState ship = {};
    GameObject skate = {};
    skate.state = &ship;
    // The globals are saved because they will point at locals of this test. No ASSERT stands
    // between here and the restore at the end, so that code is reached.
    uint16_t* const oldX = SteeringTableX;
    uint16_t* const oldY = SteeringTableY;
    const int32_t oldW = SteeringTableWidth, oldH = SteeringTableHeight;
    const uint16_t oldIn = InGame, oldType = InputType;
    GameObject* const oldShip = LocalShip;
    SteeringTableX = xs;
    SteeringTableY = ys;
    SteeringTableWidth = 4;
    SteeringTableHeight = 2;
    LocalShip = &skate;
    InGame = 1;
    InputType = CONTROL_MOUSE;
    struct Case {
        uint16_t x, y;
        uint32_t keys, inputX, inputY;
    } cases[] = {{0, 0, 0x10, 10, 20}, {2, 1, 0, 200, 230}, {9, 7, 1, 250, 230}, {0xFFF0, 0x8001, 0, 10, 20}};
    for (const Case& c : cases) {
        EXPECT_TRUE(SteerLocalShipByMouse(c.x, c.y, c.keys));
        EXPECT_EQ(ship.input.x, c.inputX) << c.x;
        EXPECT_EQ(ship.input.y, c.inputY) << c.y;
        EXPECT_EQ(ship.input.buttons, c.keys);
    }
    // 77 is in neither table, so it survives only if the refused calls write no x input. Each of
    // the three calls breaks one condition while the other two hold.
    ship.input.x = 77;
    InputType = CONTROL_KEYBOARD;
    EXPECT_FALSE(SteerLocalShipByMouse(1, 1, 0));
    InputType = CONTROL_MOUSE;
    InGame = 0;
    EXPECT_FALSE(SteerLocalShipByMouse(1, 1, 0));
    InGame = 1;
    LocalShip = nullptr;
    EXPECT_FALSE(SteerLocalShipByMouse(1, 1, 0));
    EXPECT_EQ(ship.input.x, 77u);
    SteeringTableX = oldX;
    SteeringTableY = oldY;
    SteeringTableWidth = oldW;
    SteeringTableHeight = oldH;
    LocalShip = oldShip;
    InGame = oldIn;
    InputType = oldType;
}

}  // namespace
