// The Windows Sockets edge on 127.0.0.1: the read notification reaches a
// window, a datagram is read with its length and sender and acknowledged
// back; a start on a held port leaves the transport closed.
#include <winsock.h>

#include <gtest/gtest.h>

#include "match/session.h"
#include "shell/net_message.h"
#include "shell/net_roster.h"
#include "shell/udp_transport.h"

namespace {

// Counts the socket's messages as NetWindow receives them. WaitForNotification compares the count
// before and after, and SetUp sets it back to 0 for each test.
int notifications = 0;
HWND lastNotified = nullptr;

LRESULT CALLBACK NetWindow(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_NETMESSAGE) {
        ++notifications;
        lastNotified = window;
        return 0;
    }
    return DefWindowProcA(window, message, w, l);
}

HWND MakeWindow()
{
    // A window class can be registered once per process under a name, while several tests, and one
    // test twice, make windows of it.
    static bool registered = false;
    if (!registered) {
        WNDCLASSA c = {};
        c.lpfnWndProc = NetWindow;
        c.hInstance = GetModuleHandleA(nullptr);
        c.lpszClassName = "ZxNetTestWindow";
        RegisterClassA(&c);
        registered = true;
    }
    return CreateWindowA("ZxNetTestWindow", "net", 0, 0, 0, 10, 10, nullptr, nullptr, GetModuleHandleA(nullptr),
                         nullptr);
}

// Pumps messages until a notification arrives or two seconds pass.
bool WaitForNotification()
{
    // A notification that was queued before this call still counts, because it reaches NetWindow
    // when the loop below dispatches it.
    int before = notifications;
    DWORD start = GetTickCount();
    // The unsigned difference stays right even when the tick count wraps round to 0.
    while (GetTickCount() - start < 2000) {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
        if (notifications > before) return true;
        Sleep(5);
    }
    return false;
}

// The address is in network byte order, the form in which received senders are compared with it.
uint32_t Loopback() { return inet_addr("127.0.0.1"); }

// Another build tree's test run on this machine may hold port 1293 for a
// moment; try for up to ten seconds.
bool StartSockets(HWND window)
{
    for (int i = 0; i < 40; ++i) {
        // A non-zero result means the port was bound and the window will be told of waiting
        // datagrams.
        if (InitSockets(window, WM_NETMESSAGE, NET_FD_READ)) return true;
        Sleep(250);
    }
    return false;
}

struct UdpSocketEdge : ::testing::Test {
    HWND window = nullptr;
    void SetUp() override
    {
        window = MakeWindow();
        ASSERT_NE(window, nullptr);
        notifications = 0;
        InitNetPlayers();
    }
    // Sockets are shut down first, while the window they notify still exists. This runs after
    // every test, including one that has already shut them down.
    void TearDown() override
    {
        ShutdownSockets();
        FreeNetPlayers();
        DestroyWindow(window);
    }
};

