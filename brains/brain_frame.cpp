/*
 * Runs computer skates of several kinds through one message handler, with a BrainKind giving the
 * sizes, offsets and hooks that differ. Create puts a kind-specific tail behind the ShipState and
 * allocates a ring of perception records. Each tick, Frame writes the live world into the ring,
 * puts an older record into the shared fields, lets the hooks decide, and restores the live values
 * before moving the skate. LinkBrainSkate changes a skate slot after creation.
 */
#include "brains/brain_frame.h"

#include <cstdlib>
#include <cstring>

#include "brains/chatter.h"
#include "engine/list.h"
#include "engine/locale.h"
#include "engine/log.h"
#include "engine/matrix.h"
#include "engine/object.h"
#include "match/ball.h"
#include "match/game_object.h"
#include "match/hover.h"
#include "shell/game_messages.h"
#include "match/player_file.h"
#include "match/rules.h"
#include "match/session.h"
#include "match/ship_state.h"
#include "match/skate.h"
#include "match/surface.h"
#include "match/world.h"

namespace {

// The hover points of every skate, human or computer (raw 16.16 words).
const VECTOR kHoverPoints[3] = {{0, 0, 0x00280000}, {0x001E0000, 0, int32_t(0xFFEC0001)},
                                {int32_t(0xFFE20001), 0, int32_t(0xFFEC0001)}};
const int32_t kStartHeight = 30 << 16;   // above the ground under the start point
const int32_t kUnderGroundLift = 3 << 16;
const uint32_t kShapeFaceFlag = 32;

template <typename T>
T* At(void* base, size_t offset)
{
    return reinterpret_cast<T*>(static_cast<uint8_t*>(base) + offset);
}

struct TailParts {
    GameObject** objects;  // skates, then the ball
    uint16_t* state;
    uint16_t* countdown;
    uint8_t** ring;
    uint16_t* ringIndex;
    int32_t* lastSlideX;
};

TailParts PartsOf(const BrainKind* kind, void* tail)
{
    return {static_cast<GameObject**>(tail), At<uint16_t>(tail, kind->stateOffset),
            At<uint16_t>(tail, kind->countdownOffset), At<uint8_t*>(tail, kind->ringOffset),
            At<uint16_t>(tail, kind->ringIndexOffset), At<int32_t>(tail, kind->lastSlideOffset)};
}

uint8_t* Record(const BrainKind* kind, const TailParts& parts, uint32_t index)
{
    return *parts.ring + size_t(index) * kind->recordBytes;
}
// The record opens with one VECTOR that belongs to no slot, so slot 0 is the second VECTOR and the
// ball, in slot kind->skates, follows the last skate.
VECTOR* Position(uint8_t* record, int slot)
{
    return At<VECTOR>(record, sizeof(VECTOR) * size_t(1 + slot));
}
// Entry 0 is the brain's own has-ball count, then comes one per skate, then the two scored flags:
// with 5 skates those are entries 6 and 7.
uint16_t* Flags(const BrainKind* kind, uint8_t* record) { return At<uint16_t>(record, kind->flagsOffset); }

ShipState* ShipOf(GameObject* object) { return static_cast<ShipState*>(object->state); }

uint16_t DelayField(const ShipState* ship) { return static_cast<uint16_t>(ship->player.Delay); }

// Cycles through delay + 1 records: with delay 3 the index runs 0, 1, 2, 3, 0. With delay 0 it
// stays at 0, so the record just written is the one read.
uint16_t NextIndex(uint16_t index, uint16_t delay) { return index + 1 > delay ? 0 : uint16_t(index + 1); }

// Step 3: the live world into the record at the ring index. A skate not
// linked yet keeps its seeded slot and counts as not holding the ball.
void Snapshot(const BrainKind* kind, ShipState* ship, const TailParts& parts, uint8_t* record)
{
    uint16_t* flags = Flags(kind, record);
    flags[0] = ship->hasBallCount;
    for (int i = 0; i < kind->skates; ++i) {
        GameObject* skate = parts.objects[i];
        if (!skate) {
            flags[1 + i] = 0;
            continue;
        }
        Position(record, i)->x = skate->transform.w[3];
        Position(record, i)->y = skate->transform.w[7];
        flags[1 + i] = skate->state ? ShipOf(skate)->hasBallCount : 0;
    }
    GameObject* ball = parts.objects[kind->skates];
    if (ball) {
        Position(record, kind->skates)->x = ball->transform.w[3];
        Position(record, kind->skates)->y = ball->transform.w[7];
        VECTOR* velocity = At<VECTOR>(record, kind->velocityOffset);
        if (ball->state) {
            velocity->x = static_cast<BallState*>(ball->state)->velocity.x;
            velocity->y = static_cast<BallState*>(ball->state)->velocity.y;
        }
    }
    flags[1 + kind->skates] = TeamScored[0];
    flags[2 + kind->skates] = TeamScored[1];
}

// Steps 5 and 12: a record's ball velocity (x and y), has-ball counts and
// scored flags into the shared fields.
void ApplyView(const BrainKind* kind, ShipState* ship, const TailParts& parts, uint8_t* record)
{
    const uint16_t* flags = Flags(kind, record);
    ship->hasBallCount = flags[0];
    for (int i = 0; i < kind->skates; ++i) {
        GameObject* skate = parts.objects[i];
        if (skate && skate->state) ShipOf(skate)->hasBallCount = flags[1 + i];
    }
    GameObject* ball = parts.objects[kind->skates];
    if (ball && ball->state) {
        const VECTOR* velocity = At<VECTOR>(record, kind->velocityOffset);
        static_cast<BallState*>(ball->state)->velocity.x = velocity->x;
        static_cast<BallState*>(ball->state)->velocity.y = velocity->y;
    }
    TeamScored[0] = flags[1 + kind->skates];
    TeamScored[1] = flags[2 + kind->skates];
}

// The records lie inside the ShipState, so only their descriptions are freed here. In Create's
// failure path a record never loaded still holds null from calloc, which free ignores.
void FreeRecords(ShipState* ship)
{
    free(ship->player.description);
    free(ship->skate.description);
    ship->player.description = nullptr;
    ship->skate.description = nullptr;
}

// Returns 0 on success and 1 on failure. Non-null args go to freeArgs on both ways out, but only
// after the last use of info, whose pointers may lead into them.
int Create(const BrainKind* kind, GameObject* object, void* args)
{
    if (!args) return 1;
    BrainCreateInfo info = {};
    kind->unpack(args, &info);
    // One zeroed block for ShipState and tail, so a single free releases both, and the ring index
    // starts at 0 unless initTail sets it.
    ShipState* ship = static_cast<ShipState*>(calloc(1, sizeof(ShipState) + kind->tailBytes));
    uint8_t* ring = static_cast<uint8_t*>(calloc(PERCEPTION_RECORDS, kind->recordBytes));
    bool ok = ship && ring;
    ok = ok && LoadPlayerFile(info.playerFile, PLAYER_COMPUTER, &ship->player) != nullptr;
    ok = ok && LoadSkateFile(info.skateFile, &ship->skate) != nullptr;
    if (!ok) {
        LogMessage("Failed computer skate create\n");
        if (ship) FreeRecords(ship);
        free(ship);
        free(ring);
        kind->freeArgs(args);
        return 1;
    }
    void* tail = reinterpret_cast<uint8_t*>(ship) + sizeof(ShipState);
    TailParts parts = PartsOf(kind, tail);
    for (int i = 0; i <= kind->skates; ++i) parts.objects[i] = info.objects[i];
    *parts.ring = ring;
    ship->team = info.team;
    ship->heading = info.heading;
    // The ring holds 100 records: Delay 1 .. 100, a delay field of 0 .. 99.
    if (ship->player.Delay < 0) ship->player.Delay = 0;
    if (ship->player.Delay > BRAIN_DELAY_FIELD_MAX) ship->player.Delay = BRAIN_DELAY_FIELD_MAX;
    kind->initTail(ship, tail, &info);

    InitAIMessage(&ship->player, kind->chatterFileFor ? kind->chatterFileFor(info.role) : kind->chatterFile);
    for (int k = 0; k < 3; ++k) ship->skate.hoverPoints[k] = kHoverPoints[k];
    MATRIX_identity(&ship->spin);

    // A model that cannot be loaded leaves the skate invisible; a missing
    // shadow leaves it without one.
    object->shape = LoadSkateShape(ship->team == 1 ? "red" : "blue", ship->skate.templateName);
    ship->shadow = LoadSkateShape("", ship->skate.shadow);
    if (object->shape) {
        OBJECT_clear_face_flags(object->shape, kShapeFaceFlag);
        if (WorldLocale) LOCALE_add_instance(WorldLocale, object->shape->instance);
    }
    if (ship->shadow && WorldLocale) LOCALE_add_instance(WorldLocale, ship->shadow->instance);

    VECTOR start = info.start ? *info.start : VECTOR{0, 0, 0};
    // Seeds the whole ring because early frames read records not yet written. Starting at index 0
    // with a delay field of 10, frames 1 to 10 read seeded records 1 to 10, and frame 11 is the
    // first to read a real one, record 0 from frame 1.
    for (uint32_t r = 0; r < PERCEPTION_RECORDS; ++r) {
        uint8_t* record = Record(kind, parts, r);
        *At<VECTOR>(record, 0) = {start.x, start.y, 0};
        for (int i = 0; i <= kind->skates; ++i) {
            GameObject* other = parts.objects[i];
            *Position(record, i) = other ? VECTOR{other->transform.w[3], other->transform.w[7], 0} : VECTOR{0, 0, 0};
        }
    }

    // Stand the model up, put it 30.0 above the ground under its start point
    // (the field record keeps that height) and turn it to its heading.
    MATRIX_rotate(&object->transform, 1, 1, -ANGLE_90);
    if (info.start) {
        info.start->z = WrapSub(GroundHeight(info.start->x, info.start->y, nullptr), kStartHeight);
        start = *info.start;
    }
    MATRIX_set_translation_v(&object->transform, &start);
    MATRIX_rotate(&object->transform, 1, 2, ship->heading);
    ship->nose = {object->transform.w[2], object->transform.w[6], object->transform.w[10]};

    object->kind = KIND_SHIP;
    object->state = ship;
    if (WorldObjectList) ListAddHead(WorldObjectList, object);
    kind->freeArgs(args);

    // Each entry starts as a valid pose, so a replay reaching back before the first tick finds the
    // start position instead of zeros.
    for (MATRIX& entry : ship->replay.entries) entry = object->transform;
    ship->replay.writeIndex = 0;
    return 0;
}

int Destroy(const BrainKind* kind, GameObject* object)
{
    ShipState* ship = ShipOf(object);
    if (!ship) return 0;
    TailParts parts = PartsOf(kind, BrainTailOf(object));
    if (ship->shadow) {
        if (WorldLocale) LOCALE_remove_instance(WorldLocale, ship->shadow->instance);
        OBJECT_destroy(ship->shadow);
        ship->shadow = nullptr;
    }
    // A brain exists only with its player file read, so there is one to write.
    SavePlayerFile(&ship->player);
    ReleaseAIMessage(&ship->player);
    // The pointer to the ring lies in the tail, so the ring must be freed before the ship block
    // that holds it.
    free(*parts.ring);
    FreeRecords(ship);
    free(ship);
    object->state = nullptr;
    return 0;
}

void Frame(const BrainKind* kind, GameObject* object)
{
    ShipState* ship = ShipOf(object);
    TailParts parts = PartsOf(kind, BrainTailOf(object));
    MATRIX& t = object->transform;
    ship->timeLeft = FIXED_ONE;
    const int16_t actionBefore = ship->ballField;

    VECTOR me = {t.w[3], t.w[7], t.w[11]};
    const int32_t ground = GroundHeight(me.x, me.y, nullptr);
    // Larger z is lower, so this skate is under the ground: with the ground at 10.0 and z at 12.0
    // it is put at 7.0.
    if (me.z > ground) {
        me.z = WrapSub(ground, kUnderGroundLift);
        MATRIX_set_translation_v(&t, &me);
    }

    const uint16_t delay = DelayField(ship);
    // This copy must come before ApplyView: it is the source of the live values put back after the
    // hooks.
    Snapshot(kind, ship, parts, Record(kind, parts, *parts.ringIndex));
    *parts.ringIndex = NextIndex(*parts.ringIndex, delay);
    // After the advance the index names the oldest record of the cycle. With delay 3, a frame that
    // writes record 2 reads record 3, written three frames earlier.
    uint8_t* seen = Record(kind, parts, *parts.ringIndex);
    // From here to the second ApplyView the has-ball counts, ball velocity and scored flags are
    // old values. Whatever the hooks write to these fields is lost when the live ones return.
    ApplyView(kind, ship, parts, seen);

    BrainThink think = {};
    think.object = object;
    think.ship = ship;
    think.kind = kind;
    think.tail = BrainTailOf(object);
    think.state = parts.state;
    think.shotCountdown = parts.countdown;
    think.lastSlideX = parts.lastSlideX;
    think.others = parts.objects;
    think.me = me;
    think.heading = VectorHeading(ship->nose.x, ship->nose.y);
    for (int i = 0; i <= kind->skates; ++i) think.seen[i] = *Position(seen, i);

    if (kind->preSwitch) kind->preSwitch(&think);
    // step is required, the hooks around it are optional. Mistakes work on the finished decision,
    // so postMistake has the last word on think.world and think.turn.
    kind->step(&think);
    if (kind->postSwitch) kind->postSwitch(&think);
    ApplyMistakes(&think);
    if (kind->postMistake) kind->postMistake(&think);

    // Back to the live values: the record written this frame.
    *parts.ringIndex = *parts.ringIndex == 0 ? delay : uint16_t(*parts.ringIndex - 1);
    // The index was stepped back by one, from 0 to delay, and moves on again afterwards, so the
    // next frame overwrites the record that served as the view in this one.
    ApplyView(kind, ship, parts, Record(kind, parts, *parts.ringIndex));
    *parts.ringIndex = NextIndex(*parts.ringIndex, delay);

    ship->acceleration = think.world;
    if (ship->freeze) {
        ship->freeze--;
    } else {
        ship->velocity.x = WrapAdd(ship->velocity.x, think.world.x);
        ship->velocity.y = WrapAdd(ship->velocity.y, think.world.y);
        ship->velocity.z = WrapAdd(ship->velocity.z, think.world.z);
    }
    ship->turnRate = think.turn;
    MATRIX_rotate(&ship->spin, 1, 3, WrapNeg(think.turn));
    VECTOR next;
    // The velocity and turn rate have to be set before this step. The new position comes back in
    // next and goes into the transform further down; the nose is read again because the transform
    // may have turned.
    HoverPhysicsStep(object, &me, &next);
    ship->nose = {t.w[2], t.w[6], t.w[10]};

    // Settled before EnforceRules, so a change the rules make to ballField is not announced. In a
    // network game only skates that are not remote announce theirs.
    const bool announce = NetworkGame && !object->remote && ship->ballField != actionBefore;
    // placementFirst decides whether EnforceRules and SendShotMessage find the object at its new
    // position or still at its old one.
    if (kind->placementFirst) MATRIX_set_translation_v(&t, &next);
    EnforceRules(object);
    if (announce) SendShotMessage(object);
    if (!kind->placementFirst) MATRIX_set_translation_v(&t, &next);

    ReplayTrack& track = ship->replay;
    track.entries[track.writeIndex % REPLAY_ENTRIES] = t;
    track.writeIndex = uint16_t((track.writeIndex + 1) % REPLAY_ENTRIES);
}

}  // namespace

