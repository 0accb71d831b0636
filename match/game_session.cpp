// NewGame, InitGame with its undo on failure, the clock schemes, DestroyGame.
#include "match/game_session.h"

#include "engine/list.h"
#include "engine/log.h"
#include "match/collide.h"
#include "match/field.h"
#include "match/game_edges.h"
#include "match/game_object.h"
#include "match/frame.h"
#include "match/hud.h"
#include "match/joystick.h"
#include "match/period.h"
#include "match/rules.h"
#include "match/skate_links.h"
#include "match/world.h"
#include "shell/game_messages.h"
#include "shell/udp_transport.h"

// Filled by position, so the order must match the fields of GameSetupSteps: each making step is
// followed by its release, and the period function comes last.
GameSetupSteps GameSetup = {
    CreateList,     ListDestroy, InitCollisions, FreeCollisions, Init3D,    Destroy3D, InitStars, FreeStars,
    InitHudColours, FreeHudFont, LoadTemplates,  FreeTemplates,  LoadField, FreeField, PlayGame,
};

namespace {

const char kStartError[] = "Error starting game";
const char kStartErrorTitle[] = "WinZintrix ERROR";
const char kSetupError[] = "Application initialization error.";
const char kMissingFiles[] = "Files are mising.";
const uint32_t kErrorBox = BOX_OK | BOX_ICON_ERROR;

// How far InitGame got; the undo releases exactly these, in reverse.
enum Made {
    // The values must rise in the order InitGame makes things, because Undo compares them with >=.
    MADE_NOTHING,
    MADE_LIST,
    MADE_COLLISIONS,
    MADE_WORLD,     // Init3D was called (it may have made half a world)
    MADE_HUD,       // star table, heads-up colours and font
    MADE_TEMPLATES, // LoadTemplates was called (it may have loaded a part)
};

// Each stage includes the ones before it: MADE_WORLD runs destroy3D, freeCollisions and
// destroyList, in that order. The field has no stage, since loading it is the last step that can
// fail.
void Undo(Made made)
{
    if (made >= MADE_TEMPLATES) GameSetup.freeTemplates();
    if (made >= MADE_HUD) {
        GameSetup.freeHudFont();
        GameSetup.freeStars();
    }
    if (made >= MADE_WORLD) GameSetup.destroy3D();
    if (made >= MADE_COLLISIONS) GameSetup.freeCollisions();
    if (made >= MADE_LIST) {
        GameSetup.destroyList(WorldObjectList);
        WorldObjectList = nullptr;
    }
}

// Returns InitGame's failure value, so that a step can undo, report and leave in one statement. A
// null logLine writes no log line.
uint32_t Fail(Made made, const char* logLine, const char* text)
{
    Undo(made);
    if (logLine) LogMessage("%s", logLine);
    GameMessageBox(nullptr, text, "ERROR", kErrorBox);
    return 0;
}

// One pass of the periods of a game.
struct PeriodRun {
    void* instance;
    void* window;
    GameSettings* settings;
    bool first;
};

uint16_t Play(PeriodRun& run, uint32_t minutes)
{
    // ResetPeriod gets 1 for the first period of the game and 0 for every later one; the flag is
    // cleared before the period is played.
    ResetPeriod(run.first ? 1 : 0);
    run.first = false;
    return GameSetup.playPeriod(run.instance, run.window, PeriodMinutes(minutes), run.settings);
}

bool Quit() { return GameState == 2; }

// A period result of 0 means that it could not start. The box is shown here, and the caller only
// has to stop.
bool Failed(PeriodRun& run, uint16_t played)
{
    if (played) return false;
    GameMessageBox(run.window, kStartError, kStartErrorTitle, kErrorBox);
    return true;
}

void Dialog(PeriodRun& run) { RunStatsDialog(run.instance, run.window, run.settings); }

bool ScoresDiffer() { return TeamScore[0] != TeamScore[1]; }

// Plays periods until the clock scheme is done, the player quits or a period fails to start. Where
// both are tested, Quit comes before Failed, so quitting does not bring up the start error. It is
// tested again after a dialog that has a period to follow, since the state may have changed
// meanwhile. There is no result: InitGame tears down the same way however the run ended.
void RunPeriods(PeriodRun& run)
{
    GameSettings* s = run.settings;
    const RulesRecord& rules = s->rules;
    uint16_t played;
    switch (rules.clockType) {
    case CLOCK_UNSEGMENTED:
        s->periodCounter = 0;
        played = Play(run, rules.halfLength);
        // Counted before the quit test, so even a period that was quit leaves the counter at 1;
        // the other two schemes count only after that test.
        s->periodCounter = 1;
        if (Quit() || Failed(run, played)) return;
        Dialog(run);
        return;
    case CLOCK_STANDARD:
        // The counter holds the number of periods finished, so it is 0 during the first half and 1
        // during the second.
        s->periodCounter = 0;
        played = Play(run, rules.halfLength);
        if (Quit()) return;
        s->periodCounter = 1;
        if (Failed(run, played)) return;
        Dialog(run);
        if (Quit()) return;
        played = Play(run, rules.halfLength);
        if (Quit()) return;
        s->periodCounter = 2;
        // Stored only when the two halves have decided the game. On a tie finalScores is left
        // alone here and the loop below goes on to overtime.
        if (ScoresDiffer()) {
            s->finalScores.home = TeamScore[TeamIndex(2)];
            s->finalScores.away = TeamScore[TeamIndex(1)];
        }
        if (Failed(run, played)) return;
        Dialog(run);
        if (Quit()) return;
        // Overtime periods until a period ends with a decided score.
        while (!ScoresDiffer()) {
            played = Play(run, rules.overtimeLength);
            if (Quit()) return;
            // The halves left the counter at 2, so the first overtime period makes it 3 and the
            // second 4.
            ++s->periodCounter;
            if (Failed(run, played)) return;
            Dialog(run);
            if (Quit()) return;
        }
        return;
    case CLOCK_TRISEGMENTED: {
        // The third segment takes its length from overtimeLength; this scheme plays exactly three
        // periods and no overtime on a tie.
        const uint32_t lengths[3] = {rules.halfLength, rules.halfLength, rules.overtimeLength};
        s->periodCounter = 0;
        for (int k = 0; k < 3; ++k) {
            played = Play(run, lengths[k]);
            if (Quit()) return;
            s->periodCounter = static_cast<uint16_t>(k + 1);
            if (Failed(run, played)) return;
            Dialog(run);
            if (k < 2 && Quit()) return;
        }
        return;
    }
    // An unknown clock type plays nothing, and InitGame still tears down and returns 1.
    default:
        return;
    }
}

}  // namespace

