// The brains' skeleton: create, the delayed view, mistakes, movement, the
// link operation and destroy.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brains/brain_frame.h"
#include "brains/steering.h"
#include "engine/locale.h"
#include "tests/brains/brain_fixture.h"

namespace {

// What a brain saw in one state step.
struct Seen {
    // me, opponent and ball come from the brain's view; the velocity and the counts are read from
    // the shared objects while the step runs.
    VECTOR me, opponent, ball, ballVelocity;
    uint16_t own, theirs, scored0, scored1;
};
// Lives as long as the program, so each test that uses it clears it first.
std::vector<Seen>& SeenLog()
{
    static std::vector<Seen> log;
    return log;
}

// Reads velocity, hasBallCount and TeamScored from the live objects on purpose: the brain puts
// delayed values there for the length of the step and restores them afterwards, so this is where
// the swap can be seen.
void RecordStep(BrainThink* think)
{
    GameObject* opponent = think->others[0];
    GameObject* ball = think->others[1];
    // The opponent may be null, as in the null tail test; it then counts as not holding the ball.
    const uint16_t theirs = opponent ? static_cast<ShipState*>(opponent->state)->hasBallCount : 0;
    SeenLog().push_back({think->me, think->seen[0], think->seen[1],
                         static_cast<BallState*>(ball->state)->velocity, think->ship->hasBallCount, theirs,
                         TeamScored[0], TeamScored[1]});
}

BrainKind RecordingKind()
{
    // A copy of the solo kind with just the step and postSwitch replaced, so create, delay,
    // movement and destroy under test are those of the solo brain.
    BrainKind k = SoloBrainKind;
    k.step = RecordStep;
    k.postSwitch = nullptr;
    return k;
}
const BrainKind kRecording = RecordingKind();
// A handler is a plain function without a place for the kind, so each kind gets a small one of its
// own.
int RecordingBrain(GameObject* o, ObjectMessage* m) { return BrainHandle(&kRecording, o, m); }

// Turns toward a fixed target and does nothing else.
VECTOR TurnTarget;
// Reads a global, so a test sets TurnTarget before it ticks.
void TurnStep(BrainThink* think) { TurnToward(think, TargetAngle(think, TurnTarget)); }
BrainKind TurningKind()
{
    BrainKind k = SoloBrainKind;
    k.step = TurnStep;
    k.postSwitch = nullptr;
    return k;
}
const BrainKind kTurning = TurningKind();
int TurningBrain(GameObject* o, ObjectMessage* m) { return BrainHandle(&kTurning, o, m); }

class BrainFrame : public BrainWorld {};

TEST_F(BrainFrame, CreatePlacesTheSkateAndSeedsItsRecords)
{
    // The brain of the first round is still in the world in the second, so the shape count is
    // taken afresh each time.
    for (uint16_t team : {1, 2}) {
        SCOPED_TRACE(team);
        GameObject* opponent = Opponent(100, -200);
        GameObject* ball = Ball(-30, 40);
        const int32_t before = WorldCount();
        GameObject* brain = MakeBrain(team, ball, opponent, 120, 300);
        ASSERT_NE(brain, nullptr);
        ShipState* ship = Ship(brain);
        SoloTail* tail = SoloTailOf(brain);
        EXPECT_EQ(brain->kind, KIND_SHIP);
        EXPECT_EQ(ListFirst(WorldObjectList), brain);  // at the head
        EXPECT_EQ(WorldCount(), before + 2);           // the model and the shadow
        ASSERT_NE(brain->shape, nullptr);
        ASSERT_NE(ship->shadow, nullptr);
        EXPECT_EQ(tail->state, ChaseBall);
        EXPECT_EQ(tail->opponent, opponent);
        EXPECT_EQ(tail->ball, ball);
        EXPECT_EQ(ship->team, team);
        EXPECT_EQ(ship->shotStrength, 25);
        // In 16.16 these are 40.0, 30.0 and -20.0 or -30.0 plus one smallest unit: 0xFFEC0000
        // would be -20.0 exactly. They are compared without tolerance, so a change in rounding
        // shows here.
        const VECTOR hover[3] = {{0, 0, 0x00280000}, {0x001E0000, 0, int32_t(0xFFEC0001)},
                                 {int32_t(0xFFE20001), 0, int32_t(0xFFEC0001)}};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(ship->skate.hoverPoints[k].x, hover[k].x);
            EXPECT_EQ(ship->skate.hoverPoints[k].z, hover[k].z);
        }
        // 30.0 above the ground (z grows downward), written back into the slot.
        EXPECT_EQ(start_.z, ground_ - Fx(30));
        EXPECT_EQ(brain->transform.w[3], Fx(120));
        EXPECT_EQ(brain->transform.w[7], Fx(300));
        EXPECT_EQ(brain->transform.w[11], ground_ - Fx(30));
        // The heading vector points along the tail: +y for team 1, -y for team 2.
        EXPECT_NEAR(Fd(ship->nose.y), team == 1 ? 1.0 : -1.0, 0.01);
        EXPECT_NEAR(Fd(ship->nose.x), 0.0, 0.01);
        // Each record of the ring holds the start, so a brain has a valid view from its first
        // frame whatever its delay.
        for (int r = 0; r < PERCEPTION_RECORDS; ++r) {
            const SoloPerception& p = tail->ring[r];
            EXPECT_EQ(p.ownStart.x, Fx(120));
            EXPECT_EQ(p.ownStart.y, Fx(300));
            EXPECT_EQ(p.position[0].x, Fx(100));
            EXPECT_EQ(p.position[0].y, Fx(-200));
            EXPECT_EQ(p.position[1].x, Fx(-30));
            EXPECT_EQ(p.position[1].y, Fx(40));
            // The four counts joined by OR are 0 just when each of them is 0.
            EXPECT_EQ(p.hasBall[0] | p.hasBall[1] | p.scored[0] | p.scored[1], 0);
        }
        // The replay entries too start as the placed transform, so none holds an empty matrix.
        for (const MATRIX& m : ship->replay.entries) EXPECT_EQ(memcmp(m.w, brain->transform.w, sizeof m.w), 0);
        // Nothing recorded yet: the replay has caught up at once.
        EXPECT_EQ(SendObjectMessage(brain, MSG_REPLAY), 1);
    }
}

