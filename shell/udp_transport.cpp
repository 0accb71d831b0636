/*
 * Numbers reliable messages, keeps a copy of each and sends it again until it is acknowledged,
 * dropped or given up. SocketSend stamps the number and stores the record before the first send;
 * HandleSocketResends, called repeatedly, works through the due records, and ClearSocketResnd
 * removes those that a peer confirms. All of them share ResendList, which exists only between
 * StartResendList and FreeResendList, and all sends pass through the UdpSendDatagram pointer.
 * Unreliable messages leave no record, so they need no list.
 */
#include "shell/udp_transport.h"

#include <cstdlib>
#include <cstring>

#include "engine/log.h"
#include "match/session.h"
#include "shell/net_message.h"

uint32_t UdpSocket = UDP_SOCKET_CLOSED;
// One counter serves all peers; after 65535 it wraps to 0.
uint16_t SendSequence = 0;
int32_t SocketStartError = 0;
GenericList* ResendList = nullptr;
UdpCounters UdpStats = {};

// The error differs from NET_WSAEWOULDBLOCK, so SendOnce fails at once and does not retry.
int32_t NoDatagramSocket(const NetAddress*, const uint8_t*, uint32_t) { return NET_WSANOTINITIALISED; }

namespace {

// True when the clock has reached time, across the 32-bit wrap.
bool Reached(uint32_t now, uint32_t time) { return int32_t(now - time) >= 0; }

// One datagram, tried again while the socket would block; 1 when sent.
int SendOnce(const NetAddress* peer, const uint8_t* bytes, uint32_t length)
{
    int32_t error = UdpSendDatagram(peer, bytes, length);
    // The retries follow each other without a pause, making at most 65 attempts with the first
    // one. Any other error ends the loop immediately.
    for (int tries = 0; error == NET_WSAEWOULDBLOCK && tries < WOULDBLOCK_RETRIES; ++tries)
        error = UdpSendDatagram(peer, bytes, length);
    if (error == 0) return 1;
    LogMessage("Error in sendto %s\n", SocketErrorText(error));
    return 0;
}

void DeleteRecord(ListNode* node)
{
    // The list's cursor may rest on this node; it is moved to the sentinel so that it does not
    // point to freed memory.
    if (ResendList->cursor == node) ResendList->cursor = ResendList->sentinel;
    ListDeleteNode(node);  // the record and its node
    ResendList->count -= 1;
}
}  // namespace

// Starts with a real function, so a send before InitSockets returns an error and does not call
// through a null pointer.
DatagramSender UdpSendDatagram = NoDatagramSocket;

NetAddress PeerAddress(uint32_t address)
{
    NetAddress a{};
    a.family = NET_AF_INET;
    // 1293 is 0x050D, so the high byte 5 goes first and the low byte 13 second, whatever the
    // machine's byte order. The address is copied unchanged and must already be in network order.
    a.port[0] = NET_PORT >> 8;
    a.port[1] = NET_PORT & 0xFF;
    a.address = address;
    return a;
}

int StartResendList()
{
    // Records of an earlier session carry old numbers and must not mix with a count that begins
    // again at 0.
    FreeResendList();
    ResendList = CreateList();
    SendSequence = 0;
    UdpStats = UdpCounters{};
    return ResendList != nullptr;
}

void FreeResendList()
{
    // Without a list there is nothing to do, so a start, a failed start and a shutdown can all
    // call this in any order.
    if (!ResendList) return;
    ListClearAndFree(ResendList);
    ListDestroy(ResendList);
    ResendList = nullptr;
}

int SocketSend(const NetAddress* peer, uint8_t* message, uint32_t length, uint32_t mode)
{
    // Refused before a number is taken, so a bad length leaves no gap in the sequence. The upper
    // limit also keeps the copy within the record's message array.
    if (!peer || !message || length == 0 || length > UDP_DATAGRAM_BYTES) {
        LogMessage("SocketSend refused length %u\n", unsigned(length));
        UdpStats.refused += 1;
        return 0;
    }
    if (SendModeReliable(mode)) {
        // The number is written to bytes 1 and 2, so the message needs at least 3 bytes.
        if (length < 3) {
            LogMessage("SocketSend refused length %u\n", unsigned(length));
            UdpStats.refused += 1;
            return 0;
        }
        uint16_t seq = SendSequence++;
        StampNetMessageSeq(message, seq);
        LogLevelMessage(1, "SocketSend to %x %d %d\n", unsigned(peer->address), message[0], seq);
        ResendRecord* record = static_cast<ResendRecord*>(calloc(1, sizeof(ResendRecord)));
        // A nonzero result from ListAddHead means the record was not linked and still belongs to
        // this function, which frees it. The number taken above stays used.
        if (!record || !ResendList || ListAddHead(ResendList, record) != 0) {
            free(record);
            LogMessage("SocketSend could not keep a resend copy\n");
            return 0;
        }
        // The record is complete before the first send. If that send fails, SocketSend returns 0,
        // yet HandleSocketResends still tries the message again after 2000 ms.
        record->due = MatchClock() + RESEND_INTERVAL_MS;
        record->length = length;
        record->peer = *peer;
        // Copied after stamping, so each resend carries the same number that the acknowledgement
        // will name.
        std::memcpy(record->message, message, length);
        UdpStats.reliableSent += 1;
    } else {
        LogLevelMessage(1, "SocketSend to %x %d\n", unsigned(peer->address), message[0]);
    }
    if (!SendOnce(peer, message, length)) return 0;
    if (SendModeTwice(mode)) {
        LogLevelMessage(1, "SendTwice\n");
        if (!SendOnce(peer, message, length)) return 0;
    }
    return 1;
}

