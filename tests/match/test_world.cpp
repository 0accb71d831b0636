// The match's world: Init3D and Destroy3D on the generated data set, every
// failure step of the world and of the game resources with its log line and
// nothing left behind, the resources' materials given back exactly, two
// games in one process, and the positional sound's distance law.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/locale.h"
#include "engine/mask_blit.h"
#include "engine/material.h"
#include "engine/pspace.h"
#include "engine/tpl.h"
#include "engine/view.h"
#include "engine/window.h"
#include "match/game_object.h"
#include "match/game_sounds.h"
#include "match/mask_file.h"
#include "match/skate_links.h"
#include "match/world.h"
#include "tests/match/game_data.h"

namespace {

const int32_t ONE = 65536;

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, so no test runs on an incomplete
        // data set.
        ASSERT_TRUE(data.Ok());
        // The counters are compared with these values and not with zero, so blocks that were
        // already counted before the test do not matter.
        blocks = CountedBlocks;
        bytes = CountedBytes;
    }
    void TearDown() override {
        // This runs after every test, also where the body has already called Destroy3D or Init3D
        // has failed, so Destroy3D has to accept a world that is not there.
        Destroy3D();
        ExpectNothingLeft();
    }
    // Test bodies call this between steps as well as TearDown at the end. The checks are not
    // fatal, so one run reports everything that was left over.
    void ExpectNothingLeft() {
        EXPECT_EQ(CountedBlocks, blocks);
        EXPECT_EQ(CountedBytes, bytes);
        EXPECT_EQ(ThePspace, nullptr);
        EXPECT_EQ(ScreenWindow, nullptr);
        EXPECT_EQ(WorldLocale, nullptr);
        EXPECT_EQ(BackgroundLocale, nullptr);
        EXPECT_EQ(FlatLocale, nullptr);
        EXPECT_EQ(FlatView, nullptr);
        for (Pane* pane : HudPanes) EXPECT_EQ(pane, nullptr);
        EXPECT_EQ(CockpitMask.bytes, nullptr);
        EXPECT_EQ(BallTemplate, nullptr);
    }
    // As a member it is destroyed only after TearDown, so the data set still exists while
    // Destroy3D runs.
    GameDataFolder data;
    uint32_t blocks = 0, bytes = 0;
};

TEST_F(WorldTest, Init3DMakesTheWorldAndDestroy3DUnmakesItRepeatably) {
    ASSERT_EQ(Init3D(), 1);
    ASSERT_NE(ThePspace, nullptr);
    EXPECT_EQ(ThePspace->spanCapacity, 20000);
    EXPECT_EQ(ThePspace->lineCapacity, 400);
    EXPECT_NE(ThePspace->palette, nullptr);
    EXPECT_EQ(ThePspace->view, MainView);
    EXPECT_EQ(WorldLocale->capacity, 75);
    EXPECT_EQ(WorldLocale->level, 26214);
    EXPECT_EQ(BackgroundLocale->capacity, 6);
    EXPECT_EQ(FlatLocale->capacity, 10);
    ASSERT_NE(FlatView, nullptr);
    EXPECT_NE(FlatView, MainView);
    // lastFace points at the last place itself, not one past it, hence the + 1.
    EXPECT_EQ(MainView->lastFace - MainView->firstFace + 1, 5000);
    EXPECT_EQ(FlatView->lastFace - FlatView->firstFace + 1, 200);
    EXPECT_EQ(ScreenWindow->pixels, nullptr);
    EXPECT_EQ(ScreenWindow->widthMinus1, 319);
    EXPECT_EQ(ScreenWindow->heightMinus1, 199);
    // Full-screen panes end at 320 and 200 here, while the pane from MakeGameCamera ends at width
    // - 1 and height - 1.
    const int32_t corners[HUD_PANES][4] = {{90, 131, 93, 134}, {103, 131, 106, 134}, {0, 0, 320, 200},
                                           {0, 0, 320, 200},   {0, 0, 320, 200},     {0, 0, 320, 200},
                                           {0, 0, 320, 200},   {0, 0, 320, 200}};
    for (int i = 0; i < HUD_PANES; ++i) {
        ASSERT_NE(HudPanes[i], nullptr);
        EXPECT_EQ(HudPanes[i]->window, ScreenWindow);
        EXPECT_EQ(HudPanes[i]->x0, corners[i][0]);
        EXPECT_EQ(HudPanes[i]->y0, corners[i][1]);
        EXPECT_EQ(HudPanes[i]->x1, corners[i][2]);
        EXPECT_EQ(HudPanes[i]->y1, corners[i][3]);
    }
    Destroy3D();
    ExpectNothingLeft();
    // The second call meets null globals and must change nothing; TearDown adds a third.
    Destroy3D();
    ExpectNothingLeft();
}

