// Skate files: every key, the '#' that starts the description, the Name
// rule, unknown words, and rereading into a caller's record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "match/skate_file.h"
#include "tests/match/game_folder.h"

namespace {

// Checks LoadSkateFile against small text files that each test writes under Skates/, the folder in
// which a bare file name is looked up. Given a null record, the loader returns a new one, which
// the test inspects and then hands to FreeSkateRecord. Given a caller's record, it fills that one
// and returns the same pointer, or returns null when the file cannot be used. FullSkate sets every
// factor in the Factors table, so the first test compares them in one loop; the later tests use
// short files that isolate a rule each.
const char* const FullSkate =
    "arrow.skt\n"
    "The Arrow of the Western Reach\n"
    "template Ship.tpl\n"
    "SHADOW shipshad.tpl\n"
    "Picture arrow.lbm Bitmap arrowb.lbm\n"
    "animation arrow.flc\n"
    "YEARS 70000\n"
    "Planet Zintra\n"
    "mysteryKey 12\n"
    "ThrustFactor 0.02 ReverseThrustFactor 0.01 SlideThrustFactor 0.015 TurnFactor 0.03\n"
    "Friction 0.98 SpinFriction 0.5 Mass 1.5 MomentumFactor 1.0 Radius 30\n"
    "ShootBallDistance 40 GrabBallDistance 35 ShotFieldSize 60 GrabFieldSize 50\n"
    "GrabStrength 0.2 OffenseShotStrength 8 DefenseShotStrength 4 BallDragFactor 0.99\n"
    "GrabBallMomentumFactor 2 ShootBallMomentumFactor 3 Altitude -12.25\n"
    "Length 60 Width -20 Height 15 DescriptionLength 12\n"
    "# description\n"
    "   Swift and light,\nhard to catch.\n";

// Pairs a key with the member it must fill, so one loop can check all the factors and name the one
// that fails. The expected raw value is 16.16 fixed point, where 65536 stands for 1.0.
struct Factor {
    const char* what;
    int32_t SkateRecord::*field;
    int32_t raw;
};

// Fractions are rounded to the nearest raw step, not cut: 0.02 * 65536 = 1310.72 gives 1311, and
// 0.99 * 65536 = 64880.64 gives 64881, while 0.01 * 65536 = 655.36 gives 655.
const Factor Factors[] = {
    {"ThrustFactor", &SkateRecord::ThrustFactor, 1311},
    {"ReverseThrustFactor", &SkateRecord::ReverseThrustFactor, 655},
    {"SlideThrustFactor", &SkateRecord::SlideThrustFactor, 983},
    {"TurnFactor", &SkateRecord::TurnFactor, 1966},
    {"Friction", &SkateRecord::Friction, 64225},
    {"SpinFriction", &SkateRecord::SpinFriction, 32768},
    {"Mass", &SkateRecord::Mass, 98304},
    {"MomentumFactor", &SkateRecord::MomentumFactor, 65536},
    {"Radius", &SkateRecord::Radius, 30 << 16},
    {"ShootBallDistance", &SkateRecord::ShootBallDistance, 40 << 16},
    {"GrabBallDistance", &SkateRecord::GrabBallDistance, 35 << 16},
    {"ShotFieldSize", &SkateRecord::ShotFieldSize, 60 << 16},
    {"GrabFieldSize", &SkateRecord::GrabFieldSize, 50 << 16},
    {"GrabStrength", &SkateRecord::GrabStrength, 13107},
    {"OffenseShotStrength", &SkateRecord::OffenseShotStrength, 8 << 16},
    {"DefenseShotStrength", &SkateRecord::DefenseShotStrength, 4 << 16},
    {"BallDragFactor", &SkateRecord::BallDragFactor, 64881},
    {"GrabBallMomentumFactor", &SkateRecord::GrabBallMomentumFactor, 2 << 16},
    {"ShootBallMomentumFactor", &SkateRecord::ShootBallMomentumFactor, 3 << 16},
    {"Altitude", &SkateRecord::Altitude, -802816},
};

class SkateFileTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so each one gets its own GameFolder
    // and has to write the files it loads.
    GameFolder folder;
};

