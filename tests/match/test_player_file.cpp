// Player files: the reader's value rules, the writer's exact layout and the
// round trip through both, plus the display-name reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "match/player_file.h"
#include "tests/match/game_folder.h"

namespace {

// Every key once, in mixed case, with values that exercise each form.
const char* const MixedCaseFile =
    "pilot.plr\n"
    "Ace Pilot\n"
    "cOMPUTER 3\n"
    "team   Red Rockets  \n"
    "FACE face01.lbm\n"
    "skate Beginner.skt\n"
    "POSITION 2\n"
    "year 1997\n"
    "GaMeS 70000\n"
    "shots 3\n"
    "GOALS 1\n"
    "passes 8\n"
    "passesmade 6\n"
    "CareerGames -2\n"
    "CAREERSHOTS 0\n"
    "careergoals 5\n"
    "CareerPasses 10\n"
    "careerpassesMADE 7\n"
    "desclength 40\n"
    "DESCRIPTION Fast and loose.\n"
    "shootawayangle 12.5\n"
    "TURNSPEED 0.5\n"
    "zspeed -1.0\n"
    "XySpeed 3.25\n"
    "slidearoundspeed 0.000008\n"
    "ShootingAccuracy 2\n"
    "passingaccuracy 4.75\n"
    "SHOOTINGDISTANCE 900.0\n"
    "shootawaydistance 300\n"
    "leavestatedistance 150.5\n"
    "defensedistance 600\n"
    "SCREENDISTANCE 250\n"
    "defenseoverslide 1.5\n"
    "slideacceleration 0.125\n"
    "LOOKAHEAD 300\n"
    "shottime 20\n"
    "DELAY 1\n"
    "shotstrength 25\n"
    "failchance FF00\n"
    "HALFFAILCHANCE 0f00\n"
    "faillength 12\n";

// One expected field, found by byte offset rather than by member name, so that a shift in the
// record's layout fails the test even where the reader and the struct still agree.
struct Expected {
    const char* what;
    size_t offset;
    int width;  // bytes: 2 or 4
    int64_t value;
};

int64_t ReadAt(const PlayerRecord* record, const Expected& e) {
    const char* base = reinterpret_cast<const char*>(record) + e.offset;
    if (e.width == 2) {
        // The signed type carries a 16-bit field's sign into the 64-bit result, so 0xFFFF reads as
        // -1.
        int16_t v;
        memcpy(&v, base, 2);
        return v;
    }
    int32_t v;
    memcpy(&v, base, 4);
    return v;
}

// Byte offsets as the network messages carry the record.
const Expected MixedCaseValues[] = {
    {"kind", 128, 2, 3},
    {"position", 324, 4, 2},
    {"year", 328, 4, 1997},
    {"games 70000 keeps its low 16 bits", 332, 4, 4464},
    {"shots", 336, 4, 3},
    {"goals", 340, 4, 1},
    {"shooting 1 of 3", 344, 4, 33},
    {"passes", 348, 4, 8},
    {"passes made", 352, 4, 6},
    {"passing 6 of 8", 356, 4, 75},
    {"career games", 360, 4, -2},
    {"career shots", 364, 4, 0},
    {"career goals", 368, 4, 5},
    {"career shooting of no shots", 372, 4, 0},
    {"career passes", 376, 4, 10},
    {"career passes made", 380, 4, 7},
    {"career passing", 384, 4, 70},
    {"description length", 388, 4, 40},
    {"ShootAwayAngle", 396, 4, 819200},
    {"TurnSpeed 0.5", 400, 4, 32768},
    {"ZSpeed -1.0", 404, 4, -65536},
    {"XYSpeed", 408, 4, 212992},
    {"SlideAroundSpeed 0.000008 rounds half up", 412, 4, 1},
    {"ShootingAccuracy", 416, 4, 131072},
    {"PassingAccuracy", 420, 4, 311296},
    {"ShootingDistance", 424, 4, 58982400},
    {"ShootAwayDistance", 428, 4, 19660800},
    {"LeaveStateDistance", 432, 4, 9863168},
    {"DefenseDistance", 436, 4, 39321600},
    {"ScreenDistance", 440, 4, 16384000},
    {"DefenseOverSlide", 444, 4, 98304},
    {"SlideAcceleration", 448, 4, 8192},
    {"LookAhead", 452, 2, 300},
    {"ShotTime", 454, 2, 20},
    {"Delay 1 is stored as 0", 456, 2, 0},
    {"ShotStrength", 458, 2, 25},
    {"FailChance", 460, 4, 0xFF00},
    {"HalfFailChance", 464, 4, 0x0F00},
    {"FailLength", 468, 2, 12},
};

class PlayerFileTest : public ::testing::Test {
protected:
    GameFolder folder;
};

TEST_F(PlayerFileTest, ReadsEveryKeyInAnyCaseIntoItsOffset) {
    folder.Write("Players/Computer/pilot.plr", MixedCaseFile);
    // With null as the record LoadPlayerFile allocates one, which FreePlayerRecord releases.
    PlayerRecord* record = LoadPlayerFile("pilot.plr", PLAYER_COMPUTER, nullptr);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->fileName, "pilot.plr");
    EXPECT_STREQ(record->displayName, "Ace Pilot");
    // Blanks between key and value are skipped, while those at the end of the line stay part of
    // the text.
    EXPECT_STREQ(record->team, "Red Rockets  ");
    EXPECT_STREQ(record->face, "face01.lbm");
    EXPECT_STREQ(record->skateFile, "Beginner.skt");
    ASSERT_NE(record->description, nullptr);
    EXPECT_STREQ(record->description, "Fast and loose.");
    // Decimal values are held in 16.16: 12.5 * 65536 = 819200, and 0.000008 * 65536 = 0.52 rounds
    // to 1. Percentages are worked out from the counts and cut to whole numbers, 1 * 100 / 3 = 33,
    // with 0 when there were no shots.
    for (const Expected& e : MixedCaseValues) EXPECT_EQ(ReadAt(record, e), e.value) << e.what;
    FreePlayerRecord(record);
}

