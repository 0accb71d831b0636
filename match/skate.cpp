/*
 * Runs a skate object's life through the messages that HumanShipHandler hands out. Create uses up
 * an arguments record, loads the player file, skate file and shape, and hangs a ShipState on the
 * object; the later steps cast that state back, so all but Destroy need a create that succeeded.
 * Firing builds bullets from the skate's transform and velocity, and a goal message is passed on
 * to the skates in the world list. Destroy saves the player record before freeing the state.
 */
#include "match/skate.h"

#include <cstdlib>
#include <initializer_list>
#include <cstring>

#include "engine/instance.h"
#include "engine/list.h"
#include "engine/locale.h"
#include "engine/log.h"
#include "engine/matrix.h"
#include "engine/object.h"
#include "match/bullet.h"
#include "match/game_object.h"
#include "shell/game_messages.h"
#include "match/skate_links.h"
#include "match/surface.h"
#include "match/world.h"

namespace {

// Hover points in the skate's own frame, as raw 16.16 words: one 40.0 behind
// the centre, two 30.0 to the sides and about 20.0 ahead.
const VECTOR kHoverPoints[3] = {{0, 0, 2621440}, {1966080, 0, -1310719}, {-1966079, 0, -1310719}};
// Smaller z is higher in this world, so heights above the ground are subtracted from the ground's
// z.
const int32_t kShadowLift = 10 << 16;    // the shadow lies 10.0 above the ground
const int32_t kBulletSide = 20 << 16;
const int32_t kBulletAhead = -(50 << 16);
const uint32_t kShapeFaceFlag = 32;
// Only this value makes the handler call GoalChatter. The two below are what GoalChatter sends
// out; being non-zero, they do not start another round when they reach a human skate.
const uint32_t kChatterOwnGoal = 0;
const uint32_t kChatterTeamScored = 10;
const uint32_t kChatterOtherScored = 3;

char* CopyName(const char* name)
{
    if (!name) return nullptr;
    size_t n = strlen(name) + 1;
    char* copy = static_cast<char*>(malloc(n));
    if (copy) memcpy(copy, name, n);
    return copy;
}

// Frees only the descriptions, because both records lie inside the ShipState. The state starts
// zeroed, so this also works when a file was never loaded.
void FreeRecords(ShipState* state)
{
    free(state->player.description);
    free(state->skate.description);
    state->player.description = nullptr;
    state->skate.description = nullptr;
}

// Takes over args and frees it on every path, success or failure. The object gets its state
// pointer only on success.
int Create(GameObject* object, HumanShipArgs* args)
{
    ShipState* state = static_cast<ShipState*>(calloc(1, sizeof(ShipState)));
    if (!state || !args) {
        free(state);
        FreeHumanShipArgs(args);
        return 1;
    }
    // 128 is the centred stick; the zeros left by calloc would read as full deflection.
    state->input.x = state->input.y = state->input.z = 128;
    state->team = args->team;
    state->heading = args->heading;
    state->ballField = -1;
    state->remoteField = -1;
    state->energy = SHIP_ENERGY_START;

    uint16_t folder = args->kind == SHIP_KIND_REMOTE_HUMAN  ? PLAYER_REMOTE_HUMAN
                      : args->kind == SHIP_KIND_LOCAL_HUMAN ? PLAYER_LOCAL_HUMAN
                                                             : PLAYER_COMPUTER;
    bool ok = LoadPlayerFile(args->playerFile, folder, &state->player) != nullptr;
    ok = ok && LoadSkateFile(args->skateFile, &state->skate) != nullptr;
    if (ok) {
        // The skate file has no key for the hover points, so they are filled in here.
        for (int k = 0; k < 3; ++k) state->skate.hoverPoints[k] = kHoverPoints[k];
        MATRIX_identity(&state->spin);
        object->shape = LoadSkateShape(state->team == 1 ? "red" : "blue", state->skate.templateName);
        ok = object->shape != nullptr;
    }
    if (!ok) {
        LogMessage("Failed human skate create\n");
        if (object->shape) OBJECT_destroy(object->shape);
        object->shape = nullptr;
        FreeRecords(state);
        free(state);
        FreeHumanShipArgs(args);
        return 1;
    }
    // A missing shadow does not fail the create; its users test the pointer first.
    state->shadow = LoadSkateShape("", state->skate.shadow);
    OBJECT_clear_face_flags(object->shape, kShapeFaceFlag);
    if (args->kind != SHIP_KIND_LOCAL_HUMAN && WorldLocale) {
        LOCALE_add_instance(WorldLocale, object->shape->instance);
        if (state->shadow) LOCALE_add_instance(WorldLocale, state->shadow->instance);
    }

    // Stand the model up, then put it 30.0 above the ground under its start
    // point and turn it to its heading about its own vertical axis, so the
    // start position stays where it is.
    MATRIX_rotate(&object->transform, 1, 1, -ANGLE_90);
    VECTOR* start = args->start;
    VECTOR normal;
    if (start) {
        // Writes through to the caller's start point. With ground at z 100.0 the skate starts at z
        // 70.0, which is 30.0 above it.
        start->z = WrapSub(GroundHeight(start->x, start->y, &normal), SHIP_START_HEIGHT);
        MATRIX_set_translation_v(&object->transform, start);
    }
    MATRIX_rotate(&object->transform, 1, 2, state->heading);
    // Taken after the heading turn, so that the first tick compares against the real starting
    // direction.
    state->nose = {object->transform.w[2], object->transform.w[6], object->transform.w[10]};

    object->kind = KIND_SHIP;
    object->state = state;
    // Listed only once kind and state are set, since GoalChatter reads both from the list's
    // objects.
    if (WorldObjectList) ListAddHead(WorldObjectList, object);
    FreeHumanShipArgs(args);

    // Fills the whole track with the start transform, so an entry not yet written by a tick shows
    // the skate at its start and not a zero matrix.
    for (MATRIX& entry : state->replay.entries) entry = object->transform;
    state->replay.writeIndex = 0;
    return 0;
}

// Does nothing when there is no state, as after an earlier destroy. The shadow leaves the locale
// before it is destroyed.
int Destroy(GameObject* object)
{
    ShipState* state = static_cast<ShipState*>(object->state);
    if (!state) return 0;
    if (state->shadow) {
        if (WorldLocale) LOCALE_remove_instance(WorldLocale, state->shadow->instance);
        OBJECT_destroy(state->shadow);
    }
    // Must come before FreeRecords, which releases the player's description.
    SavePlayerFile(&state->player);
    FreeRecords(state);
    free(state);
    object->state = nullptr;
    return 0;
}

void Fire(GameObject* object)
{
    LogMessage("Shot\n");
    ShipState* state = static_cast<ShipState*>(object->state);
    const MATRIX& t = object->transform;
    const VECTOR back = {t.w[2], t.w[6], t.w[10]};  // the skate's forward is -z
    // One bullet for each side. If one cannot be created, the other is still tried.
    for (int32_t side : {kBulletSide, -kBulletSide}) {
        GameObject* bullet = CreateObjectParam(BulletHandler, object->id);
        if (!bullet) continue;
        BulletState* shot = static_cast<BulletState*>(bullet->state);
        if (shot) {
            // Subtracting the backward axis sends the bullet forward, on top of the skate's own
            // velocity. With back at (0, 1.0, 0) and a skate at rest, the bullet gets y -25.0 per
            // tick.
            shot->velocity.x = WrapSub(state->velocity.x, FixedMul(SHIP_BULLET_SPEED, back.x));
            shot->velocity.y = WrapSub(state->velocity.y, FixedMul(SHIP_BULLET_SPEED, back.y));
            shot->velocity.z = WrapSub(state->velocity.z, FixedMul(SHIP_BULLET_SPEED, back.z));
        }
        for (int i = 0; i < 12; ++i) bullet->transform.w[i] = t.w[i];
        bullet->transform.changed = 1;
        if (bullet->shape) {
            bullet->shape->instance->local = bullet->transform;
            INSTANCE_update(bullet->shape->instance);
        }
        // Moves along the skate's own axes: 20.0 to the side and 50.0 ahead.
        MoveLocal(&bullet->transform, side, 0, kBulletAhead);
        // Read after the move, so it holds the bullet's offset position and not the skate's
        // centre.
        bullet->tickStart = {bullet->transform.w[3], bullet->transform.w[7], bullet->transform.w[11]};
        if (NetworkGame) SendCreateBulletMessage(bullet);
    }
}

// A goal by this skate's team: its own team cheers, the other team groans.
void GoalChatter(GameObject* object)
{
    if (!WorldObjectList) return;
    const uint16_t team = static_cast<ShipState*>(object->state)->team;
    ListNode* sentinel = WorldObjectList->sentinel;
    // The list is a ring closed by its sentinel. Computer skates share the ShipState layout at
    // their start, so the team can be read from them too, and this skate gets its own message if
    // listed.
    for (ListNode* node = sentinel->next; node != sentinel; node = node->next) {
        GameObject* other = static_cast<GameObject*>(node->data);
        if (!other || other->kind != KIND_SHIP || !other->state) continue;
        bool sameTeam = static_cast<ShipState*>(other->state)->team == team;
        SendObjectMessage(other, MSG_CHATTER, sameTeam ? kChatterTeamScored : kChatterOtherScored);
    }
}

}  // namespace

