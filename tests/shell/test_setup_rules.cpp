// The game set-up, rules and skate information dialogs' window-free rules:
// entry kinds and first choices, the clash rule, the settings made from the
// choices, the rules form read and filled through a fake dialog, a skate's
// value texts and the walk through a folder's listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <strings.h>
#include <string>
#include <vector>

#include "match/session.h"
#include "match/skate_file.h"
#include "shell/rules_form.h"
#include "shell/setup_ids.h"
#include "shell/setup_rules.h"
#include "shell/skate_info.h"
#include "tests/match/game_folder.h"
#include "tools/writers/match_files.h"

namespace {

// A player list as the dialog fills it: the computer players' names and the
// local player's, sorted as the list sorts them.
std::vector<std::string> SortedList(std::vector<std::string> names)
{
    // Names are ordered ignoring case, so "aa" comes before "Yves". Two names that differ only in
    // case count as equal and may come out in either order.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    return names;
}

std::vector<uint32_t> Kinds(const std::vector<std::string>& texts, const std::string& local,
                            const std::vector<std::string>& remotes = {})
{
    // The kinds have the same indices as the texts, which is how FirstPlayerSelections receives
    // them.
    std::vector<uint32_t> kinds;
    for (const std::string& t : texts) kinds.push_back(PlayerEntryKind(t, local, remotes));
    return kinds;
}

std::vector<std::string> Computers(int n)
{
    std::vector<std::string> names;
    // The letter counts the tens and the digit the units, so 12 gives "CpuB2". The names are
    // therefore already in list order for any n the tests use.
    for (int i = 0; i < n; ++i) names.push_back("Cpu" + std::string(1, char('A' + i / 10)) + char('0' + i % 10));
    return names;
}

// The names the six places get, "" for a place without a selection.
std::vector<std::string> Chosen(const std::vector<std::string>& texts, const std::vector<int>& selections)
{
    std::vector<std::string> names;
    for (int s : selections) names.push_back(s == SETUP_NO_SELECTION ? "" : texts[size_t(s)]);
    return names;
}

TEST(SetupRules, SingleGameFirstChoices)
{
    // The local player takes home 1, and the computer players fill the other places in list order.
    // Places left over when the computers run out have no selection. In the prefix case "Al" must
    // not be mistaken for "Alan" or "Albert".
    struct Case {
        const char* what;
        std::vector<std::string> computers;
        const char* local;
        std::vector<std::string> expected;  // home 1-3, away 1-3
    } cases[] = {
        {"eight computer files", Computers(8), "Zed", {"Zed", "CpuA0", "CpuA1", "CpuA2", "CpuA3", "CpuA4"}},
        {"four computer files", {"Ace", "Blocker", "Dasher", "Rookie"}, "Bo",
         {"Bo", "Ace", "Blocker", "Dasher", "Rookie", ""}},
        {"no computer files", {}, "Al", {"Al", "", "", "", "", ""}},
        {"a local name that is a prefix", {"Alan", "Albert", "Ace"}, "Al",
         {"Al", "Ace", "Alan", "Albert", "", ""}},
        {"the local player first in the list", {"Zack", "Yves"}, "aa", {"aa", "Yves", "Zack", "", "", ""}},
        {"twenty computer files", Computers(20), "Me", {"Me", "CpuA0", "CpuA1", "CpuA2", "CpuA3", "CpuA4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> names = c.computers;
        names.push_back(c.local);
        const std::vector<std::string> texts = SortedList(names);
        const std::vector<uint32_t> kinds = Kinds(texts, c.local);
        // The local name is added once to the computers' names, so just one entry may be taken for
        // the local player, even when others begin with the same letters.
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), ENTRY_LOCAL_HUMAN), 1);
        EXPECT_EQ(Chosen(texts, FirstPlayerSelections(texts, kinds, c.local, {})), c.expected);
    }
}

