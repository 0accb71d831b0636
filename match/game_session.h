// The game session: NewGame opens the status window and runs InitGame, which
// checks the machine, makes the match-wide structures, loads the field and
// templates, plays the periods of the game's clock scheme (each a PlayGame
// and a statistics dialog) and tears it all down with DestroyGame.
#ifndef MATCH_GAME_SESSION_H
#define MATCH_GAME_SESSION_H

#include <cstdint>

#include "match/game_edges.h"
#include "match/session.h"

// 1 when the game was played, 0 when InitGame failed ("Game init failed"
// logged; the status window stays until its Cancel closes it).
uint32_t NewGame(void* instance, void* window, GameSettings* settings);
// 1 when the game was played (also when a period could not start or the
// player quit), 0 when it could not be set up (everything made released).
uint32_t InitGame(void* instance, void* window, GameSettings* settings);
// Frees what InitGame made.
void DestroyGame();

struct Field;
struct GenericList;

// What InitGame makes and DestroyGame frees, in the order InitGame makes
// them, and the period it plays: the match's own operations, which a test
// may replace to script a game or a failure. The heads-up colours have no
// release of their own; the font they come with is freed.
struct GameSetupSteps {
    GenericList* (*createList)();
    int32_t (*destroyList)(GenericList* list);
    int32_t (*initCollisions)();
    void (*freeCollisions)();
    int (*init3D)();
    void (*destroy3D)();
    void (*initStars)(int32_t count);
    void (*freeStars)();
    int32_t (*initHudColours)();
    void (*freeHudFont)();
    int16_t (*loadTemplates)();
    void (*freeTemplates)();
    Field* (*loadField)(const char* name);
    void (*freeField)(Field* field);
    uint16_t (*playPeriod)(void* instance, void* window, int16_t minutes, GameSettings* settings);
};
extern GameSetupSteps GameSetup;

// A period length in minutes as PlayGame takes it: clamped to 0..32767.
int16_t PeriodMinutes(uint32_t minutes);

#endif