TEST_F(BrainFrame, ModelNamesFollowTheTeamAndAMissingModelLeavesTheSkateInvisible)
{
    // Takes away the model of team 2 alone; team 1's brain, made next, shows that the rest still
    // loads.
    std::filesystem::remove("Template/blueship.tpl");
    GameObject* ball = Ball(0, 0);
    GameObject* red = MakeBrain(1, ball, Opponent(0, 100));
    ASSERT_NE(red, nullptr);
    EXPECT_NE(red->shape, nullptr);
    const int32_t before = WorldCount();
    GameObject* blue = MakeBrain(2, ball, Opponent(0, 100));
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->shape, nullptr);
    EXPECT_NE(Ship(blue)->shadow, nullptr);
    EXPECT_EQ(WorldCount(), before + 1);  // only its shadow
    Tick(blue, 3);                          // plays without a model
}

TEST_F(BrainFrame, ARefusedCreateLeavesNothingBehind)
{
    GameObject* ball = Ball(0, 0);
    GameObject* opponent = Opponent(0, 100);
    // Both counts are taken after the hand-made objects exist, so a difference later can come from
    // the refused create alone.
    const uint32_t objects = WorldObjectList->count;
    const int32_t shapes = WorldCount();
    struct Case {
        const char* player;
        const char* skate;
    };
    // Three ways to be refused: no player file, no skate file, and a player name that leads out of
    // its folder although bot.ply itself exists.
    for (const Case& c : {Case{"missing.ply", "arrow.skt"}, Case{"bot.ply", "missing.skt"},
                          Case{"..\\bot.ply", "arrow.skt"}}) {
        SCOPED_TRACE(c.player);
        // Set back each time, so that z still 0 at the end shows create did not get as far as
        // writing the hover height.
        start_ = {0, 0, 0};
        // Called directly because MakeBrain has no parameter for the skate file.
        GameObject* brain = CreateObjectArgs(
            SoloOpponentHandler, MakeSoloOpponentArgs(1, ball, opponent, &start_, 0, c.player, c.skate));
        EXPECT_EQ(brain, nullptr);
        EXPECT_EQ(WorldObjectList->count, objects);
        EXPECT_EQ(WorldCount(), shapes);
        EXPECT_EQ(ChatterSlot.owner, nullptr);
        EXPECT_EQ(start_.z, 0);  // not placed
    }
    // The args record is freed on every path; the sanitizer build finds a leak.
}

