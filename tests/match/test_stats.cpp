// Player statistics and the statistics dialog: the counters, the filling of
// dialog 1700 through the control seams, and the pause's clock shifts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "engine/display.h"
#ifndef _WIN32
#include "engine/display_absent.h"
#endif
#include "match/game_edges.h"
#include "match/game_object.h"
#include "match/session.h"
#include "shell/game_messages.h"
#include "shell/program_links.h"
#include "shell/udp_transport.h"
#include "match/period_rules.h"
#include "match/ship_state.h"
#include "match/skate_links.h"
#include "match/stats.h"
#include "resources/dialog_ids.h"
#include "tests/match/game_folder.h"

namespace {

// Drives the statistics code through replaceable function pointers and global match state instead
// of real windows. FakeDialog records what LoadStatsIntoDialog writes and hides, while Settings,
// SetScores and WritePlayers supply its input. LiveSkate objects on the WorldList stand in for
// skates in play, both for the dialog's rows and for the counter functions. On builds other than
// Windows, PauseScript also replaces the clock, the dialog, the screen size and the socket
// routing, so that DisplayPauseGame can run to its end. Since all of this is shared state, each
// test has to put back what it changes.
const char kDashes[] = "---------";

// Dialog 1700 as the seams see it: texts by id (the score fields start as
// the resource script has them) and hidden controls.
struct FakeDialog {
    // A control that was never written has no entry here, except for the six score fields, which
    // the constructor fills with dashes.
    std::map<int32_t, std::string> texts;
    std::set<int32_t> hidden;
    // The hooks are plain function pointers, so their lambdas can capture nothing and must find
    // the fake through this pointer.
    static FakeDialog* current;
    FakeDialog()
    {
        for (int32_t id = IDC_STATS_FIRST_HOME; id <= IDC_STATS_FINAL_AWAY; ++id) texts[id] = kDashes;
        current = this;
        // The hooks found here are saved and put back by the destructor, so fakes can nest if they
        // are destroyed in reverse order. The newest one receives the calls. Destroying it clears
        // current, so the dialog must not be filled again through an outer fake after that.
        text_ = SetControlText;
        show_ = ShowControl;
        SetControlText = [](void*, int32_t id, const char* text) { current->texts[id] = text; };
        ShowControl = [](void*, int32_t id, int32_t shown) {
            if (shown)
                current->hidden.erase(id);
            else
                current->hidden.insert(id);
        };
    }
    ~FakeDialog()
    {
        SetControlText = text_;
        ShowControl = show_;
        current = nullptr;
    }
    std::string Text(int32_t id) const
    {
        auto it = texts.find(id);
        // "<unset>" tells a control that was never touched from one that was deliberately set to
        // an empty text.
        return it == texts.end() ? "<unset>" : it->second;
    }
    void (*text_)(void*, int32_t, const char*);
    void (*show_)(void*, int32_t, int32_t);
};
FakeDialog* FakeDialog::current = nullptr;

// A marker that no case uses as a score, so a pair that still holds it after the call was not
// written.
const TeamScores kUnset = {-7, -7};

GameSettings Settings(uint32_t clockType, uint16_t periods, uint32_t secondsLeft, uint16_t perTeam)
{
    // All six slots are filled whatever perTeam is, home in 0 to 2 and away in 3 to 5. Rows
    // missing from the dialog are therefore due to playersPerTeam, not to empty file names.
    GameSettings s;
    memset(&s, 0, sizeof s);
    strcpy(s.homeTeamName, "Comets");
    strcpy(s.awayTeamName, "Giants");
    const char* files[6] = {"home1.ply", "home2.ply", "home3.ply", "away1.ply", "away2.ply", "away3.ply"};
    for (int i = 0; i < 6; ++i) {
        strcpy(s.playerFiles[i], files[i]);
        // The kind decides the folder: WritePlayers puts home1.ply under Players/Human and the
        // others under Players/Computer.
        s.playerKinds[i] = i == 0 ? PLAYER_LOCAL_HUMAN : PLAYER_COMPUTER;
    }
    s.playersPerTeam = perTeam;
    s.secondsLeft = secondsLeft;
    s.periodCounter = periods;
    s.firstPeriodScores = s.secondPeriodScores = s.finalScores = kUnset;
    s.rules = DefaultRules;
    // Must follow the copy of DefaultRules, which would otherwise overwrite the clock type.
    s.rules.clockType = clockType;
    return s;
}

void SetScores(uint16_t home, uint16_t away)
{
    // Home is team 2 and away is team 1, the same numbers that the LiveSkate objects carry.
    TeamScore[TeamIndex(2)] = home;
    TeamScore[TeamIndex(1)] = away;
}

struct ScoreCase {
    const char* name;
    uint32_t clockType;
    // Counts the periods already finished. With secondsLeft above zero the dialog is a pause
    // inside the next period; with zero it shows the end of the period just counted.
    uint16_t periods;
    uint32_t secondsLeft;
    uint16_t home, away;
    TeamScores first, second;  // stored before the dialog opens
    const char* clock;
    const char* shown[6];      // 1701..1706
    // In the table, replay is hidden whenever a period has ended, and continue only when the game
    // is over.
    bool continueHidden, replayHidden;
    // The pairs expected in the settings afterwards. A pause shows the running score but stores
    // nothing, so the pair of the current period stays as it was; only a period's end writes it.
    TeamScores storedFirst, storedSecond, storedFinal;
};

TEST(StatsDialog, ClockTextScoresAndButtonsByScheme)
{
    const TeamScores u = kUnset;
    // The same count can mean different things. After two standard periods a 2-2 score fills only
    // the second pair and leaves continue visible for overtime, while 3-2 is also copied to the
    // final pair and ends the game. In the trisegmented scheme 3-0 after two periods is not the
    // end, as the speed segment follows, and after three even 3-3 is final. Tied overtime stores a
    // final pair but still offers continue.
    const ScoreCase cases[] = {
        {"pause in the only period", CLOCK_UNSEGMENTED, 0, 61, 2, 1, u, u, "1:01 left in game",
         {"2", "1", kDashes, kDashes, kDashes, kDashes}, false, false, u, u, u},
        {"end of an unsegmented game", CLOCK_UNSEGMENTED, 1, 0, 2, 1, u, u, "End of game",
         {"2", "1", kDashes, kDashes, kDashes, kDashes}, true, true, {2, 1}, u, u},
        {"pause in the second half", CLOCK_STANDARD, 1, 125, 3, 1, {1, 0}, u, "2:05 left in second half",
         {"1", "0", "3", "1", kDashes, kDashes}, false, false, {1, 0}, u, u},
        {"pause in the first half", CLOCK_STANDARD, 0, 3599, 0, 0, u, u, "59:59 left in first half",
         {"0", "0", kDashes, kDashes, kDashes, kDashes}, false, false, u, u, u},
        {"end of the first half", CLOCK_STANDARD, 1, 0, 1, 0, u, u, "End of first half",
         {"1", "0", kDashes, kDashes, kDashes, kDashes}, false, true, {1, 0}, u, u},
        {"second half tied", CLOCK_STANDARD, 2, 0, 2, 2, {1, 1}, u, "End of second half",
         {"1", "1", "2", "2", kDashes, kDashes}, false, true, {1, 1}, {2, 2}, u},
        {"second half decided", CLOCK_STANDARD, 2, 0, 3, 2, {1, 1}, u, "End of game",
         {"1", "1", "3", "2", "3", "2"}, true, true, {1, 1}, {3, 2}, {3, 2}},
        {"pause in overtime", CLOCK_STANDARD, 2, 30, 2, 2, {1, 1}, {2, 2}, "0:30 left in overtime period",
         {"1", "1", "2", "2", "2", "2"}, false, false, {1, 1}, {2, 2}, u},
        {"overtime tied", CLOCK_STANDARD, 3, 0, 2, 2, {1, 1}, {2, 2}, "End of overtime period",
         {"1", "1", "2", "2", "2", "2"}, false, true, {1, 1}, {2, 2}, {2, 2}},
        {"overtime decided", CLOCK_STANDARD, 4, 0, 2, 3, {1, 1}, {2, 2}, "End of game",
         {"1", "1", "2", "2", "2", "3"}, true, true, {1, 1}, {2, 2}, {2, 3}},
        {"pause in the speed segment", CLOCK_TRISEGMENTED, 2, 600, 4, 0, {1, 0}, {3, 0}, "10:00 left in speed segment",
         {"1", "0", "3", "0", "4", "0"}, false, false, {1, 0}, {3, 0}, u},
        {"trisegmented second half decided", CLOCK_TRISEGMENTED, 2, 0, 3, 0, {1, 0}, u, "End of second half",
         {"1", "0", "3", "0", kDashes, kDashes}, false, true, {1, 0}, {3, 0}, u},
        {"trisegmented end", CLOCK_TRISEGMENTED, 3, 0, 3, 3, {1, 0}, {3, 0}, "End of game",
         {"1", "0", "3", "0", "3", "3"}, true, true, {1, 0}, {3, 0}, {3, 3}},
    };
    GameFolder folder;
    for (const ScoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so dashes and hidden buttons cannot carry over from the one
        // before.
        FakeDialog dialog;
        GameSettings s = Settings(c.clockType, c.periods, c.secondsLeft, 1);
        s.firstPeriodScores = c.first;
        s.secondPeriodScores = c.second;
        SetScores(c.home, c.away);
        LoadStatsIntoDialog(nullptr, &s);
        EXPECT_EQ(dialog.Text(IDC_STATS_CLOCK), c.clock);
        for (int k = 0; k < 6; ++k) EXPECT_EQ(dialog.Text(IDC_STATS_FIRST_HOME + k), c.shown[k]) << k;
        EXPECT_EQ(dialog.hidden.count(IDC_STATS_CONTINUE), c.continueHidden ? 1u : 0u);
        EXPECT_EQ(dialog.hidden.count(IDC_STATS_REPLAY), c.replayHidden ? 1u : 0u);
        EXPECT_EQ(dialog.hidden.count(IDC_STATS_QUIT), 0u);
        const TeamScores stored[3] = {s.firstPeriodScores, s.secondPeriodScores, s.finalScores};
        const TeamScores want[3] = {c.storedFirst, c.storedSecond, c.storedFinal};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(stored[k].home, want[k].home) << "pair " << k;
            EXPECT_EQ(stored[k].away, want[k].away) << "pair " << k;
        }
        EXPECT_EQ(dialog.Text(IDC_STATS_HOME_NAME), "Comets");
        EXPECT_EQ(dialog.Text(IDC_STATS_HOME_GROUP), "Comets");
        EXPECT_EQ(dialog.Text(IDC_STATS_AWAY_NAME), "Giants");
        EXPECT_EQ(dialog.Text(IDC_STATS_AWAY_GROUP), "Giants");
    }
    SetScores(0, 0);
}

