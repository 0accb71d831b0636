// A recorded datagram seam and a driven clock for the UDP core.
#ifndef TESTS_SHELL_UDP_FIXTURE_H
#define TESTS_SHELL_UDP_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "match/session.h"
#include "shell/udp_transport.h"

// Puts the UDP core on a clock and a send function the tests own. Time stands at 1000 until a test
// changes `now`, and each datagram sent without a scripted error lands in `sent`.
struct SentDatagram {
    uint32_t address;
    std::vector<uint8_t> bytes;
};

struct UdpFixture : ::testing::Test {
    static std::vector<SentDatagram> sent;
    static uint32_t now;
    static int32_t nextErrors[8];  // errors the next sends return, 0 ends
    static int errorIndex;
    uint32_t (*savedClock)() = nullptr;
    DatagramSender savedSender = nullptr;

    static uint32_t Clock() { return now; }
    static int32_t Record(const NetAddress* peer, const uint8_t* bytes, uint32_t length)
    {
        // A scripted error is returned before anything is recorded: with {5, 0} the first send
        // returns 5 and leaves `sent` empty, the second is recorded, and the index stays on the 0.
        if (errorIndex < 8 && nextErrors[errorIndex] != 0) return nextErrors[errorIndex++];
        sent.push_back({peer->address, std::vector<uint8_t>(bytes, bytes + length)});
        return 0;
    }
    void SetUp() override
    {
        sent.clear();
        now = 1000;
        for (int32_t& e : nextErrors) e = 0;
        errorIndex = 0;
        savedClock = MatchClock;
        savedSender = UdpSendDatagram;
        MatchClock = Clock;
        UdpSendDatagram = Record;
        ASSERT_EQ(StartResendList(), 1);
    }
    void TearDown() override
    {
        FreeResendList();
        MatchClock = savedClock;
        UdpSendDatagram = savedSender;
    }
};

#endif
