/*
 * Converts game values to network records and back, and filters late or repeated messages. Each
 * Build function fills a zeroed record whose first byte is its type, copies it to out and returns
 * the length; the caller provides a large enough buffer. Each Read function checks length and type
 * before it writes to out and returns 0 on a mismatch. Voice is the one type of variable length,
 * and VoiceChunkSize decides it in both directions. Object messages are ordered by a wrapping
 * byte, while the global duplicate tables remember recent pairs of sender and sequence number.
 */
#include "shell/net_message.h"

#include <cstring>

#include "match/player_file.h"

namespace {

// Copies the record byte for byte, so out needs no alignment but must hold sizeof(T) bytes, and
// numbers travel in this machine's byte order.
template <typename T>
uint32_t Emit(const T& record, uint8_t* out)
{
    std::memcpy(out, &record, sizeof(T));
    return sizeof(T);
}

// A reader's one rule: exact length, one of the record's types.
template <typename T>
int Take(const uint8_t* bytes, uint32_t length, uint8_t typeA, uint8_t typeB, uint8_t typeC, T* out)
{
    // The exact length is checked first, so the type byte is read only from a full record and the
    // copy stays inside bytes. A failed check leaves out unchanged.
    if (!bytes || length != sizeof(T)) return 0;
    if (bytes[0] != typeA && bytes[0] != typeB && bytes[0] != typeC) return 0;
    std::memcpy(out, bytes, sizeof(T));
    return 1;
}

void CopyName(char* field, const char* name)
{
    // Clearing the whole field first leaves a terminator after even the longest copy, and a null
    // name becomes an empty one. Longer names are cut.
    std::memset(field, 0, NET_RECORD_NAME_BYTES);
    if (name) std::memcpy(field, name, strnlen(name, NET_RECORD_NAME_BYTES - 1));
}

void PackMotionCommon(const PeriodicMotion& m, int16_t angles[3], int16_t position[3], int16_t spinAngles[3],
                      int16_t velocity[3])
{
    int32_t a[3];
    MATRIX_to_angles(m.transform, &a[0], &a[1], &a[2]);
    for (int i = 0; i < 3; ++i) angles[i] = PackAngle(a[i]);
    // Elements 3, 7 and 11 hold the translation, the last column of the matrix rows.
    position[0] = PackPosition(m.transform.w[3]);
    position[1] = PackPosition(m.transform.w[7]);
    position[2] = PackPosition(m.transform.w[11]);
    MATRIX_to_angles(m.spin, &a[0], &a[1], &a[2]);
    for (int i = 0; i < 3; ++i) spinAngles[i] = PackAngle(a[i]);
    // Velocity uses the scale of the angles, so a receiver must expand both alike.
    velocity[0] = PackAngle(m.velocity.x);
    velocity[1] = PackAngle(m.velocity.y);
    velocity[2] = PackAngle(m.velocity.z);
}

}  // namespace

uint32_t NetMessageLength(uint8_t type)
{
    switch (type) {
    case NET_PERIODIC: return sizeof(PeriodicMessage);
    case NET_PERIODIC_SHIP: return sizeof(PeriodicShipMessage);
    case NET_PERIODIC_BALL: return sizeof(PeriodicBallMessage);
    case NET_CREATE_SHIP: return sizeof(CreateShipMessage);
    case NET_CREATE_BALL:
    case NET_DESTROY: return sizeof(IdMessage);
    case NET_JOYSTICK: return sizeof(JoystickMessage);
    case NET_SCORE: return sizeof(ScoreMessage);
    case NET_NETWORK_END:
    case NET_GAME_START:
    case NET_CURRENT_TIME: return sizeof(WordMessage);
    case NET_BALL_CONTROL: return sizeof(BallControlMessage);
    case NET_PERIODIC_BONUS: return sizeof(PeriodicBonusMessage);
    case NET_CREATE_BULLET: return sizeof(CreateBulletMessage);
    case NET_SHOT: return sizeof(ShotMessage);
    case NET_START:
    case NET_DELAY_START: return sizeof(SeqMessage);
    case NET_DIALOG: return sizeof(DialogMessage);
    case NET_REMOTE_PLAYER_AI: return sizeof(RemotePlayerAIMessage);
    case NET_REMOTE_PLAYER_NO_AI: return sizeof(RemotePlayerNoAIMessage);
    case NET_DELAY:
    case NET_DELAY_RECEIVED: return sizeof(DelayMessage);
    case NET_RESEND: return sizeof(ResendMessage);
    // Unknown types give 0, and so does NET_VOICE, whose length depends on its chunk.
    default: return 0;
    }
}

