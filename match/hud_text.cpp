// The heads-up display's text panels: the three message lines, the clock
// with the possession countdown, and the scoreboard.
#include <cstdio>
#include <cstring>

#include "match/hud.h"
#include "match/rules.h"
#include "match/session.h"
#include "match/skate_links.h"
#include "match/world.h"

// Holds the message and scoreboard texts and draws them together with the clock. The setters fill
// fixed buffers that the draw functions read later, alongside the clock, rules and score globals.
// SetScoreboardNames has to come before DrawScoreboard, which writes only from byte 6 on: with
// byte 0 still zero the string reads as empty. Drawing passes through Text, which does nothing
// without a pane or a loaded font.
char MessageLines[3][MESSAGE_LINE_BYTES] = {{0}, {0}, {0}};
int32_t MessageExpiry = 0;
char ScoreboardText[2][MESSAGE_LINE_BYTES] = {{0}, {0}};

namespace {
bool HudLayout() { return HudOn && !OutsideView; }

void Text(Pane* pane, int32_t x, int32_t y, const char* text, const uint8_t* table) {
    if (!pane || !HudFont.image) return;
    StringDraw(pane, x, y, &HudFont, text, table);
}

int32_t TextWidth(const char* text) {
    int32_t width = 0;
    if (!HudFont.image) return 0;
    for (const char* c = text; *c; ++c) width += CharWidth(&HudFont, static_cast<uint8_t>(*c));
    return width;
}

void SetName(char* text, const char* name) {
    // Blanks cover the name and the gap, so a short name still leaves the score at byte 6: "AB" is
    // followed by four blanks.
    memset(text, 0, MESSAGE_LINE_BYTES);
    memset(text, ' ', 8);
    for (int i = 0; name && i < 4 && name[i]; ++i) text[i] = name[i];
}
}  // namespace

void ClearMessageLines() {
    for (auto& line : MessageLines) line[0] = 0;
}

void SetMessageLines(const char* line1, const char* line2, const char* line3, int32_t timed) {
    if (BeginnerHintsOn && PendingHint == 0) PendingHint = 2;
    const char* lines[3] = {line1, line2, line3};
    for (int i = 0; i < 3; ++i) {
        // strncpy adds no terminator when the source fills the space, hence the explicit zero
        // after it. A null line is stored as empty.
        strncpy(MessageLines[i], lines[i] ? lines[i] : "", MESSAGE_LINE_BYTES - 1);
        MessageLines[i][MESSAGE_LINE_BYTES - 1] = 0;
    }
    // Set at 100 seconds left, the expiry is 99 and the lines go when the clock reads 98, so they
    // last between one and two seconds.
    MessageExpiry = timed ? static_cast<int32_t>(SecondsLeft) - 1 : 0;
}

void DrawMessageLines(Pane* pane) {
    // An empty first line hides the other two as well.
    if (!MessageLines[0][0]) return;
    if (static_cast<int32_t>(SecondsLeft) < MessageExpiry) {
        ClearMessageLines();
        MessageExpiry = 0;
        return;
    }
    if (HudLayout()) {
        for (int i = 0; i < 3; ++i) Text(pane, 0, 10 * i, MessageLines[i], HudDarkGreen);
        return;
    }
    int32_t x = ViewMode == 1 ? 50 : 80, y = ViewMode == 1 ? 150 : 190;
    int32_t w1 = TextWidth(MessageLines[0]), w2 = TextWidth(MessageLines[1]);
    Text(pane, x, y, MessageLines[0], HudLightGreen);
    // Outside the HUD layout the lines share one row with 4-pixel gaps. From x = 80 with widths 40
    // and 30, they start at 80, 124 and 158.
    Text(pane, x + 4 + w1, y, MessageLines[1], HudLightGreen);
    Text(pane, x + 8 + w1 + w2, y, MessageLines[2], HudLightGreen);
}

void DrawClock(Pane* pane) {
    char text[24];
    snprintf(text, sizeof text, "%d:%02d\n", static_cast<int>(SecondsLeft / 60), static_cast<int>(SecondsLeft % 60));
    bool hud = HudLayout(), reduced = ViewMode == 1;
    int32_t x = hud ? 0 : reduced ? 105 : 132, y = hud ? 0 : 11;
    Text(pane, x, y, text, HudDarkGreen);
    // The countdown needs both a time limit in the rules and a team with its TeamScored entry set.
    if (!CurrentRules.possessionChangeTime || !(TeamScored[0] || TeamScored[1])) return;
    // Signed: a countdown run past zero is not shown.
    int64_t left = int64_t(CurrentRules.possessionChangeTime) - int64_t(SecondsAtGoal) + int64_t(SecondsLeft);
    // The clock runs down, so the time used is SecondsAtGoal minus SecondsLeft. A limit of 30 with
    // 100 at the goal and 90 now leaves 20.
    if (left < 0) return;
    snprintf(text, sizeof text, "%2d\n", static_cast<int>(left));
    int32_t cx = hud ? (reduced ? 32 : 33) : (reduced ? 137 : 164);
    Text(pane, cx, y, text, HudOrange);
}

void SetScoreboardNames(const char* home, const char* away) {
    // The home side is team 2 and so takes index 1; the away side is team 1.
    SetName(ScoreboardText[1], home);
    SetName(ScoreboardText[0], away);
}

void DrawScoreboard(Pane* pane) {
    // The scores are written afresh on each draw, bounded by the 26 bytes left after the name and
    // gap.
    for (int t = 0; t < 2; ++t)
        snprintf(ScoreboardText[t] + 6, MESSAGE_LINE_BYTES - 6, "%d", static_cast<int>(TeamScore[t]));
    bool reduced = ViewMode == 1;
    int32_t x1, x2, y;
    if (HudLayout()) {
        x1 = 0, x2 = reduced ? 52 : 55, y = 0;
    } else {
        x1 = reduced ? 90 : 113, x2 = reduced ? 137 : 165, y = 2;
    }
    Text(pane, x1, y, ScoreboardText[0], HudRed);
    Text(pane, x2, y, ScoreboardText[1], HudBlue);
}
