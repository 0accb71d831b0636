// Shared by the transport library's tests: a clock driven through the tick
// source, a session whose game a test can set, and datagrams as a peer
// sends them.
#ifndef TESTS_IPDRIVE_IPD_FIXTURE_H
#define TESTS_IPDRIVE_IPD_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ipdrive/clock.h"
#include "ipdrive/cconn.h"
#include "ipdrive/cplayer.h"
#include "ipdrive/csession.h"
#include "ipdrive/wire.h"

namespace ipdtest {

// Packed fields are read through a copy, never bound to a reference.
template <class T> T v(T x) { return x; }

inline uint32_t gMs = 0;
inline uint32_t fakeClock() { return gMs; }

// Sets the clock so that a session made at millisecond 0 reads `ticks`.
inline void setTicks(uint32_t ticks) { gMs = (ticks * 50u + 2u) / 3u; }

// Tests that run on the fake clock, starting at millisecond 0.
class FakeClockTest : public testing::Test {
protected:
    void SetUp() override
    {
        gMs = 0;
        previous = setTickSource(&fakeClock);
    }
    void TearDown() override { setTickSource(previous); }
    TickSource previous = nullptr;
};

struct TestSession : CSession {
    void setGame(CGame* g) { netGame = g; }
    uint32_t startTicks() const { return startTickCount; }
    void deleteAllQueues()
    {
        while (getQueueHead()) deleteQueue(getQueueHead());
    }
};

inline connectionInit initFor(CPlayer* toWho, int16_t type = CSession::kLossyType)
{
    connectionInit init;
    std::memset(&init, 0, sizeof(init));
    init.lossy.connectionType = type;
    init.lossy.toWho = toWho;
    return init;
}

// newConnection to `remote` with a lossless-form initialiser of that type.
inline CConnection* connectPlayer(CPlayer* remote, int16_t type, int32_t readBufSize, int16_t* result)
{
    connectionInit init;
    std::memset(&init, 0, sizeof(init));
    init.lossless.connectionType = type;
    init.lossless.toWho = remote;
    init.lossless.readBufSize = readBufSize;
    CConnection* c = nullptr;
    const int16_t r = remote->newConnection(init, &c);
    if (result) *result = r;
    return c;
}

// `bytes` bytes of a datagram whose header (network order) declares `size`.
inline std::vector<char> peerDatagram(int32_t pid, int32_t cid, int16_t type, int32_t size, int bytes)
{
    std::vector<char> d(static_cast<size_t>(bytes > 0 ? bytes : 0), 0);
    dummyMessage h{};
    h.netMsg.PID = pid;
    h.netMsg.CID = cid;
    h.netMsg.classType = type;
    h.userMessage.messageSize = size;
    htonHeader(&h);
    std::memcpy(d.data(), &h, d.size() < sizeof(h) ? d.size() : sizeof(h));
    return d;
}

} // namespace ipdtest

#endif
