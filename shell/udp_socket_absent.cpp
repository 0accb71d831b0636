// The UDP socket of builds without Windows Sockets (the host tree): it can
// never be opened, so the transport stays closed and every call reports
// what a closed socket reports.
#include "engine/log.h"
#include "shell/udp_transport.h"

int InitSockets(void*, uint32_t, uint32_t)
{
    LogLevelMessage(1, "InitSockets\n");
    LogMessage("WSAStartup Failed\n");
    SocketStartError = NET_WSANOTINITIALISED;
    return 0;
}

int ShutdownSockets()
{
    LogLevelMessage(1, "ShutdownSockets\n");
    UdpSocket = UDP_SOCKET_CLOSED;
    FreeResendList();
    return 1;
}

int SocketSetAsyncMessage(void*, uint32_t, uint32_t)
{
    LogMessage("Error in WSAAsyncSelect %s\n", SocketErrorText(NET_WSANOTINITIALISED));
    return 0;
}

int32_t SocketCheckReceive() { return -1; }

int SocketReceive(NetAddress*, uint8_t*, uint32_t, uint32_t* received)
{
    if (received) *received = 0;
    return 0;
}