TEST_F(BrainFrame, TheShotStrengthIsClampedToWhatTheBallTakes)
{
    struct Case {
        int file;
        int16_t strength;
    };
    // The kept range is 0 to 30: 99 becomes 30 and -7 becomes 0, while 25, 30 and 0 pass
    // unchanged.
    for (const Case& c : {Case{25, 25}, Case{30, 30}, Case{99, 30}, Case{0, 0}, Case{-7, 0}}) {
        SCOPED_TRACE(c.file);
        BotParameters p;
        p.shotStrength = c.file;
        // The file is rewritten before each brain is made, since the value under test reaches the
        // skate through it.
        WritePlayer("kick.ply", p);
        GameObject* brain = MakeBrain(1, Ball(0, 0), Opponent(0, 100), 0, 0, "kick.ply");
        ASSERT_NE(brain, nullptr);
        EXPECT_EQ(Ship(brain)->shotStrength, c.strength);
    }
}

TEST_F(BrainFrame, TheDelayFieldIsClampedToTheRing)
{
    struct Case {
        int delay;
        int16_t field;
    };
    // The field holds the file's Delay less one, kept within 0 to 99: 100 gives 99 and so does
    // 150, while 1, 0 and -40 give 0.
    for (const Case& c : {Case{150, 99}, Case{100, 99}, Case{1, 0}, Case{0, 0}, Case{-40, 0}}) {
        SCOPED_TRACE(c.delay);
        BotParameters p;
        p.delay = c.delay;
        WritePlayer("late.ply", p);
        GameObject* brain = MakeBrain(1, Ball(0, 0), Opponent(0, 100), 0, 0, "late.ply");
        ASSERT_NE(brain, nullptr);
        EXPECT_EQ(Ship(brain)->player.Delay, c.field);
        // A few frames with each value, so the brain also runs with the delay at either end of its
        // range.
        Tick(brain, 3);
    }
}

