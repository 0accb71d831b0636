/*
 * Turns raw input of the game program into decisions and small values: key hook arguments become a
 * HookStep, menu notifications a MenuAction, typed text a mask and mouse words steering table
 * entries. For the record key, deciding and acting are separate, so RecordKeyStep classifies a
 * call and RunRecordKeyStep drives VoiceRecorder with the answer. SteerLocalShipByMouse reads the
 * match globals and writes into the local ship's state, NewPlayerFileName probes the disk, and
 * MakeNewPlayer replaces heap memory that the record owns.
 */
#include "shell/program_rules.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/log.h"
#include "match/game_object.h"
#include "match/game_path.h"
#include "match/period_rules.h"
#include "match/ship_state.h"
#include "match/skate_links.h"
#include "shell/menu_ids.h"
#include "shell/voice.h"

HookStep RecordKeyStep(int32_t code, uint32_t key, uint32_t flags, uint16_t networkGame)
{
    if (code < 0) return HOOK_NEXT;
    if (!networkGame || code != HOOK_ACTION || key != RECORD_KEY) return HOOK_NOTHING;
    // Windows sets bit 31 of the flags on a release and bit 30 when the key was already down. A
    // release carries both, so bit 31 is tested first; otherwise 0xC0000000 would pass for a
    // repeat and recording would go on.
    if (flags & 0x80000000u) return HOOK_STOP_RECORDING;
    if (flags & 0x40000000u) return HOOK_NOTHING;
    return HOOK_START_RECORDING;
}

void RunRecordKeyStep(HookStep step, uintptr_t window)
{
    if (step == HOOK_START_RECORDING) {
        LogMessage("Down\n");
        VoiceRecorder.start(window);
        LogMessage("Record\n");
    } else if (step == HOOK_STOP_RECORDING) {
        LogMessage("Up\n");
        VoiceRecorder.stop(window);
        LogMessage("Record done\n");
    }
}

uint16_t InputTypeFromProfile(uint32_t value)
{
    return value <= CONTROL_KEYBOARD ? uint16_t(value) : uint16_t(CONTROL_MOUSE);
}

static bool Blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

static int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ParseDebugLevel(const char* text, uint32_t* mask)
{
    const char* p = text;
    while (Blank(*p)) ++p;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
    uint32_t value = 0;
    int digits = 0;
    for (int d; (d = HexDigit(*p)) >= 0; ++p, ++digits) {
        // A ninth digit is refused before the shift could push the top four bits out; leading
        // zeros count as digits too.
        if (digits == 8) return false;
        value = (value << 4) | uint32_t(d);
    }
    while (Blank(*p)) ++p;
    // " 0x1F " gives 31, while "0x" alone fails for want of digits and "1F 2" fails at the 2.
    if (digits == 0 || *p) return false;
    *mask = value;
    return true;
}

uint32_t MouseTableIndex(uint16_t word, uint32_t count)
{
    const int32_t v = int16_t(word);
    // The word 0xFFFB reads as -5 and gives 0; with 640 entries, 700 gives 639.
    if (v < 0) return 0;
    return uint32_t(v) < count ? uint32_t(v) : count - 1;
}

std::string NewPlayerFileName(const char* name, const char* folder)
{
    std::string part(name, strnlen(name, 4));
    if (part.empty()) return std::string();
    // The cast keeps bytes above 127 from counting as negative, so accented letters stay.
    for (char& c : part)
        if (uint8_t(c) < 32 || strchr("\\/:*?\"<>|", c)) c = '_';
    for (size_t i = 0; i < part.size() && (part[i] == ' ' || part[i] == '.'); ++i) part[i] = '_';
    // Runs inward from the end and stops at the first other character: "Al. Smith" is cut to "Al.
    // " and becomes "Al__", so the first file name tried is "Al__0.ply".
    for (size_t i = part.size(); i-- > 0 && (part[i] == ' ' || part[i] == '.');) part[i] = '_';
    for (int k = 0; k < 10000; ++k) {
        char number[16];
        snprintf(number, sizeof number, "%d.ply", k);
        std::string file = part + number;
        // Opening for reading is the test for a taken name. Nothing is created, so a second call
        // before the file is written gives the same name.
        FILE* f = OpenGamePath((std::string(folder) + file).c_str(), "rb");
        if (!f) return file;
        fclose(f);
    }
    return std::string();
}

