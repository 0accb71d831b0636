// Records exchanged with peer libraries and the game server, kept in the
// message queues and handed to the host, with their builders and bounded
// readers. Portable: no platform headers.
//
// In memory every integer is little-endian; on the wire the 18-byte header is
// in network order (htonHeader converts it in place, both ways) and body
// fields are big-endian unless a record says otherwise. Addresses (ab) are
// kept in network order everywhere.
#ifndef IPDRIVE_WIRE_H
#define IPDRIVE_WIRE_H

#include <cstddef>
#include <cstdint>

#pragma pack(push, 2)

struct netMessage {
    int32_t PID;            // sending player, -1 in the join exchange and server requests
    int32_t CID;            // receiving connection (the sender's otherCID)
    int16_t classType;      // >= 1 host data class, < 0 control message
    uint32_t sentTimeStamp; // sender's net ticks
};

struct userMsg {
    int32_t messageSize;    // body bytes after the header
};

// The wire header.
struct dummyMessage {
    netMessage netMsg;
    userMsg userMessage;
};

struct localMessage {
    uint32_t rcvTimeStamp;  // net ticks when taken in
    int16_t sendType;       // 0 datagram, 1 stream
};

// The 24-byte head of a queue record and of the host's message record.
struct pseudoMessage {
    localMessage localMsg;
    dummyMessage header;    // host order
};

// The host's message record: the head, then messageSize data bytes. Reach
// the data through messageData(), never by indexing buffer past its first byte.
struct message {
    localMessage localMsg;
    dummyMessage header;
    char buffer[1];
};

// A player's address, both fields in network order.
struct ab {
    uint32_t ipAddr;
    uint16_t port;
};

struct losslessInfo {
    int32_t socket;
};

// Body of the join request (-12).
struct joinGame {
    char playerName[20];
    ab playerAddr;
    losslessInfo startupInfo;
};

// Body of the join acceptance (-15).
struct ackJoinGame {
    int32_t myPID;
    int32_t yourPID;
    uint32_t sendTick;
    char masterName[20];
};

struct nackJoinGame {
    int16_t errCode;
};

// Game-server request (52 bytes, all in network order).
struct adServerRequest {
    dummyMessage header;
    uint16_t port;
    char masterName[20];
    char gameType[12];
};

struct adReturnMessage {
    dummyMessage header;
    int32_t gameId;
};

struct adServerAnswer {
    dummyMessage header;
    uint16_t count;
};

#pragma pack(pop)

static_assert(sizeof(netMessage) == 14, "netMessage is 14 bytes");
static_assert(offsetof(netMessage, CID) == 4 && offsetof(netMessage, classType) == 8 &&
              offsetof(netMessage, sentTimeStamp) == 10, "netMessage layout");
static_assert(sizeof(userMsg) == 4, "userMsg is 4 bytes");
static_assert(sizeof(dummyMessage) == 18 && offsetof(dummyMessage, userMessage) == 14,
              "dummyMessage is the 18-byte wire header");
static_assert(sizeof(localMessage) == 6, "localMessage is 6 bytes");
static_assert(sizeof(pseudoMessage) == 24 && offsetof(pseudoMessage, header) == 6,
              "pseudoMessage is the 24-byte record head");
static_assert(offsetof(message, header) == 6 && offsetof(message, buffer) == 24,
              "message data follows the 24-byte head");
static_assert(sizeof(ab) == 6, "ab is 6 bytes");
static_assert(sizeof(joinGame) == 30 && offsetof(joinGame, playerAddr) == 20 &&
              offsetof(joinGame, startupInfo) == 26, "joinGame layout");
static_assert(sizeof(ackJoinGame) == 32 && offsetof(ackJoinGame, masterName) == 12,
              "ackJoinGame layout");
static_assert(sizeof(nackJoinGame) == 2, "nackJoinGame layout");
static_assert(sizeof(adServerRequest) == 52 && offsetof(adServerRequest, port) == 18 &&
              offsetof(adServerRequest, masterName) == 20 &&
              offsetof(adServerRequest, gameType) == 40, "adServerRequest layout");
