// Windows Sockets 1.1 and the hidden window as the library uses them, behind
// plain functions, so that the connection and session logic stays portable.
// The Windows edge (sockio_win.cpp) defines them over the real sockets and
// window; a test may define them over scripted sockets instead.
//
// Results follow the sockets layer: 0 for success, else the Windows Sockets
// error number (a positive value). Sockets are the library's 16-bit numbers,
// -1 for none. Addresses and ports are in network order.
#ifndef IPDRIVE_SOCKIO_H
#define IPDRIVE_SOCKIO_H

#include <cstdint>

class CTcpIpSession;

namespace sockio {

// Windows Sockets error numbers that the library tells apart.
constexpr int32_t kWouldBlock = 10035;
constexpr int32_t kInProgress = 10036;
constexpr int32_t kNotSocket = 10038;
constexpr int32_t kMessageSize = 10040;
constexpr int32_t kConnReset = 10054;
constexpr int32_t kNotConnected = 10057;
constexpr int32_t kConnRefused = 10061;
constexpr int32_t kHostNotFound = 11001;

// Socket events, as the window message's lParam carries them (low word).
constexpr int32_t kEvRead = 1;
constexpr int32_t kEvWrite = 2;
constexpr int32_t kEvAccept = 8;
constexpr int32_t kEvConnect = 16;
constexpr int32_t kEvClose = 32;

constexpr int16_t kNoSocket = -1;

// Window messages of the hidden window.
constexpr uint32_t kUserMessage = 0x400;            // WM_USER
constexpr uint32_t kDatagramMessage = kUserMessage + 1;
constexpr uint32_t kFirstStreamMessage = kUserMessage + 3;
constexpr uint32_t kLastWindowMessage = 0x7FFF;

int32_t startup();                                  // version 1.1
void cleanup();

int16_t openSocket(bool stream, int32_t* err);      // -1 and *err on failure
int32_t closeSocket(int16_t s);
int32_t bindAny(int16_t s, uint16_t portNet);       // any address, that port (0: any)
int32_t localPort(int16_t s, uint16_t* portNet);
int32_t listenOn(int16_t s, int32_t backlog);
int16_t acceptOn(int16_t s, int32_t* err);          // -1 and *err on failure
int32_t setNonBlocking(int16_t s);
// Lingering off: a close returns at once.
int32_t setNoLinger(int16_t s);
// Starts a connect; kWouldBlock while it is under way.
int32_t connectTo(int16_t s, uint32_t addrNet, uint16_t portNet);

// Zero-wait readiness polls: 1 ready, 0 not yet, -1 failed with *err.
// pollConnected watches the write and exception sets and the socket's
// pending error: a refused or failed connect is -1.
int32_t pollReadable(int16_t s, int32_t* err);
int32_t pollConnected(int16_t s, int32_t* err);

int32_t bytesWaiting(int16_t s, uint32_t* count);
// Reads or sends up to n bytes; *done bytes were moved (0 with kWouldBlock).
int32_t recvSome(int16_t s, char* buf, int32_t n, int32_t* done);
// Copies up to n waiting bytes without taking them.
int32_t peekSome(int16_t s, char* buf, int32_t n, int32_t* done);
int32_t sendSome(int16_t s, const char* buf, int32_t n, int32_t* done);
int32_t sendTo(int16_t s, const char* buf, int32_t n, uint32_t addrNet, uint16_t portNet);
// One datagram of at most cap bytes; a longer one is kMessageSize.
int32_t recvFrom(int16_t s, char* buf, int32_t cap, int32_t* got);

// Socket events of `events` posted to `window` as `message`; events 0
// cancels them.
int32_t selectEvents(int16_t s, void* window, uint32_t message, int32_t events);

int32_t hostName(char* buf, int32_t size);
// The IPv4 addresses of a host name, at most cap of them.
int32_t hostAddresses(const char* name, uint32_t* addrs, int32_t cap, int32_t* count);

// The hidden window of a session: class VorlinkWClass registered unless it
// is, the window made and given the session. 0, -207 (class) or -208 (window).
int16_t openWindow(void* hInst, CTcpIpSession* session, void** window);
void closeWindow(void* hInst, void* window);
// Looks at the thread's message queue once without taking anything, so that
// sent messages are delivered during a wait.
void peekThreadQueue();

// A line for the debugger's output.
void debugText(const char* text);

} // namespace sockio

#endif