uint32_t VoiceChunkSize(uint32_t totalLength, uint32_t chunk)
{
    uint32_t offset = chunk * VOICE_CHUNK_BYTES;
    // Tested before the subtraction, which is unsigned and would wrap. With C as
    // VOICE_CHUNK_BYTES, a total of 2C + 10 gives C, C, 10 and then 0; a total of exactly 2C gives
    // 0 for chunk 2.
    if (offset >= totalLength) return 0;
    uint32_t left = totalLength - offset;
    return left < uint32_t(VOICE_CHUNK_BYTES) ? left : uint32_t(VOICE_CHUNK_BYTES);
}

int NetMessageLengthValid(const uint8_t* bytes, uint32_t length)
{
    if (!bytes || length == 0) return 0;
    if (bytes[0] == NET_VOICE) {
        if (length < VOICE_HEADER_BYTES) return 0;
        // Read only after the header is known to be complete. Byte 3 is the chunk index; bytes 4
        // and 5 hold the total length, low byte first: 0x34, 0x12 is 0x1234.
        uint32_t size = VoiceChunkSize(uint32_t(bytes[4] | (bytes[5] << 8)), bytes[3]);
        // A size of 0 means the chunk lies beyond the recording; without this test a bare header
        // would pass.
        return size != 0 && length == VOICE_HEADER_BYTES + size;
    }
    uint32_t fixed = NetMessageLength(bytes[0]);
    return fixed != 0 && length == fixed;
}

// Keeps steps of 512, so 65536 becomes 128. Only values from -16777216 to 16777215 fit in 16 bits;
// beyond them the high bits are lost.
int16_t PackAngle(int32_t value) { return int16_t(value >> 9); }
// Drops the 16 fraction bits toward zero, so -98304 (-1.5) becomes -1, where a shift would give
// -2. Every 32-bit input fits.
int16_t PackPosition(int32_t value) { return int16_t(value / 65536); }
// Finer than PackAngle, with a smaller range: 65536 becomes 8192, and only -262144 to 262143 fit.
int16_t PackAcceleration(int32_t value) { return int16_t(value >> 3); }

uint32_t BuildPeriodicMessage(uint8_t objectSequence, uint16_t objectId, const MATRIX& transform, uint8_t* out)
{
    PeriodicMessage m{};
    m.type = NET_PERIODIC;
    m.objectSequence = objectSequence;
    m.objectId = objectId;
    std::memcpy(m.transform, transform.w, sizeof m.transform);
    return Emit(m, out);
}

uint32_t BuildPeriodicShipMessage(const PeriodicMotion& motion, uint8_t* out)
{
    PeriodicShipMessage m{};
    m.type = NET_PERIODIC_SHIP;
    m.objectSequence = motion.objectSequence;
    m.objectId = motion.objectId;
    int16_t angles[3], position[3], spin[3], velocity[3];
    PackMotionCommon(motion, angles, position, spin, velocity);
    std::memcpy(m.angles, angles, sizeof angles);
    std::memcpy(m.position, position, sizeof position);
    std::memcpy(m.spinAngles, spin, sizeof spin);
    std::memcpy(m.velocity, velocity, sizeof velocity);
    m.acceleration[0] = PackAcceleration(motion.acceleration.x);
    m.acceleration[1] = PackAcceleration(motion.acceleration.y);
    m.acceleration[2] = PackAcceleration(motion.acceleration.z);
    m.turnRate = PackAcceleration(motion.turnRate);
    // The first flag is independent of the other two, which exclude each other: a ballField of -1
    // sets grab, 1 sets shot, and other values set neither.
    uint8_t flags = 0;
    if (motion.hasBallCount != 0) flags |= SHIP_FLAG_HAS_BALL;
    if (motion.ballField == -1) flags |= SHIP_FLAG_GRAB;
    if (motion.ballField == 1) flags |= SHIP_FLAG_SHOT;
    m.flags = flags;
    return Emit(m, out);
}