// A kind outside the three named ones, such as 7, is looked up in the Remote folder.
TEST_F(PlayerFileTest, FolderFollowsTheKind) {
    struct Case {
        uint16_t kind;
        const char* file;
    } cases[] = {{PLAYER_COMPUTER, "Players/Computer/p.plr"},
                 {PLAYER_LOCAL_HUMAN, "Players/Human/p.plr"},
                 {PLAYER_REMOTE_HUMAN, "Players/Remote/p.plr"},
                 {7, "Players/Remote/p.plr"}};
    for (const Case& c : cases) {
        // Each case gets a folder of its own, so that a p.plr written for an earlier kind can't be
        // found.
        GameFolder own;
        own.Write(c.file, "p.plr\nP\nShots 4\n");
        PlayerRecord record;
        // A record given by the caller is filled in place and returned as the result.
        ASSERT_EQ(LoadPlayerFile("p.plr", c.kind, &record), &record) << c.file;
        EXPECT_EQ(record.shots, 4);
        // Asking for a different kind has to fail, which shows that the reader does not go on to
        // search the other folders.
        EXPECT_EQ(LoadPlayerFile("p.plr", c.kind == PLAYER_COMPUTER ? PLAYER_LOCAL_HUMAN : PLAYER_COMPUTER,
                                 &record),
                  nullptr);
    }
}

TEST_F(PlayerFileTest, ReaderZeroesTheWholeRecordAndDropsUnknownKeys) {
    folder.Write("Players/Human/z.plr",
                 "z.plr\nZed\nBogus 17 Shots 9 Extra Goals 2\nunknownkey\n");
    PlayerRecord record;
    // A pattern other than zero exposes bytes the reader fails to clear.
    memset(&record, 0xAB, sizeof record);
    record.description = nullptr;
    ASSERT_NE(LoadPlayerFile("z.plr", PLAYER_LOCAL_HUMAN, &record), nullptr);
    // "17" and "Extra" are read as keys and vanish; the keys after them count.
    EXPECT_EQ(record.shots, 9);
    EXPECT_EQ(record.goals, 2);
    // 2 * 100 / 9 = 22.2, cut to 22.
    EXPECT_EQ(record.shootingPercentage, 22);
    EXPECT_EQ(record.description, nullptr);
    // The file sets nothing past PLAYER_SHARED_BYTES, so zeros here can only come from the reader
    // clearing the whole record.
    for (size_t i = PLAYER_SHARED_BYTES; i < sizeof record; ++i) {
        ASSERT_EQ(reinterpret_cast<unsigned char*>(&record)[i], 0) << "byte " << i;
    }
}