// Each frame f the world moves on; a brain with Delay D sees the world of
// frame f - (D - 1), the seeded start before that, its own position live;
// after the frame the shared fields hold the live values again.
TEST_F(BrainFrame, TheDelayedViewAndItsRestore)
{
    // No delay, the shortest real delay, and the whole ring of 100.
    for (int delay : {1, 2, 100}) {
        SCOPED_TRACE(delay);
        BotParameters p;
        p.delay = delay;
        WritePlayer("view.ply", p);
        GameObject* opponent = Opponent(10, 5);
        GameObject* ball = Ball(-1, 7);
        GameObject* brain = MakeBrain(2, ball, opponent, 0, 0, "view.ply", RecordingBrain);
        ASSERT_NE(brain, nullptr);
        SeenLog().clear();
        // More than the 100 records, so the longest delay also gets past its seeded start: from
        // frame 99 on it sees frames 0 to 10.
        const int frames = 110;
        for (int f = 0; f < frames; ++f) {
            // Each value tells its frame. In frame 5 the opponent is at 60.0 and the ball at -6.0,
            // so a view of the wrong frame fails with a number that says which one it was.
            MoveTo(opponent, 10.0 * (f + 1), 5);
            MoveTo(ball, -(f + 1), 7);
            BallOf(ball)->velocity = {Fx(f + 1), Fx(-(f + 1)), Fx(3)};
            Ship(opponent)->hasBallCount = uint16_t(f + 1);
            // Starts at 1000 to keep the brain's own count apart from the opponent's, which starts
            // at 1; swapping the two would show.
            Ship(brain)->hasBallCount = uint16_t(1000 + f);
            // The two lowest bits of the frame number, so the scores change at different rates and
            // can't be mistaken for each other.
            TeamScored[0] = uint16_t(f & 1);
            TeamScored[1] = uint16_t((f >> 1) & 1);
            // Read before the tick because the brain may move during it; the step must have seen
            // this place, not a delayed one.
            const int32_t x = brain->transform.w[3], y = brain->transform.w[7];
            Tick(brain);
            ASSERT_EQ(SeenLog().size(), size_t(f + 1));
            const Seen& s = SeenLog().back();
            EXPECT_EQ(s.me.x, x);
            EXPECT_EQ(s.me.y, y);
            // With delay 2, frame 5 shows frame 4: the opponent at 50.0 and not 60.0, its count 5,
            // the brain's own count 1004. A negative g means the ring still gives its seeded
            // start.
            const int g = f - (delay - 1);  // the frame seen
            if (g >= 0) {
                EXPECT_EQ(s.opponent.x, Fx(10.0 * (g + 1))) << f;
                EXPECT_EQ(s.ball.x, Fx(-(g + 1))) << f;
                EXPECT_EQ(s.ballVelocity.x, Fx(g + 1)) << f;
                EXPECT_EQ(s.ballVelocity.y, Fx(-(g + 1))) << f;
                EXPECT_EQ(s.theirs, g + 1) << f;
                EXPECT_EQ(s.own, 1000 + g) << f;
                EXPECT_EQ(s.scored0, g & 1) << f;
                EXPECT_EQ(s.scored1, (g >> 1) & 1) << f;
            } else {
                // The places where the two objects were made; velocity and counts are seeded as 0.
                EXPECT_EQ(s.opponent.x, Fx(10)) << f;
                EXPECT_EQ(s.ball.x, Fx(-1)) << f;
                EXPECT_EQ(s.ballVelocity.x, 0) << f;
                EXPECT_EQ(s.theirs | s.own | s.scored0 | s.scored1, 0) << f;
            }
            EXPECT_EQ(s.ballVelocity.z, Fx(3));  // never written
            // Live again for everyone after the brain.
            EXPECT_EQ(BallOf(ball)->velocity.x, Fx(f + 1));
            EXPECT_EQ(BallOf(ball)->velocity.y, Fx(-(f + 1)));
            EXPECT_EQ(Ship(opponent)->hasBallCount, f + 1);
            EXPECT_EQ(TeamScored[0], f & 1);
            EXPECT_EQ(TeamScored[1], (f >> 1) & 1);
            // One step of the ring per frame.
            EXPECT_EQ(SoloTailOf(brain)->RingIndex, (f + 1) % delay);
        }
        // Destroys this round's brain through the normal path, so the next delay starts without
        // it. The opponent and ball remain until TearDown.
        brain->flags |= OBJECT_PURGE;
        RemoveFlaggedObjects(WorldObjectList, OBJECT_PURGE, WorldLocale);
        // The last frame leaves a score of 1 for the first team; the next brain must start from
        // zero, as its seeded view is expected to.
        TeamScored[0] = TeamScored[1] = 0;
    }
}

TEST_F(BrainFrame, ANullTailSkateKeepsItsSeededSlotAndHoldsNoBall)
{
    GameObject* ball = Ball(5, 6);
    GameObject* brain = MakeBrain(1, ball, nullptr, 0, 0, "bot.ply", RecordingBrain);
    ASSERT_NE(brain, nullptr);
    // The log is shared with the other tests of this file, and the size check below counts from
    // empty.
    SeenLog().clear();
    Tick(brain, 3);
    ASSERT_EQ(SeenLog().size(), 3u);
    for (const Seen& s : SeenLog()) {
        // Without an opponent the slot keeps 0, 0 in each frame, while the ball beside it is
        // followed as usual.
        EXPECT_EQ(s.opponent.x | s.opponent.y, 0);
        EXPECT_EQ(s.theirs, 0);
        EXPECT_EQ(s.ball.x, Fx(5));
    }
    // The solo brain itself plays on without an opponent.
    GameObject* solo = MakeBrain(2, ball, nullptr);
    ASSERT_NE(solo, nullptr);
    // The real solo step this time, not the recorder, to show that its decisions also bear a null
    // opponent.
    Tick(solo, 30);
}