TEST(SetupRules, KindsIgnoreCaseAndKnowRemotePlayers)
{
    const std::vector<std::string> remotes = {"Bea", "Carl"};
    EXPECT_EQ(PlayerEntryKind("al", "Al", remotes), ENTRY_LOCAL_HUMAN);
    // The whole name has to match: "Alan" only begins with the local name and "Be", below, is only
    // the start of a remote one, so both are computer players.
    EXPECT_EQ(PlayerEntryKind("Alan", "Al", remotes), ENTRY_COMPUTER);
    EXPECT_EQ(PlayerEntryKind("BEA", "Al", remotes), ENTRY_REMOTE_HUMAN);
    EXPECT_EQ(PlayerEntryKind("Be", "Al", remotes), ENTRY_COMPUTER);
    EXPECT_EQ(PlayerEntryKind("", "Al", {}), ENTRY_COMPUTER);
}

// The roster's players go to home 1, away 1, home 2, ...; then computers.
TEST(SetupRules, NetworkGameFirstChoices)
{
    const std::vector<std::string> roster = {"Me", "Bea", "Carl"};
    // The list sorts to Ace, Bea, Carl, Me, Wall, but the roster's own order decides the places:
    // Me gets home 1, Bea away 1 and Carl home 2. The computers carry on alternating, Ace to away
    // 2 and Wall to home 3, and away 3 stays empty.
    const std::vector<std::string> texts = SortedList({"Me", "Bea", "Carl", "Ace", "Wall"});
    const std::vector<uint32_t> kinds = Kinds(texts, "Me", {"Bea", "Carl"});
    EXPECT_EQ(Chosen(texts, FirstPlayerSelections(texts, kinds, "Me", roster)),
              (std::vector<std::string>{"Me", "Carl", "Wall", "Bea", "Ace", ""}));
}

TEST(SetupRules, SelectionByNameAndByPrefixStartAfterEntryZero)
{
    const std::vector<std::string> stadiums = {"Ice Palace", "Meadow", "Ice Rink"};
    // The search starts at entry 1 and comes to entry 0 last, so "Ice" finds "Ice Rink" at 2
    // although "Ice Palace" matches at 0.
    EXPECT_EQ(FindEntryByPrefix(stadiums, "Ice"), 2);
    EXPECT_EQ(FindEntryByPrefix(stadiums, "ice"), 2);
    EXPECT_EQ(FindEntryByPrefix({"Ice Palace", "Meadow"}, "Ice"), 0);  // wraps round to entry 0
    EXPECT_EQ(FindEntryByPrefix(stadiums, "Moor"), SETUP_NO_SELECTION);
    EXPECT_EQ(FindEntryByPrefix({}, "Ice"), SETUP_NO_SELECTION);
    const std::vector<std::string> players = {"Al", "Alan", "al"};
    // Entries 0 and 2 both match when case is ignored, and the search from entry 1 meets the one
    // at 2 first.
    EXPECT_EQ(FindEntryByName(players, "AL"), 2);
    EXPECT_EQ(FindEntryByName(players, "Alan"), 1);
    EXPECT_EQ(FindEntryByName({"Alan", "Al"}, "Al"), 1);  // not the prefix match at entry 0
    EXPECT_EQ(FindEntryByName(players, "Alb"), SETUP_NO_SELECTION);
}

TEST(SetupRules, ClashRuleComparesRowsInUseOnly)
{
    // home 1-3, away 1-3
    const std::vector<std::string> texts = {"Me", "Ace", "Wall", "Ace", "Dasher", ""};
    struct Case {
        int list;
        uint16_t size;
        bool clashes;
    } cases[] = {
        {1, 2, true},   // home row 2 chose away row 1's player
        {3, 2, true},   // and the other way round
        {1, 1, false},  // row 2 is not in use in a one-on-one game
        {3, 1, false},  // away row 1 against home row 2, which is out of use
        {0, 3, false},  {4, 3, false},
        {5, 3, false},  // a list without a selection is never compared
        {2, 2, false},  // the same choice in row 3 while two-on-two
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChoiceClashes(c.list, texts, c.size), c.clashes) << "list " << c.list << " size " << c.size;
    EXPECT_TRUE(ChoiceClashes(1, {"Me", "ace", "", "ACE", "", ""}, 2)) << "names compare ignoring case";
    // There are only six lists, so list 7 has no text to compare and the answer is false.
    EXPECT_FALSE(ChoiceClashes(7, texts, 3));
    EXPECT_EQ(TeamSizeOf(false, false), 1);
    EXPECT_EQ(TeamSizeOf(true, false), 2);
    EXPECT_EQ(TeamSizeOf(false, true), 3);
    // The second flag decides when both are set, so the size is 3. With neither set it falls back
    // to 1.
    EXPECT_EQ(TeamSizeOf(true, true), 3);
}