std::string PlayerFile(const char* file, const char* name, int shots, int goals, int passes, int made)
{
    // The text has no percentages, so those in the rows must be worked out from the counts. The
    // description length of 9 matches "A player." exactly.
    return std::string(file) + "\n" + name + "\nshots " + std::to_string(shots) + "\ngoals " +
           std::to_string(goals) + "\npasses " + std::to_string(passes) + "\npassesmade " + std::to_string(made) +
           "\ndesclength 9\ndescription A player.\n";
}

void WritePlayers(const GameFolder& folder)
{
    folder.Write("Players/Human/home1.ply", PlayerFile("home1.ply", "Home One", 4, 1, 10, 5));
    // Three goals from three shots give the full 100 percent, and no passes at all must show 0
    // rather than divide by zero.
    folder.Write("Players/Computer/home2.ply", PlayerFile("home2.ply", "Home Two", 3, 3, 0, 0));
    folder.Write("Players/Computer/home3.ply", PlayerFile("home3.ply", "Home Three", 0, 0, 7, 7));
    folder.Write("Players/Computer/away1.ply", PlayerFile("away1.ply", "Away One", 9, 2, 1, 0));
    // away2.ply is missing: its row shows the file's name alone.
    folder.Write("Players/Computer/away3.ply", PlayerFile("away3.ply", "Away Three", 2, 1, 4, 3));
}

