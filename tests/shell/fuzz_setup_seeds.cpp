// Seeds of the set-up message fuzz target: one well-formed message of
// every set-up type, behind each pick of sender and role.
#include <cstdio>

#include "match/player_file.h"
#include "shell/net_message.h"
#include "shell/udp_transport.h"
#include "tests/fuzz/seeds.h"

namespace {
const uint32_t C = 0x0300000A;  // the third machine, as the target names it
}  // namespace

std::vector<FuzzBytes> FuzzSeeds(const char*)
{
    std::vector<FuzzBytes> seeds;
    PlayerRecord r{};
    snprintf(r.displayName, sizeof r.displayName, "Seed");
    snprintf(r.fileName, sizeof r.fileName, "seed.ply");
    uint8_t voice[300] = {1, 2, 3};
    uint8_t b[UDP_DATAGRAM_BYTES];
    std::vector<FuzzBytes> messages;
    auto add = [&](uint32_t n) { messages.push_back(FuzzBytes(b, b + n)); };
    add(BuildSeqMessage(NET_START, b));
    add(BuildSeqMessage(NET_DELAY_START, b));
    add(BuildDialogMessage(1001, 1025, 1, 0, nullptr, b));
    add(BuildDialogMessage(1003, 1027, 0, 0, "text", b));
    add(BuildRemotePlayerNoAIMessage(&r, 0, b));
    add(BuildRemotePlayerAIMessage(&r, 0, b));
    uint32_t n = BuildRemotePlayerNoAIMessage(&r, C, b);
    b[3] = 1;
    add(n);
    add(BuildDelayMessage(NET_DELAY, 100, 1, b));
    add(BuildDelayMessage(NET_DELAY_RECEIVED, 100, 1, b));
    add(BuildVoiceMessage(1, 300, 7, voice, b));
    add(BuildResendMessage(0, b));
    for (const FuzzBytes& m : messages) {
        for (uint8_t pick : {0, 1, 2, 3, 5, 8, 9, 14}) {
            FuzzBytes s(1, pick);
            s.insert(s.end(), m.begin(), m.end());
            seeds.push_back(s);
        }
    }
    return seeds;
}