ShipState* BrainShip(GameObject* object) { return ShipOf(object); }

// The caller owns the copy and releases it with free. The result is null for a null name and when
// memory runs out.
char* CopyBrainName(const char* name)
{
    if (!name) return nullptr;
    size_t n = strlen(name) + 1;
    char* copy = static_cast<char*>(malloc(n));
    if (copy) memcpy(copy, name, n);
    return copy;
}

void* BrainTailOf(GameObject* object)
{
    return object->state ? static_cast<uint8_t*>(object->state) + sizeof(ShipState) : nullptr;
}

// MistakeCounter holds the mistake under way: above 0, that many more frames with thrust and turn
// inverted; below 0, that many with both at zero; at 0, a new draw is made.
void ApplyMistakes(BrainThink* think)
{
    PlayerRecord& p = think->ship->player;
    // The frame that draws a mistake already suffers it, so a FailLength of 5 means 6 frames in a
    // row. A negative length counts as 0, a mistake of one frame.
    const int16_t length = p.FailLength < 0 ? 0 : p.FailLength;
    auto invert = [think] {
        think->world = {WrapNeg(think->world.x), WrapNeg(think->world.y), WrapNeg(think->world.z)};
        think->turn = WrapNeg(think->turn);
    };
    auto stop = [think] {
        think->world = {0, 0, 0};
        think->turn = 0;
    };
    if (p.MistakeCounter > 0) {
        invert();
        p.MistakeCounter--;
    } else if (p.MistakeCounter < 0) {
        stop();
        p.MistakeCounter++;
    } else {
        // The low bits of the x position serve as the random draw, with FailChance as the mask: at
        // 255, one x value in 256 inverts the controls, and with a HalfFailChance of 127 another
        // one stops them.
        const uint32_t m = static_cast<uint32_t>(think->me.x) & p.FailChance;
        if (m == p.FailChance) {
            invert();
            p.MistakeCounter = length;
        } else if (m == p.HalfFailChance) {
            stop();
            p.MistakeCounter = static_cast<int16_t>(-length);
        }
    }
}

