// The solo opponent's state step: situations to the next state, the thrust
// and the ball-action word; the blocked-shot branch by the low bit; Guard's
// timed events; the after-goal override.
#include <gtest/gtest.h>

#include "brains/solo_opponent.h"
#include "tests/brains/brain_fixture.h"

namespace {

// Runs SoloStateStep by itself on a hand-built BrainThink, so a test fixes positions, possession
// counts and state exactly, then reads the result from the returned think, the tail and the ship.
// Make, or the same setup by hand, must come first, since Step writes through brain_, opponent_
// and ball_.
class Solo : public BrainWorld {
protected:
    // A team-1 brain (attacking -y, facing it) with its opponent and ball.
    void Make(uint16_t team = 1)
    {
        opponent_ = Opponent(0, 1000, OtherTeam(team));
        ball_ = Ball(0, 0);
        brain_ = MakeBrain(team, ball_, opponent_);
        ASSERT_NE(brain_, nullptr);
        // The nose vector points opposite to the way the ship looks: team 1 attacks -y and gets
        // +y, which is heading 0.
        Ship(brain_)->nose = {0, team == 2 ? -FIXED_ONE : FIXED_ONE, 0};
    }
    // One state step from state with me, O and B (the delayed view) and the
    // has-ball counts.
    BrainThink Step(uint16_t state, VECTOR me, VECTOR o, VECTOR b, uint16_t own = 0, uint16_t theirs = 0)
    {
        // ShotCountdown, ShotPending and the nose are not reset here. They carry over from one
        // Step to the next, so a test that needs other values sets them before the call.
        ShipState* ship = Ship(brain_);
        SoloTail* tail = SoloTailOf(brain_);
        MATRIX_set_translation(&brain_->transform, me.x, me.y, brain_->transform.w[11]);
        MoveTo(ball_, Fd(b.x), Fd(b.y));
        // With the whole path at b, a predicted meeting point is b whichever path point is picked.
        for (VECTOR& point : BallOf(ball_)->path) point = b;  // a ball at rest
        tail->state = state;
        ship->hasBallCount = own;
        Ship(opponent_)->hasBallCount = theirs;
        // The states tested here write -1, 0 or 1, so 7 tells a state that leaves the word alone
        // from one that writes 0.
        ship->ballField = 7;  // "unchanged" shows as 7
        // Zeroed, so turn, local and world afterwards hold just what this step put there.
        BrainThink think = {};
        think.object = brain_;
        think.ship = ship;
        think.kind = &SoloBrainKind;
        think.tail = tail;
        think.state = &tail->state;
        think.shotCountdown = &tail->ShotCountdown;
        think.lastSlideX = &tail->LastSlideX;
        think.others = &tail->opponent;
        think.me = me;
        think.heading = VectorHeading(ship->nose.x, ship->nose.y);
        // The opponent's position reaches the step through this entry alone; its object is not
        // moved, unlike the ball's.
        think.seen[0] = o;
        think.seen[1] = b;
        SoloStateStep(&think);
        return think;
    }
    static VECTOR At(double x, double y) { return {Fx(x), Fx(y), 0}; }
    // Reducing a speed to its direction keeps the expectations independent of the speeds in the
    // player file.
    static int Sign(int32_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }
    SoloTail* Tail() { return SoloTailOf(brain_); }

