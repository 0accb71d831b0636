// The in-game senders and the per-tick service (see game_messages.h).
#include <cstring>

#include "engine/log.h"
#include "engine/matrix.h"
#include "match/ball.h"
#include "match/bullet.h"
#include "match/game_object.h"
#include "match/session.h"
#include "match/ship_state.h"
#include "shell/game_messages.h"
#include "shell/net_delay.h"
#include "shell/net_roster.h"
#include "shell/voice.h"

// The senders in this file reach the network through this pointer, by way of Send, so assigning
// another function with the same signature redirects them together.
int (*SendGameMessage)(uint8_t*, uint32_t, uint32_t) = SendToAllPlayers;

namespace {

// Turns 16.16 fixed point into a number for the log: 98304 gives 1.5 and -32768 gives -0.5. The
// messages themselves carry the integers.
double Decimal(int32_t v) { return v / 65536.0; }

void Send(uint8_t* message, uint32_t length, uint32_t mode) { SendGameMessage(message, length, mode); }

// Fills in what ships and balls share and does the bookkeeping of a send: it takes the object's
// next sequence number and zeroes its tick count. Call it only once the object is known to be
// sendable. Fields not set here stay zero, and the spin is the identity until the caller replaces
// it.
PeriodicMotion MotionOf(GameObject* o)
{
    PeriodicMotion m = {};
    m.objectSequence = NextObjectSequence(&o->sendSequence);
    m.objectId = uint16_t(o->id);
    m.transform = o->transform;
    MATRIX_identity(&m.spin);
    o->ticksSinceSend = 0;
    return m;
}

}  // namespace

void SendPeriodicShipMessage(GameObject* skate)
{
    LogLevelMessage(8, "\tSendPeriodicShipMessage\n");
    // Tested before MotionOf, so a refused object keeps its sequence number and tick count. The
    // kind must match before the state pointer is cast.
    if (!skate || skate->kind != KIND_SHIP || !skate->state) return;
    ShipState* s = static_cast<ShipState*>(skate->state);
    PeriodicMotion m = MotionOf(skate);
    m.spin = s->spin;
    m.velocity = s->velocity;
    m.acceleration = s->acceleration;
    m.turnRate = s->turnRate;
    m.hasBallCount = s->hasBallCount;
    m.ballField = s->ballField;
    LogLevelMessage(16384, "vel %f %f %f\n", Decimal(s->velocity.x), Decimal(s->velocity.y), Decimal(s->velocity.z));
    LogLevelMessage(16384, "acc %f %f %f\n", Decimal(s->acceleration.x), Decimal(s->acceleration.y),
                    Decimal(s->acceleration.z));
    LogLevelMessage(16384, "spin %f\n", Decimal(s->turnRate));
    LogLevelMessage(16384, "pos %f %f %f\n", Decimal(skate->transform.w[3]), Decimal(skate->transform.w[7]),
                    Decimal(skate->transform.w[11]));
    // The angles are worked out for the log alone; the message takes the matrices held in m.
    int32_t a[3], r[3];
    MATRIX_to_angles(skate->transform, &a[0], &a[1], &a[2]);
    MATRIX_to_angles(s->spin, &r[0], &r[1], &r[2]);
    LogLevelMessage(16384, "tilt pan roll %f %f %f\n", Decimal(a[0]), Decimal(a[1]), Decimal(a[2]));
    LogLevelMessage(16384, "rot tilt pan roll %f %f %f\n", Decimal(r[0]), Decimal(r[1]), Decimal(r[2]));
    uint8_t b[NET_MESSAGE_LARGEST];
    // The builder fills b and its result is the length to send. Send gets only the address of b,
    // so the order in which the arguments are evaluated does not matter.
    Send(b, BuildPeriodicShipMessage(m, b), SEND_PLAIN);
}

void SendPeriodicBallMessage(GameObject* ball)
{
    LogLevelMessage(8, "\tSendPeriodicBallMessage\n");
    if (!ball || ball->kind != KIND_BALL || !ball->state) return;
    PeriodicMotion m = MotionOf(ball);
    // Velocity is the one motion value a ball adds; its acceleration and turn rate go out as zero
    // and its spin as the identity.
    m.velocity = static_cast<BallState*>(ball->state)->velocity;
    uint8_t b[NET_MESSAGE_LARGEST];
    Send(b, BuildPeriodicBallMessage(m, b), SEND_PLAIN);
}

