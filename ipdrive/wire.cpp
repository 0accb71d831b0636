/*
 * Builds the library's messages as byte records in the caller's buffers and reads received ones
 * back within given lengths. Most builders start with startRecord, which checks the room and
 * zeroes the record, then fill the body and return the total length or -27. They leave the header
 * in host order, to be swapped by htonHeader; buildServerRequest swaps its own. On the way in,
 * checkDatagram turns the header to host order and checks its size, after which the matching read
 * function takes the body apart and returns 0 or -1. No state is kept between calls.
 */
#include "ipdrive/wire.h"

#include <cstring>

namespace {

// Reverses the four bytes: 0x11223344 gives 0x11, 0x2200, 0x330000 and 0x44000000, together
// 0x44332211.
uint32_t swap32(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// The shifts work on int, so the cast is needed to drop the upper bits: 0x1234 first gives
// 0x123412 and then 0x3412.
uint16_t swap16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }

// Copies through a local value so that the field may lie at any address, aligned or not.
void swapField32(void* at)
{
    uint32_t v;
    std::memcpy(&v, at, 4);
    v = swap32(v);
    std::memcpy(at, &v, 4);
}

void swapField16(void* at)
{
    uint16_t v;
    std::memcpy(&v, at, 2);
    v = swap16(v);
    std::memcpy(at, &v, 2);
}

// Starts a record: clears the head and the body and sets type and size.
// Returns the record length or -27 when it does not fit.
int32_t startRecord(void* rec, int32_t cap, int16_t classType, int32_t bodySize)
{
    const int32_t total = kRecordHeadSize + bodySize;
    // A negative body size is refused before the memset, where a negative total would turn into a
    // huge size_t.
    if (rec == nullptr || bodySize < 0 || cap < total) return -27;
    // The builders rely on this clearing: padding, trailing bytes and header fields that they
    // don't set go out as zero.
    std::memset(rec, 0, static_cast<size_t>(total));
    pseudoMessage* head = static_cast<pseudoMessage*>(rec);
    head->header.netMsg.classType = classType;
    // Counts the body only, while the returned length includes the record head.
    head->header.userMessage.messageSize = bodySize;
    return total;
}

pseudoMessage* headOf(void* rec) { return static_cast<pseudoMessage*>(rec); }

// The join exchange's header: no player yet, connection id 2.
void setJoinHeader(void* rec, uint32_t timeStamp)
{
    pseudoMessage* head = headOf(rec);
    head->header.netMsg.PID = kNoPID;
    head->header.netMsg.CID = kJoinCID;
    head->header.netMsg.sentTimeStamp = timeStamp;
}

// Copies the first `maxChars` characters of a terminated name, zero-filled.
void putFixedName(char* dst, const char* name, int32_t maxChars)
{
    // A name of maxChars or more characters fills the field without a terminating zero, so readers
    // must limit themselves to the field's width, as readJoinRequest does through copyName.
    std::memset(dst, 0, static_cast<size_t>(maxChars));
    if (name == nullptr) return;
    for (int32_t i = 0; i < maxChars && name[i] != 0; ++i) dst[i] = name[i];
}

} // namespace

void putBE16(char* at, uint16_t v)
{
    at[0] = static_cast<char>(v >> 8);
    at[1] = static_cast<char>(v);
}

void putBE32(char* at, uint32_t v)
{
    at[0] = static_cast<char>(v >> 24);
    at[1] = static_cast<char>(v >> 16);
    at[2] = static_cast<char>(v >> 8);
    at[3] = static_cast<char>(v);
}