uint32_t BuildPeriodicBallMessage(const PeriodicMotion& motion, uint8_t* out)
{
    PeriodicBallMessage m{};
    m.type = NET_PERIODIC_BALL;
    m.objectSequence = motion.objectSequence;
    m.objectId = motion.objectId;
    int16_t angles[3], position[3], spin[3], velocity[3];
    PackMotionCommon(motion, angles, position, spin, velocity);
    std::memcpy(m.angles, angles, sizeof angles);
    std::memcpy(m.position, position, sizeof position);
    std::memcpy(m.spinAngles, spin, sizeof spin);
    std::memcpy(m.velocity, velocity, sizeof velocity);
    return Emit(m, out);
}

// Position and heading are sent whole, not packed as in the periodic ship message. Names are cut
// to fit and stay terminated.
uint32_t BuildCreateShipMessage(uint32_t objectId, uint16_t team, uint16_t kind, const VECTOR& position,
                                int32_t heading, const char* playerFile, const char* skateFile, uint8_t* out)
{
    CreateShipMessage m{};
    m.type = NET_CREATE_SHIP;
    m.objectId = objectId;
    m.team = team;
    m.kind = kind;
    m.position[0] = position.x;
    m.position[1] = position.y;
    m.position[2] = position.z;
    m.heading = heading;
    CopyName(m.playerFile, playerFile);
    CopyName(m.skateFile, skateFile);
    return Emit(m, out);
}

// Serves NET_CREATE_BALL and NET_DESTROY. The type is not checked here, but ReadIdMessage refuses
// others.
uint32_t BuildIdMessage(uint8_t type, uint32_t objectId, uint8_t* out)
{
    IdMessage m{};
    m.type = type;
    m.objectId = objectId;
    return Emit(m, out);
}

uint32_t BuildJoystickMessage(uint32_t objectId, uint32_t x, uint32_t y, uint32_t buttons, uint8_t* out)
{
    JoystickMessage m{};
    m.type = NET_JOYSTICK;
    m.objectId = objectId;
    m.x = x;
    m.y = y;
    m.buttons = buttons;
    return Emit(m, out);
}

uint32_t BuildScoreMessage(uint16_t score1, uint16_t score2, uint8_t* out)
{
    ScoreMessage m{};
    m.type = NET_SCORE;
    m.score1 = score1;
    m.score2 = score2;
    return Emit(m, out);
}

// type must be NET_NETWORK_END, NET_GAME_START or NET_CURRENT_TIME for ReadWordMessage to accept
// the result.
uint32_t BuildWordMessage(uint8_t type, uint32_t value, uint8_t* out)
{
    WordMessage m{};
    m.type = type;
    m.value = value;
    return Emit(m, out);
}

uint32_t BuildBallControlMessage(uint16_t objectId, uint8_t* out)
{
    BallControlMessage m{};
    m.type = NET_BALL_CONTROL;
    m.objectId = objectId;
    return Emit(m, out);
}

uint32_t BuildPeriodicBonusMessage(uint8_t objectSequence, uint16_t objectId, const MATRIX& transform,
                                   const uint32_t stateWords[16], uint8_t* out)
{
    PeriodicBonusMessage m{};
    m.type = NET_PERIODIC_BONUS;
    m.objectSequence = objectSequence;
    m.objectId = objectId;
    std::memcpy(m.transform, transform.w, sizeof m.transform);
    // Words 1 to 3 travel as the velocity and those from 4 on as stateWords; word 0 is not sent.
    std::memcpy(m.stateWords, stateWords + 4, sizeof m.stateWords);
    for (int i = 0; i < 3; ++i) m.velocity[i] = int32_t(stateWords[1 + i]);
    return Emit(m, out);
}

uint32_t BuildCreateBulletMessage(uint32_t objectId, uint32_t ownerId, const VECTOR& velocity,
                                  const MATRIX& transform, uint8_t* out)
{
    CreateBulletMessage m{};
    m.type = NET_CREATE_BULLET;
    m.objectId = objectId;
    m.ownerId = ownerId;
    m.velocity[0] = velocity.x;
    m.velocity[1] = velocity.y;
    m.velocity[2] = velocity.z;
    std::memcpy(m.transform, transform.w, sizeof m.transform);
    return Emit(m, out);
}