void SendPeriodicBonusMessage(GameObject* bonus)
{
    LogLevelMessage(8, "\tSendPeriodicBonusMessage\n");
    if (!bonus || bonus->kind != KIND_BONUS || !bonus->state) return;
    uint32_t words[16];
    std::memcpy(words, bonus->state, sizeof words);  // a bonus keeps 16 state words
    // A bonus has no PeriodicMotion, so the sequence and tick bookkeeping that MotionOf does for
    // the others is repeated here.
    const uint8_t sequence = NextObjectSequence(&bonus->sendSequence);
    bonus->ticksSinceSend = 0;
    uint8_t b[NET_MESSAGE_LARGEST];
    Send(b, BuildPeriodicBonusMessage(sequence, uint16_t(bonus->id), bonus->transform, words, b), SEND_PLAIN);
}

void SendCreateShipMessage(uint32_t id, uint16_t team, uint16_t kind, const VECTOR* start, int32_t heading,
                           const char* playerFile, const char* skateFile)
{
    LogLevelMessage(8, "\tSendCreateShipMessage\n");
    // A null start means the origin.
    const VECTOR at = start ? *start : VECTOR{0, 0, 0};
    uint8_t b[NET_MESSAGE_LARGEST];
    Send(b, BuildCreateShipMessage(id, team, kind, at, heading, playerFile, skateFile, b), SEND_RELIABLE);
}

void SendCreateBallMessage(uint32_t id)
{
    LogLevelMessage(8, "\tSendCreateBallMessage\n");
    uint8_t b[NET_MESSAGE_LARGEST];
    Send(b, BuildIdMessage(NET_CREATE_BALL, id, b), SEND_RELIABLE);
}

void SendCreateBulletMessage(GameObject* bullet)
{
    LogLevelMessage(8, "\tSendCreateBulletMessage\n");
    if (!bullet || bullet->kind != KIND_BULLET || !bullet->state) return;
    const BulletState* s = static_cast<const BulletState*>(bullet->state);
    uint8_t b[NET_MESSAGE_LARGEST];
    // PeriodicServer sends no state for bullets, so owner, velocity and transform all have to
    // travel in this one message.
    Send(b, BuildCreateBulletMessage(bullet->id, s->owner, s->velocity, bullet->transform, b), SEND_RELIABLE_TWICE);
}

void SendScoreMessage()
{
    LogLevelMessage(8, "\tSendScoreMessage %d %d\n", TeamScore[0], TeamScore[1]);
    // The announced score is recorded as applied on this machine too, so both arrays agree after
    // each call.
    AppliedScore[0] = TeamScore[0];
    AppliedScore[1] = TeamScore[1];
    uint8_t b[NET_MESSAGE_LARGEST];
    Send(b, BuildScoreMessage(TeamScore[0], TeamScore[1], b), SEND_RELIABLE);
}

void SendNetworkEndMessage()
{
    LogLevelMessage(8, "\tSendNetworkEndMessage\n");
    uint8_t b[NET_MESSAGE_LARGEST];
    Send(b, BuildWordMessage(NET_NETWORK_END, SecondsLeft, b), SEND_RELIABLE);
}

void SendGameStartMessage(uint32_t clock)
{
    LogLevelMessage(8, "\tSendGameStartMessage\n");
    uint8_t b[NET_MESSAGE_LARGEST];
    Send(b, BuildWordMessage(NET_GAME_START, clock, b), SEND_RELIABLE);
}

void SendCurrentTimeMessage()
{
    LogLevelMessage(8, "\tSendCurrentTimeMessage\n");
    uint8_t b[NET_MESSAGE_LARGEST];
    // On the host PeriodicServer repeats this every 32 ticks, so a later message makes up for one
    // that was lost.
    Send(b, BuildWordMessage(NET_CURRENT_TIME, SecondsLeft, b), SEND_PLAIN);
}

