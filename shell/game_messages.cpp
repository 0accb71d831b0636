/*
 * Applies the messages that peers send during a match to this machine's copy of the world.
 * ServeGameNetworkOnce reads one datagram or has ProcessGameQueue work through the DirectPlay
 * queue; both feed HandleGameMessage, which checks the length and picks a handler by the first
 * byte. Handlers unpack into a local struct, and those for numbered events answer the sender
 * before they drop repeats, so a repeat is answered too. Periodic states change only objects
 * marked remote, and BallControl moves that mark on the ball when control passes between machines.
 * InitServer and ClearPeriodCreates reset the shared counters and id ring; stale ids would make
 * new create messages look like repeats.
 */
#include "shell/game_messages.h"

#include <cstring>

#include "engine/log.h"
#include "engine/matrix.h"
#include "match/ball.h"
#include "match/ball_parts.h"
#include "match/bullet.h"
#include "match/collide.h"
#include "match/effect.h"
#include "match/game_object.h"
#include "match/session.h"
#include "match/ship_state.h"
#include "match/skate.h"
#include "match/world.h"
#include "shell/directplay.h"
#include "shell/net_delay.h"
#include "shell/net_roster.h"
#include "shell/voice.h"

uint16_t NetworkGame = 0;
uint16_t IsHost = 0;
uint32_t ServerTicks = 0;
uint32_t BallControlAge = 0;
uint16_t CreatedObjectCount = 0;
uint16_t BallCreated = 0;
uint32_t CreatedShipIds[CREATED_ID_RING];
uint16_t StartCount = 0;
uint16_t EndCount = 0;
uint16_t AppliedScore[2] = {0, 0};
uint16_t BallTakeNextState = 0;

