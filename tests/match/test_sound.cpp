// The sound layer: inert without a device; with the null device of the test
// runs (Windows build), loading, playing, stopping, and a shutdown and
// restart that keeps looping waves looping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "match/sound.h"
#include "tests/match/game_folder.h"
#include "tests/match/wave_bytes.h"
#include "tools/writers/wave_writer.h"

#ifdef _WIN32
#include <windows.h>
#include <dsound.h>
#endif

namespace {

std::vector<std::string> gNotices;

void RecordNotice(void*, const char* text, const char* caption)
{
    gNotices.push_back(std::string(caption) + "|" + text);
}

WaveBytes PcmFile(uint32_t samples)
{
    return Riff("WAVE", {Chunk("fmt ", FormatBody(1, 1, 11025, 8)), Chunk("data", Ramp(samples))});
}

// Every call is inert while there is no device: nothing is made, nothing is
// shown, nothing crashes, and shutting down twice is harmless.
TEST(Sound, WithoutADeviceEveryCallDoesNothing)
{
    GameFolder folder;
    folder.Write("sounds/ok.wav", PcmFile(200));
    ShutdownDirectSound();
    ShutdownDirectSound();
    gNotices.clear();
    auto previous = SoundNotice;
    SoundNotice = RecordNotice;
    EXPECT_FALSE(SoundDeviceOpen());
    uint32_t waves = CountWaves();
    EXPECT_EQ(AllocWave(), nullptr);
    EXPECT_EQ(LoadWave(".\\sounds\\ok.wav"), nullptr);
    WaveFormat format{1, 1, 11025, 11025, 1, 8, 0};
    uint8_t samples[4] = {1, 2, 3, 4};
    EXPECT_EQ(CreateWave(&format, samples, sizeof samples), nullptr);
    EXPECT_EQ(CreateWaveBuffer(&format, sizeof samples), nullptr);
    EXPECT_EQ(CountWaves(), waves);
    PlayWave(nullptr);
    PlayWaveLooped(nullptr);
    StopWave(nullptr);
    SetWaveVolume(nullptr, -1000);
    RestoreWave(nullptr);
    RebuildWave(nullptr);
    releaseWave(nullptr);
    EXPECT_EQ(GetWaveStatus(nullptr), 0u);
    EXPECT_EQ(FillWaveBuffer(nullptr), 0);
    EXPECT_TRUE(gNotices.empty());
    SoundNotice = previous;
}

#ifndef _WIN32
// A build without a sound device reports the failed creation once, as the
// layer does when the device cannot be made, and stays silent.
TEST(Sound, HostBuildCannotOpenADevice)
{
    gNotices.clear();
    auto previous = SoundNotice;
    SoundNotice = RecordNotice;
    EXPECT_EQ(InitDirectSound(nullptr), 1);
    EXPECT_EQ(RestartDirectSound(nullptr), 1);
    EXPECT_FALSE(SoundDeviceOpen());
    ASSERT_EQ(gNotices.size(), 2u);
    EXPECT_EQ(gNotices[0], "Critical Error|Direct Sound Creation Failed");
    SoundNotice = previous;
}
#else

class SoundDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = SoundNotice;
        gNotices.clear();
        SoundNotice = RecordNotice;
        ASSERT_EQ(InitDirectSound(GetDesktopWindow()), 0) << (gNotices.empty() ? "" : gNotices[0]);
        ASSERT_TRUE(SoundDeviceOpen());
    }
    void TearDown() override
    {
        ShutdownDirectSound();
        SoundNotice = previous_;
    }
    GameFolder folder_;
    void (*previous_)(void*, const char*, const char*) = nullptr;
};

TEST_F(SoundDevice, LoadsPlaysAndStops)
{
    folder_.Write("sounds/ok.wav", PcmFile(4000));
    uint32_t before = CountWaves();
    WaveRecord* wave = LoadWave(".\\sounds\\ok.wav");
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(CountWaves(), before + 1);
    EXPECT_EQ(FillWaveBuffer(wave), 1);
    SetWaveVolume(wave, -500);
    PlayWaveLooped(wave);
    EXPECT_EQ(GetWaveStatus(wave) & (WAVE_STATUS_PLAYING | WAVE_STATUS_LOOPING),
              WAVE_STATUS_PLAYING | WAVE_STATUS_LOOPING);
    StopWave(wave);
    EXPECT_EQ(GetWaveStatus(wave) & WAVE_STATUS_PLAYING, 0u);
    PlayWave(wave);
    EXPECT_EQ(GetWaveStatus(wave) & (WAVE_STATUS_PLAYING | WAVE_STATUS_LOOPING), WAVE_STATUS_PLAYING);
    releaseWave(wave);
    EXPECT_EQ(CountWaves(), before);
}

