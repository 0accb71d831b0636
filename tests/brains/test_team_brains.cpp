// The team brains in frames: role swaps, the after-goal overrides, a partner
// kept in ReceivePass or ShootAway, the passes and their strengths, the
// teammates' orders, the supports' lead-only states, heads-up texts, the
// chatter files by role and the chatter tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "match/ball.h"
#include "match/hud.h"
#include "tests/brains/team_fixture.h"

namespace {

class TeamBrains : public TeamWorld {};

std::string Line(GameObject* o, int line)
{
    return o->state ? static_cast<ShipState*>(o->state)->player.chatterLines[line] : "";
}

TEST_F(TeamBrains, APairSwapsRolesWhenTheSupportGetsTheBall)
{
    MakePair();
    Ship(support_)->hasBallCount = 5;
    Tick(lead_);
    EXPECT_EQ(lead_->handler, &PairSupportHandler);
    EXPECT_EQ(support_->handler, &PairLeadHandler);
    EXPECT_EQ(StateName(support_), "CarryBall");
    EXPECT_EQ(StateName(lead_), "GetOpen");
    // Role words, tails and chatter lines stay with the skates.
    EXPECT_EQ(PairOpponentTailOf(lead_)->role, 1);
    EXPECT_EQ(PairOpponentTailOf(support_)->role, 0);
    EXPECT_EQ(PairOpponentTailOf(lead_)->partner, support_);
    EXPECT_EQ(Line(lead_, 3), "line 3");
    EXPECT_EQ(Line(support_, 3), "opp2 line 3");
    // The new lead now chooses for its partner: both far from the ball, the
    // old lead (nearer) chases and the new one screens or gets open.
    Ship(support_)->hasBallCount = 0;
    Tick(support_);
    EXPECT_EQ(support_->handler, &PairLeadHandler);
}

TEST_F(TeamBrains, ATrioHandsTheCaptaincyToEitherPartner)
{
    for (int k = 1; k <= 2; ++k) {
        SCOPED_TRACE("to partner " + std::to_string(k));
        MakeTrio();
        Ship(trio_[k])->hasBallCount = 3;
        Tick(trio_[0]);
        EXPECT_EQ(trio_[k]->handler, &TrioLeadHandler);
        EXPECT_EQ(trio_[0]->handler, &TrioSupportHandler);
        EXPECT_EQ(trio_[3 - k]->handler, &TrioSupportHandler);
        EXPECT_EQ(StateName(trio_[k]), "CarryBall");
        EXPECT_EQ(StateName(trio_[3 - k]), "GetOpen");
        EXPECT_EQ(StateName(trio_[0]), "GetOpen");
        for (int r = 0; r < 3; ++r) EXPECT_EQ(TrioOpponentTailOf(trio_[r])->role, r);
        EXPECT_EQ(TrioOpponentTailOf(trio_[1])->partner1, trio_[0]);  // links never change
        EXPECT_EQ(Line(trio_[2], 0), "opp3 line 0");
        for (GameObject* o : trio_) SendObjectMessage(o, MSG_DESTROY);
        for (GameObject*& o : trio_) o = nullptr;
    }
}

TEST_F(TeamBrains, AfterAGoalThePairFallsBackAndMarksByRole)
{
    MakePair();
    TeamScored[1] = 1;  // team 2's flag
    Tick(lead_);
    EXPECT_EQ(StateName(lead_), "FallBack");
    EXPECT_EQ(StateName(support_), "FallBack");
    // The member created as support (role 0) marks A on the -x side.
    TeamScored[1] = 0;
    PairOpponentTailOf(support_)->LastSlideX = 0;
    Tick(support_);
    EXPECT_LT(Ship(support_)->acceleration.x, 0);
    // The lead (role 1) marks B on the +x side, also after a swap.
    lead_->handler = PairSupportHandler;
    StateOf(lead_) = FallBack;
    Tick(lead_);
    EXPECT_GT(Ship(lead_)->acceleration.x, 0);
}

TEST_F(TeamBrains, APartnerInReceivePassKeepsItUntilAGoal)
{
    MakePair();
    StateOf(support_) = ReceivePass;
    Tick(lead_);
    EXPECT_EQ(StateName(support_), "ReceivePass");
    TeamScored[1] = 1;
    Tick(lead_);
    EXPECT_EQ(StateName(support_), "FallBack");
}

TEST_F(TeamBrains, AfterAGoalTheTrioMarksByRoleExceptAPartnerInShootAway)
{
    MakeTrio();
    StateOf(trio_[2]) = ShootAway;
    TeamScored[1] = 1;
    Tick(trio_[0]);
    EXPECT_EQ(StateName(trio_[0]), "MarkOpponent");
    EXPECT_EQ(StateName(trio_[1]), "MarkOpponent");
    EXPECT_EQ(StateName(trio_[2]), "ShootAway");
    // A ShootAway entered by a support lasts: the captain puts it back.
    TeamScored[1] = 0;
    Tick(trio_[0]);
    EXPECT_EQ(StateName(trio_[2]), "ShootAway");
}

TEST_F(TeamBrains, SupportsInALeadOnlyStateLogAnErrorEachFrame)
{
    MakeTrio();
    MakePair();
    for (GameObject* s : {support_, trio_[1]}) {
        for (uint16_t state : {CarryBall, AfterShot, TurnAndShoot, TeamCarryBall}) {
            SCOPED_TRACE(BrainStateName(state));
            StateOf(s) = state;
            const std::string log = Logged([&] { Tick(s, 3); });
            size_t count = 0;
            for (size_t at = log.find("ERROR"); at != std::string::npos; at = log.find("ERROR", at + 1)) ++count;
            EXPECT_EQ(count, 3u);
            EXPECT_EQ(StateOf(s), state);
            EXPECT_EQ(Ship(s)->acceleration.x, 0);
            EXPECT_EQ(Ship(s)->acceleration.y, 0);
        }
    }
}

TEST_F(TeamBrains, PassesGoToTheLeadPointWithEachBrainsDivisor)
{
    // Team 2 attacks +y; opponents behind; partners at rest ahead.
    MakePair();
    MoveTo(support_, 0, 1000);
    Ship(lead_)->hasBallCount = 81;
    StateOf(lead_) = CarryBall;
    Tick(lead_);
    EXPECT_EQ(StateName(lead_), "AfterShot");
    EXPECT_EQ(Ship(lead_)->shotStrength, 1000 / 160);
    EXPECT_EQ(Ship(lead_)->ballField, 1);
    EXPECT_EQ(StateName(support_), "ReceivePass");

    Ship(lead_)->hasBallCount = 61;
    StateOf(lead_) = TeamCarryBall;
    MoveTo(lead_, 0, 0);
    Tick(lead_);
    EXPECT_EQ(StateName(lead_), "AfterShot");
    EXPECT_EQ(Ship(lead_)->shotStrength, 1000 / 180);

    // The captain: both partners open, the one further up the field gets it.
    MakeTrio();
    MoveTo(trio_[1], -300, 1200);
    MoveTo(trio_[2], 300, 800);
    Ship(trio_[0])->hasBallCount = 81;
    StateOf(trio_[0]) = CarryBall;
    Tick(trio_[0]);
    EXPECT_EQ(StateName(trio_[0]), "AfterShot");
    EXPECT_EQ(Ship(trio_[0])->shotStrength, 1350 / 180);
    EXPECT_EQ(StateName(trio_[1]), "ChaseBall");
    EXPECT_EQ(StateName(trio_[2]), "Defend");

    // The pair teammate of team 1 passes to its human 1500.0 ahead.
    GameObject* human = Opponent(0, -1500, 1);
    GameObject* mate = PairTeammate(1, human, a_, b_, ball_, 0, 0);
    ASSERT_NE(mate, nullptr);
    MoveTo(a_, -1000, 1500);
    MoveTo(b_, 1000, 1500);
    Ship(mate)->hasBallCount = 81;
    Tick(mate);
    EXPECT_EQ(StateName(mate), "AfterShot");
    EXPECT_EQ(Ship(mate)->shotStrength, 1500 / 150);

    // The trio teammate: the more advanced of two open partners.
    GameObject* p1 = Opponent(-500, -1300, 1);
    GameObject* p2 = Opponent(500, -1000, 1);
    GameObject* const enemies[3] = {o_[0], o_[1], o_[2]};
    for (GameObject* e : enemies) MoveTo(e, Fd(e->transform.w[3]), 1500);
    GameObject* trioMate = TrioTeammate(1, 0, p1, p2, enemies, ball_, 0, 0);
    ASSERT_NE(trioMate, nullptr);
    Ship(trioMate)->hasBallCount = 81;
    Tick(trioMate);
    EXPECT_EQ(StateName(trioMate), "AfterShot");
    EXPECT_EQ(Ship(trioMate)->shotStrength, 1550 / 128);
    EXPECT_EQ(TrioTeammateTailOf(trioMate)->OrderFlags & (ORDER_PASS_TO_1 | ORDER_PASS_TO_2),
              uint32_t(ORDER_PASS_TO_1));
}

class Orders : public TeamWorld {
protected:
    void SetUp() override
    {
        TeamWorld::SetUp();
        a_ = Opponent(-1000, 1500, 2);
        b_ = Opponent(1000, 1500, 2);
        human_ = Opponent(0, -500, 1);
        ball_ = Ball(0, -1800);
        mate_ = PairTeammate(1, human_, a_, b_, ball_, 0, 1000);
        ASSERT_NE(mate_, nullptr);
    }
    PairTeammateTail* T() { return PairTeammateTailOf(mate_); }
    GameObject* human_ = nullptr;
    GameObject* mate_ = nullptr;
};

TEST_F(Orders, DefendLeftMarksTheOpponentWithTheSmallerXEveryFrame)
{
    struct Case {
        uint32_t flags;
        double ax, bx;
        int sign;  // of the slide in x toward the marked opponent's half
    } cases[] = {
        {ORDER_ORDERED | ORDER_LEFT, -1000, 1000, -1},
        {ORDER_ORDERED | ORDER_LEFT, 1000, -1000, -1},
        {ORDER_ORDERED | ORDER_RIGHT, -1000, 1000, 1},
        {ORDER_ORDERED | ORDER_RIGHT, 1000, -1000, 1},
        {ORDER_ORDERED, 1000, -1000, -1},  // no position bit: B
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.flags) + " A at " + std::to_string(c.ax));
        MoveTo(a_, c.ax, 1500);
        MoveTo(b_, c.bx, 1500);
        T()->state = Defend;
        T()->OrderFlags = c.flags;
        T()->LastSlideX = 0;
        MoveTo(mate_, 0, 1000);
        Tick(mate_);
        EXPECT_EQ(StateName(mate_), "Defend");  // the order holds it there
        EXPECT_EQ(Ship(mate_)->acceleration.x > 0 ? 1 : -1, c.sign);
        EXPECT_EQ(T()->OrderFlags, c.flags);
    }
}

