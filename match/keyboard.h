// The in-game keyboard: while a period is played the main window passes
// every key press and release here. The keys set the flags from which the
// local skate builds its keyboard input, spend energy on the jump, the boost
// and the shot, request the pause and switch the view layout; letter keys
// carry orders to computer teammates when the game-size flags say there are
// any.
#ifndef MATCH_KEYBOARD_H
#define MATCH_KEYBOARD_H

#include <cstdint>

// Key flags: 1 while the key is down.
extern uint16_t KeyTurnLeft;
extern uint16_t KeyTurnRight;
extern uint16_t KeyForward;
extern uint16_t KeyReverse;
extern uint16_t KeySlideLeft;
extern uint16_t KeySlideRight;
extern uint16_t KeySlide;  // button 2
extern uint16_t KeyField;  // button 1
extern uint16_t KeyBoost;  // kept, read by nothing

// Windows virtual-key codes of the keys the match knows.
enum : uint32_t {
    VKEY_TAB = 9,
    VKEY_SHIFT = 16,
    VKEY_CONTROL = 17,
    VKEY_ALT = 18,
    VKEY_ESCAPE = 27,
    VKEY_SPACE = 32,
    VKEY_PAGE_UP = 33,
    VKEY_HOME = 36,
    VKEY_LEFT = 37,
    VKEY_UP = 38,
    VKEY_RIGHT = 39,
    VKEY_DOWN = 40,
    VKEY_FIELD_ALTERNATE = 41,
    VKEY_F1 = 112,
    VKEY_F2 = 113,
    VKEY_F3 = 114,
};

enum : int32_t {
    JUMP_COST = 7200,
    JUMP_TICKS = 10,
    BOOST_COST = 3600,
    BOOST_TICKS = 120,
    BOOST_REFILL_BELOW = 60,  // a boost is taken only with fewer ticks left
    SHOT_COST = 1800,
    SHOT_FRAME_SPACING = 8,   // frames that must pass between shots
};

// 1 for Esc (pause requested), else 0. The window passes the same code
// twice; twoASide and threeASide say the local team has one or two computer
// teammates to order.
int KeyDown(uint32_t key, uint32_t sameKey, int32_t twoASide, int32_t threeASide);
// Clears the flag of a released key; 0.
int KeyUp(uint32_t key);
// All key flags off (start of a period).
void ClearKeyFlags();

// A teammate order for a letter key (upper case); 1 when it was given.
int GiveTeammateOrder(uint32_t key, int32_t twoASide, int32_t threeASide);

#endif
