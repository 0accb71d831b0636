// The frame and the 60 Hz tick of the match: the goal shapes' animation
// words that the goal code starts and the frame plays, and the frame count.
#ifndef MATCH_FRAME_H
#define MATCH_FRAME_H

#include <cstdint>

#include "match/session.h"

// Goal shape animation, per team's goal (index TeamIndex; entry 0 is team
// 1's goal, the field's second, red, shape): ticks of the flash after a
// score; the shape's state; the shape is to be put back at the next frame.
enum GoalShapeState : uint16_t {
    GOAL_SHOWN = 1,
    GOAL_REMOVED = 2,         // taken out of the world
    GOAL_FLASH_KEEP = 4,      // flashing, stays in the world
    GOAL_FLASH_REMOVE = 5,    // flashing, taken out when the flash ends
};
extern int16_t GoalFlashTimer[MATCH_TEAMS];
extern uint16_t GoalState[MATCH_TEAMS];
extern uint16_t GoalReturn[MATCH_TEAMS];

// Frames drawn since program start.
extern uint16_t FrameCount;

#endif
