// Rules and play counting: possession, crease and offside messages for the
// local skate, the possession change after scoring, one grab field at a
// time, and the pass, shot and goal counting.
#include <gtest/gtest.h>

#include <cstring>

#include "match/field.h"
#include "match/hud.h"
#include "match/rules.h"
#include "match/frame.h"
#include "match/session.h"
#include "match/skate_links.h"
#include "tests/match/match_objects.h"

namespace {

class RulesTest : public MatchObjects {
protected:
    void SetUp() override {
        MatchObjects::SetUp();
        memset(&CurrentRules, 0, sizeof(CurrentRules));
        memset(&field_, 0, sizeof(field_));
        field_.goalPostPositions[0] = {Fx(-90), Fx(-1950), 0};
        field_.goalPostPositions[1] = {Fx(90), Fx(-1950), 0};
        field_.goalPostPositions[2] = {Fx(-90), Fx(1950), 0};
        field_.goalPostPositions[3] = {Fx(90), Fx(1950), 0};
        CurrentField = &field_;
        ResetPlayCounting();
        for (int i = 0; i < 2; ++i) {
            TeamScored[i] = 0;
            GoalState[i] = 1;
            GoalReturn[i] = 0;
        }
        BeginnerHintsOn = 0;
        PendingHint = 0;
        ShownHints = 0;
        ClearLines();
    }
    void TearDown() override {
        CurrentField = nullptr;
        LocalShip = nullptr;
        ResetPlayCounting();
        MatchObjects::TearDown();
    }
    static void ClearLines() {
        memset(MessageLines, 0, sizeof(MessageLines));
        MessageExpiry = -99;
    }
    static void MoveTo(GameObject* o, double x, double y) {
        MATRIX_set_translation(&o->transform, Fx(x), Fx(y), o->transform.w[11]);
    }
    // The rules check of one tick, with the skate asking for its grab field.
    static void Check(GameObject* skate, int16_t field = -1) {
        ShipOf(skate)->ballField = field;
        EnforceRules(skate);
    }
    Field field_;
};

TEST_F(RulesTest, SetGameRulesCopiesAllElevenWords) {
    const RulesRecord r = {1, 0, 1, 1, 0, 1, 1, 3, 5, 5, 15};
    SetGameRules(&r);
    EXPECT_EQ(memcmp(&CurrentRules, &r, sizeof(r)), 0);
}

TEST_F(RulesTest, PossessionStartsAtZeroForANewHolderAndCounts) {
    GameObject* a = Skate(0, 0);
    GameObject* b = Skate(100, 0);
    ShipOf(a)->hasBallCount = 1;
    EnforceRules(a);
    EXPECT_EQ(BallHolder, a);
    EXPECT_EQ(PossessionCount, 0);
    EnforceRules(a);
    EnforceRules(a);
    EXPECT_EQ(PossessionCount, 2);
    EXPECT_EQ(ShotOrigin.x, 0);
    ShipOf(a)->hasBallCount = 0;
    ShipOf(b)->hasBallCount = 1;
    EnforceRules(b);
    EXPECT_EQ(BallHolder, b);
    EXPECT_EQ(PossessionCount, 0);
    EXPECT_EQ(ShotOrigin.x, Fx(100));
    EnforceRules(a);  // no longer holding: the record stays with b
    EXPECT_EQ(BallHolder, b);
}

TEST_F(RulesTest, CreaseSwitchesTheFieldOffAndTellsOnlyTheLocalSkate) {
    CurrentRules.creaseViolation = 1;
    GameObject* local = Skate(-90 - 200, -1950 + 100);  // estimate 250.0 from post 0
    GameObject* other = Skate(90 + 200, 1950 - 100, 0, 2);
    LocalShip = local;
    Check(other);
    EXPECT_EQ(ShipOf(other)->ballField, 0);
    EXPECT_STREQ(MessageLines[0], "");  // not the local skate: nothing shown
    Check(local);
    EXPECT_EQ(ShipOf(local)->ballField, 0);
    EXPECT_STREQ(MessageLines[0], "Crease");
    EXPECT_STREQ(MessageLines[1], "Violation");
    EXPECT_STREQ(MessageLines[2], "");
    EXPECT_EQ(MessageExpiry, 0);  // lasting
    ClearLines();
    Check(local);  // still inside: shown once
    EXPECT_STREQ(MessageLines[0], "");
    MoveTo(local, -90 - 280, -1950 + 100);  // estimate 330.0: outside
    Check(local);
    EXPECT_EQ(ShipOf(local)->ballField, -1);
    EXPECT_STREQ(MessageLines[2], "Cleared");
    EXPECT_NE(MessageExpiry, 0);  // expiring
    EXPECT_EQ(CreaseFlag, 0u);
    CurrentRules.creaseViolation = 0;
    MoveTo(local, -90, -1950);
    Check(local);
    EXPECT_EQ(ShipOf(local)->ballField, -1);  // rule off: no crease
}

TEST_F(RulesTest, OffsideHoldsUntilTheSkateReturnsOnside) {
    CurrentRules.offsides = 1;
    GameObject* ball = Ball(0, -700);
    TheBall = ball;
    GameObject* s = Skate(0, -900);
    LocalShip = s;
    Check(s);
    EXPECT_EQ(ShipOf(s)->offside, 1);
    EXPECT_EQ(ShipOf(s)->ballField, 0);
    EXPECT_STREQ(MessageLines[0], "Offsides");
    EXPECT_EQ(MessageExpiry, 0);
    ClearLines();
    MoveTo(ball, 0, -850);  // the ball follows beyond the line: still offside
    Check(s);
    EXPECT_EQ(ShipOf(s)->offside, 1);
    EXPECT_EQ(ShipOf(s)->ballField, 0);
    EXPECT_STREQ(MessageLines[0], "");
    MoveTo(s, 0, -800);  // on the line is onside
    Check(s);
    EXPECT_EQ(ShipOf(s)->offside, 0);
    EXPECT_EQ(ShipOf(s)->ballField, -1);
    EXPECT_STREQ(MessageLines[0], "Offsides");
    EXPECT_STREQ(MessageLines[1], "Cleared");
    TheBall = nullptr;
}

TEST_F(RulesTest, OffsideByTeamSideAndNotWhileHoldingTheBall) {
    CurrentRules.offsides = 1;
    TheBall = Ball(0, 0);
    BeginnerHintsOn = 1;
    GameObject* red = Skate(0, -900, 0, 1);
    GameObject* blue = Skate(0, 900, 0, 2);
    GameObject* blueHome = Skate(0, -900, 0, 2);  // on its own side: onside
    ShipOf(red)->hasBallCount = 4;
    LocalShip = red;
    Check(red);
    Check(blue);
    Check(blueHome);
    EXPECT_EQ(ShipOf(red)->offside, 0);
    EXPECT_EQ(ShipOf(blue)->offside, 1);
    EXPECT_EQ(ShipOf(blueHome)->offside, 0);
    EXPECT_EQ(PendingHint, 0);  // only the local skate's offside gives the hint
    ShipOf(blue)->offside = 0;
    LocalShip = blue;
    Check(blue);
    EXPECT_EQ(ShipOf(blue)->offside, 1);
    EXPECT_EQ(PendingHint, 8);
    PendingHint = 0;
    ShownHints = 8;  // a hint once shown is not given again
    ShipOf(blue)->offside = 0;
    Check(blue);
    EXPECT_EQ(PendingHint, 2);  // only the message's own hint
    TheBall = nullptr;
}

TEST_F(RulesTest, PossessionChangeByHoldAfterAGoal) {
    CurrentRules.scoringPossessionChange = 1;
    TeamScored[1] = 1;   // team 2 has just scored
    GoalState[0] = 5;    // team 1's goal still flashing
    GameObject* scorer = Skate(0, 0, 0, 2);
    GameObject* red = Skate(100, 0, 0, 1);
    Check(scorer);
    EXPECT_EQ(ShipOf(scorer)->ballField, 0);
    Check(red);
    EXPECT_EQ(TeamScored[1], 1);  // not holding yet
    ShipOf(red)->hasBallCount = 1;
    Check(red);
    EXPECT_EQ(TeamScored[1], 0);
    EXPECT_EQ(GoalState[0], 4);
    Check(scorer);
    ShipOf(red)->hasBallCount = 0;
    Check(scorer);
    EXPECT_EQ(ShipOf(scorer)->ballField, -1);  // the field is back
}

struct ClockCase {
    uint32_t changeTime, atGoal, left;
    bool cleared;
};

TEST_F(RulesTest, PossessionChangeByTheClockInSignedArithmetic) {
    const ClockCase cases[] = {
        {15, 100, 86, false},
        {15, 100, 85, true},    // 15 seconds of the period clock have run
        {15, 10, 3, false},     // at-goal minus time below zero: not yet
        {0, 100, 0, false},     // no change time: only a hold clears
    };
    CurrentRules.scoringPossessionChange = 1;
    GameObject* red = Skate(0, 0, 0, 1);
    for (const ClockCase& c : cases) {
        TeamScored[1] = 1;
        GoalState[0] = 2;
        GoalReturn[0] = 0;
        CurrentRules.possessionChangeTime = c.changeTime;
        SecondsAtGoal = c.atGoal;
        SecondsLeft = c.left;
        Check(red);
        EXPECT_EQ(TeamScored[1], c.cleared ? 0 : 1) << c.atGoal << " " << c.left;
        EXPECT_EQ(GoalState[0], c.cleared ? 1 : 2);
        EXPECT_EQ(GoalReturn[0], c.cleared ? 1 : 0);
    }
    SecondsAtGoal = SecondsLeft = 0;
}

TEST_F(RulesTest, GrabFieldIsOffWhileAnotherSkateHoldsTheBall) {
    GameObject* a = Skate(0, 0);
    GameObject* b = Skate(500, 0, 0, 2);
    ShipOf(b)->hasBallCount = 9;
    Check(a);
    EXPECT_EQ(ShipOf(a)->ballField, 0);
    Check(a, 1);  // a shot field stays
    EXPECT_EQ(ShipOf(a)->ballField, 1);
    Check(b);
    EXPECT_EQ(ShipOf(b)->ballField, -1);
}

struct ReleaseCase {
    const char* name;
    double mateX, mateY;     // a teammate (team 1 skate at the origin facing -y)
    double noseX, noseY;     // the releaser's nose
    int passes, shots;
    bool shooterKept;
};

TEST_F(RulesTest, PassAndShotCountingTable) {
    const ReleaseCase cases[] = {
        {"teammate straight ahead", 0, -500, 0, 1, 1, 0, true},
        {"teammate 25 degrees off", 233, -500, 0, 1, 1, 0, true},
        {"teammate 35 degrees off, goal ahead", 350, -500, 0, 1, 0, 1, true},
        {"teammate behind, goal ahead", 0, 500, 0, 1, 0, 1, true},
        {"facing sideways: neither", 0, 500, 1, 0, 0, 0, false},
        {"goal 25 degrees off: neither", 0, 500, -0.42, 0.91, 0, 0, false},
    };
    for (const ReleaseCase& c : cases) {
        GameObject* s = Skate(0, 0, 0, 1);
        GameObject* mate = Skate(c.mateX, c.mateY, 0, 1);
        GameObject* rival = Skate(0, -300, 0, 2);  // opponents are never passed to
        ShipOf(s)->nose = {Fx(c.noseX), Fx(c.noseY), 0};
        const VECTOR at = {0, 0, 0};
        CountPassOrShot(s, &at);
        EXPECT_EQ(ShipOf(s)->player.passes, c.passes) << c.name;
        EXPECT_EQ(ShipOf(s)->player.shots, c.shots) << c.name;
        EXPECT_EQ(LastShooter, c.shooterKept ? s : nullptr) << c.name;
        EXPECT_EQ(PassReceiver, c.passes ? mate : nullptr) << c.name;
        for (GameObject* o : {s, mate, rival}) o->flags = OBJECT_DELETE, o->kind = KIND_EFFECT;
    }
}

TEST_F(RulesTest, PassTakenByAnOpponentIsNotCompleted) {
    GameObject* s = Skate(0, 0, 0, 1);
    GameObject* mate = Skate(0, -500, 0, 1);
    GameObject* rival = Skate(0, -250, 0, 2);
    const VECTOR at = {0, 0, 0};
    CountPassOrShot(s, &at);
    ASSERT_EQ(PassReceiver, mate);
    CountPassCompleted(rival);
    EXPECT_EQ(ShipOf(s)->player.passesMade, 0);
    EXPECT_EQ(PassReceiver, nullptr);
    EXPECT_EQ(LastShooter, nullptr);
    CountPassCompleted(mate);  // too late: nothing remembered
    EXPECT_EQ(ShipOf(s)->player.passesMade, 0);
}

TEST_F(RulesTest, CompletedPassThenGoalCountsOnlyCountedReleases) {
    GameObject* s = Skate(0, 0, 0, 1);
    GameObject* mate = Skate(0, -500, 0, 1);
    const VECTOR at = {0, 0, 0};
    CountPassOrShot(s, &at);
    CountPassCompleted(mate);
    EXPECT_EQ(ShipOf(s)->player.passesMade, 1);
    // The receiver shoots facing the goal: counted, and its goal counts.
    const VECTOR there = {0, Fx(-500), 0};
    CountPassOrShot(mate, &there);
    EXPECT_EQ(ShipOf(mate)->player.shots, 1);
    CountGoalByShot(mate);
    EXPECT_EQ(ShipOf(mate)->player.goals, 1);
    // A release that counted as neither leaves the goal uncounted.
    ShipOf(mate)->nose = {FIXED_ONE, 0, 0};
    CountPassOrShot(mate, &there);
    CountGoalByShot(mate);
    EXPECT_EQ(ShipOf(mate)->player.goals, 1);
    CountGoalByShot(nullptr);  // a ball bumped in
    EXPECT_EQ(LastShooter, nullptr);
}

}  // namespace
