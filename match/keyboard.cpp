/*
 * Turns key presses and releases into held-key flags, energy spending, view changes and teammate
 * orders. KeyDown first serves the keys that have an action of their own, then those that only set
 * a flag, and offers the rest to GiveTeammateOrder. KeyUp finds its flag through the same FlagOf
 * lookup, so press and release stay paired. The energy actions work on the local skate's state and
 * do nothing while there is none.
 */
#include "match/keyboard.h"

#include "engine/locale.h"
#include "engine/object.h"
#include "match/game_object.h"
#include "match/ship_state.h"
#include "match/skate_links.h"
#include "match/world.h"

uint16_t KeyTurnLeft = 0;
uint16_t KeyTurnRight = 0;
uint16_t KeyForward = 0;
uint16_t KeyReverse = 0;
uint16_t KeySlideLeft = 0;
uint16_t KeySlideRight = 0;
uint16_t KeySlide = 0;
uint16_t KeyField = 0;
uint16_t KeyBoost = 0;

namespace {

ShipState* LocalState()
{
    return LocalShip ? static_cast<ShipState*>(LocalShip->state) : nullptr;
}

uint16_t* FlagOf(uint32_t key)
{
    switch (key) {
    case VKEY_SHIFT: return &KeySlide;
    // KeyDown handles Control before it gets to this lookup, so this entry serves the release in
    // KeyUp.
    case VKEY_CONTROL: return &KeyBoost;
    case VKEY_ALT:
    case VKEY_FIELD_ALTERNATE: return &KeyField;
    case VKEY_PAGE_UP: return &KeySlideRight;
    case VKEY_HOME: return &KeySlideLeft;
    case VKEY_LEFT: return &KeyTurnLeft;
    case VKEY_UP: return &KeyForward;
    case VKEY_RIGHT: return &KeyTurnRight;
    case VKEY_DOWN: return &KeyReverse;
    default: return nullptr;
    }
}

// The outside view: from the cockpit the camera zooms out and the skate's
// own shape and shadow join the scene; from outside it zooms back in and
// the frame finishes the return.
void ToggleOutsideView()
{
    if (OutsideView) {
        SetGameCameraMode(CAMERA_ZOOM_IN);
        OutsideViewReturn = 1;
        return;
    }
    // The layout is told of the outside view before the zoom starts; on the way back, the branch
    // above leaves the layout alone and only raises OutsideViewReturn.
    SetViewLayout(ViewMode, HudOn, 1);
    SetGameCameraMode(CAMERA_ZOOM_OUT);
    if (LocalShip && WorldLocale) {
        if (LocalShip->shape) LOCALE_add_instance(WorldLocale, LocalShip->shape->instance);
        ShipState* state = LocalState();
        if (state && state->shadow) LOCALE_add_instance(WorldLocale, state->shadow->instance);
    }
    if (GameCameraObject) SendObjectMessageMasked(GameCameraObject, MSG_TICK);
}

}  // namespace

void ClearKeyFlags()
{
    KeyTurnLeft = KeyTurnRight = KeyForward = KeyReverse = 0;
    KeySlideLeft = KeySlideRight = KeySlide = KeyField = KeyBoost = 0;
}

int KeyDown(uint32_t key, uint32_t, int32_t twoASide, int32_t threeASide)
{
    ShipState* state = LocalState();
    switch (key) {
    case VKEY_TAB:
        // The comparison is strict: with exactly 7200 energy there is no jump.
        if (state && state->energy > JUMP_COST) {
            state->jump = JUMP_TICKS;
            state->energy -= JUMP_COST;
        }
        return 0;
    case VKEY_CONTROL:
        // With 60 or more boost ticks left a press costs nothing and adds nothing; below that the
        // count is set to 120, not increased by it.
        if (state && state->energy > BOOST_COST && state->boost < BOOST_REFILL_BELOW) {
            state->boost = BOOST_TICKS;
            state->energy -= BOOST_COST;
        }
        KeyBoost = 1;
        return 0;
    case VKEY_ESCAPE:
        GameState = 1;
        return 1;
    case VKEY_SPACE:
        // A shot resets FrameCount, so the next one needs a count of at least 9. A non-null state
        // also means LocalShip is set for the message.
        if (state && state->energy > SHOT_COST && FrameCount > SHOT_FRAME_SPACING) {
            SendObjectMessage(LocalShip, MSG_ACTION);
            FrameCount = 0;
            state->energy -= SHOT_COST;
        }
        return 0;
    case VKEY_F1:
        SetViewLayout(!ViewMode, HudOn, OutsideView);
        return 0;
    case VKEY_F2:
        SetViewLayout(ViewMode, !HudOn, OutsideView);
        return 0;
    case VKEY_F3:
        ToggleOutsideView();
        return 0;
    default:
        break;
    }
    if (uint16_t* flag = FlagOf(key)) {
        *flag = 1;
        return 0;
    }
    if (twoASide || threeASide) GiveTeammateOrder(key, twoASide, threeASide);
    return 0;
}

int KeyUp(uint32_t key)
{
    if (uint16_t* flag = FlagOf(key)) *flag = 0;
    return 0;
}