uint32_t BuildShotMessage(uint32_t objectId, int16_t field, uint8_t* out)
{
    ShotMessage m{};
    m.type = NET_SHOT;
    m.objectId = objectId;
    // Carried as its bit pattern: -1 travels as 0xFFFF, so a receiver has to cast back to int16_t.
    m.field = uint16_t(field);
    return Emit(m, out);
}

// Only the type is set; the rest of the record leaves here as 0.
uint32_t BuildSeqMessage(uint8_t type, uint8_t* out)
{
    SeqMessage m{};
    m.type = type;
    return Emit(m, out);
}

uint32_t BuildDialogMessage(uint32_t controlId, uint32_t action, uint32_t wParam, uint32_t lParam,
                            const char* text, uint8_t* out)
{
    DialogMessage m{};
    m.type = NET_DIALOG;
    m.controlId = controlId;
    m.action = action;
    m.wParam = wParam;
    m.lParam = lParam;
    // A shorter text is padded by the zeros of m. A text of 20 characters fills the field, and
    // ReadDialogMessage then overwrites its last character, so 19 arrive.
    if (text) std::memcpy(m.text, text, strnlen(text, NET_DIALOG_TEXT_BYTES));  // not terminated at 20
    return Emit(m, out);
}

uint32_t BuildRemotePlayerAIMessage(const void* record, uint32_t playerNumber, uint8_t* out)
{
    RemotePlayerAIMessage m{};
    m.type = NET_REMOTE_PLAYER_AI;
    m.relayed = 0;
    m.playerNumber = playerNumber;
    // The shared part of a profile is split in two: this message takes the bytes after the first
    // NET_RECORD_NO_AI_BYTES, which BuildRemotePlayerNoAIMessage sends. record must hold
    // PLAYER_SHARED_BYTES.
    std::memcpy(m.record, static_cast<const uint8_t*>(record) + NET_RECORD_NO_AI_BYTES, NET_RECORD_AI_BYTES);
    return Emit(m, out);
}

uint32_t BuildRemotePlayerNoAIMessage(const void* record, uint32_t playerNumber, uint8_t* out)
{
    RemotePlayerNoAIMessage m{};
    m.type = NET_REMOTE_PLAYER_NO_AI;
    m.relayed = 0;
    m.playerNumber = playerNumber;
    std::memcpy(m.record, record, NET_RECORD_NO_AI_BYTES);
    return Emit(m, out);
}
static_assert(NET_RECORD_NO_AI_BYTES + NET_RECORD_AI_BYTES == PLAYER_SHARED_BYTES,
              "the two record messages carry the shared part of a profile");

// type is NET_DELAY for a probe or NET_DELAY_RECEIVED for its answer. An answer has to carry the
// probe's clock, or it is not counted.
uint32_t BuildDelayMessage(uint8_t type, uint32_t clock, uint32_t player, uint8_t* out)
{
    DelayMessage m{};
    m.type = type;
    m.clock = clock;
    m.player = player;
    return Emit(m, out);
}

uint32_t BuildVoiceMessage(uint8_t chunk, uint16_t totalLength, uint16_t voiceId, const uint8_t* voice,
                           uint8_t* out)
{
    uint32_t size = VoiceChunkSize(totalLength, chunk);
    if (size == 0) return 0;
    VoiceMessage m{};
    m.type = NET_VOICE;
    m.chunk = chunk;
    m.totalLength = totalLength;
    m.voiceId = voiceId;
    std::memcpy(m.data, voice + uint32_t(chunk) * VOICE_CHUNK_BYTES, size);
    // Copies only the used part, so a short last chunk makes a shorter message, with the length
    // NetMessageLengthValid expects.
    std::memcpy(out, &m, VOICE_HEADER_BYTES + size);
    return VOICE_HEADER_BYTES + size;
}

uint32_t BuildResendMessage(uint16_t acknowledged, uint8_t* out)
{
    ResendMessage m{};
    m.type = NET_RESEND;
    m.acknowledged = acknowledged;
    return Emit(m, out);
}

