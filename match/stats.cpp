// Player statistics and the filling of the statistics dialog.
#include "match/stats.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/display.h"
#include "engine/log.h"
#include "match/game_edges.h"
#include "match/game_object.h"
#include "shell/game_messages.h"
#include "match/period_rules.h"
#include "match/player_file.h"
#include "match/session.h"
#include "match/ship_state.h"
#include "match/skate_links.h"
#include "resources/dialog_ids.h"
#include "shell/net_roster.h"
#include "shell/udp_transport.h"

// Clears and totals the skates' match counts, fills the statistics dialog and runs it during a
// break in play. SetupPlayerStats zeroes the counts held in the live skates, and FinishPlayerStats
// adds them to the career totals. DisplayPauseGame stores the seconds left in the settings, gives
// up the display, runs the dialog and then moves the clocks past the time it took.
// LoadStatsIntoDialog reads seconds left above 0 as a pause and 0 as a finished period, which
// decides between live counts and player files and whether scores are stored. StatsDialogCommand
// sets the GameState that DisplayPauseGame tests afterwards.
uint16_t StatsPlayersPerTeam = 0;

namespace {

// Null for objects of another kind and for ships without state, so callers can walk the whole
// world list and test just the result.
ShipState* SkateState(GameObject* object)
{
    return object->kind == KIND_SHIP && object->state ? static_cast<ShipState*>(object->state) : nullptr;
}

// The live skate playing a slot: its player file name and its team.
PlayerRecord* LiveSkatePlayer(const char* fileName, uint16_t team)
{
    if (!WorldObjectList) return nullptr;
    // The list is a ring closed by its sentinel, which carries no object: the walk starts after it
    // and ends on reaching it again.
    ListNode* sentinel = WorldObjectList->sentinel;
    for (ListNode* n = sentinel->next; n != sentinel; n = n->next) {
        ShipState* ship = SkateState(static_cast<GameObject*>(n->data));
        // The team is compared too, because the same player file may be named in a slot of each
        // team.
        if (ship && ship->team == team && strncmp(ship->player.fileName, fileName, PLAYER_NAME_BYTES) == 0)
            return &ship->player;
    }
    return nullptr;
}

void SetNumber(void* dialog, int32_t id, int32_t value)
{
    // The longest value, -2147483648, takes 11 characters and the terminator, so 16 bytes hold any
    // number.
    char text[16];
    snprintf(text, sizeof text, "%d", static_cast<int>(value));
    SetControlText(dialog, id, text);
}

// Row r (0..5, in the dialog's order) of team side (0 home, 1 away) at
// position i (0..2): the control of each column.
const int32_t kHomeNames[3] = {IDC_STATS_HOME_PLAYER1, IDC_STATS_HOME_PLAYER2, IDC_STATS_HOME_PLAYER3};
const int32_t kAwayNames[3] = {IDC_STATS_AWAY_PLAYER1, IDC_STATS_AWAY_PLAYER2, IDC_STATS_AWAY_PLAYER3};
// Each entry is the first of six consecutive control ids: home positions 0 to 2, then away 0 to 2.
// Away position 2 is therefore base + 1 * 3 + 2 = base + 5. The order must match the figures
// arrays built in LoadRow.
const int32_t kColumns[6] = {IDC_STATS_SHOTS,  IDC_STATS_GOALS,     IDC_STATS_SHOT_PERCENT,
                             IDC_STATS_PASSES, IDC_STATS_COMPLETED, IDC_STATS_PASS_PERCENT};

void ClearRow(void* dialog, int side, int i)
{
    SetControlText(dialog, side == 0 ? kHomeNames[i] : kAwayNames[i], "");
    for (int32_t base : kColumns) SetControlText(dialog, base + side * 3 + i, "");
}

// Null figures blank the six number columns but keep the name.
void FillRow(void* dialog, int side, int i, const char* name, const int32_t figures[6])
{
    SetControlText(dialog, side == 0 ? kHomeNames[i] : kAwayNames[i], name);
    for (int c = 0; c < 6; ++c) {
        if (figures)
            SetNumber(dialog, kColumns[c] + side * 3 + i, figures[c]);
        else
            SetControlText(dialog, kColumns[c] + side * 3 + i, "");
    }
}

// One slot's row: the live skate's counts in a pause, else the file's.
void LoadRow(void* dialog, const GameSettings* settings, int side, int i, bool pause)
{
    // Slots 0 to 2 are the home players and 3 to 5 the away players.
    const int slot = side * 3 + i;
    char fileName[PLAYER_NAME_BYTES];
    // The terminator is forced in the copy, so a name that fills its field is still a proper
    // string for the lookup and the file load.
    memcpy(fileName, settings->playerFiles[slot], PLAYER_NAME_BYTES);
    fileName[PLAYER_NAME_BYTES - 1] = '\0';
    const uint16_t team = side == 0 ? 2 : 1;
    if (pause) {
        // A pause with no matching live skate falls through to the player file. For a live skate
        // the percentages are worked out from the match counts; the file row shows the stored
        // ones.
        if (const PlayerRecord* live = LiveSkatePlayer(fileName, team)) {
            const int32_t figures[6] = {live->shots,  live->goals,      Percentage(live->goals, live->shots),
                                        live->passes, live->passesMade, Percentage(live->passesMade, live->passes)};
            char name[PLAYER_NAME_BYTES];
            memcpy(name, live->displayName, PLAYER_NAME_BYTES);
            name[PLAYER_NAME_BYTES - 1] = '\0';
            FillRow(dialog, side, i, name, figures);
            return;
        }
    }
    // Zeroed, so description is null and can be freed below even when the load never set it.
    PlayerRecord* scratch = static_cast<PlayerRecord*>(calloc(1, sizeof(PlayerRecord)));
    if (scratch && LoadPlayerFile(fileName, settings->playerKinds[slot], scratch)) {
        const int32_t figures[6] = {scratch->shots,  scratch->goals,      scratch->shootingPercentage,
                                    scratch->passes, scratch->passesMade, scratch->passingPercentage};
        char name[PLAYER_NAME_BYTES];
        memcpy(name, scratch->displayName, PLAYER_NAME_BYTES);
        name[PLAYER_NAME_BYTES - 1] = '\0';
        FillRow(dialog, side, i, name, figures);
    } else {
        // Unreadable: the file's name stands in the row, no figures.
        FillRow(dialog, side, i, fileName, nullptr);
    }
    // The description is a separate block that the record points to, so it goes first.
    if (scratch) free(scratch->description);
    free(scratch);
}

// Relies on the away control's id following directly after the home control's.
void ShowPair(void* dialog, int32_t homeId, const TeamScores& pair)
{
    SetNumber(dialog, homeId, pair.home);
    SetNumber(dialog, homeId + 1, pair.away);
}

// Reads a full 64 bytes whatever the name's length, so the source field must be that large; a
// longer name is cut to 63 characters.
void CopyName(char* out, const char* name)
{
    memcpy(out, name, 64);
    out[63] = '\0';
}

}  // namespace

