// Game paths on the host: backslashes become slashes, and a path that does
// not exist as written finds its folders and file regardless of case, as
// on the target.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "match/game_path.h"
#include "tests/match/game_folder.h"

#ifndef _WIN32
namespace {

std::string Host(const char* path) {
    char* local = HostGamePath(path);
    std::string s = local ? local : "(null)";
    free(local);
    return s;
}

TEST(HostGamePath, FoldsCaseOnlyWhereThePathAsWrittenIsAbsent) {
    GameFolder folder;
    folder.Write("masks/halftime.msk", std::string("x"));
    folder.Write("Players/Human/Ace.ply", std::string("y"));
    folder.Write("Both/a.txt", std::string("1"));
    folder.Write("both/a.txt", std::string("2"));
    struct Case {
        const char* game;
        const char* host;
    };
    const Case cases[] = {
        {".\\Masks\\halftime.msk", "./masks/halftime.msk"},       // folder in another case
        {"MASKS\\HALFTIME.MSK", "masks/halftime.msk"},            // folder and file
        {"players\\human\\ace.ply", "Players/Human/Ace.ply"},     // every part
        {"masks\\halftime.msk", "masks/halftime.msk"},            // as written
        {"Both\\a.txt", "Both/a.txt"},                            // both exist: the one written
        {"both\\a.txt", "both/a.txt"},
        {"Masks\\new.msk", "masks/new.msk"},                      // a file about to be made
        {"Nowhere\\Masks\\x", "Nowhere/Masks/x"},                 // nothing found: as written
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Host(c.game), c.host) << c.game;
    FILE* file = OpenGamePath(".\\MASKS\\Halftime.msk", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(fgetc(file), 'x');
    fclose(file);
    // An absolute path keeps its root.
    const std::string absolute = std::filesystem::current_path().string() + "/MASKS/halftime.msk";
    EXPECT_EQ(Host(absolute.c_str()), std::filesystem::current_path().string() + "/masks/halftime.msk");
}

}  // namespace
#endif
