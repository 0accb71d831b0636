// zxipdtrace: two transport sessions in one process on 127.0.0.1, a game of
// two players set up by hand, both default connections of each player
// negotiated, then an extra stream connection each way (as a host asks for
// one; its set-up travels over the default stream and its events reach the
// host as notices), then stream records of several sizes and a datagram
// sent each way. Prints every notice, every connection state change and every record
// received, with the local tick, so that the handshakes can be watched.
//
//   zxipdtrace [seconds]    (default 20: the limit before giving up)
// Exits 0 when everything arrived, 1 otherwise.
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ipdrive/cgame.h"
#include "ipdrive/cqueue.h"
#include "ipdrive/ctcpconn.h"
#include "ipdrive/ctcpipse.h"
#include "ipdrive/ctcpippl.h"

namespace {

constexpr int16_t kDataClass = 2;

// The index is the bit number in a connection's state bits, so the order must match the bit layout
// that getStateBits returns.
const char* const kStateNames[16] = {
    "Busy", "InputtingMsg", "InputtingLocalFragMsg", "InputtingRemoteFragMsg", "InputtingHeader",
    "FlushingToEom", "WaitingForInitialConnection", "WaitingForConnectionReply", "PleaseSendHLAck",
    "WaitingHLAck", "WaitingForCID", "HLConnEstSuccess", "HLConnEstFailure", "JustBecameStale",
    "Initting", "Stale"};

// Joins the names of all set bits, lowest first: 0x8001 gives "Busy|Stale". No set bit at all
// reads as "up".
std::string stateText(int32_t bits)
{
    if (bits == 0) return "up";
    std::string s;
    for (int i = 0; i < 16; ++i) {
        if ((bits & (1 << i)) == 0) continue;
        if (!s.empty()) s += '|';
        s += kStateNames[i];
    }
    return s;
}

const char* noticeName(int16_t type)
{
    switch (type) {
    case kConnectionEstablished: return "connectionEstablished";
    case kConnectionFailed: return "connectionFailed";
    case kConnectionClosed: return "connectionClosed";
    case kConnectionStale: return "connectionStale";
    case kDropPlayer: return "dropPlayer";
    case kHLAddPlayer: return "HLAddPlayer";
    case kJoinedGame: return "joinedGame";
    case kJoinFailed: return "joinFailed";
    case kGameLost: return "gameLost";
    default: return "notice";
    }
}

// A session whose game the trace sets up by hand (the join comes later).
struct Side : CTcpIpSession {
    const char* name = "";
    // Set by makeGame. The methods that open connections, report or send all go through it, so
    // makeGame must run first.
    CTcpIpPlayer* remote = nullptr;
    CNetQueue* data = nullptr;
    // The state bits last printed for each connection, which let report stay silent until they
    // change.
    std::map<CConnection*, int32_t> lastState;
    int received = 0;

    void makeGame(int32_t localPid, int32_t remotePid, uint16_t remotePort)
    {
        // Each side gets its own game holding both players, with the two player ids swapped
        // between the sides. Both addresses are loopback, so only the UDP ports tell the sessions
        // apart. The ports are passed on in network order, as getUdpPort gives them.
        CGame* game = new CGame(this);
        CTcpIpPlayer* local = new CTcpIpPlayer;
        local->setPID(localPid);
        local->setPlayerName(name);
        const ab own{htonl(INADDR_LOOPBACK), getUdpPort()};
        local->setAddr(reinterpret_cast<const char*>(&own));
        local->setNetGame(game);
        game->setLocalPlayer(local);
        remote = new CTcpIpPlayer;
        remote->setPID(remotePid);
        const ab peer{htonl(INADDR_LOOPBACK), remotePort};
        remote->setAddr(reinterpret_cast<const char*>(&peer));
        game->addPlayer(remote);
        netGame = game;
    }

    CConnection* extra = nullptr;
    int notices = 0;

    // Opens a further stream to the remote player without making it a default. Success here only
    // means the request was accepted; main polls isConnectionUp on extra to learn when it is
    // usable.
    bool makeExtra()
    {
        connectionInit init;
        std::memset(&init, 0, sizeof(init));
        init.lossless.connectionType = kLosslessType;
        init.lossless.toWho = remote;
        const int16_t r = remote->newConnection(init, &extra);
        if (r != 0) std::printf("%s: extra newConnection failed: %d\n", name, r);
        return r == 0;
    }

