// Shared by the scripted tests: a TCP/IP session over scripted sockets with
// its control and notice queues, its control connection and a game of the
// local player and one remote player set up by hand, and stream records as
// a peer sends them.
#ifndef TESTS_IPDRIVE_SCRIPTED_FIXTURE_H
#define TESTS_IPDRIVE_SCRIPTED_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ipdrive/cgame.h"
#include "ipdrive/cqueue.h"
#include "ipdrive/ctcpconn.h"
#include "ipdrive/ctcpipse.h"
#include "ipdrive/ctcpippl.h"
#include "ipdrive/cudpconn.h"
#include "ipdrive/sockio.h"
#include "tests/ipdrive/fake_sockio.h"
#include "tests/ipdrive/ipd_fixture.h"

namespace ipdtest {

inline uint16_t portNet(uint16_t host) { return static_cast<uint16_t>((host >> 8) | (host << 8)); }

struct ScriptSession : CTcpIpSession {
    using CTcpIpSession::controlPass;
    void setGame(CGame* g) { netGame = g; }
    void setUdp(int16_t s, uint16_t port)
    {
        UdpSocket = s;
        udpPort = port;
    }
    void setControl(CConnection* c) { control = c; }
    char* scratch() { return controlMsg; }
};

// Tests over scripted sockets on the fake clock, each with a fresh world.
class ScriptedTest : public FakeClockTest {
protected:
    void SetUp() override
    {
        FakeClockTest::SetUp();
        fakesock::reset();
    }
};

// One session: control (-1), notices (1) and data (7) queues, the UDP socket
// and the control connection, a game of the local player and `remotePid`.
struct Rig {
    ScriptSession session;
    CGame* game = nullptr;
    CTcpIpPlayer* local = nullptr;
    CTcpIpPlayer* remote = nullptr;
    CNetQueue* control = nullptr;
    CNetQueue* notices = nullptr;
    CNetQueue* data = nullptr;
    int16_t udp = -1;
    ab remoteAddr{fakesock::addr(127, 0, 0, 1), portNet(7000)};

    Rig(int32_t localPid, int32_t remotePid, int32_t dataQueueSize = 10000)
    {
        int32_t err = 0;
        udp = sockio::openSocket(false, &err);
        sockio::bindAny(udp, 0);
        uint16_t port = 0;
        sockio::localPort(udp, &port);
        session.setUdp(udp, port);
        session.newQueue(0, kSessionQueueSize, nullptr, &control);
        control->setQueueClass(-1);
        session.newQueue(1, kSessionQueueSize, nullptr, &notices);
        session.newQueue(7, dataQueueSize, nullptr, &data);
        connectionInit init;
        std::memset(&init, 0, sizeof(init));
        init.lossy.connectionType = CSession::kVarEndType;
        session.setControl(new CUdpConnection(init, &session, udp));
        game = new CGame(&session);
        local = new CTcpIpPlayer;
        local->setPID(localPid);
        const ab own{fakesock::addr(127, 0, 0, 1), port};
        local->setAddr(reinterpret_cast<const char*>(&own));
        local->setNetGame(game);
        game->setLocalPlayer(local);
        remote = new CTcpIpPlayer;
        remote->setPID(remotePid);
        remote->setAddr(reinterpret_cast<const char*>(&remoteAddr));
        game->addPlayer(remote);
        session.setGame(game);
    }
    ~Rig() { session.closeGS(); }

