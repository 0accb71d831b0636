/*
 * Checks the three built-in rules records word by word, the copy SetGameRules makes into
 * CurrentRules, and the mapping from team numbers to indexes. CurrentRules is shared by the whole
 * program, so the test that changes it installs the default rules again.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "match/rules.h"
#include "match/session.h"

namespace {

// The built-in records against the values the set-up and rules dialogs show.
TEST(SessionRecords, BuiltInRules) {
    struct Case {
        const char* name;
        const RulesRecord* rules;
        uint32_t words[11];
    };
    const Case cases[] = {
        {"default", &DefaultRules, {0, 0, 1, 1, 0, 1, 1, 1, 3, 3, 15}},
        {"standard", &StandardRules, {1, 0, 1, 1, 0, 0, 0, 2, 5, 5, 15}},
        {"tournament", &TournamentRules, {1, 0, 1, 1, 0, 1, 1, 3, 5, 5, 15}},
    };
    for (const Case& c : cases) {
        uint32_t words[11];
        // Copying the record into plain words checks its field order as well as its values.
        memcpy(words, c.rules, sizeof words);
        for (int i = 0; i < 11; ++i) EXPECT_EQ(words[i], c.words[i]) << c.name << " word " << i;
    }
    EXPECT_EQ(DefaultRules.clockType, CLOCK_UNSEGMENTED);
    EXPECT_EQ(StandardRules.clockType, CLOCK_STANDARD);
    EXPECT_EQ(TournamentRules.clockType, CLOCK_TRISEGMENTED);
}

// SetGameRules copies the record that the game's settings carry.
TEST(SessionRecords, SettingsCarryTheRulesToTheMatch) {
    static GameSettings settings;
    memset(&settings, 0, sizeof settings);
    settings.rules = TournamentRules;
    // No built-in record contains a 9, so finding it in CurrentRules proves the settings' own copy
    // was used.
    settings.rules.possessionChangeTime = 9;
    SetGameRules(&settings.rules);
    EXPECT_EQ(CurrentRules.possessionChangeTime, 9u);
    EXPECT_EQ(CurrentRules.clockType, CLOCK_TRISEGMENTED);
    EXPECT_EQ(CurrentRules.offsides, 1u);
    SetGameRules(&DefaultRules);
}

// Teams are numbered 1 and 2, while their indexes start at 0.
TEST(SessionRecords, TeamIndexes) {
    EXPECT_EQ(TeamIndex(1), 0);
    EXPECT_EQ(TeamIndex(2), 1);
    EXPECT_EQ(OtherTeam(1), 2);
    EXPECT_EQ(OtherTeam(2), 1);
}

}  // namespace
