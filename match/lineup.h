// The period's line-up: at the start of every period the ball, one skate per
// slot of the game size (the human handler for humans, a computer player's
// brain for the rest, linked to each other) and, in a single game, the game
// camera. On a network host every object is announced to the peers; a
// client only works out where its own skate will stand.
#ifndef MATCH_LINEUP_H
#define MATCH_LINEUP_H

#include <cstdint>

#include "match/session.h"

// Where a slot's skate stands in a game of a size.
struct LineUpPlace {
    uint16_t team;       // 2 home for slots 0-2, 1 away for slots 3-5
    uint16_t start;      // the field's start point
    int32_t heading;     // 16.16 degrees
    uint16_t position;   // LocalPosition when it is the local skate's
};

// The local skate's place (1-6): it picks the camera's fly-in.
extern uint16_t LocalPosition;

// The place of slot in a game of playersPerTeam (1-3); false for a slot the
// game does not use.
bool LineUpPlaceOf(uint16_t playersPerTeam, int slot, LineUpPlace* place);

// Creates the period's objects for settings and sets LocalPosition. 1 on
// success; 0 after logging the reason, destroying what it made, sending the
// network end message (network games) and closing the status window.
int CreateLineUp(GameSettings* settings);

#endif