// Makes a complete set of choices that tests then spoil in one place. The file names carry the
// list index, so a file that ends up in the wrong place shows.
SetupChoices FullChoices(uint16_t size)
{
    SetupChoices c;
    c.homeTeamName = "Home Team";
    c.awayTeamName = "Away Team";
    c.fieldFile = "ice.fld";
    for (int i = 0; i < SETUP_LISTS; ++i) {
        c.playerFiles[i] = "p" + std::to_string(i) + ".ply";
        c.playerKinds[i] = i == 0 ? ENTRY_LOCAL_HUMAN : ENTRY_COMPUTER;
        c.skateFiles[i] = "s" + std::to_string(i) + ".skt";
    }
    c.playersPerTeam = size;
    c.rules = StandardRules;
    return c;
}

TEST(SetupRules, GameSettingsFromTheChoices)
{
    SetupChoices c = FullChoices(3);
    // Longer than the field in the settings: of the 70 letters the first 62 must be kept.
    c.homeTeamName = std::string(70, 'h');
    c.playerKinds[4] = ENTRY_REMOTE_HUMAN;
    GameSettings* s = BuildGameSettings(c);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::string(s->homeTeamName), std::string(62, 'h'));
    EXPECT_STREQ(s->awayTeamName, "Away Team");
    EXPECT_STREQ(s->fieldFile, "ice.fld");
    for (int i = 0; i < SETUP_LISTS; ++i) {
        EXPECT_EQ(std::string(s->playerFiles[i]), "p" + std::to_string(i) + ".ply") << i;
        EXPECT_EQ(std::string(s->skateFiles[i]), "s" + std::to_string(i) + ".skt") << i;
    }
    EXPECT_EQ(s->playerKinds[0], ENTRY_LOCAL_HUMAN);
    EXPECT_EQ(s->playerKinds[3], ENTRY_COMPUTER);
    EXPECT_EQ(s->playerKinds[4], ENTRY_REMOTE_HUMAN);
    EXPECT_EQ(s->playersPerTeam, 3);
    // The rules are copied as a whole record, so every byte is compared.
    EXPECT_EQ(memcmp(&s->rules, &StandardRules, sizeof(RulesRecord)), 0);
    EXPECT_EQ(s->periodCounter, 0);
    EXPECT_EQ(s->secondsLeft, 0u);
    // The settings are a block of their own that the caller has to release with free.
    free(s);
}

TEST(SetupRules, NoGameWithoutTheSelectionsItReads)
{
    struct Case {
        const char* what;
        uint16_t size;
        // Each row changes one thing in a complete set of choices, so the expected result comes
        // from that change alone.
        void (*change)(SetupChoices*);
        bool builds;
    } cases[] = {
        {"everything chosen", 1, [](SetupChoices*) {}, true},
        {"no stadium", 3, [](SetupChoices* c) { c->fieldFile.clear(); }, false},
        {"no home player 1", 1, [](SetupChoices* c) { c->playerFiles[0].clear(); }, false},
        {"no away skate 1", 1, [](SetupChoices* c) { c->skateFiles[3].clear(); }, false},
        {"no home player 3 in two-on-two", 2, [](SetupChoices* c) { c->playerFiles[2].clear(); }, true},
        {"no home player 3 in three-on-three", 3, [](SetupChoices* c) { c->playerFiles[2].clear(); }, false},
        {"no away skate 2 in one-on-one", 1, [](SetupChoices* c) { c->skateFiles[4].clear(); }, true},
        {"no away skate 2 in two-on-two", 2, [](SetupChoices* c) { c->skateFiles[4].clear(); }, false},
    };
    for (const Case& c : cases) {
        SetupChoices choices = FullChoices(c.size);
        c.change(&choices);
        GameSettings* s = BuildGameSettings(choices);
        EXPECT_EQ(s != nullptr, c.builds) << c.what;
        // SetupComplete must give the same verdict as BuildGameSettings, or a set-up reported as
        // complete could fail to start a game.
        EXPECT_EQ(SetupComplete(choices), c.builds) << c.what;
        // When no game was built the pointer is null, and free does nothing with it.
        free(s);
    }
}

