// The standard scene end to end: the generated models rendered through the
// whole 3D library, compared with the checksum this build made of it.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/palette.h"
#include "engine/pspace.h"
#include "tests/engine/scratch_dir.h"
#include "tools/scene/scene.h"

namespace {
// Made by this build; change only with a reason in the commit message.
const uint32_t STANDARD_CHECKSUM = 0x5b410ba9u;
// The standard scene from the poses of the sweep, folded; the same rule.
const uint32_t SWEEP_CHECKSUM = 0x14d1b99du;

class StandardScene : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = std::filesystem::current_path();
        std::string error;
        ASSERT_TRUE(SceneWriteData(dir_.File(""), &error)) << error;
        std::filesystem::current_path(dir_.File(""));
        blocks_ = CountedBlocks;
    }
    void TearDown() override {
        SceneDestroy(&scene_);
        EXPECT_EQ(CountedBlocks, blocks_);
        std::filesystem::current_path(home_);
    }
    int32_t Count(uint8_t index) const {
        int32_t n = 0;
        for (uint8_t p : scene_.pixels) n += p == index;
        return n;
    }
    ScratchDir dir_;
    std::filesystem::path home_;
    Scene scene_;
    uint32_t blocks_ = 0;
};

TEST_F(StandardScene, RendersTheStoredPicture) {
    ASSERT_TRUE(SceneBuild(&scene_, "standard", nullptr)) << scene_.error;
    ASSERT_TRUE(SceneRender(&scene_)) << scene_.error;
    uint32_t first = SceneChecksum(scene_);
    ASSERT_TRUE(SceneRender(&scene_)) << scene_.error;
    EXPECT_EQ(SceneChecksum(scene_), first) << "a second frame differs";
    EXPECT_EQ(first, STANDARD_CHECKSUM) << std::hex << first;
    // The field fills the lower half, a red skate the middle, sky the top.
    EXPECT_EQ(scene_.pixels[10 * SCENE_WIDTH + 160], 0);
    uint8_t field = scene_.pixels[190 * SCENE_WIDTH + 10];
    EXPECT_NE(field, 0);
    EXPECT_GT(Count(field), SCENE_WIDTH * 60);
    uint8_t skate = scene_.pixels[120 * SCENE_WIDTH + 160];
    EXPECT_NE(skate, field);
    EXPECT_GT(scene_.pspace->spansUsed, 200);
    EXPECT_EQ(scene_.pspace->frameCounter, 2u);
}

TEST_F(StandardScene, PoseSweepKeepsItsPictures) {
    // Poses near skates cut faces at the near plane, poses on the field see
    // them clipped at every side: the pictures of all must stay as they are.
    int nearPoses = 0;
    for (int i = 0; i < SCENE_SWEEP_POSES; ++i) nearPoses += SceneSweepPose(i).z > -17 * 0x10000;
    EXPECT_GE(nearPoses, SCENE_SWEEP_POSES / 8);
    uint32_t sum = 0;
    ASSERT_TRUE(SceneSweepChecksum(&scene_, SCENE_SWEEP_POSES, &sum)) << scene_.error;
    EXPECT_EQ(sum, SWEEP_CHECKSUM) << std::hex << sum;
}

TEST_F(StandardScene, WritesAnEightBitBmp) {
    ASSERT_TRUE(SceneBuild(&scene_, "standard", nullptr)) << scene_.error;
    ASSERT_TRUE(SceneRender(&scene_)) << scene_.error;
    std::string path = dir_.File("standard.bmp");
    ASSERT_TRUE(SceneWriteBmp(scene_, path));
    std::string bmp = dir_.Read(path);
    ASSERT_EQ(bmp.size(), 14u + 40u + 1024u + 320u * 200u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(uint8_t(bmp[28]), 8);  // bits per pixel
    // The bottom row of the picture comes first.
    EXPECT_EQ(uint8_t(bmp[14 + 40 + 1024]), scene_.pixels[199 * SCENE_WIDTH]);
}

TEST_F(StandardScene, FillSceneCoversThePicture) {
    ASSERT_TRUE(SceneBuild(&scene_, "fill", nullptr)) << scene_.error;
    ASSERT_TRUE(SceneRender(&scene_)) << scene_.error;
    EXPECT_EQ(Count(0), 0) << "every pixel is covered";
}

TEST_F(StandardScene, UnknownScenesAreRefused) {
    EXPECT_FALSE(SceneBuild(&scene_, "nothing", nullptr));
    EXPECT_FALSE(scene_.error.empty());
}
}  // namespace
