/*
 * Measures network delay with up to sixteen probes and derives the game's delay settings from the
 * average. FindNetworkDelay sends the first probe, then a new one whenever the peers have
 * answered, announces its end and waits for the peers' announcements. The waits depend on
 * DelayAnswers and DelayStartCount moving while ServeNetworkOnce runs, and ProgressWatch ends a
 * wait without progress. SetNetworkDelay turns the mean into the values the game uses.
 */
#include "shell/net_delay.h"

#include "engine/fixed.h"
#include "engine/log.h"
#include "match/game_edges.h"
#include "match/session.h"
#include "shell/net_message.h"
#include "shell/net_roster.h"
#include "shell/udp_transport.h"

int32_t NetworkDelay = 0;
int16_t NetworkDelayTicks = DELAY_LEAST_TICKS;
int16_t BallHoldOffTicks = DELAY_LEAST_HOLD_OFF;
int16_t CollideIgnoreCount = 0;
uint32_t DelayProbeClock = 0;

void ServeNetworkOnceDefault()
{
    if (!UdpInUse()) {
        ProcessSetupQueue(nullptr);
        return;
    }
    uint8_t datagram[UDP_RECEIVE_BYTES];
    NetAddress from = {};
    uint32_t received = 0;
    if (SocketReceive(&from, datagram, sizeof datagram, &received) && received > 0)
        HandleSetupMessage(nullptr, datagram, received, from.address);
    HandleSocketResends();
}

void (*ServeNetworkOnce)() = ServeNetworkOnceDefault;

namespace {

// Serves the network once; a pass that moves none of the counters yields
// the processor. 0 when the counters have not moved for DELAY_TIMEOUT_MS.
struct ProgressWatch {
    uint32_t since;
    uint32_t answers, round, starts;

    void Reset()
    {
        since = MatchClock();
        answers = DelayAnswers;
        round = DelayRound;
        starts = DelayStartCount;
    }
    int Serve()
    {
        ServeNetworkOnce();
        // A counter that moved restarts the time limit, so 20 seconds bounds the pause between
        // steps, not the whole wait.
        if (answers != DelayAnswers || round != DelayRound || starts != DelayStartCount) {
            Reset();
            return 1;
        }
        // Unsigned subtraction keeps the elapsed time right when the clock wraps: from 0xFFFFFF00
        // to 0x100 is 512 ms.
        if (uint32_t(MatchClock() - since) >= DELAY_TIMEOUT_MS) {
            LogMessage("Network delay measurement timed out\n");
            return 0;
        }
        SleepOneMs();
        return 1;
    }
};

}  // namespace

void SetNetworkDelay(int32_t meanMs)
{
    if (meanMs < 0) meanMs = 0;
    if (meanMs > DELAY_MEAN_LIMIT_MS) meanMs = DELAY_MEAN_LIMIT_MS;
    // The clamp also keeps the product in range: 10000 in 16.16 is 655360000. For 500 ms the delay
    // is 0.5 s, which gives 30 ticks, a hold-off of 30 and 1 + 2 = 3 ignored messages; 0 ms gives
    // 4, 28 and 2.
    NetworkDelay = FixedDiv(meanMs * FIXED_ONE, 1000 * FIXED_ONE);
    int32_t ticks = FixedMul(NetworkDelay, 60 * FIXED_ONE) >> 16;
    NetworkDelayTicks = int16_t(ticks < int32_t(DELAY_LEAST_TICKS) ? int32_t(DELAY_LEAST_TICKS) : ticks);
    BallHoldOffTicks = int16_t(NetworkDelayTicks > int32_t(DELAY_LEAST_HOLD_OFF) ? int32_t(NetworkDelayTicks)
                                                                         : int32_t(DELAY_LEAST_HOLD_OFF));
    CollideIgnoreCount = int16_t((FixedMul(NetworkDelay, 3 * FIXED_ONE) >> 16) + 2);
}

void FindNetworkDelay(void* parent)
{
    LogLevelMessage(256, "FindNetworkDelay for %d networkPlayers\n", NetPlayerCount);
    void* status = ShowStartingDialog(parent, "Determining network delays and reliability . . .");
    DelayStartCount = 0;
    DelayAnswers = 0;
    DelayRound = 0;
    for (NetPlayer& slot : NetPlayers) slot.delaySum = 0;
    NetLogMessage("Measured Network Delays:\n");
    // This machine is not its own peer; the test keeps a count of 0 from wrapping to 65535.
    const uint16_t peers = NetPlayerCount > 0 ? uint16_t(NetPlayerCount - 1) : 0;
    SendNetworkDelayMessage();

    // A peer that has not answered the round the loop gave up in is silent:
    // its delay counts 0 ms.
    bool silent[NET_PLAYER_SLOTS] = {};
    ProgressWatch watch;
    watch.Reset();
    while (!(DelayRound >= DELAY_LAST_ROUND && DelayAnswers >= peers)) {
        LogLevelMessage(2048, "Looping\n");
        // The probe sent before the loop is round 0, so rounds 1 to 15 are sent here. Without
        // peers the loop runs through them without waiting for answers.
        if (DelayAnswers >= peers) {
            SendNetworkDelayMessage();
            DelayAnswers = 0;
            DelayRound += 1;
        }
        if (watch.Serve()) continue;
        for (int i = 0; i < NET_PLAYER_SLOTS; ++i) {
            NetPlayer& slot = NetPlayers[i];
            if (slot.kind != NET_SLOT_REMOTE || slot.delayAnswered) continue;
            silent[i] = true;
            NetLogMessage("\tNo answer from player %s\n", slot.fileName);
        }
        break;
    }
    LogLevelMessage(256, "DoneNetworkDelayMessageLoop\n");
    SendDelayStartMessage();

    // A fresh limit is needed, as the first loop may have used up its own.
    watch.Reset();
    while (DelayStartCount < peers) {
        LogLevelMessage(2048, "Looping\n");
        if (!watch.Serve()) break;
    }
    LogLevelMessage(256, "DoneDelayStartLoop\n");

    int64_t total = 0;
    for (int i = 0; i < NET_PLAYER_SLOTS; ++i) {
        NetPlayer& slot = NetPlayers[i];
        if (slot.kind != NET_SLOT_REMOTE) continue;
        // The sum holds round trips: 1300 ms gives 1300 / 13 / 2 = 50 ms one way. A silent peer's
        // partial sum is dropped.
        slot.delaySum = silent[i] ? 0 : slot.delaySum / DELAY_ROUNDS_SUMMED / 2;
        NetLogMessage("\tAverage measured network delay to player %s is %d ms\n", slot.fileName,
                      int(slot.delaySum));
        total += slot.delaySum;
    }
    // Silent peers stay in the divisor: one peer at 50 ms and one silent peer give 25.
    int64_t mean = peers > 0 ? total / peers : 0;
    if (mean > DELAY_MEAN_LIMIT_MS) mean = DELAY_MEAN_LIMIT_MS;
    NetLogMessage("\tNetwork delay %d ms\n", int(mean));
    SetNetworkDelay(int32_t(mean));
    NetLogMessage("\n");
    DestroyStatusWindow(status);
    LogLevelMessage(256, "Done FindNetworkDelay\n");
}