namespace {

// Storage for BulletTable, which is defined further down because it has external linkage.
DuplicateEntry BulletEntries[BULLET_TABLE_ENTRIES];
// Ring state of CreatedShipIds: entries in use and the next store.
uint32_t CreatedIdsUsed = 0;
uint32_t CreatedIdsNext = 0;

int CreatedBefore(uint32_t id)
{
    // Only the entries in use are compared; the zeros in unused slots would otherwise match id 0.
    for (uint32_t i = 0; i < CreatedIdsUsed; ++i)
        if (CreatedShipIds[i] == id) return 1;
    return 0;
}

void RememberCreated(uint32_t id)
{
    CreatedShipIds[CreatedIdsNext] = id;
    // With 32 slots the 33rd id overwrites slot 0, and CreatedIdsUsed stays at 32, so the oldest
    // id is the one forgotten.
    CreatedIdsNext = (CreatedIdsNext + 1) % CREATED_ID_RING;
    if (CreatedIdsUsed < CREATED_ID_RING) CreatedIdsUsed += 1;
}

GameObject* FindObject(uint32_t id)
{
    // Messages can be handled while there is no world yet; every id is then unknown.
    if (!WorldObjectList) return nullptr;
    return static_cast<GameObject*>(ListFind(WorldObjectList, ObjectIdEquals, ObjectIdArgument(id)));
}

// The object a message names, of one kind; logs when there is none.
GameObject* FindKind(uint32_t id, uint32_t kind)
{
    GameObject* o = FindObject(id);
    // An object without state counts as missing, so callers may cast o->state to the type of the
    // kind they asked for without a null check.
    if (!o || !o->state) {
        LogMessage("Object not found\n");
        return nullptr;
    }
    if (o->kind != kind) {
        LogMessage("Object %u is not of kind %u\n", unsigned(id), unsigned(kind));
        return nullptr;
    }
    return o;
}

// 1 when id lies in the range of a player of the roster.
int PlayerId(uint32_t id)
{
    // Id 3007 belongs to player 3. The slot number is compared with NET_PLAYER_SLOTS first,
    // because it comes from the network and indexes NetPlayers.
    const uint32_t player = id / 1000;
    return player < NET_PLAYER_SLOTS && NetPlayers[player].kind != NET_SLOT_FREE;
}

int TerminatedBareName(const char* name)
{
    // The terminator is looked for first, within the field's size; IsBareFileName takes a plain
    // string and could otherwise run past the field.
    return memchr(name, 0, NET_RECORD_NAME_BYTES) != nullptr && IsBareFileName(name);
}

// Turns 16.16 fixed point into a double for the log: 98304 gives 1.5.
double Decimal(int32_t v) { return v / 65536.0; }

// The common steps of the periodic states: a remote object of the kind,
// the collision hold and the sequence. The object when the state applies.
GameObject* PeriodicTarget(uint16_t id, uint8_t sequence, uint32_t kind)
{
    GameObject* o = FindKind(id, kind);
    if (!o) return nullptr;
    if (!o->remote) {
        LogLevelMessage(512, "State of local object %d ignored\n", id);
        return nullptr;
    }
    // The hold counts messages, not ticks: each state that arrives is discarded and lowers the
    // count by one. lastSequence is left alone, so the first state after the hold is still
    // compared with the last one accepted.
    if (o->collideIgnore > 0) {
        LogLevelMessage(512, "Ignored message Collide %d\n", int(o->collideIgnore));
        o->collideIgnore -= 1;
        return nullptr;
    }
    // The ball's new driver may number its states below the last one seen here, so the ordinary
    // sequence test could refuse them. One state is taken unconditionally and its number becomes
    // the base for those that follow.
    if (o == TheBall && BallTakeNextState) {
        // The first state after a controller change starts the count anew.
        BallTakeNextState = 0;
        o->lastSequence = sequence;
        return o;
    }
    // Kept for the log line, because AcceptObjectSequence gets a pointer to the field and may
    // change it.
    const uint32_t last = o->lastSequence;
    if (!AcceptObjectSequence(&o->lastSequence, sequence)) {
        LogLevelMessage(512, "Ignored message Count %d %d\n", int(last & 0xFF), sequence);
        return nullptr;
    }
    return o;
}

// Identity rotated about axes 1, 2, 3 by the packed angles.
void RotationFrom(const int16_t angles[3], MATRIX* m)
{
    MATRIX_identity(m);
    // Rotations do not commute, so this axis order has to match the one the sender used to extract
    // the angles.
    for (int axis = 0; axis < 3; ++axis) MATRIX_rotate(m, 1, axis + 1, UnpackAngle(angles[axis]));
}

void PlaceFrom(GameObject* o, const int16_t angles[3], const int16_t position[3])
{
    // Built from identity, so the whole transform is replaced; elements 3, 7 and 11 hold the
    // position.
    MATRIX m;
    RotationFrom(angles, &m);
    m.w[3] = UnpackPosition(position[0]);
    m.w[7] = UnpackPosition(position[1]);
    m.w[11] = UnpackPosition(position[2]);
    m.changed = 1;
    o->transform = m;
}

// Takes an object of any kind and copies its full matrix. It repeats the hold and sequence steps
// of PeriodicTarget but needs no state and pays no heed to BallTakeNextState.
void ApplyPeriodic(const uint8_t* message, uint32_t length)
{
    PeriodicMessage p;
    if (!ReadPeriodicMessage(message, length, &p)) return;
    LogLevelMessage(4, "\tPeriodic Message\n");
    GameObject* o = FindObject(p.objectId);
    if (!o) {
        LogMessage("Object not found\n");
        return;
    }
    if (!o->remote) return;
    if (o->collideIgnore > 0) {
        LogLevelMessage(512, "Ignored message Collide %d\n", int(o->collideIgnore));
        o->collideIgnore -= 1;
        return;
    }
    if (!AcceptObjectSequence(&o->lastSequence, p.objectSequence)) {
        LogLevelMessage(512, "Ignored message Count %d %d\n", int(o->lastSequence & 0xFF), p.objectSequence);
        return;
    }
    std::memcpy(o->transform.w, p.transform, sizeof p.transform);
    o->transform.changed = 1;
}

void ApplyShip(const uint8_t* message, uint32_t length)
{
    PeriodicShipMessage p;
    if (!ReadPeriodicShipMessage(message, length, &p)) return;
    LogLevelMessage(4, "\tPeriodic Ship Message %d %d\n", p.objectId, p.objectSequence);
    GameObject* o = PeriodicTarget(p.objectId, p.objectSequence, KIND_SHIP);
    if (!o) return;
    // The cast holds because PeriodicTarget returns only an object of KIND_SHIP with state.
    ShipState* s = static_cast<ShipState*>(o->state);
    int16_t angles[3], position[3], spin[3], velocity[3], acceleration[3];
    std::memcpy(angles, p.angles, sizeof angles);
    std::memcpy(position, p.position, sizeof position);
    std::memcpy(spin, p.spinAngles, sizeof spin);
    std::memcpy(velocity, p.velocity, sizeof velocity);
    std::memcpy(acceleration, p.acceleration, sizeof acceleration);
    PlaceFrom(o, angles, position);
    RotationFrom(spin, &s->spin);
    // Velocity is packed in the same format as the angles, while acceleration and turn rate use
    // UnpackAcceleration; swapping the two would change the scale.
    s->velocity = {UnpackAngle(velocity[0]), UnpackAngle(velocity[1]), UnpackAngle(velocity[2])};
    s->acceleration = {UnpackAcceleration(acceleration[0]), UnpackAcceleration(acceleration[1]),
                       UnpackAcceleration(acceleration[2])};
    s->turnRate = UnpackAcceleration(p.turnRate);
    // A message without the flag leaves the count as it is rather than clearing it.
    if (p.flags & SHIP_FLAG_HAS_BALL) s->hasBallCount = 10;
    // Grab wins when both flags are set. The values are -1 for grab, 1 for shot and 0 for none,
    // the same as in Shot.
    s->ballField = (p.flags & SHIP_FLAG_GRAB) ? -1 : (p.flags & SHIP_FLAG_SHOT) ? 1 : 0;
    LogLevelMessage(16384, "tilt pan roll %f %f %f\n", Decimal(UnpackAngle(angles[0])), Decimal(UnpackAngle(angles[1])),
                    Decimal(UnpackAngle(angles[2])));
    LogLevelMessage(16384, "position %f %f %f\n", Decimal(o->transform.w[3]), Decimal(o->transform.w[7]),
                    Decimal(o->transform.w[11]));
    LogLevelMessage(16384, "vel tilt pan roll %f %f %f\n", Decimal(UnpackAngle(spin[0])), Decimal(UnpackAngle(spin[1])),
                    Decimal(UnpackAngle(spin[2])));
    LogLevelMessage(16384, "vel %f %f %f\n", Decimal(s->velocity.x), Decimal(s->velocity.y), Decimal(s->velocity.z));
    LogLevelMessage(16384, "acc %f %f %f\n", Decimal(s->acceleration.x), Decimal(s->acceleration.y),
                    Decimal(s->acceleration.z));
    LogLevelMessage(16384, "spin %f\n", Decimal(s->turnRate));
}

void ApplyBall(const uint8_t* message, uint32_t length)
{
    PeriodicBallMessage p;
    if (!ReadPeriodicBallMessage(message, length, &p)) return;
    LogLevelMessage(16, "\tPeriodic Ball Message %d %d\n", p.objectId, p.objectSequence);
    // While this machine drives the ball, late states from the previous driver end here, before
    // PeriodicTarget can log them or use up a collision hold.
    if (!TheBall || !TheBall->remote || TheBall->id != p.objectId) return;
    LogLevelMessage(4, "\tPeriodic Ball Message %d %d\n", p.objectId, p.objectSequence);
    GameObject* o = PeriodicTarget(p.objectId, p.objectSequence, KIND_BALL);
    if (!o) return;
    BallState* s = static_cast<BallState*>(o->state);
    int16_t angles[3], position[3], velocity[3];
    std::memcpy(angles, p.angles, sizeof angles);
    std::memcpy(position, p.position, sizeof position);
    std::memcpy(velocity, p.velocity, sizeof velocity);
    PlaceFrom(o, angles, position);
    // The ball keeps no turn of its own between ticks: its spin angles are
    // read and not applied.
    s->velocity = {UnpackAngle(velocity[0]), UnpackAngle(velocity[1]), UnpackAngle(velocity[2])};
}

void ApplyBonus(const uint8_t* message, uint32_t length)
{
    PeriodicBonusMessage p;
    if (!ReadPeriodicBonusMessage(message, length, &p)) return;
    LogLevelMessage(4, "\tPeriodic Bonus Message\n");
    GameObject* o = PeriodicTarget(p.objectId, p.objectSequence, KIND_BONUS);
    if (!o) return;
    std::memcpy(o->transform.w, p.transform, sizeof p.transform);
    o->transform.changed = 1;
    uint32_t* words = static_cast<uint32_t*>(o->state);
    // The state is addressed as 32-bit words: the velocity starts at word 1 and the message's
    // state words at word 4. A change to the layout of the bonus state must keep these positions
    // or change them here too.
    std::memcpy(words + 4, p.stateWords, sizeof p.stateWords);
    std::memcpy(words + 1, p.velocity, sizeof p.velocity);
}

void CreateShip(const uint8_t* message, uint32_t length, uint32_t sender)
{
    CreateShipMessage c;
    if (!ReadCreateShipMessage(message, length, &c)) return;
    LogLevelMessage(16, "\tCreate Ship Message\n");
    SendResendMessage(sender, c.seq);
    const uint32_t id = c.objectId;
    // The ring catches a repeat even after the ship itself has been destroyed; the search catches
    // an id that came into the world some other way.
    if (CreatedBefore(id) || FindObject(id)) return;
    const bool local = LocalObjectId(id);
    // Everything taken from the message is checked before the id is remembered or a skate made:
    // the team, the kind, an id of a player in the roster, and two terminated bare file names. A
    // second ship for this machine is refused as well.
    if ((c.team != 1 && c.team != 2) || c.kind < 1 || c.kind > 3 || !PlayerId(id) ||
        !TerminatedBareName(c.playerFile) || !TerminatedBareName(c.skateFile) || (local && LocalShip)) {
        LogMessage("Create Ship Message %u team %d kind %d refused\n", unsigned(id), c.team, c.kind);
        return;
    }
    // Remembered before the skate is made, so a repeat is not tried again even if the creation
    // below fails.
    RememberCreated(id);
    LogLevelMessage(4, "\tNew Create Ship Message %d %d\n", int(id), int(LocalPlayerNumber));
    // Kind 1 is this machine's own skate, 2 a remote player and 3 a remote computer skate. An id
    // in the local range gives 1 whatever kind the message names.
    uint16_t kind = 1;
    if (local) {
        LogLevelMessage(512, "Create local ship\n");
    } else if (c.kind == 3) {
        kind = 3;
        LogLevelMessage(512, "Create remote computer\n");
    } else {
        kind = 2;
        LogLevelMessage(512, "Create remote ship\n");
    }
    VECTOR start = {c.position[0], c.position[1], c.position[2]};
    GameObject* skate =
        CreateObjectArgs(HumanShipHandler, MakeHumanShipArgs(c.team, kind, &start, c.heading, c.playerFile, c.skateFile));
    if (!skate) {
        LogMessage("Create Ship Message %u: the skate could not be made\n", unsigned(id));
        return;
    }
    if (local) {
        LocalShip = skate;
    } else {
        skate->remote = 1;
    }
    // The sender's id replaces whatever the new object had, since later messages look the skate up
    // by it.
    skate->id = id;
    // Counted only once the skate exists, because PeriodObjectsArrived compares this with the
    // number expected.
    CreatedObjectCount += 1;
}

void CreateBall(const uint8_t* message, uint32_t length, uint32_t sender)
{
    IdMessage c;
    if (!ReadIdMessage(message, length, &c) || c.type != NET_CREATE_BALL) return;
    LogLevelMessage(16, "\tCreate Ball Message\n");
    SendResendMessage(sender, c.seq);
    // One ball per period: BallCreated stays set until ClearPeriodCreates, even if TheBall goes
    // away before that.
    if (BallCreated || TheBall || CreatedBefore(c.objectId) || !PlayerId(c.objectId)) return;
    LogLevelMessage(4, "\tNew Create Ball Message\n");
    GameObject* ball = CreateObject(BallHandler);
    if (!ball) {
        LogMessage("Create Ball Message: the ball could not be made\n");
        return;
    }
    // Unlike in CreateShip, the id is remembered after the object is made, so a repeat can try
    // again if the creation failed.
    RememberCreated(c.objectId);
    BallCreated = 1;
    TheBall = ball;
    // The ball starts as remote whoever's range its id is in; BallControl makes it local when a
    // skate of this machine takes it.
    ball->remote = 1;
    ball->id = c.objectId;
    CreatedObjectCount += 1;
}

void Destroy(const uint8_t* message, uint32_t length, uint32_t sender)
{
    IdMessage d;
    if (!ReadIdMessage(message, length, &d) || d.type != NET_DESTROY) return;
    LogLevelMessage(4, "\tDestroy Message\n");
    SendResendMessage(sender, d.seq);
    GameObject* o = FindObject(d.objectId);
    // A peer can remove only remote ships, bullets and effects. The ball, bonuses and objects
    // driven here are refused.
    if (!o || !o->remote || !(o->kind == KIND_SHIP || o->kind == KIND_BULLET || o->kind == KIND_EFFECT)) {
        LogMessage("Destroy Message for %u ignored\n", unsigned(d.objectId));
        return;
    }
    o->flags |= OBJECT_DELETE;  // taken out at the frame's end
}

void Joystick(const uint8_t* message, uint32_t length)
{
    JoystickMessage j;
    if (!ReadJoystickMessage(message, length, &j)) return;
    LogLevelMessage(4, "\tJoystick Message\n");
    GameObject* o = FindKind(j.objectId, KIND_SHIP);
    // The skate driven here keeps its own input.
    if (!o || !o->remote) return;
    ShipState* s = static_cast<ShipState*>(o->state);
    s->input.x = j.x;
    s->input.y = j.y;
    s->input.buttons = j.buttons;
}

void Score(const uint8_t* message, uint32_t length, uint32_t sender)
{
    ScoreMessage m;
    if (!ReadScoreMessage(message, length, &m)) return;
    LogLevelMessage(16, "\tScore Message\n");
    SendResendMessage(sender, m.seq);
    // Only UDP messages go through the repeat filter here. It comes after the answer, so a sender
    // whose answer was lost gets another one.
    if (UdpInUse() && CheckDuplicate(&ScoreTable, sender, m.seq)) return;
    LogLevelMessage(4, "\tNew Score Message\n");
    TeamScore[0] = m.score1;
    TeamScore[1] = m.score2;
    // Each score is compared with the last one sent or applied, so the same score again shows
    // nothing. From 2-1, a message with 3-1 calls only ShowGoalScored(1), with the new totals
    // already in TeamScore.
    if (TeamScore[1] != AppliedScore[1]) ShowGoalScored(2);
    if (TeamScore[0] != AppliedScore[0]) ShowGoalScored(1);
    AppliedScore[0] = TeamScore[0];
    AppliedScore[1] = TeamScore[1];
}

void End(const uint8_t* message, uint32_t length, uint32_t sender)
{
    WordMessage m;
    if (!ReadWordMessage(message, length, &m)) return;
    LogLevelMessage(16, "\tEnd Message %d %d\n", int(m.seq), int(m.value));
    SendResendMessage(sender, m.seq);
    // A repeat must not count again or set the clock and state back to the break after play has
    // moved on.
    if (UdpInUse() && CheckDuplicate(&EndTable, sender, m.seq)) {
        LogLevelMessage(16, "%d %d\n", int(m.seq), int(sender));
        LogLevelMessage(16, "%x %x\n", unsigned(m.seq), unsigned(sender));
        return;
    }
    LogLevelMessage(4, "\tNew End Message\n");
    EndCount += 1;
    SecondsLeft = m.value;
    GameState = GAME_BREAK;
}

void Start(const uint8_t* message, uint32_t length, uint32_t sender)
{
    WordMessage m;
    if (!ReadWordMessage(message, length, &m)) return;
    LogLevelMessage(16, "\tStart Message\n");
    SendResendMessage(sender, m.seq);
    if (UdpInUse() && CheckDuplicate(&StartTable, sender, m.seq)) return;
    LogLevelMessage(4, "\tNew Start Message\n");
    // A client answers the first start message with one of its own carrying the same clock value.
    // The host does not answer, and StartCount limits a client to one, so peers do not keep
    // answering each other's starts.
    if (!IsHost && StartCount == 0) SendGameStartMessage(m.value);
    StartCount += 1;
}

void BallControl(const uint8_t* message, uint32_t length)
{
    BallControlMessage m;
    if (!ReadBallControlMessage(message, length, &m)) return;
    LogLevelMessage(16, "Ball Control Message %d\n", m.objectId);
    // A client ignores a change that comes too soon after the last one; the host takes every
    // change. With a hold-off of 20 ticks, an age of 5 is refused and an age of 20 accepted.
    if (!IsHost && int32_t(BallHoldOffTicks) > int32_t(BallControlAge)) return;
    LogLevelMessage(4, "Ball Control Message %d\n", m.objectId);
    if (!TheBall || !TheBall->state) return;
    GameObject* skate = FindKind(m.objectId, KIND_SHIP);
    if (!skate) return;
    // The controller is set even when the ball stays on the same side. The early returns below
    // then leave BallControlAge and BallTakeNextState untouched; they change only when the ball
    // passes between local and remote.
    static_cast<BallState*>(TheBall->state)->controller = skate;
    if (LocalObjectId(m.objectId)) {
        if (!TheBall->remote) return;
        LogLevelMessage(512, "\tBall To local\n\n");
        TheBall->remote = 0;
        // This copy sends on from the last number it took.
        TheBall->sendSequence = (TheBall->lastSequence + 1) & 0xFF;
    } else {
        if (TheBall->remote) return;
        LogLevelMessage(512, "\tBall to remote\n\n");
        TheBall->remote = 1;
    }
    BallControlAge = 0;
    // PeriodicTarget clears this when it takes the first state from the new driver.
    BallTakeNextState = 1;
}

void Shot(const uint8_t* message, uint32_t length)
{
    ShotMessage m;
    if (!ReadShotMessage(message, length, &m)) return;
    LogLevelMessage(4, "Shot message\n");
    GameObject* o = FindKind(m.objectId, KIND_SHIP);
    if (!o) return;
    ShipState* s = static_cast<ShipState*>(o->state);
    // The field is read as signed, so 0xFFFF becomes -1, a grab.
    const int16_t v = int16_t(m.field);
    if (v == 1) {
        s->ballField = 1;
        s->remoteField = 1;
        s->shotState = 0;
    } else {
        s->ballField = v;
        // remoteField keeps the last non-zero value: a zero ends ballField but does not erase
        // which field was last used.
        if (v != 0) s->remoteField = v;
    }
    LogLevelMessage(512, o->remote ? "Remote skate has %s field\n" : "Local skate has %s field\n",
                    s->ballField == -1 ? "grab" : s->ballField == 1 ? "shot" : "no");
}

void Bullet(const uint8_t* message, uint32_t length, uint32_t sender)
{
    CreateBulletMessage m;
    if (!ReadCreateBulletMessage(message, length, &m)) return;
    LogLevelMessage(4, "\tCreate Bullet Message\n");
    SendResendMessage(sender, m.seq);
    if (UdpInUse() && CheckDuplicate(&BulletTable, sender, m.seq)) return;
    // FindObject also stops repeats over DirectPlay, where the table is not consulted, as long as
    // the bullet still exists. Ids in this machine's own range are refused, since only this
    // machine hands those out.
    if (FindObject(m.objectId) || LocalObjectId(m.objectId) || !PlayerId(m.objectId)) return;
    GameObject* bullet = CreateObjectParam(BulletHandler, m.ownerId);
    if (!bullet) return;
    // Sent before the fields below are filled, so the message's id, velocity and transform replace
    // anything the action sets there.
    SendObjectMessage(bullet, MSG_ACTION);
    bullet->remote = 1;
    bullet->id = m.objectId;
    if (BulletState* s = static_cast<BulletState*>(bullet->state))
        s->velocity = {m.velocity[0], m.velocity[1], m.velocity[2]};
    std::memcpy(bullet->transform.w, m.transform, sizeof m.transform);
    bullet->transform.changed = 1;
    // Starts the tick's path at the position in the message instead of where the bullet was
    // created here.
    bullet->tickStart = {bullet->transform.w[3], bullet->transform.w[7], bullet->transform.w[11]};
    // Up to the sender's present: the delay's ticks, or fewer when it hits.
    for (int32_t t = 0; t < NetworkDelayTicks; ++t) {
        SendObjectMessageMasked(bullet, MSG_TICK);
        if (bullet->flags & OBJECT_DELETE) break;
        CheckObjectCollisions(bullet);
        if (bullet->flags & OBJECT_DELETE) break;
    }
    // Removes at once every flagged object in the world list, not just this bullet, so the pointer
    // must not be used after this.
    RemoveFlaggedObjects(WorldObjectList, OBJECT_DELETE, WorldLocale);
}

}  // namespace

