/*
 * Moves a RulesRecord into the rules dialog's controls and back, and supplies the label texts and
 * the refusals. Controls are reached only through the function pointers of RulesFormAccess, so no
 * window call is made here. Filling and reading both pair SwitchField with kSwitchIds by index, so
 * the two orders must stay equal. Reading stops at the first number ParseRuleNumber refuses, and
 * the result it returns selects the message and the control to show.
 */
#include "shell/rules_form.h"

#include <cstdio>

#include "shell/setup_ids.h"

bool ParseRuleNumber(const char* text, uint32_t* value)
{
    // Empty text never enters the loop and is accepted as 0.
    uint32_t v = 0;
    int digits = 0;
    for (const char* p = text; *p; ++p, ++digits) {
        // The count is tested before the digit is added, so exactly RULE_NUMBER_DIGITS digits pass
        // and one more is refused, leading zeros included. Signs and blanks are refused too.
        if (*p < '0' || *p > '9' || digits == RULE_NUMBER_DIGITS) return false;
        v = v * 10 + uint32_t(*p - '0');
    }
    *value = v;
    return true;
}

const char* FirstLengthLabel(uint32_t clockType)
{
    return clockType == CLOCK_UNSEGMENTED ? "&Game Length (min)" : "&Half Length (min)";
}

const char* SecondLengthLabel(uint32_t clockType)
{
    // The second length is one field with two meanings: overtime under the first two clocks, the
    // speed segment under the third.
    return clockType == CLOCK_UNSEGMENTED || clockType == CLOCK_STANDARD ? "O&vertime Length (min)"
                                                                         : "S&peed Segment Length (min)";
}

// The seven switches and their check boxes, in field order.
static uint32_t* SwitchField(RulesRecord* r, int i)
{
    // The index must be 0 to 6; index 2, the possession change, is the one the change time depends
    // on.
    uint32_t* const fields[7] = {&r->offsides,     &r->creaseViolation, &r->scoringPossessionChange,
                                 &r->multiplePointScoring, &r->backwardsScoring, &r->bankScoring,
                                 &r->quickScoring};
    return fields[i];
}
static const int kSwitchIds[7] = {IDC_OFFSIDES, IDC_CREASE,   IDC_POSSESSION_CHANGE, IDC_MULTIPLE_POINTS,
                                  IDC_BACKWARDS, IDC_BANK, IDC_QUICK};
static const int kClockIds[3] = {IDC_UNSEGMENTED, IDC_STANDARD_CLOCK, IDC_TRISEGMENTED};

static void SetNumber(const RulesFormAccess& form, int id, uint32_t value)
{
    char text[16];
    snprintf(text, sizeof text, "%u", unsigned(value));
    form.setText(form.dialog, id, text);
}

static uint32_t CheckedClock(const RulesFormAccess& form)
{
    if (form.isChecked(form.dialog, IDC_UNSEGMENTED)) return CLOCK_UNSEGMENTED;
    if (form.isChecked(form.dialog, IDC_STANDARD_CLOCK)) return CLOCK_STANDARD;
    // With neither of the others checked the clock counts as trisegmented, so a form with no
    // button checked still gives a valid type.
    return CLOCK_TRISEGMENTED;
}

static void SetLabels(const RulesFormAccess& form, uint32_t clockType)
{
    form.setText(form.dialog, IDC_FIRST_LENGTH_LABEL, FirstLengthLabel(clockType));
    form.setText(form.dialog, IDC_SECOND_LENGTH_LABEL, SecondLengthLabel(clockType));
}

void FillRulesForm(const RulesRecord& record, const RulesFormAccess& form)
{
    // SwitchField hands out writable pointers, so the const record is copied first.
    RulesRecord r = record;
    for (int i = 0; i < 7; ++i) form.setChecked(form.dialog, kSwitchIds[i], *SwitchField(&r, i) != 0);
    const bool change = r.scoringPossessionChange != 0;
    form.enable(form.dialog, IDC_CHANGE_TIME, change);
    form.enable(form.dialog, IDC_CHANGE_TIME_LABEL, change);
    // With the switch off, the edit keeps whatever text it had.
    if (change) SetNumber(form, IDC_CHANGE_TIME, r.possessionChangeTime);
    // Any type other than the first two selects the third button, matching the fallback in
    // CheckedClock.
    const int clock = r.clockType == CLOCK_UNSEGMENTED ? 0 : r.clockType == CLOCK_STANDARD ? 1 : 2;
    for (int i = 0; i < 3; ++i) form.setChecked(form.dialog, kClockIds[i], i == clock);
    SetLabels(form, r.clockType);
    SetNumber(form, IDC_FIRST_LENGTH, r.halfLength);
    SetNumber(form, IDC_SECOND_LENGTH, r.overtimeLength);
}

void UpdateLengthLabels(const RulesFormAccess& form)
{
    SetLabels(form, CheckedClock(form));
}

int RefusedRuleControl(RulesFormResult result)
{
    switch (result) {
    case RULES_BAD_CHANGE_TIME: return IDC_CHANGE_TIME;
    case RULES_BAD_FIRST_LENGTH: return IDC_FIRST_LENGTH;
    case RULES_BAD_SECOND_LENGTH: return IDC_SECOND_LENGTH;
    case RULES_READ: break;
    }
    return 0;
}

const char* RefusedRuleMessage(RulesFormResult result)
{
    switch (result) {
    case RULES_BAD_CHANGE_TIME: return "Possesion time must be a number.";
    case RULES_BAD_FIRST_LENGTH: return "Game/Half Length must be a number.";
    case RULES_BAD_SECOND_LENGTH: return "Overtime/Speed Segment Length must be a number.";
    case RULES_READ: break;
    }
    return "";
}

static bool ReadNumber(const RulesFormAccess& form, int id, uint32_t* field)
{
    char text[99] = {};  // at most 98 characters, as the edit is read
    form.getText(form.dialog, id, text, sizeof text);
    uint32_t value;
    // The field is written only after the whole text parsed, so a refused number leaves its old
    // value.
    if (!ParseRuleNumber(text, &value)) return false;
    *field = value;
    return true;
}

RulesFormResult ReadRulesForm(RulesRecord* record, const RulesFormAccess& form)
{
    // Stops after index 2, because the change time is checked right after its own switch and
    // before the remaining four.
    for (int i = 0; i < 3; ++i) *SwitchField(record, i) = form.isChecked(form.dialog, kSwitchIds[i]) ? 1 : 0;
    if (record->scoringPossessionChange) {
        if (!ReadNumber(form, IDC_CHANGE_TIME, &record->possessionChangeTime)) return RULES_BAD_CHANGE_TIME;
    } else {
        // The edit is not read while the switch is off, so leftover text in it cannot cause a
        // refusal.
        record->possessionChangeTime = 0;
    }
    for (int i = 3; i < 7; ++i) *SwitchField(record, i) = form.isChecked(form.dialog, kSwitchIds[i]) ? 1 : 0;
    record->clockType = CheckedClock(form);
    // With several bad numbers the first in this order is reported: change time, first length,
    // second length.
    if (!ReadNumber(form, IDC_FIRST_LENGTH, &record->halfLength)) return RULES_BAD_FIRST_LENGTH;
    if (!ReadNumber(form, IDC_SECOND_LENGTH, &record->overtimeLength)) return RULES_BAD_SECOND_LENGTH;
    return RULES_READ;
}