void HandleSocketResends()
{
    if (!ResendList) return;
    uint32_t now = MatchClock();
    LogLevelMessage(1, "HandleSocketResends\n");
    ListNode* end = ResendList->sentinel;
    for (ListNode* node = end->next; node != end;) {
        // Taken before the record is handled, because DeleteRecord frees the node.
        ListNode* next = node->next;
        ResendRecord* r = static_cast<ResendRecord*>(node->data);
        // The signed difference survives the clock's wrap: with now 0xFFFFFFF0 and due 0x00000010
        // it is -32, so the record waits.
        if (Reached(now, r->due)) {
            // Tested before sending: after the thirtieth resend the record waits one more interval
            // for its acknowledgement, then goes.
            if (r->resends >= RESEND_LIMIT) {
                LogMessage("Resend given up %d %d\n", r->message[0], NetMessageSeq(r->message));
                UdpStats.givenUp += 1;
                DeleteRecord(node);
            } else {
                LogLevelMessage(2, "Resend %d %d\n", r->message[0], NetMessageSeq(r->message));
                // The result is not used: a failed attempt counts as a resend too, so an
                // unreachable peer cannot hold a record forever.
                SendOnce(&r->peer, r->message, r->length);
                // Counted from now and not from the old due time, so a late pass does not cause a
                // burst of resends.
                r->due = now + RESEND_INTERVAL_MS;
                r->resends += 1;
                UdpStats.resent += 1;
            }
        }
        node = next;
    }
}

void ClearSocketResnd(uint32_t sender, uint16_t seq)
{
    LogLevelMessage(1, "ClearSocketResnd %d\n", seq);
    if (!ResendList) return;
    ListNode* end = ResendList->sentinel;
    for (ListNode* node = end->next; node != end;) {
        ListNode* next = node->next;
        ResendRecord* r = static_cast<ResendRecord*>(node->data);
        // The address must match as well, so one peer cannot clear another's record. A repeated
        // acknowledgement finds nothing and changes no counter.
        if (r->peer.address == sender && NetMessageSeq(r->message) == seq) {
            LogLevelMessage(2, "SocketResend Cleared\n");
            UdpStats.acknowledged += 1;
            DeleteRecord(node);
        }
        node = next;
    }
}

uint32_t DropSocketResends(uint32_t address)
{
    uint32_t dropped = 0;
    if (!ResendList) return 0;
    ListNode* end = ResendList->sentinel;
    for (ListNode* node = end->next; node != end;) {
        ListNode* next = node->next;
        if (static_cast<ResendRecord*>(node->data)->peer.address == address) {
            // Counted only in the return value; UdpStats does not record these as acknowledged or
            // given up.
            DeleteRecord(node);
            dropped += 1;
        }
        node = next;
    }
    return dropped;
}

uint32_t ResendRecordCount() { return ResendList ? ResendList->count : 0; }

const char* SocketErrorText(int32_t code)
{
    // The text depends on the code alone, not on the failing call: 10035 speaks of recvfrom even
    // when a send would block.
    switch (code) {
    case 10004: return "The (blocking) call was canceled using WSACancelBlockingCall.";
    case 10014: return "The namelen argument is too small (less than the size of a struct sockaddr).";
    case 10022: return "The socket is already bound to an address.";
    case 10035: return "The socket is marked as nonblocking and the recvfrom operation would block.";
    case 10036: return "A blocking Windows Sockets call is in progress.";
    case 10038: return "The descriptor is not a socket.";
    case 10040: return "The datagram was too large to fit into the specified buffer and was truncated.";
    case 10045: return "MSG_OOB was specified, but the socket is not of type SOCK_STREAM.";
    case 10047: return "The specified address family is not supported by this protocol.";
    case 10048:
        return "The specified address is already in use. (See the SO_REUSEADDR socket option under setsockopt.)";
    case 10050: return "The Windows Sockets implementation has detected that the network subsystem has failed.";
    case 10053: return "The virtual circuit was aborted due to timeout or other failure.";
    case 10054: return "The virtual circuit was reset by the remote side.";
    case 10055: return "Not enough buffers available, too many connections.";
    case 10057: return "The socket is not connected (SOCK_STREAM only).";
    case 10058:
        return "The socket has been shut down; it is not possible to recvfrom on a socket after shutdown has "
               "been invoked with how set to 0 or 2.";
    case 10093: return "A successful WSAStartup must occur before using this function.";
    default: return "Unrecognized error code";
    }
}