DuplicateTable BulletTable = {BulletEntries, BULLET_TABLE_ENTRIES, 0};

// For player 2 the ids 2000 to 2999 are local.
int LocalObjectId(uint32_t id) { return id / 1000 == LocalPlayerNumber; }

// Leaves StartCount and EndCount alone; those are reset with the period.
void InitServer()
{
    LogLevelMessage(256, "InitServer\n");
    ClearGameDuplicateTables();
    ClearDuplicateTable(&BulletTable);
    ClearPeriodCreates();
    ServerTicks = 0;
    BallControlAge = 0;
    AppliedScore[0] = AppliedScore[1] = 0;
}

void ClearPeriodCreates()
{
    CreatedObjectCount = 0;
    BallCreated = 0;
    std::memset(CreatedShipIds, 0, sizeof CreatedShipIds);
    // Setting the used count to zero is what makes CreatedBefore forget the ids. TheBall is not
    // cleared here, and CreateBall refuses a new ball while it is set, so the old objects must be
    // gone as well.
    CreatedIdsUsed = CreatedIdsNext = 0;
    BallTakeNextState = 0;
}

int PeriodObjectsArrived(uint16_t expected)
{
    return CreatedObjectCount >= expected && LocalShip != nullptr && TheBall != nullptr;
}

