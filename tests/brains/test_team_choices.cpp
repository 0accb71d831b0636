// The team brains' choices as tables: each row the ball distances of the
// skates, who holds the ball, the scored flag and (for the teammates) the
// order bits, and the states chosen for the brain and its partners.
#include <gtest/gtest.h>

#include <string>

#include "brains/pair_opponents.h"
#include "brains/pair_teammate.h"
#include "brains/team_play.h"
#include "brains/trio_opponents.h"
#include "brains/trio_teammate.h"
#include "tests/brains/brain_fixture.h"

namespace {

// The rows are built around these limits: a gap of more than 250 leaves an opponent far enough to
// screen, one of more than 600 outplays the chaser, and a ball within 300 can end an order. Change
// one and the expected states near that limit change too.
const int32_t SD = Fx(250), DD = Fx(600), LEAVE = Fx(300);

// me, partners and opponents by their ball distances (in whole units).
TeamView Distances(double me, std::initializer_list<double> partners, std::initializer_list<double> opponents)
{
    // Starting from zero leaves nobody holding the ball, no goal scored and the ball angle at 0,
    // so a test sets only the fields its rows vary.
    TeamView v = {};
    // The list lengths decide the team size: one partner and two opponents for a pair, two and
    // three for a trio. List order is index order, so the first opponent is A, then B, then C.
    v.partners = int(partners.size());
    v.opponents = int(opponents.size());
    v.dMB = Fx(me);
    int i = 0;
    for (double d : partners) v.dPB[i++] = Fx(d);
    i = 0;
    for (double d : opponents) v.dOB[i++] = Fx(d);
    v.SD = SD;
    v.DD = DD;
    v.leave = LEAVE;
    return v;
}

// Comparing names rather than numbers makes a failed row print the states by name.
std::string Name(uint16_t s) { return BrainStateName(s); }

TEST(PairChoices, PartnerChoiceScreensTheOpponentNearerTheBall)
{
    // Both opponents must be more than 250 farther from the ball than the partner before it
    // screens. 700 - 500 = 200 gives GetOpen and so does 750 - 500 = 250 exactly, while gaps of
    // 400 and 700 give a screen on the nearer one.
    struct Case {
        const char* what;
        double partner, a, b;
        uint16_t expected;
    } cases[] = {
        {"A within ScreenDistance of the partner's distance", 500, 700, 2000, GetOpen},
        {"B within it", 500, 2000, 750, GetOpen},
        {"both far, A nearer the ball", 500, 900, 1200, ScreenA},
        {"both far, B nearer", 500, 1200, 900, ScreenB},
        {"equal opponent distances give ScreenA", 500, 1000, 1000, ScreenA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Name(PairPartnerChoice(Distances(0, {c.partner}, {c.a, c.b}))), Name(c.expected));
    }
}

TEST(PairChoices, TeamChoiceChasesWithTheNearerMember)
{
    // The lead chases on a tie. The other member defends when an opponent has the ball or the
    // chaser is outplayed, as with 1500 - 800 = 700. Otherwise its own distance decides: at 900,
    // opponents at 1500 and 1400 are 600 and 500 farther, so it screens B, but one at 1000 is only
    // 100 farther, so it gets open.
    struct Case {
        const char* what;
        double me, partner, a, b;
        bool aHas;
        uint16_t own, partnerState;
    } cases[] = {
        {"equal distances: the lead chases", 500, 500, 2000, 2000, false, ChaseBall, ScreenA},
        {"lead nearer, opponents far: partner screens", 300, 900, 2000, 1500, false, ChaseBall, ScreenB},
        {"lead nearer, an opponent has the ball: partner defends", 300, 900, 20, 1500, true, ChaseBall, Defend},
        {"lead nearer but outplayed by DefenseDistance: partner defends", 1500, 1600, 800, 3000, false, ChaseBall,
         Defend},
        {"lead nearer, opponent close to the partner: partner gets open", 300, 900, 1000, 3000, false, ChaseBall,
         GetOpen},
        {"partner nearer, opponent has the ball: lead defends", 900, 300, 20, 1500, true, Defend, ChaseBall},
        {"partner nearer and outplayed: lead defends", 1700, 1500, 800, 3000, false, Defend, ChaseBall},
        {"partner nearer, an opponent near me: lead gets open", 900, 300, 1000, 3000, false, GetOpen, ChaseBall},
        {"partner nearer, both far from me: lead screens B", 900, 300, 1500, 1400, false, ScreenB, ChaseBall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TeamView v = Distances(c.me, {c.partner}, {c.a, c.b});
        // Possession has to count by itself: in these rows A is at 20 and the chaser at 300, a gap
        // of 280 that would not reach the 600 needed to be outplayed.
        v.opponentHas[0] = c.aHas;
        const TeamChoice got = PairTeamChoice(v);
        EXPECT_EQ(Name(got.own), Name(c.own));
        EXPECT_EQ(Name(got.partner[0]), Name(c.partnerState));
    }
}

TEST(PairChoices, SupportChoiceAndItsReceivePassVariant)
{
    // Waiting in ReceivePass needs both the state and the ball in front; the two rows after it
    // drop one condition each and the support chases. The partner's entry stays 0 except after a
    // goal in ReceivePass, where the support sends its partner to FallBack as well.
    struct Case {
        const char* what;
        double me, partner, a, b;
        bool scored, inReceive, facingBall;
        uint16_t own, partnerState;
    } cases[] = {
        {"own team scored", 500, 300, 900, 900, true, false, false, FallBack, 0},
        {"own team scored in ReceivePass: both fall back", 500, 300, 900, 900, true, true, false, FallBack,
         FallBack},
        {"equal distances chase", 500, 500, 900, 900, false, false, false, ChaseBall, 0},
        {"in ReceivePass, facing the ball: waits for it", 500, 600, 900, 900, false, true, true, ReceivePass, 0},
        {"in ReceivePass, the ball off the nose: chases", 500, 600, 900, 900, false, true, false, ChaseBall, 0},
        {"facing the ball outside ReceivePass: chases", 500, 600, 900, 900, false, false, true, ChaseBall, 0},
        {"partner nearer and outplayed", 900, 800, 100, 3000, false, false, false, Defend, 0},
        {"an opponent near me", 900, 300, 1000, 3000, false, false, false, GetOpen, 0},
        {"equal opponent distances screen A", 900, 300, 1400, 1400, false, false, false, ScreenA, 0},
        {"B nearer the ball", 900, 300, 1500, 1400, false, false, false, ScreenB, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TeamView v = Distances(c.me, {c.partner}, {c.a, c.b});
        v.scored = c.scored;
        // The heading vector runs along the tail, so an angle near 180 means the skate faces the
        // ball and one near 0 means the ball is behind it.
        v.aBall = c.facingBall ? Fx(-170) : Fx(10);
        const TeamChoice got = PairSupportChoice(v, c.inReceive);
        EXPECT_EQ(Name(got.own), Name(c.own));
        // Compared as a plain number, since most rows expect 0, an entry left unset, rather than a
        // chosen state.
        EXPECT_EQ(got.partner[0], c.partnerState);
    }
}

TEST(TrioChoices, ScreenChoiceTakesTheFirstFarOpponent)
{
    // The limit is strict: C at 760 is 260 beyond 500 and is screened, while three opponents at
    // 750 are exactly 250 beyond and leave nobody to screen.
    struct Case {
        double d, a, b, c;
        uint16_t expected;
    } cases[] = {
        {500, 800, 300, 300, ScreenA},
        {500, 700, 800, 300, TrioScreenB},
        {500, 700, 700, 760, TrioScreenC},
        {500, 750, 750, 750, GetOpen},  // exactly ScreenDistance is not beyond it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b) + " " + std::to_string(c.c));
        // The distance to measure from is an argument, so the view's own and partner distances can
        // stay 0 here.
        EXPECT_EQ(Name(ScreenChoice(Distances(0, {0, 0}, {c.a, c.b, c.c}), Fx(c.d))), Name(c.expected));
    }
}

TEST(TrioChoices, TeamChoiceWithOutplayedChasersAndTies)
{
    // Ties go the other way from the pair: the captain chases only when strictly nearest, and
    // partner 1 only when strictly nearer than partner 2. Of the two left over, the nearer screens
    // and the farther gets open. With distances 150, 200, 150 partner 2 chases, the captain
    // screens and partner 1 gets open.
    struct Case {
        const char* what;
        double d0, d1, d2, a, b, c;
        bool bHas;
        uint16_t own, p1, p2;
    } cases[] = {
        {"captain nearest: partner 2 farther gets open", 100, 400, 900, 2000, 2000, 2000, false, ChaseBall,
         ScreenA, GetOpen},
        {"captain nearest: partner 1 farther gets open", 100, 900, 400, 2000, 2000, 2000, false, ChaseBall, GetOpen,
         ScreenA},
        {"captain nearest but outplayed: both fall back", 1000, 1400, 1500, 300, 3000, 3000, false, ChaseBall,
         FallBack, FallBack},
        {"an opponent holds the ball: the chaser is outplayed", 100, 400, 900, 2000, 20, 2000, true, ChaseBall,
         FallBack, FallBack},
        {"d1 equal to d2, captain not nearest: partner 2 chases", 300, 200, 200, 2000, 2000, 2000, false, GetOpen,
         ScreenA, ChaseBall},
        {"captain level with partner 2 is not nearest; nearer than partner 1: screens", 150, 200, 150, 2000, 2000,
         2000, false, ScreenA, GetOpen, ChaseBall},
        {"partner 2 chases outplayed: captain and partner 1 fall back", 1100, 1200, 1000, 300, 3000, 3000, false,
         FallBack, FallBack, ChaseBall},
        {"partner 1 chases, captain farther than partner 2", 900, 100, 400, 2000, 2000, 2000, false, GetOpen,
         ChaseBall, ScreenA},
        {"partner 1 chases, captain nearer than partner 2", 300, 100, 400, 450, 2000, 2000, false, TrioScreenB,
         ChaseBall, GetOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In the last row the screen is measured from the captain's own 300: A at 450 is only 150
        // farther and is passed over for B. Measured from the chaser's 100, A would be 350 farther
        // and would be picked.
        TeamView v = Distances(c.d0, {c.d1, c.d2}, {c.a, c.b, c.c});
        // B at 20 is just 80 nearer than the captain at 100, so it is possession and not distance
        // that sends both partners to FallBack.
        v.opponentHas[1] = c.bHas;
        const TeamChoice got = TrioTeamChoice(v);
        EXPECT_EQ(Name(got.own), Name(c.own));
        EXPECT_EQ(Name(got.partner[0]), Name(c.p1));
        EXPECT_EQ(Name(got.partner[1]), Name(c.p2));
    }
}

TEST(TrioChoices, SupportChoiceWhenItsShootAwayEnds)
{
    // A goal comes first, even for the skate nearest the ball. In the outplayed row the chaser is
    // partner 1: 1000 - 300 = 700, over 600, so this support falls back instead of screening or
    // getting open.
    struct Case {
        const char* what;
        double d0, d1, d2, a, b, c;
        bool scored;
        uint16_t expected;
    } cases[] = {
        {"own team scored", 100, 400, 900, 2000, 2000, 2000, true, MarkOpponent},
        {"nearest of its team", 100, 400, 900, 2000, 2000, 2000, false, ChaseBall},
        {"chaser partner 1 outplayed", 1300, 1000, 1200, 300, 3000, 3000, false, FallBack},
        {"nearer than the other partner: screens", 500, 100, 900, 2000, 2000, 2000, false, ScreenA},
        {"farther than both partners: gets open", 950, 100, 900, 2000, 2000, 2000, false, GetOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TeamView v = Distances(c.d0, {c.d1, c.d2}, {c.a, c.b, c.c});
        v.scored = c.scored;
        EXPECT_EQ(Name(TrioSupportChoice(v)), Name(c.expected));
    }
}

TEST(TeammateChoices, PairOffBallChoiceAndOrderedExit)
{
    // Here a tie with the partner chases. Screening is one state, ScreenNearer, instead of a
    // choice between A and B: from 900, opponents at 1300 and 1200 are 400 and 300 farther, but
    // one at 1100 is only 200 farther and gives GetOpen.
    struct Case {
        const char* what;
        double me, partner, a, b;
        bool scored, aHas;
        uint16_t expected;
        bool ballReference;
    } cases[] = {
        {"own team scored: Defend on the ball", 100, 900, 900, 900, true, false, Defend, true},
        {"nearer than the partner: chase (ties chase)", 500, 500, 900, 900, false, false, ChaseBall, false},
        {"partner nearer, opponent has it", 900, 300, 20, 900, false, true, Defend, true},
        {"partner nearer and outplayed", 1100, 1000, 300, 3000, false, false, Defend, true},
        {"both opponents far from me: screen", 900, 300, 1300, 1200, false, false, ScreenNearer, false},
        {"an opponent near me: get open", 900, 300, 1100, 1300, false, false, GetOpen, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TeamView v = Distances(c.me, {c.partner}, {c.a, c.b});
        v.scored = c.scored;
        v.opponentHas[0] = c.aHas;
        // Cleared for each row, so a set bit can only come from this call; the choice sets it
        // along with Defend.
        uint32_t flags = 0;
        EXPECT_EQ(Name(PairTeammateChoice(v, &flags)), Name(c.expected));
        EXPECT_EQ((flags & ORDER_BALL_REFERENCE) != 0, c.ballReference);
    }
    // The ordered exit: the ball within LeaveStateDistance ends the order.
    uint32_t flags = ORDER_ORDERED | ORDER_LEFT;
    // The ball at 400 is beyond 300, so the order holds and the flags stay untouched.
    TeamView v = Distances(400, {100}, {900, 900});
    EXPECT_EQ(Name(PairTeammateOrderedExit(v, &flags, GoToGoal)), Name(GoToGoal));
    EXPECT_EQ(flags, uint32_t(ORDER_ORDERED | ORDER_LEFT));
    // Exactly 300 already counts as within the limit, yet a goal keeps the ordered state. Once the
    // goal flag is cleared the same distance gives ChaseBall, although the partner at 100 is
    // nearer.
    v.dMB = LEAVE;
    v.scored = true;
    EXPECT_EQ(Name(PairTeammateOrderedExit(v, &flags, GoToGoal)), Name(GoToGoal));
    v.scored = false;
    EXPECT_EQ(Name(PairTeammateOrderedExit(v, &flags, GoToGoal)), Name(ChaseBall));
    // Leaving takes away only the ordered bit; the position bit survives.
    EXPECT_EQ(flags, uint32_t(ORDER_LEFT));
}

TEST(TeammateChoices, TrioOffBallChoiceAndItsOrderedVariant)
{
    // Unlike the pair teammate, a skate level with a partner does not chase: at 400 and 400 it
    // screens, because the other partner is farther at 900. Level with that other partner, at 900
    // and 900, it gets open.
    struct Case {
        const char* what;
        double me, p1, p2, a, b, c;
        bool scored, cHas;
        uint16_t expected;
    } cases[] = {
        {"own team scored", 100, 400, 900, 2000, 2000, 2000, true, false, FallBack},
        {"nearest of the team", 100, 400, 900, 2000, 2000, 2000, false, false, ChaseBall},
        {"a partner level with me is not beaten", 400, 400, 900, 2000, 2000, 2000, false, false, ScreenA},
        {"an opponent holds the ball", 500, 400, 900, 2000, 2000, 20, false, true, FallBack},
        {"the nearer partner outplayed", 1500, 1000, 1400, 300, 3000, 3000, false, false, FallBack},
        {"the other partner no farther than me: get open", 900, 100, 900, 2000, 2000, 2000, false, false, GetOpen},
        {"screen B when A is close", 500, 100, 900, 700, 2000, 2000, false, false, TrioScreenB},
        {"screen C", 500, 100, 900, 700, 700, 2000, false, false, TrioScreenC},
        {"nobody far: get open", 500, 100, 900, 700, 700, 700, false, false, GetOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TeamView v = Distances(c.me, {c.p1, c.p2}, {c.a, c.b, c.c});
        v.scored = c.scored;
        v.opponentHas[2] = c.cHas;
        EXPECT_EQ(Name(TrioTeammateChoice(v, 1)), Name(c.expected));
    }
    // Ordered: kept in its state unless nearest with the ball within
    // LeaveStateDistance; the order bit stays either way.
    TeamView v = Distances(400, {500, 900}, {2000, 2000, 2000});
    // This skate is nearest at 400, but the ball is outside 300, so only the order keeps it from
    // chasing, as the next call without the bit shows.
    EXPECT_EQ(Name(TrioTeammateOrderedChoice(v, ORDER_ORDERED, GoToGoal)), Name(GoToGoal));
    EXPECT_EQ(Name(TrioTeammateOrderedChoice(v, 0, GoToGoal)), Name(ChaseBall));
    v.dMB = Fx(250);
    EXPECT_EQ(Name(TrioTeammateOrderedChoice(v, ORDER_ORDERED, GoToGoal)), Name(ChaseBall));
    // Possession overrides the order too.
    v.mine = true;
    EXPECT_EQ(Name(TrioTeammateOrderedChoice(v, ORDER_ORDERED, GoToGoal)), Name(CarryBall));
    v.mine = false;
    // Now farther than both partners, it would get open by free choice; the order holds it in
    // TrioScreenC.
    v.dMB = Fx(950);
    EXPECT_EQ(Name(TrioTeammateOrderedChoice(v, ORDER_ORDERED, TrioScreenC)), Name(TrioScreenC));
    EXPECT_EQ(Name(TrioTeammateOrderedChoice(v, 0, TrioScreenC)), Name(GetOpen));
}

TEST(TeamHelpers, PassStrengthIsTheWholeDistanceOverTheDivisorClampedTo30)
{
    // The division drops the remainder: 1799 / 180 gives 9, and 1499.9 over 150 also stays at 9.
    // The upper limit shows at 9000 / 150 = 60, which comes back as 30.
    struct Case {
        double distance;
        int32_t divisor;
        int16_t expected;
    } cases[] = {
        {1500, 150, 10}, {1499.9, 150, 9}, {1600, 160, 10}, {1799, 180, 9},
        {1280, 128, 10}, {0, 128, 0},     {9000, 150, 30}, {30000, 128, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.distance) + " / " + std::to_string(c.divisor));
        EXPECT_EQ(PassStrength(Fx(c.distance), c.divisor), c.expected);
    }
}

TEST(TeamHelpers, ScreenPointStandsBetweenOpponentAndBall)
{
    const VECTOR x = {Fx(100), Fx(200), 0};
    // The point lies 80 from the opponent on the line to the ball, so y goes from 200 to 280. The
    // small tolerance leaves room for fixed-point rounding.
    const VECTOR p = ScreenPoint(x, {Fx(100), Fx(1200), 0});
    EXPECT_NEAR(Fd(p.x), 100, 0.01);
    EXPECT_NEAR(Fd(p.y), 280, 0.01);
    // Within 1.0 of the ball: the opponent's own position, not a point far off.
    const VECTOR q = ScreenPoint(x, {Fx(100.5), Fx(200.25), 0});
    // The offsets 0.5 and 0.25 make a distance of about 0.56, under 1.0. Equality is exact here
    // because the position must come back unchanged.
    EXPECT_EQ(q.x, x.x);
    EXPECT_EQ(q.y, x.y);
}

}  // namespace
