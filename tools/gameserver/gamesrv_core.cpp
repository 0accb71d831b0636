/*
 * Decodes one fixed-layout request and builds the bytes to send back, without touching a socket
 * itself. Table::handle first drops stale games, then reads the type, size, port and names at
 * fixed offsets, and either changes the table or has list serialise the matching games. Numbers on
 * the wire are big-endian; a game's address and port stay in network order as received, so they
 * can be compared and copied out unchanged. The caller supplies the clock and sends the returned
 * pieces in order.
 */
#include "tools/gameserver/gamesrv_core.h"

#include <cstdio>
#include <cstring>

namespace gamesrv {

namespace {

// Each byte goes through uint8_t first: where char is signed, a byte of 0x80 or above would
// sign-extend and spoil the higher bits.
uint32_t be32(const char* p)
{
    return (static_cast<uint32_t>(static_cast<uint8_t>(p[0])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(p[1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(p[2])) << 8) | static_cast<uint8_t>(p[3]);
}
void put32(std::string* s, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) s->push_back(static_cast<char>((v >> shift) & 0xFF));
}
void put16(std::string* s, uint16_t v)
{
    s->push_back(static_cast<char>(v >> 8));
    s->push_back(static_cast<char>(v & 0xFF));
}
// A zero-filled field of at most n characters.
std::string field(const char* p, size_t n)
{
    size_t len = 0;
    while (len < n && p[len] != 0) ++len;
    return std::string(p, len);
}
// The 18-byte header in network order.
std::string header(int16_t type, int32_t size)
{
    // The type lands at offset 8 and the size at offset 14, the same places handle reads them in a
    // request. The size counts only what follows these 18 bytes.
    std::string h;
    put32(&h, 0xFFFFFFFFu);
    put32(&h, 0xFFFFFFFFu);
    put16(&h, static_cast<uint16_t>(type));
    put32(&h, 0);
    put32(&h, static_cast<uint32_t>(size));
    return h;
}

constexpr int16_t kAdReturn = -1001;
constexpr int16_t kAdvertise = -1005;
constexpr int16_t kDeAdvertise = -1006;
constexpr int16_t kList = -1012;

} // namespace

std::string dotted(uint32_t a)
{
    char buf[20];
    std::snprintf(buf, sizeof(buf), "%u.%u.%u.%u", a & 0xFF, (a >> 8) & 0xFF, (a >> 16) & 0xFF, a >> 24);
    return buf;
}

void Table::expire(uint32_t nowMs)
{
    // The unsigned subtraction stays right when the millisecond counter wraps. A game last seen
    // exactly 180000 ms ago is kept. After an erase the next game slides into index i, so i
    // advances only when nothing was removed.
    for (size_t i = 0; i < table.size();)
        if (nowMs - table[i].lastSeenMs > kExpiryMs) table.erase(table.begin() + static_cast<std::ptrdiff_t>(i));
        else ++i;
}

Answer Table::list(const std::string& type, std::string* trace)
{
    std::string body;
    uint16_t count = 0;
    for (const Game& g : table) {
        if (g.gameType != type) continue;
        // An entry is 4 address bytes, 2 port bytes and two zero-terminated strings: type "abc"
        // with master "Bob" takes 6 + 4 + 4 = 14 bytes.
        std::string e(6, 0);
        std::memcpy(&e[0], &g.addrNet, 4);
        std::memcpy(&e[4], &g.portNet, 2);
        body += e + g.gameType + std::string(1, 0) + g.masterName + std::string(1, 0);
        ++count;
    }
    if (bad.countZero) {
        count = 0;
        body.clear();
    }
    if (bad.cutEntries && !body.empty()) body.resize(body.size() - 3);
    // The count is part of the declared size, so a single 14-byte entry declares 16. This is
    // computed after the cut above, so a shortened list still declares its real length.
    int32_t declared = static_cast<int32_t>(body.size()) + 2;
    if (bad.hugeBody) declared = 65536 + 2;
    std::string head = header(bad.wrongType ? kAdReturn : kList, declared);
    put16(&head, count);
    Answer a;
    if (bad.headerInPieces) {
        for (char c : head) a.pieces.push_back({5, std::string(1, c)});
    } else {
        a.pieces.push_back({0, head});
    }
    if (!body.empty()) a.pieces.push_back({bad.bodyLateMs, body});
    *trace = "list \"" + type + "\": " + std::to_string(count) + " game(s), " + std::to_string(body.size()) +
             " body bytes";
    return a;
}

// req must hold 52 bytes, since the game type field covers offsets 40 to 51. Every path sets the
// trace, and an answer without pieces means nothing is written.
Answer Table::handle(const char* req, uint32_t peer, uint32_t nowMs, std::string* trace)
{
    expire(nowMs);
    const int16_t type = static_cast<int16_t>((static_cast<uint8_t>(req[8]) << 8) | static_cast<uint8_t>(req[9]));
    const int32_t size = static_cast<int32_t>(be32(req + 14));
    uint16_t portNet;
    std::memcpy(&portNet, req + 18, 2);
    const std::string name = field(req + 20, 20);
    const std::string gameType = field(req + 40, 12);
    const uint16_t portHost = static_cast<uint16_t>((portNet >> 8) | (portNet << 8));
    const std::string who = dotted(peer) + ":" + std::to_string(portHost);
    Answer none;
    if (size != kRequestSize - 18) {
        *trace = "request from " + who + " of type " + std::to_string(type) + ": size " + std::to_string(size) +
                 ", ignored";
        return none;
    }
    // This comes before the switch, so an unanswered advertisement or withdrawal leaves the table
    // unchanged too.
    if (bad.neverAnswer) {
        *trace = "request " + std::to_string(type) + " from " + who + ": not answered";
        return none;
    }
    switch (type) {
    case kList: {
        Answer a = list(gameType, trace);
        *trace += " for " + who;
        return a;
    }
    case kAdvertise: {
        Game* g = nullptr;
        // Address and port together identify a game, so a repeated advertisement refreshes the
        // existing entry and keeps its id.
        for (Game& x : table)
            if (x.addrNet == peer && x.portNet == portNet) g = &x;
        if (g == nullptr) {
            table.push_back({peer, portNet, gameType, name, nowMs, nextId++});
            g = &table.back();
        }
        g->gameType = gameType;
        g->masterName = name;
        g->lastSeenMs = nowMs;
        std::string reply = header(bad.wrongType ? kList : kAdReturn, 4);
        put32(&reply, g->id);
        *trace = "advertise \"" + name + "\" \"" + gameType + "\" from " + who + ": game " + std::to_string(g->id);
        Answer a;
        a.pieces.push_back({0, reply});
        return a;
    }
    case kDeAdvertise: {
        size_t before = table.size();
        for (size_t i = 0; i < table.size();)
            if (table[i].addrNet == peer && table[i].portNet == portNet)
                table.erase(table.begin() + static_cast<std::ptrdiff_t>(i));
            else ++i;
        *trace = "withdraw \"" + name + "\" from " + who + ": " + std::to_string(before - table.size()) + " removed";
        return none;
    }
    default:
        *trace = "request of unknown type " + std::to_string(type) + " from " + who;
        return none;
    }
}

} // namespace gamesrv