TEST_F(UdpSocketEdge, SendsToItsOwnPortReadsAndAcknowledges)
{
    ASSERT_TRUE(StartSockets(window));
    EXPECT_NE(UdpSocket, UDP_SOCKET_CLOSED);
    EXPECT_EQ(SendSequence, 0);
    NetAddress nothing{};
    uint8_t buffer[UDP_DATAGRAM_BYTES];
    // Starts at 99 so that the 0 checked below must have been written by the call.
    uint32_t received = 99;
    EXPECT_EQ(SocketReceive(&nothing, buffer, sizeof buffer, &received), 0) << "nothing waiting";
    EXPECT_EQ(received, 0u);

    NetAddress self = PeerAddress(Loopback());
    uint8_t m[3];
    BuildSeqMessage(NET_START, m);
    // Set after the message was built, yet the datagram arrives with 0x1234: the sequence number
    // is put in by SocketSend, not by BuildSeqMessage.
    SendSequence = 0x1234;
    ASSERT_EQ(SocketSend(&self, m, 3, SEND_RELIABLE), 1);
    ASSERT_TRUE(WaitForNotification()) << "1224 reaches the window";
    EXPECT_EQ(lastNotified, window);
    NetAddress from{};
    ASSERT_EQ(SocketReceive(&from, buffer, sizeof buffer, &received), 1);
    EXPECT_EQ(received, 3u);
    EXPECT_EQ(from.address, Loopback());
    // The port in network byte order: 0x05 * 256 + 0x0D = 1293.
    EXPECT_EQ(from.port[0], 0x05);
    EXPECT_EQ(from.port[1], 0x0D);
    EXPECT_EQ(buffer[0], NET_START);
    EXPECT_EQ(NetMessageSeq(buffer), 0x1234);
    // A reliable send keeps a record until the acknowledgement comes in, so one is still waiting
    // here.
    EXPECT_EQ(ResendRecordCount(), 1u);

    // The set-up handler acknowledges it to its sender, which is us.
    StartReceived = 0;
    // Handling the start sends a three-byte NET_RESEND to the sender's address. It comes back to
    // this same socket, and handling it in turn removes the record.
    HandleSetupMessage(window, buffer, received, from.address);
    EXPECT_EQ(StartReceived, 1);
    ASSERT_TRUE(WaitForNotification());
    ASSERT_EQ(SocketReceive(&from, buffer, sizeof buffer, &received), 1);
    EXPECT_EQ(received, 3u);
    EXPECT_EQ(buffer[0], NET_RESEND);
    HandleSetupMessage(window, buffer, received, from.address);
    EXPECT_EQ(ResendRecordCount(), 0u) << "the acknowledgement cleared the record";

    // Twice mode: two identical datagrams.
    uint8_t twice[3];
    BuildBallControlMessage(77, twice);
    ASSERT_EQ(SocketSend(&self, twice, 3, SEND_TWICE), 1);
    ASSERT_TRUE(WaitForNotification());
    int got = 0;
    // The second copy may come a little later and need not bring a notification of its own, so the
    // socket is polled, for at most 50 * 10 ms = half a second.
    for (int i = 0; i < 50 && got < 2; ++i) {
        if (SocketReceive(&from, buffer, sizeof buffer, &received) == 1) {
            EXPECT_EQ(received, 3u);
            EXPECT_EQ(buffer[1], 77);
            ++got;
        } else {
            Sleep(10);
        }
    }
    EXPECT_EQ(got, 2);
}

TEST_F(UdpSocketEdge, NotificationsMoveToAnotherWindow)
{
    ASSERT_TRUE(StartSockets(window));
    HWND second = MakeWindow();
    // Message and event stay the same and only the window changes, so the next datagram must be
    // reported to the second one.
    ASSERT_EQ(SocketSetAsyncMessage(second, WM_NETMESSAGE, NET_FD_READ), 1);
    NetAddress self = PeerAddress(Loopback());
    uint8_t m[3];
    BuildBallControlMessage(5, m);
    ASSERT_EQ(SocketSend(&self, m, 3, SEND_PLAIN), 1);
    ASSERT_TRUE(WaitForNotification());
    EXPECT_EQ(lastNotified, second);
    DestroyWindow(second);
}

TEST_F(UdpSocketEdge, StartOnAHeldPortFailsClosedThenALaterStartWorks)
{
    WSADATA data;
    // The test opens a socket of its own before InitSockets has run, so it needs its own startup,
    // matched by the WSACleanup below.
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    SOCKET holder = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_NE(holder, INVALID_SOCKET);
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_port = htons(NET_PORT);
    // Holds the port on all local addresses, so the transport's bind must fail.
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    bool held = false;
    for (int i = 0; i < 40 && !held; ++i) {
        held = bind(holder, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
        if (!held) Sleep(250);
    }
    ASSERT_TRUE(held);

    // Calls InitSockets directly: failure is expected, and StartSockets would spend ten seconds
    // retrying.
    EXPECT_EQ(InitSockets(window, WM_NETMESSAGE, NET_FD_READ), 0);
    EXPECT_EQ(UdpSocket, UDP_SOCKET_CLOSED);
    EXPECT_EQ(ResendList, nullptr);
    NetAddress self = PeerAddress(Loopback());
    uint8_t m[3];
    BuildSeqMessage(NET_START, m);
    EXPECT_EQ(SocketSend(&self, m, 3, SEND_PLAIN), 0) << "a closed transport sends nothing";

    // The port must be released before the next start can bind it.
    closesocket(holder);
    WSACleanup();
    ASSERT_TRUE(StartSockets(window));
    EXPECT_NE(UdpSocket, UDP_SOCKET_CLOSED);
    EXPECT_NE(ResendList, nullptr);
    EXPECT_EQ(ShutdownSockets(), 1);
    EXPECT_EQ(UdpSocket, UDP_SOCKET_CLOSED);
    EXPECT_EQ(ResendList, nullptr);
}

}  // namespace