void HandleGameMessage(const uint8_t* message, uint32_t length, uint32_t sender)
{
    if (!message || length == 0) return;
    const uint8_t type = message[0];
    // Has to come before the switch: some cases read the sequence number straight from the message
    // without a Read function that checks it.
    if (!NetMessageLengthValid(message, length)) {
        LogLevelMessage(4, "ERROR: Bad control message %d\n", type);
        return;
    }
    switch (type) {
    case NET_PERIODIC: ApplyPeriodic(message, length); break;
    case NET_PERIODIC_SHIP: ApplyShip(message, length); break;
    case NET_PERIODIC_BALL: ApplyBall(message, length); break;
    case NET_PERIODIC_BONUS: ApplyBonus(message, length); break;
    case NET_CREATE_SHIP: CreateShip(message, length, sender); break;
    case NET_CREATE_BALL: CreateBall(message, length, sender); break;
    case NET_DESTROY: Destroy(message, length, sender); break;
    case NET_JOYSTICK: Joystick(message, length); break;
    case NET_SCORE: Score(message, length, sender); break;
    case NET_NETWORK_END: End(message, length, sender); break;
    case NET_GAME_START: Start(message, length, sender); break;
    case NET_IGNORED_15: break;
    case NET_BALL_CONTROL: BallControl(message, length); break;
    // The clock is neither answered nor filtered, as the next one simply replaces it.
    case NET_CURRENT_TIME: {
        WordMessage m;
        if (ReadWordMessage(message, length, &m)) SecondsLeft = m.value;
        break;
    }
    case NET_CREATE_BULLET: Bullet(message, length, sender); break;
    case NET_SHOT: Shot(message, length); break;
    // During the match these are only answered; their contents are not used.
    case NET_START:
    case NET_DIALOG:
    case NET_REMOTE_PLAYER_AI:
    case NET_REMOTE_PLAYER_NO_AI:
    case NET_DELAY:
    case NET_DELAY_RECEIVED:
    case NET_DELAY_START:
        SendResendMessage(sender, NetMessageSeq(message));
        break;
    case NET_VOICE:
        LogLevelMessage(16, "\tVoice Message\n");
        SendResendMessage(sender, NetMessageSeq(message));
        HandleVoiceMessage(sender, message, length);
        break;
    case NET_RESEND:
        // A peer's answer: the stored message with this number for this sender is cleared, so
        // HandleSocketResends does not send it again.
        if (UdpInUse()) ClearSocketResnd(sender, NetMessageSeq(message));
        break;
    default:
        LogLevelMessage(4, "ERROR: Bad control message %d\n", type);
        break;
    }
}