    CConnection* connect(int16_t type, int32_t readBufSize = 0, int16_t* result = nullptr)
    {
        return connectPlayer(remote, type, readBufSize, result);
    }
};

// A header as a peer puts it on a stream (network order), declaring `size`.
inline std::vector<char> streamHeader(int32_t pid, int32_t cid, int16_t classType, int32_t size)
{
    dummyMessage h{};
    h.netMsg.PID = pid;
    h.netMsg.CID = cid;
    h.netMsg.classType = classType;
    h.netMsg.sentTimeStamp = 1234;
    h.userMessage.messageSize = size;
    htonHeader(&h);
    std::vector<char> out(kHeaderSize);
    std::memcpy(out.data(), &h, kHeaderSize);
    return out;
}

// A whole record: the header, then the body.
inline std::vector<char> streamRecord(int32_t pid, int32_t cid, int16_t classType,
                                      const std::string& body)
{
    std::vector<char> out = streamHeader(pid, cid, classType, static_cast<int32_t>(body.size()));
    out.resize(kHeaderSize + body.size());
    if (!body.empty()) std::memcpy(out.data() + kHeaderSize, body.data(), body.size());
    return out;
}

// A body of n bytes whose content tells its offsets apart.
inline std::string pattern(size_t n, char salt = 0)
{
    std::string s(n, 0);
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + static_cast<size_t>(salt)) & 0xFF);
    return s;
}

// Headers (host order) of the records of a stream as sent.
inline std::vector<dummyMessage> recordsOf(const std::string& bytes, std::vector<std::string>* bodies = nullptr)
{
    std::vector<dummyMessage> out;
    size_t at = 0;
    while (bytes.size() - at >= static_cast<size_t>(kHeaderSize)) {
        dummyMessage h;
        std::memcpy(&h, bytes.data() + at, sizeof(h));
        htonHeader(&h);
        const int32_t size = h.userMessage.messageSize;
        if (size < 0 || bytes.size() - at - kHeaderSize < static_cast<size_t>(size)) break;
        if (bodies) bodies->push_back(bytes.substr(at + kHeaderSize, static_cast<size_t>(size)));
        out.push_back(h);
        at += kHeaderSize + static_cast<size_t>(size);
    }
    return out;
}

// Takes every record of a queue: heads and bodies.
inline std::vector<pseudoMessage> takeAllOf(CNetQueue* q, std::vector<std::string>* bodies = nullptr)
{
    std::vector<pseudoMessage> out;
    std::vector<char> buf(40000);
    while (q->getNumMsg() > 0) {
        int32_t room = static_cast<int32_t>(buf.size()) - kRecordHeadSize;
        if (q->getMsg(buf.data(), &room) != 0) break;
        pseudoMessage head;
        std::memcpy(&head, buf.data(), sizeof(head));
        if (bodies) bodies->emplace_back(buf.data() + kRecordHeadSize, static_cast<size_t>(head.header.userMessage.messageSize));
        out.push_back(head);
    }
    return out;
}

// A stream connection brought up by hand at the connecting end (local PID
// below the remote one): the peer's announcement, the scripted connect, the
// peer's HLAck. What it sent and posted on the way is cleared.
inline CTcpConnection* upStream(Rig& r, int32_t readBufSize = 0, bool sticky = false)
{
    CTcpConnection* tcp = static_cast<CTcpConnection*>(r.connect(CSession::kLosslessType, readBufSize));
    if (tcp == nullptr) return nullptr;
    tcp->setSticky(sticky ? 1 : 0);
    char rec[kRecordHeadSize + 12];
    buildLosslessEstConnect(rec, sizeof(rec), 77, portNet(6000));
    pseudoMessage* head = reinterpret_cast<pseudoMessage*>(rec);
    head->header.netMsg.PID = r.remote->getPID();
    head->header.netMsg.CID = tcp->getCID();
    tcp->processControl(&head->header, kHeaderSize + 12);
    dummyMessage hl{};
    hl.netMsg.PID = r.remote->getPID();
    hl.netMsg.CID = tcp->getCID();
    hl.netMsg.classType = kHLAck;
    tcp->processControl(&hl, kHeaderSize);
    if (tcp->isConnectionUp() != 1) return nullptr;
    fakesock::at(tcp->getSrcSocket()).out.clear();
    takeAllOf(r.notices);
    takeAllOf(r.control);
    return tcp;
}

} // namespace ipdtest

#endif
