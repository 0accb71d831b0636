/*
 * Replaces the socket layer with sockets held in memory, so that tests run without a network and
 * can script its failures. One shared World holds the sockets, the scripted errors and the
 * counters. A test prepares it and inspects it through the fakesock functions, while the code
 * under test reads and changes it through the sockio functions. Since that state outlives a test,
 * reset must be called to start afresh. Calls on a socket number that isn't open mostly answer
 * kNotSocket, as a closed socket would.
 */
#include "tests/ipdrive/fake_sockio.h"

#include <algorithm>
#include <cstring>

#include "ipdrive/sockio.h"

namespace fakesock {

namespace {
// Owned here, made on first use by world and replaced by reset. References taken from at or world
// are dead after a reset.
World* current = nullptr;
// The Winsock code for an address in use, which bindAny returns when a port is taken.
constexpr int32_t kAddrInUse = 10048;
} // namespace

World& world()
{
    if (current == nullptr) current = new World;
    return *current;
}

void reset()
{
    delete current;
    current = new World;
}

// Indexing creates a missing entry, so asking for a closed or unknown number makes that socket
// look open. Use isOpen to test for one.
Socket& at(int16_t s) { return world().sockets[s]; }

bool isOpen(int16_t s) { return world().sockets.count(s) != 0; }

// Opened and accepted sockets draw on the same counter, so this is the newest of either kind, even
// if it has since been closed.
int16_t last() { return static_cast<int16_t>(world().nextSocket - 1); }

void feed(int16_t s, const void* bytes, size_t n)
{
    const char* b = static_cast<const char*>(bytes);
    // Stream bytes are appended without a boundary, so two feeds can be read as one run.
    // feedDatagram keeps each datagram whole.
    at(s).in.insert(at(s).in.end(), b, b + n);
}

void feedDatagram(int16_t s, const std::vector<char>& d) { at(s).datagramsIn.push_back(d); }

uint32_t addr(int a, int b, int c, int d)
{
    // The first number goes in the lowest byte, so 10, 0, 0, 5 gives 0x0500000A. On a
    // little-endian machine that lies in memory in network order.
    return static_cast<uint32_t>(a) | (static_cast<uint32_t>(b) << 8) |
           (static_cast<uint32_t>(c) << 16) | (static_cast<uint32_t>(d) << 24);
}

} // namespace fakesock

