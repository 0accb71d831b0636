// The game set-up dialog's decisions that need no window: the kind of each
// player entry, the six first choices, the clash rule, selecting entries by
// name and by prefix, and the game settings made from the choices.
#ifndef SHELL_SETUP_RULES_H
#define SHELL_SETUP_RULES_H

#include <cstdint>
#include <string>
#include <vector>

#include "match/session.h"

// The six player lists (and their skate lists) in settings slot order:
// home rows 1 to 3, then away rows 1 to 3. The row of list i is i % 3.
enum {
    SETUP_LISTS = 6,
    SETUP_ROWS = 3,
    SETUP_NO_SELECTION = -1,
};
inline int SetupRowOf(int list) { return list % SETUP_ROWS; }

// Player entry kinds (as the settings carry them).
enum : uint32_t {
    ENTRY_LOCAL_HUMAN = 1,
    ENTRY_REMOTE_HUMAN = 2,
    ENTRY_COMPUTER = 3,
};

// The kind of one entry: its text equals the local player's name (ignoring
// case), else one of the remote players' names, else a computer player.
uint32_t PlayerEntryKind(const std::string& text, const std::string& localName,
                         const std::vector<std::string>& remoteNames);

// Entry of texts whose text equals name ignoring case, looking from entry 1
// on and wrapping round to entry 0; SETUP_NO_SELECTION when none does.
int FindEntryByName(const std::vector<std::string>& texts, const std::string& name);
// The same with the entry's text starting with prefix (the list box's own
// selection by text).
int FindEntryByPrefix(const std::vector<std::string>& texts, const std::string& prefix);

// The six first selections in slot order (SETUP_NO_SELECTION for a place
// the computer entries do not reach). Single game (no roster names): home
// row 1 the local player by name, then home rows 2 and 3 and away rows 1 to
// 3 the computer entries in list order. Network game: the roster's players
// by name in roster order to home 1, away 1, home 2, away 2, home 3, away 3,
// the places left in that order to the computer entries in list order.
std::vector<int> FirstPlayerSelections(const std::vector<std::string>& texts, const std::vector<uint32_t>& kinds,
                                       const std::string& localName, const std::vector<std::string>& rosterNames);

// The choice of list (0..5) clashes when its row is in use and its text
// equals, ignoring case, the text of another list of a row in use. texts:
// the six lists' selected texts, empty for a list without a selection
// (never compared).
bool ChoiceClashes(int list, const std::vector<std::string>& texts, uint16_t playersPerTeam);

// The team size of the game-size buttons: 3 when three-on-three is checked,
// else 2 when two-on-two is, else 1.
uint16_t TeamSizeOf(bool twoChecked, bool threeChecked);

// What the dialog holds when "Play &Game" reads it.
struct SetupChoices {
    std::string homeTeamName;
    std::string awayTeamName;
    std::string fieldFile;                  // empty: no stadium selected
    std::string playerFiles[SETUP_LISTS];   // empty: no selection
    uint32_t playerKinds[SETUP_LISTS];
    std::string skateFiles[SETUP_LISTS];
    uint16_t playersPerTeam;
    RulesRecord rules;
};
// Every list a game of this size reads has a selection: the stadium and
// the player and skate lists of the rows in use.
bool SetupComplete(const SetupChoices& choices);
// A new settings record (malloc, zeroed) from the choices: team names cut
// to 62 characters, file names to 63; null when memory runs out or a list
// the game reads has no selection.
GameSettings* BuildGameSettings(const SetupChoices& choices);

#endif