static_assert(sizeof(adReturnMessage) == 22, "adReturnMessage layout");
static_assert(sizeof(adServerAnswer) == 20, "adServerAnswer layout");

// Sizes and limits.
constexpr int32_t kHeaderSize = 18;             // dummyMessage
constexpr int32_t kRecordHeadSize = 24;         // pseudoMessage
constexpr int32_t SINGLEPACKETSIZE = 512;       // largest datagram, header included
constexpr int32_t kMaxStreamRecord = 32768;     // largest stream record, header included
constexpr int32_t kControlScratchSize = 536;    // scratch record for control messages
constexpr int32_t kMaxChangeMasterPIDs = 100;
constexpr int32_t kPlayerNameChars = 20;
constexpr int32_t kGameTypeChars = 12;

// Header values of the join exchange and connection requests.
constexpr int32_t kNoPID = -1;
constexpr int32_t kJoinCID = 2;
constexpr int32_t kConnectRequestCID = -1000;

// Control message types (classType below 0).
enum ControlType : int16_t {
    kAddPlayer = -2,
    kDropPlayer = -3,
    kPlayerReady = -8,
    kStartAddPlayers = -9,
    kJoinRequest = -12,
    kLossyEstConnect = -13,
    kLosslessEstConnect = -14,
    kJoinAccepted = -15,
    kJoinRefused = -16,
    kAckConnection = -17,
    kNackConnection = -18,
    kConnectionEstablished = -19,   // local notice
    kConnectionFailed = -20,        // local notice, 16-bit error body
    kConnectionClosed = -21,        // local notice, also accepted from a datagram
    kHLAddPlayer = -22,
    kAbortAddPlayer = -23,
    kJoinedGame = -24,              // host notice
    kJoinFailed = -25,              // host notice
    kConnectionStale = -26,         // local notice
    kGameLost = -27,                // host notice
    kChangeMaster = -28,
    kComplainStruct = -29,
    kHLAck = -201,
    kKeepAlive = -1200,
    // game server
    kAdReturn = -1001,
    kDeAdvertise = -1006,
    kListGamesRequest = -1012,
};

// Data of a record that starts with the 24-byte head.
inline char* messageData(void* record) { return static_cast<char*>(record) + kRecordHeadSize; }
inline const char* messageData(const void* record)
{
    return static_cast<const char*>(record) + kRecordHeadSize;
}

// Big-endian body fields, read and written byte by byte.
void putBE16(char* at, uint16_t v);
void putBE32(char* at, uint32_t v);
uint16_t getBE16(const char* at);
uint32_t getBE32(const char* at);

// Converts the five header fields in place between host and network order;
// applied twice it gives the header back.
void htonHeader(dummyMessage* header);

// Record builders. Each fills a record that starts with the 24-byte head
// (`rec`, `cap` bytes of room): classType, messageSize and the body; PID, CID
// and sentTimeStamp where the record fixes them (the sender fills the rest).
// Each returns the record length (24 + messageSize) or -27 when it would not
// fit in `cap` or breaks a limit of the record.
int32_t buildAddPlayer(void* rec, int32_t cap, int32_t pid, const char* name, int16_t nameLen,
                       const ab& addr);
int32_t buildPidMessage(void* rec, int32_t cap, int16_t classType, int32_t pid); // -3, -22, -29
int32_t buildEmptyMessage(void* rec, int32_t cap, int16_t classType);          // -8, -23, -201, -1200
int32_t buildStartAddPlayers(void* rec, int32_t cap, int32_t numPlayers);
int32_t buildJoinRequest(void* rec, int32_t cap, const char* name, const ab& addr,
                         uint32_t localTicks);
int32_t buildLossyEstConnect(void* rec, int32_t cap, int32_t cid);
int32_t buildLosslessEstConnect(void* rec, int32_t cap, int32_t cid, uint16_t portNet);
int32_t buildJoinAccepted(void* rec, int32_t cap, int32_t myPID, int32_t yourPID,
                          uint32_t sendTick, const char* masterName, uint32_t netTicks);