// DescLength makes the buffer and Description fills it with at most length - 1 characters. Without
// a buffer the word after Description is taken as the next key. With length 8 the text stops at
// "abcdefg", the left-over "h" is dropped as an unknown key, and Shots 8 is still read. An empty
// value must end at its own line, or "Shots 9" would become the description.
TEST_F(PlayerFileTest, DescriptionRules) {
    struct Case {
        const char* what;
        const char* body;
        const char* description;  // null: none
        int32_t shots;
    } cases[] = {
        {"no length: no description, the key takes no value", "Description Shots 5\n", nullptr, 5},
        {"length 0: no buffer", "DescLength 0\nDescription\nShots 6\n", nullptr, 6},
        {"negative length: no buffer", "DescLength -3\nDescription\nShots 7\n", nullptr, 7},
        {"a longer line: the rest is read as keys", "DescLength 8\nDescription abcdefgh Shots 8\n", "abcdefg", 8},
        {"empty value stays empty", "DescLength 20\nDescription   \nShots 9\n", "", 9},
        {"second length replaces the first buffer", "DescLength 3\nDescLength 30\nDescription long text\n",
         "long text", 0},
    };
    for (const Case& c : cases) {
        folder.Write("Players/Human/d.plr", std::string("d.plr\nD\n") + c.body);
        PlayerRecord* record = LoadPlayerFile("d.plr", PLAYER_LOCAL_HUMAN, nullptr);
        ASSERT_NE(record, nullptr) << c.what;
        // Null and an empty string are different results: no buffer was made, or one was made and
        // nothing put in it.
        if (c.description) {
            ASSERT_NE(record->description, nullptr) << c.what;
            EXPECT_STREQ(record->description, c.description) << c.what;
        } else {
            EXPECT_EQ(record->description, nullptr) << c.what;
        }
        // Where Shots follows the description, its value shows that reading went on at the right
        // word; the last case has no such key and expects the zero of a cleared record.
        EXPECT_EQ(record->shots, c.shots) << c.what;
        FreePlayerRecord(record);
    }
}

TEST_F(PlayerFileTest, OverlongNumbersWrapInsteadOfOverflowing) {
    folder.Write("Players/Human/big.plr",
                 "big.plr\nBig\nDelay -9223372036854775808\nShots 18446744073709621616\n"
                 "FailChance 1FFFFFFFF\nLookAhead -70000\n");
    PlayerRecord* record = LoadPlayerFile("big.plr", PLAYER_LOCAL_HUMAN, nullptr);
    ASSERT_NE(record, nullptr);
    // The file holds Delay as one more than the record does, so the reader subtracts 1, and from
    // -2^63 that wraps round.
    EXPECT_EQ(record->Delay, -1);          // 2^63 - 1 keeps its low 16 bits, all ones
    // Then the low 16 bits are kept: 70000 - 65536 = 4464.
    EXPECT_EQ(record->shots, 4464);        // 2^64 + 70000 wraps to 70000
    // Nine hex digits lose the leading 1 and keep the low 32 bits.
    EXPECT_EQ(record->FailChance, 0xFFFFFFFFu);
    // -70000 + 65536 = -4464, which fits the 16-bit field.
    EXPECT_EQ(record->LookAhead, -4464);
    FreePlayerRecord(record);
}

TEST_F(PlayerFileTest, RefusesNamesThatAreNotBare) {
    folder.Write("Players/Human/ok.plr", "ok.plr\nOk\n");
    // This copy lies where "../ok.plr" would lead from the Human folder, so that name is refused
    // for its form and not because the file is absent.
    folder.Write("Players/ok.plr", "ok.plr\nOk\n");
    // Separators of both kinds, a drive colon, an empty name and two dots in a row are each
    // refused, the last even inside a name.
    const char* names[] = {"..\\ok.plr", "../ok.plr", "sub/ok.plr", "sub\\ok.plr", "C:ok.plr", "", "a..b"};
    for (const char* name : names) EXPECT_EQ(LoadPlayerFile(name, PLAYER_LOCAL_HUMAN, nullptr), nullptr) << name;
    EXPECT_EQ(LoadPlayerFile(nullptr, PLAYER_LOCAL_HUMAN, nullptr), nullptr);
    // The string does end in a zero, but only after 64 characters, which is too late for a file
    // name.
    std::string unterminated(64, 'x');
    EXPECT_EQ(LoadPlayerFile(unterminated.c_str(), PLAYER_LOCAL_HUMAN, nullptr), nullptr);
    // The plain name loads from the same folder, so the refusals above were not caused by a
    // missing file.
    PlayerRecord* record = LoadPlayerFile("ok.plr", PLAYER_LOCAL_HUMAN, nullptr);
    ASSERT_NE(record, nullptr);
    FreePlayerRecord(record);
}

TEST_F(PlayerFileTest, MissingFileGivesNull) {
    PlayerRecord record;
    EXPECT_EQ(LoadPlayerFile("absent.plr", PLAYER_LOCAL_HUMAN, &record), nullptr);
}

