// The frame and the 60 Hz tick of the match.
#include "match/frame.h"

#include <cstdlib>

#include "brains/chatter.h"
#include "engine/display.h"
#include "engine/locale.h"
#include "engine/mask_blit.h"
#include "engine/object.h"
#include "engine/tpl.h"
#include "engine/window.h"
#include "match/collide.h"
#include "match/field.h"
#include "match/game_object.h"
#include "match/keyboard.h"
#include "match/mask_file.h"
#include "shell/game_messages.h"
#include "match/game_sounds.h"
#include "match/world.h"
#include "match/ship_state.h"
#include "match/skate_links.h"
#include "match/sound.h"
#include "shell/net_roster.h"

int16_t GoalFlashTimer[MATCH_TEAMS] = {0, 0};
uint16_t GoalState[MATCH_TEAMS] = {GOAL_SHOWN, GOAL_SHOWN};
uint16_t GoalReturn[MATCH_TEAMS] = {0, 0};
int32_t GoalWipeScroll = 0;
uint16_t FrameCount = 0;
int16_t NetPollCount = 0;
ScoreHistoryRecord ScoreHistory[SCORE_HISTORY_TICKS];
int16_t ScoreHistoryIndex = 0;
int16_t ScoreHistoryCursor = 0;
uint16_t ScoreHistoryCount = 0;

