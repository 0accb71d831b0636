// zxbench_netloop [ROUND_TRIPS]: the UDP transport on 127.0.0.1 under Wine.
// Prints the reliable round trip (send, the set-up handler's acknowledgement
// back, the record cleared) and the time of one resend pass over 500 kept
// records: with none due (the scan), with all due and the datagram seam
// sending nothing (the bookkeeping), and with all due and real sends.
#include <winsock.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "match/session.h"
#include "shell/net_message.h"
#include "shell/net_roster.h"
#include "shell/udp_transport.h"

namespace {

double TicksPerUs = 1.0;
double NowUs()
{
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) / TicksPerUs;
}

uint32_t BenchClock = 0;
uint32_t ReadBenchClock() { return BenchClock; }
int32_t SendNothing(const NetAddress*, const uint8_t*, uint32_t) { return 0; }

// Reads datagrams until one of the given type arrives and hands each to
// the set-up handler; false after a second without it.
bool ReceiveAndHandle(uint8_t type)
{
    uint8_t buffer[UDP_DATAGRAM_BYTES];
    NetAddress from{};
    uint32_t length = 0;
    double give_up = NowUs() + 1e6;
    while (NowUs() < give_up) {
        if (SocketReceive(&from, buffer, sizeof buffer, &length)) {
            HandleSetupMessage(nullptr, buffer, length, from.address);
            if (buffer[0] == type) return true;
        }
    }
    return false;
}

double PassUs(int repeats)
{
    double best = 1e30;
    for (int r = 0; r < repeats; ++r) {
        double t0 = NowUs();
        HandleSocketResends();
        best = std::min(best, NowUs() - t0);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    int trips = argc > 1 ? atoi(argv[1]) : 2000;
    if (trips < 1 || trips > 1000000) {
        fprintf(stderr, "usage: zxbench_netloop [ROUND_TRIPS]\n");
        return 2;
    }
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    TicksPerUs = double(f.QuadPart) / 1e6;

    WNDCLASSA c = {};
    c.lpfnWndProc = DefWindowProcA;
    c.hInstance = GetModuleHandleA(nullptr);
    c.lpszClassName = "ZxNetBench";
    RegisterClassA(&c);
    HWND window = CreateWindowA("ZxNetBench", "bench", 0, 0, 0, 10, 10, nullptr, nullptr, c.hInstance, nullptr);
    // Another build tree's test run may hold the port for a moment.
    bool open = false;
    for (int i = 0; window && i < 40 && !open; ++i) {
        open = InitSockets(window, WM_NETMESSAGE, FD_READ);
        if (!open) Sleep(250);
    }
    if (!open) {
        fprintf(stderr, "zxbench_netloop: cannot open the UDP port %d\n", NET_PORT);
        return 1;
    }
    InitNetPlayers();
    NetAddress self = PeerAddress(inet_addr("127.0.0.1"));

    std::vector<double> times;
    for (int i = 0; i < trips; ++i) {
        uint8_t m[3];
        BuildSeqMessage(NET_DELAY_START, m);
        double t0 = NowUs();
        if (!SocketSend(&self, m, 3, SEND_RELIABLE) || !ReceiveAndHandle(NET_DELAY_START) ||
            !ReceiveAndHandle(NET_RESEND) || ResendRecordCount() != 0) {
            fprintf(stderr, "zxbench_netloop: round trip %d failed\n", i);
            ShutdownSockets();
            return 1;
        }
        times.push_back(NowUs() - t0);
    }
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double t : times) sum += t;
    printf("reliable round trip with acknowledgement, %d trips: mean %.1f us, median %.1f us, p99 %.1f us\n", trips,
           sum / trips, times[times.size() / 2], times[std::min(times.size() - 1, times.size() * 99 / 100)]);

    // 500 kept records to a peer nobody listens at.
    uint32_t (*savedClock)() = MatchClock;
    MatchClock = ReadBenchClock;
    BenchClock = 1000;
    NetAddress nobody = PeerAddress(inet_addr("127.0.0.2"));
    for (int i = 0; i < 500; ++i) {
        uint8_t m[39];
        uint32_t n = BuildDialogMessage(1000 + i, 1027, 0, 0, "resend", m);
        SocketSend(&nobody, m, n, SEND_RELIABLE);
    }
    double scan = PassUs(50);
    DatagramSender real = UdpSendDatagram;
    UdpSendDatagram = SendNothing;
    double bookkeeping = 1e30;
    for (int r = 0; r < 25; ++r) {
        BenchClock += RESEND_INTERVAL_MS;
        bookkeeping = std::min(bookkeeping, PassUs(1));
    }
    UdpSendDatagram = real;
    BenchClock += RESEND_INTERVAL_MS;
    double sending = PassUs(1);
    printf("resend pass over %u records: none due %.1f us, all due without sends %.1f us, all due with sends %.1f us\n",
           unsigned(ResendRecordCount()), scan, bookkeeping, sending);
    printf("target under 500 us for the pass: %s\n", bookkeeping < 500 ? "met" : "missed");
    MatchClock = savedClock;
    ShutdownSockets();
    DestroyWindow(window);
    return 0;
}