// Writes the skate's position into its slot in all records, so the delayed view shows it where it
// stands now and not at an earlier seed. The ball's slot is refused, and a null skate empties the
// slot.
void LinkBrainSkate(const BrainKind* kind, GameObject* brain, int slot, GameObject* skate)
{
    if (!brain || !brain->state || slot < 0 || slot >= kind->skates) return;
    TailParts parts = PartsOf(kind, BrainTailOf(brain));
    parts.objects[slot] = skate;
    const VECTOR at = skate ? VECTOR{skate->transform.w[3], skate->transform.w[7], 0} : VECTOR{0, 0, 0};
    for (uint32_t r = 0; r < PERCEPTION_RECORDS; ++r) *Position(Record(kind, parts, r), slot) = at;
}

// A brain without state ignores its messages and returns 0, except for MSG_REPLAY, which returns
// 1, and MSG_CREATE, which builds the state.
int BrainHandle(const BrainKind* kind, GameObject* object, ObjectMessage* message)
{
    switch (message->type) {
    case MSG_CREATE:
        return Create(kind, object, MessagePointer(message));
    case MSG_DESTROY:
        return Destroy(kind, object);
    case MSG_TICK:
        if (object->state) Frame(kind, object);
        return 0;
    case MSG_PLACE:
        if (object->state) PlaceSkateShadow(object);
        return 0;
    case MSG_REPLAY:
        return object->state ? ReplaySkateStep(object) : 1;
    case MSG_CHATTER:
        if (object->state && kind->chatter) kind->chatter(object, message->param);
        return 0;
    default:
        return 0;  // hit, action and the rest: brains never fire
    }
}
