// One period of the match: clocks, line-up, handshakes, the match loop and
// the period's end.
#include "match/period.h"

#include <cstdlib>
#include <cstring>

#include "engine/display.h"
#include "engine/log.h"
#include "match/frame.h"
#include "match/game_camera.h"
#include "match/game_edges.h"
#include "match/game_object.h"
#include "match/game_sounds.h"
#include "match/lineup.h"
#include "match/session.h"
#include "match/skate_links.h"
#include "match/sound.h"
#include "match/stats.h"
#include "match/world.h"
#include "shell/game_messages.h"
#include "shell/net_roster.h"
#include "shell/udp_transport.h"

uint16_t CdAudioOn = 0;
uint32_t CdCheckTime = 0;

namespace {

enum : uint32_t {
    kMciReplyBytes = 512,
    kCdCheckMs = 10000,
    kPeriodOverHoldMs = 6000,
};

// The period clock's end: now + minutes x 60000 + 500 ms, in 32-bit wrap.
uint32_t PeriodEnd(uint32_t now, int16_t minutes)
{
    // One minute gives 60500 ms. Even 32767 minutes gives 1966020500, which still fits the signed
    // product.
    const uint32_t length = static_cast<uint32_t>(static_cast<int32_t>(minutes) * 60000 + 500);
    return now + length;
}

// Waits for the peers' start messages and created objects; 0 on time-out.
int StartHandshake(GameSettings* settings)
{
    SetStartingText(StatusWindow, "Waiting for network players . . .");
    // Both teams' skates and the ball: 3 per team makes 7.
    const uint32_t objects = 2u * settings->playersPerTeam + 1u;
    if (IsHost) {
        // The host's own count is set full here, so only the peers' start messages can hold it in
        // the loop below.
        CreatedObjectCount = static_cast<uint16_t>(objects);
        SendGameStartMessage(MatchClock());
    }
    const uint32_t limit = HandshakeLimitMs();
    const uint32_t t0 = MatchClock();
    // Compared as signed: with 4 players 3 messages are needed, and a player count of 0 gives -1,
    // which is met at once instead of wrapping to a huge number.
    while (static_cast<int32_t>(StartCount) < static_cast<int32_t>(NetPlayerCount) - 1 || CreatedObjectCount < objects) {
        LogLevelMessage(0x800, "Looping\n");
        ServeGameNetworkOnce();
        // The unsigned difference stays right when the clock wraps between the two readings.
        if (MatchClock() - t0 > limit) {
            LogMessage("Network Timeout on StartGame\n");
            DestroyGameObjects();
            CloseStatusWindow();
            return 0;
        }
        SleepOneMs();
    }
    StartCount = 0;
    LogLevelMessage(0x1000, "CreateObject loop done\n");
    return 1;
}

// At every exit of the inner loop of a network game: the peers' end messages.
void EndHandshake()
{
    StatusWindow = ShowStartingDialog(MainWindow, "Waiting for network players . . .");
    SendNetworkEndMessage();
    const uint32_t limit = HandshakeLimitMs();
    const uint32_t t0 = MatchClock();
    for (;;) {
        // Tested before the network is served, so end messages that arrived during play count and
        // may end the wait at once. A time-out only ends the wait; the period's teardown goes on
        // as usual.
        if (static_cast<int32_t>(EndCount) >= static_cast<int32_t>(NetPlayerCount) - 1) break;
        ServeGameNetworkOnce();
        if (MatchClock() - t0 > limit) {
            LogMessage("Network Timeout on EndGame\n");
            break;
        }
        SleepOneMs();
    }
    ServeGameNetworkOnce();
    EndCount = 0;
    CloseStatusWindow();
}

// For commands whose reply text is not needed. The callers take a non-zero result as failure.
uint32_t Mci(const char* command)
{
    char reply[kMciReplyBytes];
    reply[0] = '\0';
    return SendMciString(command, reply, sizeof reply);
}

void StartCdAudio()
{
    CdAudioOn = 1;
    if (Mci("open cdaudio") != 0) {
        LogMessage("mci open failed\n");
        CdAudioOn = 0;
    }
    // In tmsf form the plain numbers of the play command are tracks, so "from 2 to 3" plays track
    // 2 and stops where track 3 begins.
    if (Mci("set cdaudio time format tmsf") != 0) {
        Mci("close cdaudio");
        LogMessage("mci set failed\n");
        CdAudioOn = 0;
    }
    if (Mci("play cdaudio from 2 to 3") != 0) {
        Mci("close cdaudio");
        LogMessage("mci play failed\n");
        CdAudioOn = 0;
    }
    CdCheckTime = MatchClock();
}

// Runs on each pass of the match loop but asks the device only when more than 10000 ms have gone
// by since the last check.
void CheckCdAudio()
{
    if (!CdAudioOn || MatchClock() - CdCheckTime <= kCdCheckMs) return;
    char reply[kMciReplyBytes];
    reply[0] = '\0';
    SendMciString("status cdaudio mode", reply, sizeof reply);
    // The first letter of the mode decides: p covers both playing and paused. A mode such as
    // stopped starts track 2 again, which is how the music repeats.
    if (reply[0] != 'p' && reply[0] != 'l') Mci("play cdaudio from 2 to 3");
    CdCheckTime = MatchClock();
}

}  // namespace