// A rules dialog without a window: check states, texts and enabled flags.
struct FakeForm {
    // Looking up a control that was never set adds it as unchecked, disabled or with empty text,
    // so a test only has to fill in the controls it cares about.
    std::map<int, bool> checked;
    std::map<int, std::string> text;
    std::map<int, bool> enabled;
    // The functions capture nothing and find the form again through the pointer passed first. The
    // form must therefore outlive the access made from it.
    RulesFormAccess Access()
    {
        return RulesFormAccess{
            this,
            [](void* d, int id) { return static_cast<FakeForm*>(d)->checked[id]; },
            [](void* d, int id, bool on) { static_cast<FakeForm*>(d)->checked[id] = on; },
            [](void* d, int id, char* out, uint32_t bytes) {
                // The text is cut to the reader's buffer and always terminated, as long as bytes
                // is not 0.
                snprintf(out, bytes, "%s", static_cast<FakeForm*>(d)->text[id].c_str());
            },
            [](void* d, int id, const char* t) { static_cast<FakeForm*>(d)->text[id] = t; },
            [](void* d, int id, bool on) { static_cast<FakeForm*>(d)->enabled[id] = on; },
        };
    }
};

// Puts the eleven rule fields into one list, so that a record can be compared in a single check.
// The expected rows in both tests follow this order.
std::vector<uint32_t> Words(const RulesRecord& r)
{
    return {r.offsides,  r.creaseViolation, r.scoringPossessionChange, r.multiplePointScoring,
            r.backwardsScoring, r.bankScoring, r.quickScoring, r.clockType,
            r.halfLength, r.overtimeLength, r.possessionChangeTime};
}

TEST(RulesForm, FilledAndReadBack)
{
    // The clock type, the eighth word, picks the labels: 1 gives a game length and an overtime, 2
    // a half length and an overtime, 3 a half length and a speed segment.
    struct Case {
        const RulesRecord* record;
        std::vector<uint32_t> words;
        const char* first;
        const char* second;
    } cases[] = {
        {&DefaultRules, {0, 0, 1, 1, 0, 1, 1, 1, 3, 3, 15}, "&Game Length (min)", "O&vertime Length (min)"},
        {&StandardRules, {1, 0, 1, 1, 0, 0, 0, 2, 5, 5, 15}, "&Half Length (min)", "O&vertime Length (min)"},
        {&TournamentRules, {1, 0, 1, 1, 0, 1, 1, 3, 5, 5, 15}, "&Half Length (min)", "S&peed Segment Length (min)"},
    };
    for (const Case& c : cases) {
        FakeForm form;
        FillRulesForm(*c.record, form.Access());
        EXPECT_EQ(form.text[IDC_FIRST_LENGTH_LABEL], c.first);
        EXPECT_EQ(form.text[IDC_SECOND_LENGTH_LABEL], c.second);
        EXPECT_TRUE(form.enabled[IDC_CHANGE_TIME]);
        EXPECT_EQ(form.text[IDC_CHANGE_TIME], "15");
        // The three bools add up to 1 only when exactly one clock button is checked.
        EXPECT_EQ(form.checked[IDC_UNSEGMENTED] + form.checked[IDC_STANDARD_CLOCK] + form.checked[IDC_TRISEGMENTED], 1);
        RulesRecord back = {};
        EXPECT_EQ(ReadRulesForm(&back, form.Access()), RULES_READ);
        EXPECT_EQ(Words(back), c.words);
    }
    RulesRecord odd = DefaultRules;
    odd.clockType = 9;  // anything but 1 and 2 is the tri-segmented clock
    // Without a possession change after scoring the time has no use, so its edit and its label are
    // both disabled.
    odd.scoringPossessionChange = 0;
    FakeForm form;
    form.text[IDC_CHANGE_TIME] = "77";
    FillRulesForm(odd, form.Access());
    EXPECT_TRUE(form.checked[IDC_TRISEGMENTED]);
    EXPECT_FALSE(form.enabled[IDC_CHANGE_TIME]);
    EXPECT_FALSE(form.enabled[IDC_CHANGE_TIME_LABEL]);
    EXPECT_EQ(form.text[IDC_CHANGE_TIME], "77") << "a disabled edit keeps its text";
    // The record is not touched here. UpdateLengthLabels has to take the clock type from the
    // buttons as they now stand.
    form.checked[IDC_TRISEGMENTED] = false;
    form.checked[IDC_UNSEGMENTED] = true;
    UpdateLengthLabels(form.Access());
    EXPECT_EQ(form.text[IDC_FIRST_LENGTH_LABEL], "&Game Length (min)");
}