// Values start after 19 characters of key and padding. The key order is the writer's own, with
// DefenseDistance ahead of ShootAwayDistance, and percentages are left out because the reader
// works them out again. Stored values need not match the text they came from: one unit of 16.16 is
// 1 / 65536 and prints as 0.000015, where the input said 0.000008. Delay gets its 1 back, and the
// two chances are lower-case hex without leading zeros.
const char* const WrittenLayout =
    "pilot.plr\n"
    "Ace Pilot\n"
    "Computer           3\n"
    "Team               Red Rockets  \n"
    "Face               face01.lbm\n"
    "Skate              Beginner.skt\n"
    "Position           2\n"
    "Year               1997\n"
    "Games              4464\n"
    "Shots              3\n"
    "Goals              1\n"
    "Passes             8\n"
    "PassesMade         6\n"
    "CareerGames        -2\n"
    "CareerShots        0\n"
    "CareerGoals        5\n"
    "CareerPasses       10\n"
    "CareerPassesMade   7\n"
    "DescLength         40\n"
    "Description        Fast and loose.\n"
    "ShootAwayAngle     12.500000\n"
    "TurnSpeed          0.500000\n"
    "ZSpeed             -1.000000\n"
    "XYSpeed            3.250000\n"
    "SlideAroundSpeed   0.000015\n"
    "ShootingAccuracy   2.000000\n"
    "PassingAccuracy    4.750000\n"
    "ShootingDistance   900.000000\n"
    "DefenseDistance    600.000000\n"
    "ScreenDistance     250.000000\n"
    "ShootAwayDistance  300.000000\n"
    "LeaveStateDistance 150.500000\n"
    "DefenseOverSlide   1.500000\n"
    "SlideAcceleration  0.125000\n"
    "LookAhead          300\n"
    "ShotTime           20\n"
    "Delay              1\n"
    "ShotStrength       25\n"
    "FailChance         ff00\n"
    "HalfFailChance     f00\n"
    "FailLength         12\n";

TEST_F(PlayerFileTest, WriterLayoutIsExact) {
    folder.Write("Players/Computer/pilot.plr", MixedCaseFile);
    PlayerRecord* record = LoadPlayerFile("pilot.plr", PLAYER_COMPUTER, nullptr);
    ASSERT_NE(record, nullptr);
    // The record's own kind and file name choose the path, so this replaces the file just read.
    SavePlayerFile(record);
    EXPECT_EQ(folder.ReadText("Players/Computer/pilot.plr"), WrittenLayout);
    FreePlayerRecord(record);
}

// Six decimals are enough for 16.16, whose unit is about 0.0000153: a raw 3 prints as 0.000046,
// and 0.000046 * 65536 = 3.01 rounds back to 3.
TEST_F(PlayerFileTest, RoundTripKeepsEveryValueThroughRepeatedSaves) {
    folder.Write("Players/Computer/pilot.plr", MixedCaseFile);
    PlayerRecord* first = LoadPlayerFile("pilot.plr", PLAYER_COMPUTER, nullptr);
    ASSERT_NE(first, nullptr);
    // Awkward 16.16 values: odd raw units, large magnitudes, negatives.
    first->TurnSpeed = 1234567;
    first->ZSpeed = -1;
    // This needs 31 significant bits, more than a float holds, so a conversion by way of float
    // would change it.
    first->XYSpeed = 0x7FFFFFFF;
    first->SlideAroundSpeed = -0x7FFFFFFF;
    first->PassingAccuracy = 3;
    // The top bit is set, so the value survives only if hex is written and read as unsigned.
    first->FailChance = 0xDEADBEEF;
    // Written as 0 and read back as 0 - 1.
    first->Delay = -1;
    SavePlayerFile(first);
    // Each pass loads what the one before saved and compares it with the first record, so a small
    // drift per save would add up and show.
    for (int pass = 0; pass < 3; ++pass) {
        PlayerRecord* again = LoadPlayerFile("pilot.plr", PLAYER_COMPUTER, nullptr);
        ASSERT_NE(again, nullptr);
        // The comparison is split around the description pointer, which differs because each
        // record has its own buffer. Whole text fields are compared, including the bytes after
        // their terminators.
        EXPECT_EQ(memcmp(again, first, offsetof(PlayerRecord, description)), 0) << "pass " << pass;
        EXPECT_EQ(memcmp(&again->ShootAwayAngle, &first->ShootAwayAngle,
                         PLAYER_SHARED_BYTES - offsetof(PlayerRecord, ShootAwayAngle)),
                  0)
            << "pass " << pass;
        EXPECT_STREQ(again->description, first->description);
        SavePlayerFile(again);
        FreePlayerRecord(again);
    }
    FreePlayerRecord(first);
}