// Name, shots, goals, shot %, passes, completed, pass % of a row.
std::vector<std::string> Row(const FakeDialog& d, int side, int i)
{
    const int32_t names[2][3] = {{IDC_STATS_HOME_PLAYER1, IDC_STATS_HOME_PLAYER2, IDC_STATS_HOME_PLAYER3},
                                 {IDC_STATS_AWAY_PLAYER1, IDC_STATS_AWAY_PLAYER2, IDC_STATS_AWAY_PLAYER3}};
    const int32_t columns[6] = {IDC_STATS_SHOTS,  IDC_STATS_GOALS,     IDC_STATS_SHOT_PERCENT,
                                IDC_STATS_PASSES, IDC_STATS_COMPLETED, IDC_STATS_PASS_PERCENT};
    std::vector<std::string> row = {d.Text(names[side][i])};
    // Each column is a run of six ids, the home rows first and then the away rows. The third away
    // player (side 1, i 2) is at base + 5.
    for (int32_t base : columns) row.push_back(d.Text(base + side * 3 + i));
    return row;
}

using Strings = std::vector<std::string>;
// Rows beyond the team size must be written as empty texts; controls left alone would read
// "<unset>" and not match.
const Strings kEmptyRow = {"", "", "", "", "", "", ""};

TEST(StatsDialog, RowsPerGameSizeFromThePlayerFiles)
{
    GameFolder folder;
    WritePlayers(folder);
    // Percentages drop their fraction: 2 goals from 9 shots are 22.2 percent and show as 22.
    const Strings rows[2][3] = {
        {{"Home One", "4", "1", "25", "10", "5", "50"},
         {"Home Two", "3", "3", "100", "0", "0", "0"},
         {"Home Three", "0", "0", "0", "7", "7", "100"}},
        {{"Away One", "9", "2", "22", "1", "0", "0"},
         {"away2.ply", "", "", "", "", "", ""},
         {"Away Three", "2", "1", "50", "4", "3", "75"}},
    };
    for (uint16_t size = 1; size <= 3; ++size) {
        SCOPED_TRACE(size);
        FakeDialog dialog;
        GameSettings s = Settings(CLOCK_UNSEGMENTED, 1, 0, size);
        LoadStatsIntoDialog(nullptr, &s);
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < 3; ++i) EXPECT_EQ(Row(dialog, side, i), i < size ? rows[side][i] : kEmptyRow)
                                            << side << " " << i;
    }
}

