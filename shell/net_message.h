// NetMessage: the packed records the machines of a network game exchange.
// Byte 0 is the type; fields are little-endian without padding; reliable
// types keep bytes 1-2 for the sequence number the UDP layer stamps in.
// Each type has a builder (record in, bytes out) and a bounded reader (bytes
// and received length in, record out) that refuses any length but its own.
#ifndef SHELL_NET_MESSAGE_H
#define SHELL_NET_MESSAGE_H

#include <cstddef>
#include <cstdint>

#include "engine/matrix.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "wire records are little-endian as they stand");

enum NetMessageType : uint8_t {
    NET_PERIODIC = 1,
    NET_PERIODIC_SHIP = 2,
    NET_PERIODIC_BALL = 3,
    NET_CREATE_SHIP = 4,
    NET_CREATE_BALL = 5,
    NET_DESTROY = 6,
    NET_JOYSTICK = 8,
    NET_SCORE = 9,
    NET_NETWORK_END = 11,
    NET_GAME_START = 12,
    NET_IGNORED_15 = 15,
    NET_BALL_CONTROL = 16,
    NET_CURRENT_TIME = 17,
    NET_PERIODIC_BONUS = 21,
    NET_CREATE_BULLET = 22,
    NET_SHOT = 26,
    NET_START = 51,               // '3'
    NET_DIALOG = 52,              // '4'
    NET_REMOTE_PLAYER_AI = 53,    // '5'
    NET_REMOTE_PLAYER_NO_AI = 54, // '6'
    NET_DELAY = 55,               // '7'
    NET_DELAY_RECEIVED = 56,      // '8'
    NET_DELAY_START = 57,         // '9'
    NET_VOICE = 58,               // ':'
    NET_RESEND = 100,             // 'd'
};

// The last argument of every send function.
enum SendMode : uint32_t {
    SEND_RELIABLE = 1,
    SEND_PLAIN = 4,
    SEND_TWICE = 256,
    SEND_RELIABLE_TWICE = 512,
};
inline bool SendModeReliable(uint32_t mode) { return mode == SEND_RELIABLE || mode == SEND_RELIABLE_TWICE; }
inline bool SendModeTwice(uint32_t mode) { return mode == SEND_TWICE || mode == SEND_RELIABLE_TWICE; }

enum {
    NET_MESSAGE_LARGEST = 404,     // type 54
    UDP_RECEIVE_BYTES = 512,       // a UDP receive reads at most this
    DP_RECEIVE_BYTES = 1024,       // a DirectPlay receive reads at most this
    NET_RECORD_NAME_BYTES = 64,
    NET_DIALOG_TEXT_BYTES = 20,
    NET_RECORD_AI_BYTES = 76,      // PlayerRecord bytes 396-471
    NET_RECORD_NO_AI_BYTES = 396,  // PlayerRecord bytes 0-395
    VOICE_CHUNK_BYTES = 256,
    VOICE_HEADER_BYTES = 8,
};

