// The game's own UDP transport: one socket on port 1293, sends to one peer
// at a time, sequence numbers and resend records for reliable messages,
// acknowledgements. The numbering and the records are portable and reach
// the socket through one seam (UdpSendDatagram); the socket itself lives in
// the Windows edge module udp_socket_win32.cpp.
#ifndef SHELL_UDP_TRANSPORT_H
#define SHELL_UDP_TRANSPORT_H

#include <cstdint>

#include "engine/list.h"

enum {
    NET_PORT = 1293,
    NET_AF_INET = 2,
    WM_NETMESSAGE = 1224,        // WM_USER + 200: the socket's read notification
    NET_FD_READ = 1,
    UDP_DATAGRAM_BYTES = 512,    // largest datagram sent or read
    RESEND_INTERVAL_MS = 2000,
    RESEND_LIMIT = 30,           // resends before a record is given up (a minute)
    WOULDBLOCK_RETRIES = 64,     // sends tried again while the socket would block
};

// Windows Sockets error codes the transport tells apart.
enum : int32_t {
    NET_WSAEWOULDBLOCK = 10035,
    NET_WSANOTINITIALISED = 10093,
};

// An IPv4 socket address as the socket calls take it: family, port in
// network order (bytes 0x05 0x0D for 1293), address in network order.
struct NetAddress {
    uint16_t family;
    uint8_t port[2];
    uint32_t address;
    uint8_t zero[8];
};
static_assert(sizeof(NetAddress) == 16, "a socket address is 16 bytes");

// {AF_INET, 1293, address}.
NetAddress PeerAddress(uint32_t address);

// The socket; UDP_SOCKET_CLOSED (INVALID_SOCKET) while closed, which tells
// the rest of the program that DirectPlay carries the game.
extern uint32_t UdpSocket;
const uint32_t UDP_SOCKET_CLOSED = 0xFFFFFFFFu;

extern uint16_t SendSequence;  // the next sequence number; 0 after the start
extern GenericList* ResendList;  // ResendRecords, newest at the head

struct ResendRecord {
    uint32_t due;  // match clock (ms) of the next resend
    uint32_t length;
    NetAddress peer;
    uint8_t message[UDP_DATAGRAM_BYTES];
    uint32_t resends;  // resends made so far
};
static_assert(sizeof(ResendRecord) == 540, "536 bytes of record and the resend count");

// What the transport did since its start, for the sandbox and the tests.
struct UdpCounters {
    uint32_t reliableSent;  // records made
    uint32_t acknowledged;  // records cleared by an acknowledgement
    uint32_t resent;
    uint32_t givenUp;
    uint32_t refused;  // sends refused for their length
};
extern UdpCounters UdpStats;

// Sends one datagram: 0 when it went out, else the Windows Sockets error.
// The socket edge installs its sender when the socket opens; tests install
// their own.
typedef int32_t (*DatagramSender)(const NetAddress* peer, const uint8_t* bytes, uint32_t length);
extern DatagramSender UdpSendDatagram;
// The sender while no socket is open: every send fails with
// NET_WSANOTINITIALISED.
int32_t NoDatagramSocket(const NetAddress* peer, const uint8_t* bytes, uint32_t length);

// The portable half of the start and the shutdown: a new empty resend list,
// the counter at 0 (0 when out of memory); every record freed.
int StartResendList();
void FreeResendList();

// mode: a SendMode. Reliable modes stamp the next number into bytes 1-2 of
// message and keep a copy for resending. Refuses a length of 0 or above
// 512; a send that would block is tried again up to WOULDBLOCK_RETRIES
// times. 1 when sent.
int SocketSend(const NetAddress* peer, uint8_t* message, uint32_t length, uint32_t mode);
// Resends every record that is due (now at or past its due time, with wrap)
// and gives up a record after RESEND_LIMIT resends ("Resend given up").
void HandleSocketResends();
// Drops the records of number seq that were sent to sender (an address).
void ClearSocketResnd(uint32_t sender, uint16_t seq);
// Drops every record sent to address; returns how many.
uint32_t DropSocketResends(uint32_t address);
uint32_t ResendRecordCount();

// A fixed text for a Windows Sockets error code.
const char* SocketErrorText(int32_t code);

// The Windows Sockets error of the last InitSockets that failed (0 after
// one that worked), for the box that tells the player.
extern int32_t SocketStartError;

// The socket edge (Windows tree only). window: the HWND that gets message
// for events (FD_READ).
int InitSockets(void* window, uint32_t message, uint32_t events);
int ShutdownSockets();
int SocketSetAsyncMessage(void* window, uint32_t message, uint32_t events);
// Bytes waiting, or -1 on error.
int32_t SocketCheckReceive();
// 1 when one datagram was read into buffer (at most size bytes), with its
// sender in from and its length in received; else 0.
int SocketReceive(NetAddress* from, uint8_t* buffer, uint32_t size, uint32_t* received);

#endif
