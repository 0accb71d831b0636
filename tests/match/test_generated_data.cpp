// The generator's skates, players and fields, loaded by the game's own
// readers and checked against what the match needs of them; a skate dropped
// on each generated field hovers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "engine/object.h"
#include "engine/tpl.h"
#include "match/field.h"
#include "match/game_object.h"
#include "match/hover.h"
#include "match/player_file.h"
#include "match/ship_state.h"
#include "match/skate_file.h"
#include "match/surface.h"
#include "tests/match/world_fixture.h"
#include "tools/writers/match_files.h"
#include "tools/writers/models.h"

namespace {

// The fixture tests write the generator's output into the game folder and read it back through
// LoadSkateFile, LoadPlayerFile and LoadField, so a writer and a reader that disagree fail here.
// Put notes the paths it writes, and Written looks there when a loaded record names another file.
// The later tests need no fixture and look at the generator's names, bytes and folders directly.
// Values are 16.16 fixed point with z growing downward, so 65536 is 1.0 and a height above the
// ground is ground minus z.
const int32_t ONE = 65536;

class GeneratedData : public WorldFixture {
protected:
    // An empty list is how either generator reports failure, with the reason in error. A failed
    // assertion here keeps the test body from running on half a data set. The models are written
    // too, because a field's goal shapes come from templates.
    void SetUp() override {
        WorldFixture::SetUp();
        std::string error;
        std::vector<MatchFile> match = MakeMatchFiles(&error);
        ASSERT_FALSE(match.empty()) << error;
        std::vector<ModelFile> models = MakeModelFiles(&error);
        ASSERT_FALSE(models.empty()) << error;
        for (const MatchFile& f : match) Put(f.path, f.bytes);
        for (const ModelFile& f : models) Put(f.path, f.bytes);
    }
    // Under the file's own path; on a host whose file names are not the
    // game's, also under the Windows spelling and its upper case, which is
    // how the engine opens the names written inside templates.
    void Put(const std::string& path, const Bytes& bytes) {
        folder.Write(path, bytes);
        // Only the slash spelling is noted, so Written has to fold separators and case itself.
        written.insert(path);
#ifndef _WIN32
        // On such a host a backslash is an ordinary character, so Fields/Height/ice.hgt also
        // becomes two flat files, Fields\Height\ice.hgt and FIELDS\HEIGHT\ICE.HGT, beside the real
        // folders.
        std::string windows = path;
        std::replace(windows.begin(), windows.end(), '/', '\\');
        std::string upper = windows;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        folder.Write(windows, bytes);
        folder.Write(upper, bytes);
#endif
    }
    // The path is taken by value because its backslashes are rewritten. The set orders names by
    // exact case, so a lookup could miss a match and the names are walked instead. Sizes are
    // compared first, since std::equal would otherwise read past the end of a shorter path.
    bool Written(std::string path) const {
        std::replace(path.begin(), path.end(), '\\', '/');
        for (const std::string& w : written) {
            if (w.size() == path.size() && std::equal(w.begin(), w.end(), path.begin(), [](char a, char b) {
                    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                })) {
                return true;
            }
        }
        return false;
    }
    std::set<std::string> written;
};

TEST_F(GeneratedData, SkatesHoverableAndDrivable) {
    ASSERT_GE(MatchSkateCount, 4u);
    bool beginner = false;
    for (unsigned i = 0; i < MatchSkateCount; ++i) {
        SkateRecord* s = LoadSkateFile(MatchSkateFiles[i], nullptr);
        ASSERT_NE(s, nullptr) << MatchSkateFiles[i];
        // ASkateHoversOnEachField loads this skate by name, so the set must contain it.
        beginner = beginner || strcmp(MatchSkateFiles[i], "Beginner.skt") == 0;
        EXPECT_STREQ(s->fileName, MatchSkateFiles[i]);
        EXPECT_GT(s->Mass, 0);
        EXPECT_GT(s->MomentumFactor, 0);
        // These two factors may be negative; only zero is ruled out.
        EXPECT_NE(s->GrabBallMomentumFactor, 0);
        EXPECT_NE(s->ShootBallMomentumFactor, 0);
        EXPECT_GT(s->ShotFieldSize, 45 * ONE);
        EXPECT_NE(s->GrabBallDistance, s->ShootBallDistance);
        // Friction multiplies the velocity on each hover step, so it must lie strictly between 0
        // and 1.0: zero would stop the skate at once and 1.0 would never slow it.
        EXPECT_GT(s->Friction, 0);
        EXPECT_LT(s->Friction, ONE);
        for (int32_t f : {s->ThrustFactor, s->ReverseThrustFactor, s->SlideThrustFactor, s->TurnFactor, s->SpinFriction,
                          s->Radius, s->GrabBallDistance, s->GrabFieldSize, s->GrabStrength, s->OffenseShotStrength,
                          s->DefenseShotStrength, s->BallDragFactor, s->Altitude}) {
            EXPECT_GT(f, 0) << s->name;
        }
        EXPECT_GT(s->length, 0);
        EXPECT_GT(s->years, 0);
        // The stored length leaves out the terminating zero: a description of "abc" has length 3.
        EXPECT_EQ(static_cast<size_t>(s->descriptionLength), strlen(s->description)) << s->name;
        // The skate's models as its handler names them, and its shadow.
        for (const char* team : {"red", "blue"}) {
            // The team's word is put straight in front of the template name, so one skate record
            // needs two model files, one for each team.
            EXPECT_TRUE(Written(std::string("template/") + team + s->templateName)) << team << s->templateName;
        }
        EXPECT_TRUE(Written(std::string("template/") + s->shadow)) << s->shadow;
        FreeSkateRecord(s);
    }
    EXPECT_TRUE(beginner);
}

TEST_F(GeneratedData, PlayersLoadWithSoundPlayParameters) {
    ASSERT_EQ(MatchHumanPlayerCount, 6u);  // one per machine of a full network game
    ASSERT_GE(MatchComputerPlayerCount, 8u);
    // A set drops duplicates, so its size equals the player count only when no two display names
    // are the same.
    std::set<std::string> humanNames;
    for (unsigned i = 0; i < MatchHumanPlayerCount; ++i) {
        PlayerRecord* p = LoadPlayerFile(MatchHumanPlayerFiles[i], PLAYER_LOCAL_HUMAN, nullptr);
        ASSERT_NE(p, nullptr) << MatchHumanPlayerFiles[i];
        humanNames.insert(p->displayName);
        EXPECT_EQ(p->playerKind, PLAYER_LOCAL_HUMAN);
        EXPECT_STREQ(p->fileName, MatchHumanPlayerFiles[i]);
        SkateRecord* s = LoadSkateFile(p->skateFile, nullptr);
        EXPECT_NE(s, nullptr) << p->skateFile;
        FreeSkateRecord(s);
        FreePlayerRecord(p);
    }
    EXPECT_EQ(humanNames.size(), MatchHumanPlayerCount) << "a network game sorts its roster by name";
    std::set<std::string> parameters;
    for (unsigned i = 0; i < MatchComputerPlayerCount; ++i) {
        PlayerRecord* p = LoadPlayerFile(MatchComputerPlayerFiles[i], PLAYER_COMPUTER, nullptr);
        ASSERT_NE(p, nullptr) << MatchComputerPlayerFiles[i];
        EXPECT_EQ(p->playerKind, PLAYER_COMPUTER);
        // Delay is stored minus one: 1 .. 100 in the file.
        EXPECT_GE(p->Delay, 0) << p->displayName;
        EXPECT_LE(p->Delay, 99) << p->displayName;
        EXPECT_GE(p->LookAhead, 1);
        EXPECT_LE(p->LookAhead, 300);
        EXPECT_GE(p->ShotTime, 1);
        EXPECT_NE(p->FailChance, 0u);
        // The bits of HalfFailChance must all be set in FailChance too. With 7 and 3, 3 & ~7 is 0
        // and passes; with 7 and 8 the 8 remains and fails.
        EXPECT_EQ(p->HalfFailChance & ~p->FailChance, 0u) << p->displayName;
        EXPECT_GT(p->ZSpeed, 0);
        EXPECT_GT(p->TurnSpeed, 0);
        ASSERT_NE(p->description, nullptr);
        SkateRecord* s = LoadSkateFile(p->skateFile, nullptr);
        EXPECT_NE(s, nullptr) << p->skateFile;
        FreeSkateRecord(s);
        // The play parameters are compared as raw bytes, from ShootAwayAngle up to
        // PLAYER_SHARED_BYTES. The length is passed because the bytes may contain zeros, which
        // would cut a C string short.
        parameters.insert(std::string(reinterpret_cast<const char*>(&p->ShootAwayAngle),
                                      PLAYER_SHARED_BYTES - offsetof(PlayerRecord, ShootAwayAngle)));
        // A save and a load give the same record.
        PlayerRecord before = *p;
        // The copy is taken before saving, so a change that saving made to the record would show
        // as well. The copy is shallow and shares the description pointer with p, so it must not
        // be freed.
        SavePlayerFile(p);
        PlayerRecord* again = LoadPlayerFile(MatchComputerPlayerFiles[i], PLAYER_COMPUTER, nullptr);
        ASSERT_NE(again, nullptr);
        // The description is a pointer and differs between two loads, so the comparison stops
        // before it and resumes at ShootAwayAngle.
        EXPECT_EQ(memcmp(again, &before, offsetof(PlayerRecord, description)), 0);
        EXPECT_EQ(memcmp(&again->ShootAwayAngle, &before.ShootAwayAngle,
                         PLAYER_SHARED_BYTES - offsetof(PlayerRecord, ShootAwayAngle)),
                  0);
        FreePlayerRecord(again);
        FreePlayerRecord(p);
    }
    EXPECT_EQ(parameters.size(), MatchComputerPlayerCount);  // all different
}

TEST_F(GeneratedData, FieldsLoadWithEveryPartTheMatchUses) {
    ASSERT_GE(MatchFieldCount, 2u);
    bool ice = false;
    for (unsigned f = 0; f < MatchFieldCount; ++f) {
        // The returned name belongs to the caller and is released with free.
        char* display = ReadFileDisplayName(MatchFieldFiles[f], ".\\Fields\\");
        ASSERT_NE(display, nullptr);
        ice = ice || strncmp(display, "Ice", 3) == 0;
        free(display);
        Field* field = LoadField(MatchFieldFiles[f]);
        ASSERT_NE(field, nullptr) << MatchFieldFiles[f];
        // The grid covers the boundary and the ends beyond the goal lines.
        double x0 = -field->gridOriginX / 65536.0, y0 = -field->gridOriginY / 65536.0;
        // Grid points are 32.0 apart and point 0 lies at minus the origin. With an origin of 640.0
        // and 41 points the grid runs from -640 to -640 + 32 x 40 = 640.
        double x1 = x0 + 32.0 * (field->gridWidth - 1), y1 = y0 + 32.0 * (field->gridDepth - 1);
        for (int32_t i = 0; i < field->boundaryCount; ++i) {
            EXPECT_GT(field->boundary[i].x / 65536.0, x0);
            EXPECT_LT(field->boundary[i].x / 65536.0, x1);
            EXPECT_GT(field->boundary[i].y / 65536.0, y0);
            EXPECT_LT(field->boundary[i].y / 65536.0, y1);
        }
        // The goal lines are at -1950 and +1950; the grid must reach more than two cells, 64.0,
        // past each.
        EXPECT_LT(y0, -1950.0 - 64);
        EXPECT_GT(y1, 1950.0 + 64);
        // Gentle relief: some, and neighbours far closer than 1024.0.
        int32_t lowest = field->heights[0], highest = field->heights[0], steepest = 0;
        for (int j = 0; j < field->gridDepth; ++j) {
            for (int i = 0; i < field->gridWidth; ++i) {
                int32_t h = field->heights[j * field->gridWidth + i];
                lowest = std::min(lowest, h);
                highest = std::max(highest, h);
                // Looking only left and up is enough to meet each pair of neighbours once. Column
                // 0 has no left neighbour and row 0 none above.
                if (i > 0) steepest = std::max(steepest, std::abs(h - field->heights[j * field->gridWidth + i - 1]));
                if (j > 0) steepest = std::max(steepest, std::abs(h - field->heights[(j - 1) * field->gridWidth + i]));
            }
        }
        EXPECT_GT(highest - lowest, ONE / 2);
        // Less than 4.0 over a cell of 32.0 keeps the slope along the grid below 1 in 8.
        EXPECT_LT(steepest, 4 * ONE);
        // Posts 0 and 1 at the -1950 goal, 2 and 3 at +1950; blue goal first.
        for (int p = 0; p < 4; ++p) {
            ASSERT_NE(field->goalPosts[p], nullptr) << p;
            EXPECT_EQ(field->goalPostPositions[p].y, (p < 2 ? -1950 : 1950) * ONE);
            EXPECT_EQ(std::abs(field->goalPostPositions[p].x), 90 * ONE);
        }
        // This has to stop the test on failure, because the next lines follow both pointers.
        ASSERT_TRUE(field->goalShapes[0] && field->goalShapes[1]);
        EXPECT_NE(strstr(field->goalShapes[0]->tpl->name, "blu"), nullptr);
        EXPECT_NE(strstr(field->goalShapes[1]->tpl->name, "red"), nullptr);
        EXPECT_GE(field->obstacleCount, 1);
        EXPECT_GE(field->boundaryCount, 3);
        // One coordinate may be zero, but not both, which is what a start point never filled in
        // would hold.
        for (const VECTOR& s : field->startPoints) EXPECT_FALSE(s.x == 0 && s.y == 0);
        for (int s = 0; s < 6; ++s) EXPECT_GT(field->startPoints[s].y, 0);  // team 1 defends +1950
        for (int s = 6; s < 12; ++s) EXPECT_LT(field->startPoints[s].y, 0);
        EXPECT_TRUE(field->modelC && field->modelD);
        FreeField(field);
        // FreeField must take out everything LoadField put into the world, or the next field would
        // start among leftovers.
        EXPECT_EQ(WorldObjectList->count, 0u);
        EXPECT_EQ(WorldLocale->count, 0);
    }
    EXPECT_TRUE(ice);
}

TEST_F(GeneratedData, ASkateHoversOnEachField) {
    for (unsigned f = 0; f < MatchFieldCount; ++f) {
        CurrentField = LoadField(MatchFieldFiles[f]);
        ASSERT_NE(CurrentField, nullptr);
        GameObject skate;
        memset(&skate, 0, sizeof skate);
        ShipState* state = static_cast<ShipState*>(calloc(1, sizeof(ShipState)));
        // Given a record, the loader fills it in place instead of handing back a new one. The
        // record is part of state, so at the end its description is freed separately and then
        // state as a whole.
        ASSERT_NE(LoadSkateFile("Beginner.skt", &state->skate), nullptr);
        // The points are (0, 40.0), (30.0, -20.0) and (-30.0, -20.0) in the skate's own x and z, a
        // triangle whose centre is the skate's origin.
        state->skate.hoverPoints[0] = {0, 0, 2621440};
        state->skate.hoverPoints[1] = {1966080, 0, -1310719};
        state->skate.hoverPoints[2] = {-1966079, 0, -1310719};
        // A zeroed matrix is no rotation; the identity means that no turn is carried into the
        // first step.
        MATRIX_identity(&state->spin);
        skate.state = state;
        MATRIX_identity(&skate.transform);
        // This turns the skate's own +y to world -z, which is up.
        MATRIX_rotate(&skate.transform, 1, 1, -ANGLE_90);
        VECTOR p = CurrentField->startPoints[3];
        p.z = GroundHeight(p.x, p.y, nullptr) - 30 * ONE;
        for (int t = 0; t < 600; ++t) {
            VECTOR next;
            // The step hands the new position back in next, and the caller must store it in the
            // transform before the next tick.
            HoverPhysicsStep(&skate, &p, &next);
            p = next;
            MATRIX_set_translation_v(&skate.transform, &p);
            // Ticks 0 to 120 let the drop from 30.0 settle; from 121 on the height must stay
            // between 20.0 and 26.0.
            if (t > 120) {
                double above = (GroundHeight(p.x, p.y, nullptr) - p.z) / 65536.0;
                ASSERT_GT(above, 20.0) << MatchFieldFiles[f] << " tick " << t;
                ASSERT_LT(above, 26.0) << MatchFieldFiles[f] << " tick " << t;
            }
        }
        EXPECT_LT(skate.transform.w[9], -ONE * 99 / 100);  // up stays up
        EXPECT_EQ(state->upsideDown, 0);
        free(state->skate.description);
        free(state);
        FreeField(CurrentField);
    }
}

// The set-up dialogs list "*.ply", "*.skt" and "*.fld" in the game's folders.
TEST(GeneratedMatchFiles, NamesCarryTheExtensionsTheListsLookFor) {
    auto endsWith = [](const std::string& name, const std::string& tail) {
        // A name must be longer than the ending, so ".ply" alone fails. The size test also keeps
        // the subtraction from wrapping below zero.
        return name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    for (unsigned i = 0; i < MatchHumanPlayerCount; ++i) EXPECT_TRUE(endsWith(MatchHumanPlayerFiles[i], ".ply"));
    for (unsigned i = 0; i < MatchComputerPlayerCount; ++i) {
        EXPECT_TRUE(endsWith(MatchComputerPlayerFiles[i], ".ply")) << MatchComputerPlayerFiles[i];
    }
    for (unsigned i = 0; i < MatchSkateCount; ++i) EXPECT_TRUE(endsWith(MatchSkateFiles[i], ".skt"));
    for (unsigned i = 0; i < MatchFieldCount; ++i) EXPECT_TRUE(endsWith(MatchFieldFiles[i], ".fld"));
    std::string error;
    for (const MatchFile& f : MakeMatchFiles(&error)) {
        // Searching backwards from position 0 can only match at the start, so this picks the paths
        // that begin with Players/.
        if (f.path.rfind("Players/", 0) == 0) {
            EXPECT_TRUE(endsWith(f.path, ".ply")) << f.path;
        }
    }
}

// Both runs share one process, so state left over from the first call would change the second.
// Order counts too, since files are compared by index.
TEST(GeneratedMatchFiles, SameOnEveryRun) {
    std::string error;
    std::vector<MatchFile> a = MakeMatchFiles(&error), b = MakeMatchFiles(&error);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].path, b[i].path);
        EXPECT_TRUE(a[i].bytes == b[i].bytes) << a[i].path;
    }
}

TEST(GeneratedMatchFiles, WriterMakesTheRemotePlayersFolder) {
    GameFolder folder;
    // The relative path lands in the temporary folder, so the writer is judged by what is on disk.
    ASSERT_TRUE(WriteMatchFiles("."));
    EXPECT_TRUE(folder.Exists("Players/Remote"));
    EXPECT_TRUE(folder.Exists("Players/Human/Player1.ply"));
    EXPECT_TRUE(folder.Exists("Fields/Height/ice.hgt"));
}

}  // namespace
