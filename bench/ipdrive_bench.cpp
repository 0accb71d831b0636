// zxbench_ipdrive: the transport library between two processes on
// 127.0.0.1, through its exports, in server mode with the stand-in game
// server, beside raw Windows Sockets between the same two processes in the
// same run. Prints the median and 99th-percentile round trip of 64-byte
// messages (lossy and lossless, library and raw), the lossless throughput of
// 4000-byte messages (raw TCP read 512 bytes per call), and how many of 1000
// datagrams sent at pump pace arrive. The second process is this program
// with --echo; the server is started from the path given with --server.
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ipdrive/netwrap.h"

namespace {

// echo() binds these two ports and measure() sends to them, so both processes must be built with
// the same numbers.
constexpr u_short kRawUdpPort = 5102;
constexpr u_short kRawTcpPort = 5103;
// Both processes must agree on these numbers, and openSession makes one queue for each. Class 1 is
// left out because measure() reads the join notice from it.
constexpr short kClassLossless = 2, kClassLossy = 3, kClassBulk = 5, kClassCount = 6, kClassBye = 4;

// One message as the library calls take it: the head with its payload behind it, passed by cast to
// message*. The largest payload used here is 4000 bytes, which fits in data.
struct Record {
    pseudoMessage head;
    char data[4096];
};

// Milliseconds with fractions from the performance counter. The frequency is read once, on the
// first call. At 10,000,000 counts a second, a step of 25,000 counts is 2.5 ms.
double nowMs()
{
    static LARGE_INTEGER freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return 1000.0 * static_cast<double>(c.QuadPart) / static_cast<double>(freq.QuadPart);
}

void dispatch()
{
    MSG msg;
    // PeekMessageA returns at once on an empty queue, so this never blocks a timed loop. PM_REMOVE
    // takes each message off; without it the same one would come back again and again.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// 127.0.0.1 at that port.
sockaddr_in loopback(u_short port)
{
    sockaddr_in a;
    std::memset(&a, 0, sizeof(a));
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

// The one session of this process, set by openSession and used by pump, take and firstPlayer.
// echo() and measure() close and delete it at their end.
CSession* gSession = nullptr;

// One turn for window messages, then one for the library. The loops that wait for a library
// message call this on every pass.
void pump()
{
    dispatch();
    wprimeNet(gSession);
}

// Takes one message of the class; false when none waits.
bool take(short cls, Record* r)
{
    // The count is asked first, so an empty queue gives false without a read. The room is passed
    // by address and therefore set afresh for each call.
    if (wgetNumMsg(gSession, cls) <= 0) return false;
    long room = sizeof(r->data);
    return wgetMsg(gSession, reinterpret_cast<message*>(r), cls, &room) == 0;
}

CPlayer* firstPlayer()
{
    // Starts as null so that a call that fills in nothing is seen as "no player"; both users of
    // the result test for that.
    CPlayer* p = nullptr;
    long index = 0;
    wgetPlayer(gSession, &p, 3, &index);
    return p;
}

// Builds the message in a local Record and passes on the library's result; the bulk loop counts 0
// as sent. The size must not exceed the 4096 bytes of data. Size 0 sends a head alone, as the
// count request does.
int16_t sendTo(CPlayer* p, short cls, const char* data, long size, short lossless)
{
    Record r;
    std::memset(&r.head, 0, sizeof(r.head));
    r.head.header.netMsg.classType = cls;
    r.head.header.userMessage.messageSize = size;
    if (size > 0) std::memcpy(r.data, data, static_cast<size_t>(size));
    return wsimpleSendMsg(p, reinterpret_cast<message*>(&r), 0, lossless);
}

// Sets up the session and its queues, then either creates and advertises a game (the echoing peer)
// or finds one and joins it (the measuring side). The queues come before the game, so that each
// class has its place before messages can arrive.
bool openSession(const char* name, bool create)
{
    gSession = wnewCSession();
    if (gSession == nullptr || wsetInternetParam(gSession, "127.0.0.1", nullptr, 0) != 0) return false;
    if (wopenGS(gSession, GetModuleHandleA(nullptr)) != 0) return false;
    wnewQueue(gSession, kClassLossless, 65536, nullptr, nullptr);
    wnewQueue(gSession, kClassLossy, 65536, nullptr, nullptr);
    // Room for the whole bulk run: a stream record that finds its queue full is lost.
    wnewQueue(gSession, kClassBulk, 4 << 20, nullptr, nullptr);
    wnewQueue(gSession, kClassCount, 4096, nullptr, nullptr);
    wnewQueue(gSession, kClassBye, 4096, nullptr, nullptr);
    wsetGameType(gSession, "zxbench");
    if (create) return wnewGame(gSession, nullptr, nullptr, nullptr, name, nullptr) == 0 && wadvertiseGame(gSession) == 0;
    CPlayer* list = nullptr;
    // Up to 20 listings with 250 ms after each empty one, about five seconds of waiting, since the
    // peer may not have advertised its game yet.
    for (int tries = 0; tries < 20 && list == nullptr; ++tries) {
        wlistGames(gSession, &list);
        if (list == nullptr) Sleep(250);
    }
    if (list == nullptr) return false;
    const int16_t r = wnewGame(gSession, nullptr, nullptr, list, name, nullptr);
    // Freed only after wnewGame, which is given the list to join from.
    wdeleteGameList(list);
    return r == 0;
}

// ---- The echoing peer ----

int echo()
{
    WSADATA wsa;
    WSAStartup(MAKEWORD(1, 1), &wsa);
    SOCKET udp = socket(AF_INET, SOCK_DGRAM, 0);
    SOCKET listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in in = loopback(kRawUdpPort);
    bind(udp, reinterpret_cast<sockaddr*>(&in), sizeof(in));
    in.sin_port = htons(kRawTcpPort);
    bind(listener, reinterpret_cast<sockaddr*>(&in), sizeof(in));
    listen(listener, 1);
    // Neither raw socket may block: with nothing waiting, recvfrom and accept must return at once
    // so that the loop gets back to pumping the library.
    u_long on = 1;
    ioctlsocket(udp, FIONBIO, &on);
    ioctlsocket(listener, FIONBIO, &on);
    if (!openSession("echo", true)) return 3;
    SOCKET tcp = INVALID_SOCKET, bulkConn = INVALID_SOCKET;
    long bulkBytes = 0, lossyCount = 0, rawBulk = 0;
    char buf[4096];
    Record r;
    // Ends the peer by itself after 240 seconds if no goodbye arrives.
    const double until = nowMs() + 240000;
    while (nowMs() < until) {
        pump();
        CPlayer* peer = firstPlayer();
        while (take(kClassLossless, &r) && peer) sendTo(peer, kClassLossless, r.data, r.head.header.userMessage.messageSize, 1);
        while (take(kClassLossy, &r)) {
            // The size tells the two lossy tests apart: 64-byte pings are echoed, while the
            // 100-byte datagrams of the delivery test are only counted.
            if (r.head.header.userMessage.messageSize == 64 && peer) sendTo(peer, kClassLossy, r.data, 64, 0);
            else ++lossyCount;
        }
        while (take(kClassBulk, &r)) bulkBytes += r.head.header.userMessage.messageSize;
        while (take(kClassCount, &r) && peer) {
            // Asked for the counts: bulk bytes, lossy datagrams.
            const long counts[2] = {bulkBytes, lossyCount};
            sendTo(peer, kClassCount, reinterpret_cast<const char*>(counts), sizeof(counts), 1);
            // Cleared after each answer, so a count covers only what came since the last request:
            // a full bulk window gives 250 * 4000 = 1,000,000 bytes.
            bulkBytes = lossyCount = 0;
        }
        if (take(kClassBye, &r)) break;
        sockaddr_in from;
        int fromLen = sizeof(from);
        int got;
        while ((got = recvfrom(udp, buf, sizeof(buf), 0, reinterpret_cast<sockaddr*>(&from), &fromLen)) > 0)
            sendto(udp, buf, got, 0, reinterpret_cast<sockaddr*>(&from), fromLen);
        // The first stream echoes 64-byte pings; the second is bulk, read
        // 512 bytes per call and counted until its sender shuts it, when
        // the count answers.
        SOCKET incoming = accept(listener, nullptr, nullptr);
        if (incoming != INVALID_SOCKET) {
            ioctlsocket(incoming, FIONBIO, &on);
            // The order of connection decides the role, so measure() must connect its ping stream
            // before its bulk stream.
            if (tcp == INVALID_SOCKET) tcp = incoming;
            else bulkConn = incoming;
        }
        if (tcp != INVALID_SOCKET)
            while ((got = recv(tcp, buf, 64, 0)) > 0) send(tcp, buf, got, 0);
        if (bulkConn != INVALID_SOCKET) {
            while ((got = recv(bulkConn, buf, 512, 0)) > 0) rawBulk += got;
            // Zero means the sender has shut its side and all its bytes are read. A negative
            // result is mostly just "nothing waiting yet" and leaves the connection open for the
            // next pass.
            if (got == 0) {
                u_long off = 0;
                ioctlsocket(bulkConn, FIONBIO, &off);
                // Four bytes are the whole of a Windows long, and measure() reads the same four.
                send(bulkConn, reinterpret_cast<const char*>(&rawBulk), 4, 0);
                closesocket(bulkConn);
                bulkConn = INVALID_SOCKET;
                rawBulk = 0;
            }
        }
        // Gives up the rest of the time slice without a fixed delay, which would be added to every
        // round trip measured.
        Sleep(0);
    }
    wcloseGS(gSession);
    wdeleteCSession(gSession);
    return 0;
}

// ---- The measuring side ----

struct Figures {
    double median, p99;
};

// Takes the times by value because it sorts them. For 200 trips the median is element 100 and the
// 99th percentile element 198. With no trips both figures are -1, which fails the final check on
// the library's medians.
Figures figuresOf(std::vector<double> t)
{
    if (t.empty()) return {-1, -1};
    std::sort(t.begin(), t.end());
    return {t[t.size() / 2], t[std::min(t.size() - 1, t.size() * 99 / 100)]};
}

std::vector<double> libraryTrips(CPlayer* peer, short cls, short lossless, int n)
{
    std::vector<double> trips;
    char ping[64];
    std::memset(ping, 'p', sizeof(ping));
    Record r;
    for (int i = 0; i < n; ++i) {
        const double t0 = nowMs();
        sendTo(peer, cls, ping, 64, lossless);
        // A trip unanswered within a second leaves no sample, so the figures describe answered
        // trips only.
        while (nowMs() - t0 < 1000) {
            pump();
            if (take(cls, &r)) {
                trips.push_back(nowMs() - t0);
                break;
            }
        }
    }
    return trips;
}

// Starts the server and the peer, joins the peer's game, then runs the tests one after another:
// library and raw round trips, library and raw throughput, lossy delivery. Returns 0 when the run
// is complete, whether or not the printed targets are met.
int measure(const char* serverPath, int n)
{
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof(self));
    STARTUPINFOA si;
    std::memset(&si, 0, sizeof(si));
    si.cb = sizeof(si);
    PROCESS_INFORMATION server{}, peer{};
    std::string serverCmd = std::string("\"") + serverPath + "\" --seconds 240";
    std::string peerCmd = std::string("\"") + self + "\" --echo";
    if (!CreateProcessA(nullptr, &serverCmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &server)) {
        std::printf("zxbench_ipdrive: cannot start %s\n", serverPath);
        return 2;
    }
    Sleep(1500);
    CreateProcessA(nullptr, &peerCmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &peer);
    Sleep(1500);
    int status = 0;
    // Captures by reference, so it returns the status as it stands when called. A peer that got
    // the goodbye has five seconds to leave by itself before it is ended.
    auto finish = [&]() {
        WaitForSingleObject(peer.hProcess, 5000);
        TerminateProcess(peer.hProcess, 0);
        TerminateProcess(server.hProcess, 0);
        return status;
    };
    if (!openSession("bench", false)) {
        std::printf("zxbench_ipdrive: the game was not joined\n");
        status = 1;
        return finish();
    }
    Record r;
    const double joinStart = nowMs();
    bool joined = false;
    while (!joined && nowMs() - joinStart < 20000) {
        pump();
        while (take(1, &r)) joined = joined || r.head.header.netMsg.classType == kJoinedGame;
    }
    CPlayer* echoPeer = firstPlayer();
    if (!joined || echoPeer == nullptr) {
        std::printf("zxbench_ipdrive: no joinedGame notice\n");
        status = 1;
        return finish();
    }
    WSADATA wsa;
    WSAStartup(MAKEWORD(1, 1), &wsa);

    const Figures lossless = figuresOf(libraryTrips(echoPeer, kClassLossless, 1, n));
    const Figures lossy = figuresOf(libraryTrips(echoPeer, kClassLossy, 0, n));

    // Raw UDP and TCP round trips to the same peer process.
    SOCKET udp = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to = loopback(kRawUdpPort);
    DWORD wait = 1000;
    // The raw sockets block on this side, so the timeout plays the part of the one-second limit in
    // libraryTrips.
    setsockopt(udp, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&wait), sizeof(wait));
    char ping[4096];
    std::memset(ping, 'r', sizeof(ping));
    std::vector<double> t;
    for (int i = 0; i < n; ++i) {
        const double t0 = nowMs();
        sendto(udp, ping, 64, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
        char back[128];
        if (recv(udp, back, sizeof(back), 0) == 64) t.push_back(nowMs() - t0);
    }
    const Figures rawUdp = figuresOf(t);
    SOCKET tcp = socket(AF_INET, SOCK_STREAM, 0);
    to.sin_port = htons(kRawTcpPort);
    BOOL noDelay = TRUE;
    // Without this, TCP may hold small writes back to join them together, which would distort the
    // 64-byte round trips.
    setsockopt(tcp, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
    connect(tcp, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    setsockopt(tcp, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&wait), sizeof(wait));
    t.clear();
    for (int i = 0; i < n; ++i) {
        const double t0 = nowMs();
        send(tcp, ping, 64, 0);
        char back[64];
        int got = 0;
        // TCP keeps no message bounds, so the 64 bytes may come in pieces. A timeout or a closed
        // connection leaves got short and the trip uncounted.
        while (got < 64) {
            const int k = recv(tcp, back + got, 64 - got, 0);
            if (k <= 0) break;
            got += k;
        }
        if (got == 64) t.push_back(nowMs() - t0);
    }
    const Figures rawTcp = figuresOf(t);

    // Lossless throughput: 4000-byte messages in windows of 1 MB, each
    // closed by the peer's count, so that its queue never overflows.
    const int bulk = n * 10;
    // 250 messages of 4000 bytes are 1,000,000 bytes, well under the 4,194,304 of the peer's bulk
    // queue.
    const int window = 250;
    double t0 = nowMs();
    long libBytes = 0;
    long counts[2] = {0, 0};
    for (int done = 0; done < bulk && nowMs() - t0 < 90000;) {
        int sent = 0;
        while (sent < window && done + sent < bulk && nowMs() - t0 < 90000) {
            // A message that was not accepted is not counted; the pump gives the library a turn
            // before the next try.
            if (sendTo(echoPeer, kClassBulk, ping, 4000, 1) == 0) ++sent;
            else pump();
        }
        done += sent;
        sendTo(echoPeer, kClassCount, ping, 0, 1);
        const double asked = nowMs();
        bool answered = false;
        while (!answered && nowMs() - asked < 10000) {
            pump();
            if (take(kClassCount, &r)) {
                std::memcpy(counts, r.data, sizeof(counts));
                // Adds what the peer received, not what was sent, so a lost message shows in the
                // total.
                libBytes += counts[0];
                answered = true;
            }
        }
        if (!answered) break;
    }
    // The time includes the wait for each count, so it covers arrival and not just sending.
    // 8,000,000 bytes in 2 seconds give 3.81 MB/s.
    const double libMBs = libBytes / 1048576.0 / ((nowMs() - t0) / 1000.0);
    SOCKET stream = socket(AF_INET, SOCK_STREAM, 0);
    connect(stream, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    DWORD longWait = 30000;
    // The count comes only once the peer has read the whole stream, so one second could be too
    // short.
    setsockopt(stream, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&longWait), sizeof(longWait));
    t0 = nowMs();
    for (int i = 0; i < bulk; ++i) {
        int at = 0;
        while (at < 4000) {
            const int k = send(stream, ping + at, 4000 - at, 0);
            if (k <= 0) break;
            at += k;
        }
    }
    // Shuts only the sending side: the peer sees the end of the stream and can still send its
    // count back.
    shutdown(stream, SD_SEND);
    long rawBytes = 0;
    recv(stream, reinterpret_cast<char*>(&rawBytes), 4, 0);
    closesocket(stream);
    const double rawMBs = rawBytes / 1048576.0 / ((nowMs() - t0) / 1000.0);

    // Lossy delivery: 1000 datagrams, one per pump.
    char small[100];
    std::memset(small, 'd', sizeof(small));
    for (int i = 0; i < 1000; ++i) {
        sendTo(echoPeer, kClassLossy, small, sizeof(small), 0);
        pump();
        Sleep(1);
    }
    // Half a second for late datagrams to arrive before the count is asked for.
    for (double w = nowMs(); nowMs() - w < 500;) pump();
    sendTo(echoPeer, kClassCount, small, 0, 1);
    // Stays -1 if no answer comes, which the final check tells apart from a true count of 0.
    counts[1] = -1;
    for (double w = nowMs(); nowMs() - w < 5000;) {
        pump();
        if (take(kClassCount, &r)) {
            std::memcpy(counts, r.data, sizeof(counts));
            break;
        }
    }
    sendTo(echoPeer, kClassBye, small, 0, 1);
    // Keeps pumping so that the goodbye can go out before the session is closed.
    for (double w = nowMs(); nowMs() - w < 300;) pump();

    std::printf("ipdrive on 127.0.0.1, %d round trips of 64 bytes each (ms):\n", n);
    std::printf("  lossless (stream)  median %.3f  p99 %.3f   raw TCP median %.3f  p99 %.3f   ratio %.2f\n",
                lossless.median, lossless.p99, rawTcp.median, rawTcp.p99, lossless.median / rawTcp.median);
    std::printf("  lossy (datagram)   median %.3f  p99 %.3f   raw UDP median %.3f  p99 %.3f   ratio %.2f\n",
                lossy.median, lossy.p99, rawUdp.median, rawUdp.p99, lossy.median / rawUdp.median);
    std::printf("  lossless throughput of 4000-byte messages: %.2f MB/s (%ld bytes), raw TCP read 512 bytes per call: "
                "%.2f MB/s (%ld bytes), %.0f%%\n",
                libMBs, libBytes, rawMBs, rawBytes, rawMBs > 0 ? 100.0 * libMBs / rawMBs : 0.0);
    std::printf("  lossy delivery at pump pace: %ld of 1000 datagrams\n", counts[1]);
    std::printf("targets: round trips at most 2x raw, throughput at least 50%% of raw, delivery at least 99%%\n");
    // Checks that the run was complete, not that it was fast: both library medians exist, every
    // bulk byte arrived (2000 * 4000 = 8,000,000 by default) and the delivery count was answered.
    const bool ok = lossless.median > 0 && lossy.median > 0 && libBytes == bulk * 4000L && counts[1] >= 0;
    status = ok ? 0 : 1;
    wquitGame(gSession);
    wcloseGS(gSession);
    wdeleteCSession(gSession);
    return finish();
}

} // namespace

// With --echo this process becomes the peer at once and measures nothing. --short cuts the round
// trips from 200 to 20 and so the bulk run from 2000 messages to 200, less than one window.
int main(int argc, char** argv)
{
    const char* server = "zxgamesrv.exe";
    int n = 200;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--echo") == 0) return echo();
        if (std::strcmp(argv[i], "--server") == 0 && i + 1 < argc) server = argv[++i];
        else if (std::strcmp(argv[i], "--short") == 0) n = 20;
    }
    return measure(server, n);
}
