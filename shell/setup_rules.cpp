/*
 * Turns the dialog's texts into selections, checks them, and packs the final choices into a
 * settings record. One comparison that ignores case serves the entry kinds, the searches and the
 * clash test, so they agree on which names are the same. The first selections expect a list of
 * kinds parallel to the texts, with the values PlayerEntryKind gives. The clash and completeness
 * tests both leave out rows beyond the team size. Nothing is kept between calls.
 */
#include "shell/setup_rules.h"

#include <cstdlib>
#include <cstring>

static bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    // The casts matter: a plain char may be negative, and tolower is undefined for negative values
    // other than EOF.
    for (size_t i = 0; i < a.size(); ++i)
        if (tolower(uint8_t(a[i])) != tolower(uint8_t(b[i]))) return false;
    return true;
}

static bool StartsIgnoringCase(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && SameIgnoringCase(text.substr(0, prefix.size()), prefix);
}

uint32_t PlayerEntryKind(const std::string& text, const std::string& localName,
                         const std::vector<std::string>& remoteNames)
{
    // The local name is tested first, so an entry that matches both the local player and a remote
    // one counts as local.
    if (SameIgnoringCase(text, localName)) return ENTRY_LOCAL_HUMAN;
    for (const std::string& remote : remoteNames)
        if (SameIgnoringCase(text, remote)) return ENTRY_REMOTE_HUMAN;
    return ENTRY_COMPUTER;
}

template <typename Match>
static int FindFromOne(const std::vector<std::string>& texts, Match match)
{
    const size_t n = texts.size();
    // The remainder does the wrapping: three entries are tried as 1, 2, 0, and a single entry as
    // 0. An empty list never enters the loop, so there is no division by zero.
    for (size_t step = 1; step <= n; ++step) {
        const size_t i = step % n;
        if (match(texts[i])) return int(i);
    }
    return SETUP_NO_SELECTION;
}

int FindEntryByName(const std::vector<std::string>& texts, const std::string& name)
{
    return FindFromOne(texts, [&](const std::string& t) { return SameIgnoringCase(t, name); });
}

int FindEntryByPrefix(const std::vector<std::string>& texts, const std::string& prefix)
{
    return FindFromOne(texts, [&](const std::string& t) { return StartsIgnoringCase(t, prefix); });
}

std::vector<int> FirstPlayerSelections(const std::vector<std::string>& texts, const std::vector<uint32_t>& kinds,
                                       const std::string& localName, const std::vector<std::string>& rosterNames)
{
    std::vector<int> chosen(SETUP_LISTS, SETUP_NO_SELECTION);
    // Places in the order they are filled, as slot indexes.
    std::vector<int> order;
    if (rosterNames.empty()) {
        chosen[0] = FindEntryByName(texts, localName);
        order = {1, 2, 3, 4, 5};
    } else {
        static const int byRoster[SETUP_LISTS] = {0, 3, 1, 4, 2, 5};
        size_t used = 0;
        // A roster name without an entry leaves its place unselected, and no computer entry fills
        // it. Names after the sixth are ignored. Two names take lists 0 and 3, which leaves the
        // order 1, 4, 2, 5.
        for (; used < rosterNames.size() && used < SETUP_LISTS; ++used)
            chosen[byRoster[used]] = FindEntryByName(texts, rosterNames[used]);
        for (size_t i = used; i < SETUP_LISTS; ++i) order.push_back(byRoster[i]);
    }
    // The position carries over from one place to the next, so no entry is handed out twice. An
    // entry with no kind is skipped like a human one.
    size_t next = 0;
    for (int place : order) {
        while (next < texts.size() && (next >= kinds.size() || kinds[next] != ENTRY_COMPUTER)) ++next;
        if (next >= texts.size()) break;  // the places left stay without a selection
        chosen[place] = int(next++);
    }
    return chosen;
}

bool ChoiceClashes(int list, const std::vector<std::string>& texts, uint16_t playersPerTeam)
{
    if (list < 0 || list >= SETUP_LISTS || size_t(list) >= texts.size()) return false;
    if (SetupRowOf(list) >= playersPerTeam || texts[list].empty()) return false;
    for (int other = 0; other < SETUP_LISTS && size_t(other) < texts.size(); ++other) {
        // With one player per team only lists 0 and 3 are compared, so a name left in another row
        // cannot clash.
        if (other == list || SetupRowOf(other) >= playersPerTeam || texts[other].empty()) continue;
        if (SameIgnoringCase(texts[other], texts[list])) return true;
    }
    return false;
}

uint16_t TeamSizeOf(bool twoChecked, bool threeChecked)
{
    return threeChecked ? 3 : twoChecked ? 2 : 1;
}

bool SetupComplete(const SetupChoices& choices)
{
    if (choices.fieldFile.empty()) return false;
    for (int i = 0; i < SETUP_LISTS; ++i) {
        if (SetupRowOf(i) >= choices.playersPerTeam) continue;
        if (choices.playerFiles[i].empty() || choices.skateFiles[i].empty()) return false;
    }
    return true;
}

// Copies at most limit characters of text into a field of GAME_NAME_BYTES.
static void CopyCut(char* field, const std::string& text, size_t limit)
{
    // The limit must be below GAME_NAME_BYTES, because the terminator is written after the last
    // copied character.
    const size_t n = text.size() < limit ? text.size() : limit;
    memcpy(field, text.data(), n);
    field[n] = 0;
}

GameSettings* BuildGameSettings(const SetupChoices& choices)
{
    if (!SetupComplete(choices)) return nullptr;
    // The caller owns the record and releases it with free.
    auto* settings = static_cast<GameSettings*>(calloc(1, sizeof(GameSettings)));
    if (!settings) return nullptr;
    const size_t teamLimit = GAME_NAME_BYTES - 2;  // read with a 63-character buffer
    const size_t fileLimit = GAME_NAME_BYTES - 1;
    CopyCut(settings->homeTeamName, choices.homeTeamName, teamLimit);
    CopyCut(settings->awayTeamName, choices.awayTeamName, teamLimit);
    CopyCut(settings->fieldFile, choices.fieldFile, fileLimit);
    // Lists of unused rows are copied as well, whether or not they hold a selection.
    for (int i = 0; i < SETUP_LISTS; ++i) {
        CopyCut(settings->playerFiles[i], choices.playerFiles[i], fileLimit);
        CopyCut(settings->skateFiles[i], choices.skateFiles[i], fileLimit);
        settings->playerKinds[i] = uint16_t(choices.playerKinds[i]);
    }
    settings->playersPerTeam = choices.playersPerTeam;
    settings->rules = choices.rules;
    return settings;
}
