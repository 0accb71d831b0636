// One headless match of computer players in the sandbox world: the ball and
// a line-up's skates on a field of a data set, run tick by tick on a driven
// clock through the game's own tick, with the chatter fired each frame, and
// the figures that say whether it was a game: goals, possession, changes,
// shots, passes and completed passes, role swaps, chatter, each skate's time
// per state and how long any skate was stuck, upside down or holding the
// ball.
#ifndef TOOLS_BRAINS_MATCH_RUNNER_H
#define TOOLS_BRAINS_MATCH_RUNNER_H

#include <cstdint>
#include <string>
#include <vector>

enum Lineup {
    LINEUP_SOLO,        // two solo brains, linked to each other
    LINEUP_HUMAN_SOLO,  // the local human skate on the autopilot against a solo brain
    LINEUP_PAIR,        // lead and support against lead and support
    LINEUP_TRIO,        // captain and two supports on each side
    LINEUP_HUMAN_PAIR,  // the human and its pair teammate against a lead and support
    LINEUP_HUMAN_TRIO,  // the human and two trio teammates against a captain and two supports
};

// Skates a side of the line-up, and whether team 1's first is the human.
int LineupSize(Lineup lineup);
bool LineupHasHuman(Lineup lineup);

struct MatchSpec {
    std::string field;   // a file of DATADIR\Fields
    Lineup lineup = LINEUP_SOLO;
    uint32_t ticks = 18000;  // five minutes at 60 per second
    // Player files of each side in start order: the computer folder, the
    // human's for team 1's first in the human- line-ups.
    std::vector<std::string> team1;
    std::vector<std::string> team2;
    uint32_t traceEvery = 0;  // print the skates every so many ticks; 0 never
    std::string mapFile;      // a top view with the tracks; empty none
};

struct SkateFigures {
    std::string name;
    uint16_t team = 0;
    uint32_t heldTicks = 0;
    uint32_t longestHold = 0;   // ticks
    uint32_t longestStuck = 0;  // ticks thrusting while moving less than 50.0 in 5 s
    uint32_t longestUpsideDown = 0;
    int32_t shots = 0, passes = 0, passesMade = 0, goals = 0;
    bool brain = false;
    uint32_t stateTicks[27] = {};  // ticks in each state word 0 .. 26
};

struct MatchFigures {
    uint32_t ticks = 0;
    uint16_t score[2] = {0, 0};
    uint32_t heldTicks = 0;       // some skate held the ball
    uint32_t teamHeld[2] = {0, 0};
    uint32_t changes = 0;         // the holder changed
    uint32_t swaps = 0;           // a lead or captain handed its role over
    uint32_t chatter = 0;         // chatter lines shown
    std::vector<SkateFigures> skates;
};

// The limits a match must keep to count as a game.
struct PlayCriteria {
    bool failed = false;
    std::string why;
};
PlayCriteria CheckPlay(const MatchSpec& plan, const MatchFigures& figures);

const char* LineupName(Lineup lineup);
bool ParseLineup(const char* name, Lineup* lineup);

// dataDir absolute. False with a line on stderr when the world, the ball or
// a skate cannot be made.
bool RunMatch(const std::string& dataDir, const MatchSpec& plan, MatchFigures* figures);

// A match driven tick by tick (RunMatch, the brain benchmark): OpenMatch
// sets up the world, the ball, the clocks and the line-up's skates (team 1's
// first in made[0]); each tick is SetMatchTick, GameTick, FinishMatchTick
// (removals and the chatter); CloseMatch takes everything away again.
struct GameObject;
bool OpenMatch(const std::string& dataDir, const MatchSpec& plan, std::vector<GameObject*>* made);
void SetMatchTick(uint32_t tick);
void FinishMatchTick();
void CloseMatch(std::vector<GameObject*>* made);

// The one-line summary of a match, and the time per state of its skates.
std::string MatchLine(const MatchSpec& plan, const MatchFigures& figures);
std::string StateTimes(const MatchFigures& figures);
// Completed passes of a team (1 or 2).
int32_t TeamPassesMade(const MatchFigures& figures, uint16_t team);

#endif
