// PlayerRecord: one player's profile, read from and written back to its
// keyword text file. The first 472 bytes travel as they stand in the set-up
// messages of a network game, so their layout is fixed.
#ifndef MATCH_PLAYER_FILE_H
#define MATCH_PLAYER_FILE_H

#include <cstddef>
#include <cstdint>

enum : uint16_t {
    PLAYER_LOCAL_HUMAN = 1,
    PLAYER_REMOTE_HUMAN = 2,
    PLAYER_COMPUTER = 3,
};

enum {
    PLAYER_RECORD_BYTES = 1460,
    PLAYER_NAME_BYTES = 64,
    PLAYER_SHARED_BYTES = 472,   // the part the network carries
    PLAYER_CHATTER_LINES = 18,   // lines of a chatter file
    PLAYER_CHATTER_TEXT = 50,    // bytes of each line's buffer
    PLAYER_CHATTER_COUNTERS = 8,
};

struct WaveRecord;

struct PlayerRecord {
    char displayName[PLAYER_NAME_BYTES];  // line 2 of the file
    char fileName[PLAYER_NAME_BYTES];     // line 1
    uint16_t playerKind;                  // Computer
    char team[PLAYER_NAME_BYTES];
    char face[PLAYER_NAME_BYTES];
    char skateFile[PLAYER_NAME_BYTES];
    uint16_t padding;
    int32_t position;
    int32_t year;
    int32_t games;
    int32_t shots;
    int32_t goals;
    int32_t shootingPercentage;  // computed on load
    int32_t passes;
    int32_t passesMade;
    int32_t passingPercentage;
    int32_t careerGames;
    int32_t careerShots;
    int32_t careerGoals;
    int32_t careerShootingPercentage;
    int32_t careerPasses;
    int32_t careerPassesMade;
    int32_t careerPassingPercentage;
    int32_t descLength;
    char* description;  // descLength + 1 bytes, or null
    // Parameters of play (16.16 unless noted).
    int32_t ShootAwayAngle;  // degrees
    int32_t TurnSpeed;
    int32_t ZSpeed;
    int32_t XYSpeed;
    int32_t SlideAroundSpeed;
    int32_t ShootingAccuracy;  // degrees
    int32_t PassingAccuracy;
    int32_t ShootingDistance;
    int32_t ShootAwayDistance;
    int32_t LeaveStateDistance;
    int32_t DefenseDistance;
    int32_t ScreenDistance;
    int32_t DefenseOverSlide;
    int32_t SlideAcceleration;
    int16_t LookAhead;
    int16_t ShotTime;
    int16_t Delay;  // the file's value minus 1
    int16_t ShotStrength;
    uint32_t FailChance;      // bit mask
    uint32_t HalfFailChance;  // bit mask
    int16_t FailLength;
    // The computer players' working part: never in a file, zeroed on read.
    int16_t MistakeCounter;  // >0 frames of inverted controls left, <0 of none
    char chatterLines[PLAYER_CHATTER_LINES][PLAYER_CHATTER_TEXT];
    WaveRecord* chatterWaves[PLAYER_CHATTER_LINES];  // null: the line is silent
    uint16_t ChatterCounters[PLAYER_CHATTER_COUNTERS];
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(PlayerRecord) == PLAYER_RECORD_BYTES, "PlayerRecord is 1460 bytes");
static_assert(offsetof(PlayerRecord, fileName) == 64, "file name at 64");
static_assert(offsetof(PlayerRecord, playerKind) == 128, "player kind at 128");
static_assert(offsetof(PlayerRecord, team) == 130, "team at 130");
static_assert(offsetof(PlayerRecord, face) == 194, "face at 194");
static_assert(offsetof(PlayerRecord, skateFile) == 258, "skate at 258");
static_assert(offsetof(PlayerRecord, position) == 324, "position at 324");
static_assert(offsetof(PlayerRecord, shootingPercentage) == 344, "shooting percentage at 344");
static_assert(offsetof(PlayerRecord, careerPassingPercentage) == 384, "career passing at 384");
static_assert(offsetof(PlayerRecord, descLength) == 388, "description length at 388");
static_assert(offsetof(PlayerRecord, description) == 392, "description at 392");
static_assert(offsetof(PlayerRecord, ShootAwayAngle) == 396, "play parameters from 396");
static_assert(offsetof(PlayerRecord, SlideAcceleration) == 448, "SlideAcceleration at 448");
static_assert(offsetof(PlayerRecord, LookAhead) == 452, "LookAhead at 452");
static_assert(offsetof(PlayerRecord, Delay) == 456, "Delay at 456");
static_assert(offsetof(PlayerRecord, FailChance) == 460, "FailChance at 460");
static_assert(offsetof(PlayerRecord, FailLength) == 468, "FailLength at 468");
static_assert(offsetof(PlayerRecord, MistakeCounter) == 470, "mistake counter after the fail length");
static_assert(offsetof(PlayerRecord, chatterLines) == PLAYER_SHARED_BYTES, "chatter lines after 472");
static_assert(offsetof(PlayerRecord, chatterWaves) == 1372, "wave handles after the lines");
static_assert(offsetof(PlayerRecord, ChatterCounters) == 1444, "counters after the waves");
#endif

// The folder of a player kind: ".\Players\Computer\" (3), ".\Players\Human\"
// (1), ".\Players\Remote\" (any other).
const char* PlayerFolder(uint16_t kind);

// Reads ".\Players\<kind folder>\" + fileName into record (zeroed first), or
// into a new 1460-byte record (malloc) that the caller then owns and frees
// with FreePlayerRecord. Null when the name is not a bare file name, the
// file cannot be opened or memory runs out.
PlayerRecord* LoadPlayerFile(const char* fileName, uint16_t kind, PlayerRecord* record);
// Writes the record to the file named by its own file name field, in the
// folder of its player kind. Nothing is written for a name that is not bare.
void SavePlayerFile(const PlayerRecord* record);
// part x 100 / whole (toward zero), 0 for a whole of 0: the percentages a
// read computes and the statistics dialog shows.
int32_t Percentage(int32_t part, int32_t whole);

// Frees the description and the record.
void FreePlayerRecord(PlayerRecord* record);

// A malloc'd copy of line 2 of folder + fileName without its line end; null
// when the file cannot be opened or memory runs out.
char* ReadFileDisplayName(const char* fileName, const char* folder);

#endif