TEST_F(WorldTest, AMissingPaletteFailsInit3DWithItsLineAndLeavesNothing) {
    // The file is renamed, not deleted, so that the same test can put it back and show that Init3D
    // works after a failure.
    std::filesystem::rename("material/crater.ppl", "material/kept.ppl");
    EXPECT_EQ(Init3D(), 0);
    EXPECT_NE(data.Log().find("Failed palette load material\\crater.ppl\n"), std::string::npos);
    // No Destroy3D comes before this check: a failing Init3D has to undo its own partial work.
    // LoadTemplates differs and leaves that to Destroy3D.
    ExpectNothingLeft();
    std::filesystem::rename("material/kept.ppl", "material/crater.ppl");
    EXPECT_EQ(Init3D(), 1);
}

// The game camera constructor: 90 degrees on its own pane at the origin.
TEST_F(WorldTest, MakeGameCameraGivesTheGameProjectionOnANewPane) {
    ASSERT_EQ(Init3D(), 1);
    CAMERA* camera = MakeGameCamera(256, 130, ScreenWindow);
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(camera->pane, nullptr);
    EXPECT_EQ(camera->pane->x1, 255);
    EXPECT_EQ(camera->pane->y1, 129);
    EXPECT_EQ(camera->horizontalFov, 90 * ONE);
    // With its top bit set the word is negative as a signed value: 0x8AD0 is 35536, and 35536 -
    // 65536 = -30000, so the far plane is at -30000.0.
    EXPECT_EQ(camera->farZ, static_cast<int32_t>(0x8AD00000u));
    // A new pane size moves the corners but must leave the field of view at 90 degrees.
    SetGameCameraPane(camera, 320, 200);
    EXPECT_EQ(camera->pane->x1, 319);
    EXPECT_EQ(camera->horizontalFov, 90 * ONE);
    // The pane is reached through the camera, so it has to be freed first. Both must go, or the
    // block count in TearDown is off.
    PaneFree(camera->pane);
    CAMERA_destroy(camera);
}

// Both pointers are borrowed from literals or from string vectors, which must outlive the cases.
struct MissingFile {
    const char* path;      // on disk
    const char* logLine;   // what LoadTemplates logs
};