int ReadPeriodicMessage(const uint8_t* b, uint32_t n, PeriodicMessage* out)
{
    return Take(b, n, NET_PERIODIC, NET_PERIODIC, NET_PERIODIC, out);
}
int ReadPeriodicShipMessage(const uint8_t* b, uint32_t n, PeriodicShipMessage* out)
{
    return Take(b, n, NET_PERIODIC_SHIP, NET_PERIODIC_SHIP, NET_PERIODIC_SHIP, out);
}
int ReadPeriodicBallMessage(const uint8_t* b, uint32_t n, PeriodicBallMessage* out)
{
    return Take(b, n, NET_PERIODIC_BALL, NET_PERIODIC_BALL, NET_PERIODIC_BALL, out);
}
int ReadCreateShipMessage(const uint8_t* b, uint32_t n, CreateShipMessage* out)
{
    // Works on a local copy, so out changes only on success and gets names that end within their
    // fields whatever bytes arrived.
    CreateShipMessage m;
    if (!Take(b, n, NET_CREATE_SHIP, NET_CREATE_SHIP, NET_CREATE_SHIP, &m)) return 0;
    m.playerFile[NET_RECORD_NAME_BYTES - 1] = 0;
    m.skateFile[NET_RECORD_NAME_BYTES - 1] = 0;
    *out = m;
    return 1;
}
int ReadIdMessage(const uint8_t* b, uint32_t n, IdMessage* out)
{
    return Take(b, n, NET_CREATE_BALL, NET_DESTROY, NET_DESTROY, out);
}
int ReadJoystickMessage(const uint8_t* b, uint32_t n, JoystickMessage* out)
{
    return Take(b, n, NET_JOYSTICK, NET_JOYSTICK, NET_JOYSTICK, out);
}
int ReadScoreMessage(const uint8_t* b, uint32_t n, ScoreMessage* out)
{
    return Take(b, n, NET_SCORE, NET_SCORE, NET_SCORE, out);
}
int ReadWordMessage(const uint8_t* b, uint32_t n, WordMessage* out)
{
    return Take(b, n, NET_NETWORK_END, NET_GAME_START, NET_CURRENT_TIME, out);
}
int ReadBallControlMessage(const uint8_t* b, uint32_t n, BallControlMessage* out)
{
    return Take(b, n, NET_BALL_CONTROL, NET_BALL_CONTROL, NET_BALL_CONTROL, out);
}
int ReadPeriodicBonusMessage(const uint8_t* b, uint32_t n, PeriodicBonusMessage* out)
{
    return Take(b, n, NET_PERIODIC_BONUS, NET_PERIODIC_BONUS, NET_PERIODIC_BONUS, out);
}
int ReadCreateBulletMessage(const uint8_t* b, uint32_t n, CreateBulletMessage* out)
{
    return Take(b, n, NET_CREATE_BULLET, NET_CREATE_BULLET, NET_CREATE_BULLET, out);
}
int ReadShotMessage(const uint8_t* b, uint32_t n, ShotMessage* out)
{
    return Take(b, n, NET_SHOT, NET_SHOT, NET_SHOT, out);
}
int ReadSeqMessage(const uint8_t* b, uint32_t n, SeqMessage* out)
{
    return Take(b, n, NET_START, NET_DELAY_START, NET_DELAY_START, out);
}
int ReadDialogMessage(const uint8_t* b, uint32_t n, DialogMessage* out)
{
    DialogMessage m;
    if (!Take(b, n, NET_DIALOG, NET_DIALOG, NET_DIALOG, &m)) return 0;
    m.text[NET_DIALOG_TEXT_BYTES - 1] = 0;
    *out = m;
    return 1;
}
int ReadRemotePlayerAIMessage(const uint8_t* b, uint32_t n, RemotePlayerAIMessage* out)
{
    return Take(b, n, NET_REMOTE_PLAYER_AI, NET_REMOTE_PLAYER_AI, NET_REMOTE_PLAYER_AI, out);
}
int ReadRemotePlayerNoAIMessage(const uint8_t* b, uint32_t n, RemotePlayerNoAIMessage* out)
{
    return Take(b, n, NET_REMOTE_PLAYER_NO_AI, NET_REMOTE_PLAYER_NO_AI, NET_REMOTE_PLAYER_NO_AI, out);
}
int ReadDelayMessage(const uint8_t* b, uint32_t n, DelayMessage* out)
{
    return Take(b, n, NET_DELAY, NET_DELAY_RECEIVED, NET_DELAY_RECEIVED, out);
}
int ReadVoiceMessage(const uint8_t* b, uint32_t n, VoiceMessage* out)
{
    // The type is tested here because NetMessageLengthValid also accepts the fixed types. It
    // limits n to the header plus one chunk, and the zeroed m makes the data after a short chunk
    // read as 0.
    if (!b || n < 1 || b[0] != NET_VOICE || !NetMessageLengthValid(b, n)) return 0;
    VoiceMessage m{};
    std::memcpy(&m, b, n);
    *out = m;
    return 1;
}
int ReadResendMessage(const uint8_t* b, uint32_t n, ResendMessage* out)
{
    return Take(b, n, NET_RESEND, NET_RESEND, NET_RESEND, out);
}