TEST_F(PlayerFileTest, EmptyTextFieldsAndNullDescriptionSurviveASave) {
    // Nothing has been written through the folder yet, so the place the writer saves to is made
    // here.
    folder.MakeFolder("Players/Human");
    PlayerRecord record;
    memset(&record, 0, sizeof record);
    strcpy(record.fileName, "blank.plr");
    strcpy(record.displayName, "Blank");
    record.playerKind = PLAYER_LOCAL_HUMAN;
    // Such a length must not come back as an empty buffer: the reader is expected to find length 0
    // and no description.
    record.descLength = 50;  // a length without a buffer
    record.shots = 4;
    SavePlayerFile(&record);
    PlayerRecord* back = LoadPlayerFile("blank.plr", PLAYER_LOCAL_HUMAN, nullptr);
    ASSERT_NE(back, nullptr);
    // An empty value must not make the reader take the next line's key as the text.
    EXPECT_STREQ(back->team, "");
    EXPECT_STREQ(back->face, "");
    EXPECT_STREQ(back->skateFile, "");
    EXPECT_EQ(back->description, nullptr);
    EXPECT_EQ(back->descLength, 0);
    EXPECT_EQ(back->shots, 4);
    FreePlayerRecord(back);
}

TEST_F(PlayerFileTest, WriterMakesTheLengthHoldTheDescription) {
    folder.MakeFolder("Players/Human");
    PlayerRecord record;
    memset(&record, 0, sizeof record);
    strcpy(record.fileName, "long.plr");
    record.playerKind = PLAYER_LOCAL_HUMAN;
    char text[] = "a description longer than its stated length";
    record.description = text;
    // sizeof counts the terminator, so this length is exactly enough for the whole text.
    record.descLength = static_cast<int32_t>(sizeof text);
    SavePlayerFile(&record);
    record.descLength = 5;  // stale: shorter than the text
    record.description = text;
    // Cuts the text to "a des", five characters, through the pointer the record already holds.
    text[5] = '\0';
    // The reader takes at most length - 1 characters, so the written length
    // grows to hold all five.
    SavePlayerFile(&record);
    PlayerRecord* back = LoadPlayerFile("long.plr", PLAYER_LOCAL_HUMAN, nullptr);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->description, nullptr);
    EXPECT_STREQ(back->description, "a des");
    // Five characters and the terminator; a written length of 5 would have cut the text to "a de".
    EXPECT_EQ(back->descLength, 6);
    // Only the loaded record is freed this way, since the other one's description points to a
    // local array.
    FreePlayerRecord(back);
}

// SavePlayerFile is judged by what it leaves on disk, so each refused name is followed by a look
// for the file it would have made.
TEST_F(PlayerFileTest, WriterRefusesNamesThatAreNotBare) {
    folder.MakeFolder("Players/Human");
    PlayerRecord record;
    memset(&record, 0, sizeof record);
    record.playerKind = PLAYER_LOCAL_HUMAN;
    strcpy(record.fileName, "..\\escape.plr");
    SavePlayerFile(&record);
    strcpy(record.fileName, "../escape.plr");
    SavePlayerFile(&record);
    EXPECT_FALSE(folder.Exists("Players/escape.plr"));
    // Where a backslash is an ordinary character, the first name would make a file of this odd
    // name inside the Human folder.
    EXPECT_FALSE(folder.Exists("Players/Human/..\\escape.plr"));
    memset(record.fileName, 'n', sizeof record.fileName);  // not terminated
    SavePlayerFile(&record);
    // An empty folder also covers the unterminated name, whose resulting file name could not be
    // foretold. The path is relative, so the check counts on the test's folder being the current
    // one.
    EXPECT_TRUE(std::filesystem::is_empty("Players/Human"));
}

// The second line comes back without its carriage return. A file with only one line gives an empty
// string, while a missing file gives null, so callers can tell the two apart.
TEST_F(PlayerFileTest, DisplayNameIsLineTwo) {
    folder.Write("Skates/a.skt", "a.skt\r\nThe Arrow\r\nTemplate x\n");
    folder.Write("Skates/one.skt", "one.skt");
    char* name = ReadFileDisplayName("a.skt", ".\\Skates\\");
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "The Arrow");
    // The name is allocated for the caller, who releases it with free, even when it is empty.
    free(name);
    name = ReadFileDisplayName("one.skt", ".\\Skates\\");
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "");
    free(name);
    EXPECT_EQ(ReadFileDisplayName("none.skt", ".\\Skates\\"), nullptr);
}

}  // namespace
