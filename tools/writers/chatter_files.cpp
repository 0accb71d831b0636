#include "tools/writers/chatter_files.h"

#include <cstdio>
#include <cstring>

#include "tools/writers/wave_writer.h"

const char* const ChatterFileNames[] = {"opp1.cmd", "opp2.cmd", "opp3.cmd", "team1.cmd", "team2.cmd"};
const unsigned ChatterFileCount = sizeof ChatterFileNames / sizeof ChatterFileNames[0];

namespace {

// Which events say which line, by the brains that read each file:
//
// line  opp1.cmd: solo, pair lead,       opp2/opp3.cmd: pair and   team1/team2.cmd: pair and
//       trio captain                     trio supports             trio teammates
//  0    this skate scored                this skate scored         (none)
//  1    this skate scored                this skate scored         this skate scored
//  2    this skate scored                this skate scored         this skate scored
//  3    other team scored (solo)         (none)                    this skate scored
//  4    other team scored                (none)                    other team scored
//  5    other team scored                (none)                    other team scored
//  6    other team scored (lead,         (none)                    other team scored
//       captain); early guard (solo) or
//       defence (lead) timer
//  7    late guard or defence timer      (none)                    (none)
//  8    the team won                     the team won              the team won
//  9    the team lost                    the team lost             the team lost
// 10    (none)                           (none)                    the team scored (a human)
// 11    (none)                           (none)                    the team scored (a human)
// 12    (none)                           (none)                    just got the ball
// 13    (none)                           (none)                    open for the partner's pass
// 14    ball knocked from its grip       ball knocked from grip    ball knocked from its grip
// 15    ball knocked from its grip       ball knocked from grip    ball knocked from its grip
// 16    knocked the ball free            knocked the ball free     knocked the ball free
// 17    knocked the ball free            (none)                    knocked the ball free
//
// Lines no event says still get words that suit the file's brain.

const char kCheer[] = ".\\sounds\\v_cheer.wav";
const char kYes[] = ".\\sounds\\v_yes.wav";
const char kGroan[] = ".\\sounds\\v_groan.wav";
const char kTaunt[] = ".\\sounds\\v_taunt.wav";
const char kLaugh[] = ".\\sounds\\v_laugh.wav";
const char kWhoa[] = ".\\sounds\\v_whoa.wav";
const char kGrunt[] = ".\\sounds\\v_grunt.wav";
const char kCall[] = ".\\sounds\\v_call.wav";
const char kWin[] = ".\\sounds\\v_win.wav";
const char kLose[] = ".\\sounds\\v_lose.wav";

const ChatterEntry kOpponentLead[CHATTER_ENTRIES] = {
    {"Goal! Did you even see it?", kCheer},
    {"Too easy. Again!", kLaugh},
    {"Right past you!", kTaunt},
    {"Lucky shot. Enjoy it.", kGroan},
    {"That one won't happen again.", kGrunt},
    {"Fine. Now I'm angry.", kGroan},
    {"You won't get past me now.", kTaunt},
    {"Still waiting for you here.", kTaunt},
    {"Better luck next time!", kWin},
    {"You got lucky. Rematch!", kLose},
    {"Keep it moving!", kCall},
    {"Watch the gap!", kCall},
    {"Mine now!", kYes},
    {"Over here!", kCall},
    {"Hey! Give that back!", kWhoa},
    {"Cheap shot!", kGroan},
    {"Thanks for the ball!", kLaugh},
    {"Got it. Too slow!", kTaunt},
};

const ChatterEntry kSupportOne[CHATTER_ENTRIES] = {
    {"Goal! We make a team.", kCheer},
    {"Another one! Easy.", kYes},
    {"In it goes!", kCheer},
    {"Stay on your man!", kCall},
    {"Cover the goal!", kCall},
    {"Back! Get back!", kCall},
    {"I've got your side.", kCall},
    {"Holding the line.", kGrunt},
    {"We win! Nice work, team.", kWin},
    {"We'll get them next time.", kLose},
    {"Keep it moving!", kCall},
    {"Watch the gap!", kCall},
    {"I'm on it!", kYes},
    {"Open! Pass it!", kCall},
    {"Ow! Lost it.", kWhoa},
    {"They took it off me!", kGroan},
    {"Ball's loose! Take it!", kCall},
    {"Free ball!", kCall},
};

const ChatterEntry kSupportTwo[CHATTER_ENTRIES] = {
    {"Goal! Told you I'd score.", kCheer},
    {"Nothing gets past us.", kLaugh},
    {"Back of the net!", kCheer},
    {"Mark them tight!", kCall},
    {"Watch the wing!", kCall},
    {"Keep your shape!", kCall},
    {"I'll take the far one.", kCall},
    {"Waiting out wide.", kGrunt},
    {"Victory! Drinks on me.", kWin},
    {"Ugh. We were robbed.", kLose},
    {"Keep it moving!", kCall},
    {"Watch the gap!", kCall},
    {"Coming through!", kYes},
    {"Wide open here!", kCall},
    {"Whoa! Who took that?", kWhoa},
    {"Foul! That was mine!", kGroan},
    {"Knocked it loose!", kYes},
    {"Loose ball!", kCall},
};

const ChatterEntry kTeammateOne[CHATTER_ENTRIES] = {
    {"Let's go, partner!", kCall},
    {"Goal! Did you see that?", kCheer},
    {"I score, you cheer!", kLaugh},
    {"Put it away! Yes!", kYes},
    {"Shake it off. Next one.", kGroan},
    {"We'll get it back.", kGrunt},
    {"Tighten up back there!", kCall},
    {"Stay sharp.", kCall},
    {"We won! Great game!", kWin},
    {"Tough loss. Next time.", kLose},
    {"What a goal, partner!", kCheer},
    {"Nice shot! Keep it up!", kYes},
    {"Got it! Moving up!", kYes},
    {"I'm open! Pass!", kCall},
    {"Argh, they stole it!", kWhoa},
    {"Lost it. Sorry!", kGroan},
    {"Stole it! Go, go!", kYes},
    {"Knocked it free!", kTaunt},
};

const ChatterEntry kTeammateTwo[CHATTER_ENTRIES] = {
    {"Defence wins games.", kGrunt},
    {"Goal! Even I can score!", kCheer},
    {"Surprise from the back!", kLaugh},
    {"The keeper scores!", kYes},
    {"My fault. I'll fix it.", kGroan},
    {"No more of that.", kGrunt},
    {"I'm staying back.", kCall},
    {"Watching the goal.", kCall},
    {"We won! Solid defence!", kWin},
    {"They got us. Next time.", kLose},
    {"Brilliant goal!", kCheer},
    {"That's how it's done!", kYes},
    {"Clearing it out!", kYes},
    {"Here! Back here!", kCall},
    {"Ouch. Lost it.", kWhoa},
    {"They're quick!", kGroan},
    {"Cleared! Go forward!", kYes},
    {"Not on my watch!", kTaunt},
};

const ChatterEntry* const kFiles[] = {kOpponentLead, kSupportOne, kSupportTwo, kTeammateOne, kTeammateTwo};
static_assert(sizeof kFiles / sizeof kFiles[0] == sizeof ChatterFileNames / sizeof ChatterFileNames[0],
              "entries for every file");

Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace

const ChatterEntry* ChatterEntries(unsigned file) { return file < ChatterFileCount ? kFiles[file] : nullptr; }

std::vector<MatchFile> MakeChatterFiles()
{
    std::vector<MatchFile> files;
    for (unsigned f = 0; f < ChatterFileCount; ++f) {
        std::string text;
        for (int i = 0; i < CHATTER_ENTRIES; ++i) text += std::string(kFiles[f][i].text) + "\n" + kFiles[f][i].wave + "\n";
        files.push_back({std::string("Players/Commands/") + ChatterFileNames[f], TextBytes(text)});
    }
    for (const GameWave& wave : MakeChatterWaves())
        files.push_back({std::string("sounds/") + wave.name, WriteWav(GAME_WAVE_RATE, wave.bits, wave.samples)});
    return files;
}

bool WriteChatterFiles(const std::string& outDir)
{
    for (const MatchFile& file : MakeChatterFiles()) {
        std::string path = outDir + "/" + file.path;
        if (!WriteFileBytes(path.c_str(), file.bytes)) {
            fprintf(stderr, "zxdata: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}
