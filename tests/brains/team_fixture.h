// Team brains in the flat brain world: the command files of every brain, and
// builders for a pair teammate, a pair of opponents, a trio teammate and a
// trio of opponents with hand-made skates and ball. Each brain file says its
// own lines ("opp2 line 4"), so a test sees which file a brain read.
#ifndef TESTS_BRAINS_TEAM_FIXTURE_H
#define TESTS_BRAINS_TEAM_FIXTURE_H

#include <cstddef>
#include <deque>
#include <functional>
#include <string>

#include "brains/pair_opponents.h"
#include "brains/pair_teammate.h"
#include "brains/trio_opponents.h"
#include "brains/trio_teammate.h"
#include "engine/log.h"
#include "tests/brains/brain_fixture.h"

// Brains of a team need pointers to each other, but they are made one at a time. The first gets
// null for its partners, later ones get those that exist, and the Link calls fill in the rest; a
// test must not tick the team before that.
class TeamWorld : public BrainWorld {
protected:
    void SetUp() override
    {
        BrainWorld::SetUp();
        // opp1.cmd keeps the lines BrainWorld wrote, which carry no file name in front.
        for (const char* file : {"opp2", "opp3", "team1", "team2"}) {
            std::string lines;
            for (int i = 0; i < 18; ++i) lines += std::string(file) + " line " + std::to_string(i) + "\n.\\w.wav\n";
            folder.Write(std::string("Players/Commands/") + file + ".cmd", lines);
        }
    }

    // Gives each brain a start slot of its own whose address stays good until the fixture goes, so
    // several brains can be made without overwriting each other's place.
    VECTOR* Start(double x, double y)
    {
        starts_.push_back({Fx(x), Fx(y), 0});
        return &starts_.back();
    }
    // The same start headings as MakeBrain: 0 for team 1, half a turn for team 2.
    static int32_t Heading(uint16_t team) { return team == 2 ? ANGLE_180 : 0; }

    // The partner comes before the opponents here but after them in the args record; keep the two
    // orders apart when adding a parameter.
    GameObject* PairTeammate(uint16_t team, GameObject* partner, GameObject* a, GameObject* b, GameObject* ball,
                             double x, double y)
    {
        return CreateObjectArgs(PairTeammateHandler, MakePairTeammateArgs(team, a, b, partner, ball, Start(x, y),
                                                                          Heading(team), "bot.ply", "arrow.skt"));
    }
    // h picks lead or support, since both share one args record; role is passed on as given.
    GameObject* PairOpponent(ObjectHandler h, uint16_t team, uint16_t role, GameObject* partner, GameObject* a,
                             GameObject* b, GameObject* ball, double x, double y)
    {
        return CreateObjectArgs(h, MakePairOpponentArgs(team, role, a, b, partner, ball, Start(x, y), Heading(team),
                                                        "bot.ply", "arrow.skt"));
    }
    // o must hold three entries; a null partner can be linked later.
    GameObject* TrioTeammate(uint16_t team, uint16_t role, GameObject* p1, GameObject* p2, GameObject* const o[3],
                             GameObject* ball, double x, double y)
    {
        return CreateObjectArgs(TrioTeammateHandler,
                                MakeTrioTeammateArgs(team, role, o[0], o[1], o[2], p1, p2, ball, Start(x, y),
                                                     Heading(team), "bot.ply", "arrow.skt"));
    }
    GameObject* TrioOpponent(ObjectHandler h, uint16_t team, uint16_t role, GameObject* p1, GameObject* p2,
                             GameObject* const o[3], GameObject* ball, double x, double y)
    {
        return CreateObjectArgs(h, MakeTrioOpponentArgs(team, role, o[0], o[1], o[2], p1, p2, ball, Start(x, y),
                                                        Heading(team), "bot.ply", "arrow.skt"));
    }

    // Team 2 pair (lead at 0, 0; support at 400, 0) against hand-made A, B.
    void MakePair()
    {
        a_ = Opponent(-1000, -1500, 1);
        b_ = Opponent(1000, -1500, 1);
        ball_ = Ball(0, 1500);
        // The support does not exist yet, so the lead starts with a null partner; LinkPairPartner
        // gives it the support below. The support gets the lead at once.
        lead_ = PairOpponent(PairLeadHandler, 2, 1, nullptr, a_, b_, ball_, 0, 0);
        support_ = PairOpponent(PairSupportHandler, 2, 0, lead_, a_, b_, ball_, 400, 0);
        // ASSERT_TRUE leaves just this function, so after a failure the calling test goes on with
        // an unlinked pair unless it checks for it.
        ASSERT_TRUE(lead_ && support_);
        LinkPairPartner(lead_, support_);
    }
    // Team 2 trio: captain at 0, 0, supports at 400, 0 and -400, 0.
    void MakeTrio()
    {
        o_[0] = Opponent(-1000, -1500, 1);
        o_[1] = Opponent(0, -1500, 1);
        o_[2] = Opponent(1000, -1500, 1);
        ball_ = Ball(0, 1500);
        // The captain knows no partner, the first support knows the captain, and the second knows
        // both.
        trio_[0] = TrioOpponent(TrioLeadHandler, 2, 0, nullptr, nullptr, o_, ball_, 0, 0);
        trio_[1] = TrioOpponent(TrioSupportHandler, 2, 1, trio_[0], nullptr, o_, ball_, 400, 0);
        trio_[2] = TrioOpponent(TrioSupportHandler, 2, 2, trio_[0], trio_[1], o_, ball_, -400, 0);
        ASSERT_TRUE(trio_[0] && trio_[1] && trio_[2]);
        // Fills the gaps left by that order: both partners of the captain, then those of the first
        // support. The second support was complete when made.
        LinkTrioPartners(trio_[0], trio_[1], trio_[2]);
        LinkTrioPartners(trio_[1], trio_[0], trio_[2]);
    }
    // A reference into the brain's own tail, so a test can force a state by assignment as well as
    // read it.
    static uint16_t& StateOf(GameObject* o)
    {
        return *reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(BrainTailOf(o)) + StateOffset(o));
    }
    // The tails are different structs with state at different places, so the handler tells which
    // one is there. Whatever is not listed counts as a trio opponent, so a solo brain must not be
    // passed.
    static size_t StateOffset(GameObject* o)
    {
        if (o->handler == PairTeammateHandler) return offsetof(PairTeammateTail, state);
        if (o->handler == TrioTeammateHandler) return offsetof(TrioTeammateTail, state);
        if (o->handler == PairLeadHandler || o->handler == PairSupportHandler) return offsetof(PairOpponentTail, state);
        return offsetof(TrioOpponentTail, state);
    }
    static std::string StateName(GameObject* o) { return BrainStateName(StateOf(o)); }
    // Runs the action with the debug log open and returns what was logged. The file is closed
    // before it is read, so buffered text is in it. EXPECT is used because ASSERT can't leave a
    // function that returns a value.
    std::string Logged(const std::function<void()>& run)
    {
        EXPECT_NE(OpenDebugLog("team.log"), nullptr);
        run();
        CloseDebugLog();
        return folder.ReadText("team.log");
    }

    // A deque, because push_back leaves its elements where they are; a vector could move them and
    // break the pointers Start gave out.
    std::deque<VECTOR> starts_;
    // Null until MakePair or MakeTrio has run; MakePair and MakeTrio share ball_.
    GameObject* a_ = nullptr;
    GameObject* b_ = nullptr;
    GameObject* o_[3] = {};
    GameObject* ball_ = nullptr;
    GameObject* lead_ = nullptr;
    GameObject* support_ = nullptr;
    GameObject* trio_[3] = {};
};

#endif