OBJECT* LoadSkateShape(const char* prefix, const char* name)
{
    const char folder[] = ".\\Template\\";
    // The name is a fixed 64-byte field, so its length is bounded in case it has no terminator.
    // Prefix "red" and name "skate" need 11 + 3 + 5 + 1 = 20 bytes.
    size_t n = strlen(folder) + strlen(prefix) + strnlen(name, SKATE_TEXT_BYTES) + 1;
    char* path = static_cast<char*>(malloc(n));
    if (!path) return nullptr;
    strcpy(path, folder);
    strcat(path, prefix);
    strncat(path, name, SKATE_TEXT_BYTES);
    TPL* tpl = LoadTemplateRef(path);
    free(path);
    return tpl ? ShapeConstruct(tpl) : nullptr;
}

void PlaceSkateShadow(GameObject* object)
{
    ShipState* state = static_cast<ShipState*>(object->state);
    if (!state->shadow) return;
    INSTANCE* shadow = state->shadow->instance;
    shadow->local = object->transform;
    VECTOR normal;
    int32_t ground = GroundHeight(object->transform.w[3], object->transform.w[7], &normal);
    // The shift is ground minus skate z minus 10.0. A skate at z 70.0 over ground at 100.0 moves
    // its shadow by 20.0 to z 90.0.
    MATRIX_translate(&shadow->local, 0, 0, WrapSub(WrapSub(ground, object->transform.w[11]), kShadowLift));
    INSTANCE_update(shadow);
}