#pragma pack(push, 1)
struct PeriodicMessage {  // type 1
    uint8_t type;
    uint8_t objectSequence;
    uint16_t objectId;
    uint32_t transform[12];
};
struct PeriodicShipMessage {  // type 2
    uint8_t type;
    uint8_t objectSequence;
    uint16_t objectId;
    int16_t angles[3];        // 16.16 degrees >> 9
    int16_t position[3];      // integer part, toward zero
    int16_t spinAngles[3];    // >> 9
    int16_t velocity[3];      // >> 9
    int16_t acceleration[3];  // >> 3
    int16_t turnRate;         // >> 3
    uint8_t flags;            // SHIP_FLAG_*
};
struct PeriodicBallMessage {  // type 3
    uint8_t type;
    uint8_t objectSequence;
    uint16_t objectId;
    int16_t angles[3];
    int16_t position[3];
    int16_t spinAngles[3];
    int16_t velocity[3];
};
struct CreateShipMessage {  // type 4
    uint8_t type;
    uint16_t seq;
    uint32_t objectId;
    uint16_t team;
    uint16_t kind;  // 1 host's own human, 2 remote human, 3 computer
    int32_t position[3];
    int32_t heading;
    char playerFile[NET_RECORD_NAME_BYTES];
    char skateFile[NET_RECORD_NAME_BYTES];
};
struct IdMessage {  // types 5 CreateBall and 6 Destroy
    uint8_t type;
    uint16_t seq;
    uint32_t objectId;
};
struct JoystickMessage {  // type 8
    uint8_t type;
    uint32_t objectId;
    uint32_t x;
    uint32_t y;
    uint32_t buttons;
};
struct ScoreMessage {  // type 9
    uint8_t type;
    uint16_t seq;
    uint16_t score1;
    uint16_t score2;
};
struct WordMessage {  // types 11 NetworkEnd, 12 GameStart, 17 CurrentTime
    uint8_t type;
    uint16_t seq;  // type 17: not used
    uint32_t value;
};
struct BallControlMessage {  // type 16
    uint8_t type;
    uint16_t objectId;
};
struct PeriodicBonusMessage {  // type 21
    uint8_t type;
    uint8_t objectSequence;
    uint16_t objectId;
    uint32_t transform[12];
    uint32_t stateWords[12];  // private state words 4-15
    int32_t velocity[3];      // private state words 1-3
};
struct CreateBulletMessage {  // type 22
    uint8_t type;
    uint16_t seq;
    uint32_t objectId;
    uint32_t ownerId;
    int32_t velocity[3];
    uint32_t transform[12];
};
struct ShotMessage {  // type 26
    uint8_t type;
    uint32_t objectId;
    uint16_t field;  // 1 shot, 0xFFFF grab, 0 off
};
struct SeqMessage {  // types 51 Start and 57 DelayStart
    uint8_t type;
    uint16_t seq;
};
struct DialogMessage {  // type 52
    uint8_t type;
    uint16_t seq;
    uint32_t controlId;
    uint32_t action;
    uint32_t wParam;
    uint32_t lParam;
    char text[NET_DIALOG_TEXT_BYTES];
};
struct RemotePlayerAIMessage {  // type 53
    uint8_t type;
    uint16_t seq;
    uint8_t relayed;  // 0 sent by the player's own machine, 1 relayed by the host
    uint32_t playerNumber;
    uint8_t record[NET_RECORD_AI_BYTES];
};
struct RemotePlayerNoAIMessage {  // type 54
    uint8_t type;
    uint16_t seq;
    uint8_t relayed;
    uint32_t playerNumber;
    uint8_t record[NET_RECORD_NO_AI_BYTES];
};
struct DelayMessage {  // types 55 NetworkDelay and 56 NetworkDelayReceived
    uint8_t type;
    uint16_t seq;
    uint32_t clock;   // 55: sender's clock; 56: the probe's clock echoed
    uint32_t player;  // 55: sender's LocalPlayerNumber; 56: the prober's identity
};
struct VoiceMessage {  // type 58 (header; the chunk follows)
    uint8_t type;
    uint16_t seq;
    uint8_t chunk;         // byte offset / 256
    uint16_t totalLength;  // of the whole compressed voice message
    uint16_t voiceId;      // per sending machine
    uint8_t data[VOICE_CHUNK_BYTES];
};
struct ResendMessage {  // type 100
    uint8_t type;
    uint16_t acknowledged;
};
#pragma pack(pop)

static_assert(sizeof(PeriodicMessage) == 52, "type 1 is 52 bytes");
static_assert(sizeof(PeriodicShipMessage) == 37, "type 2 is 37 bytes");
static_assert(offsetof(PeriodicShipMessage, turnRate) == 34 && offsetof(PeriodicShipMessage, flags) == 36,
              "type 2 turn rate at 34, flags at 36");
