// The parts of a match's 3D world that the field loader and the objects
// reach, made for a test in a temporary working folder: the PSPACE with a
// palette, the three scene lists, the world object list, and small
// templates written with the generator's template writer.
#ifndef TESTS_MATCH_WORLD_FIXTURE_H
#define TESTS_MATCH_WORLD_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/list.h"
#include "engine/locale.h"
#include "engine/palette.h"
#include "engine/pspace.h"
#include "engine/tpl.h"
#include "match/game_object.h"
#include "match/world.h"
#include "tests/match/game_folder.h"
#include "tools/writers/tpl_writer.h"

// A unit quad with one colour material.
inline ModelDescription TestQuad(const std::string& colour) {
    ModelDescription m;
    m.materials = {colour};
    m.vertices = {{-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}};
    m.faces = {{{{0, 0, 0}, {1, 1, 0}, {2, 1, 1}, {3, 0, 1}}, 0}};
    return m;
}

class WorldFixture : public ::testing::Test {
protected:
    void SetUp() override {
        pspace = PSPACE_construct(64, 8);
        ASSERT_NE(pspace, nullptr);
        ThePspace = pspace;
        PALETTE* palette = PALETTE_construct(pspace);
        ASSERT_NE(palette, nullptr);
        PSPACE_set_palette(pspace, palette);
        WorldLocale = LOCALE_construct(pspace, WORLD_LOCALE_PLACES);
        BackgroundLocale = LOCALE_construct(pspace, BACKGROUND_LOCALE_PLACES);
        FlatLocale = LOCALE_construct(pspace, FLAT_LOCALE_PLACES);
        WorldObjectList = CreateList();
        ASSERT_TRUE(WorldLocale && BackgroundLocale && FlatLocale && WorldObjectList);
    }
    void TearDown() override {
        ASSERT_NE(WorldObjectList, nullptr);
        for (auto* o = static_cast<GameObject*>(ListFirst(WorldObjectList)); o;
             o = static_cast<GameObject*>(ListNext(WorldObjectList))) {
            o->flags |= OBJECT_PURGE;
        }
        RemoveFlaggedObjects(WorldObjectList, OBJECT_PURGE, WorldLocale);
        ListDestroy(WorldObjectList);
        WorldObjectList = nullptr;
        LOCALE_destroy(WorldLocale);
        LOCALE_destroy(BackgroundLocale);
        LOCALE_destroy(FlatLocale);
        WorldLocale = BackgroundLocale = FlatLocale = nullptr;
        // The references that LoadTemplateRef takes are held for the game's
        // length; the game's end gives them back with the templates.
        while (pspace->templates) TPL_destroy(static_cast<TPL*>(pspace->templates->value));
        PSPACE_destroy(pspace);
    }

    // A template file under the working folder ('/' between folders).
    void WriteTemplate(const std::string& name, const std::string& colour = "200 40 40.RGB") {
        std::string why;
        Bytes bytes = BuildTpl(TestQuad(colour), &why);
        ASSERT_FALSE(bytes.empty()) << why;
        folder.Write(name, bytes);
    }

    int32_t WorldCount() const { return WorldLocale->count; }

    GameFolder folder;
    PSPACE* pspace = nullptr;
};

#endif