// A skate object as the line-up makes it, enough for the statistics.
struct LiveSkate {
    GameObject object;
    // Allocated with calloc and released with free in the destructor. The object points to it as
    // well, so a copied LiveSkate would release the same block twice.
    ShipState* state;
    LiveSkate(uint16_t team, const char* file, const char* name, int shots, int goals, int passes, int made)
    {
        memset(&object, 0, sizeof object);
        object.kind = KIND_SHIP;
        state = static_cast<ShipState*>(calloc(1, sizeof(ShipState)));
        state->team = team;
        strcpy(state->player.fileName, file);
        strcpy(state->player.displayName, name);
        state->player.shots = shots;
        state->player.goals = goals;
        state->player.passes = passes;
        state->player.passesMade = made;
        // These two deliberately disagree with the counts the tests pass in, so a row that showed
        // the stored percentages instead of computing them would be noticed.
        state->player.shootingPercentage = 99;
        state->player.passingPercentage = 98;
        object.state = state;
    }
    ~LiveSkate() { free(state); }
};

struct WorldList {
    // Replaces the global list that the statistics code walks. The destructor leaves it null, so
    // later tests find no list of skates.
    WorldList() { WorldObjectList = CreateList(); }
    ~WorldList()
    {
        ListDestroy(WorldObjectList);
        WorldObjectList = nullptr;
    }
};