uint16_t getBE16(const char* at)
{
    // Plain char may be signed: a byte 0x80 would become -128 and its sign bits would spoil the
    // upper half of the result.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(at);
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t getBE32(const char* at)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(at);
    // Widened before the shift, since a first byte of 0x80 or more shifted by 24 would overflow an
    // int.
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// Swaps the header in place. A second call undoes the first, so each path must call it exactly
// once and know which order the header is in afterwards.
void htonHeader(dummyMessage* header)
{
    // Both machines of this library are little-endian, so one swap serves
    // both directions.
    swapField32(&header->netMsg.PID);
    swapField32(&header->netMsg.CID);
    swapField16(&header->netMsg.classType);
    swapField32(&header->netMsg.sentTimeStamp);
    swapField32(&header->userMessage.messageSize);
}

// Writes a port as four bytes: its two network-order bytes, then the sign of the second one spread
// over the rest, as if a little-endian int16_t were widened. Port 4660 (0x1234) gives 12 34 00 00,
// and port 5000 (0x1388) gives 13 88 FF FF.
void putPortForm(char* at, uint16_t portNet)
{
    // The port is already in network order: its bytes go out as they lie.
    std::memcpy(at, &portNet, 2);
    const unsigned char second = static_cast<unsigned char>(at[1]);
    const char fill = second >= 0x80 ? static_cast<char>(0xFF) : 0;
    at[2] = fill;
    at[3] = fill;
}

// The two fill bytes are ignored, so either fill reads back as the same port.
uint16_t getPortForm(const char* at)
{
    uint16_t portNet;
    std::memcpy(&portNet, at, 2);
    return portNet;
}

int32_t buildAddPlayer(void* rec, int32_t cap, int32_t pid, const char* name, int16_t nameLen,
                       const ab& addr)
{
    const int16_t addrLen = static_cast<int16_t>(sizeof(ab));
    if (nameLen < 0 || (nameLen > 0 && name == nullptr)) return -27;
    // The 32 is 8 bytes of id and lengths before the name plus 24 zero bytes after the address.
    const int32_t total = startRecord(rec, cap, kAddPlayer, 32 + nameLen + addrLen);
    if (total < 0) return total;
    char* body = messageData(rec);
    putBE32(body, static_cast<uint32_t>(pid));
    putBE16(body + 4, static_cast<uint16_t>(nameLen));
    putBE16(body + 6, static_cast<uint16_t>(addrLen));
    // The name goes in without a terminator, its length being in the body. A 5-character name
    // fills bytes 8 to 12 and puts the address at 13, hence the byte copies.
    if (nameLen > 0) std::memcpy(body + 8, name, static_cast<size_t>(nameLen));
    std::memcpy(body + 8 + nameLen, &addr, sizeof(ab));
    // the 24 trailing zero bytes were cleared by startRecord
    return total;
}

// The shared form for a body of one 32-bit value. `pid` need not be a player: other builders here
// pass a player count or a connection id through it.
int32_t buildPidMessage(void* rec, int32_t cap, int16_t classType, int32_t pid)
{
    const int32_t total = startRecord(rec, cap, classType, 4);
    if (total < 0) return total;
    putBE32(messageData(rec), static_cast<uint32_t>(pid));
    return total;
}

int32_t buildEmptyMessage(void* rec, int32_t cap, int16_t classType)
{
    return startRecord(rec, cap, classType, 0);
}

int32_t buildStartAddPlayers(void* rec, int32_t cap, int32_t numPlayers)
{
    return buildPidMessage(rec, cap, kStartAddPlayers, numPlayers);
}

int32_t buildJoinRequest(void* rec, int32_t cap, const char* name, const ab& addr,
                         uint32_t localTicks)
{
    const int32_t total = startRecord(rec, cap, kJoinRequest, static_cast<int32_t>(sizeof(joinGame)));
    if (total < 0) return total;
    // The time stamp goes into the header in host order, unlike the big-endian numbers of the
    // bodies.
    setJoinHeader(rec, localTicks);
    char* body = messageData(rec);
    putFixedName(body + offsetof(joinGame, playerName), name, kPlayerNameChars);
    std::memcpy(body + offsetof(joinGame, playerAddr), &addr, sizeof(ab));
    // startupInfo.socket travels as 0
    return total;
}

// The header carries the fixed request id, while the connection's own id travels in the body.
int32_t buildLossyEstConnect(void* rec, int32_t cap, int32_t cid)
{
    const int32_t total = buildPidMessage(rec, cap, kLossyEstConnect, cid);
    if (total < 0) return total;
    headOf(rec)->header.netMsg.CID = kConnectRequestCID;
    return total;
}

int32_t buildLosslessEstConnect(void* rec, int32_t cap, int32_t cid, uint16_t portNet)
{
    // 12 bytes: the id, the four-byte port form and four zero bytes.
    const int32_t total = startRecord(rec, cap, kLosslessEstConnect, 12);
    if (total < 0) return total;
    headOf(rec)->header.netMsg.CID = kConnectRequestCID;
    char* body = messageData(rec);
    putBE32(body, static_cast<uint32_t>(cid));
    putPortForm(body + 4, portNet);
    return total;
}

int32_t buildJoinAccepted(void* rec, int32_t cap, int32_t myPID, int32_t yourPID,
                          uint32_t sendTick, const char* masterName, uint32_t netTicks)
{
    const int32_t total =
        startRecord(rec, cap, kJoinAccepted, static_cast<int32_t>(sizeof(ackJoinGame)));
    if (total < 0) return total;
    setJoinHeader(rec, netTicks);
    char* body = messageData(rec);
    putBE32(body + offsetof(ackJoinGame, myPID), static_cast<uint32_t>(myPID));
    putBE32(body + offsetof(ackJoinGame, yourPID), static_cast<uint32_t>(yourPID));
    // `sendTick` travels in the body, apart from the header's own time stamp, and readJoinAccepted
    // hands it back.
    putBE32(body + offsetof(ackJoinGame, sendTick), sendTick);
    putFixedName(body + offsetof(ackJoinGame, masterName), masterName, kPlayerNameChars);
    return total;
}

int32_t buildJoinRefused(void* rec, int32_t cap, int16_t errCode, uint32_t netTicks)
{
    const int32_t total = startRecord(rec, cap, kJoinRefused, 2);
    if (total < 0) return total;
    setJoinHeader(rec, netTicks);
    // A negative code keeps its sign across the wire: -40 goes out as FF D8, and readBody16 casts
    // it back to -40.
    putBE16(messageData(rec), static_cast<uint16_t>(errCode));
    return total;
}

// Shares its class type with the stream form below but has only the 4-byte id, so the type alone
// does not tell whether a port follows.
int32_t buildAckConnectionDatagram(void* rec, int32_t cap, int32_t cid)
{
    return buildPidMessage(rec, cap, kAckConnection, cid);
}

int32_t buildAckConnectionStream(void* rec, int32_t cap, int32_t cid, uint16_t portNet)
{
    const int32_t total = startRecord(rec, cap, kAckConnection, 12);
    if (total < 0) return total;
    char* body = messageData(rec);
    putBE32(body, static_cast<uint32_t>(cid));
    putPortForm(body + 4, portNet);
    return total;
}

int32_t buildNackConnection(void* rec, int32_t cap, int16_t err)
{
    const int32_t total = startRecord(rec, cap, kNackConnection, 2);
    if (total < 0) return total;
    putBE16(messageData(rec), static_cast<uint16_t>(err));
    return total;
}

int32_t buildChangeMaster(void* rec, int32_t cap, const int32_t* pids, int32_t numPID)
{
    if (numPID < 0 || numPID > kMaxChangeMasterPIDs || (numPID > 0 && pids == nullptr)) return -27;
    // The 28 is the 4-byte count plus 24 trailing zero bytes. Three ids make a 40-byte body: count
    // at 0, ids at 4, 8 and 12, zeros from 16.
    const int32_t total = startRecord(rec, cap, kChangeMaster, 28 + 4 * numPID);
    if (total < 0) return total;
    char* body = messageData(rec);
    putBE32(body, static_cast<uint32_t>(numPID));
    for (int32_t i = 0; i < numPID; ++i) putBE32(body + 4 + 4 * i, static_cast<uint32_t>(pids[i]));
    return total;
}

int32_t buildHLAck(void* rec, int32_t cap, int32_t ownCID)
{
    const int32_t total = startRecord(rec, cap, kHLAck, 0);
    if (total < 0) return total;
    // There is no body; the connection id in the header is all that this message says.
    headOf(rec)->header.netMsg.CID = ownCID;
    return total;
}

int32_t buildHostNotice(void* rec, int32_t cap, int16_t classType, bool hasPid, int32_t pid,
                        uint32_t localTicks, uint32_t netTicks)
{
    const int32_t total = startRecord(rec, cap, classType, hasPid ? 4 : 0);
    if (total < 0) return total;
    pseudoMessage* head = headOf(rec);
    head->localMsg.rcvTimeStamp = localTicks;
    head->localMsg.sendType = 1;
    head->header.netMsg.PID = kNoPID;
    head->header.netMsg.CID = kNoPID;
    head->header.netMsg.sentTimeStamp = netTicks;
    // readBody32 expects big-endian and would give the wrong number here; this id must be copied
    // out as it lies.
    if (hasPid) std::memcpy(messageData(rec), &pid, 4); // host order
    return total;
}

void buildServerRequest(adServerRequest* req, int16_t classType, int32_t cid, uint16_t portNet,
                        const char* masterName, const char* gameType, uint32_t netTicks)
{
    std::memset(req, 0, sizeof(*req));
    req->header.netMsg.PID = kNoPID;
    req->header.netMsg.CID = cid;
    req->header.netMsg.classType = classType;
    req->header.netMsg.sentTimeStamp = netTicks;
    // Must be set before the swap below, as must every header field; a later write would go out in
    // host order.
    req->header.userMessage.messageSize = static_cast<int32_t>(sizeof(adServerRequest)) - kHeaderSize;
    htonHeader(&req->header);
    req->port = portNet;
    putFixedName(req->masterName, masterName, kPlayerNameChars);
    putFixedName(req->gameType, gameType, kGameTypeChars);
}

// ---- Bounded readers ----

int32_t controlBodyMinimum(int16_t classType)
{
    switch (classType) {
    case kAddPlayer: return 8;
    case kDropPlayer:
    case kStartAddPlayers:
    case kLossyEstConnect:
    case kAckConnection:
    case kHLAddPlayer:
    case kComplainStruct:
    case kChangeMaster: return 4;
    case kLosslessEstConnect: return 8;
    case kJoinRequest: return static_cast<int32_t>(sizeof(joinGame));
    case kJoinAccepted: return static_cast<int32_t>(sizeof(ackJoinGame));
    case kJoinRefused:
    case kNackConnection: return 2;
    default: return 0;
    }
}

int16_t checkRecord(const dummyMessage& header, int32_t available)
{
    const int32_t size = header.userMessage.messageSize;
    if (available < kHeaderSize || size < 0) return -1;
    // Subtracting on this side avoids an overflow: a size near the int32_t maximum plus the header
    // would wrap to a negative sum and pass.
    if (size > available - kHeaderSize) return -1;
    // Only negative class types have a minimum body; for the others any size that fits is
    // accepted, 0 included.
    if (header.netMsg.classType < 0 && size < controlBodyMinimum(header.netMsg.classType)) return -1;
    return 0;
}

// Works on a copy, so a refused datagram keeps its network-order header. On success the buffer
// holds the host-order header, and checking it a second time would swap it back.
int16_t checkDatagram(char* buf, int32_t len)
{
    if (buf == nullptr || len < kHeaderSize) return -1;
    dummyMessage header;
    std::memcpy(&header, buf, sizeof(header));
    htonHeader(&header);
    if (checkRecord(header, len) != 0) return -1;
    std::memcpy(buf, &header, sizeof(header));
    return 0;
}

// `dst` needs maxChars + 1 bytes, since the terminator comes after the last character kept.
// Copying ends at the first zero, at srcLen or at maxChars, and a null source gives an empty name.
void copyName(char* dst, const char* src, int32_t srcLen, int32_t maxChars)
{
    int32_t n = 0;
    if (src != nullptr) {
        while (n < srcLen && n < maxChars && src[n] != 0) {
            dst[n] = src[n];
            ++n;
        }
    }
    dst[n] = 0;
}

int16_t readAddPlayer(const char* body, int32_t len, AddPlayerBody* out)
{
    if (len < 8) return -1;
    // Both lengths are read as unsigned 16-bit values into int32_t, so neither is negative and
    // their sum below can't overflow.
    const int32_t nameLen = getBE16(body + 4);
    const int32_t addrLen = getBE16(body + 6);
    // The 24 trailing zero bytes that buildAddPlayer adds are not required. `out` is filled only
    // after this check.
    if (addrLen != static_cast<int32_t>(sizeof(ab)) || nameLen + addrLen > len - 8) return -1;
    out->pid = static_cast<int32_t>(getBE32(body));
    copyName(out->name, body + 8, nameLen, kPlayerNameChars);
    // The offset uses the full name length from the wire, even when copyName kept fewer
    // characters.
    std::memcpy(&out->addr, body + 8 + nameLen, sizeof(ab));
    return 0;
}

int16_t readJoinRequest(const char* body, int32_t len, JoinRequestBody* out)
{
    if (len < static_cast<int32_t>(sizeof(joinGame))) return -1;
    copyName(out->name, body + offsetof(joinGame, playerName), kPlayerNameChars, kPlayerNameChars);
    std::memcpy(&out->addr, body + offsetof(joinGame, playerAddr), sizeof(ab));
    return 0;
}

int16_t readJoinAccepted(const char* body, int32_t len, JoinAcceptedBody* out)
{
    if (len < static_cast<int32_t>(sizeof(ackJoinGame))) return -1;
    out->myPID = static_cast<int32_t>(getBE32(body + offsetof(ackJoinGame, myPID)));
    out->yourPID = static_cast<int32_t>(getBE32(body + offsetof(ackJoinGame, yourPID)));
    out->sendTick = getBE32(body + offsetof(ackJoinGame, sendTick));
    copyName(out->masterName, body + offsetof(ackJoinGame, masterName), kPlayerNameChars,
             kPlayerNameChars);
    return 0;
}

int16_t readBody32(const char* body, int32_t len, int32_t* out)
{
    if (len < 4) return -1;
    *out = static_cast<int32_t>(getBE32(body));
    return 0;
}

int16_t readBody16(const char* body, int32_t len, int16_t* out)
{
    if (len < 2) return -1;
    *out = static_cast<int16_t>(getBE16(body));
    return 0;
}

// Six bytes are enough, because only the first two of the port form are used. The shorter datagram
// acknowledgement, with 4 bytes, fails here.
int16_t readConnectBody(const char* body, int32_t len, int32_t* cid, uint16_t* portNet)
{
    if (len < 6) return -1;
    *cid = static_cast<int32_t>(getBE32(body));
    *portNet = getPortForm(body + 4);
    return 0;
}

int16_t readChangeMaster(const char* body, int32_t len, int32_t* pids, int32_t cap,
                         int32_t* numPID)
{
    if (len < 4) return -1;
    const int32_t n = static_cast<int32_t>(getBE32(body));
    // Dividing the length keeps 4 * n out of the comparison. A 15-byte body has room for (15 - 4)
    // / 4 = 2 ids, so a count of 3 is refused. On refusal neither `pids` nor *numPID is written.
    if (n < 0 || n > kMaxChangeMasterPIDs || n > cap || n > (len - 4) / 4) return -1;
    for (int32_t i = 0; i < n; ++i) pids[i] = static_cast<int32_t>(getBE32(body + 4 + 4 * i));
    *numPID = n;
    return 0;
}

// Reads one entry at *pos and moves *pos to the next, so a caller can walk a list by repeated
// calls. On failure *pos is unchanged, but `out` may be partly filled.
int16_t readGameListEntry(const char* body, int32_t len, int32_t* pos, GameListEntry* out)
{
    int32_t at = *pos;
    if (at < 0 || len - at < static_cast<int32_t>(sizeof(ab))) return -1;
    std::memcpy(&out->addr, body + at, sizeof(ab));
    at += static_cast<int32_t>(sizeof(ab));
    // Two zero-terminated strings; only their first characters are kept.
    char* const fields[2] = {out->gameType, out->masterName};
    const int32_t keep[2] = {kGameTypeChars, kPlayerNameChars};
    for (int f = 0; f < 2; ++f) {
        // The search stops at the end of the body, so a string without a zero is refused; with at
        // equal to len nothing is searched and the result is null.
        const void* zero = std::memchr(body + at, 0, static_cast<size_t>(len - at));
        if (zero == nullptr) return -1;
        const int32_t strLen = static_cast<int32_t>(static_cast<const char*>(zero) - (body + at));
        copyName(fields[f], body + at, strLen, keep[f]);
        // Moves by the whole string and its zero, however many characters were kept: "abc"
        // advances by 4.
        at += strLen + 1;
    }
    *pos = at;
    return 0;
}
