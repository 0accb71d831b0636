// zxgamesrv: the stand-in game server on TCP port 5003 (Windows Sockets, so
// that it runs under Wine beside the library). One connection at a time: a
// 52-byte request in, the answer out, the connection closed; one trace line
// per request. Switches make it misbehave (see usage()).
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/gameserver/gamesrv_core.h"

namespace {

void usage()
{
    std::fprintf(stderr,
                 "usage: zxgamesrv [--seconds N] [--port P] [--count-zero] [--body-late MS]\n"
                 "                 [--header-pieces] [--close] [--never] [--wrong-type]\n"
                 "                 [--huge-body] [--cut-entries]\n");
}

// Reads n bytes within `ms`; false when they did not all come.
bool readAll(SOCKET s, char* buf, int n, DWORD ms)
{
    // The elapsed time is an unsigned difference, so it stays correct when the tick counter wraps.
    const DWORD start = GetTickCount();
    int at = 0;
    while (at < n && GetTickCount() - start < ms) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(s, &set);
        // Waiting at most 50 ms per pass lets the loop recheck the deadline while the peer is
        // silent. The set is rebuilt on each pass because select overwrites it.
        timeval wait = {0, 50000};
        if (select(0, &set, nullptr, nullptr, &wait) <= 0) continue;
        const int got = recv(s, buf + at, n - at, 0);
        // Zero means the peer closed its side and a negative result is an error; either way the
        // rest of the request cannot come.
        if (got <= 0) return false;
        at += got;
    }
    return at == n;
}

} // namespace

int main(int argc, char** argv)
{
    gamesrv::Misbehaviour bad;
    long seconds = 600;
    int port = 5003;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as a decimal number and advances i past it. If there is none it
        // returns false, the remaining comparisons fail as well, and the switch ends in the usage
        // text with exit code 2.
        auto value = [&](long* out) {
            if (i + 1 >= argc) return false;
            *out = std::strtol(argv[++i], nullptr, 10);
            return true;
        };
        long n = 0;
        if (a == "--seconds" && value(&n)) seconds = n;
        else if (a == "--port" && value(&n)) port = static_cast<int>(n);
        else if (a == "--count-zero") bad.countZero = true;
        else if (a == "--body-late" && value(&n)) bad.bodyLateMs = static_cast<uint32_t>(n);
        else if (a == "--header-pieces") bad.headerInPieces = true;
        else if (a == "--close") bad.closeAtOnce = true;
        else if (a == "--never") bad.neverAnswer = true;
        else if (a == "--wrong-type") bad.wrongType = true;
        else if (a == "--huge-body") bad.hugeBody = true;
        else if (a == "--cut-entries") bad.cutEntries = true;
        else {
            usage();
            return 2;
        }
    }
    WSADATA data;
    if (WSAStartup(MAKEWORD(1, 1), &data) != 0) {
        std::fprintf(stderr, "zxgamesrv: Windows Sockets did not start\n");
        return 1;
    }
    SOCKET listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in in;
    std::memset(&in, 0, sizeof(in));
    in.sin_family = AF_INET;
    in.sin_port = htons(static_cast<u_short>(port));
    in.sin_addr.s_addr = htonl(INADDR_ANY);
    if (listener == INVALID_SOCKET || bind(listener, reinterpret_cast<sockaddr*>(&in), sizeof(in)) != 0 ||
        listen(listener, 8) != 0) {
        std::fprintf(stderr, "zxgamesrv: cannot listen on port %d (error %d)\n", port, WSAGetLastError());
        return 1;
    }
    std::printf("zxgamesrv: listening on port %d\n", port);
    // Flushing makes the line appear at once even when stdout is a pipe or a file, where it would
    // otherwise sit in the buffer.
    std::fflush(stdout);
    // The table outlives the single connections: a game advertised on one connection can be listed
    // on a later one.
    gamesrv::Table table(bad);
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < static_cast<DWORD>(seconds) * 1000u) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(listener, &set);
        // With no client waiting, select returns after 100 ms so that the time limit is tested
        // again. The limit is not tested while a connection is being served.
        timeval wait = {0, 100000};
        if (select(0, &set, nullptr, nullptr, &wait) <= 0) continue;
        sockaddr_in peer;
        int len = sizeof(peer);
        SOCKET c = accept(listener, reinterpret_cast<sockaddr*>(&peer), &len);
        if (c == INVALID_SOCKET) continue;
        if (bad.closeAtOnce) {
            std::printf("connection from %s closed at once\n", gamesrv::dotted(peer.sin_addr.s_addr).c_str());
            closesocket(c);
            std::fflush(stdout);
            continue;
        }
        char req[gamesrv::kRequestSize];
        // The server has one thread, so a client that sends too little holds up the others for
        // about 2 seconds at most.
        if (!readAll(c, req, sizeof(req), 2000)) {
            std::printf("connection from %s: no whole request\n", gamesrv::dotted(peer.sin_addr.s_addr).c_str());
            closesocket(c);
            std::fflush(stdout);
            continue;
        }
        std::string trace;
        const gamesrv::Answer answer = table.handle(req, peer.sin_addr.s_addr, GetTickCount(), &trace);
        std::printf("%s\n", trace.c_str());
        std::fflush(stdout);
        for (const auto& piece : answer.pieces) {
            // The delay comes before its piece, so a late list body leaves the client with the
            // header already in hand. Other clients wait meanwhile.
            if (piece.first) Sleep(piece.first);
            send(c, piece.second.data(), static_cast<int>(piece.second.size()), 0);
        }
        if (bad.neverAnswer) Sleep(6000); // the client gives up first
        // Ending the send side first tells the client that no more bytes follow the answer, after
        // the data already queued has gone out.
        shutdown(c, SD_SEND);
        closesocket(c);
    }
    closesocket(listener);
    WSACleanup();
    return 0;
}