namespace sockio {

using fakesock::world;

namespace {
fakesock::Socket* find(int16_t s)
{
    // Looks up without creating, unlike at, so the functions below can tell a closed socket from
    // an open one.
    auto it = world().sockets.find(s);
    return it == world().sockets.end() ? nullptr : &it->second;
}
} // namespace

int32_t startup()
{
    // Counted before the scripted error is returned, so failed startups are counted too.
    ++world().startups;
    return world().startupError;
}

void cleanup() { ++world().cleanups; }

int16_t openSocket(bool stream, int32_t* err)
{
    // A scripted failure uses up no socket number.
    if (world().socketError) {
        *err = world().socketError;
        return kNoSocket;
    }
    const int16_t s = world().nextSocket++;
    world().sockets[s].stream = stream;
    *err = 0;
    return s;
}

int32_t closeSocket(int16_t s)
{
    if (find(s) == nullptr) return kNotSocket;
    // What a stream sent is copied out before the erase destroys it, so a test can still read the
    // last records after the close.
    if (find(s)->stream) world().closedOut[s] = find(s)->out;
    world().sockets.erase(s);
    world().closed.push_back(s);
    return 0;
}

int32_t bindAny(int16_t s, uint16_t portNet)
{
    fakesock::Socket* sock = find(s);
    if (sock == nullptr) return kNotSocket;
    if (portNet != 0) {
        // A port clashes within the same kind of socket, so a stream and a datagram socket may
        // share one number.
        for (auto& kv : world().sockets)
            if (kv.first != s && kv.second.port == portNet && kv.second.stream == sock->stream)
                return fakesock::kAddrInUse;
        sock->port = portNet;
    } else {
        // Port 0 asks for a free port. The counter is in host order and the stored port has its
        // bytes swapped, so 0x1234 is kept as 0x3412.
        const uint16_t p = world().nextPort++;
        sock->port = static_cast<uint16_t>((p >> 8) | (p << 8));
    }
    return 0;
}

int32_t localPort(int16_t s, uint16_t* portNet)
{
    fakesock::Socket* sock = find(s);
    if (sock == nullptr) return kNotSocket;
    *portNet = sock->port;
    return 0;
}

int32_t listenOn(int16_t s, int32_t)
{
    fakesock::Socket* sock = find(s);
    if (sock == nullptr) return kNotSocket;
    sock->listening = true;
    return 0;
}

int16_t acceptOn(int16_t s, int32_t* err)
{
    fakesock::Socket* sock = find(s);
    // A listener with nobody waiting answers kWouldBlock, which callers must not take for a broken
    // socket.
    if (sock == nullptr || sock->pendingAccepts == 0) {
        *err = sock ? kWouldBlock : kNotSocket;
        return kNoSocket;
    }
    --sock->pendingAccepts;
    const int16_t a = world().nextSocket++;
    world().sockets[a].stream = true;
    *err = 0;
    return a;
}

int32_t setNonBlocking(int16_t s) { return find(s) ? 0 : kNotSocket; }

int32_t setNoLinger(int16_t s)
{
    if (find(s) == nullptr) return kNotSocket;
    return world().lingerError;
}

int32_t peekSome(int16_t s, char* buf, int32_t n, int32_t* done)
{
    *done = 0;
    fakesock::Socket* sock = find(s);
    if (sock == nullptr) return kNotSocket;
    if (sock->waitingError) return sock->waitingError;
    if (sock->in.empty()) return kWouldBlock;
    const int32_t take = std::min<int32_t>(n, static_cast<int32_t>(sock->in.size()));
    // Copies without removing, so a later recvSome gets the same bytes again.
    std::copy(sock->in.begin(), sock->in.begin() + take, buf);
    *done = take;
    return 0;
}

int32_t connectTo(int16_t s, uint32_t addrNet, uint16_t portNet)
{
    fakesock::Socket* sock = find(s);
    if (sock == nullptr) return kNotSocket;
    sock->connecting = true;
    // A refusal is stored, not returned: the call still answers kWouldBlock, and the error appears
    // when pollConnected is asked, as with a real non-blocking connect.
    if (world().connectRefusal) {
        sock->connectState = -1;
        sock->connectError = world().connectRefusal;
    }
    sock->connectAddr = addrNet;
    sock->connectPort = portNet;
    return kWouldBlock;
}

int32_t pollReadable(int16_t s, int32_t* err)
{
    fakesock::Socket* sock = find(s);
    if (sock == nullptr) {
        *err = kNotSocket;
        return -1;
    }
    // A waiting connection and waiting bytes both count as readable, so one poll serves listeners
    // and streams.
    return sock->pendingAccepts > 0 || !sock->in.empty() ? 1 : 0;
}

int32_t pollConnected(int16_t s, int32_t* err)
{
    // The hook runs before the lookup, so it may finish the connection or close the socket and
    // this same poll reports it.
    if (world().onPoll) world().onPoll();
    fakesock::Socket* sock = find(s);
    if (sock == nullptr) {
        *err = kNotSocket;
        return -1;
    }
    // err is written on failure alone, so its value means nothing after a result of 0 or more.
    if (sock->connectState < 0) *err = sock->connectError;
    return sock->connectState;
}

int32_t bytesWaiting(int16_t s, uint32_t* count)
{
    fakesock::Socket* sock = find(s);
    if (sock == nullptr) return kNotSocket;
    if (sock->waitingError) return sock->waitingError;
    *count = static_cast<uint32_t>(sock->in.size());
    return 0;
}

int32_t recvSome(int16_t s, char* buf, int32_t n, int32_t* done)
{
    *done = 0;
    fakesock::Socket* sock = find(s);
    if (sock == nullptr) return kNotSocket;
    // The size asked for is noted even if nothing can be read, so a test sees every read attempted
    // on an open socket.
    sock->readSizes.push_back(n);
    if (sock->in.empty()) return kWouldBlock;
    const int32_t take = std::min<int32_t>(n, static_cast<int32_t>(sock->in.size()));
    std::copy(sock->in.begin(), sock->in.begin() + take, buf);
    sock->in.erase(sock->in.begin(), sock->in.begin() + take);
    *done = take;
    return 0;
}

int32_t sendSome(int16_t s, const char* buf, int32_t n, int32_t* done)
{
    *done = 0;
    fakesock::Socket* sock = find(s);
    if (sock == nullptr) return kNotSocket;
    if (sock->sendRoom <= 0) return kWouldBlock;
    // A send may be partial. With room for 10 bytes a send of 24 takes 10, and the next one gets
    // kWouldBlock until the test gives more room.
    const int32_t take = std::min(n, sock->sendRoom);
    sock->out.append(buf, static_cast<size_t>(take));
    sock->sendRoom -= take;
    *done = take;
    return 0;
}

int32_t sendTo(int16_t s, const char* buf, int32_t n, uint32_t addrNet, uint16_t portNet)
{
    fakesock::Socket* sock = find(s);
    if (sock == nullptr) return kNotSocket;
    sock->sent.push_back({addrNet, portNet, std::vector<char>(buf, buf + n)});
    return 0;
}

int32_t recvFrom(int16_t s, char* buf, int32_t cap, int32_t* got)
{
    *got = 0;
    fakesock::Socket* sock = find(s);
    if (sock == nullptr) return kNotSocket;
    // Scripted errors come out one per call, before any datagram, and leave the datagrams in
    // place.
    if (!sock->recvErrors.empty()) {
        const int32_t e = sock->recvErrors.front();
        sock->recvErrors.pop_front();
        return e;
    }
    if (sock->datagramsIn.empty()) return kWouldBlock;
    std::vector<char> d = sock->datagramsIn.front();
    // Removed before the size check, so a datagram larger than the buffer is lost and the next
    // call goes on with the one after it.
    sock->datagramsIn.pop_front();
    if (static_cast<int32_t>(d.size()) > cap) return kMessageSize;
    std::memcpy(buf, d.data(), d.size());
    *got = static_cast<int32_t>(d.size());
    return 0;
}

int32_t selectEvents(int16_t s, void*, uint32_t message, int32_t events)
{
    fakesock::Socket* sock = find(s);
    if (sock == nullptr) return kNotSocket;
    sock->eventMessage = message;
    sock->events = events;
    return 0;
}

int32_t hostName(char* buf, int32_t size)
{
    if (world().hostNameError) return world().hostNameError;
    std::strncpy(buf, world().hostName.c_str(), static_cast<size_t>(size));
    return 0;
}

int32_t hostAddresses(const char* name, uint32_t* addrs, int32_t cap, int32_t* count)
{
    *count = 0;
    auto it = world().hosts.find(name);
    if (it == world().hosts.end()) return kHostNotFound;
    for (uint32_t a : it->second) {
        // Addresses beyond the caller's capacity are left out and the call still succeeds: five
        // addresses with room for four give a count of 4.
        if (*count == cap) break;
        addrs[(*count)++] = a;
    }
    return 0;
}

int16_t openWindow(void*, CTcpIpSession*, void** window)
{
    // A scripted failure leaves the window pointer and the count untouched.
    if (world().windowResult != 0) return world().windowResult;
    ++world().windowsOpen;
    *window = &world();
    return 0;
}

void closeWindow(void*, void* window)
{
    // Null is ignored, so the count returns to 0 when each opened window has been closed once.
    if (window) --world().windowsOpen;
}

void peekThreadQueue()
{
    ++world().peeks;
    // Lets a test act as a message arriving while the code under test waits.
    if (world().onPeek) world().onPeek();
}

void debugText(const char* text) { world().debugLines.push_back(text); }

} // namespace sockio