TEST_F(Orders, GoToGoalEndsInGetOpenAtTheSpotWithTheOrderKept)
{
    struct Case {
        uint32_t flags;
        double x, y;
    } cases[] = {
        {ORDER_ORDERED | ORDER_RIGHT, 410, -1290},
        {ORDER_ORDERED | ORDER_LEFT, -390, -1310},
        {ORDER_ORDERED, 20, -1690},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        MoveTo(mate_, c.x + 300, c.y);
        T()->state = GoToGoal;
        T()->OrderFlags = c.flags;
        Tick(mate_);
        EXPECT_EQ(StateName(mate_), "GoToGoal");  // 300.0 off: still going
        MoveTo(mate_, c.x, c.y);
        Tick(mate_);
        EXPECT_EQ(StateName(mate_), "GetOpen");
        EXPECT_EQ(T()->OrderFlags, c.flags);
    }
}

TEST_F(Orders, ShootNowWithoutTheBallTurnsTheFieldOnThenChoosesAgain)
{
    T()->state = ShootNow;
    Tick(mate_);
    EXPECT_EQ(StateName(mate_), "AfterShot");
    EXPECT_EQ(Ship(mate_)->ballField, 1);
    EXPECT_EQ(T()->ShotCountdown, 20);
    Tick(mate_, 20);
    EXPECT_NE(StateName(mate_), "AfterShot");
    EXPECT_NE(StateName(mate_), "ShootNow");
}

