// The game's waves on the real sound device (Windows build, under Wine with
// the null device of the test runs): loaded for a hidden window as the main
// window loads them, released twice, and the positional sound through the
// waves' real buffers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/fixed.h"
#include "engine/matrix.h"
#include "match/game_object.h"
#include "match/game_sounds.h"
#include "match/session.h"
#include "match/sound.h"
#include "tests/match/game_folder.h"
#include "tools/writers/wave_writer.h"

#ifdef _WIN32
#include <windows.h>

namespace {

void QuietNotice(void*, const char*, const char*) {}

class GameSoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = SoundNotice;
        SoundNotice = QuietNotice;
        // The main window is made hidden and shown only later: the device is
        // opened on a window that is not visible.
        window_ = CreateWindowExA(0, "STATIC", "sounds", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window_, nullptr);
        ASSERT_FALSE(IsWindowVisible(window_));
        for (const GameWave& w : MakeGameWaves())
            folder_.Write(std::string("sounds/") + w.name, WriteWav(GAME_WAVE_RATE, w.bits, w.samples));
        wavesBefore_ = CountWaves();
    }
    void TearDown() override {
        FreeGameSounds();
        SoundOn = 0;
        LocalShip = nullptr;
        if (window_) DestroyWindow(window_);
        SoundNotice = previous_;
    }
    static std::vector<WaveRecord*> Slots() {
        return {BumpWave, BallWave, CatchWave, ShootWave, GoalWave, EngineWave, IntroWave, ClockWave, CheerWave};
    }
    HWND window_ = nullptr;
    GameFolder folder_;
    uint32_t wavesBefore_ = 0;
    void (*previous_)(void*, const char*, const char*) = nullptr;
};

TEST_F(GameSoundsTest, NineWavesLoadForAHiddenWindowAndFreeingTwiceIsHarmless) {
    ASSERT_EQ(LoadGameSounds(window_), 1);
    EXPECT_TRUE(SoundDeviceOpen());
    EXPECT_EQ(CountWaves(), wavesBefore_ + GAME_WAVES);
    for (WaveRecord* wave : Slots()) EXPECT_NE(wave, nullptr);
    FreeGameSounds();
    EXPECT_FALSE(SoundDeviceOpen());
    EXPECT_EQ(CountWaves(), wavesBefore_);
    for (WaveRecord* wave : Slots()) EXPECT_EQ(wave, nullptr);
    FreeGameSounds();
    EXPECT_FALSE(SoundDeviceOpen());
    EXPECT_EQ(CountWaves(), wavesBefore_);
    // And again from the start: a second game of the same run.
    ASSERT_EQ(LoadGameSounds(window_), 1);
    EXPECT_EQ(CountWaves(), wavesBefore_ + GAME_WAVES);
}

// A wave that cannot be read gives 0 (the game plays silently); what was
// loaded goes with FreeGameSounds.
TEST_F(GameSoundsTest, AMissingWaveGivesZeroAndFreeingTakesTheRest) {
    ASSERT_TRUE(std::filesystem::remove("sounds/clock.wav"));
    EXPECT_EQ(LoadGameSounds(window_), 0);
    EXPECT_EQ(ClockWave, nullptr);
    FreeGameSounds();
    EXPECT_EQ(CountWaves(), wavesBefore_);
    EXPECT_FALSE(SoundDeviceOpen());
}

// The positional sound plays the wave's buffer when it is near enough, and
// nothing when it is too far, with sound off or without a local skate.
TEST_F(GameSoundsTest, PlaySoundAtPlaysTheBufferOnlyWhenItIsHeard) {
    ASSERT_EQ(LoadGameSounds(window_), 1);
    SoundOn = 1;
    GameObject skate{};
    MATRIX_identity(&skate.transform);
    skate.transform.w[3] = 100 * FIXED_ONE;
    LocalShip = &skate;
    struct Case {
        const char* what;
        uint16_t soundOn;
        bool skate;
        int32_t x;  // whole units
        bool plays;
    } cases[] = {
        {"near", 1, true, 600, true},
        {"just heard", 1, true, 2099, true},
        {"too far", 1, true, 2100, false},
        {"sound off", 0, true, 600, false},
        {"no local skate", 1, false, 600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StopWave(BumpWave);
        ASSERT_EQ(GetWaveStatus(BumpWave) & WAVE_STATUS_PLAYING, 0u);
        SoundOn = c.soundOn;
        LocalShip = c.skate ? &skate : nullptr;
        VECTOR at{c.x * FIXED_ONE, 0, 0};
        PlaySoundAt(BumpWave, &at);
        EXPECT_EQ((GetWaveStatus(BumpWave) & WAVE_STATUS_PLAYING) != 0, c.plays);
        EXPECT_EQ(GetWaveStatus(BumpWave) & WAVE_STATUS_LOOPING, 0u);
    }
    StopWave(BumpWave);
}

}  // namespace
#endif