    bool makeDefault(int16_t type)
    {
        connectionInit init;
        // Zeroing the whole structure first gives every field not set below a defined value.
        std::memset(&init, 0, sizeof(init));
        init.lossless.connectionType = type;
        init.lossless.toWho = remote;
        init.lossless.readBufSize = 32768;
        CConnection* c = nullptr;
        const int16_t r = remote->newConnection(init, &c);
        if (r != 0) {
            std::printf("%s: newConnection of type %d failed: %d\n", name, type, r);
            return false;
        }
        c->setSticky(1);
        // Registering the connection as a default is what lets up() and sendAll() find it again
        // through the remote player.
        if (type == kLossyType) remote->setDefaultLossy(c);
        else remote->setDefaultLossless(c);
        return true;
    }

    // The null checks matter because a default may not be registered yet; both the datagram and
    // the stream connection must be up.
    bool up() const
    {
        return remote->getDefaultLossy() && remote->getDefaultLossy()->isConnectionUp() &&
               remote->getDefaultLossless() && remote->getDefaultLossless()->isConnectionUp();
    }

    // Prints what changed since the last call and empties both queues, counting notices and data
    // records for main's end conditions. It has to be called repeatedly, as it never waits for
    // anything.
    void report(uint32_t tick)
    {
        for (CConnection* c = remote->getConnectHead(); c != nullptr; c = c->tail) {
            const int32_t bits = c->getStateBits();
            // A connection seen for the first time has no entry and is printed whatever its state,
            // so its starting state shows up in the trace.
            auto it = lastState.find(c);
            if (it != lastState.end() && it->second == bits) continue;
            lastState[c] = bits;
            std::printf("%6u %s  connection %d %-8s -> %s\n", tick, name, c->getCID(),
                        c->getConnectionType() == kLosslessType ? "lossless" : "lossy",
                        stateText(bits).c_str());
        }
        std::vector<char> buf(kRecordHeadSize + kMaxStreamRecord);
        // Class 1 carries the session's notices and kDataClass the test records. A class whose
        // queue cannot be fetched is skipped.
        for (int16_t cls : {int16_t(1), kDataClass}) {
            CNetQueue* q = nullptr;
            if (getQueue(&q, cls) != 0) continue;
            int32_t room = kMaxStreamRecord;
            while (q->getMsg(buf.data(), &room) == 0) {
                const pseudoMessage* head = reinterpret_cast<const pseudoMessage*>(buf.data());
                const int16_t type = head->header.netMsg.classType;
                const int32_t size = head->header.userMessage.messageSize;
                if (cls == 1) {
                    ++notices;
                    std::printf("%6u %s  notice %d %s, pid %d cid %d\n", tick, name, type, noticeName(type),
                                static_cast<int>(head->header.netMsg.PID),
                                static_cast<int>(head->header.netMsg.CID));
                } else {
                    ++received;
                    bool intact = true;
                    // Recomputes the pattern that sendAll wrote. It depends on both position and
                    // length, so shifted bytes or a wrong length show up: a 100-byte record starts
                    // 100, 113, 126.
                    for (int32_t i = 0; i < size; ++i)
                        if (buf[static_cast<size_t>(kRecordHeadSize + i)] != static_cast<char>(i * 13 + size))
                            intact = false;
                    std::printf("%6u %s  record class %d, %d bytes over the %s from pid %d, sent at %u%s\n",
                                tick, name, type, static_cast<int>(size),
                                head->localMsg.sendType ? "stream" : "datagram",
                                static_cast<int>(head->header.netMsg.PID),
                                static_cast<unsigned>(head->header.netMsg.sentTimeStamp),
                                intact ? "" : ", DAMAGED");
                    // The large negative value stays below zero even if more good records follow
                    // in this pass, so main sees the damage and stops.
                    if (!intact) received = -1000;
                }
                // getMsg takes room by address, so the full size is restored before the next call.
                room = kMaxStreamRecord;
            }
        }
    }