void ShowPeriodOverMessage(GameSettings* settings)
{
    LogLevelMessage(0x1000, "ShowPeriodOverMessage\n");
    // Taken before the picture is drawn, so drawing time is part of the 6000 ms. Without a picture
    // the hold still runs.
    const uint32_t t0 = MatchClock();
    if (const char* picture = PeriodOverPicture(settings->rules.clockType, settings->periodCounter))
        ShowMaskScreen(picture);
    while (MatchClock() - t0 < kPeriodOverHoldMs) SleepOneMs();
}

// The outer loop makes one pass for each stretch of play between pauses, the inner loop one pass
// per frame. GameState steers both: 0 plays, 1 asks for a pause, and anything above 1 leaves the
// period.
uint16_t PlayGame(void* instance, void* window, int16_t minutes, GameSettings* settings)
{
    LogLevelMessage(0x1000, "PlayGame\n");
    // A provisional clock: it gives SecondsLeft a value for the loop's first test (60500 ms makes
    // 60 s). The time spent on loading and handshakes is not charged to the period, because the
    // first pass sets EndClock anew.
    EndClock = PeriodEnd(MatchClock(), minutes);
    uint32_t now = MatchClock();
    MsLeft = EndClock - now;
    SecondsLeft = static_cast<uint32_t>(static_cast<int32_t>(EndClock - now) / 1000);

    SetStartingText(StatusWindow, "Creating Game Objects . . .");
    if (!CreateLineUp(settings)) return 0;
    LogLevelMessage(0x1000, "CreateObjectsDone\n");
    if (NetworkGame && !StartHandshake(settings)) return 0;
    if (!LocalShip || !TheBall) {
        // Nothing below runs without the local skate and the ball, the
        // camera included: the peers' create messages did not make them.
        LogMessage("No local ship or ball after the start\n");
        DestroyGameObjects();
        CloseStatusWindow();
        return 0;
    }
    // The network game's camera, once its objects exist (a single game's
    // line-up made it).
    if (NetworkGame) GameCameraObject = CreateObjectArgs(CameraHandler, MakeCameraArgs(LocalShip, TheBall));
    // Only in the first period, whose counter is 0; FinishPlayerStats is the counterpart after the
    // last one.
    if (settings->periodCounter == 0) SetupPlayerStats();
    CloseStatusWindow();

    if (!DDInit(MainWindow)) {
        LogMessage("Init Direct Draw Failed\n");
        DestroyGameObjects();
        GameMessageBox(nullptr, "Error loading DirectDraw. Please reinstall.", "ERROR", BOX_OK | BOX_ICON_ERROR);
        return 0;
    }
    // Built for the display mode now in force, which is what the mouse
    // reports positions in.
    if (InputType == 1) BuildSteeringTables();
    DDClear(0);
    DDFlip();
    GameEntry(LocalPosition);
    SetViewLayout(0, 1, 0);

    // Lets only the first pass start the clock. Without it, coming back from a pause would give
    // the period its full length again.
    bool clockStarted = false;
    while (SecondsLeft != 0) {
        LogLevelMessage(0x1000, "GameLoopStart\n");
        HoldMainWindow(1);
        if (SoundOn) {
            SetWaveVolume(BallWave, -10000);
            SetWaveVolume(EngineWave, -700);
            PlayWaveLooped(BallWave);
            PlayWaveLooped(EngineWave);
            StartCdAudio();
        }
        if (!clockStarted) {
            now = MatchClock();
            EndClock = PeriodEnd(now, minutes);
            StartClock = now;
            TicksDone = 0;
            clockStarted = true;
        }
        if (BeginnerHintsOn && !PendingHint) PendingHint = 1;
        InGame = 1;
        AppActive = 1;
        while (GameState == 0) {
            if (PumpMatchMessages()) {
                // The program is asked to end: the game ends as a quit.
                GameState = 2;
                break;
            }
            CheckCdAudio();
            // A pending hint would be shown here; the hint hook draws nothing.
            if (AppActive && !GameFrame()) break;
            if (NetworkGame && UdpSocket != UDP_SOCKET_CLOSED) HandleSocketResends();
            // Losing activation becomes a pause: state 1 ends this loop and leads to
            // DisplayPauseGame below.
            if (!AppActive) GameState = 1;
        }
        InGame = 0;
        if (SoundOn) {
            StopWave(BallWave);
            StopWave(EngineWave);
            // Closed as well as stopped, since the next pass of the outer loop opens the device
            // again.
            if (CdAudioOn) {
                Mci("stop cdaudio");
                Mci("close cdaudio");
            }
        }
        HoldMainWindow(0);
        if (NetworkGame) EndHandshake();
        if (GameState == 1 && SecondsLeft != 0) {
            DisplayPauseGame(instance, window, settings);
            // The pause may itself have changed GameState, for instance to leave the game; only a
            // state still at 1 means that play resumes.
            if (GameState == 1) GameState = 0;
        }
        LogLevelMessage(0x1000, "GameLoopDone\n");
        if (GameState > 1) break;
    }

    settings->secondsLeft = SecondsLeft;
    const bool last = IsLastPeriod(settings->rules.clockType, settings->periodCounter, TeamScore[0] == TeamScore[1]);
    // Must come before the teardown: the chatter goes to skates that DestroyGameObjects removes,
    // and the picture needs the display that DDRelease gives up. A quit skips both, yet the
    // statistics are still finished when last is true.
    if (SecondsLeft == 0 && GameState != 2) {
        if (last) EndGameAICommand();
        ShowPeriodOverMessage(settings);
    }
    DDRelease();
    if (last) FinishPlayerStats();
    DestroyGameObjects();
    LogLevelMessage(0x1000, "PlayGame Done\n");
    return 1;
}
