// Shared by the Windows tests of sessions over real sockets on 127.0.0.1: an
// opened TCP/IP session whose game is set up by hand (local player and one
// remote player), a pump that runs the session and dispatches the hidden
// window's messages, and raw sockets for a peer written by hand.
#ifndef TESTS_IPDRIVE_WIN_FIXTURE_H
#define TESTS_IPDRIVE_WIN_FIXTURE_H

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ipdrive/cgame.h"
#include "ipdrive/cqueue.h"
#include "ipdrive/ctcpconn.h"
#include "ipdrive/ctcpipse.h"
#include "ipdrive/ctcpippl.h"
#include "ipdrive/cudpconn.h"
#include "tests/ipdrive/ipd_fixture.h"

namespace ipdwin {

using ipdtest::v;

inline uint32_t loopback() { return htonl(INADDR_LOOPBACK); }

struct Session : CTcpIpSession {
    CGame* game = nullptr;
    CTcpIpPlayer* local = nullptr;
    CTcpIpPlayer* remote = nullptr;
    CNetQueue* data = nullptr;

    int16_t open()
    {
        setInternetParam("127.0.0.1", nullptr, 0);
        const int16_t r = openGS(GetModuleHandleA(nullptr));
        if (r == 0) newQueue(7, 200000, nullptr, &data);
        return r;
    }
    // A game of the local player and one remote player at 127.0.0.1:port.
    void handMadeGame(int32_t localPid, int32_t remotePid, uint16_t remotePortNet)
    {
        game = new CGame(this);
        local = new CTcpIpPlayer;
        local->setPID(localPid);
        const ab own{loopback(), getUdpPort()};
        local->setAddr(reinterpret_cast<const char*>(&own));
        local->setNetGame(game);
        game->setLocalPlayer(local);
        remote = new CTcpIpPlayer;
        remote->setPID(remotePid);
        const ab peer{loopback(), remotePortNet};
        remote->setAddr(reinterpret_cast<const char*>(&peer));
        game->addPlayer(remote);
        netGame = game;
    }
    CConnection* connect(int16_t type, int32_t readBufSize = 32768, int16_t* result = nullptr)
    {
        return ipdtest::connectPlayer(remote, type, readBufSize, result);
    }
    CNetQueue* queue(int16_t cls)
    {
        CNetQueue* q = nullptr;
        getQueue(&q, cls);
        return q;
    }
};

// Runs every window message waiting for this thread.
inline void dispatch()
{
    MSG msg;
    for (int i = 0; i < 1000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessageA(&msg);
}

// Pumps until `done`, bounded; the fake clock moves one tick every four
// passes and each pass yields a moment for loopback traffic.
inline bool pumpUntil(const std::vector<Session*>& sessions, const std::function<bool()>& done,
                      int passes = 3000)
{
    for (int pass = 0; pass < passes; ++pass) {
        for (Session* s : sessions) s->primeNet();
        dispatch();
        if (done()) return true;
        if (pass % 4 == 3) ipdtest::gMs += 17;
        Sleep(1);
    }
    return false;
}

inline std::vector<pseudoMessage> takeAll(CNetQueue* q, std::vector<std::string>* bodies = nullptr)
{
    std::vector<pseudoMessage> out;
    std::vector<char> buf(40000);
    while (q && q->getNumMsg() > 0) {
        int32_t room = static_cast<int32_t>(buf.size()) - kRecordHeadSize;
        if (q->getMsg(buf.data(), &room) != 0) break;
        pseudoMessage head;
        std::memcpy(&head, buf.data(), sizeof(head));
        if (bodies)
            bodies->emplace_back(buf.data() + kRecordHeadSize,
                                 static_cast<size_t>(head.header.userMessage.messageSize));
        out.push_back(head);
    }
    return out;
}

// A raw socket of a peer written by hand, bound to 127.0.0.1.
struct Raw {
    SOCKET s = INVALID_SOCKET;
    uint16_t port = 0;  // network order
    explicit Raw(int type)
    {
        s = socket(AF_INET, type, 0);
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_addr.s_addr = loopback();
        bind(s, reinterpret_cast<sockaddr*>(&in), sizeof(in));
        int len = sizeof(in);
        getsockname(s, reinterpret_cast<sockaddr*>(&in), &len);
        port = in.sin_port;
        u_long on = 1;
        ioctlsocket(s, FIONBIO, &on);
    }
    explicit Raw(SOCKET accepted) : s(accepted)
    {
        u_long on = 1;
        ioctlsocket(s, FIONBIO, &on);
    }
    Raw(const Raw&) = delete;
    ~Raw()
    {
        if (s != INVALID_SOCKET) closesocket(s);
    }
    void sendTo(uint16_t toPort, const std::vector<char>& bytes)
    {
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_addr.s_addr = loopback();
        in.sin_port = toPort;
        sendto(s, bytes.data(), static_cast<int>(bytes.size()), 0, reinterpret_cast<sockaddr*>(&in),
               sizeof(in));
    }
    // One datagram, or an empty vector.
    std::vector<char> recvDatagram()
    {
        char buf[600];
        const int n = recv(s, buf, sizeof(buf), 0);
        return n > 0 ? std::vector<char>(buf, buf + n) : std::vector<char>();
    }
    // Appends what the stream holds to `into`; false once the peer closed.
    bool readStream(std::string* into)
    {
        char buf[8192];
        for (int i = 0; i < 64; ++i) {
            const int n = recv(s, buf, sizeof(buf), 0);
            if (n == 0) return false;
            if (n < 0) return true;
            into->append(buf, static_cast<size_t>(n));
        }
        return true;
    }
    void sendAll(const std::vector<char>& bytes)
    {
        size_t at = 0;
        for (int i = 0; i < 1000 && at < bytes.size(); ++i) {
            const int n = send(s, bytes.data() + at, static_cast<int>(bytes.size() - at), 0);
            if (n > 0) at += static_cast<size_t>(n);
            else Sleep(1);
        }
    }
};

// A header (network order) and body as a peer sends them.
inline std::vector<char> wireRecord(int32_t pid, int32_t cid, int16_t classType, const std::string& body)
{
    dummyMessage h{};
    h.netMsg.PID = pid;
    h.netMsg.CID = cid;
    h.netMsg.classType = classType;
    h.userMessage.messageSize = static_cast<int32_t>(body.size());
    htonHeader(&h);
    std::vector<char> out(kHeaderSize + body.size());
    std::memcpy(out.data(), &h, kHeaderSize);
    if (!body.empty()) std::memcpy(out.data() + kHeaderSize, body.data(), body.size());
    return out;
}

// The body of -14 and the stream -17: a connection id and a port.
inline std::string connectBody(int32_t cid, uint16_t portNet)
{
    char b[12] = {};
    putBE32(b, static_cast<uint32_t>(cid));
    putPortForm(b + 4, portNet);
    return std::string(b, 12);
}

inline dummyMessage headerOf(const char* bytes)
{
    dummyMessage h;
    std::memcpy(&h, bytes, sizeof(h));
    htonHeader(&h);
    return h;
}

// Windows tests on the fake clock.
class WinSessionTest : public ipdtest::FakeClockTest {};

} // namespace ipdwin

#endif
