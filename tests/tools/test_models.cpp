// The generator's model set: every template the game opens loads with its
// materials, sprite tables and octree, and the shapes face the right way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

#include "engine/fileload.h"
#include "engine/material.h"
#include "engine/object.h"
#include "engine/pspace.h"
#include "engine/tpl.h"
#include "tests/engine/scratch_dir.h"
#include "tools/writers/models.h"
#include "tools/writers/palette_writer.h"

namespace {
class ModelSet : public ::testing::Test {
protected:
    void SetUp() override {
        blocks_ = CountedBlocks;
        std::string error;
        files_ = MakeModelFiles(&error);
        ASSERT_FALSE(files_.empty()) << error;
        ASSERT_TRUE(WriteModels(dir_.File("")));
        uint16_t colours[PPL_COLOURS];
        uint8_t used[PPL_COLOURS];
        MakeCraterPalette(colours);
        for (uint8_t& u : used) u = 1;
        dir_.Write("crater.ppl", WritePpl(colours, used));
#ifndef _WIN32
        // The game names its files the Windows way ("template\ball.tpl"),
        // and materials open their names in upper case; on this host those
        // are plain file names, so each file gets both as aliases.
        for (const ModelFile& file : files_) {
            std::string windows = file.path;
            std::replace(windows.begin(), windows.end(), '/', '\\');
            std::string upper = windows;
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            dir_.Write(windows, file.bytes);
            dir_.Write(upper, file.bytes);
        }
#endif
        home_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.File(""));
        pspace_ = PSPACE_construct(100, 10);
        ASSERT_NE(pspace_, nullptr);
        ASSERT_NE(PSPACE_load_palette(pspace_, "crater.ppl"), nullptr);
    }
    void TearDown() override {
        for (auto& [name, tpl] : loaded_) TPL_destroy(tpl);
        PSPACE_destroy(pspace_);
        std::filesystem::current_path(home_);
        EXPECT_EQ(CountedBlocks, blocks_);
    }

    TPL* Load(const std::string& name) {
        auto found = loaded_.find(name);
        if (found != loaded_.end()) return found->second;
        TPL* tpl = TPL_load(pspace_, name.c_str());
        EXPECT_NE(tpl, nullptr) << name << ": " << pspace_->errorText;
        if (tpl) loaded_[name] = tpl;
        return tpl;
    }

    // Whether a face of the template is seen from its front from the eye.
    static bool Front(const TPL* tpl, int32_t face, double x, double y, double z) {
        int32_t n = tpl->faceNormal[face];
        double dot = tpl->normalX[n] / 65536.0 * x + tpl->normalY[n] / 65536.0 * y + tpl->normalZ[n] / 65536.0 * z;
        return dot + tpl->facePlane[face] / 65536.0 >= 0;
    }

    std::vector<ModelFile> files_;
    ScratchDir dir_;
    std::filesystem::path home_;
    PSPACE* pspace_ = nullptr;
    std::map<std::string, TPL*> loaded_;
    uint32_t blocks_ = 0;
};

TEST_F(ModelSet, EveryTemplateTheGameOpensLoadsAndMakesAShape) {
    ASSERT_EQ(ModelTemplateCount, 20u);  // with the two fields' backgrounds and grounds
    for (unsigned i = 0; i < ModelTemplateCount; ++i) {
        TPL* tpl = Load(ModelTemplateNames[i]);
        ASSERT_NE(tpl, nullptr);
        for (int32_t m = 0; m < tpl->materialCount; ++m) EXPECT_NE(tpl->materials[m].material, nullptr);
        OBJECT* shape = ShapeConstruct(tpl);
        ASSERT_NE(shape, nullptr) << ModelTemplateNames[i];
        tpl->references += 1;  // keep it cached past the shape, as the game's loader does
        OBJECT_destroy(shape);
    }
    // The goal animation's materials load too.
    for (const char* name : {"material\\halfwhte.lbm", "material\\redwipe1.lbm", "material\\bluwipe1.lbm"}) {
        MATERIAL* material = MATERIAL_load(pspace_, name);
        ASSERT_NE(material, nullptr) << name << ": " << pspace_->errorText;
        EXPECT_EQ(material->kind & MATERIAL_KIND_IMAGE, MATERIAL_KIND_IMAGE) << name;
        EXPECT_EQ((material->kind & MATERIAL_KIND_TRANSPARENT) != 0, std::string(name).find("half") != std::string::npos)
            << name;
        MATERIAL_release(material);
    }
}