TEST(RulesForm, NumberFieldsRefuseAnythingButUpToFourDigits)
{
    // The expected words show how far the read got, since a field it did not reach keeps its 7. A
    // bad change time stops it after three fields, a bad first length leaves both lengths alone,
    // and a bad second length comes after the first is stored. An empty edit reads as 0, and with
    // the possession change off the time is stored as 0 without its "x" being refused.
    struct Case {
        const char* changeTime;
        const char* first;
        const char* second;
        bool changeOn;
        RulesFormResult result;
        std::vector<uint32_t> words;  // the record after the read, from all-7s
    } cases[] = {
        {"15", "12a", "5", true, RULES_BAD_FIRST_LENGTH, {1, 0, 1, 1, 0, 1, 0, 2, 7, 7, 15}},
        {"15", "-5", "5", true, RULES_BAD_FIRST_LENGTH, {1, 0, 1, 1, 0, 1, 0, 2, 7, 7, 15}},
        {"15", "", "", true, RULES_READ, {1, 0, 1, 1, 0, 1, 0, 2, 0, 0, 15}},
        {"15", "12345", "5", true, RULES_BAD_FIRST_LENGTH, {1, 0, 1, 1, 0, 1, 0, 2, 7, 7, 15}},
        {"15", "9999", "0012", true, RULES_READ, {1, 0, 1, 1, 0, 1, 0, 2, 9999, 12, 15}},
        {"1 5", "5", "5", true, RULES_BAD_CHANGE_TIME, {1, 0, 1, 7, 7, 7, 7, 7, 7, 7, 7}},
        {"x", "5", "5", false, RULES_READ, {1, 0, 0, 1, 0, 1, 0, 2, 5, 5, 0}},
        {"15", "5", "5.5", true, RULES_BAD_SECOND_LENGTH, {1, 0, 1, 1, 0, 1, 0, 2, 5, 7, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.changeTime) + " / " + c.first + " / " + c.second);
        FakeForm form;
        form.checked = {{IDC_OFFSIDES, true}, {IDC_POSSESSION_CHANGE, c.changeOn}, {IDC_MULTIPLE_POINTS, true},
                        {IDC_BANK, true}, {IDC_STANDARD_CLOCK, true}};
        form.text = {{IDC_CHANGE_TIME, c.changeTime}, {IDC_FIRST_LENGTH, c.first}, {IDC_SECOND_LENGTH, c.second}};
        RulesRecord r;
        // The fill relies on the eleven words lying one after another in the record, starting at
        // offsides.
        uint32_t* w = &r.offsides;
        for (int i = 0; i < 11; ++i) w[i] = 7;
        // A refused read leaves the record partly changed, so a caller that must keep the old
        // rules on failure has to read into a copy.
        const RulesFormResult result = ReadRulesForm(&r, form.Access());
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(Words(r), c.words);
    }
    EXPECT_STREQ(RefusedRuleMessage(RULES_BAD_CHANGE_TIME), "Possesion time must be a number.");
    EXPECT_STREQ(RefusedRuleMessage(RULES_BAD_FIRST_LENGTH), "Game/Half Length must be a number.");
    EXPECT_STREQ(RefusedRuleMessage(RULES_BAD_SECOND_LENGTH), "Overtime/Speed Segment Length must be a number.");
    // Each refusal leads to the edit whose text was refused.
    EXPECT_EQ(RefusedRuleControl(RULES_BAD_CHANGE_TIME), IDC_CHANGE_TIME);
    EXPECT_EQ(RefusedRuleControl(RULES_BAD_FIRST_LENGTH), IDC_FIRST_LENGTH);
    EXPECT_EQ(RefusedRuleControl(RULES_BAD_SECOND_LENGTH), IDC_SECOND_LENGTH);
}