// Every failure step of LoadTemplates logs its line and returns 0; what was
// loaded until then goes with Destroy3D.
TEST_F(WorldTest, EachFailureOfLoadTemplatesLogsItsLineAndLeavesNothingAfterDestroy3D) {
    std::vector<MissingFile> cases;
    const char* templates[] = {"ballshad", "goalred", "goalblue", "redShip", "blueShip", "redfield", "blufield",
                               "fldlines", "ball", "boom1", "boom2", "boom3", "boom4", "bullet"};
    // The cases keep c_str() pointers into this vector, so it must be complete before the first
    // case is made: growth moves the strings, and short ones hold their characters inside the
    // object.
    std::vector<std::string> texts;
    for (const char* t : templates) {
        texts.push_back(std::string("template/") + t + ".tpl");
        texts.push_back(std::string("Failed template load template\\") + t + ".tpl\n");
    }
#ifdef _WIN32
    texts.push_back("material/halfwhte.lbm");
    texts.push_back("material/redwipe1.lbm");
    texts.push_back("material/bluwipe1.lbm");
#else
    // Outside Windows a backslash is an ordinary character and case matters, so this is one file
    // name in the working folder and not a path into material/.
    texts.push_back("MATERIAL\\HALFWHTE.LBM");
    texts.push_back("MATERIAL\\REDWIPE1.LBM");
    texts.push_back("MATERIAL\\BLUWIPE1.LBM");
#endif
    // The field templates name their wipe as their own first material, so
    // without a wipe the template fails before the material load.
    const char* materialLines[] = {"Failed material load halfwhite.lbm\n",
                                   "Failed template load template\\redfield.tpl\n",
                                   "Failed template load template\\blufield.tpl\n"};
    // Entries 0 to 27 are the 14 templates as pairs of path and log line; entries 28 to 30 are the
    // material paths, whose lines come from materialLines.
    for (size_t i = 0; i < 28; i += 2) cases.push_back({texts[i].c_str(), texts[i + 1].c_str()});
    for (int i = 0; i < 3; ++i) cases.push_back({texts[28 + i].c_str(), materialLines[i]});
    cases.push_back({"masks/cockpit.msk", "Failed mask load cockpit.msk\n"});
    cases.push_back({"masks/cockpit2.msk", "Failed mask load cockpit2.msk\n"});
    std::vector<std::string> lights;
    for (int i = 8; i >= 1; --i) {
        lights.push_back("masks/light" + std::to_string(i) + ".msk");
        lights.push_back("Failed mask load masks\\light" + std::to_string(i) + ".msk\n");
    }
    // As with texts, the pointers are taken only after lights has stopped growing.
    for (size_t i = 0; i < lights.size(); i += 2) cases.push_back({lights[i].c_str(), lights[i + 1].c_str()});
    // 14 templates, 3 materials, 2 cockpit masks and 8 light masks make 27.
    ASSERT_EQ(cases.size(), 27u);
    for (const MissingFile& c : cases) {
        SCOPED_TRACE(c.path);
        std::filesystem::rename(c.path, "kept.bin");
        // The log grows over all cases, so only the part written from here on is searched.
        // Otherwise the redfield.tpl line of the template case would also satisfy the later case
        // of the missing red wipe.
        size_t logged = data.Log().size();
        // Init3D must still succeed, which shows that the missing file is needed by LoadTemplates
        // alone.
        ASSERT_EQ(Init3D(), 1);
        EXPECT_EQ(LoadTemplates(), 0);
        std::string log = data.Log().substr(logged);
        EXPECT_NE(log.find(c.logLine), std::string::npos) << log;
        Destroy3D();
        ExpectNothingLeft();
        // The file returns before the next case, so that exactly one is missing each time.
        std::filesystem::rename("kept.bin", c.path);
    }
}

TEST_F(WorldTest, LoadTemplatesHoldsTheGameResourcesAndFreeTemplatesGivesBackExactly) {
    // The second round shows that a new game can start in the same process after the first has
    // been torn down.
    for (int game = 0; game < 2; ++game) {
        SCOPED_TRACE(game);
        ASSERT_EQ(Init3D(), 1);
        ASSERT_EQ(LoadTemplates(), 1);
        for (int i = 0; i < GAME_TEMPLATES; ++i) ASSERT_NE(GameTemplates[i], nullptr) << i;
        // Two slots share one template object, which therefore counts two references; the bullet
        // has one slot and one reference.
        EXPECT_EQ(GameTemplates[TPL_BALL], GameTemplates[TPL_BALL_SECOND]);
        EXPECT_EQ(GameTemplates[TPL_BALL]->references, 2);
        EXPECT_EQ(GameTemplates[TPL_BULLET]->references, 1);
        EXPECT_EQ(BallTemplate, GameTemplates[TPL_BALL]);
        EXPECT_EQ(ImpactTemplates[3], GameTemplates[TPL_BOOM4]);
        EXPECT_EQ(GameTemplates[TPL_RED_FIELD]->materials[0].material, RedWipeMaterial);
        EXPECT_EQ(GameTemplates[TPL_BLUE_FIELD]->materials[0].material, BlueWipeMaterial);
        ASSERT_NE(CockpitMask.bytes, nullptr);
        for (const ScreenMask& m : LightMasks) EXPECT_NE(m.bytes, nullptr);
        // Both values are read now because FreeTemplates sets HalfWhiteMaterial to null.
        MATERIAL* half = HalfWhiteMaterial;
        int32_t halfRefs = half->references;
        // The red field template is still read through GameTemplates after this call, so the
        // template objects have to last until Destroy3D.
        FreeTemplates();
        // The wipes stand in their templates only while the game holds them.
        EXPECT_STREQ(GameTemplates[TPL_RED_FIELD]->materials[0].material->name, "MATERIAL\\REDWIPE1.LBM");
        EXPECT_EQ(HalfWhiteMaterial, nullptr);
        EXPECT_EQ(CockpitMask.bytes, nullptr);
        EXPECT_EQ(HudPanes[PANE_GAUGE], nullptr);
        EXPECT_GE(halfRefs, 1);
        // A repeated call must find nothing more to give back; a second release would upset the
        // counts checked below.
        FreeTemplates();
        Destroy3D();
        ExpectNothingLeft();
    }
}

