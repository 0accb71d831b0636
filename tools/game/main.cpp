// zxgame [key=value ...]: one single game in the working folder's data set,
// standing in for the program's main window until the game program exists.
// It makes the main window (keys to the in-game keyboard while a period runs,
// the mouse through the steering tables, the application's activation into
// AppActive), loads the game sounds, builds the game's settings from its
// arguments and plays the game with NewGame.
//   field=ice.fld size=1..3 clock=1..3 half=MIN overtime=MIN input=0..2
//   side=home|away debug=MASK (hex with 0x) speed=N (match clock x N)
// The local player is "Player1.ply"; computer players take the other slots.
// Exit codes: 0 played, 1 the game could not be set up (once its status
// window is closed), 2 bad arguments.
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/log.h"
#include "match/game_edges.h"
#include "match/game_object.h"
#include "match/game_session.h"
#include "match/game_sounds.h"
#include "match/keyboard.h"
#include "match/period.h"
#include "match/ship_state.h"
#include "match/skate_links.h"
#include "shell/program_links.h"

namespace {

const char* const kComputerPlayers[5] = {"Rookie.ply", "Blocker.ply", "Sniper.ply", "Dasher.ply", "Veteran.ply"};
const char* const kSkates[6] = {"Beginner.skt", "Tank.skt", "Racer.skt", "Racer.skt", "Glider.skt", "Tank.skt"};
const char kLocalPlayer[] = "Player1.ply";

uint32_t ClockSpeed = 1;
uint32_t ClockBase = 0;
// Players per team of the game: the in-game keyboard orders the local
// team's computer teammates.
uint32_t TeamSize = 1;

// The match clock, sped up for quick games: it runs speed times as fast as
// the system's millisecond clock from the program's start.
uint32_t SpedClock() { return ClockBase + (timeGetTime() - ClockBase) * ClockSpeed; }

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ACTIVATEAPP:
        AppActive = wParam ? 1 : 0;
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (InGame)
            KeyDown(static_cast<uint32_t>(wParam), static_cast<uint32_t>(wParam), TeamSize == 2 ? 1 : 0,
                    TeamSize == 3 ? 1 : 0);
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (InGame) KeyUp(static_cast<uint32_t>(wParam));
        return 0;
    case WM_MOUSEMOVE:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        if (InGame && InputType == 1 && LocalShip && LocalShip->state) {
            // Client coordinates are signed words; the lookups clamp them.
            ShipState* ship = static_cast<ShipState*>(LocalShip->state);
            const int32_t x = static_cast<int16_t>(LOWORD(lParam));
            const int32_t y = static_cast<int16_t>(HIWORD(lParam));
            ship->input.x = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(SteeringX(x))));
            ship->input.y = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(SteeringY(y))));
            ship->input.buttons = static_cast<uint32_t>(wParam);
        }
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

HWND MakeMainWindow(HINSTANCE instance)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = MainWindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "WinZintrix";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "WinZintrix", "WinZintrix", WS_POPUP | WS_VISIBLE, 0, 0, 640, 400, nullptr, nullptr,
                           instance, nullptr);
}

struct Options {
    char field[64] = "ice.fld";
    uint32_t size = 1, clock = 1, half = 3, overtime = 3, input = 1, speed = 1, debug = 0;
    bool away = false;
};

bool ParseNumber(const char* text, uint32_t low, uint32_t high, uint32_t* out)
{
    char* end = nullptr;
    const unsigned long value = strtoul(text, &end, 0);
    if (!*text || *end || value < low || value > high) return false;
    *out = static_cast<uint32_t>(value);
    return true;
}

bool ParseOptions(char* line, Options* o)
{
    for (char* word = strtok(line, " \t"); word; word = strtok(nullptr, " \t")) {
        char* eq = strchr(word, '=');
        if (!eq) return false;
        *eq = '\0';
        const char* key = word;
        const char* value = eq + 1;
        bool ok = true;
        if (!strcmp(key, "field")) {
            ok = strlen(value) < sizeof o->field;
            if (ok) strcpy(o->field, value);
        } else if (!strcmp(key, "size")) {
            ok = ParseNumber(value, 1, 3, &o->size);
        } else if (!strcmp(key, "clock")) {
            ok = ParseNumber(value, 1, 3, &o->clock);
        } else if (!strcmp(key, "half")) {
            ok = ParseNumber(value, 0, 32767, &o->half);
        } else if (!strcmp(key, "overtime")) {
            ok = ParseNumber(value, 0, 32767, &o->overtime);
        } else if (!strcmp(key, "input")) {
            ok = ParseNumber(value, 0, 2, &o->input);
        } else if (!strcmp(key, "speed")) {
            ok = ParseNumber(value, 1, 100, &o->speed);
        } else if (!strcmp(key, "debug")) {
            ok = ParseNumber(value, 0, 0xFFFFFFFFu, &o->debug);
        } else if (!strcmp(key, "side")) {
            ok = !strcmp(value, "home") || !strcmp(value, "away");
            o->away = !strcmp(value, "away");
        } else {
            ok = false;
        }
        if (!ok) return false;
    }
    return true;
}

