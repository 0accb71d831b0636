// The ball: goal detection and scoring with the rules' switches, the skates'
// fields (cooldown, grab and hold, shots, knock-away), flight and rest
// height, and the predicted path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "match/ball.h"
#include "match/field.h"
#include "match/hud.h"
#include "match/rules.h"
#include "match/frame.h"
#include "match/session.h"
#include "match/skate_links.h"
#include "tests/match/match_objects.h"

namespace {

// Drives a single ball through messages and reads the results from the match's globals and the
// skates' state. MSG_ACTION runs the goal check between the ball's previous and current points,
// MSG_TICK flies the ball and applies the skates' fields, and MSG_REPLAY puts recorded positions
// back. Scores, goal states, the rules and the holder and shooter pointers are shared between
// tests, so the fixture resets them before each one. The constant clock below, set against
// EndClock, makes the time left at a goal exactly 60 seconds.
uint32_t FixedClock() { return 200000; }

class BallTest : public MatchObjects {
protected:
    void SetUp() override {
        MatchObjects::SetUp();
        // With the rules zeroed, backwards, distance and quick scoring are all off, so a test
        // turns on just the switches it needs.
        memset(&CurrentRules, 0, sizeof(CurrentRules));
        memset(&field_, 0, sizeof(field_));
        // Index 0 belongs to team 1 and index 1 to team 2 in all of these arrays.
        for (int i = 0; i < 2; ++i) {
            TeamScore[i] = 0;
            TeamScored[i] = 0;
            GoalFlashTimer[i] = 0;
            GoalState[i] = 1;
            GoalReturn[i] = 0;
        }
        GoalScoredFlag = 0;
        ResetPlayCounting();
        ShotOrigin = {0, 0, 0};
        LocalShip = nullptr;
        CurrentField = nullptr;
        savedClock_ = MatchClock;
        MatchClock = FixedClock;
        EndClock = 260000;  // a minute left
        strcpy(ScoreboardText[0], "Red     0");
        strcpy(ScoreboardText[1], "Blue    0");
    }
    void TearDown() override {
        MatchClock = savedClock_;
        // The pointer may refer to field_, which is a member of the fixture and is destroyed with
        // it.
        CurrentField = nullptr;
        ResetPlayCounting();
        MatchObjects::TearDown();
    }

    // The goal check with the ball at (x, y) coming from (px, py) at velocity.
    void GoalCheck(GameObject* ball, double px, double py, double x, double y, double vx, double vy) {
        BallOf(ball)->previousX = Fx(px);
        BallOf(ball)->previousY = Fy(py);
        BallOf(ball)->velocity = {Fx(vx), Fy(vy), 0};
        MATRIX_set_translation(&ball->transform, Fx(x), Fy(y), Fx(-18));
        // Only the action is sent, without a tick, so the check sees exactly the points and
        // velocity set above and no flight step shifts them.
        SendObjectMessage(ball, MSG_ACTION);
    }
    static int32_t Fy(double v) { return Fx(v); }

    void TickBall(GameObject* ball, int ticks = 1) {
        for (int i = 0; i < ticks; ++i) SendObjectMessage(ball, MSG_TICK);
    }