int ReplaySkateStep(GameObject* object)
{
    ShipState* state = static_cast<ShipState*>(object->state);
    ReplayTrack& track = state->replay;
    // The remainder keeps the lookup inside the track: index 805 reads entry 5. The read index is
    // not advanced here, and the end test below compares the indices unreduced.
    object->transform = track.entries[track.readIndex % REPLAY_ENTRIES];
    return track.readIndex == track.writeIndex ? 1 : 0;
}

void HumanShipTick(GameObject* object);  // skate_tick.cpp

HumanShipArgs* MakeHumanShipArgs(uint16_t team, uint16_t kind, VECTOR* start, int32_t heading,
                                 const char* playerFile, const char* skateFile)
{
    HumanShipArgs* args = static_cast<HumanShipArgs*>(calloc(1, sizeof(HumanShipArgs)));
    if (!args) return nullptr;
    *args = {team, kind, start, heading, CopyName(playerFile), CopyName(skateFile)};
    // A null name is allowed and stays null; only a name that was given but could not be copied
    // counts as failure.
    if ((playerFile && !args->playerFile) || (skateFile && !args->skateFile)) {
        FreeHumanShipArgs(args);
        return nullptr;
    }
    return args;
}

// Leaves the start point alone, as the record only borrows it.
void FreeHumanShipArgs(HumanShipArgs* args)
{
    if (!args) return;
    free(args->playerFile);
    free(args->skateFile);
    free(args);
}

// Create, destroy and replay pass on their own results.
int HumanShipHandler(GameObject* object, ObjectMessage* message)
{
    switch (message->type) {
    case MSG_CREATE:
        return Create(object, static_cast<HumanShipArgs*>(MessagePointer(message)));
    case MSG_DESTROY:
        return Destroy(object);
    case MSG_TICK:
        HumanShipTick(object);
        return 0;
    case MSG_PLACE:
        PlaceSkateShadow(object);
        return 0;
    case MSG_REPLAY:
        return ReplaySkateStep(object);
    case MSG_ACTION:
        Fire(object);
        return 0;
    case MSG_CHATTER:
        if (message->param == kChatterOwnGoal) GoalChatter(object);
        return 0;
    default:
        return 0;
    }
}