TEST_F(Orders, AnOrderEndsWithPossessionAGoalOrTheOpponentsBall)
{
    struct Case {
        const char* what;
        uint16_t state;
        uint16_t own, theirs;
        uint16_t goal;
        bool kept;
    } cases[] = {
        {"own possession", GetOpen, 5, 0, 0, false},
        {"a goal", GetOpen, 0, 0, 1, false},
        {"an opponent's possession in GetOpen", GetOpen, 0, 7, 0, false},
        {"an opponent's possession in Defend", Defend, 0, 7, 0, true},
        {"nothing happening", GetOpen, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MoveTo(mate_, 0, 1000);
        T()->state = c.state;
        T()->OrderFlags = ORDER_ORDERED;
        Ship(mate_)->hasBallCount = c.own;
        Ship(a_)->hasBallCount = c.theirs;
        GoalScoredFlag = c.goal;
        Tick(mate_);
        EXPECT_EQ((T()->OrderFlags & ORDER_ORDERED) != 0, c.kept);
        GoalScoredFlag = 0;
        Ship(a_)->hasBallCount = 0;
    }
}

TEST_F(TeamBrains, TheTrioTeammateShowsItsHeadsUpTexts)
{
    GameObject* p1 = Opponent(-500, -1300, 1);
    GameObject* p2 = Opponent(500, -1000, 1);
    MakeTrio();
    GameObject* mate = TrioTeammate(1, 1, p1, p2, o_, ball_, 0, 0);
    ASSERT_NE(mate, nullptr);
    EXPECT_EQ(Line(mate, 2), "team1 line 2");  // role 1 reads team1.cmd
    memset(MessageLines, 0, sizeof MessageLines);
    TrioTeammateTailOf(mate)->state = GetOpen;
    TrioTeammateTailOf(mate)->OrderFlags = ORDER_ORDERED;
    Tick(mate);
    EXPECT_EQ(std::string(MessageLines[0]), "Get Open");
    TrioTeammateTailOf(mate)->state = GoToGoal;
    for (int i = 0; i < 3; ++i) {
        memset(MessageLines, 0, sizeof MessageLines);
        Tick(mate);
        EXPECT_EQ(std::string(MessageLines[0]), "Go To");
        EXPECT_EQ(std::string(MessageLines[1]), "Goal");
        EXPECT_EQ(StateName(mate), "GoToGoal");
    }
    GameObject* role0 = TrioTeammate(1, 0, p1, nullptr, o_, ball_, 0, 300);
    ASSERT_NE(role0, nullptr);
    EXPECT_EQ(Line(role0, 2), "team2 line 2");
    EXPECT_EQ(StateName(role0), "Defend");
}

// Events in turn on a fresh 20-second window each; -1 no line.
struct Said {
    uint32_t event;
    int line;
    int32_t delay;  // -1 for a line said at once
};

void ExpectSaid(GameObject* o, const std::vector<Said>& said, const std::string& prefix)
{
    uint32_t clock = 100000;
    for (size_t i = 0; i < said.size(); ++i) {
        const Said& s = said[i];
        SCOPED_TRACE("event " + std::to_string(s.event) + " #" + std::to_string(i));
        clock += 20000;
        TestClockMs() = clock;
        ChatterSlot = {nullptr, 0, 0};
        memset(MessageLines, 0, sizeof MessageLines);
        SendObjectMessage(o, MSG_CHATTER, s.event);
        PlayerRecord* own = &static_cast<ShipState*>(o->state)->player;
        if (s.line < 0) {
            EXPECT_NE(ChatterSlot.owner, own);
            EXPECT_EQ(MessageLines[0][0], 0);
        } else if (s.delay < 0) {
            EXPECT_NE(ChatterSlot.owner, own);
            EXPECT_EQ(std::string(MessageLines[0]), prefix + "line " + std::to_string(s.line));
        } else {
            EXPECT_EQ(ChatterSlot.owner, own);
            EXPECT_EQ(ChatterSlot.line, s.line);
            EXPECT_EQ(ChatterSlot.delay, s.delay);
        }
    }
}

TEST_F(TeamBrains, ChatterTablesOfTeammateLeadAndSupport)
{
    MakePair();
    GameObject* human = Opponent(0, -1500, 1);
    GameObject* mate = PairTeammate(1, human, lead_, support_, ball_, 0, -1000);
    ASSERT_NE(mate, nullptr);
    ExpectSaid(mate, {{0, -1, 0}, {0, 1, 2000}, {0, -1, 0}, {0, 2, 2000}, {0, -1, 0}, {0, 3, 2000}, {0, -1, 0},
                      {3, -1, 0}, {3, 4, 2000}, {10, 10, 2000}, {10, -1, 0}, {10, 11, 2000}, {10, -1, 0},
                      {10, 10, 2000}, {14, 14, 500}, {14, -1, 0}, {14, -1, 0}, {14, -1, 0}, {14, 15, 500},
                      {16, 16, 500}, {8, 8, -1}, {5, 5, 500}},
               "team1 ");
    // The lead: lines 0, 1, 2 on even counts, and the other team hears it.
    const uint16_t heard = Ship(mate)->player.ChatterCounters[1];
    ExpectSaid(lead_, {{0, 0, 2000}, {0, -1, 0}, {0, 1, 2000}, {3, -1, 0}, {3, 4, 2000}, {16, 16, 500},
                       {16, -1, 0}, {9, 9, -1}},
               "");
    EXPECT_EQ(Ship(mate)->player.ChatterCounters[1], uint16_t(heard + 3));  // three relays of event 3
    // The support: event 3 says nothing, event 16 its line every time.
    ExpectSaid(support_, {{3, -1, 0}, {3, -1, 0}, {16, 16, 500}, {16, 16, 500}, {16, 16, 500}, {0, 0, 2000},
                          {14, 14, 500}, {6, 6, 500}},
               "");
}

TEST_F(TeamBrains, ThePairLeadsDefendTimerCountsOnlyTicksInDefend)
{
    MakePair();
    struct Case {
        uint16_t before, after;
        int line;
    } cases[] = {{0, 1, -1}, {119, 120, 6}, {4799, 4800, 7}, {9600, 9601, -1}, {9601, 0, -1}};
    uint32_t clock = 100000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        clock += 20000;
        TestClockMs() = clock;
        ChatterSlot = {nullptr, 0, 0};
        StateOf(lead_) = Defend;
        Ship(lead_)->player.ChatterCounters[2] = c.before;
        Tick(lead_);
        EXPECT_EQ(Ship(lead_)->player.ChatterCounters[2], c.after);
        if (c.line < 0) {
            EXPECT_EQ(ChatterSlot.owner, nullptr);
        } else {
            EXPECT_EQ(ChatterSlot.line, c.line);
        }
    }
}