int32_t buildJoinRefused(void* rec, int32_t cap, int16_t errCode, uint32_t netTicks);
int32_t buildAckConnectionDatagram(void* rec, int32_t cap, int32_t cid);
int32_t buildAckConnectionStream(void* rec, int32_t cap, int32_t cid, uint16_t portNet);
int32_t buildNackConnection(void* rec, int32_t cap, int16_t err);
int32_t buildChangeMaster(void* rec, int32_t cap, const int32_t* pids, int32_t numPID);
int32_t buildHLAck(void* rec, int32_t cap, int32_t ownCID);

// A host notice in the class-1 queue (host order): header PID and CID -1,
// sendType 1. dropPlayer and HLAddPlayer carry the PID (host order), the
// game notices no body (pass hasPid false).
int32_t buildHostNotice(void* rec, int32_t cap, int16_t classType, bool hasPid, int32_t pid,
                        uint32_t localTicks, uint32_t netTicks);

// The 4-byte port form of -14 and the stream -17: the port's two bytes in
// network order, then two bytes of 0xFF when the second port byte is 0x80 or
// more, else 0x00.
void putPortForm(char* at, uint16_t portNet);
uint16_t getPortForm(const char* at);

// Game-server request in network order, ready to send (52 bytes).
void buildServerRequest(adServerRequest* req, int16_t classType, int32_t cid, uint16_t portNet,
                        const char* masterName, const char* gameType, uint32_t netTicks);

// ---- Bounded readers ----

// The smallest body that a control type needs before any of its fields is
// read (0 for types without fields and unknown types).
int32_t controlBodyMinimum(int16_t classType);

// Checks a received datagram of `len` bytes: at least the 18-byte header, a
// messageSize not negative, header plus body within the bytes received and,
// for a control type, the body at least its minimum. On success the header in
// `buf` is converted to host order and 0 is returned; a refused datagram is
// left as received and -1 is returned.
int16_t checkDatagram(char* buf, int32_t len);

// The same checks on a header already in host order that heads `available`
// bytes (header and body), e.g. a record taken from a queue.
int16_t checkRecord(const dummyMessage& header, int32_t available);

// Copies at most `maxChars` characters of a name of at most `srcLen` bytes
// into `dst` (room for maxChars + 1) and terminates it.
void copyName(char* dst, const char* src, int32_t srcLen, int32_t maxChars);

struct AddPlayerBody {
    int32_t pid;
    char name[kPlayerNameChars + 1];
    ab addr;
};
// -2 body of `len` bytes: 0, or -1 when the lengths it declares overrun it or
// the address is not 6 bytes.
int16_t readAddPlayer(const char* body, int32_t len, AddPlayerBody* out);

struct JoinRequestBody {
    char name[kPlayerNameChars + 1];
    ab addr;
};
int16_t readJoinRequest(const char* body, int32_t len, JoinRequestBody* out);

struct JoinAcceptedBody {
    int32_t myPID;
    int32_t yourPID;
    uint32_t sendTick;
    char masterName[kPlayerNameChars + 1];
};
int16_t readJoinAccepted(const char* body, int32_t len, JoinAcceptedBody* out);

// Bodies of one big-endian 32-bit field (-3, -9, -13, -17, -22, -29) and of
// one 16-bit field (-16, -18): -1 when the body is too short.
int16_t readBody32(const char* body, int32_t len, int32_t* out);
int16_t readBody16(const char* body, int32_t len, int16_t* out);

// -14 and the stream -17: the connection id and the port (network order).
int16_t readConnectBody(const char* body, int32_t len, int32_t* cid, uint16_t* portNet);

// -28: at most kMaxChangeMasterPIDs ids, all within the body.
int16_t readChangeMaster(const char* body, int32_t len, int32_t* pids, int32_t cap,
                         int32_t* numPID);

// One entry of the game server's list body, read from `body` at *pos (len
// bytes in all); *pos moves past it. -1 when the entry is cut short.
struct GameListEntry {
    ab addr;
    char gameType[kGameTypeChars + 1];
    char masterName[kPlayerNameChars + 1];
};
int16_t readGameListEntry(const char* body, int32_t len, int32_t* pos, GameListEntry* out);

#endif