    GameObject* brain_ = nullptr;
    GameObject* opponent_ = nullptr;
    GameObject* ball_ = nullptr;
};

// Situation -> next state, sign of the local forward thrust (-1 forward,
// +1 reverse), sign of the turn, ball-action word.
TEST_F(Solo, SituationsToTheNextStateAndThrust)
{
    Make();
    struct Case {
        const char* what;
        uint16_t state;
        double mx, my, ox, oy, bx, by;
        // own and theirs are the has-ball counts; countdown and pending are loaded into the tail
        // before the step.
        uint16_t own, theirs, countdown, pending;
        uint16_t next;
        // This is the thrust of the state the row starts in, even when the state changes. The
        // chase row that ends in SoloDefend still drives forward (-1), while the rows that start
        // in SoloDefend give 0.
        int thrust;
        int16_t action;
        // From 2 the count drops to 1 and AfterShot stays; from 1 it drops to 0 and the state
        // ends. A count already at 0 has to stay there, because the field is unsigned and one more
        // decrement would wrap.
        uint16_t countdownAfter;
    };
    // Neighbouring rows differ in one condition. In "opponent far nearer the ball" the brain is
    // 1500 from the ball and the opponent 100, so the brain defends; the same positions with a
    // pending shot keep it chasing. The shooting rows put the opponent at x 1500, out of the line
    // of the shot, because counts of 150 and 200 are already past the 120 frames at which a
    // blocked shot branches. The defend rows use y 475 as the midpoint: (-1000 + 1950) / 2, with
    // the opponent at -1000.
    const Case cases[] = {
        {"chase: has the ball (a direct slide)", ChaseBall, 0, 0, 0, 1000, 0, -20, 5, 0, 0, 0, CarryBall, 0, -1, 0},
        {"chase: knock it off the carrier", ChaseBall, 0, 0, 0, -150, 0, -100, 0, 50, 0, 0, ShootAway, -1, 1, 20},
        {"chase: opponent far nearer the ball", ChaseBall, 0, 0, 0, -1400, 0, -1500, 0, 0, 0, 0, SoloDefend, -1, -1,
         0},
        {"chase: far ball ahead", ChaseBall, 0, 0, 0, 1000, 0, -1000, 0, 0, 0, 0, ChaseBall, -1, -1, 0},
        {"chase: ball behind drives in reverse", ChaseBall, 0, 0, 0, 2000, 0, 1000, 0, 0, 0, 0, ChaseBall, 1, -1, 0},
        {"chase: shot pending keeps chasing", ChaseBall, 0, 0, 0, -1400, 0, -1500, 0, 0, 0, 1, ChaseBall, -1, -1, 0},
        {"carry: shoots", CarryBall, 0, -1200, 1500, 0, 0, -1220, 200, 0, 0, 0, AfterShot, -1, 1, 20},
        {"carry: too early to shoot", CarryBall, 0, -1200, 1500, 0, 0, -1220, 150, 0, 0, 0, CarryBall, -1, -1, 0},
        {"carry: too far to shoot", CarryBall, 0, 0, 1500, 0, 0, -20, 200, 0, 0, 0, CarryBall, -1, -1, 0},
        {"carry: lost the ball", CarryBall, 0, 0, 0, 1000, 0, -20, 0, 0, 0, 0, ChaseBall, -1, -1, 0},
        {"after shot: counting", AfterShot, 0, 0, 0, 1000, 0, -20, 0, 0, 2, 0, AfterShot, 0, 0, 1},
        {"after shot: done, defence exit", AfterShot, 0, 0, 0, 1000, 0, -20, 0, 0, 1, 0, ChaseBall, 0, 0, 0},
        {"after shot: countdown 0 stays 0", AfterShot, 0, 0, 0, -1400, 0, -1500, 0, 0, 0, 0, SoloDefend, 0, 0, 0},
        {"after shot: pending chases", AfterShot, 0, 0, 0, -1400, 0, -1500, 0, 0, 1, 1, ChaseBall, 0, 0, 0},
        {"shoot away: counting", ShootAway, 0, 0, 0, 1000, 0, -20, 0, 0, 5, 0, ShootAway, 0, 1, 4},
        {"reverse carry: blocked ahead", ReverseCarry, 0, -1000, 0, -1500, 0, -1020, 30, 0, 0, 0, ReverseCarry, 1, 7,
         0},
        {"reverse carry: way clear", ReverseCarry, 0, -1000, 0, 500, 0, -1020, 30, 0, 0, 0, TailAlign, 1, 7, 0},
        {"reverse carry: lost it", ReverseCarry, 0, -1000, 0, 500, 0, -1020, 0, 0, 0, 0, ChaseBall, 1, 7, 0},
        {"slow carry: opponent near", SlowCarry, 0, 0, 0, -1000, 0, -20, 30, 0, 0, 0, SlideAround, -1, 7, 0},
        {"slow carry: opponent far", SlowCarry, 0, 0, 0, -1300, 0, -20, 30, 0, 0, 0, SlowCarry, -1, 7, 0},
        {"slide around: passed the opponent", SlideAround, 0, -1000, 0, 500, 0, -1020, 30, 0, 0, 0, CarryBall, -1, 7,
         0},
        {"slide around: still in the way", SlideAround, 0, -1000, 0, -1200, 0, -1020, 30, 0, 0, 0, SlideAround, -1, 7,
         0},
        {"guard: gets the ball", Guard, 0, 500, 0, -1000, 0, 480, 5, 0, 0, 0, CarryBall, -1, -1, 0},
        {"guard: ball near", Guard, 0, 500, 0, -1000, 0, 200, 0, 0, 0, 0, ChaseBall, -1, -1, 0},
        {"guard: keeps guarding", Guard, 0, 475, 0, -1000, 0, -1500, 0, 0, 0, 0, Guard, -1, -1, 0},
        {"defend: at the midpoint", SoloDefend, 0, 475, 0, -1000, 0, -1500, 0, 0, 0, 0, Guard, 0, -1, 0},
        {"defend: not there yet", SoloDefend, 300, 800, 0, -1000, 0, -1500, 0, 0, 0, 0, SoloDefend, 0, -1, 0},
        {"defend: ball near", SoloDefend, 0, 475, 0, -1000, 0, 400, 0, 0, 0, 0, ChaseBall, 0, -1, 0},
        {"a state the solo brain does not run", FallBack, 0, 0, 0, 1000, 0, -20, 0, 0, 0, 0, FallBack, 0, 7, 0},
        {"a number outside the catalogue", 40, 0, 0, 0, 1000, 0, -20, 0, 0, 0, 0, 40, 0, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One brain serves every row, so both fields are set each time; otherwise the 20 left by a
        // shot would leak into the next row.
        Tail()->ShotCountdown = c.countdown;
        Tail()->ShotPending = c.pending;
        BrainThink t = Step(c.state, At(c.mx, c.my), At(c.ox, c.oy), At(c.bx, c.by), c.own, c.theirs);
        EXPECT_EQ(Tail()->state, c.next);
        EXPECT_EQ(Sign(t.local.z), c.thrust);
        EXPECT_EQ(Ship(brain_)->ballField, c.action);
        EXPECT_EQ(Tail()->ShotCountdown, c.countdownAfter);
    }
}

TEST_F(Solo, DefendSlidesAndGuardHoldsTheLine)
{
    Make();
    // The way to the midpoint is 0 - 300 in x and 475 - 800 in y, so both slide components must be
    // negative. Slides show up in world and drives in local.z, which stays 0 here.
    BrainThink t = Step(SoloDefend, At(300, 800), At(0, -1000), At(0, -1500));
    EXPECT_LT(t.world.x, 0);  // toward the midpoint (0, 475)
    EXPECT_LT(t.world.y, 0);
    EXPECT_EQ(t.local.z, 0);
    t = Step(ChaseBall, At(0, 0), At(0, 1000), At(0, -300));  // within 350: a direct slide
    EXPECT_EQ(t.world.x, 0);
    EXPECT_LT(t.world.y, 0);
}

TEST_F(Solo, TheShotTimeCountsAtLeastOne)
{
    BotParameters p;
    p.shotTime = 0;
    // The file has to exist before MakeBrain names it, which is why this test does its own setup
    // instead of calling Make.
    WritePlayer("quick.ply", p);
    opponent_ = Opponent(1500, 0, 2);
    ball_ = Ball(0, -1220);
    brain_ = MakeBrain(1, ball_, opponent_, 0, 0, "quick.ply");
    ASSERT_NE(brain_, nullptr);
    Ship(brain_)->nose = {0, FIXED_ONE, 0};
    Step(CarryBall, At(0, -1200), At(1500, 0), At(0, -1220), 200);
    EXPECT_EQ(Tail()->state, AfterShot);
    // A shot time of 0 still gives one counted frame, so AfterShot lasts for one step and then
    // leaves.
    EXPECT_EQ(Tail()->ShotCountdown, 1);
    Step(AfterShot, At(0, -1200), At(0, 1000), At(0, -1220));
    EXPECT_EQ(Tail()->ShotCountdown, 0);
    EXPECT_EQ(Tail()->state, ChaseBall);
}

TEST_F(Solo, TurnAndShootTurnsAwayThenShootsAndKeepsChasing)
{
    Make();
    // Facing the goal (|aG| near 180): the nose turns away, the ball held.
    BrainThink t = Step(TurnAndShoot, At(0, 0), At(0, -500), At(0, -20), 200);
    EXPECT_EQ(Tail()->state, TurnAndShoot);
    EXPECT_NE(t.turn, 0);
    EXPECT_EQ(Ship(brain_)->ballField, -1);
    // The OR is zero only when both components are, so opposite signs cannot cancel as they could
    // in a sum.
    EXPECT_EQ(t.world.x | t.world.y, 0);
    // 90 degrees off: |aG| < 150 shoots and sets ShotPending.
    Ship(brain_)->nose = {FIXED_ONE, 0, 0};
    Step(TurnAndShoot, At(0, 0), At(0, -500), At(0, -20), 200);
    EXPECT_EQ(Tail()->state, AfterShot);
    EXPECT_EQ(Tail()->ShotPending, 1);
    EXPECT_EQ(Ship(brain_)->ballField, 1);
    // The pending shot keeps it chasing until the opponent has the ball.
    Step(ChaseBall, At(0, 0), At(0, -1400), At(0, -1500));
    // Without the pending shot these positions lead to SoloDefend, as in the table above.
    EXPECT_EQ(Tail()->state, ChaseBall);
    // An opponent count of 9 is what clears ShotPending; the positions are unchanged.
    Step(ChaseBall, At(0, 0), At(0, -1400), At(0, -1500), 0, 9);
    EXPECT_EQ(Tail()->ShotPending, 0);
}

// Carrying for more than 120 frames, facing the goal, with the opponent in
// the line of the shot: the low bit of aG chooses.
TEST_F(Solo, TheBlockedShotBranchesOnTheLowBit)
{
    Make();
    // Find an odd and an even aG among small sideways offsets.
    double odd = -1, even = -1;
    // Offsets of up to 0.63 against a goal 1950 away turn the angle by less than 0.02 degrees,
    // enough to change its last bit while the ship still faces the goal. Offset 0 is a valid find,
    // so -1 marks "not found".
    for (int i = 0; i < 64 && (odd < 0 || even < 0); ++i) {
        BrainThink probe = {};
        probe.me = At(i * 0.01, 0);
        // Must equal the heading Step derives from the nose set in Make, or the parity found here
        // would not hold in the cases below.
        probe.heading = 0;
        const int32_t aG = TargetAngle(&probe, At(0, -1950));
        (aG & 1 ? odd : even) = i * 0.01;
    }
    ASSERT_GE(odd, 0);
    ASSERT_GE(even, 0);
    struct Case {
        const char* what;
        double x, oy;
        uint16_t next;
        bool turns;
    };
    // The opponent shares the brain's x, which puts it between the brain and the goal; 500 away
    // counts as near and 1300 as far.
    const Case cases[] = {
        {"near, odd", odd, -500, TurnAndShoot, true},
        {"near, even", even, -500, TailToGoal, false},
        {"far, odd", odd, -1300, SlowCarry, false},
        {"far, even: nothing this frame", even, -1300, CarryBall, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BrainThink t = Step(CarryBall, At(c.x, 0), At(c.x, c.oy), At(c.x, -20), 130);
        EXPECT_EQ(Tail()->state, c.next);
        EXPECT_EQ(t.turn != 0, c.turns);
        EXPECT_EQ(t.world.x | t.world.y | t.local.z, 0);
        EXPECT_EQ(Ship(brain_)->ballField, -1);  // a grab in every branch
    }
    // At 120 frames or less the brain carries on toward the goal.
    BrainThink t = Step(CarryBall, At(odd, 0), At(odd, -500), At(odd, -20), 120);
    EXPECT_EQ(Tail()->state, CarryBall);
    EXPECT_LT(t.local.z, 0);
}

TEST_F(Solo, GuardSendsItselfEvents6And7)
{
    Make();
    struct Case {
        uint16_t before, after;
        int line;  // scheduled line, -1 none
    };
    // The counter goes up by one per Guard step and restarts after 6001. Reaching 120 sends event
    // 6 and reaching 3000 sends event 7; 118 to 119 shows that nothing is sent a frame early.
    const Case cases[] = {{0, 1, -1}, {118, 119, -1}, {119, 120, 6}, {2999, 3000, 7}, {6000, 6001, -1}, {6001, 0, -1}};
    uint32_t clock = 100000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        // Moves past the 10-second span, and the slot is emptied below, so neither an earlier line
        // nor a waiting one can suppress the line under test.
        clock += 20000;
        TestClockMs() = clock;
        ChatterSlot = {nullptr, 0, 0};
        Ship(brain_)->player.ChatterCounters[2] = c.before;
        // The position of the "keeps guarding" row, so the brain stays in Guard.
        Step(Guard, At(0, 475), At(0, -1000), At(0, -1500));
        EXPECT_EQ(Ship(brain_)->player.ChatterCounters[2], c.after);
        if (c.line < 0) {
            EXPECT_EQ(ChatterSlot.owner, nullptr);
        } else {
            EXPECT_EQ(ChatterSlot.line, c.line);
            EXPECT_EQ(ChatterSlot.delay, 500);
        }
    }
}

TEST_F(Solo, TheAfterGoalOverrideMakesTheScorersDefend)
{
    for (uint16_t team : {1, 2}) {
        SCOPED_TRACE(team);
        Make(team);
        struct Case {
            uint16_t scored0, scored1, next;
        };
        // Entry 0 belongs to team 1 and entry 1 to team 2. With both set, entry 0 decides: team 1
        // defends and team 2 chases. With neither set the state is left alone.
        const Case cases[] = {{1, 0, uint16_t(team == 1 ? SoloDefend : ChaseBall)},
                              {0, 1, uint16_t(team == 1 ? ChaseBall : SoloDefend)},
                              {1, 1, uint16_t(team == 1 ? SoloDefend : ChaseBall)},
                              {0, 0, CarryBall}};
        for (const Case& c : cases) {
            TeamScored[0] = c.scored0;
            TeamScored[1] = c.scored1;
            BrainThink think = {};
            think.ship = Ship(brain_);
            think.state = &Tail()->state;
            Tail()->state = CarryBall;
            SoloAfterGoal(&think);
            EXPECT_EQ(Tail()->state, c.next);
        }
        // In the frame, over a brain that still holds the ball.
        TeamScored[TeamIndex(team)] = 1;
        TeamScored[1 - TeamIndex(team)] = 0;
        Tail()->state = CarryBall;
        // Possession would otherwise let the brain go on carrying, so SoloDefend after the tick
        // shows that the override wins within a whole frame.
        Ship(brain_)->hasBallCount = 50;
        Tick(brain_);
        EXPECT_EQ(Tail()->state, SoloDefend);
        // The flags are global, so they are cleared before anything else runs a frame.
        TeamScored[0] = TeamScored[1] = 0;
    }
}

TEST_F(Solo, BothTeamsDriveTowardABallAhead)
{
    for (uint16_t team : {1, 2}) {
        SCOPED_TRACE(team);
        Make(team);
        const double ahead = team == 1 ? -1000 : 1000;
        // The opponent is put 2000 behind the brain, 3000 from the ball against the brain's 1000,
        // so the brain has no cause to defend.
        BrainThink t = Step(ChaseBall, At(0, 0), At(0, -ahead * 2), At(0, ahead));
        EXPECT_LT(t.local.z, 0);
        // Forward is negative local z for both teams, while the world direction follows the side
        // each one attacks.
        EXPECT_EQ(Sign(t.world.y), team == 1 ? -1 : 1);
    }
}

}  // namespace