TEST(SkateInfo, ValueTextsOfTheGeneratedBeginner)
{
    GameFolder folder;
    std::string error;
    // Only the one skate that the test loads is written to the folder. If the writers fail, the
    // file is missing and the check below prints their error.
    for (const MatchFile& f : MakeMatchFiles(&error))
        if (f.path == "Skates/Beginner.skt") folder.Write(f.path, f.bytes);
    ASSERT_TRUE(folder.Exists("Skates/Beginner.skt")) << error;
    SkateRecord* skate = LoadSkateFile("Beginner.skt", nullptr);
    ASSERT_NE(skate, nullptr);
    std::map<int, std::string> shown;
    // Collecting the texts by control id makes the comparison independent of their order, and
    // comparing whole maps also catches a control that is missing or one too many.
    for (const SkateInfoText& t : SkateInfoTexts(skate)) shown[t.id] = t.text;
    const std::map<int, std::string> expected = {
        {IDC_SKATE_NAME, "Beginner"},       {IDC_SKATE_ORIGIN, "Zintra"},     {IDC_SKATE_YEARS, "3"},
        {IDC_SKATE_FORWARDS, "250.2 mph"},  {IDC_SKATE_REVERSE, "149.5 mph"}, {IDC_SKATE_LATERAL, "190.7 mph"},
        {IDC_SKATE_TURNING, "280.0 deg/sec"}, {IDC_SKATE_SHOT, "13.0 cc"},    {IDC_SKATE_GRAB, "220.0 cc"},
        {IDC_SKATE_DEFENSE, "30.0 cc"},     {IDC_SKATE_WIDTH, "40 in"},       {IDC_SKATE_LENGTH, "60 in"},
        {IDC_SKATE_HEIGHT, "18 in"},
        {IDC_SKATE_DESCRIPTION,
         "A forgiving skate for a first match: it grips the ground when it slides and turns without fuss."},
    };
    EXPECT_EQ(shown, expected);
    EXPECT_STREQ(skate->bitmap, "Beginner.bmp");
    FreeSkateRecord(skate);
    // Without a record the same controls are still listed, each with an empty text, so a dialog
    // that shows them loses whatever the previous skate left there.
    for (const SkateInfoText& t : SkateInfoTexts(nullptr)) EXPECT_EQ(t.text, "") << t.id;
    EXPECT_EQ(SkateInfoTexts(nullptr).size(), expected.size());
}

TEST(SkateInfo, WalkThroughAListingWrapsAtBothEnds)
{
    const std::vector<std::string> abc = {"a", "b", "c"};
    // The names are matched ignoring case, and the result is spelled as in the listing. A single
    // file is its own neighbour on both sides, and with two files the next and the previous are
    // the same one.
    struct Case {
        std::vector<std::string> listing;
        const char* current;
        bool found;
        const char* next;
        const char* previous;
    } cases[] = {
        {abc, "a", true, "b", "c"}, {abc, "b", true, "c", "a"}, {abc, "c", true, "a", "b"},
        {abc, "B", true, "c", "a"}, {{"one.skt"}, "one.skt", true, "one.skt", "one.skt"},
        {{}, "a", false, "", ""},   {abc, "d", false, "", ""},
        {{"Racer.skt", "Tank.skt"}, "TANK.SKT", true, "Racer.skt", "Racer.skt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        // A name that is not in the listing must leave the output alone. The starting text shows
        // this, which an empty string could not do.
        std::string next = "unchanged", previous = "unchanged";
        EXPECT_EQ(NextNameAfter(c.listing, c.current, &next), c.found);
        EXPECT_EQ(PrevNameBefore(c.listing, c.current, &previous), c.found);
        EXPECT_EQ(next, c.found ? c.next : "unchanged");
        EXPECT_EQ(previous, c.found ? c.previous : "unchanged");
    }
}

}  // namespace