// Moves the ball to the machine that runs skateId, or confirms that it is there, then tells the
// others. A nonzero restart also begins a new hold-off, during which PeriodicServer leaves control
// alone.
void SendBallControlMessage(uint32_t skateId, int32_t restart)
{
    LogLevelMessage(8, "\tSendBallControlMessage\n");
    if (!TheBall) return;
    if (LocalObjectId(skateId)) {
        // A ball taken over goes on from the last number received, so its numbering has no step
        // back: 41 gives 42, and 255 wraps to 0. A ball that was already local keeps its own
        // count.
        if (TheBall->remote) TheBall->sendSequence = (TheBall->lastSequence + 1) & 0xFF;
        TheBall->remote = 0;
        LogLevelMessage(1024, "\tBall To local\n\n");
    } else {
        // Set on the change from local to remote only; announcing a ball that is already remote
        // leaves it alone.
        if (!TheBall->remote) BallTakeNextState = 1;
        TheBall->remote = 1;
        LogLevelMessage(1024, "\tBall to remote\n\n");
    }
    uint8_t b[NET_MESSAGE_LARGEST];
    Send(b, BuildBallControlMessage(uint16_t(skateId), b), SEND_TWICE);
    // This zeroes ticksSinceSend through MotionOf, so the restart value below has to be written
    // after it.
    SendPeriodicBallMessage(TheBall);
    if (restart) {
        BallControlAge = 0;
        TheBall->ticksSinceSend = 10;  // its next state 11 ticks on
    }
}

int SendShotMessage(GameObject*)
{
    return 1;
}

// One service tick: settles who controls the ball, sends the state of local objects that are due,
// then serves voice and the clock.
void PeriodicServer()
{
    ServerTicks += 1;
    BallControlAge += 1;
    LogLevelMessage(256, "PeriodicServer\n");
    if (WorldObjectList) {
        // The list is a ring closed by its sentinel, so an empty list ends the loop at once.
        ListNode* sentinel = WorldObjectList->sentinel;
        for (ListNode* n = sentinel->next; n != sentinel; n = n->next) {
            GameObject* o = static_cast<GameObject*>(n->data);
            if (!o) continue;
            const bool ballKnown = TheBall != nullptr;
            const uint16_t holding =
                o->kind == KIND_SHIP && o->state ? static_cast<ShipState*>(o->state)->hasBallCount : 0;
            // The comparison is strict: with a hold-off of 20, an age of 20 still blocks a change
            // and 21 allows it.
            const bool holdOffOver = int32_t(BallHoldOffTicks) < int32_t(BallControlAge);
            if (!o->remote) {
                if (holding != 0 && holdOffOver && ballKnown) {
                    if (TheBall->remote) {
                        LogLevelMessage(8, "Local has ball\n");
                        SendBallControlMessage(o->id, 1);
                    } else if (holding % 32 == BALL_REANNOUNCE_MASK) {
                        LogLevelMessage(8, "Local periodic\n");
                        SendBallControlMessage(o->id, 0);
                    }
                }
                o->ticksSinceSend += 1;
                // The senders zero the count, so a state follows the last one after
                // PERIODIC_SEND_TICKS + 1 ticks. For a kind with no case below, the count just
                // goes on growing.
                if (o->ticksSinceSend > PERIODIC_SEND_TICKS) {
                    if (o->kind == KIND_SHIP) SendPeriodicShipMessage(o);
                    else if (o->kind == KIND_BALL) SendPeriodicBallMessage(o);
                    else if (o->kind == KIND_BONUS) SendPeriodicBonusMessage(o);
                }
            } else if (holding != 0 && holdOffOver && ballKnown && !TheBall->remote) {
                // A ship run elsewhere holds a ball that is still local here, so this machine
                // gives it up. Once the ball is remote this branch is not taken again.
                LogLevelMessage(8, "Remote has ball\n");
                SendBallControlMessage(o->id, 1);
            }
        }
    }
    SendVoiceChunk();
    ReleaseFinishedVoices();
    if (IsHost && ServerTicks % 32 == CLOCK_SEND_MASK) SendCurrentTimeMessage();
}
