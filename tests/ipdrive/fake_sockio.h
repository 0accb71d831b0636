// Scripted sockets and window behind sockio.h, for tests that drive the
// stream reader, the handshake and the session without a network: a test
// puts bytes and datagrams in, takes what was sent out, and sets the answers
// of the calls that can fail.
#ifndef TESTS_IPDRIVE_FAKE_SOCKIO_H
#define TESTS_IPDRIVE_FAKE_SOCKIO_H

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fakesock {

struct Datagram {
    uint32_t addr;
    uint16_t port;
    std::vector<char> bytes;
};

struct Socket {
    bool stream = false;
    bool listening = false;
    uint16_t port = 0;              // bound port, network order
    std::deque<char> in;            // stream bytes waiting
    std::string out;                // stream bytes sent
    int32_t sendRoom = 1 << 30;     // bytes the socket still takes before it would block
    std::deque<std::vector<char>> datagramsIn;
    std::deque<int32_t> recvErrors; // errors answered before the datagrams
    std::vector<Datagram> sent;
    int32_t pendingAccepts = 0;
    int32_t connectState = 1;       // pollConnected's answer once connecting
    int32_t connectError = 10061;
    bool connecting = false;
    uint32_t connectAddr = 0;
    uint16_t connectPort = 0;
    int32_t waitingError = 0;       // bytesWaiting's error when nonzero
    uint32_t eventMessage = 0;
    int32_t events = 0;
    std::vector<int32_t> readSizes; // sizes asked of recvSome
};

struct World {
    std::map<int16_t, Socket> sockets;
    std::vector<int16_t> closed;
    int16_t nextSocket = 100;
    uint16_t nextPort = 40000;
    int32_t startupError = 0;
    int32_t startups = 0;
    int32_t cleanups = 0;
    int32_t socketError = 0;        // openSocket fails with it when nonzero
    int32_t hostNameError = 0;
    std::string hostName = "fakehost";
    std::map<std::string, std::vector<uint32_t>> hosts;
    int16_t windowResult = 0;
    int32_t windowsOpen = 0;
    int32_t peeks = 0;
    std::function<void()> onPeek;
    std::vector<std::string> debugLines;
    std::map<int16_t, std::string> closedOut;   // what closed stream sockets had sent
    int32_t lingerError = 0;
    int32_t connectRefusal = 0;                 // connects fail with it when nonzero
    std::function<void()> onPoll;               // called by every connect poll
};

// The one world of the process; reset() makes a fresh one.
World& world();
void reset();
Socket& at(int16_t s);
bool isOpen(int16_t s);
// The socket opened last.
int16_t last();
// Puts stream bytes into a socket's input.
void feed(int16_t s, const void* bytes, size_t n);
void feedDatagram(int16_t s, const std::vector<char>& d);
// Network-order address of dotted text, for tables.
uint32_t addr(int a, int b, int c, int d);

} // namespace fakesock

#endif
