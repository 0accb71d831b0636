// The stand-in game server's portable core: it reads one 52-byte request,
// keeps a table of advertised games keyed by the advertiser's address and
// UDP port (a game expires after three missed renewals), and writes the
// answer: the games of the asked type for a list request, the game id for an
// advertisement, nothing for a withdrawal. Switches make it misbehave in the
// ways a client must survive.
#ifndef TOOLS_GAMESERVER_GAMESRV_CORE_H
#define TOOLS_GAMESERVER_GAMESRV_CORE_H

#include <cstdint>
#include <string>
#include <vector>

namespace gamesrv {

constexpr int32_t kRequestSize = 52;
constexpr uint32_t kRenewalMs = 60000;          // 3600 ticks
constexpr uint32_t kExpiryMs = 3 * kRenewalMs;  // three missed renewals

struct Misbehaviour {
    bool countZero = false;         // every list answer says count 0
    uint32_t bodyLateMs = 0;        // the list body follows its header this late
    bool headerInPieces = false;    // the answer's header goes out a byte at a time
    bool closeAtOnce = false;       // the connection closes before anything is read
    bool neverAnswer = false;       // requests are read and nothing is written
    bool wrongType = false;         // answers carry a type the client does not expect
    bool hugeBody = false;          // the list answer declares a body of 65536 bytes
    bool cutEntries = false;        // the last entry of a list is cut short
};

struct Game {
    uint32_t addrNet;
    uint16_t portNet;
    std::string gameType;
    std::string masterName;
    uint32_t lastSeenMs;
    uint32_t id;
};

// What to write back: pieces with the delay before each (ms).
struct Answer {
    std::vector<std::pair<uint32_t, std::string>> pieces;
};

class Table {
public:
    explicit Table(const Misbehaviour& m) : bad(m) {}
    // Handles one request from `peerAddrNet`; `trace` gets one line.
    Answer handle(const char* request, uint32_t peerAddrNet, uint32_t nowMs, std::string* trace);
    const std::vector<Game>& games() const { return table; }

private:
    void expire(uint32_t nowMs);
    Answer list(const std::string& type, std::string* trace);
    Misbehaviour bad;
    std::vector<Game> table;
    uint32_t nextId = 1;
};

// Dotted text of a network-order address, for the trace.
std::string dotted(uint32_t addrNet);

} // namespace gamesrv

#endif
