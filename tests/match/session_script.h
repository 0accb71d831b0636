// A scripted game session: every step InitGame makes and frees is counted,
// each period plays a scripted outcome, the statistics dialog and the
// message boxes answer from the script, and the debug log is read back.
// The edges and steps are put back when the script ends.
#ifndef TESTS_MATCH_SESSION_SCRIPT_H
#define TESTS_MATCH_SESSION_SCRIPT_H

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/list.h"
#include "engine/log.h"
#include "match/field.h"
#include "match/game_edges.h"
#include "match/game_session.h"
#include "match/session.h"
#include "tests/match/game_folder.h"

// A single game of the generated data set: "ice.fld", the local player
// "Player1.ply" in the first home slot, computer players in the others, a
// side of one.
GameSettings GameOfClock(uint32_t clockType, uint32_t half, uint32_t overtime);

struct ScriptedPeriod {
    uint16_t home, away;  // the scores when the period ends
    uint16_t played;      // PlayGame's result
    bool quit;            // the player quit during the period
};

enum DialogAnswer { DIALOG_CONTINUE, DIALOG_QUIT };

struct SeenBox {
    void* owner;
    std::string text, title;
    uint32_t style;
};

struct SeenDialog {
    uint16_t periodCounter;
    TeamScores finalScores;
};

class SessionScript {
public:
    SessionScript();
    ~SessionScript();
    SessionScript(const SessionScript&) = delete;
    SessionScript& operator=(const SessionScript&) = delete;

    // Scripts.
    std::vector<ScriptedPeriod> periods;
    std::vector<DialogAnswer> dialogs;  // beyond its end: continue
    int32_t boxAnswer = BOX_ANSWER_OK;
    // The step that fails ("createList", "initCollisions", "init3D",
    // "loadTemplates", "loadField") or none.
    std::string failing;
    int32_t joystick = 1;
    uint32_t timerResult = 0;
    uint32_t timerMinimum = 1;

    // What happened.
    std::map<std::string, int> calls;  // make and free calls by step name
    std::vector<int16_t> minutesPlayed;
    std::vector<SeenDialog> seenDialogs;
    std::vector<SeenBox> boxes;
    std::vector<std::string> statusTexts;

    GameFolder folder;
    // Closes the debug log and returns its text (call once, at the end).
    std::string Log();

    static SessionScript* current;

private:
    GameSetupSteps steps_;
    int32_t (*box_)(void*, const char*, const char*, uint32_t);
    void* (*show_)(void*, const char*);
    void (*text_)(void*, const char*);
    void (*destroy_)(void*);
    void (*dialog_)(void*, void*, GameSettings*);
    int32_t (*joystick_)();
    uint32_t (*timer_)(uint32_t*);
    uint16_t inputType_;
    uint32_t debugLevel_;
    size_t periodIndex_ = 0;
    size_t dialogIndex_ = 0;
    friend struct SessionScriptSteps;
};

#endif
