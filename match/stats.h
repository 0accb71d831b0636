// Player statistics: the per-game counters of the skates' player records,
// cleared before the first period and added to the career totals after the
// last; and the statistics dialog (1700) shown after every period and in a
// pause, filled through the control seams of game_edges.h.
#ifndef MATCH_STATS_H
#define MATCH_STATS_H

#include <cstdint>

struct GameSettings;

// Every skate of WorldObjectList: shots, goals, passes and completed passes
// := 0 (percentages kept).
void SetupPlayerStats();
// Every skate: career games + 1, the four counters added to the career ones.
void FinishPlayerStats();

enum { STATS_CLOCK_TEXT_BYTES = 48 };

// The dialog's clock line and which buttons it hides.
struct StatsClock {
    char text[STATS_CLOCK_TEXT_BYTES];
    uint16_t hideContinue;  // "End of game"
    uint16_t hideReplay;    // any period end
};

// The clock line for clock type, finished periods P and seconds left (a
// pause when above 0); scoresEqual for the period-end texts.
void StatsClockText(uint32_t clockType, uint16_t periods, uint32_t secondsLeft, bool scoresEqual,
                    StatsClock* clock);

// Fills dialog 1700: team names, score pairs, clock line, player rows.
// In a pause (the settings' secondsLeft above 0) the running period is
// P + 1: its pair shows the current scores without being stored, and the
// rows show the live skates' counts. At a period end the finished period's
// pair is stored and shown, and the rows come from the player files.
void LoadStatsIntoDialog(void* dialog, GameSettings* settings);

// A press of a dialog button (also one mirrored from a peer): sends it to
// the peers, sets GameState (Quit 2, Continue 1). Returns 1 when the dialog
// is to close.
int32_t StatsDialogCommand(int32_t id);

// Players per team of the dialog last opened, for the replay dialog.
extern uint16_t StatsPlayersPerTeam;

// The pause: the settings take SecondsLeft, the display is released, the
// dialog runs; the period clocks move on by the pause's length (and
// SecondsAtGoal by its whole seconds). Unless the player quit, the display
// starts again (the steering tables are rebuilt for the screen then in
// force) and the UDP socket's events go back to the main window; a display
// that cannot start ends the game as a quit.
void DisplayPauseGame(void* instance, void* window, GameSettings* settings);

#endif
