/*
 * Stands in for the outside edges of a game session, so that a test can run it without a screen, a
 * timer or a player. Plain function pointers carry no context, so the static replacements find
 * their script and their recorded results through the one current pointer. The constructor keeps
 * the pointers it replaces and the destructor restores them, which means scripts must not overlap
 * in time. Scores and game state are written to the same globals the session uses.
 */
#include "tests/match/session_script.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "match/hud.h"
#include "match/player_file.h"
#include "match/session.h"
#include "match/skate_links.h"

SessionScript* SessionScript::current = nullptr;

GameSettings GameOfClock(uint32_t clockType, uint32_t half, uint32_t overtime)
{
    GameSettings s;
    memset(&s, 0, sizeof s);
    strcpy(s.fieldFile, "ice.fld");
    strcpy(s.homeTeamName, "Blue Comets");
    strcpy(s.awayTeamName, "Red Giants");
    const char* players[6] = {"Player1.ply", "Rookie.ply", "Blocker.ply", "Sniper.ply", "Dasher.ply", "Veteran.ply"};
    for (int i = 0; i < 6; ++i) {
        strcpy(s.playerFiles[i], players[i]);
        s.playerKinds[i] = i == 0 ? PLAYER_LOCAL_HUMAN : PLAYER_COMPUTER;
        strcpy(s.skateFiles[i], "Beginner.skt");
    }
    s.playersPerTeam = 1;
    // The defaults go in whole first; copied after the next three lines, they would wipe out the
    // clock arguments.
    s.rules = DefaultRules;
    s.rules.clockType = clockType;
    s.rules.halfLength = half;
    s.rules.overtimeLength = overtime;
    return s;
}

// The scripted steps: each counts its call and fails when the script says.
struct SessionScriptSteps {
    // Dereferences current unchecked, so the steps may run only between a script's construction
    // and destruction.
    static SessionScript& S() { return *SessionScript::current; }
    static bool Count(const char* name)
    {
        // Counted before the outcome is decided, so a step that fails still shows one call.
        ++S().calls[name];
        return S().failing != name;
    }
    static GenericList* CreateListStep() { return Count("createList") ? CreateList() : nullptr; }
    static int32_t DestroyListStep(GenericList* list)
    {
        // The answer is dropped: the list is real and is destroyed whatever the script says.
        Count("destroyList");
        return ListDestroy(list);
    }
    static int32_t InitCollisionsStep() { return Count("initCollisions") ? 1 : 0; }
    static void FreeCollisionsStep() { Count("freeCollisions"); }
    static int Init3DStep() { return Count("init3D") ? 1 : 0; }
    static void Destroy3DStep() { Count("destroy3D"); }
    static void InitStarsStep(int32_t count)
    {
        Count("initStars");
        // The argument becomes part of a second key: a count of 200 raises both "initStars" and
        // "stars200".
        S().calls["stars" + std::to_string(count)] += 1;
    }
    static void FreeStarsStep() { Count("freeStars"); }
    static int32_t InitHudStep() { return Count("initHudColours") ? 1 : 0; }
    static void FreeHudStep() { Count("freeHudFont"); }
    static int16_t LoadTemplatesStep() { return Count("loadTemplates") ? 1 : 0; }
    static void FreeTemplatesStep() { Count("freeTemplates"); }
    static Field* LoadFieldStep(const char*)
    {
        // A token field: nothing reads it but the free below.
        static Field* token = reinterpret_cast<Field*>(&token);
        return Count("loadField") ? token : nullptr;
    }
    // A free of null gets its own key, so a test can tell it from the release of a loaded field.
    static void FreeFieldStep(Field* field) { S().calls[field ? "freeField" : "freeNoField"] += 1; }
    static uint16_t Play(void*, void*, int16_t minutes, GameSettings*)
    {
        SessionScript& s = S();
        s.minutesPlayed.push_back(minutes);
        // Past the script's end the minutes are already recorded, but scores and GameState stay as
        // they were. With two periods scripted, a third call adds a third entry to minutesPlayed
        // and returns 1.
        if (s.periodIndex_ >= s.periods.size()) return 1;
        const ScriptedPeriod& p = s.periods[s.periodIndex_++];
        TeamScore[TeamIndex(2)] = p.home;
        TeamScore[TeamIndex(1)] = p.away;
        GameState = p.quit ? GAME_QUIT : GAME_PERIOD_OVER;
        return p.played;
    }
    static void Dialog(void*, void*, GameSettings* settings)
    {
        SessionScript& s = S();
        // Stored by value at the time of the call, so later changes to the settings don't alter
        // what the dialog saw.
        s.seenDialogs.push_back({settings->periodCounter, settings->finalScores});
        const DialogAnswer a = s.dialogIndex_ < s.dialogs.size() ? s.dialogs[s.dialogIndex_] : DIALOG_CONTINUE;
        ++s.dialogIndex_;
        GameState = a == DIALOG_QUIT ? GAME_QUIT : GAME_BREAK;
    }
    static int32_t Box(void* owner, const char* text, const char* title, uint32_t style)
    {
        S().boxes.push_back({owner, text, title, style});
        return S().boxAnswer;
    }
    static void* Show(void*, const char* text)
    {
        S().statusTexts.push_back(text);
        // Any non-null pointer serves as the window handle; Text only tests it and drops text sent
        // to a null window.
        return &S();
    }
    static void Text(void* window, const char* text)
    {
        if (window) S().statusTexts.push_back(text);
    }
    static void Destroy(void*) { ++S().calls["destroyStatusWindow"]; }
    static int32_t Joystick() { return S().joystick; }
    static uint32_t Timer(uint32_t* minimum)
    {
        *minimum = S().timerMinimum;
        return S().timerResult;
    }
};