// Has to run before play starts, or counts left in the player records would run on into this
// match. Career totals are not touched.
void SetupPlayerStats()
{
    LogLevelMessage(0x1000, "SetupPlayerStats\n");
    if (!WorldObjectList) return;
    ListNode* sentinel = WorldObjectList->sentinel;
    for (ListNode* n = sentinel->next; n != sentinel; n = n->next) {
        if (ShipState* ship = SkateState(static_cast<GameObject*>(n->data))) {
            ship->player.shots = 0;
            ship->player.goals = 0;
            ship->player.passes = 0;
            ship->player.passesMade = 0;
        }
    }
}

// Meant for one call per match: the match counts are not cleared here, so a second call would add
// them, and another game, again.
void FinishPlayerStats()
{
    LogLevelMessage(0x1000, "FinishPlayerStats\n");
    if (!WorldObjectList) return;
    ListNode* sentinel = WorldObjectList->sentinel;
    for (ListNode* n = sentinel->next; n != sentinel; n = n->next) {
        if (ShipState* ship = SkateState(static_cast<GameObject*>(n->data))) {
            PlayerRecord& p = ship->player;
            // Unsigned sums: a file may hold any count.
            p.careerGames = static_cast<int32_t>(static_cast<uint32_t>(p.careerGames) + 1u);
            p.careerShots = static_cast<int32_t>(static_cast<uint32_t>(p.careerShots) + static_cast<uint32_t>(p.shots));
            p.careerGoals = static_cast<int32_t>(static_cast<uint32_t>(p.careerGoals) + static_cast<uint32_t>(p.goals));
            p.careerPasses =
                static_cast<int32_t>(static_cast<uint32_t>(p.careerPasses) + static_cast<uint32_t>(p.passes));
            p.careerPassesMade =
                static_cast<int32_t>(static_cast<uint32_t>(p.careerPassesMade) + static_cast<uint32_t>(p.passesMade));
        }
    }
}

