// The computer players' command files (".\Players\Commands\opp1.cmd" and
// the rest: 18 entries of a text line and a wave name each) and the short
// voice waves they name. Deterministic: integer synthesis only.
#ifndef TOOLS_WRITERS_CHATTER_FILES_H
#define TOOLS_WRITERS_CHATTER_FILES_H

#include <string>
#include <vector>

#include "tools/writers/match_files.h"

enum { CHATTER_ENTRIES = 18, CHATTER_SHOWN_CHARS = 31 };

extern const char* const ChatterFileNames[];  // opp1.cmd .. team2.cmd
extern const unsigned ChatterFileCount;

struct ChatterEntry {
    const char* text;  // at most 31 characters: what the heads-up line keeps
    const char* wave;  // a game path, ".\sounds\..." (at most 28 characters)
};

// The entries of one file (0 .. ChatterFileCount - 1).
const ChatterEntry* ChatterEntries(unsigned file);

// The command files and every wave they name, paths under the data folder.
std::vector<MatchFile> MakeChatterFiles();

bool WriteChatterFiles(const std::string& outDir);

#endif