    // Records of several sizes over the stream and one datagram.
    int sendAll(uint32_t tick)
    {
        // The sizes run from an empty record to the largest one, whose data plus the message
        // header comes to kMaxStreamRecord.
        const int32_t sizes[] = {0, 100, 512, 3000, 20000, kMaxStreamRecord - kHeaderSize};
        std::vector<char> buf(kRecordHeadSize + kMaxStreamRecord);
        message* msg = reinterpret_cast<message*>(buf.data());
        int sent = 0;
        for (int32_t size : sizes) {
            msg->header.netMsg.classType = kDataClass;
            msg->header.userMessage.messageSize = size;
            for (int32_t i = 0; i < size; ++i) messageData(msg)[i] = static_cast<char>(i * 13 + size);
            // Only accepted sends are counted. When all go through the result is 7: six stream
            // records and one datagram.
            const int16_t r = remote->getDefaultLossless()->sendMsg(msg, 0);
            std::printf("%6u %s  sends %d bytes over the stream: %d\n", tick, name, static_cast<int>(size), r);
            if (r == 0) ++sent;
        }
        msg->header.userMessage.messageSize = 200;
        for (int32_t i = 0; i < 200; ++i) messageData(msg)[i] = static_cast<char>(i * 13 + 200);
        const int16_t r = remote->getDefaultLossy()->sendMsg(msg, 0);
        std::printf("%6u %s  sends 200 bytes as a datagram: %d\n", tick, name, r);
        if (r == 0) ++sent;
        return sent;
    }
};

void dispatch()
{
    // The cap of 1000 messages keeps a steady flow of window messages from holding up the main
    // loop.
    MSG msg;
    for (int i = 0; i < 1000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessageA(&msg);
}

} // namespace

int main(int argc, char** argv)
{
    // Without buffering, each line is out at once and in order, even if the run hangs or is
    // stopped halfway.
    setvbuf(stdout, nullptr, _IONBF, 0);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    Side a, b;
    a.name = "A";
    b.name = "B";
    for (Side* s : {&a, &b}) {
        s->setInternetParam("127.0.0.1", nullptr, 0);
        const int16_t r = s->openGS(GetModuleHandleA(nullptr));
        if (r != 0) {
            std::printf("%s: openGS failed: %d\n", s->name, r);
            return 1;
        }
        // The data queue has to exist before records of this class arrive, since report reads them
        // from there.
        s->newQueue(kDataClass, 200000, nullptr, &s->data);
    }
    std::printf("A on UDP port %u, B on UDP port %u\n", ntohs(a.getUdpPort()), ntohs(b.getUdpPort()));
    // Each game needs the other side's UDP port, so both sessions are opened in the loop above
    // before either game is made.
    a.makeGame(0, 1, b.getUdpPort());
    b.makeGame(1, 0, a.getUdpPort());
    std::printf("  tick side\n");
    for (Side* s : {&a, &b})
        if (!s->makeDefault(CSession::kLossyType) || !s->makeDefault(CSession::kLosslessType)) return 1;

    // A first report before any pumping shows the state the new connections start in.
    for (Side* s : {&a, &b}) s->report(s->getLocalTicks());

    const DWORD start = GetTickCount();
    // Holds -1 until the records have been sent, then the number each side should receive. The
    // test below uses the sign to send just once.
    int expected = -1;
    bool extras = false;
    bool ok = false;
    while (GetTickCount() - start < static_cast<DWORD>(seconds) * 1000u) {
        for (Side* s : {&a, &b}) {
            // Both sessions live on this one thread, so each must be pumped in turn: a handshake
            // step sent by one side moves on only when the other side runs. A nonzero result is
            // printed but does not end the run.
            const int16_t r = s->primeNet();
            if (r != 0) std::printf("%6u %s  pump: %d\n", s->getLocalTicks(), s->name, r);
        }
        dispatch();
        for (Side* s : {&a, &b}) s->report(s->getLocalTicks());
        if (!extras && a.up() && b.up()) {
            std::printf("%6u    both default connections of both players are up\n", a.getLocalTicks());
            if (!a.makeExtra() || !b.makeExtra()) break;
            extras = true;
        }
        // extras is tested before the extra pointers are used, because they stay null until
        // makeExtra has run. Each side must also have seen at least one notice, so a missing
        // notice keeps the records from being sent and the run ends at the time limit.
        if (expected < 0 && extras && a.extra->isConnectionUp() && b.extra->isConnectionUp() &&
            a.notices > 0 && b.notices > 0) {
            std::printf("%6u    the extra connections are up\n", a.getLocalTicks());
            expected = a.sendAll(a.getLocalTicks());
            const int back = b.sendAll(b.getLocalTicks());
            // If one side had fewer sends accepted than the other, a single expected count could
            // not hold for both, so the run fails here.
            if (back != expected) break;
        }
        // Requiring more than zero keeps a run in which no send was accepted from passing as a
        // success.
        if (expected > 0 && a.received == expected && b.received == expected) {
            ok = true;
            break;
        }
        // A negative count marks a damaged record, so waiting for the rest is pointless.
        if (a.received < 0 || b.received < 0) break;
        Sleep(2);
    }
    if (ok) std::printf("%6u    all %d records arrived on each side\n", a.getLocalTicks(), expected);
    else std::printf("gave up: A received %d, B received %d of %d\n", a.received, b.received, expected);
    // Both games are left before either session is closed. This also runs after a failed or
    // timed-out trace, since the loop's breaks all lead here.
    a.quitGame();
    b.quitGame();
    a.closeGS();
    b.closeGS();
    return ok ? 0 : 1;
}