// Without the clamp a length of 40000 would turn into -25536 in 16 bits; with it the result is
// 32767.
int16_t PeriodMinutes(uint32_t minutes) { return static_cast<int16_t>(minutes > 32767u ? 32767u : minutes); }

uint32_t NewGame(void* instance, void* window, GameSettings* settings)
{
    LogLevelMessage(0x1000, "NewGame\n");
    // Must be set before InitGame, which changes this window's text while it loads.
    StatusWindow = ShowStartingDialog(window, "Initializing Game . . .");
    if (!InitGame(instance, window, settings)) {
        LogMessage("Game init failed\n");
        return 0;
    }
    return 1;
}

// Makes the match's structures in a fixed order, plays the periods and destroys everything again
// before it returns. Each failing step passes Fail the stage reached, so the Made value has to be
// kept in step whenever a making step is added or moved.
uint32_t InitGame(void* instance, void* window, GameSettings* settings)
{
    LogLevelMessage(0x1000, "InitGame\n");
    if (NetworkGame) InitServer();
    if (InputType == 0) {
        if (!JoystickPresent()) {
            const int32_t answer = GameMessageBox(
                window, "No joystick driver installed or no joystick present.  Using mouse control instead.",
                "Zintrix Error", BOX_OK_CANCEL | BOX_ICON_EXCLAMATION);
            // None of the GameSetup steps has run yet, so there is nothing to undo.
            if (answer == BOX_ANSWER_CANCEL) return 0;
            InputType = 1;  // for this run; the settings file keeps its choice
        } else {
            BuildJoystickTables();
        }
    }
    WorldObjectList = GameSetup.createList();
    if (!WorldObjectList) return Fail(MADE_NOTHING, "Failed CreateList\n", kSetupError);
    // A failed InitCollisions is undone only as far as the list, so freeCollisions is not called
    // for it. Init3D and LoadTemplates differ: their own release runs even when they fail.
    if (!GameSetup.initCollisions()) return Fail(MADE_LIST, "Failed InitCollisions\n", kSetupError);
    if (!GameSetup.init3D()) return Fail(MADE_WORLD, "Failed Init3D\n", "Error in 3D library.");
    GameSetup.initStars(GAME_STARS);
    // Without the font the text panels draw nothing; the game goes on.
    GameSetup.initHudColours();
    // A smallest period of 17 still passes, 18 is refused.
    uint32_t minimumPeriod = 0;
    // Any failure leaves no capabilities to trust, TIMER_NO_CAN_DO among them.
    if (TimerCapabilities(&minimumPeriod) != 0 || minimumPeriod > 17)
        return Fail(MADE_HUD, nullptr, "The timer on this computer is not fast enough to run Zintrix.");
    SetStartingText(StatusWindow, "Loading files . . .");
    if (!GameSetup.loadTemplates()) return Fail(MADE_TEMPLATES, "Failed LoadTemplates\n", kMissingFiles);
    CurrentField = GameSetup.loadField(settings->fieldFile);
    // A null field leaves nothing of its own to free, so the undo starts at the templates.
    if (!CurrentField) return Fail(MADE_TEMPLATES, "Failed LoadField\n", kMissingFiles);
    SetGameRules(&settings->rules);
    SetScoreboardNames(settings->homeTeamName, settings->awayTeamName);
    if (UdpSocket != UDP_SOCKET_CLOSED) RouteSocketEvents(MainWindow);

    PeriodRun run = {instance, window, settings, true};
    RunPeriods(run);

    // Reached after a quit or a failed start as well, which is why those also return 1.
    DestroyGame();
    LogLevelMessage(0x1000, "InitGame Done\n");
    return 1;
}