TEST(StatsDialog, PauseRowsTakeTheLiveSkatesCounts)
{
    GameFolder folder;
    WritePlayers(folder);
    WorldList world;
    LiveSkate home(2, "home1.ply", "Live Home", 6, 3, 8, 2);
    // Same file on the other team: not the home player's skate.
    LiveSkate impostor(1, "home2.ply", "Wrong Team", 50, 50, 50, 50);
    ListAddTail(WorldObjectList, &home.object);
    ListAddTail(WorldObjectList, &impostor.object);
    FakeDialog dialog;
    // The 100 seconds left make this a pause, which is what lets live skates take precedence over
    // the files. Two players a side bring the impostor's file, home2.ply, into a home slot.
    GameSettings s = Settings(CLOCK_STANDARD, 0, 100, 2);
    LoadStatsIntoDialog(nullptr, &s);
    // The percentages come from the live counts: 3 of 6 is 50 and 2 of 8 is 25.
    EXPECT_EQ(Row(dialog, 0, 0), (Strings{"Live Home", "6", "3", "50", "8", "2", "25"}));
    // No live skate for the slot: the file's figures.
    EXPECT_EQ(Row(dialog, 0, 1), (Strings{"Home Two", "3", "3", "100", "0", "0", "0"}));
    EXPECT_EQ(Row(dialog, 1, 0), (Strings{"Away One", "9", "2", "22", "1", "0", "0"}));
    // At a period's end the rows come from the files even with skates alive.
    FakeDialog end;
    // From here on the second fake receives the texts, so the first one's rows cannot satisfy the
    // check below.
    s.secondsLeft = 0;
    s.periodCounter = 1;
    LoadStatsIntoDialog(nullptr, &s);
    EXPECT_EQ(Row(end, 0, 0), (Strings{"Home One", "4", "1", "25", "10", "5", "50"}));
}

TEST(StatsCounters, SetupClearsAndFinishAddsToTheCareer)
{
    WorldList world;
    LiveSkate a(2, "a.ply", "A", 5, 2, 7, 3);
    LiveSkate b(1, "b.ply", "B", 1, 1, 1, 1);
    GameObject ball;
    memset(&ball, 0, sizeof ball);
    // The ball stands between the two skates and has a null state, so both functions must skip it
    // by its kind and still reach the skate behind it.
    ball.kind = KIND_BALL;
    ListAddTail(WorldObjectList, &a.object);
    ListAddTail(WorldObjectList, &ball);
    ListAddTail(WorldObjectList, &b.object);
    a.state->player.careerGames = 10;
    a.state->player.careerShots = 100;
    a.state->player.careerGoals = 20;
    a.state->player.careerPasses = 50;
    a.state->player.careerPassesMade = 40;
    a.state->player.careerShootingPercentage = 20;

    // Only the four counters of the current game are cleared. The career figures set above must
    // survive, as the sums below start from them.
    SetupPlayerStats();
    for (LiveSkate* s : {&a, &b}) {
        EXPECT_EQ(s->state->player.shots, 0);
        EXPECT_EQ(s->state->player.goals, 0);
        EXPECT_EQ(s->state->player.passes, 0);
        EXPECT_EQ(s->state->player.passesMade, 0);
        EXPECT_EQ(s->state->player.shootingPercentage, 99);  // kept
    }
    a.state->player.shots = 4;
    a.state->player.goals = 1;
    a.state->player.passes = 6;
    a.state->player.passesMade = 5;
    a.state->player.games = 3;
    FinishPlayerStats();
    const PlayerRecord& p = a.state->player;
    // One game is added for each skate on the list. The other career figures grow by this game's
    // counters, for example 100 + 4 = 104 shots.
    EXPECT_EQ(p.careerGames, 11);
    EXPECT_EQ(p.careerShots, 104);
    EXPECT_EQ(p.careerGoals, 21);
    EXPECT_EQ(p.careerPasses, 56);
    EXPECT_EQ(p.careerPassesMade, 45);
    EXPECT_EQ(p.careerShootingPercentage, 20);  // recomputed on the next read
    // The separate games field is not part of the career sum and stays as set.
    EXPECT_EQ(p.games, 3);
    // This skate's counters are all zero after the setup, yet the game still counts for it.
    EXPECT_EQ(b.state->player.careerGames, 1);
}