int AcceptObjectSequence(uint32_t* lastSequence, uint8_t s)
{
    // Distance back from the last number, modulo 256. With last 2, 250 is 8 behind and refused;
    // with last 250, 2 is 248 behind, which counts as newer across the wrap. An equal number gives
    // 0 and is accepted.
    uint32_t behind = (*lastSequence - s) & 0xFF;
    if (behind >= 1 && behind <= 127) return 0;
    *lastSequence = s;
    return 1;
}

// The counter runs on in 32 bits and only its low byte is sent, so 255 is followed by 0.
uint8_t NextObjectSequence(uint32_t* sendSequence)
{
    uint8_t s = uint8_t(*sendSequence);
    *sendSequence += 1;
    return s;
}

void ClearDuplicateTable(DuplicateTable* table)
{
    for (uint32_t i = 0; i < table->size; ++i) table->entries[i] = DuplicateEntry{0, 0, 0};
    table->next = 0;
}

// A pair not found is recorded at once, so ask only once per message: a second call would report
// it as repeated.
int CheckDuplicate(DuplicateTable* table, uint32_t sender, uint16_t seq)
{
    for (uint32_t i = 0; i < table->size; ++i) {
        const DuplicateEntry& e = table->entries[i];
        // used keeps a cleared entry from matching a real message with sender 0 and sequence 0.
        if (e.used && e.sender == sender && e.seq == seq) return 1;
    }
    if (table->size == 0) return 0;
    // The table is a ring: when full, the oldest pair is overwritten. With 4 entries the fifth new
    // pair replaces the first, which would then count as new again.
    table->entries[table->next] = DuplicateEntry{sender, seq, 1};
    table->next = (table->next + 1) % table->size;
    return 0;
}

namespace {
DuplicateEntry StartEntries[START_TABLE_ENTRIES];
DuplicateEntry ScoreEntries[SCORE_TABLE_ENTRIES];
DuplicateEntry EndEntries[END_TABLE_ENTRIES];
DuplicateEntry ProbeEntries[PROBE_TABLE_ENTRIES];
DuplicateEntry AnswerEntries[ANSWER_TABLE_ENTRIES];
DuplicateEntry DialogEntries[DIALOG_TABLE_ENTRIES];
}  // namespace

DuplicateTable StartTable = {StartEntries, START_TABLE_ENTRIES, 0};
DuplicateTable ScoreTable = {ScoreEntries, SCORE_TABLE_ENTRIES, 0};
DuplicateTable EndTable = {EndEntries, END_TABLE_ENTRIES, 0};
DuplicateTable ProbeTable = {ProbeEntries, PROBE_TABLE_ENTRIES, 0};
DuplicateTable AnswerTable = {AnswerEntries, ANSWER_TABLE_ENTRIES, 0};
DuplicateTable DialogTable = {DialogEntries, DIALOG_TABLE_ENTRIES, 0};

// Pairs left from an earlier game would make new messages that reuse their numbers count as
// repeated. The set-up tables are left alone, so the two groups can be cleared at different times.
void ClearGameDuplicateTables()
{
    ClearDuplicateTable(&StartTable);
    ClearDuplicateTable(&ScoreTable);
    ClearDuplicateTable(&EndTable);
}

void ClearSetupDuplicateTables()
{
    ClearDuplicateTable(&ProbeTable);
    ClearDuplicateTable(&AnswerTable);
    ClearDuplicateTable(&DialogTable);
}
