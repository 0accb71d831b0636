// The game session's records and globals: the settings the set-up dialog
// fills for one game, the rules record with its three built-in values, and
// the match-wide globals that the period, the frame, the objects and the
// network messages share. One match at a time, one thread.
#ifndef MATCH_SESSION_H
#define MATCH_SESSION_H

#include <cstddef>
#include <cstdint>

struct GameObject;

enum { MATCH_TEAMS = 2, GAME_SLOTS = 6, GAME_NAME_BYTES = 64 };

// Index of a team (1 away/red, 2 home/blue) in the per-team arrays below.
inline int TeamIndex(uint16_t team) { return team == 2 ? 1 : 0; }
inline uint16_t OtherTeam(uint16_t team) { return team == 2 ? 1 : 2; }

enum ClockType : uint32_t {
    CLOCK_UNSEGMENTED = 1,
    CLOCK_STANDARD = 2,     // two halves, then overtime periods until decided
    CLOCK_TRISEGMENTED = 3, // two halves and a speed segment
};

// Eleven words as the rules dialog edits them; a switch is on when non-zero.
struct RulesRecord {
    uint32_t offsides;
    uint32_t creaseViolation;
    uint32_t scoringPossessionChange;
    uint32_t multiplePointScoring;
    uint32_t backwardsScoring;
    uint32_t bankScoring;         // kept and edited, not acted on by the simulation
    uint32_t quickScoring;
    uint32_t clockType;           // ClockType
    uint32_t halfLength;          // minutes of a regular period
    uint32_t overtimeLength;      // minutes of overtime or of the speed segment
    uint32_t possessionChangeTime;  // seconds
};
static_assert(sizeof(RulesRecord) == 44, "RulesRecord is eleven words");
static_assert(offsetof(RulesRecord, possessionChangeTime) == 40, "change time is word 10");

// The record the set-up dialog starts from, and the rules dialog's
// "&Standard Rules" and "&Tournament Rules".
extern const RulesRecord DefaultRules;
extern const RulesRecord StandardRules;
extern const RulesRecord TournamentRules;

struct TeamScores {
    int32_t home;
    int32_t away;
};

// One per game. The set-up dialog fills the fields down to playersPerTeam
// and rules; the others are written during play. Slots 0-2 are the home
// team (team 2), slots 3-5 the away team (team 1); a team of n uses its
// first n slots.
struct GameSettings {
    char fieldFile[GAME_NAME_BYTES];       // opened as ".\Fields\" + name
    char homeTeamName[GAME_NAME_BYTES];    // team 2
    char awayTeamName[GAME_NAME_BYTES];    // team 1
    char playerFiles[GAME_SLOTS][GAME_NAME_BYTES];
    uint16_t playerKinds[GAME_SLOTS];      // PLAYER_LOCAL_HUMAN, _REMOTE_HUMAN, _COMPUTER
    char skateFiles[GAME_SLOTS][GAME_NAME_BYTES];
    uint16_t playersPerTeam;               // 1, 2 or 3
    uint32_t secondsLeft;                  // SecondsLeft at a period's end or a pause
    uint16_t periodCounter;                // periods already finished
    TeamScores firstPeriodScores;
    TeamScores secondPeriodScores;
    TeamScores finalScores;
    RulesRecord rules;
};
static_assert(offsetof(GameSettings, playerKinds) == 576, "kinds follow the six player files");
static_assert(offsetof(GameSettings, skateFiles) == 588, "skate files follow the kinds");
static_assert(offsetof(GameSettings, playersPerTeam) == 972, "team size follows the skate files");
static_assert(offsetof(GameSettings, secondsLeft) == 976, "seconds left is word aligned");
static_assert(offsetof(GameSettings, periodCounter) == 980, "period counter after seconds left");
static_assert(offsetof(GameSettings, firstPeriodScores) == 984, "scores are word aligned");
static_assert(offsetof(GameSettings, rules) == 1008, "rules close the record");
static_assert(sizeof(GameSettings) == 1052, "GameSettings layout");

// GameState values.
enum GameStateValue : uint16_t {
    GAME_RUNNING = 0,
    GAME_BREAK = 1,       // pause or period break requested
    GAME_QUIT = 2,
    GAME_PERIOD_OVER = 3,
};

extern uint16_t GameState;
extern uint16_t InGame;         // 1 while the match loop's inner loop runs
extern uint16_t AppActive;      // the program is the active application
extern uint32_t SecondsLeft;    // whole seconds left in the period
extern uint32_t EndClock;       // match clock (ms) at which the period ends
extern uint32_t StartClock;     // match clock (ms) the period's ticks count from
extern uint32_t MsLeft;         // milliseconds left, refreshed with SecondsLeft
extern uint32_t TicksDone;      // 60 Hz ticks run in the period
extern uint16_t TeamScore[MATCH_TEAMS];   // by TeamIndex
extern uint16_t TeamScored[MATCH_TEAMS];  // the team has just scored
extern uint32_t SecondsAtGoal;  // SecondsLeft at the last goal

// WorldObjectList (game_object.h) and CurrentField (field.h) belong to the
// match too; their owners define them.
extern GameObject* LocalShip;
extern GameObject* TheBall;
extern GameObject* GameCameraObject;
// The other skates of the period's line-up.
extern GameObject* Opponent1;
extern GameObject* Opponent2;
extern GameObject* Opponent3;
extern GameObject* Teammate1;
extern GameObject* Teammate2;
extern GameObject* SoloOpponent;
// The status window (a window handle) while a game starts; null otherwise.
extern void* StatusWindow;

// The match clock in milliseconds (the C clock). Every clock read of the
// match goes through it, so that a test or a headless runner can drive time.
extern uint32_t (*MatchClock)();

#endif