TEST(StatsDialog, ButtonsSetTheGameState)
{
    const struct {
        int32_t id;
        int32_t closes;
        uint16_t state;
    } cases[] = {{IDC_STATS_QUIT, 1, GAME_QUIT}, {IDC_STATS_CONTINUE, 1, GAME_BREAK}, {IDC_STATS_REPLAY, 0, 0},
                 {IDC_STATS_CLOCK, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        GameState = 0;
        // The result tells the caller whether to close the dialog. Replay and a control that is no
        // button return 0 and leave the game state alone.
        EXPECT_EQ(StatsDialogCommand(c.id), c.closes);
        EXPECT_EQ(GameState, c.state);
        // A press mirrored from a peer acts alike.
        GameState = 0;
        MirroredCommand = 1;
        EXPECT_EQ(StatsDialogCommand(c.id), c.closes);
        // The flag is global, so it must be cleared before the next case makes its unmirrored
        // call.
        MirroredCommand = 0;
        EXPECT_EQ(GameState, c.state);
    }
    GameState = 0;
}

#ifndef _WIN32
// Host tree only: the pause releases and restarts the display, here the
// host's memory display.

// The pause dialog as the pause sees it: the clock moves on while it is
// open, and it answers as scripted.
struct PauseScript {
    // Moves only when the scripted dialog adds its open time, which makes the length of the pause
    // exact.
    static uint32_t now;
    static uint32_t open;       // ms the dialog stays open
    static uint16_t answer;     // GameState it leaves
    static uint32_t secondsSeen;
    static int32_t runningSeen; // the display was released while it ran
    static int32_t width;
    static uint32_t Clock() { return now; }
    static void Dialog(void*, void*, GameSettings* settings)
    {
        secondsSeen = settings->secondsLeft;
        runningSeen = AbsentDisplayRunning();
        now += open;
        GameState = answer;
    }
    static void Screen(int32_t* w, int32_t* h)
    {
        *w = width;
        *h = 200;
    }
    static uint32_t routes;
    static void* routedTo;
    static void Route(void* window)
    {
        ++routes;
        routedTo = window;
    }
};
uint32_t PauseScript::routes = 0;
void* PauseScript::routedTo = nullptr;
uint32_t PauseScript::now = 0;
uint32_t PauseScript::open = 0;
uint16_t PauseScript::answer = 0;
uint32_t PauseScript::secondsSeen = 0;
// Neither of the two answers expected of the display, so the first case fails if the dialog is
// never run.
int32_t PauseScript::runningSeen = -1;
int32_t PauseScript::width = 320;

// The period's start and end move on by the exact milliseconds of the pause, but the goal time
// only by whole seconds: 3500 ms give 3 and 999 ms give 0. Quitting moves them too, but leaves the
// display, the steering tables and the socket alone.
TEST(StatsPause, ThePauseMovesThePeriodClocksOnByItsLength)
{
    const struct {
        uint32_t open;
        uint16_t answer;
        uint32_t udp;
        uint32_t atGoalShift;
        bool displayAgain;
    } cases[] = {
        {3500, GAME_BREAK, UDP_SOCKET_CLOSED, 3, true},
        {999, GAME_BREAK, 5, 0, true},
        {61000, GAME_QUIT, 5, 61, false},
    };
    // The originals are put back by plain statements at the end. The loop therefore uses only
    // EXPECT checks, since a failing ASSERT would return early and leave the replacements in place
    // for later tests.
    uint32_t (*clock)() = MatchClock;
    void (*dialog)(void*, void*, GameSettings*) = RunStatsDialog;
    void (*screen)(int32_t*, int32_t*) = ScreenSize;
    const uint16_t input = InputType;
    MatchClock = PauseScript::Clock;
    RunStatsDialog = PauseScript::Dialog;
    ScreenSize = PauseScript::Screen;
    void (*route)(void*) = RouteSocketEvents;
    RouteSocketEvents = PauseScript::Route;
    InputType = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.open);
        // Zero is 4096 ms away, so only the 61000 ms pause takes the clock itself past the wrap,
        // to 56904.
        PauseScript::now = 0xFFFFF000u;  // across the clock's wrap
        PauseScript::open = c.open;
        PauseScript::answer = c.answer;
        StartClock = 0xFFFFE000u;
        // Lies past the wrap in each case, at 60500 - 8192 = 52308, so the end is numerically
        // smaller than the start and only unsigned differences give the true length.
        EndClock = StartClock + 60500;
        SecondsLeft = 42;
        SecondsAtGoal = 50;
        UdpSocket = c.udp;
        // Drops the tables of the previous round, so the width checked below can only come from
        // this pause.
        FreeSteeringTables();
        DDInit(nullptr);
        // Must come after DDInit, or the start made here would be counted as one made by the
        // pause.
        AbsentDisplayResetCounts();
        const uint32_t routesBefore = PauseScript::routes;
        // The settings begin with zero seconds left, so the 42 the dialog sees must have been
        // copied from SecondsLeft before it opened.
        GameSettings s = Settings(CLOCK_STANDARD, 0, 0, 1);
        DisplayPauseGame(nullptr, nullptr, &s);
        EXPECT_EQ(s.secondsLeft, 42u);
        EXPECT_EQ(PauseScript::secondsSeen, 42u);
        EXPECT_EQ(PauseScript::runningSeen, 0) << "the display is released for the dialog";
        EXPECT_EQ(StartClock, 0xFFFFE000u + c.open);
        EXPECT_EQ(EndClock - StartClock, 60500u);
        EXPECT_EQ(SecondsAtGoal, 50u + c.atGoalShift);
        EXPECT_EQ(AbsentDisplay.inits, c.displayAgain ? 1u : 0u);
        EXPECT_EQ(AbsentDisplayRunning(), c.displayAgain ? 1 : 0);
        // Steering for the mode in force, and the socket back to the main
        // window, only when play goes on.
        EXPECT_EQ(SteeringTableWidth, c.displayAgain ? 320 : 0);
        // The value 5 merely stands for a socket that is not closed. An open socket alone is not
        // enough: the quit case has one and must not be routed.
        const bool routed = c.displayAgain && c.udp != UDP_SOCKET_CLOSED;
        EXPECT_EQ(PauseScript::routes, routesBefore + (routed ? 1u : 0u));
        if (routed) {
            EXPECT_EQ(PauseScript::routedTo, MainWindow);
        }
        EXPECT_EQ(GameState, c.answer);
        // When play goes on, the pause leaves the display running, so it is released here before
        // the next round starts it again.
        DDRelease();
    }
    UdpSocket = UDP_SOCKET_CLOSED;
    RouteSocketEvents = route;
    FreeSteeringTables();
    MatchClock = clock;
    RunStatsDialog = dialog;
    ScreenSize = screen;
    InputType = input;
    GameState = GAME_RUNNING;
}
#endif

}  // namespace