// The body ends with everything still held, so the real check is TearDown: its Destroy3D has to
// release the resources without an earlier FreeTemplates.
TEST_F(WorldTest, Destroy3DAfterLoadTemplatesRunsFreeTemplatesItself) {
    ASSERT_EQ(Init3D(), 1);
    ASSERT_EQ(LoadTemplates(), 1);
    // A shape's template reference taken by a handler is not handed back;
    // the world takes it with the cache.
    ASSERT_NE(LoadTemplateRef("template\\floor.tpl"), nullptr);
}

// A mask file is a four-byte length, low byte first, followed by that many bytes. The cases cover
// a length of zero, one above the limit, a file too short for the length word, an exact body and a
// body one byte short.
TEST(MaskFile, LengthOutsideOneTo300000OrShortBodyGivesNull) {
    GameFolder folder;
    OpenDebugLog("zintrix.log");
    struct Case {
        std::vector<uint8_t> bytes;
        uint32_t length;  // 0: refused
    };
    // Low byte first: 300001 is 0x000493E1 and becomes E1 93 04 00.
    auto word = [](uint32_t n) {
        return std::vector<uint8_t>{uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    };
    std::vector<Case> cases = {
        {word(0), 0},
        {word(300001), 0},
        {{1, 0}, 0},
    };
    std::vector<uint8_t> three = word(3);
    three.insert(three.end(), {7, 8, 9});
    cases.push_back({three, 3});
    std::vector<uint8_t> shortBody = word(4);
    shortBody.insert(shortBody.end(), {7, 8, 9});
    cases.push_back({shortBody, 0});
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        folder.Write("masks/m.msk", cases[i].bytes);
        // Starts at a value that no case expects, so a refused file passes only if LoadMask itself
        // sets the length to 0.
        uint32_t length = 99;
        uint8_t* mask = LoadMask("masks\\m.msk", &length);
        EXPECT_EQ(length, cases[i].length);
        EXPECT_EQ(mask != nullptr, cases[i].length != 0);
        if (mask) {
            // The result starts at the body, not at the length word: index 2 of 7, 8, 9 is 9,
            // while the word's third byte would be 0.
            EXPECT_EQ(mask[2], 9);
        }
        // The caller owns the mask and releases it with free, which accepts null for the refused
        // cases.
        free(mask);
    }
    uint32_t length = 5;
    EXPECT_EQ(LoadMask("masks\\none.msk", &length), nullptr);
    EXPECT_EQ(length, 0u);
    // The log is closed before it is read, so that its lines are in the file.
    CloseDebugLog();
    EXPECT_NE(folder.ReadText("zintrix.log").find("File open failure: LoadMask, masks\\none.msk\n"),
              std::string::npos);
}