// A file that gives no wave leaves no record behind.
TEST_F(SoundDevice, UnreadableFilesLeaveNoRecord)
{
    folder_.Write("sounds/nodata.wav", Riff("WAVE", {Chunk("fmt ", FormatBody(1, 1, 11025, 8))}));
    folder_.Write("sounds/empty.wav", PcmFile(0));
    uint32_t before = CountWaves();
    EXPECT_EQ(LoadWave(".\\sounds\\missing.wav"), nullptr);
    EXPECT_EQ(LoadWave(".\\sounds\\nodata.wav"), nullptr);
    EXPECT_EQ(LoadWave(".\\sounds\\empty.wav"), nullptr);
    EXPECT_EQ(LoadWave(nullptr), nullptr);
    EXPECT_EQ(CountWaves(), before);
}

TEST_F(SoundDevice, WavesFromMemoryNeedSamples)
{
    WaveFormat format{1, 1, 11025, 11025, 1, 8, 0};
    std::vector<uint8_t> samples = Ramp(1000);
    uint32_t before = CountWaves();
    EXPECT_EQ(CreateWave(&format, nullptr, 1000), nullptr);
    EXPECT_EQ(CreateWave(&format, samples.data(), 0), nullptr);
    EXPECT_EQ(CountWaves(), before);
    WaveRecord* wave = CreateWave(&format, samples.data(), uint32_t(samples.size()));
    ASSERT_NE(wave, nullptr);
    PlayWave(wave);
    EXPECT_NE(GetWaveStatus(wave) & WAVE_STATUS_PLAYING, 0u);
    releaseWave(wave);
    EXPECT_EQ(CountWaves(), before);
}

TEST_F(SoundDevice, ReleasingAWaveNotOnTheListOnlyLogs)
{
    uint32_t before = CountWaves();
    uint32_t notAWave[8] = {};
    ASSERT_NE(OpenDebugLog("debug.log"), nullptr);
    releaseWave(reinterpret_cast<WaveRecord*>(notAWave));
    CloseDebugLog();
    EXPECT_EQ(CountWaves(), before);
    EXPECT_NE(folder_.ReadText("debug.log").find("Illegal condition--releaseWave3\n"), std::string::npos);
}

// A buffer of the wave's size and format, with volume control; one the
// device refuses is logged with the device's error text.
TEST_F(SoundDevice, WaveBuffersOfAFormatAndLength)
{
    WaveFormat format{1, 1, 11025, 11025, 1, 8, 0};
    IDirectSoundBuffer* buffer = CreateWaveBuffer(&format, 2000);
    ASSERT_NE(buffer, nullptr);
    DSBCAPS caps;
    memset(&caps, 0, sizeof caps);
    caps.dwSize = sizeof caps;
    ASSERT_EQ(buffer->GetCaps(&caps), DS_OK);
    EXPECT_EQ(caps.dwBufferBytes, 2000u);
    EXPECT_NE(caps.dwFlags & DSBCAPS_CTRLVOLUME, 0u);
    EXPECT_EQ(buffer->SetVolume(-1000), DS_OK);
    buffer->Release();

    ASSERT_NE(OpenDebugLog("debug.log"), nullptr);
    EXPECT_EQ(CreateWaveBuffer(&format, 0), nullptr);
    CloseDebugLog();
    EXPECT_NE(folder_.ReadText("debug.log").find("Error creating sound buffer! "), std::string::npos);
    EXPECT_EQ(CreateWaveBuffer(nullptr, 2000), nullptr);
}

// A wave that outlives the device is left alone by every call until the
// device is back; a stop while down still takes its loop away.
TEST_F(SoundDevice, AWaveWhileTheDeviceIsDownIsInert)
{
    folder_.Write("sounds/w.wav", PcmFile(2000));
    uint32_t before = CountWaves();
    WaveRecord* wave = LoadWave(".\\sounds\\w.wav");
    ASSERT_NE(wave, nullptr);
    PlayWaveLooped(wave);
    ShutdownDirectSound();
    SetWaveVolume(wave, -100);
    RebuildWave(wave);
    RestoreWave(wave);
    PlayWave(wave);
    EXPECT_EQ(FillWaveBuffer(wave), 0);
    EXPECT_EQ(GetWaveStatus(wave), 0u);
    StopWave(wave);
    EXPECT_EQ(CountWaves(), before + 1);
    RestartDirectSound(GetDesktopWindow());
    EXPECT_EQ(GetWaveStatus(wave) & WAVE_STATUS_PLAYING, 0u) << "stopped while down";
    PlayWave(wave);
    EXPECT_NE(GetWaveStatus(wave) & WAVE_STATUS_PLAYING, 0u);
    StopWave(wave);
    releaseWave(wave);
    EXPECT_TRUE(gNotices.empty());
}