TEST_F(ModelSet, CameraFacingModelsHoldTheirFrames) {
    const struct {
        const char* name;
        int32_t frames;
    } table[] = {{"template\\ball.tpl", 4},  {"template\\boom1.tpl", 5}, {"template\\boom2.tpl", 5},
                 {"template\\boom3.tpl", 5}, {"template\\boom4.tpl", 5}};
    for (const auto& c : table) {
        TPL* tpl = Load(c.name);
        ASSERT_NE(tpl, nullptr);
        EXPECT_EQ(tpl->cameraFacing, 1);
        ASSERT_EQ(tpl->faceCount, 1);
        EXPECT_EQ(tpl->faceCornerCount[0], 4);
        OBJECT* shape = ShapeConstruct(tpl);
        tpl->references += 1;
        OBJECT_set_frame(shape, 1000);
        EXPECT_EQ(shape->frame, c.frames - 1) << c.name;
        EXPECT_EQ(shape->firstSprite, (c.frames - 1) * 226) << c.name;
        OBJECT_destroy(shape);
    }
}

TEST_F(ModelSet, TheGoalsScrollTheirFirstMaterial) {
    for (const char* name : {"template\\redfield.tpl", "template\\blufield.tpl"}) {
        TPL* tpl = Load(name);
        ASSERT_NE(tpl, nullptr);
        MATERIAL* wipe = tpl->materials[0].material;
        EXPECT_NE(wipe->cache, nullptr) << name;  // an image, so u moves the texture
        // The frame scrolls while corner 0's first u is at most 4.0.
        EXPECT_LE(tpl->cornerU1[0], 4 * 0x10000) << name;
        for (int32_t c = 0; c < tpl->cornerCount; ++c) {
            EXPECT_GE(tpl->cornerU1[c], 0);
            EXPECT_LE(tpl->cornerU2[c], 4 * 0x10000);
        }
        // 180 wide: the goal counts between x = -90 and +90.
        EXPECT_GE(tpl->sphereRadius, 90 * 0x10000);
    }
}

TEST_F(ModelSet, TheFloorCarriesPartsAndItsOctree) {
    TPL* floor = Load("template\\floor.tpl");
    ASSERT_NE(floor, nullptr);
    EXPECT_NE(floor->octree, nullptr);
    EXPECT_EQ(floor->partCount, 4);
    EXPECT_GE(floor->sphereRadius, 2200 * 0x10000);
    // Seen from above (z grows downward) every tile and line shows its front.
    TPL* lines = Load("template\\fldlines.tpl");
    ASSERT_NE(lines, nullptr);
    for (TPL* tpl : {floor, lines})
        for (int32_t f = 0; f < tpl->faceCount; ++f) {
            EXPECT_TRUE(Front(tpl, f, 0, 0, -100)) << tpl->name << " face " << f;
            EXPECT_FALSE(Front(tpl, f, 0, 0, 100)) << tpl->name << " face " << f;
        }
}

// Closed solids show every face's front from outside along its normal and
// none from inside.
TEST_F(ModelSet, SolidsFaceOutward) {
    const struct {
        const char* name;
        double cx, cy, cz;
    } table[] = {{"template\\redShip.tpl", 0, 6, 0},
                 {"template\\blueShip.tpl", 0, 6, 0},
                 {"template\\bullet.tpl", 0, 0, 0},
                 {"template\\goalred.tpl", 0, 0, -35}};
    for (const auto& c : table) {
        TPL* tpl = Load(c.name);
        ASSERT_NE(tpl, nullptr);
        for (int32_t f = 0; f < tpl->faceCount; ++f) {
            int32_t n = tpl->faceNormal[f];
            double far = 1000;
            EXPECT_TRUE(Front(tpl, f, c.cx + far * tpl->normalX[n] / 65536.0, c.cy + far * tpl->normalY[n] / 65536.0,
                              c.cz + far * tpl->normalZ[n] / 65536.0))
                << c.name << " face " << f;
        }
    }
    TPL* skate = Load("template\\redShip.tpl");
    for (int32_t f = 0; f < 6; ++f) EXPECT_FALSE(Front(skate, f, 0, 6, 0)) << f;  // the hull, from inside
    // Red and blue skates differ in their hull colour only.
    TPL* blue = Load("template\\blueShip.tpl");
    EXPECT_NE(skate->materials[0].material, blue->materials[0].material);
    EXPECT_EQ(skate->faceCount, blue->faceCount);
}

TEST_F(ModelSet, TheSetIsTheSameOnEveryRun) {
    std::string error;
    std::vector<ModelFile> again = MakeModelFiles(&error);
    ASSERT_EQ(again.size(), files_.size());
    for (size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i].path, files_[i].path);
        EXPECT_TRUE(again[i].bytes == files_[i].bytes) << again[i].path;
    }
}
}  // namespace