static_assert(sizeof(PeriodicBallMessage) == 28, "type 3 is 28 bytes");
static_assert(sizeof(CreateShipMessage) == 155, "type 4 is 155 bytes");
static_assert(offsetof(CreateShipMessage, objectId) == 3 && offsetof(CreateShipMessage, position) == 11 &&
                  offsetof(CreateShipMessage, heading) == 23 && offsetof(CreateShipMessage, skateFile) == 91,
              "type 4 field offsets");
static_assert(sizeof(IdMessage) == 7, "types 5 and 6 are 7 bytes");
static_assert(sizeof(JoystickMessage) == 17, "type 8 is 17 bytes");
static_assert(sizeof(ScoreMessage) == 7, "type 9 is 7 bytes");
static_assert(sizeof(WordMessage) == 7, "types 11, 12, 17 are 7 bytes");
static_assert(sizeof(BallControlMessage) == 3, "type 16 is 3 bytes");
static_assert(sizeof(PeriodicBonusMessage) == 112, "type 21 is 112 bytes");
static_assert(offsetof(PeriodicBonusMessage, stateWords) == 52 && offsetof(PeriodicBonusMessage, velocity) == 100,
              "type 21 field offsets");
static_assert(sizeof(CreateBulletMessage) == 71, "type 22 is 71 bytes");
static_assert(offsetof(CreateBulletMessage, transform) == 23, "type 22 transform at 23");
static_assert(sizeof(ShotMessage) == 7, "type 26 is 7 bytes");
static_assert(sizeof(SeqMessage) == 3, "types 51 and 57 are 3 bytes");
static_assert(sizeof(DialogMessage) == 39, "type 52 is 39 bytes");
static_assert(offsetof(DialogMessage, text) == 19, "type 52 text at 19");
static_assert(sizeof(RemotePlayerAIMessage) == 84, "type 53 is 84 bytes");
static_assert(sizeof(RemotePlayerNoAIMessage) == 404, "type 54 is 404 bytes");
static_assert(offsetof(RemotePlayerNoAIMessage, record) == 8, "record bytes at 8");
static_assert(sizeof(DelayMessage) == 11, "types 55 and 56 are 11 bytes");
static_assert(offsetof(VoiceMessage, data) == VOICE_HEADER_BYTES, "type 58 chunk at 8");
static_assert(sizeof(ResendMessage) == 3, "type 100 is 3 bytes");

enum : uint8_t {
    SHIP_FLAG_HAS_BALL = 1,
    SHIP_FLAG_GRAB = 2,
    SHIP_FLAG_SHOT = 4,
};

// The fixed length of a type; 0 for a type with no fixed length (58) or
// that is refused.
uint32_t NetMessageLength(uint8_t type);
// 1 when bytes[0..length) is a well-formed message of its type: a fixed
// type at exactly its length, type 58 at 8 plus the chunk size its total
// and chunk number give (1..256).
int NetMessageLengthValid(const uint8_t* bytes, uint32_t length);
// The chunk size a voice message of this total length carries at this chunk
// number; 0 when the chunk lies beyond the total.
uint32_t VoiceChunkSize(uint32_t totalLength, uint32_t chunk);
// The 16-bit sequence number in bytes 1-2 of a reliable message.
inline uint16_t NetMessageSeq(const uint8_t* bytes) { return uint16_t(bytes[1] | (bytes[2] << 8)); }
inline void StampNetMessageSeq(uint8_t* bytes, uint16_t seq)
{
    bytes[1] = uint8_t(seq);
    bytes[2] = uint8_t(seq >> 8);
}

// Periodic conversions: 16.16 angles and velocities in 1/128 units (>> 9),
// accelerations and the turn rate >> 3, positions as their integer part
// truncated toward zero.
int16_t PackAngle(int32_t value);
int16_t PackPosition(int32_t value);
int16_t PackAcceleration(int32_t value);
// Back to 16.16 on the receiving side.
inline int32_t UnpackAngle(int16_t v) { return int32_t(uint32_t(int32_t(v)) << 9); }
inline int32_t UnpackPosition(int16_t v) { return int32_t(uint32_t(int32_t(v)) << 16); }
inline int32_t UnpackAcceleration(int16_t v) { return int32_t(uint32_t(int32_t(v)) << 3); }

