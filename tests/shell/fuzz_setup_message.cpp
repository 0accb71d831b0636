// Fuzz target: any bytes as a datagram from one of three senders, to every
// reader and to the set-up handler of a host or a joiner with a roster of
// three. Byte 0 picks the sender and the role; the rest is the message.
#include <cstdio>
#include <cstdlib>

#include "shell/net_message.h"
#include "shell/net_roster.h"
#include "shell/program_links.h"
#include "shell/udp_transport.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/seeds.h"

namespace {

// Feeds arbitrary bytes to the message readers and then twice to the set-up handler, aborting when
// one of the checked rules is broken. The roster, resend list and duplicate tables are globals
// that outlive a call, so a run sets them up afresh before the message and frees them after the
// checks. The selector byte is split off first, which makes role, sender and dialog repeatable for
// a given input.
const uint32_t HOST = 0x0100000A, B = 0x0200000A, C = 0x0300000A;

int32_t Discard(const NetAddress*, const uint8_t*, uint32_t length)
{
    // Replies end here instead of on a network; an empty or oversized one counts as a failure.
    if (length == 0 || length > UDP_DATAGRAM_BYTES) abort();
    return 0;
}

void Readers(const uint8_t* b, uint32_t n)
{
    PeriodicMessage p1;
    PeriodicShipMessage p2;
    PeriodicBallMessage p3;
    CreateShipMessage cs;
    IdMessage id;
    JoystickMessage js;
    ScoreMessage sc;
    WordMessage w;
    BallControlMessage bc;
    PeriodicBonusMessage pb;
    CreateBulletMessage cb;
    ShotMessage sh;
    SeqMessage sq;
    DialogMessage dm;
    RemotePlayerAIMessage ai;
    RemotePlayerNoAIMessage noAi;
    DelayMessage dl;
    VoiceMessage v;
    ResendMessage r;
    int taken = ReadPeriodicMessage(b, n, &p1) + ReadPeriodicShipMessage(b, n, &p2) +
                ReadPeriodicBallMessage(b, n, &p3) + ReadCreateShipMessage(b, n, &cs) + ReadIdMessage(b, n, &id) +
                ReadJoystickMessage(b, n, &js) + ReadScoreMessage(b, n, &sc) + ReadWordMessage(b, n, &w) +
                ReadBallControlMessage(b, n, &bc) + ReadPeriodicBonusMessage(b, n, &pb) +
                ReadCreateBulletMessage(b, n, &cb) + ReadShotMessage(b, n, &sh) + ReadSeqMessage(b, n, &sq) +
                ReadDialogMessage(b, n, &dm) + ReadRemotePlayerAIMessage(b, n, &ai) +
                ReadRemotePlayerNoAIMessage(b, n, &noAi) + ReadDelayMessage(b, n, &dl) + ReadVoiceMessage(b, n, &v) +
                ReadResendMessage(b, n, &r);
    // At most one reader takes any bytes, and only bytes of a valid length.
    if (taken > 1 || (taken == 1 && !NetMessageLengthValid(b, n))) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 2 * UDP_DATAGRAM_BYTES) return 0;
    FuzzInput in(data + 1, size - 1);
    // Bit 0 is the role, bits 1 and 2 the sender, bit 3 the dialog. Example: 5 is binary 0101, a
    // host without a dialog hearing from C; 14 is 1110, a joiner with a dialog hearing from the
    // address outside the roster.
    uint8_t pick = data[0];
    UdpSendDatagram = Discard;
    UdpSocket = 5;
    StartResendList();
    ClearSetupDuplicateTables();
    InitNetPlayers();
    Hosting = pick & 1;
    JoinedAddress = Hosting ? 0 : HOST;
    AddNetworkPlayer(0);
    AddNetworkPlayer(Hosting ? B : HOST);
    AddNetworkPlayer(C);
    const uint32_t senders[] = {HOST, B, C, 0x0900000A};
    uint32_t sender = senders[(pick >> 1) & 3];
    Readers(in.bytes.get(), in.size);
    // Address 1 is no real object, so code that read through the handle would crash the run.
    void* dialog = (pick & 8) ? reinterpret_cast<void*>(1) : nullptr;
    HandleSetupMessage(dialog, in.bytes.get(), in.size, sender);
    HandleSetupMessage(dialog, in.bytes.get(), in.size, sender);  // its resend
    if (NetPlayerCount > NET_PLAYER_SLOTS) abort();
    for (const NetPlayer& s : NetPlayers) {
        if (s.kind > NET_SLOT_LOCAL || s.recordFlags > RECORD_COMPLETE) abort();
        if (s.record && (s.record->description || s.record->descLength)) abort();
        // A zero last byte proves that a name copied from a message still ends inside its array.
        if (s.name[NET_NAME_BYTES - 1] || s.fileName[NET_NAME_BYTES - 1]) abort();
    }
    HandleSocketResends();
    FreeNetPlayers();
    FreeResendList();
    UdpSocket = UDP_SOCKET_CLOSED;
    return 0;
}
