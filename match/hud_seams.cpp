// The message lines as plain records; the heads-up display's own module
// takes them over (and draws them) when it lands.
#include "match/hud_seams.h"

#include <cstring>

#include "match/session.h"
#include "match/skate_links.h"

char ScoreboardText[2][MESSAGE_LINE_BYTES] = {{0}, {0}};
char MessageLines[3][MESSAGE_LINE_BYTES] = {{0}, {0}, {0}};
int32_t MessageExpiry = 0;

void SetMessageLines(const char* line1, const char* line2, const char* line3, int32_t timed) {
    if (BeginnerHintsOn && PendingHint == 0) PendingHint = 2;
    const char* lines[3] = {line1, line2, line3};
    for (int i = 0; i < 3; ++i) {
        strncpy(MessageLines[i], lines[i] ? lines[i] : "", MESSAGE_LINE_BYTES - 1);
        MessageLines[i][MESSAGE_LINE_BYTES - 1] = 0;
    }
    MessageExpiry = timed ? static_cast<int32_t>(SecondsLeft) - 1 : 0;
}