// What a periodic skate or ball message is made from.
struct PeriodicMotion {
    uint8_t objectSequence;
    uint16_t objectId;
    MATRIX transform;
    MATRIX spin;
    VECTOR velocity;
    VECTOR acceleration;  // skate only
    int32_t turnRate;     // skate only
    uint16_t hasBallCount;
    int16_t ballField;    // -1 grab, 1 shot, 0 off
};

// Builders write the record's bytes into out (room for the type's length)
// and return that length. Reliable types leave bytes 1-2 zero for the seq.
uint32_t BuildPeriodicMessage(uint8_t objectSequence, uint16_t objectId, const MATRIX& transform, uint8_t* out);
uint32_t BuildPeriodicShipMessage(const PeriodicMotion& motion, uint8_t* out);
uint32_t BuildPeriodicBallMessage(const PeriodicMotion& motion, uint8_t* out);
uint32_t BuildCreateShipMessage(uint32_t objectId, uint16_t team, uint16_t kind, const VECTOR& position,
                                int32_t heading, const char* playerFile, const char* skateFile, uint8_t* out);
uint32_t BuildIdMessage(uint8_t type, uint32_t objectId, uint8_t* out);  // 5 or 6
uint32_t BuildJoystickMessage(uint32_t objectId, uint32_t x, uint32_t y, uint32_t buttons, uint8_t* out);
uint32_t BuildScoreMessage(uint16_t score1, uint16_t score2, uint8_t* out);
uint32_t BuildWordMessage(uint8_t type, uint32_t value, uint8_t* out);  // 11, 12 or 17
uint32_t BuildBallControlMessage(uint16_t objectId, uint8_t* out);
uint32_t BuildPeriodicBonusMessage(uint8_t objectSequence, uint16_t objectId, const MATRIX& transform,
                                   const uint32_t stateWords[16], uint8_t* out);
uint32_t BuildCreateBulletMessage(uint32_t objectId, uint32_t ownerId, const VECTOR& velocity,
                                  const MATRIX& transform, uint8_t* out);
uint32_t BuildShotMessage(uint32_t objectId, int16_t field, uint8_t* out);
uint32_t BuildSeqMessage(uint8_t type, uint8_t* out);  // 51 or 57
// text null: 20 zero bytes; else its first 20 bytes (zero-filled after its end).
uint32_t BuildDialogMessage(uint32_t controlId, uint32_t action, uint32_t wParam, uint32_t lParam,
                            const char* text, uint8_t* out);
// record: the player's 1460-byte profile; the AI form carries bytes 396-471,
// the other bytes 0-395.
uint32_t BuildRemotePlayerAIMessage(const void* record, uint32_t playerNumber, uint8_t* out);
uint32_t BuildRemotePlayerNoAIMessage(const void* record, uint32_t playerNumber, uint8_t* out);
uint32_t BuildDelayMessage(uint8_t type, uint32_t clock, uint32_t player, uint8_t* out);  // 55 or 56
// 0 when the chunk lies beyond the total.
uint32_t BuildVoiceMessage(uint8_t chunk, uint16_t totalLength, uint16_t voiceId, const uint8_t* voice,
                           uint8_t* out);
uint32_t BuildResendMessage(uint16_t acknowledged, uint8_t* out);