void Name(char* field, const char* text) { snprintf(field, 64, "%s", text); }

// Home is team 2 (slots 0-2), away team 1 (slots 3-5); the local player
// takes the first slot of its side, computer players the rest.
void BuildSettings(const Options& o, GameSettings* s)
{
    memset(s, 0, sizeof *s);
    Name(s->fieldFile, o.field);
    Name(s->homeTeamName, "Blue Comets");
    Name(s->awayTeamName, "Red Giants");
    const int localSlot = o.away ? 3 : 0;
    int computer = 0;
    for (int slot = 0; slot < 6; ++slot) {
        if (slot == localSlot) {
            Name(s->playerFiles[slot], kLocalPlayer);
            s->playerKinds[slot] = PLAYER_LOCAL_HUMAN;
        } else {
            Name(s->playerFiles[slot], kComputerPlayers[computer++]);
            s->playerKinds[slot] = PLAYER_COMPUTER;
        }
        Name(s->skateFiles[slot], kSkates[slot]);
    }
    s->playersPerTeam = static_cast<uint16_t>(o.size);
    s->rules = DefaultRules;
    s->rules.clockType = o.clock;
    s->rules.halfLength = o.half;
    s->rules.overtimeLength = o.overtime;
}

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) return;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR cmdLine, int)
{
    OpenDebugLog("zintrix.log");
    static char line[1024];
    snprintf(line, sizeof line, "%s", cmdLine ? cmdLine : "");
    Options options;
    if (!ParseOptions(line, &options)) {
        LogMessage("zxgame: bad arguments\n");
        CloseDebugLog();
        return 2;
    }
    SetDebugLevel(options.debug);
    ClockSpeed = options.speed;
    ClockBase = timeGetTime();
    MatchClock = SpedClock;
    InputType = static_cast<uint16_t>(options.input);
    LogMessage("zxgame: field %s, %u a side, clock %u, %u/%u minutes, input %u, %s, speed x%u\n", options.field,
               options.size, options.clock, options.half, options.overtime, options.input,
               options.away ? "away" : "home", options.speed);

    AppInstance = instance;
    HWND window = MakeMainWindow(instance);
    if (!window) {
        LogMessage("zxgame: no main window\n");
        CloseDebugLog();
        return 1;
    }
    MainWindow = window;
    AppActive = 1;
    Pump();
    SoundOn = LoadGameSounds(window);
    if (!SoundOn) LogMessage("zxgame: no sound\n");
    // The local player as the registration would have chosen it: the
    // line-up finds the local skate's slot by this file name.
    Name(LocalPlayerRecord.fileName, kLocalPlayer);

    GameSettings* settings = static_cast<GameSettings*>(calloc(1, sizeof(GameSettings)));
    if (!settings) {
        LogMessage("zxgame: out of memory\n");
        FreeGameSounds();
        DestroyWindow(window);
        CloseDebugLog();
        return 1;
    }
    BuildSettings(options, settings);
    TeamSize = options.size;
    const uint32_t played = NewGame(instance, window, settings);
    int result = 0;
    if (!played) {
        // The status window stays until its Cancel closes it.
        LogMessage("zxgame: the game could not be set up\n");
        MSG msg;
        while (StatusWindow && GetMessageA(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        result = 1;
    } else {
        LogMessage("zxgame: final %d-%d\n", static_cast<int>(settings->finalScores.home), static_cast<int>(settings->finalScores.away));
    }
    free(settings);
    FreeGameSounds();
    DestroyWindow(window);
    Pump();
    LogMessage("zxgame: done\n");
    CloseDebugLog();
    return result;
}
