// The generator's whole data set written into a temporary working folder,
// with the spellings a case-sensitive host needs of the game's file names,
// and the debug log opened there so that tests read what was logged.
#ifndef TESTS_MATCH_GAME_DATA_H
#define TESTS_MATCH_GAME_DATA_H

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/log.h"
#include "tests/match/game_folder.h"
#include "tools/writers/chatter_files.h"
#include "tools/writers/data_set.h"
#include "tools/writers/match_files.h"
#include "tools/writers/wave_writer.h"

class GameDataFolder : public GameFolder {
public:
    GameDataFolder() {
        ok_ = WriteDataSet(".") && WriteGameWaves(".") && WriteMatchFiles(".") && WriteChatterFiles(".");
#ifndef _WIN32
        // Materials open "MATERIAL\NAME.EXT" as one file name here, and
        // skates name ".\Template\...".
        std::error_code ignored;
        std::filesystem::create_directory_symlink("template", "Template", ignored);
        for (const auto& entry : std::filesystem::directory_iterator("material", ignored)) {
            std::string name = entry.path().filename().string();
            for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            std::filesystem::create_symlink(std::filesystem::absolute(entry.path()), "MATERIAL\\" + name, ignored);
        }
#endif
        OpenDebugLog("zintrix.log");
    }
    ~GameDataFolder() { CloseDebugLog(); }
    bool Ok() const { return ok_; }
    // What the log holds so far.
    std::string Log() const { return ReadText("zintrix.log"); }

private:
    bool ok_ = false;
};

#endif
