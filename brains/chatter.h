// Chatter: the lines computer players say on game events. Each brain loads
// 18 lines and their waves from its command file at create; a line is said
// at once or scheduled, and one pending line for the whole program fires
// from the frame once its delay has run out. Delayed lines are rationed: one
// per 10 seconds.
#ifndef BRAINS_CHATTER_H
#define BRAINS_CHATTER_H

#include <cstdint>

struct PlayerRecord;

enum {
    CHATTER_TEXT_LIMIT = 48,  // characters of a text line taken from the file
    CHATTER_WAVE_LIMIT = 28,  // characters of a wave name
    CHATTER_SPAN_MS = 10000,  // a delayed line after another within this is dropped
};

// Chatter events: the parameter of the chatter message.
enum ChatterEvent : uint32_t {
    CHATTER_YOU_SCORED = 0,
    CHATTER_OTHER_TEAM_SCORED = 3,
    CHATTER_GUARD_EARLY = 6,
    CHATTER_GUARD_LATE = 7,
    CHATTER_TEAM_WON = 8,
    CHATTER_TEAM_LOST = 9,
    CHATTER_TEAM_SCORED = 10,
    CHATTER_KNOCKED_FROM_YOU = 14,
    CHATTER_YOU_KNOCKED_FREE = 16,
};

// The one pending line of the program: owner null when empty.
struct PendingChatter {
    PlayerRecord* owner;
    int16_t line;
    int32_t delay;  // ms after ChatterStamp
};
extern PendingChatter ChatterSlot;
// MatchClock at the last immediate line or the last scheduling.
extern uint32_t ChatterStamp;

// Loads ".\Players\Commands\" + fileName into the record's lines and (sound
// on) waves, sets the counters to 0, 0, 0, 0, 3500, 3500, 0, 0 and empties
// the pending slot. 0 after logging when the path cannot be made or the
// file cannot be opened; the record is then untouched.
int InitAIMessage(PlayerRecord* record, const char* fileName);
// Says line now (delay 0) or schedules it for delay ms later; a delayed line
// within 10 seconds of the last stamp is dropped. Lines outside 0 .. 17 are
// ignored.
void SayAIMessage(PlayerRecord* record, int16_t line, int32_t delay);
// Once per frame: says the pending line once its delay has passed.
void UpdateAIMessage();
// A brain's record goes away: the pending slot is emptied when the record
// owns it, and the record's waves are released.
void ReleaseAIMessage(PlayerRecord* record);

#endif