// The keys stand in lower, upper and mixed case, and several share a line, so neither may matter
// to the reader. The unknown mysteryKey and its 12 must be passed over without upsetting
// ThrustFactor, which follows them.
TEST_F(SkateFileTest, ReadsEveryKeyAndTheDescriptionAfterTheHash) {
    folder.Write("Skates/arrow.skt", FullSkate);
    SkateRecord* skate = LoadSkateFile("arrow.skt", nullptr);
    ASSERT_NE(skate, nullptr);
    EXPECT_STREQ(skate->fileName, "arrow.skt");
    // Line 2 is cut to the 31 characters that the name field holds.
    EXPECT_STREQ(skate->name, "The Arrow of the Western Reach");
    EXPECT_STREQ(skate->templateName, "Ship.tpl");
    EXPECT_STREQ(skate->shadow, "shipshad.tpl");
    EXPECT_STREQ(skate->picture, "arrow.lbm");
    EXPECT_STREQ(skate->bitmap, "arrowb.lbm");
    EXPECT_STREQ(skate->animation, "arrow.flc");
    EXPECT_STREQ(skate->planet, "Zintra");
    // The field keeps only the low 16 bits of the number: 70000 - 65536 = 4464.
    EXPECT_EQ(skate->years, 4464);
    EXPECT_EQ(skate->length, 60);
    EXPECT_EQ(skate->width, -20);
    EXPECT_EQ(skate->height, 15);
    EXPECT_EQ(skate->descriptionLength, 12);
    for (const Factor& f : Factors) EXPECT_EQ(skate->*f.field, f.raw) << f.what;
    // Blanks after the '#' word are skipped, line ends kept inside.
    ASSERT_NE(skate->description, nullptr);
    // The 12 of DescriptionLength covers the eleven letters and the line end, so the text from
    // "Swift" on is left out.
    EXPECT_STREQ(skate->description, "description\n");
    FreeSkateRecord(skate);
}

TEST_F(SkateFileTest, TheHashWordEndsTheKeysWhereverItStands) {
    folder.Write("Skates/h.skt", "h.skt\nH\nDescriptionLength 40 Mass 2 #rest Friction 0.5\n\n  tail text");
    SkateRecord* skate = LoadSkateFile("h.skt", nullptr);
    ASSERT_NE(skate, nullptr);
    EXPECT_EQ(skate->Mass, 2 << 16);
    EXPECT_EQ(skate->Friction, 0);  // after the '#': description, not a key
    // The whole word "#rest" is consumed, not just its '#'. The 25 characters left are fewer than
    // the 40 allowed, so the text simply stops at the end of the file.
    EXPECT_STREQ(skate->description, "Friction 0.5\n\n  tail text");
    FreeSkateRecord(skate);
}

TEST_F(SkateFileTest, NameKeyTakesOneWordOfAtMost31Characters) {
    folder.Write("Skates/n.skt",
                 "n.skt\nLong Display Name\nName Abcdefghijklmnopqrstuvwxyz0123456789 Mass 1\n");
    SkateRecord* skate = LoadSkateFile("n.skt", nullptr);
    ASSERT_NE(skate, nullptr);
    EXPECT_STREQ(skate->name, "Abcdefghijklmnopqrstuvwxyz01234");
    // The rest of the long word is read as a word of its own and dropped.
    EXPECT_EQ(skate->Mass, 1 << 16);
    FreeSkateRecord(skate);
}

TEST_F(SkateFileTest, LongLinesAreCutToTheirFieldsAndTheRestIsReadOn) {
    // Line 1 is cut to 63 characters; what is left of it is then taken as
    // line 2, and the real line 2 is read as keys.
    folder.Write("Skates/long.skt", std::string(63, 'f') + "Short name\nMass 5\n#\n");
    SkateRecord* skate = LoadSkateFile("long.skt", nullptr);
    ASSERT_NE(skate, nullptr);
    EXPECT_EQ(std::string(skate->fileName), std::string(63, 'f'));
    EXPECT_STREQ(skate->name, "Short name");
    EXPECT_EQ(skate->Mass, 5 << 16);
    FreeSkateRecord(skate);

    // Line 2 is cut to the 31 characters the name holds; the rest of it is
    // read as keys.
    folder.Write("Skates/name.skt", "name.skt\nThe Arrow of the Western Reach Mass 5\n#\n");
    skate = LoadSkateFile("name.skt", nullptr);
    ASSERT_NE(skate, nullptr);
    // The trailing blank is the 31st character and is kept. The cut falls just before "Mass",
    // which is why the key is still read whole.
    EXPECT_STREQ(skate->name, "The Arrow of the Western Reach ");
    EXPECT_EQ(skate->Mass, 5 << 16);
    FreeSkateRecord(skate);
}

TEST_F(SkateFileTest, NoHashReadsAsAnEmptyDescription) {
    folder.Write("Skates/e.skt", "e.skt\nE\nDescriptionLength 30 Radius 12.5");
    SkateRecord* skate = LoadSkateFile("e.skt", nullptr);
    ASSERT_NE(skate, nullptr);
    EXPECT_EQ(skate->Radius, 819200);
    // A caller can read the description without a null check even when the file has none, despite
    // the length of 30 given here.
    ASSERT_NE(skate->description, nullptr);
    EXPECT_STREQ(skate->description, "");
    FreeSkateRecord(skate);
}