// Builds the clock line and says which buttons to hide. With time left it names the running
// period; at 0 it names the one that ended, periods then already counting it. An unknown clock
// type leaves the text empty.
void StatsClockText(uint32_t clockType, uint16_t periods, uint32_t secondsLeft, bool scoresEqual, StatsClock* clock)
{
    clock->text[0] = '\0';
    clock->hideContinue = 0;
    clock->hideReplay = 0;
    const char* text = nullptr;
    if (secondsLeft > 0) {
        const char* part = nullptr;
        switch (clockType) {
        case CLOCK_UNSEGMENTED:
            part = "game";
            break;
        case CLOCK_STANDARD:
            part = periods == 0 ? "first half" : periods == 1 ? "second half" : "overtime period";
            break;
        case CLOCK_TRISEGMENTED:
            part = periods == 0 ? "first half" : periods == 1 ? "second half" : "speed segment";
            break;
        default:
            break;
        }
        // 125 seconds in the first half give "2:05 left in first half".
        if (part)
            snprintf(clock->text, sizeof clock->text, "%u:%02u left in %s", static_cast<unsigned>(secondsLeft / 60),
                     static_cast<unsigned>(secondsLeft % 60), part);
        return;
    }
    // Once the period's time has run out the replay button goes, whatever the clock type.
    clock->hideReplay = 1;
    switch (clockType) {
    case CLOCK_UNSEGMENTED:
        text = "End of game";
        break;
    case CLOCK_STANDARD:
        // A standard game ends after the second half, or after a later period, only when the
        // scores differ; a tie leads to another overtime period.
        if (periods <= 1)
            text = "End of first half";
        else if (periods == 2)
            text = scoresEqual ? "End of second half" : "End of game";
        else
            text = scoresEqual ? "End of overtime period" : "End of game";
        break;
    case CLOCK_TRISEGMENTED:
        // Here the scores play no part: the third segment ends the game even on a tie.
        text = periods <= 1 ? "End of first half" : periods == 2 ? "End of second half" : "End of game";
        break;
    default:
        break;
    }
    if (text) {
        snprintf(clock->text, sizeof clock->text, "%s", text);
        // The text itself is the test, so changing the wording "End of game" above without
        // changing it here would leave the continue button showing.
        if (strcmp(text, "End of game") == 0) clock->hideContinue = 1;
    }
}