SessionScript::SessionScript()
{
    current = this;
    steps_ = GameSetup;
    box_ = GameMessageBox;
    show_ = ShowStartingDialog;
    text_ = SetStartingText;
    destroy_ = DestroyStatusWindow;
    dialog_ = RunStatsDialog;
    joystick_ = JoystickPresent;
    timer_ = TimerCapabilities;
    inputType_ = InputType;
    debugLevel_ = GetDebugLevel();
    using T = SessionScriptSteps;
    // Filled by position, so the order must follow the fields of GameSetupSteps. Several steps
    // share a signature, and swapping two of those would still compile.
    GameSetup = {T::CreateListStep, T::DestroyListStep, T::InitCollisionsStep, T::FreeCollisionsStep,
                 T::Init3DStep,     T::Destroy3DStep,   T::InitStarsStep,      T::FreeStarsStep,
                 T::InitHudStep,    T::FreeHudStep,     T::LoadTemplatesStep,  T::FreeTemplatesStep,
                 T::LoadFieldStep,  T::FreeFieldStep,   T::Play};
    GameMessageBox = T::Box;
    ShowStartingDialog = T::Show;
    SetStartingText = T::Text;
    DestroyStatusWindow = T::Destroy;
    RunStatsDialog = T::Dialog;
    JoystickPresent = T::Joystick;
    TimerCapabilities = T::Timer;
    InputType = 1;
    SetDebugLevel(0x1000);
    // The folder member is built before this body runs, so the relative name lands in the
    // temporary folder.
    OpenDebugLog("zintrix.log");
}

SessionScript::~SessionScript()
{
    // Closed here because the folder member, destroyed after this body, deletes the log with its
    // directory.
    CloseDebugLog();
    GameSetup = steps_;
    GameMessageBox = box_;
    ShowStartingDialog = show_;
    SetStartingText = text_;
    DestroyStatusWindow = destroy_;
    RunStatsDialog = dialog_;
    JoystickPresent = joystick_;
    TimerCapabilities = timer_;
    InputType = inputType_;
    SetDebugLevel(debugLevel_);
    // Show hands out the script's own address, which would dangle if it stayed here.
    StatusWindow = nullptr;
    GameState = GAME_RUNNING;
    TeamScore[0] = TeamScore[1] = 0;
    current = nullptr;
}

std::string SessionScript::Log()
{
    // Closing first gets buffered lines into the file before it is read.
    CloseDebugLog();
    return folder.ReadText("zintrix.log");
}
