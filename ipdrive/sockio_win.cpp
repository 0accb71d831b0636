// The Windows edge of the library: Windows Sockets 1.1 and the hidden window
// VorlinkWClass, behind the functions of sockio.h.
#include "ipdrive/sockio.h"

#include <winsock2.h>
#include <windows.h>

#include <cstring>

#include "ipdrive/ctcpipse.h"

namespace sockio {

namespace {

// Goes through uint16_t so that the number widens without its sign. A socket 0x9000 is held as a
// negative int16_t; converted straight to a 32-bit SOCKET it would become 0xFFFF9000 and no longer
// match.
SOCKET sock(int16_t s) { return static_cast<SOCKET>(static_cast<uint16_t>(s)); }

const char kClassName[] = "VorlinkWClass";

// Finds the session in the window's extra bytes, where openWindow puts it. Messages sent while the
// window is still being created find a null pointer there and take the default path, as do those
// the session does not claim.
LRESULT CALLBACK NetWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CTcpIpSession* session = reinterpret_cast<CTcpIpSession*>(GetWindowLongPtrA(hWnd, 0));
    if (session != nullptr && CTcpIpSession::isSessionMessage(message))
        return session->windowMessage(message, static_cast<uint32_t>(wParam),
                                      static_cast<int32_t>(lParam));
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

} // namespace

int32_t startup()
{
    WSADATA data;
    // WSAStartup returns its error directly; WSAGetLastError can't be relied on until it has
    // succeeded.
    return WSAStartup(MAKEWORD(1, 1), &data);
}

void cleanup() { WSACleanup(); }

int16_t openSocket(bool stream, int32_t* err)
{
    const SOCKET s = socket(AF_INET, stream ? SOCK_STREAM : SOCK_DGRAM, 0);
    if (s == INVALID_SOCKET) {
        *err = WSAGetLastError();
        return kNoSocket;
    }
    *err = 0;
    // Keeps the low 16 bits, which sock() widens again for each later call.
    return static_cast<int16_t>(s);
}

int32_t closeSocket(int16_t s) { return closesocket(sock(s)) == SOCKET_ERROR ? WSAGetLastError() : 0; }

// `portNet` goes in without htons because it is already in network order. After binding to port 0,
// localPort tells which port the system chose.
int32_t bindAny(int16_t s, uint16_t portNet)
{
    sockaddr_in in;
    std::memset(&in, 0, sizeof(in));
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = htonl(INADDR_ANY);
    in.sin_port = portNet;
    return bind(sock(s), reinterpret_cast<sockaddr*>(&in), sizeof(in)) == SOCKET_ERROR
               ? WSAGetLastError()
               : 0;
}

int32_t localPort(int16_t s, uint16_t* portNet)
{
    sockaddr_in in;
    int len = sizeof(in);
    if (getsockname(sock(s), reinterpret_cast<sockaddr*>(&in), &len) == SOCKET_ERROR)
        return WSAGetLastError();
    *portNet = in.sin_port;
    return 0;
}

int32_t listenOn(int16_t s, int32_t backlog)
{
    return listen(sock(s), backlog) == SOCKET_ERROR ? WSAGetLastError() : 0;
}

// The peer's address is not asked for. On a non-blocking listener with nobody waiting, *err is
// kWouldBlock. The new socket inherits the listener's event selection, so it posts the same window
// message until selectEvents is called for it.
int16_t acceptOn(int16_t s, int32_t* err)
{
    const SOCKET a = accept(sock(s), nullptr, nullptr);
    if (a == INVALID_SOCKET) {
        *err = WSAGetLastError();
        return kNoSocket;
    }
    *err = 0;
    return static_cast<int16_t>(a);
}

int32_t setNonBlocking(int16_t s)
{
    u_long on = 1;
    return ioctlsocket(sock(s), FIONBIO, &on) == SOCKET_ERROR ? WSAGetLastError() : 0;
}

int32_t setNoLinger(int16_t s)
{
    linger off;
    // With lingering off, closesocket returns at once while the system still tries to deliver data
    // already queued.
    off.l_onoff = 0;
    off.l_linger = 0;
    return setsockopt(sock(s), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&off), sizeof(off)) ==
                   SOCKET_ERROR
               ? WSAGetLastError()
               : 0;
}

