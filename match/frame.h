// The frame and the 60 Hz tick of the match. GameFrame draws one picture and
// then runs as many fixed ticks as the match clock says are due since the
// period's start, so the simulation keeps its speed whatever the drawing
// rate. Also here: the start-of-period reset, the end-of-period removal of
// the period's objects, the score history that the replay plays back, the
// goal shapes' flash and wipe animation, and the full-screen picture shown
// between periods.
#ifndef MATCH_FRAME_H
#define MATCH_FRAME_H

#include <cstdint>

#include "match/session.h"

// Goal shape animation, per team's goal (index TeamIndex; entry 0 is team
// 1's goal, the field's second, red, shape; entry 1 the first, blue): ticks
// of the flash after a score; the shape's state; the shape is to be put back
// at the next frame.
enum GoalShapeState : uint16_t {
    GOAL_SHOWN = 1,
    GOAL_REMOVED = 2,         // taken out of the world
    GOAL_FLASH_KEEP = 4,      // flashing, stays in the world
    GOAL_FLASH_REMOVE = 5,    // flashing, taken out when the flash ends
};
extern int16_t GoalFlashTimer[MATCH_TEAMS];
extern uint16_t GoalState[MATCH_TEAMS];
extern uint16_t GoalReturn[MATCH_TEAMS];
// Texture scroll (16.16) gathered by the ticks since the last frame.
extern int32_t GoalWipeScroll;
const int32_t GOAL_WIPE_STEP = 655;  // 0.01 per tick

// Frames drawn since program start.
extern uint16_t FrameCount;
// Ticks since the DirectPlay queue was last read.
extern int16_t NetPollCount;

// The last 800 ticks' scores and clock, one record written per tick.
enum { SCORE_HISTORY_TICKS = 800 };
struct ScoreHistoryRecord {
    uint16_t team1Score;
    uint16_t team2Score;
    uint32_t secondsLeft;
};
static_assert(sizeof(ScoreHistoryRecord) == 8, "a history record is two words");
extern ScoreHistoryRecord ScoreHistory[SCORE_HISTORY_TICKS];
extern int16_t ScoreHistoryIndex;   // the next record to write
extern int16_t ScoreHistoryCursor;  // the record the replay shows
// Records written this period, at most SCORE_HISTORY_TICKS: the replay's
// range, so that a pause early in a period shows nothing unwritten.
extern uint16_t ScoreHistoryCount;

const int32_t TICKS_PER_SECOND = 60;

// One picture and the ticks due; always 1 (the match loop stops on 0).
int16_t GameFrame();
// One simulation step.
void GameTick();
// Before each period; first is 1 before the first period of a game.
void ResetPeriod(uint16_t first);
// Removes the period's skates, ball, camera and bonus objects and clears
// their globals. Goal posts, obstacles, live bullets and effects stay.
void DestroyGameObjects();
// Draws the full-screen mask file at path (a game path) onto the back
// buffer and flips it; with no mask, or no lock, nothing is drawn and the
// buffer is still flipped.
void ShowMaskScreen(const char* path);

#endif
