// The UDP transport's socket: Windows Sockets 1.1, port 1293, read
// notifications posted to the window that owns the network. The only file
// that calls sockets.
#include <winsock.h>

#include "engine/log.h"
#include "shell/udp_transport.h"

namespace {

// True between a successful WSAStartup and its WSACleanup. It is separate from UdpSocket because
// startup can succeed and socket() still fail, and the cleanup is owed even then.
bool SocketsStarted = false;

SOCKET Socket() { return static_cast<SOCKET>(UdpSocket); }

const char* LastErrorText() { return SocketErrorText(WSAGetLastError()); }

// Keeps the error of a failing start for the caller's box, then logs it.
const char* StartErrorText(int32_t code)
{
    // The code arrives by value, read before any logging or closesocket call can replace the
    // thread's last error.
    SocketStartError = code;
    return SocketErrorText(code);
}

int32_t SendDatagram(const NetAddress* peer, const uint8_t* bytes, uint32_t length)
{
    if (UdpSocket == UDP_SOCKET_CLOSED) return NET_WSANOTINITIALISED;
    int sent = sendto(Socket(), reinterpret_cast<const char*>(bytes), int(length), 0,
                      reinterpret_cast<const sockaddr*>(peer), int(sizeof(NetAddress)));
    // sendto returns a byte count on success; it becomes 0 here, so SendOnce can treat any nonzero
    // value as an error code.
    return sent == SOCKET_ERROR ? WSAGetLastError() : 0;
}

// Takes back whatever a failed start did, so that the transport is closed.
void UndoStart()
{
    // The socket must be closed while Windows Sockets is still started, so closesocket comes
    // before WSACleanup.
    if (UdpSocket != UDP_SOCKET_CLOSED) closesocket(Socket());
    UdpSocket = UDP_SOCKET_CLOSED;
    UdpSendDatagram = NoDatagramSocket;
    FreeResendList();
    if (SocketsStarted) WSACleanup();
    SocketsStarted = false;
}

}  // namespace

// NetAddress pointers are cast straight to sockaddr for sendto and recvfrom, which would read or
// write past the struct if the sizes differed.
static_assert(sizeof(sockaddr_in) == sizeof(NetAddress), "NetAddress is a socket address");

int InitSockets(void* window, uint32_t message, uint32_t events)
{
    LogLevelMessage(1, "InitSockets\n");
    // WSAStartup calls are counted and each needs its own WSACleanup, so a repeated start first
    // takes down the earlier one.
    if (UdpSocket != UDP_SOCKET_CLOSED || SocketsStarted) ShutdownSockets();
    WSADATA data;
    // WSAStartup returns its error directly; WSAGetLastError cannot be relied on until it has
    // succeeded.
    if (int e = WSAStartup(MAKEWORD(1, 1), &data)) {
        SocketStartError = e;
        LogMessage("WSAStartup Failed\n");
        return 0;
    }
    SocketsStarted = true;
    SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s == INVALID_SOCKET) {
        SocketStartError = WSAGetLastError();
        LogMessage("Socket failed\n");
        UndoStart();
        return 0;
    }
    // Stored before the next steps so that UndoStart finds the socket and closes it if one of them
    // fails.
    UdpSocket = static_cast<uint32_t>(s);
    // This call also makes the socket nonblocking, which is why a send can report
    // NET_WSAEWOULDBLOCK and SendOnce retries.
    if (WSAAsyncSelect(s, static_cast<HWND>(window), message, long(events)) == SOCKET_ERROR) {
        LogMessage("Error in WSAAsyncSelect %s\n", StartErrorText(WSAGetLastError()));
        UndoStart();
        return 0;
    }
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_port = htons(NET_PORT);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) == SOCKET_ERROR) {
        LogMessage("Error in bind %s\n", StartErrorText(WSAGetLastError()));
        UndoStart();
        return 0;
    }
    if (!StartResendList()) {
        SocketStartError = 10055;  // no buffer space
        LogMessage("InitSockets: no memory for the resend list\n");
        UndoStart();
        return 0;
    }
    // Installed last: until every step has worked, sends keep going to NoDatagramSocket.
    UdpSendDatagram = SendDatagram;
    SocketStartError = 0;
    return 1;
}

int ShutdownSockets()
{
    LogLevelMessage(1, "ShutdownSockets\n");
    int result = 1;
    if (UdpSocket != UDP_SOCKET_CLOSED) {
        if (closesocket(Socket()) == SOCKET_ERROR) {
            LogMessage("Error in closesocket %s\n", LastErrorText());
            result = 0;
        }
        // Marked closed even when closesocket failed, so a later call does not try the same handle
        // again.
        UdpSocket = UDP_SOCKET_CLOSED;
    }
    UdpSendDatagram = NoDatagramSocket;
    if (SocketsStarted) {
        SocketsStarted = false;
        if (WSACleanup() == SOCKET_ERROR) {
            LogMessage("Error in WSACleanup %s\n", LastErrorText());
            result = 0;
        }
    }
    // The records go whatever failed, so nothing is left behind.
    FreeResendList();
    return result;
}

int SocketSetAsyncMessage(void* window, uint32_t message, uint32_t events)
{
    LogLevelMessage(1, "SocketSetAsyncMessage\n");
    // A new registration replaces the earlier one for this socket, so both the window and the
    // message can be changed here.
    if (WSAAsyncSelect(Socket(), static_cast<HWND>(window), message, long(events)) == SOCKET_ERROR) {
        LogMessage("Error in WSAAsyncSelect %s\n", LastErrorText());
        return 0;
    }
    LogLevelMessage(1, "SocketSetAsyncMessage Done\n");
    return 1;
}

int32_t SocketCheckReceive()
{
    LogLevelMessage(1, "SocketCheckReceive\n");
    u_long waiting = 0;
    if (ioctlsocket(Socket(), FIONREAD, &waiting) == SOCKET_ERROR) {
        LogMessage("Error in ioctlsocket %s\n", LastErrorText());
        return -1;
    }
    // Clamped because a count such as 3000000000 would turn negative as int32_t and look like the
    // error result.
    return waiting > 0x7FFFFFFFu ? 0x7FFFFFFF : int32_t(waiting);
}

int SocketReceive(NetAddress* from, uint8_t* buffer, uint32_t size, uint32_t* received)
{
    if (received) *received = 0;
    // One test covers both an error (-1) and nothing waiting (0).
    if (SocketCheckReceive() < 1) return 0;
    LogLevelMessage(1, "SocketReceive from %x\n", unsigned(from->address));
    int length = int(sizeof(NetAddress));
    int got = recvfrom(Socket(), reinterpret_cast<char*>(buffer), int(size), 0, reinterpret_cast<sockaddr*>(from),
                       &length);
    // A datagram longer than size also ends here: recvfrom reports an error and the excess bytes
    // are lost.
    if (got == SOCKET_ERROR) {
        LogMessage("Error in recvfrom %s\n", LastErrorText());
        return 0;
    }
    // The datagram has already left the queue, so returning 0 discards it; received still holds 0.
    if (length != int(sizeof(NetAddress)) || from->family != NET_AF_INET) {
        LogMessage("Datagram from a non-IPv4 address dropped\n");
        return 0;
    }
    if (received) *received = uint32_t(got);
    return 1;
}
