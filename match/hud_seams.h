// What the ball and the rules show on the heads-up display: the three
// message lines and the scoreboard texts. The heads-up display defines them;
// until it lands, hud_seams.cpp keeps the lines in plain records.
#ifndef MATCH_HUD_SEAMS_H
#define MATCH_HUD_SEAMS_H

#include <cstdint>

enum { MESSAGE_LINE_BYTES = 32 };

// Per team (index team - 1): four name characters, blanks, then the score.
extern char ScoreboardText[2][MESSAGE_LINE_BYTES];
// The lines as last set (at most 31 characters each, always terminated).
extern char MessageLines[3][MESSAGE_LINE_BYTES];
// SecondsLeft value at which the lines are cleared; 0 lasting.
extern int32_t MessageExpiry;

// timed: the lines expire after a second or two of game clock.
void SetMessageLines(const char* line1, const char* line2, const char* line3, int32_t timed);

#endif