int32_t connectTo(int16_t s, uint32_t addrNet, uint16_t portNet)
{
    sockaddr_in in;
    std::memset(&in, 0, sizeof(in));
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = addrNet;
    in.sin_port = portNet;
    // On a non-blocking socket the usual outcome is an error return of 10035 (kWouldBlock), which
    // means the connect has started; pollConnected then follows it.
    return connect(sock(s), reinterpret_cast<sockaddr*>(&in), sizeof(in)) == SOCKET_ERROR
               ? WSAGetLastError()
               : 0;
}

int32_t pollReadable(int16_t s, int32_t* err)
{
    fd_set readSet;
    FD_ZERO(&readSet);
    FD_SET(sock(s), &readSet);
    timeval zero = {0, 0};
    // Winsock ignores the first argument of select, and a zero timeout makes this a poll. A
    // listener counts as readable when a connection waits, and a stream also when the peer has
    // closed.
    const int n = select(0, &readSet, nullptr, nullptr, &zero);
    if (n == SOCKET_ERROR) {
        *err = WSAGetLastError();
        return -1;
    }
    return n > 0 ? 1 : 0;
}

int32_t pollConnected(int16_t s, int32_t* err)
{
    // Winsock reports a finished connect in the write set and a failed one in the exception set,
    // so both are watched; with the write set alone a failure would look like "not yet".
    fd_set writeSet, exceptSet;
    FD_ZERO(&writeSet);
    FD_ZERO(&exceptSet);
    FD_SET(sock(s), &writeSet);
    FD_SET(sock(s), &exceptSet);
    timeval zero = {0, 0};
    const int n = select(0, nullptr, &writeSet, &exceptSet, &zero);
    if (n == SOCKET_ERROR) {
        *err = WSAGetLastError();
        return -1;
    }
    if (n == 0) return 0;
    // Reading SO_ERROR also clears it, so the reason for a failure is available to one poll only.
    int pending = 0;
    int len = sizeof(pending);
    if (getsockopt(sock(s), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&pending), &len) ==
        SOCKET_ERROR) {
        *err = WSAGetLastError();
        return -1;
    }
    // Either sign is enough for failure. If the exception set fired without a stored error,
    // kConnRefused stands in so that *err is never 0 with a -1 result.
    if (FD_ISSET(sock(s), &exceptSet) || pending != 0) {
        *err = pending != 0 ? pending : kConnRefused;
        return -1;
    }
    return 1;
}

int32_t bytesWaiting(int16_t s, uint32_t* count)
{
    u_long n = 0;
    if (ioctlsocket(sock(s), FIONREAD, &n) == SOCKET_ERROR) return WSAGetLastError();
    *count = static_cast<uint32_t>(n);
    return 0;
}

// A result of 0 with *done at 0, for n above 0, means that the peer has closed the stream; no data
// yet is kWouldBlock instead.
int32_t recvSome(int16_t s, char* buf, int32_t n, int32_t* done)
{
    *done = 0;
    const int got = recv(sock(s), buf, n, 0);
    if (got == SOCKET_ERROR) return WSAGetLastError();
    *done = got;
    return 0;
}

int32_t peekSome(int16_t s, char* buf, int32_t n, int32_t* done)
{
    *done = 0;
    const int got = recv(sock(s), buf, n, MSG_PEEK);
    if (got == SOCKET_ERROR) return WSAGetLastError();
    *done = got;
    return 0;
}

int32_t sendSome(int16_t s, const char* buf, int32_t n, int32_t* done)
{
    *done = 0;
    // A non-blocking stream may take fewer than n bytes; the caller must send the rest from buf +
    // *done.
    const int sent = send(sock(s), buf, n, 0);
    if (sent == SOCKET_ERROR) return WSAGetLastError();
    *done = sent;
    return 0;
}