// The generator's nine waves load and play; the ball's and the engine's
// loop.
TEST_F(SoundDevice, GeneratedGameWavesLoadAndPlay)
{
    std::vector<WaveRecord*> loaded;
    for (const GameWave& w : MakeGameWaves()) {
        SCOPED_TRACE(w.name);
        folder_.Write(std::string("sounds/") + w.name, WriteWav(GAME_WAVE_RATE, w.bits, w.samples));
        WaveRecord* wave = LoadWave((std::string(".\\sounds\\") + w.name).c_str());
        ASSERT_NE(wave, nullptr);
        loaded.push_back(wave);
        if (w.loops) {
            PlayWaveLooped(wave);
            EXPECT_NE(GetWaveStatus(wave) & WAVE_STATUS_LOOPING, 0u);
        } else {
            PlayWave(wave);
            EXPECT_EQ(GetWaveStatus(wave) & WAVE_STATUS_LOOPING, 0u);
        }
    }
    for (WaveRecord* wave : loaded) {
        StopWave(wave);
        releaseWave(wave);
    }
}

// While the device is down (the microphone records) waves keep their loop
// flags; after the restart the looping one loops again, the stopped one
// stays silent, and a loop started while down starts with the restart.
TEST_F(SoundDevice, RestartKeepsLoopedWavesLooping)
{
    folder_.Write("sounds/loop.wav", PcmFile(3000));
    folder_.Write("sounds/once.wav", PcmFile(3000));
    folder_.Write("sounds/later.wav", PcmFile(3000));
    WaveRecord* loop = LoadWave(".\\sounds\\loop.wav");
    WaveRecord* once = LoadWave(".\\sounds\\once.wav");
    WaveRecord* later = LoadWave(".\\sounds\\later.wav");
    ASSERT_NE(loop, nullptr);
    ASSERT_NE(once, nullptr);
    ASSERT_NE(later, nullptr);
    PlayWaveLooped(loop);
    PlayWaveLooped(once);
    StopWave(once);

    ShutdownDirectSound();
    EXPECT_FALSE(SoundDeviceOpen());
    EXPECT_EQ(GetWaveStatus(loop), 0u);
    PlayWave(loop);  // inert while down
    PlayWaveLooped(later);
    ShutdownDirectSound();  // a second shutdown is harmless

    EXPECT_EQ(RestartDirectSound(GetDesktopWindow()), 1);
    ASSERT_TRUE(SoundDeviceOpen());
    EXPECT_NE(GetWaveStatus(loop) & WAVE_STATUS_LOOPING, 0u);
    EXPECT_NE(GetWaveStatus(later) & WAVE_STATUS_LOOPING, 0u);
    EXPECT_EQ(GetWaveStatus(once) & WAVE_STATUS_PLAYING, 0u);
    EXPECT_TRUE(gNotices.empty());

    // Twice round: the second restart brings the same loops back.
    ShutdownDirectSound();
    RestartDirectSound(GetDesktopWindow());
    EXPECT_NE(GetWaveStatus(loop) & WAVE_STATUS_LOOPING, 0u);
    StopWave(loop);
    StopWave(later);
    releaseWave(loop);
    releaseWave(once);
    releaseWave(later);
}
// After a restart a wave that was not looping has no buffer until a call
// wants one: volume, rebuild and play each make it again from the samples.
TEST_F(SoundDevice, BuffersComeBackOnDemandAfterARestart)
{
    folder_.Write("sounds/a.wav", PcmFile(2000));
    WaveRecord* wave = LoadWave(".\\sounds\\a.wav");
    ASSERT_NE(wave, nullptr);
    ShutdownDirectSound();
    RestartDirectSound(GetDesktopWindow());
    EXPECT_EQ(GetWaveStatus(wave), 0u) << "no buffer yet";
    EXPECT_EQ(FillWaveBuffer(wave), 0);
    RebuildWave(wave);
    EXPECT_EQ(FillWaveBuffer(wave), 1);
    RestoreWave(wave);  // a buffer that is not lost restores and refills alike
    PlayWave(wave);
    EXPECT_NE(GetWaveStatus(wave) & WAVE_STATUS_PLAYING, 0u);
    StopWave(wave);
    ShutdownDirectSound();
    RestartDirectSound(GetDesktopWindow());
    SetWaveVolume(wave, -2000);
    EXPECT_EQ(FillWaveBuffer(wave), 1) << "the volume call rebuilt the buffer";
    releaseWave(wave);
}
#endif

}  // namespace