// Bounded readers: 1 and the record filled when length is exactly the
// type's and byte 0 is one of the types the record serves; else 0 and the
// record untouched.
int ReadPeriodicMessage(const uint8_t* bytes, uint32_t length, PeriodicMessage* out);
int ReadPeriodicShipMessage(const uint8_t* bytes, uint32_t length, PeriodicShipMessage* out);
int ReadPeriodicBallMessage(const uint8_t* bytes, uint32_t length, PeriodicBallMessage* out);
int ReadCreateShipMessage(const uint8_t* bytes, uint32_t length, CreateShipMessage* out);
int ReadIdMessage(const uint8_t* bytes, uint32_t length, IdMessage* out);
int ReadJoystickMessage(const uint8_t* bytes, uint32_t length, JoystickMessage* out);
int ReadScoreMessage(const uint8_t* bytes, uint32_t length, ScoreMessage* out);
int ReadWordMessage(const uint8_t* bytes, uint32_t length, WordMessage* out);
int ReadBallControlMessage(const uint8_t* bytes, uint32_t length, BallControlMessage* out);
int ReadPeriodicBonusMessage(const uint8_t* bytes, uint32_t length, PeriodicBonusMessage* out);
int ReadCreateBulletMessage(const uint8_t* bytes, uint32_t length, CreateBulletMessage* out);
int ReadShotMessage(const uint8_t* bytes, uint32_t length, ShotMessage* out);
int ReadSeqMessage(const uint8_t* bytes, uint32_t length, SeqMessage* out);
// The text comes out terminated within its 20 bytes.
int ReadDialogMessage(const uint8_t* bytes, uint32_t length, DialogMessage* out);
int ReadRemotePlayerAIMessage(const uint8_t* bytes, uint32_t length, RemotePlayerAIMessage* out);
int ReadRemotePlayerNoAIMessage(const uint8_t* bytes, uint32_t length, RemotePlayerNoAIMessage* out);
int ReadDelayMessage(const uint8_t* bytes, uint32_t length, DelayMessage* out);
int ReadVoiceMessage(const uint8_t* bytes, uint32_t length, VoiceMessage* out);
int ReadResendMessage(const uint8_t* bytes, uint32_t length, ResendMessage* out);

// Object sequence of the periodic types (1, 2, 3, 21): 1 when a message with
// 8-bit sequence s is to be handled after lastSequence (and lastSequence set
// to s), 0 when it is 1 to 127 steps behind, across the wrap.
int AcceptObjectSequence(uint32_t* lastSequence, uint8_t s);
// The low 8 bits of sendSequence, which then counts on.
uint8_t NextObjectSequence(uint32_t* sendSequence);

// Duplicate filter of a reliable type under UDP: pairs {sender, seq} with an
// explicit used mark (seq 0 is a real number), kept as a ring: when full, a
// new pair replaces the oldest.
struct DuplicateEntry {
    uint32_t sender;
    uint16_t seq;
    uint16_t used;
};
struct DuplicateTable {
    DuplicateEntry* entries;
    uint32_t size;
    uint32_t next;  // ring position of the next store
};
void ClearDuplicateTable(DuplicateTable* table);
// 1 when {sender, seq} was already seen (a duplicate: acknowledge, drop);
// else stores it and returns 0.
int CheckDuplicate(DuplicateTable* table, uint32_t sender, uint16_t seq);

// The tables: start, score and end (32 each, cleared at game start); probe
// and answer (128 each: one measurement with five peers) and dialog (256),
// cleared when the lobby opens.
enum {
    START_TABLE_ENTRIES = 32,
    SCORE_TABLE_ENTRIES = 32,
    END_TABLE_ENTRIES = 32,
    PROBE_TABLE_ENTRIES = 128,
    ANSWER_TABLE_ENTRIES = 128,
    DIALOG_TABLE_ENTRIES = 256,
};
extern DuplicateTable StartTable;
extern DuplicateTable ScoreTable;
extern DuplicateTable EndTable;
extern DuplicateTable ProbeTable;
extern DuplicateTable AnswerTable;
extern DuplicateTable DialogTable;
void ClearGameDuplicateTables();   // start, score, end
void ClearSetupDuplicateTables();  // probe, answer, dialog

#endif