void DestroyGame()
{
    LogLevelMessage(0x1000, "DestroyGame\n");
    // The field goes first, while the object list, the templates and the 3D world it was loaded
    // into still exist.
    GameSetup.freeField(CurrentField);
    CurrentField = nullptr;
    // What FreeField leaves (bullets, effects) goes before the templates and
    // the world it was made in.
    if (WorldObjectList) {
        ListNode* sentinel = WorldObjectList->sentinel;
        // Flagging every remaining object lets one RemoveFlaggedObjects call empty the list. It
        // has to happen before destroy3D, because it takes the instances out of WorldLocale.
        for (ListNode* n = sentinel->next; n != sentinel; n = n->next)
            static_cast<GameObject*>(n->data)->flags |= OBJECT_DELETE;
        RemoveFlaggedObjects(WorldObjectList, OBJECT_DELETE, WorldLocale);
    }
    // From here the order is the reverse of InitGame's, the same as in Undo.
    GameSetup.freeTemplates();
    GameSetup.freeHudFont();
    GameSetup.freeStars();
    GameSetup.destroy3D();
    GameSetup.freeCollisions();
    GameSetup.destroyList(WorldObjectList);
    // Cleared so that the code that tests for a list, such as the id search and the broadcasts,
    // sees that there is none.
    WorldObjectList = nullptr;
}