int32_t sendTo(int16_t s, const char* buf, int32_t n, uint32_t addrNet, uint16_t portNet)
{
    sockaddr_in in;
    std::memset(&in, 0, sizeof(in));
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = addrNet;
    in.sin_port = portNet;
    return sendto(sock(s), buf, n, 0, reinterpret_cast<sockaddr*>(&in), sizeof(in)) == SOCKET_ERROR
               ? WSAGetLastError()
               : 0;
}

int32_t recvFrom(int16_t s, char* buf, int32_t cap, int32_t* got)
{
    *got = 0;
    sockaddr_in from;
    int fromLen = sizeof(from);
    // The sender's address is fetched but not passed on. A datagram longer than cap fails with
    // kMessageSize and its excess is lost.
    const int n = recvfrom(sock(s), buf, cap, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
    if (n == SOCKET_ERROR) return WSAGetLastError();
    *got = n;
    return 0;
}

// WSAAsyncSelect also makes the socket non-blocking, and a new call replaces the socket's earlier
// selection rather than adding to it.
int32_t selectEvents(int16_t s, void* window, uint32_t message, int32_t events)
{
    return WSAAsyncSelect(sock(s), static_cast<HWND>(window), events ? message : 0, events) ==
                   SOCKET_ERROR
               ? WSAGetLastError()
               : 0;
}

int32_t hostName(char* buf, int32_t size)
{
    return gethostname(buf, size) == SOCKET_ERROR ? WSAGetLastError() : 0;
}

int32_t hostAddresses(const char* name, uint32_t* addrs, int32_t cap, int32_t* count)
{
    *count = 0;
    const hostent* host = gethostbyname(name);
    if (host == nullptr) return WSAGetLastError();
    if (host->h_addrtype != AF_INET || host->h_length != 4) return kHostNotFound;
    // The list belongs to Winsock and may be overwritten by its next lookup, so the addresses are
    // copied out now, still in network order. Those beyond cap are dropped without an error.
    for (int32_t i = 0; i < cap && host->h_addr_list[i] != nullptr; ++i) {
        std::memcpy(&addrs[i], host->h_addr_list[i], 4);
        ++*count;
    }
    return 0;
}

int16_t openWindow(void* hInst, CTcpIpSession* session, void** window)
{
    HINSTANCE instance = static_cast<HINSTANCE>(hInst);
    WNDCLASSA existing;
    // The class is registered once per instance; registering it again for a second session would
    // fail, so an existing one is reused.
    if (!GetClassInfoA(instance, kClassName, &existing)) {
        WNDCLASSA wc;
        std::memset(&wc, 0, sizeof(wc));
        wc.lpfnWndProc = NetWndProc;
        // Room for one 32-bit pointer, the session, at index 0.
        wc.cbWndExtra = 4;
        wc.hInstance = instance;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = kClassName;
        if (RegisterClassA(&wc) == 0) return -207;
    }
    // Style 0 lacks WS_VISIBLE, so the window stays hidden and only serves to receive messages.
    HWND hWnd = CreateWindowExA(0, kClassName, "NULL", 0, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    if (hWnd == nullptr) return -208;
    SetWindowLongPtrA(hWnd, 0, reinterpret_cast<LONG_PTR>(session));
    *window = hWnd;
    return 0;
}

void closeWindow(void* hInst, void* window)
{
    // Destroyed before the class is unregistered, since a class can't go while one of its windows
    // exists.
    if (window != nullptr) DestroyWindow(static_cast<HWND>(window));
    // Fails harmlessly while another session's window still uses the class.
    UnregisterClassA(kClassName, static_cast<HINSTANCE>(hInst));
}

// Socket events are posted, not sent, so they stay in the queue; only sent messages run the window
// procedure inside this call.
void peekThreadQueue()
{
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
}

void debugText(const char* text) { OutputDebugStringA(text); }

} // namespace sockio
