// Fixtures for the template loader tests: a PSPACE with the game palette in
// a scratch folder, and the small models of tpl_models.h.
#ifndef TESTS_TOOLS_TPL_FIXTURE_H
#define TESTS_TOOLS_TPL_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/pspace.h"
#include "engine/tpl.h"
#include "tests/engine/scratch_dir.h"
#include "tests/tools/tpl_models.h"
#include "tools/writers/palette_writer.h"
#include "tools/writers/sprite_writer.h"
#include "tools/writers/tpl_writer.h"

// A PSPACE with the game palette, files made in a scratch folder.
class TplWorld : public ::testing::Test {
protected:
    void SetUp() override {
        // Material and octree names are relative, as in the game's data.
        home_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.File(""));
        blocks_ = CountedBlocks;
        bytes_ = CountedBytes;
        uint16_t colours[PPL_COLOURS];
        uint8_t used[PPL_COLOURS];
        MakeCraterPalette(colours);
        for (uint8_t& u : used) u = 1;
        pspace_ = PSPACE_construct(2000, 200);  // room for the spans of a small picture
        ASSERT_NE(pspace_, nullptr);
        dir_.Write("crater.ppl", WritePpl(colours, used));
        ASSERT_NE(PSPACE_load_palette(pspace_, "crater.ppl"), nullptr);
        afterSetUp_ = CountedBlocks;
        afterSetUpBytes_ = CountedBytes;
    }
    void TearDown() override {
        PSPACE_destroy(pspace_);
        EXPECT_EQ(CountedBlocks, blocks_);
        EXPECT_EQ(CountedBytes, bytes_);
        std::filesystem::current_path(home_);
    }

    std::string WriteModel(const std::string& name, const ModelDescription& model) {
        std::string error;
        Bytes bytes = BuildTpl(model, &error);
        EXPECT_FALSE(bytes.empty()) << error;
        dir_.Write(name, bytes);
        return name;
    }

    // Nothing the failed call made is left behind.
    void ExpectNothingLeft() {
        EXPECT_EQ(CountedBlocks, afterSetUp_);
        EXPECT_EQ(CountedBytes, afterSetUpBytes_);
        EXPECT_EQ(pspace_->templates, nullptr);
        EXPECT_EQ(pspace_->materials, nullptr);
    }

    std::filesystem::path home_;
    ScratchDir dir_;
    PSPACE* pspace_ = nullptr;
    uint32_t blocks_ = 0, bytes_ = 0, afterSetUp_ = 0, afterSetUpBytes_ = 0;
};

#endif
