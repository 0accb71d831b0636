// The rules a period runs by that need no display or line-up: the mouse
// steering tables, which period ends the game, the period-over picture, the
// end-of-game chatter and the network handshakes' deadline.
#ifndef MATCH_PERIOD_RULES_H
#define MATCH_PERIOD_RULES_H

#include <cstdint>

// Mouse position to stick value (0..255, 128 at rest) per screen column and
// row, built from the screen size in force.
extern uint16_t* SteeringTableX;
extern uint16_t* SteeringTableY;
extern int32_t SteeringTableWidth;
extern int32_t SteeringTableHeight;
// (Re)builds both tables from ScreenSize; the old tables are freed.
void BuildSteeringTables();
// One axis of size n into table (n entries): a size below 2 gives one entry
// of 128.
void BuildSteeringAxis(uint16_t* table, int32_t n);
// The stick value of a cursor position, clamped into the table; 128 without
// tables.
uint16_t SteeringX(int32_t x);
uint16_t SteeringY(int32_t y);
void FreeSteeringTables();

// The period just played ends the game (end chatter, career statistics):
// Unsegmented always; Standard after the first period with unequal scores;
// TriSegmented in the third period. periods is the settings' counter as it
// stood while the period ran; scoresEqual at the period's end.
bool IsLastPeriod(uint32_t clockType, uint16_t periods, bool scoresEqual);

// End-of-game chatter: with unequal scores the first skate of the winning
// team hears event 8 and the first of the losing team event 9.
void EndGameAICommand();

// The picture of a period's end (".\Masks\..." or null for none), by the
// local skate's team for won and lost.
const char* PeriodOverPicture(uint32_t clockType, uint16_t periods);

// Whole seconds of the network delay for the handshake deadlines, 0..60.
uint32_t HandshakeDelaySeconds();
// The handshakes' time limit in ms: d x 16000 + 21000.
uint32_t HandshakeLimitMs();

#endif