void ProcessGameQueue(int32_t)
{
    uint32_t count = 0;
    uint32_t result = GetNumNetMessages(LocalDirectPlayId, &count);
    if (result != 0) {
        LogMessage("GetNumNetMessages Error in ProcessGameQueue\n");
        LogMessage("%s\n", DPErrorText(result));
        // With the count at zero the loop is skipped, and the queue is tried again on the next
        // call.
        count = 0;
    }
    // The count is taken once, so messages that arrive while others are handled wait for the next
    // call and cannot keep this loop running.
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t buffer[DP_RECEIVE_BYTES];
        // Set anew on every pass, because DPReceive overwrites all three with the values of the
        // last message.
        uint32_t from = 0, to = LocalDirectPlayId, size = sizeof buffer;
        result = DPReceive(&from, &to, DP_RECEIVE_GAME, buffer, &size);
        // A dropped message has left the queue and uses up one of the count; any other error ends
        // the pass.
        if (result == DP_RESULT_DROPPED) continue;
        if (result != 0) {
            LogMessage("Receive Error in ProcessGameQueue\n");
            LogMessage("%s\n", DPErrorText(result));
            return;
        }
        if (from == 0) continue;  // a DirectPlay system message
        HandleGameMessage(buffer, size, from);
    }
}

void ServeGameNetworkOnce()
{
    if (!UdpInUse()) {
        ProcessGameQueue(0);
        return;
    }
    uint8_t datagram[UDP_RECEIVE_BYTES];
    NetAddress from = {};
    uint32_t received = 0;
    if (SocketReceive(&from, datagram, sizeof datagram, &received) && received > 0)
        HandleGameMessage(datagram, received, from.address);
    // Runs whether or not a datagram came in, so resends go on while the peers are silent.
    HandleSocketResends();
}