TEST_F(TeamBrains, TheTrioSupportsOpenSpot)
{
    MakeTrio();
    struct Case {
        uint16_t team;
        double ax, p1y, my;
        bool mirrored;
        double x, y;
    } cases[] = {
        {2, 500, 0, -500, false, 800, 100},
        {2, 0, 0, -500, false, -800, 100},  // A on the centre line: the negative side
        {2, 0, 0, -500, true, 800, 100},
        {2, -300, 1650, -500, false, -800, 1700},
        {2, 500, 0, 900, false, 800, 900},   // far ahead of partner 1: keeps its own y
        {1, 500, 0, 500, false, 800, -100},
        {1, 500, -1650, 500, true, -800, -1700},
        {1, 500, 0, -900, false, 800, -900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.team) + " " + std::to_string(c.ax) + " " + std::to_string(c.p1y));
        Ship(trio_[1])->team = c.team;
        BrainThink think = {};
        think.ship = Ship(trio_[1]);
        TeamView v = {};
        v.O[0] = {Fx(c.ax), 0, 0};
        v.P[0] = {0, Fx(c.p1y), 0};
        v.me = {0, Fx(c.my), 0};
        const VECTOR spot = OpenSpot(&think, v, c.mirrored);
        EXPECT_NEAR(Fd(spot.x), c.x, 0.01);
        EXPECT_NEAR(Fd(spot.y), c.y, 0.01);
    }
    Ship(trio_[1])->team = 2;
}

}  // namespace