static void CopyName(char (&to)[PLAYER_NAME_BYTES], const char* from)
{
    snprintf(to, sizeof to, "%s", from);
}

bool MakeNewPlayer(const char* name, const char* fileName, PlayerRecord* record)
{
    // The old description must be null or from malloc, and is freed before memset wipes the
    // pointer. Neither name may point into the record, which is cleared before they are copied.
    free(record->description);
    memset(record, 0, sizeof *record);
    CopyName(record->displayName, name);
    CopyName(record->fileName, fileName);
    CopyName(record->team, "Team");
    CopyName(record->face, "Face");
    CopyName(record->skateFile, "Beginner.skt");
    record->playerKind = PLAYER_LOCAL_HUMAN;
    static const char none[] = "none";
    record->description = static_cast<char*>(malloc(sizeof none));
    if (!record->description) return false;
    memcpy(record->description, none, sizeof none);
    record->descLength = int32_t(sizeof none - 1);
    return true;
}

bool SteerLocalShipByMouse(uint16_t x, uint16_t y, uint32_t keys)
{
    if (!InGame || InputType != CONTROL_MOUSE || !LocalShip || !LocalShip->state) return false;
    if (!SteeringTableX || !SteeringTableY || SteeringTableWidth < 1 || SteeringTableHeight < 1) return false;
    auto* ship = static_cast<ShipState*>(LocalShip->state);
    const int16_t sx = int16_t(SteeringTableX[MouseTableIndex(x, uint32_t(SteeringTableWidth))]);
    const int16_t sy = int16_t(SteeringTableY[MouseTableIndex(y, uint32_t(SteeringTableHeight))]);
    // Widening through int32_t keeps the sign: the entry 0xFFF0 is -16 and is stored as
    // 0xFFFFFFF0.
    ship->input.x = uint32_t(int32_t(sx));
    ship->input.y = uint32_t(int32_t(sy));
    ship->input.buttons = keys;
    return true;
}

const char* const MenuButtonCaptions[MENU_BUTTONS] = {"&Single Game", "&Network Game", "&Controls Setup", "&Quit"};

std::string MenuButtonBitmap(int button, bool pressed)
{
    static const char* const stems[MENU_BUTTONS] = {"sing", "net", "setup", "quit"};
    if (button < 0 || button >= MENU_BUTTONS) return std::string();
    return std::string(stems[button]) + (pressed ? "2.bmp" : "1.bmp");
}

MenuAction MenuCommandAction(uint32_t notification, uint32_t id, int button, bool registered)
{
    MenuAction action = MENU_DO_NOTHING;
    if (notification == 0) {
        static const MenuAction byButton[MENU_BUTTONS] = {MENU_OPEN_SINGLE_GAME, MENU_OPEN_NETWORK_GAME,
                                                          MENU_OPEN_CONTROLS, MENU_DO_QUIT};
        if (button >= 0 && button < MENU_BUTTONS) action = byButton[button];
    } else if (notification == 1) {
        switch (id) {
        case IDM_SINGLE_GAME: action = MENU_OPEN_SINGLE_GAME; break;
        case IDM_NETWORK_GAME: action = MENU_OPEN_NETWORK_GAME; break;
        case IDM_CONTROLS: action = MENU_OPEN_CONTROLS; break;
        case IDM_QUIT: action = MENU_DO_QUIT; break;
        default: break;  // IDM_NO_ACTION and IDM_NO_ACTION_Z
        }
    }
    // Tested after both branches, so button and accelerator obey the same rule.
    if ((action == MENU_OPEN_SINGLE_GAME || action == MENU_OPEN_NETWORK_GAME) && !registered) return MENU_DO_NOTHING;
    return action;
}

bool IntroEnds(bool* ended, IntroEvent event, uint32_t notifyResult)
{
    if (*ended) return false;
    // A refused notify leaves ended false, so the timer can still end the intro.
    if (event == INTRO_NOTIFY && notifyResult != 1 && notifyResult != 4) return false;
    *ended = true;
    return true;
}

uint32_t IntroTimeoutMs(uint32_t videoMs)
{
    const uint32_t longest = 10u * 60u * 1000u;  // a broken length must not hold the menu back for long
    // Capping before the addition prevents wrap-around: 0xFFFFFFFF gives 605000 ms, not 4999.
    return (videoMs < longest ? videoMs : longest) + 5000u;
}