namespace {

const int32_t WIPE_RESTART_U = 4 << 16;  // past 4 texture widths the wipe steps back
const int32_t WIPE_STEP_BACK = 2 << 16;
const uint32_t DRAW_PARAM = 1;
const uint32_t CLOCK_WAVE_LAST_SECONDS = 10;
const uint32_t DIRECTPLAY_POLL_TICKS = 4;  // the queue is read every fifth tick

// The goal shape of entry i: entry 0 (team 1's goal) is the field's second.
OBJECT* GoalShape(int entry) {
    if (!CurrentField) return nullptr;
    return CurrentField->goalShapes[entry == 0 ? 1 : 0];
}

// A shape the frame can animate: present, with a template that has corners.
TPL* AnimatedTemplate(OBJECT* shape) {
    if (!shape || !shape->tpl) return nullptr;
    TPL* tpl = shape->tpl;
    if (tpl->cornerCount < 1 || !tpl->cornerU1 || !tpl->cornerU2) return nullptr;
    return tpl;
}

void SetFirstMaterial(TPL* tpl, MATERIAL* material) {
    // Without the game's goal materials the shape keeps its own.
    if (!material || tpl->materialCount < 1 || !tpl->materials) return;
    tpl->materials[0].material = material;
}

void AnimateGoal(int entry) {
    TPL* tpl = AnimatedTemplate(GoalShape(entry));
    if (!tpl) return;
    if (GoalFlashTimer[entry] != 0) {
        SetFirstMaterial(tpl, HalfWhiteMaterial);
        return;
    }
    SetFirstMaterial(tpl, entry == 0 ? RedWipeMaterial : BlueWipeMaterial);
    const bool scroll = tpl->cornerU1[0] <= WIPE_RESTART_U;
    for (int32_t k = 0; k < tpl->cornerCount; ++k) {
        if (scroll) {
            tpl->cornerU1[k] = WrapAdd(tpl->cornerU1[k], GoalWipeScroll);
            tpl->cornerU2[k] = WrapAdd(tpl->cornerU2[k], GoalWipeScroll);
        } else {
            tpl->cornerU1[k] = WrapSub(tpl->cornerU1[k], WIPE_STEP_BACK);
            tpl->cornerU2[k] = WrapSub(tpl->cornerU2[k], WIPE_STEP_BACK);
        }
    }
}

void RemoveFromWorld(OBJECT* shape) {
    if (shape && shape->instance && WorldLocale) LOCALE_remove_instance(WorldLocale, shape->instance);
}

void ReturnGoals() {
    for (int i = 0; i < MATCH_TEAMS; ++i) {
        if (!GoalReturn[i]) continue;
        OBJECT* shape = GoalShape(i);
        if (shape && shape->instance && WorldLocale) LOCALE_add_instance(WorldLocale, shape->instance);
        GoalReturn[i] = 0;
    }
}

// The outside view's return to the cockpit ends once the camera is there.
void FinishOutsideViewReturn() {
    if (!OutsideViewReturn || GameCameraMode() != CAMERA_COCKPIT) return;
    SetViewLayout(ViewMode, HudOn, 0);
    if (LocalShip) {
        RemoveFromWorld(LocalShip->shape);
        const auto* state = static_cast<const ShipState*>(LocalShip->state);
        if (state) RemoveFromWorld(state->shadow);
    }
    if (GameCameraObject) SendObjectMessageMasked(GameCameraObject, MSG_TICK);
    OutsideViewReturn = 0;
}

void DrawWorld() {
    DDClear(0);
    // A refused lock draws nothing this frame; the ticks still run.
    if (ScreenWindow && DDLock(ScreenWindow)) {
        if (WorldObjectList) BroadcastMessage2(WorldObjectList, MSG_DRAW, DRAW_PARAM);
        DDUnlock();
    }
    DDFlip();
}

// The low 16 bits of v as a signed count, in defined arithmetic.
int32_t Signed16(uint32_t v) {
    v &= 0xFFFFu;
    return v >= 0x8000u ? static_cast<int32_t>(v) - 0x10000 : static_cast<int32_t>(v);
}

void RunDueTicks() {
    // A signed difference, so that a clock read just before StartClock
    // counts as no time rather than as a huge one.
    const int32_t elapsed = static_cast<int32_t>(MatchClock() - StartClock);
    const int64_t ticks = static_cast<int64_t>(elapsed) * TICKS_PER_SECOND / 1000;
    const int32_t due = Signed16(static_cast<uint32_t>(ticks));
    const int32_t owed = due - Signed16(TicksDone);
    for (uint16_t n = 0; static_cast<int32_t>(n) < owed; ++n) GameTick();
    TicksDone = static_cast<uint32_t>(due);
}

void PlayClockWave(uint32_t seconds) {
    if (!SoundOn || seconds == SecondsLeft) return;
    if (seconds == 60 || seconds == 30 || seconds <= CLOCK_WAVE_LAST_SECONDS) PlayWave(ClockWave);
}

// False when the period clock has run out.
bool AdvancePeriodClock() {
    const uint32_t now = MatchClock();
    const int32_t left = static_cast<int32_t>(EndClock - now);
    if (left <= 0) {
        // The clock shows 0 whatever the last tick left it at, so a stall
        // across the end still ends the period rather than reading as a
        // pause with time on the clock.
        SecondsLeft = 0;
        MsLeft = 0;
        GameState = GAME_PERIOD_OVER;
        return false;
    }
    MsLeft = static_cast<uint32_t>(left);
    const uint32_t seconds = static_cast<uint32_t>(left / 1000);
    PlayClockWave(seconds);
    SecondsLeft = seconds;
    return true;
}

void RecordScoreHistory() {
    ScoreHistory[ScoreHistoryIndex] = {TeamScore[TeamIndex(1)], TeamScore[TeamIndex(2)], SecondsLeft};
    ScoreHistoryIndex = static_cast<int16_t>(ScoreHistoryIndex + 1);
    if (ScoreHistoryIndex >= SCORE_HISTORY_TICKS) ScoreHistoryIndex = 0;
    if (ScoreHistoryCount < SCORE_HISTORY_TICKS) ScoreHistoryCount = static_cast<uint16_t>(ScoreHistoryCount + 1);
}

void CountDownGoalFlashes() {
    for (int i = 0; i < MATCH_TEAMS; ++i) {
        if (GoalFlashTimer[i] == 0) continue;
        GoalFlashTimer[i] = static_cast<int16_t>(GoalFlashTimer[i] - 1);
        if (GoalFlashTimer[i] != 0) continue;
        if (GoalState[i] == GOAL_FLASH_REMOVE) {
            GoalState[i] = GOAL_REMOVED;
            RemoveFromWorld(GoalShape(i));
        } else {
            GoalState[i] = GOAL_SHOWN;
        }
    }
}

}  // namespace