void LoadStatsIntoDialog(void* dialog, GameSettings* settings)
{
    LogLevelMessage(0x1000, "LoadStatsIntoDialog\n");
    char name[64];
    CopyName(name, settings->homeTeamName);
    SetControlText(dialog, IDC_STATS_HOME_NAME, name);
    SetControlText(dialog, IDC_STATS_HOME_GROUP, name);
    CopyName(name, settings->awayTeamName);
    SetControlText(dialog, IDC_STATS_AWAY_NAME, name);
    SetControlText(dialog, IDC_STATS_AWAY_GROUP, name);

    // Scores: home is team 2, away team 1.
    const TeamScores current = {TeamScore[TeamIndex(2)], TeamScore[TeamIndex(1)]};
    // Everything below hangs on this: above 0 the period is still running, at 0 it has just ended.
    const bool pause = settings->secondsLeft > 0;
    const uint16_t P = settings->periodCounter;
    // periodCounter counts finished periods, so a pause adds the one in progress. A pause in the
    // second half has P = 1 and running = 2; the end of that half has P = 2 and also running = 2.
    const uint32_t running = pause ? P + 1u : P;
    const uint32_t clockType = settings->rules.clockType;
    TeamScores* pairs[3] = {&settings->firstPeriodScores, &settings->secondPeriodScores, &settings->finalScores};
    const int32_t ids[3] = {IDC_STATS_FIRST_HOME, IDC_STATS_SECOND_HOME, IDC_STATS_FINAL_HOME};
    // Periods from the third on share the final pair, so each overtime overwrites the one before.
    const uint32_t runningPair = running <= 1 ? 0 : running == 2 ? 1 : 2;
    // Earlier periods show their stored scores; pairs after the running one are not written here.
    for (uint32_t k = 0; k <= runningPair; ++k) {
        if (k < runningPair) {
            ShowPair(dialog, ids[k], *pairs[k]);
            continue;
        }
        // The running (or just finished) period's pair.
        if (!pause) *pairs[k] = current;
        // During a pause the current score is shown but not stored, since it may still change.
        ShowPair(dialog, ids[k], current);
    }
    const bool equal = current.home == current.away;
    // A standard game decided in the second half has no overtime to fill the final pair, so it is
    // filled now. On a tie, or with a three-part clock, a later period does that.
    if (!pause && runningPair == 1 && clockType == CLOCK_STANDARD && !equal) {
        settings->finalScores = current;
        ShowPair(dialog, IDC_STATS_FINAL_HOME, current);
    }

    StatsClock clock;
    StatsClockText(clockType, P, settings->secondsLeft, equal, &clock);
    SetControlText(dialog, IDC_STATS_CLOCK, clock.text);
    if (clock.hideReplay) ShowControl(dialog, IDC_STATS_REPLAY, 0);
    if (clock.hideContinue) ShowControl(dialog, IDC_STATS_CONTINUE, 0);

    // Rows: home 1, away 1, then home 2, away 2, then home 3, away 3.
    const int used = settings->playersPerTeam < 1 ? 1 : settings->playersPerTeam > 3 ? 3 : settings->playersPerTeam;
    // All three positions are visited so that rows beyond the team size are blanked; the size is
    // held to 1 to 3, so 0 shows one row and 5 shows three.
    for (int i = 0; i < 3; ++i) {
        for (int side = 0; side < 2; ++side) {
            if (i < used)
                LoadRow(dialog, settings, side, i, pause);
            else
                ClearRow(dialog, side, i);
        }
    }
}

// Returns 1 for the buttons that leave the dialog and 0 for the rest. Quit sets GameState 2 and
// continue sets 1; replay leaves it alone.
int32_t StatsDialogCommand(int32_t id)
{
    switch (id) {
    case IDC_STATS_QUIT:
        SendDialogMessage(IDC_STATS_QUIT, 1024, 0, 0);
        GameState = 2;
        return 1;
    case IDC_STATS_CONTINUE:
        SendDialogMessage(IDC_STATS_CONTINUE, 1024, 0, 0);
        GameState = 1;
        return 1;
    case IDC_STATS_REPLAY:
        // The dialog stays open under the replay's control dialog, which
        // its Windows edge opens.
        SendDialogMessage(IDC_STATS_REPLAY, 1024, 0, 0);
        return 0;
    default:
        return 0;
    }
}

void DisplayPauseGame(void* instance, void* window, GameSettings* settings)
{
    LogLevelMessage(0x1000, "DisplayPauseGame\n");
    // Taken before the display is released, so that the time spent on that is also counted as
    // pause.
    const uint32_t t0 = MatchClock();
    // Must be set before the dialog runs, since filling it reads this field to tell a pause from a
    // finished period.
    settings->secondsLeft = SecondsLeft;
    DDRelease();
    RunStatsDialog(instance, window, settings);
    // Both clock ends move by the same amount, so the period keeps its length and the pause costs
    // no playing time. The clock counts milliseconds: 12700 moves them by 12700 but SecondsAtGoal,
    // in whole seconds, by 12.
    const uint32_t elapsed = MatchClock() - t0;
    StartClock += elapsed;
    EndClock += elapsed;
    SecondsAtGoal += elapsed / 1000u;
    // After quitting, the display is not brought back; only a game that goes on needs the steps
    // below.
    if (GameState == 2) return;
    // Without a display play cannot go on, so failure ends in the same state as the quit button.
    if (!DDInit(MainWindow)) {
        LogMessage("Init Direct Draw Failed\n");
        GameMessageBox(nullptr, "Error loading DirectDraw. Please reinstall.", "ERROR", BOX_OK | BOX_ICON_ERROR);
        GameState = 2;
        return;
    }
    // Only mouse steering (1) has these tables rebuilt, once the display is up again.
    if (InputType == 1) BuildSteeringTables();
    // With a network socket open, its events are directed to the main window again after the
    // dialog.
    if (UdpSocket != UDP_SOCKET_CLOSED) RouteSocketEvents(MainWindow);
}