TEST_F(SkateFileTest, ANewRecordStartsZeroed) {
    folder.Write("Skates/z.skt", "z.skt\nZ\n#\n");
    SkateRecord* skate = LoadSkateFile("z.skt", nullptr);
    ASSERT_NE(skate, nullptr);
    EXPECT_EQ(skate->Mass, 0);
    // No key in these files sets the hover points, so only the clearing of a new record can make
    // them zero.
    EXPECT_EQ(skate->hoverPoints[2].z, 0);
    EXPECT_STREQ(skate->templateName, "");
    EXPECT_STREQ(skate->description, "");
    FreeSkateRecord(skate);
}

TEST_F(SkateFileTest, RereadingKeepsMissingKeysAndReplacesTheDescription) {
    folder.Write("Skates/a.skt", "a.skt\nA\nMass 3 Friction 0.9 DescriptionLength 5\n# first\n");
    folder.Write("Skates/b.skt", "b.skt\nB\nMass 4 DescriptionLength 6\n# second\n");
    SkateRecord* skate = LoadSkateFile("a.skt", nullptr);
    ASSERT_NE(skate, nullptr);
    // Stands for data that the caller put into the record itself; rereading must not clear it as
    // it would a new record.
    skate->hoverPoints[0].z = 2621440;
    ASSERT_EQ(LoadSkateFile("b.skt", skate), skate);
    EXPECT_EQ(skate->Mass, 4 << 16);
    // Still the 0.9 of a.skt, as b.skt has no Friction: 0.9 * 65536 = 58982.4, stored as 58982.
    EXPECT_EQ(skate->Friction, 58982);
    EXPECT_EQ(skate->hoverPoints[0].z, 2621440);
    EXPECT_STREQ(skate->name, "B");
    EXPECT_STREQ(skate->description, "second");
    FreeSkateRecord(skate);
}

TEST_F(SkateFileTest, RefusedAndMissingFiles) {
    folder.Write("Skates/ok.skt", "ok.skt\nOk\n");
    // This copy lies one level above Skates, so the two names that begin with ".." would reach a
    // real file if they were followed. Null therefore shows that the name was refused, not that
    // nothing was there.
    folder.Write("ok.skt", "ok.skt\nOk\n");
    const char* names[] = {"..\\ok.skt", "../ok.skt", "x/ok.skt", "D:ok.skt", ""};
    for (const char* name : names) EXPECT_EQ(LoadSkateFile(name, nullptr), nullptr) << name;
    EXPECT_EQ(LoadSkateFile("missing.skt", nullptr), nullptr);
    // This record lives on the stack, so it must not be passed to FreeSkateRecord.
    SkateRecord mine;
    memset(&mine, 0, sizeof mine);
    mine.Mass = 77;
    EXPECT_EQ(LoadSkateFile("missing.skt", &mine), nullptr);
    EXPECT_EQ(mine.Mass, 77);
    SkateRecord* skate = LoadSkateFile("ok.skt", nullptr);
    ASSERT_NE(skate, nullptr);
    FreeSkateRecord(skate);
}

// The skate information dialog walks the skates by rereading into one
// record: a walk that meets a missing or refused file must find the record,
// description included, exactly as it was.
TEST_F(SkateFileTest, FailedRereadLeavesTheCallersRecordUntouched) {
    folder.Write("Skates/a.skt", "a.skt\nA\nMass 3 DescriptionLength 5\n# first\n");
    SkateRecord* skate = LoadSkateFile("a.skt", nullptr);
    ASSERT_NE(skate, nullptr);
    const char* description = skate->description;
    SkateRecord before;
    // A shallow copy: it shares the description pointer with the record, so it must not be freed
    // as a record of its own.
    memcpy(&before, skate, sizeof before);
    for (const char* name : {"missing.skt", "..\\a.skt", "", "Skates"}) {
        // A failed reread returns null although the record lives on. Code that assigns the result
        // to its only pointer would lose the record.
        EXPECT_EQ(LoadSkateFile(name, skate), nullptr) << name;
        EXPECT_EQ(memcmp(&before, skate, sizeof before), 0) << name;
        EXPECT_EQ(skate->description, description) << name;
        // The byte comparison covers only the pointer, so the text behind it needs a check of its
        // own.
        EXPECT_STREQ(skate->description, "first") << name;
    }
    FreeSkateRecord(skate);
}

}  // namespace