    Field field_;
    uint32_t (*savedClock_)() = nullptr;
};

// The path's y values come before its x values here, while GoalCheck takes them as px, py, x, y.
// The two scored fields preload TeamScored, and scorer is 1 or 2 for the team expected to gain the
// point.
struct GoalCase {
    const char* name;
    double py, y, px, x, vx, vy;
    uint32_t backwards;
    uint16_t scored1, scored2;
    int scorer;  // 0 none
};

// What counts is x where the path meets the goal line at y = 1950, and it must lie inside the post
// at 90. From (60, 1940) to (100, 1960) the ball crosses at x = 80 and scores, though it ends
// outside. From (120, 1940) to (60, 1960) it crosses at exactly 90, which is outside. With almost
// no y speed the end x is used instead, so 200 to 50 scores.
TEST_F(BallTest, GoalTable) {
    const GoalCase cases[] = {
        {"into the home goal", 1940, 1960, 50, 50, 0, 20, 0, 0, 0, 2},
        {"wide of the home goal", 1940, 1960, 95, 95, 0, 20, 0, 0, 0, 0},
        {"crossing inside although it ends outside", 1940, 1960, 60, 100, 40, 20, 0, 0, 0, 2},
        {"crossing outside although it ends inside", 1940, 1960, 120, 60, -60, 20, 0, 0, 0, 0},
        {"on the post line is outside", 1940, 1960, 90, 90, 0, 20, 0, 0, 0, 0},
        {"slow in y: the end x counts", 1949.99, 1950.01, 200, 50, 0, 0.01, 0, 0, 0, 2},
        {"re-entry without backwards scoring", 1960, 1940, 0, 0, 0, -20, 0, 0, 0, 0},
        {"re-entry with backwards scoring", 1960, 1940, 0, 0, 0, -20, 1, 0, 0, 2},
        {"home end closed after a home goal", 1940, 1960, 0, 0, 0, 20, 0, 0, 1, 0},
        {"into the away goal", -1940, -1960, -50, -50, 0, -20, 0, 0, 0, 1},
        {"away goal while the home end is closed", -1940, -1960, 0, 0, 0, -20, 0, 0, 1, 1},
        {"away end closed after an away goal", -1940, -1960, 0, 0, 0, -20, 0, 1, 0, 0},
        {"away re-entry with backwards scoring", -1960, -1940, 0, 0, 0, 20, 1, 0, 0, 1},
        {"short of the line", 1900, 1940, 0, 0, 0, 40, 0, 0, 0, 0},
    };
    GameObject* ball = LiveBall(0, 0, -18);
    for (const GoalCase& c : cases) {
        TeamScore[0] = TeamScore[1] = 0;
        // A team's flag closes the end it scores in: with TeamScored[1] set, a ball into the +1950
        // end gives nothing, while the -1950 end still counts for team 1.
        TeamScored[0] = c.scored1;
        TeamScored[1] = c.scored2;
        CurrentRules.backwardsScoring = c.backwards;
        GoalCheck(ball, c.px, c.py, c.x, c.y, c.vx, c.vy);
        EXPECT_EQ(TeamScore[0], c.scorer == 1 ? 1 : 0) << c.name;
        EXPECT_EQ(TeamScore[1], c.scorer == 2 ? 1 : 0) << c.name;
        // The loop does not reset this flag, so a case without a goal that follows a scoring one
        // also requires the check itself to bring it back to 0.
        EXPECT_EQ(GoalScoredFlag, c.scorer ? 1 : 0) << c.name;
        if (c.scorer) {
            EXPECT_EQ(TeamScored[c.scorer - 1], 1) << c.name;
        }
        // The previous point moves up to the current one whether or not a goal was given, so the
        // next check starts where this one ended.
        EXPECT_EQ(BallOf(ball)->previousY, Fy(c.y)) << c.name;
    }
}

TEST_F(BallTest, NoCheckShortOfEighteenHundredKeepsThePreviousPoint) {
    GameObject* ball = LiveBall(0, 0, -18);
    GoalCheck(ball, 0, 1900, 10, 1940, 0, 40);
    ASSERT_EQ(BallOf(ball)->previousX, Fx(10));
    // At y = 1790 the ball is short of the 1800 limit, so the check leaves before storing the
    // point and (10, 1940) from the first call remains.
    MATRIX_set_translation(&ball->transform, Fx(30), Fy(1790), Fx(-18));
    SendObjectMessage(ball, MSG_ACTION);
    EXPECT_EQ(BallOf(ball)->previousX, Fx(10));
    EXPECT_EQ(BallOf(ball)->previousY, Fy(1940));
    ball->remote = 1;  // another machine's ball is not checked here
    GoalCheck(ball, 0, 1940, 0, 1960, 0, 20);
    EXPECT_EQ(TeamScore[1], 0);
}

// The shot origin shares x = -90 with the post, so its distance is simply the difference in y:
// 1950 - 2500 puts it at y = -550, 2500 away.
struct PointsCase {
    const char* name;
    uint32_t multiple, quick;
    double originY;  // straight out from the post
    int16_t possession;
    int points;
};

// More than 2000 away earns three points, 1500 and exactly 2000 earn two, and 800 earns one. The
// quick rule adds one on top, so 2500 after a possession of 30 ticks gives 3 + 1 = 4; a possession
// of 60 is already too long.
TEST_F(BallTest, PointsByDistanceAndQuickScoring) {
    const PointsCase cases[] = {
        {"one point without distance scoring", 0, 0, 1950 - 2500, 100, 1},
        {"three from 2500", 1, 0, 1950 - 2500, 100, 3},
        {"two from 1500", 1, 0, 1950 - 1500, 100, 2},
        {"one from 800", 1, 0, 1950 - 800, 100, 1},
        {"exactly 2000 is two", 1, 0, 1950 - 2000, 100, 2},
        {"quick bonus after a short possession", 1, 1, 1950 - 2500, 30, 4},
        {"no quick bonus after 60 ticks", 0, 1, 1950 - 800, 60, 1},
    };
    // The ball goes in at the +1950 end, so the distance is measured from the post at index 2.
    field_.goalPostPositions[2] = {Fx(-90), Fx(1950), 0};
    field_.goalPostPositions[0] = {Fx(-90), Fx(-1950), 0};
    CurrentField = &field_;
    GameObject* ball = LiveBall(0, 0, -18);
    for (const PointsCase& c : cases) {
        TeamScore[1] = 0;
        // The goal of the case before closed this end; without reopening it, every case after the
        // first would score nothing.
        TeamScored[1] = 0;
        CurrentRules.multiplePointScoring = c.multiple;
        CurrentRules.quickScoring = c.quick;
        ShotOrigin = {Fx(-90), Fx(c.originY), 0};
        PossessionCount = c.possession;
        GoalCheck(ball, 0, 1940, 0, 1960, 0, 20);
        EXPECT_EQ(TeamScore[1], c.points) << c.name;
    }
}

TEST_F(BallTest, GoalShowsTheScorerAndStartsTheConcedingFlash) {
    GameObject* ball = LiveBall(0, 0, -18);
    TeamScored[0] = 1;  // team 1 scored before: its flag goes, team 2's goal comes back
    GoalState[1] = 2;
    GoalCheck(ball, 0, 1940, 0, 1960, 0, 20);
    EXPECT_STREQ(MessageLines[0], "Blue");
    EXPECT_STREQ(MessageLines[1], "Scored");
    EXPECT_STREQ(MessageLines[2], "");
    EXPECT_EQ(ScoreboardText[1][4], ' ');  // the name is joined to its score again
    EXPECT_EQ(TeamScored[0], 0);
    EXPECT_EQ(GoalState[1], 1);
    EXPECT_EQ(GoalReturn[1], 1);
    // Team 2 scored, so the flash belongs to index 0, the side that conceded, while the goal
    // coming back is the scorer's own at index 1.
    EXPECT_EQ(GoalFlashTimer[0], 20);
    EXPECT_EQ(GoalState[0], 5);
    // (260000 - 200000) / 1000, from the fixed clock and EndClock.
    EXPECT_EQ(SecondsAtGoal, 60u);
}

TEST_F(BallTest, BumpedInGoalWithoutHolderScoresSafely) {
    GameObject* ball = LiveBall(0, 0, -18);
    ASSERT_EQ(BallHolder, nullptr);
    GoalCheck(ball, 0, 1940, 0, 1960, 0, 20);
    EXPECT_EQ(TeamScore[1], 1);
    // Without a holder there is nobody to cheer, so the goal changes the score but sends no
    // message.
    EXPECT_TRUE(ReceivedMessages().empty());
}

TEST_F(BallTest, GoalByTheHoldersTeamCountsAndCheers) {
    GameObject* scorer = Skate(0, 1800, 0, 2);
    GameObject* ball = LiveBall(0, 0, -18);
    BallHolder = scorer;
    LastShooter = scorer;  // its release counted as a shot
    GoalCheck(ball, 0, 1940, 0, 1960, 0, 20);
    EXPECT_EQ(ShipOf(scorer)->player.goals, 1);
    EXPECT_EQ(CountReceived(scorer, MSG_CHATTER, 0), 1);
    // The goal uses up the shooter, so the same release cannot be credited a second time.
    EXPECT_EQ(LastShooter, nullptr);
}

TEST_F(BallTest, NewBallForgetsLastPeriodsSkates) {
    GameObject* s = Skate(0, 0);
    // The pointers are set before the ball is made, because it is the ball's creation that must
    // clear them.
    BallHolder = LastShooter = PassReceiver = s;
    PossessionCount = 40;
    LiveBall(0, 0, -18);
    EXPECT_EQ(BallHolder, nullptr);
    EXPECT_EQ(LastShooter, nullptr);
    EXPECT_EQ(PassReceiver, nullptr);
    EXPECT_EQ(PossessionCount, 0);
}

// All three skates stand far from the ball, so nothing but the countdown acts. Each examined skate
// takes one off, which makes three per tick and 15 after five ticks.
TEST_F(BallTest, CooldownRunsDownOncePerSkateExamined) {
    Skate(1000, 0);
    Skate(-1000, 500);
    Skate(0, -3000);
    GameObject* ball = LiveBall(0, 0, -18);
    BallOf(ball)->cooldown = BALL_HIT_COOLDOWN;
    for (int tick = 1; tick <= 5; ++tick) {
        TickBall(ball);
        EXPECT_EQ(BallOf(ball)->cooldown, BALL_HIT_COOLDOWN - 3 * tick);
    }
}

TEST_F(BallTest, GrabbedBallStaysHeldNearTheGrabPoint) {
    GameObject* passer = Skate(300, 300, -25);
    GameObject* s = Skate(0, 0, -25);
    GameObject* ball = LiveBall(10, -30, -25);  // inside the field around (0, -34)
    LastShooter = passer;
    PassReceiver = s;
    for (int tick = 1; tick <= 300; ++tick) {
        TickBall(ball);
        ASSERT_EQ(ShipOf(s)->hasBallCount, tick) << "lost at tick " << tick;
        // Only the ball is ticked, so the skate does not travel; clearing its velocity drops any
        // push the hold gave it before the next tick reads it.
        ShipOf(s)->velocity = {0, 0, 0};  // the skate stands still
    }
    const VECTOR g = {0, Fx(-34), Fx(-25)};
    const VECTOR p = {ball->transform.w[3], ball->transform.w[7], ball->transform.w[11]};
    EXPECT_LT(Fd(FastDistance(&p, &g)), 10.0);
    EXPECT_LT(Fd(FastLength(&VelocityOf(ball))), 0.5);
    // The passer was the last shooter and the skate that grabbed the ball was the expected
    // receiver, so the grab completes the pass and clears PassReceiver.
    EXPECT_EQ(ShipOf(passer)->player.passesMade, 1);
    EXPECT_EQ(PassReceiver, nullptr);
    EXPECT_EQ(BallOf(ball)->heldLastTick, 1);
}

TEST_F(BallTest, ShotFieldOffAndOutOfReachDropTheHold) {
    GameObject* s = Skate(0, 0, -25);
    GameObject* ball = LiveBall(0, -34, -25);
    TickBall(ball, 3);
    ASSERT_EQ(ShipOf(s)->hasBallCount, 3);
    // The field has three settings in these tests: 0 is off, -1 pulls the ball in and 1 strikes
    // it.
    ShipOf(s)->ballField = 0;
    TickBall(ball);
    EXPECT_EQ(ShipOf(s)->hasBallCount, 0);
    ShipOf(s)->ballField = -1;
    MATRIX_set_translation(&s->transform, Fx(500), 0, Fx(-25));
    // The count is set by hand with the pulling field on again, so its return to 0 can only come
    // from the skate being 500 away.
    ShipOf(s)->hasBallCount = 7;
    TickBall(ball);
    EXPECT_EQ(ShipOf(s)->hasBallCount, 0);
}

TEST_F(BallTest, ChargedShotSendsTheBallForwardAndCountsAShot) {
    GameObject* s = Skate(0, 0, -25);
    // The shot point lies between the skate and the held ball, so the knock
    // sends the ball on ahead.
    ShipOf(s)->skate.ShootBallDistance = Fx(20);
    GameObject* ball = LiveBall(0, -34, -25);
    TickBall(ball, 20);
    // Changing the field from pulling to striking fires the charged shot in the next tick and ends
    // the hold at once.
    ShipOf(s)->ballField = 1;
    ShipOf(s)->shotStrength = 30;
    TickBall(ball);
    EXPECT_EQ(ShipOf(s)->hasBallCount, 0);
    EXPECT_LT(Fd(VelocityOf(ball).y), -3.0);  // toward -y, the way it faces
    EXPECT_GT(VelocityOf(s).y, 0);            // the skate is pushed back
    EXPECT_EQ(ShipOf(s)->player.shots, 1);    // facing the -1950.0 goal
    EXPECT_EQ(LastShooter, s);
    EXPECT_EQ(BallOf(ball)->knocker, nullptr);  // its own ball: no knock-away
}

TEST_F(BallTest, ShotAtTheFieldPointGetsAFinitePush) {
    GameObject* s = Skate(0, 0, -25);
    GameObject* ball = LiveBall(0, -40, -25);
    ShipOf(s)->hasBallCount = 5;
    ShipOf(s)->ballField = 1;
    ShipOf(s)->shotStrength = 30;
    BallOf(ball)->velocity = {Fx(0.01), 0, 0};  // next point 0.01 from F
    TickBall(ball);
    // k = 60.0 / 1.0 x (30 x 0.02) = 36: the push is 36 x 0.01, not a wrapped product.
    EXPECT_LT(std::fabs(Fd(VelocityOf(ball).x)), 1.0);
    EXPECT_LT(std::fabs(Fd(VelocityOf(ball).y)), 1.0);
}

// The ball at x = 0 lies 10 beyond the knocker's shot point, so the strike drives it along +x, out
// of the holder's field. The knocker is remembered at the strike, but the messages wait until a
// tick finds no skate holding the ball.
TEST_F(BallTest, KnockAwayIsAnnouncedWhenNobodyHoldsTheBallAnyMore) {
    GameObject* holder = Skate(0, 0, -25, 1);
    GameObject* knocker = Skate(-50, -34, -25, 2);
    ShipOf(knocker)->nose = {-FIXED_ONE, 0, 0};  // faces +x: its shot point at (-10, -34)
    ShipOf(knocker)->skate.DefenseShotStrength = Fx(8);  // out of the grab field at once
    GameObject* ball = LiveBall(0, -34, -25);
    // The knocker's field stays off while the holder takes the ball, so the two do not compete for
    // it, and is on for the single striking tick only.
    ShipOf(knocker)->ballField = 0;
    TickBall(ball, 5);
    ASSERT_GT(ShipOf(holder)->hasBallCount, 0);
    BallHolder = holder;
    ShipOf(knocker)->ballField = 1;
    TickBall(ball);  // the knocker's field strikes the held ball
    ShipOf(knocker)->ballField = 0;
    EXPECT_EQ(BallOf(ball)->knocker, knocker);
    int announcedAt = 0;
    // Up to four ticks are allowed so that a late announcement shows its actual tick in the
    // failure instead of just being absent.
    for (int tick = 1; tick <= 4 && !announcedAt; ++tick) {
        TickBall(ball);
        if (CountReceived(knocker, MSG_CHATTER, 16)) announcedAt = tick;
    }
    EXPECT_EQ(announcedAt, 1);  // the first tick without a holder
    EXPECT_EQ(CountReceived(holder, MSG_CHATTER, 14), 1);
    EXPECT_EQ(BallOf(ball)->knocker, nullptr);
    EXPECT_EQ(ShipOf(holder)->hasBallCount, 0);
}

// z grows downward, so the ball starts 60.0 up and comes to rest 18.2 above ground height 0. The
// 900 ticks give its bouncing time to die out.
TEST_F(BallTest, BallSettlesAtItsRestHeightOnFlatGround) {
    GameObject* ball = LiveBall(0, 0, -60);
    TickBall(ball, 900);
    EXPECT_NEAR(Z(ball), -18.2, 0.1);  // 0.5 (20.0 - d) = 0.9
    EXPECT_LT(Fd(FastLength(&VelocityOf(ball))), 0.01);
}

TEST_F(BallTest, BallUnderTheGroundIsLiftedAboveIt) {
    GameObject* ball = LiveBall(0, 0, 5);
    TickBall(ball);
    EXPECT_LT(Z(ball), 0.0);
}

// Stepping by hand must reproduce each predicted point exactly, since both use the same
// whole-number arithmetic. The velocity is read after the prediction, so this also requires
// PredictBallPath to leave it unchanged.
TEST_F(BallTest, PredictionMatchesManualSteps) {
    GameObject* ball = LiveBall(0, 0, -40);
    BallOf(ball)->velocity = {Fx(3), Fx(-2), Fx(-5)};
    PredictBallPath(ball);
    const VECTOR saved = BallOf(ball)->velocity;
    VECTOR p = {ball->transform.w[3], ball->transform.w[7], ball->transform.w[11]};
    for (int i = 0; i < BALL_PATH_POINTS * BALL_PATH_STEP; ++i) {
        VECTOR next;
        BallPhysicsStep(ball, &p, &next);
        p = next;
        // A point is stored after every BALL_PATH_STEP steps, so path[0] is the position after the
        // first full group and not the starting point.
        if ((i + 1) % BALL_PATH_STEP == 0) {
            const VECTOR& q = BallOf(ball)->path[i / BALL_PATH_STEP];
            ASSERT_EQ(q.x, p.x) << i;
            ASSERT_EQ(q.y, p.y) << i;
            ASSERT_EQ(q.z, p.z) << i;
        }
    }
    // The ball's own ticks fly the predicted path.
    BallOf(ball)->velocity = saved;
    // The manual steps used up the velocity, so both it and the position go back to the start
    // before real ticks are compared. Ten ticks reach path[1], the end of the second group of
    // five.
    MATRIX_set_translation(&ball->transform, 0, 0, Fx(-40));
    PredictBallPath(ball);
    TickBall(ball, 10);
    EXPECT_EQ(ball->transform.w[3], BallOf(ball)->path[1].x);
    EXPECT_EQ(ball->transform.w[7], BallOf(ball)->path[1].y);
    EXPECT_EQ(ball->transform.w[11], BallOf(ball)->path[1].z);
}

TEST_F(BallTest, ReplayPlaysTheRecordedTicksBack) {
    GameObject* ball = LiveBall(0, 0, -40);
    BallOf(ball)->velocity = {Fx(2), 0, 0};
    TickBall(ball, 3);
    ReplayTrack& track = BallOf(ball)->replay;
    EXPECT_EQ(track.writeIndex, 3);
    // Three ticks fill entries 0 to 2. Reading entry 1 returns 0, while a read index equal to
    // writeIndex has nothing left to play and returns 1.
    track.readIndex = 1;
    EXPECT_EQ(SendObjectMessage(ball, MSG_REPLAY), 0);
    EXPECT_EQ(ball->transform.w[3], track.entries[1].w[3]);
    track.readIndex = 3;
    EXPECT_EQ(SendObjectMessage(ball, MSG_REPLAY), 1);
}

}  // namespace