namespace {

// A carrier backing at the goal with both defenders in front of the goal and
// within 1500.0 would back on for ever; it turns round once near enough to
// shoot, once its tail has swung off the goal, past the goal line, or after 8
// seconds on the ball.
TEST_F(TeamBrains, ReverseCarryEndsNearTheGoalOffCourseOrAfterALongCarry)
{
    MakePair();
    struct Case {
        const char* what;
        double x, y, ax, ay, bx, by;
        double noseX, noseY;  // the heading vector (along the tail)
        uint16_t held;
        const char* next;
    } cases[] = {
        {"backing at the goal, defenders ahead", 0, 0, -300, 800, 300, 800, 0, 1, 100, "ReverseCarry"},
        {"the same after 8 seconds on the ball", 0, 0, -300, 800, 300, 800, 0, 1, 481, "TailAlign"},
        {"within ShootingDistance of the goal", 0, 1200, -300, 1500, 300, 1500, 0, 1, 100, "TailAlign"},
        {"its tail 45 degrees off the goal", 0, 0, -300, 800, 300, 800, 0.7071, 0.7071, 100, "TailAlign"},
        {"past the attacked goal line", 1000, 2000, 500, 1900, 500, 1800, -1, -0.05, 100, "TailAlign"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MoveTo(lead_, c.x, c.y);
        MoveTo(a_, c.ax, c.ay);
        MoveTo(b_, c.bx, c.by);
        MoveTo(support_, -1000, -1000);
        StateOf(lead_) = ReverseCarry;
        Ship(lead_)->hasBallCount = c.held;
        Ship(lead_)->nose = {Fx(c.noseX), Fx(c.noseY), 0};
        Tick(lead_);
        EXPECT_EQ(StateName(lead_), c.next);
    }
}

TEST_F(TeamBrains, ALongCarryStopsTailAligningAndSpinsToTheGoal)
{
    MakePair();
    MoveTo(a_, -300, 800);
    for (uint16_t held : {uint16_t(100), uint16_t(481)}) {
        SCOPED_TRACE(held);
        StateOf(lead_) = TailAlign;
        PairOpponentTailOf(lead_)->NearOpponentFlag = 0;
        Ship(lead_)->hasBallCount = held;
        Ship(lead_)->nose = {0, -FIXED_ONE, 0};  // the tail away from A: far from aligned
        Tick(lead_);
        EXPECT_EQ(StateName(lead_), held > 480 ? "SpinToGoal" : "TailAlign");
    }
}

TEST_F(TeamBrains, TwoSupportsGettingOpenTakeTheTwoSides)
{
    MakeTrio();  // A at x -1000: the plain spot is at x -800
    for (uint16_t other : {uint16_t(GetOpen), uint16_t(Defend)}) {
        SCOPED_TRACE(BrainStateName(other));
        StateOf(trio_[1]) = other;
        StateOf(trio_[2]) = GetOpen;
        MoveTo(trio_[2], 0, 0);
        TrioOpponentTailOf(trio_[2])->LastSlideX = 0;
        Tick(trio_[2]);
        // Role 2 mirrors behind the role-1 support getting open.
        EXPECT_EQ(Ship(trio_[2])->acceleration.x > 0, other == GetOpen);
    }
}

TEST_F(TeamBrains, TheCaptainsAfterShotKeepsThePartnerSentAfterTheBall)
{
    MakeTrio();
    for (uint16_t state : {uint16_t(AfterShot), uint16_t(ShootAway)}) {
        SCOPED_TRACE(BrainStateName(state));
        StateOf(trio_[0]) = state;
        TrioOpponentTailOf(trio_[0])->ShotCountdown = 5;
        StateOf(trio_[1]) = ChaseBall;
        StateOf(trio_[2]) = ChaseBall;
        Tick(trio_[0]);
        EXPECT_EQ(StateName(trio_[0]), BrainStateName(state));
        // After a pass or shot both chasers go on; a ShootAway's countdown
        // gives them the partners' choice.
        EXPECT_EQ(StateName(trio_[1]) == "ChaseBall", state == AfterShot);
        EXPECT_EQ(StateName(trio_[2]) == "ChaseBall", state == AfterShot);
    }
}

}  // namespace