TEST_F(BrainFrame, LinkWritesTheSkateIntoEveryRecord)
{
    GameObject* ball = Ball(5, 6);
    GameObject* brain = MakeBrain(1, ball, nullptr);
    ASSERT_NE(brain, nullptr);
    const SoloPerception* ring = SoloTailOf(brain)->ring;
    // Made without an opponent, the slot starts as zeros in each record, which makes the change by
    // the link visible.
    for (int r = 0; r < PERCEPTION_RECORDS; ++r) EXPECT_EQ(ring[r].position[0].x | ring[r].position[0].y, 0);
    GameObject* opponent = Opponent(-70, 90);
    LinkBrainSkate(&SoloBrainKind, brain, 0, opponent);
    EXPECT_EQ(SoloTailOf(brain)->opponent, opponent);
    // The link must reach the whole ring; a record left out would show a delayed brain an opponent
    // at 0, 0 when its turn came.
    for (int r = 0; r < PERCEPTION_RECORDS; ++r) {
        const SoloPerception& p = ring[r];
        EXPECT_EQ(p.position[0].x, Fx(-70));
        EXPECT_EQ(p.position[0].y, Fx(90));
        EXPECT_EQ(p.position[1].x, Fx(5));  // the ball's slot untouched
    }
    // Index 1 is the ball's slot in the solo brain, so the call must change nothing, though a
    // valid object is given.
    LinkBrainSkate(&SoloBrainKind, brain, 1, opponent);  // outside the skates: ignored
    EXPECT_EQ(SoloTailOf(brain)->ball, ball);
    Tick(brain, 5);
}

TEST_F(BrainFrame, AFreezeDropsTheThrustButNotTheTurn)
{
    GameObject* brain = MakeBrain(1, Ball(0, -900), Opponent(0, 900), 0, 0, "bot.ply", TurningBrain);
    ASSERT_NE(brain, nullptr);
    // Straight to the side of a skate that starts along the y axis, so a turn is needed in the
    // first frame.
    TurnTarget = {Fx(900), Fx(0), 0};
    Ship(brain)->freeze = 3;
    Tick(brain);
    // Each tick takes one off the freeze, and the turn rate is set even while it lasts.
    EXPECT_EQ(Ship(brain)->freeze, 2);
    EXPECT_NE(Ship(brain)->turnRate, 0);
}

// The brain turns toward its target from any side, for both teams' start
// headings, with the engine's heading conventions and the hover step.
TEST_F(BrainFrame, TurnTowardClosesOnTargetsInAllFourQuadrants)
{
    struct Target {
        double x, y;
    };
    for (uint16_t team : {1, 2}) {
        // The four diagonals, then two targets about 4 degrees off the y axis. One is nearly ahead
        // and one nearly behind, and which is which swaps with the team.
        for (Target t : {Target{600, 600}, Target{-600, 600}, Target{-600, -600}, Target{600, -600},
                         Target{40, -600}, Target{-40, 600}}) {
            SCOPED_TRACE(testing::Message() << "team " << team << " target " << t.x << ", " << t.y);
            GameObject* brain = MakeBrain(team, Ball(0, 0), Opponent(0, 300), 0, 0, "bot.ply", TurningBrain);
            ASSERT_NE(brain, nullptr);
            TurnTarget = {Fx(t.x), Fx(t.y), 0};
            const VECTOR me = {brain->transform.w[3], brain->transform.w[7], 0};
            // Long enough to settle even from a target behind the skate.
            for (int i = 0; i < 240; ++i) Tick(brain);
            const int32_t a = HeadingAngle(Ship(brain)->nose, me, TurnTarget);
            // The heading vector points along the tail, so a skate that faces its target has an
            // angle near 180 and not 0. The absolute value is taken because it may settle on
            // either side, +179 or -179; 10 degrees are allowed.
            EXPECT_GT(std::fabs(Fd(a)), 170.0) << "angle " << Fd(a);
            brain->flags |= OBJECT_PURGE;
            RemoveFlaggedObjects(WorldObjectList, OBJECT_PURGE, WorldLocale);
        }
    }
}