int16_t GameFrame() {
    for (int i = 0; i < MATCH_TEAMS; ++i) AnimateGoal(i);
    FrameCount = static_cast<uint16_t>(FrameCount + 1);
    GoalWipeScroll = 0;
    ReturnGoals();
    FinishOutsideViewReturn();
    DrawWorld();
    RunDueTicks();
    if (WorldObjectList) RemoveFlaggedObjects(WorldObjectList, OBJECT_DELETE, WorldLocale);
    UpdateAIMessage();
    return 1;
}

void GameTick() {
    if (NetworkGame) {
        NetPollCount = static_cast<int16_t>(NetPollCount + 1);
        if (NetPollCount > static_cast<int16_t>(DIRECTPLAY_POLL_TICKS)) {
            NetPollCount = 0;
            if (!UdpInUse()) ProcessGameQueue(0);
        }
        if (GameState != GAME_RUNNING) return;
        PeriodicServer();
    }
    if (GameState != GAME_RUNNING) return;
    // The clients take the clock from the host's messages.
    if (!NetworkGame || IsHost) {
        if (!AdvancePeriodClock()) return;
    }
    if (TheBall && !TheBall->remote) SendObjectMessageMasked(TheBall, MSG_ACTION);
    if (WorldObjectList) BroadcastMessage(WorldObjectList, MSG_TICK);
    ResolveAllCollisions();
    RecordScoreHistory();
    CountDownGoalFlashes();
    GoalWipeScroll = WrapAdd(GoalWipeScroll, GOAL_WIPE_STEP);
}

void ResetPeriod(uint16_t first) {
    if (first) {
        TeamScore[0] = TeamScore[1] = 0;
        AppliedScore[0] = AppliedScore[1] = 0;
    } else {
        AppliedScore[0] = TeamScore[0];
        AppliedScore[1] = TeamScore[1];
    }
    // Both flags: a goal just before the end must not carry the scorer's
    // possession change into the next period or the next game.
    TeamScored[0] = TeamScored[1] = 0;
    GameState = GAME_RUNNING;
    for (int i = 0; i < MATCH_TEAMS; ++i) {
        GoalFlashTimer[i] = 0;
        if (GoalState[i] == GOAL_REMOVED) {
            GoalState[i] = GOAL_SHOWN;
            GoalReturn[i] = 1;
        }
    }
    ScoreHistoryIndex = 0;
    ScoreHistoryCount = 0;
    ClearKeyFlags();
    if (NetworkGame) {
        StartCount = 0;
        EndCount = 0;
    }
}

void DestroyGameObjects() {
    if (WorldObjectList) {
        ListNode* sentinel = WorldObjectList->sentinel;
        for (ListNode* n = sentinel->next; n != sentinel; n = n->next) {
            auto* object = static_cast<GameObject*>(n->data);
            if (!object) continue;
            const uint32_t kind = object->kind;
            if (kind == KIND_SHIP || kind == KIND_BALL || kind == KIND_GAME_CAMERA || kind == KIND_BONUS) {
                object->flags = OBJECT_PURGE;
            }
        }
        RemoveFlaggedObjects(WorldObjectList, OBJECT_PURGE, WorldLocale);
    }
    Opponent3 = Opponent2 = Opponent1 = nullptr;
    SoloOpponent = nullptr;
    Teammate2 = Teammate1 = nullptr;
    GameCameraObject = nullptr;
    TheBall = nullptr;
    LocalShip = nullptr;
    // What the create messages made went with them.
    ClearPeriodCreates();
}

void ShowMaskScreen(const char* path) {
    if (ScreenWindow && DDLock(ScreenWindow)) {
        uint32_t length = 0;
        uint8_t* mask = LoadMask(path, &length);
        if (mask) {
            const int32_t pitch = ScreenWindow->widthMinus1 + 1;
            MaskBlitPitch(ScreenWindow->pixels, mask, length, pitch - MASK_WIDTH);
            free(mask);
        }
        DDUnlock();
    }
    DDFlip();
}
