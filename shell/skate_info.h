// The skate information dialog's decisions that need no window: the value
// texts of a skate in readable units, and the walk to the next or previous
// file of a folder's listing, wrapping at both ends.
#ifndef SHELL_SKATE_INFO_H
#define SHELL_SKATE_INFO_H

#include <string>
#include <vector>

#include "match/skate_file.h"

struct SkateInfoText {
    int id;  // the control of dialog 1300
    std::string text;
};
// Name, origin, years, description, the three speeds ("%.1f mph"), turning
// ("%.1f deg/sec"), the three strengths ("%.1f cc") and the three sizes
// ("%d in"); a 16.16 factor shows as its real value times its scale. A null
// skate (one that could not be read) gives every text empty.
std::vector<SkateInfoText> SkateInfoTexts(const SkateRecord* skate);

// The names of a listing in the order the system gave them; current is
// compared ignoring case. The name after current (the first when current
// is the last), or before it (the last when current is the first). False
// when the listing is empty or does not hold current.
bool NextNameAfter(const std::vector<std::string>& listing, const char* current, std::string* next);
bool PrevNameBefore(const std::vector<std::string>& listing, const char* current, std::string* previous);

#endif