// -1 dB per 100.0 of octagonal distance from the local skate; from 2000.0 on
// nothing is played.
TEST(GameSounds, VolumeFallsWithOctagonalDistanceAndStopsAt2000) {
    GameObject skate{};
    MATRIX_identity(&skate.transform);
    // Elements 3 and 7 hold the x and y position, which puts the skate at (100, -50).
    skate.transform.w[3] = 100 * ONE;
    skate.transform.w[7] = -50 * ONE;
    // The global is about to point at a local object, so the old value is kept and put back at the
    // end.
    GameObject* previous = LocalShip;
    LocalShip = &skate;
    // The distance is the larger of the two axis differences plus half the smaller: (600, 1950) is
    // 500 and 2000 away, so 2000 + 250 = 2250. Volumes are hundredths of a decibel at or below 0,
    // which leaves the positive 1 free to mean that nothing is played.
    struct Case {
        double x, y;
        int32_t distance;  // whole units
        int32_t volume;
    } cases[] = {
        {100, -50, 0, 0},
        {2099, -50, 1999, -1999},
        {2100, -50, 2000, 1},
        {100, 1950, 2000, 1},
        {1100, 950, 1500, -1500},   // 1000 + 1000 / 2
        {-900, -1050, 1500, -1500},
        {600, 1950, 2250, 1},
    };
    for (const Case& c : cases) {
        VECTOR p{static_cast<int32_t>(c.x * ONE), static_cast<int32_t>(c.y * ONE), 0};
        EXPECT_EQ(DistanceToLocalSkate(&p), c.distance * ONE) << c.x << "," << c.y;
        EXPECT_EQ(VolumeAtDistance(DistanceToLocalSkate(&p)), c.volume) << c.x << "," << c.y;
    }
    // The fraction is cut, not rounded: just under 2000.0 still gives -1999, so silence begins
    // exactly at 2000.0.
    EXPECT_EQ(VolumeAtDistance(1999 * ONE + ONE - 1), -1999);
    // Sound off, no skate, no wave: nothing is played and nothing breaks.
    VECTOR near{100 * ONE, 0, 0};
    // The point is only 50.0 from the skate and well within hearing, so the distance is not what
    // keeps these calls silent. The first has sound off, the second has sound on but no skate.
    uint16_t sound = SoundOn;
    SoundOn = 0;
    PlaySoundAt(BumpWave, &near);
    SoundOn = 1;
    LocalShip = nullptr;
    PlaySoundAt(BumpWave, &near);
    SoundOn = sound;
    LocalShip = previous;
}

}  // namespace

namespace {

// Every mask of the data set loads, is at most 300000 bytes and blits whole.
TEST(GeneratedMasks, EveryMaskLoadsAndBlitsToTheEnd) {
    GameDataFolder data;
    ASSERT_TRUE(data.Ok());
    std::vector<std::string> names = {"cockpit", "cockpit2"};
    for (int i = 1; i <= 8; ++i) names.push_back("light" + std::to_string(i));
    // The padded buffer has rows of 384 bytes, 320 for the picture and 64 that the blit has to
    // skip; its last argument is that skip.
    std::vector<uint8_t> screen(320 * 200, 0), padded(384 * 200, 0);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        uint32_t length = 0;
        uint8_t* mask = LoadMask(("masks\\" + name + ".msk").c_str(), &length);
        ASSERT_NE(mask, nullptr);
        EXPECT_LE(length, 300000u);
        EXPECT_EQ(MaskBlitPitch(screen.data(), mask, length, 0), MASK_BLIT_DONE);
        EXPECT_EQ(MaskBlitPitch(padded.data(), mask, length, 64), MASK_BLIT_DONE);
        free(mask);
    }
    // The full cockpit leaves the view open and frames the screen's foot;
    // the reduced one leaves exactly 256 x 130 open.
    std::vector<uint8_t> marked(320 * 200, 0xEE);
    // A pixel that still holds 0xEE after the blit counts as one the mask left open.
    uint32_t length = 0;
    uint8_t* full = LoadMask("masks\\cockpit.msk", &length);
    ASSERT_NE(full, nullptr);
    MaskBlitPitch(marked.data(), full, length, 0);
    EXPECT_EQ(marked[100 * 320 + 160], 0xEE);
    EXPECT_NE(marked[199 * 320 + 160], 0xEE);
    free(full);
    marked.assign(320 * 200, 0xEE);
    uint8_t* reduced = LoadMask("masks\\cockpit2.msk", &length);
    ASSERT_NE(reduced, nullptr);
    MaskBlitPitch(marked.data(), reduced, length, 0);
    int32_t open = 0;
    for (int32_t y = 0; y < 200; ++y)
        for (int32_t x = 0; x < 320; ++x) {
            bool view = x < 256 && y < 130;
            if (view) {
                EXPECT_EQ(marked[y * 320 + x], 0xEE) << x << "," << y;
            }
            // Adds 1 for each pixel still open, inside the view or not.
            open += marked[y * 320 + x] == 0xEE;
        }
    // All 33280 pixels of the view were found open above, so an equal total proves that none
    // outside it is.
    EXPECT_EQ(open, 256 * 130);
    free(reduced);
}

}  // namespace