TEST_F(BrainFrame, DestroyWritesThePlayerFileAndEmptiesItsPendingLine)
{
    GameObject* brain = MakeBrain(1, Ball(0, 0), Opponent(0, 300));
    ASSERT_NE(brain, nullptr);
    TestClockMs() = 20000;
    // Leaves a line pending whose owner is the player record inside the skate's state, memory that
    // goes away with the brain.
    SayAIMessage(&Ship(brain)->player, 3, 2000);
    EXPECT_EQ(ChatterSlot.owner, &Ship(brain)->player);
    Ship(brain)->player.goals = 7;
    const int32_t shapes = WorldCount();
    brain->flags |= OBJECT_PURGE;
    RemoveFlaggedObjects(WorldObjectList, OBJECT_PURGE, WorldLocale);
    // The slot must be emptied by destroy, or the later update would follow a pointer into freed
    // memory.
    EXPECT_EQ(ChatterSlot.owner, nullptr);
    // The model and the shadow, the same two that create added.
    EXPECT_EQ(WorldCount(), shapes - 2);
    // WritePlayer puts no Goals into the file, so finding the word shows that destroy wrote the
    // file anew.
    EXPECT_NE(folder.ReadText("Players/Computer/bot.ply").find("Goals"), std::string::npos);
    // Far beyond the pending line's time, so an entry left in the slot would be acted on now.
    TestClockMs() = 40000;
    UpdateAIMessage();  // nothing left to fire at a freed record
}

// Mistakes from the low bits of the own x: (FailChance, HalfFailChance,
// FailLength, x bits for the first frame and after) to the frames' effects:
// 'i' inverted, '0' stopped, '.' untouched.
TEST(BrainMistakes, TriggersAndLengths)
{
    struct Case {
        uint32_t fail, half;
        int16_t length;
        int32_t firstX, laterX;
        const char* expect;
    };
    // The own x masked with FailChance is compared with both values: 0x1F & 0xF is 0xF and
    // inverts, 0x13 & 0xF is 3 and stops. 0x10 & 0xF is 0 and starts nothing, so what follows is
    // the running length. In the first row both values match and the inversion wins.
    const Case cases[] = {
        {0, 0, 2, 0x1234, 0x4321, "iiiiiiii"},          // FailChance 0: every frame matches
        {0xF, 0x3, 3, 0x1F, 0x10, "iiii...."},          // FailLength + 1 frames
        {0xF, 0x3, 3, 0x13, 0x10, "0000...."},          // the half mask stops
        {0xF, 0x13, 3, 0x13, 0x13, "........"},         // a half bit outside the mask never matches
        {0xF, 0x3, 0, 0xF, 0x10, "i......."},           // FailLength 0: only the trigger frame
        {0xF, 0x3, -5, 0xF, 0x10, "i......."},          // a negative length counts as 0
        {0xF, 0x3, 2, 0xF, 0xF, "iiiiiiii"},            // standing still repeats it at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expect);
        // One skate for all eight frames, because the mistake that is under way must be carried
        // from frame to frame; the think record is new each time.
        ShipState ship = {};
        ship.player.FailChance = c.fail;
        ship.player.HalfFailChance = c.half;
        ship.player.FailLength = c.length;
        std::string got;
        for (int f = 0; f < 8; ++f) {
            BrainThink think = {};
            think.ship = &ship;
            think.me.x = f == 0 ? c.firstX : c.laterX;
            // Nonzero parts of mixed sign, so that inverted, stopped and untouched give three
            // different results in each part.
            think.world = {5, -6, 7};
            think.turn = 9;
            ApplyMistakes(&think);
            if (think.world.x == -5 && think.world.y == 6 && think.world.z == -7 && think.turn == -9) got += 'i';
            else if (think.world.x == 0 && think.world.y == 0 && think.world.z == 0 && think.turn == 0) got += '0';
            else if (think.world.x == 5 && think.turn == 9) got += '.';
            else got += '?';
        }
        EXPECT_EQ(got, c.expect);
    }
}

}  // namespace
