// The rules dialog's controls and their rules, through a small access
// record so that they need no window: filling the controls from a rules
// record, reading them back with the number fields checked, and the length
// labels of each clock scheme.
#ifndef SHELL_RULES_FORM_H
#define SHELL_RULES_FORM_H

#include <cstdint>

#include "match/session.h"

// The controls of dialog 1400 as a caller reaches them.
struct RulesFormAccess {
    void* dialog;
    bool (*isChecked)(void* dialog, int id);
    void (*setChecked)(void* dialog, int id, bool checked);
    // Reads at most bytes - 1 characters, terminated.
    void (*getText)(void* dialog, int id, char* text, uint32_t bytes);
    void (*setText)(void* dialog, int id, const char* text);
    void (*enable)(void* dialog, int id, bool enabled);
};

// A number field: decimal digits only, at most RULE_NUMBER_DIGITS of them
// (the period clock multiplies minutes by 60000 in 32 bits); empty is 0.
enum { RULE_NUMBER_DIGITS = 4 };
bool ParseRuleNumber(const char* text, uint32_t* value);

// The two length labels (1417, 1418) of a clock scheme; any value but 1
// and 2 is the tri-segmented clock's.
const char* FirstLengthLabel(uint32_t clockType);
const char* SecondLengthLabel(uint32_t clockType);

// Puts the record into the controls: switches, the change time's edit and
// label enabled with the switch (the edit keeps its text when disabled),
// the clock button of the scheme, the labels and the two lengths.
void FillRulesForm(const RulesRecord& record, const RulesFormAccess& form);
// Sets the labels from the checked clock button.
void UpdateLengthLabels(const RulesFormAccess& form);

// Which field refused its text, and what to tell the player.
enum RulesFormResult {
    RULES_READ = 0,
    RULES_BAD_CHANGE_TIME,
    RULES_BAD_FIRST_LENGTH,
    RULES_BAD_SECOND_LENGTH,
};
// The edit to focus and the message of a refusal.
int RefusedRuleControl(RulesFormResult result);
const char* RefusedRuleMessage(RulesFormResult result);

// Reads the controls into the record field by field in order, storing each
// as it goes, so a refused field leaves the fields before it stored.
RulesFormResult ReadRulesForm(RulesRecord* record, const RulesFormAccess& form);

#endif
