// A flat world for brain tests: the 3D world of WorldFixture, a flat field,
// a computer player's file, a skate file, the skate's templates, a chatter
// file, a driven match clock, and hand-made opponent and ball objects (a
// ShipState or BallState each, not on the object list) that record the
// chatter messages they get.
#ifndef TESTS_BRAINS_BRAIN_FIXTURE_H
#define TESTS_BRAINS_BRAIN_FIXTURE_H

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "brains/brain_frame.h"
#include "brains/chatter.h"
#include "brains/solo_opponent.h"
#include "match/ball.h"
#include "match/field.h"
#include "match/game_object.h"
#include "match/hud.h"
#include "match/game_sounds.h"
#include "match/world.h"
#include "match/rules.h"
#include "match/session.h"
#include "match/ship_state.h"
#include "match/skate_links.h"
#include "tests/match/world_fixture.h"

// To 16.16 fixed point, rounded to nearest. The cast cuts toward zero, so the half takes the sign
// of v: 0.05 is 3276.8 and gives 3277, -0.05 gives -3277.
inline int32_t Fx(double v) { return static_cast<int32_t>(v * 65536.0 + (v < 0 ? -0.5 : 0.5)); }
inline double Fd(int32_t v) { return v / 65536.0; }

// Hands out a reference to one static, so a test sets the time by assignment and TestClock reads
// the same value. Time stands still unless a test moves it.
inline uint32_t& TestClockMs()
{
    static uint32_t ms = 0;
    return ms;
}
inline uint32_t TestClock() { return TestClockMs(); }

struct ChatterHeard {
    GameObject* object;
    uint32_t event;
};
// A static shared by all tests of the program; SetUp empties it.
inline std::vector<ChatterHeard>& HeardChatter()
{
    static std::vector<ChatterHeard> heard;
    return heard;
}
// The handler of the hand-made objects: it notes chatter and ignores other messages, so a
// hand-made opponent or ball does nothing by itself.
inline int ChatterRecorder(GameObject* object, ObjectMessage* message)
{
    if (message->type == MSG_CHATTER) HeardChatter().push_back({object, message->param});
    return 0;
}

// The player file's play parameters as written into the test player file.
struct BotParameters {
    // A delay of 1 makes the brain see the current frame; 2 would show it the frame before.
    int delay = 1;
    int lookAhead = 120;
    int shotTime = 20;
    int shotStrength = 25;
    // Written into the file as text. A mistake needs the masked own x to equal one of these
    // values, so with nearly all bits set a brain in a test's usual places makes none.
    const char* failChance = "ffffffff";
    const char* halfFailChance = "fffffffe";
    int failLength = 10;
};

// A test first makes opponents and a ball by hand, then a brain that keeps pointers to them, then
// ticks the brain. The hand-made objects must outlive the brains, and TearDown keeps that order.
class BrainWorld : public WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        memset(&field_, 0, sizeof field_);
        // Each of the 41 by 41 points has the same height, so the ground is -50.0 wherever a test
        // puts a skate.
        heights_.assign(41 * 41, ground_);
        field_.gridWidth = field_.gridDepth = 41;
        field_.gridOriginX = field_.gridOriginY = 640 * 65536;  // point 0 at -640.0
        // A bare pointer into the vector: heights_ must not be resized while the field is in use.
        field_.heights = heights_.data();
        CurrentField = &field_;
        WritePlayer("bot.ply", BotParameters());
        folder.Write("Skates/arrow.skt", std::string(
            "arrow.skt\nArrow\ntemplate ship.tpl\nshadow shad.tpl\n"
            "ThrustFactor 0.0025 ReverseThrustFactor 0.0015 SlideThrustFactor 0.002 TurnFactor 0.028\n"
            "Friction 0.96 SpinFriction 0.5 Radius 30\n"));
        // Team 1 takes redship.tpl and team 2 blueship.tpl; shad.tpl is the shadow that arrow.skt
        // names.
        WriteTemplate("Template/redship.tpl");
        WriteTemplate("Template/blueship.tpl");
        WriteTemplate("Template/shad.tpl");
        std::string lines;
        // Eighteen entries of two rows each: the text, then its sound file.
        for (int i = 0; i < 18; ++i) lines += "line " + std::to_string(i) + "\n.\\sounds\\w" + std::to_string(i) + ".wav\n";
        folder.Write("Players/Commands/opp1.cmd", lines);
        // The clock, scores, chatter slot and heard list are globals that outlive a test, so they
        // are put back here for the next one.
        TestClockMs() = 0;
        MatchClock = TestClock;
        TeamScored[0] = TeamScored[1] = 0;
        SoundOn = 0;
        ChatterSlot = {nullptr, 0, 0};
        HeardChatter().clear();
        ResetPlayCounting();
    }
    void TearDown() override
    {
        WorldFixture::TearDown();  // destroys the brains first: they write their files here
        // The hand-made objects are not on the object list, so the world's own clean-up does not
        // reach them; state and object are freed separately, as Hand got them.
        for (GameObject* o : made_) {
            free(o->state);
            free(o);
        }
        made_.clear();
        CurrentField = nullptr;
        ChatterSlot = {nullptr, 0, 0};
        TeamScored[0] = TeamScored[1] = 0;
    }

    // Writes a whole player file under the given name. What BotParameters doesn't hold is the same
    // in each file, so two brains differ just in the fields a test changes.
    void WritePlayer(const std::string& file, const BotParameters& p)
    {
        std::string t = file + "\nTest Bot\nComputer 3\nTeam Bots\n";
        t += "ShootAwayAngle 30.0\nTurnSpeed 100.0\nZSpeed 120.0\nXYSpeed 100.0\nSlideAroundSpeed 80.0\n";
        t += "ShootingAccuracy 6.0\nPassingAccuracy 8.0\nShootingDistance 900.0\nDefenseDistance 600.0\n";
        t += "ScreenDistance 250.0\nShootAwayDistance 150.0\nLeaveStateDistance 300.0\n";
        t += "DefenseOverSlide 0.05\nSlideAcceleration 0.02\n";
        t += "LookAhead " + std::to_string(p.lookAhead) + "\nShotTime " + std::to_string(p.shotTime) + "\n";
        t += "Delay " + std::to_string(p.delay) + "\nShotStrength " + std::to_string(p.shotStrength) + "\n";
        t += std::string("FailChance ") + p.failChance + "\nHalfFailChance " + p.halfFailChance + "\n";
        t += "FailLength " + std::to_string(p.failLength) + "\n";
        folder.Write("Players/Computer/" + file, t);
    }

    // Takes over state, which must come from malloc or calloc because TearDown frees it.
    GameObject* Hand(uint32_t kind, void* state, double x, double y)
    {
        auto* o = static_cast<GameObject*>(calloc(1, sizeof(GameObject)));
        o->kind = kind;
        // Ids count up from 500 in the order of making, so they differ within a test.
        o->id = 500 + uint32_t(made_.size());
        o->messageMask = OBJECT_MESSAGE_MASK;
        o->state = state;
        o->handler = ChatterRecorder;
        MATRIX_identity(&o->transform);
        // z grows downward, so taking 30.0 off the ground height lifts the object: -50.0 becomes
        // -80.0, the height a created brain gets too.
        MATRIX_set_translation(&o->transform, Fx(x), Fx(y), ground_ - Fx(30));
        made_.push_back(o);
        return o;
    }
    GameObject* Opponent(double x, double y, uint16_t team = 1)
    {
        auto* s = static_cast<ShipState*>(calloc(1, sizeof(ShipState)));
        s->team = team;
        // The heading vector points along the tail: +y for team 1, -y for team 2, as on a created
        // skate.
        s->nose = {0, team == 2 ? -FIXED_ONE : FIXED_ONE, 0};
        return Hand(KIND_SHIP, s, x, y);
    }
    GameObject* Ball(double x, double y)
    {
        return Hand(KIND_BALL, calloc(1, sizeof(BallState)), x, y);
    }
    static void MoveTo(GameObject* o, double x, double y)
    {
        // Keeps the height: w[11] is z, beside x in w[3] and y in w[7].
        MATRIX_set_translation(&o->transform, Fx(x), Fx(y), o->transform.w[11]);
    }

    // A solo brain of team (heading 0 for team 1, 180 for team 2) at x, y.
    GameObject* MakeBrain(uint16_t team, GameObject* ball, GameObject* opponent, double x = 0, double y = 0,
                          const char* player = "bot.ply", ObjectHandler handler = SoloOpponentHandler)
    {
        // A member and not a local, because create writes the hover height back through the
        // pointer and tests read it. The next MakeBrain overwrites it.
        start_ = {Fx(x), Fx(y), 0};
        return CreateObjectArgs(handler, MakeSoloOpponentArgs(team, ball, opponent, &start_,
                                                              team == 2 ? ANGLE_180 : 0, player, "arrow.skt"));
    }
    // An unchecked cast, for objects of KIND_SHIP; BallOf is the same for KIND_BALL.
    static ShipState* Ship(GameObject* o) { return static_cast<ShipState*>(o->state); }
    static BallState* BallOf(GameObject* o) { return static_cast<BallState*>(o->state); }
    // Ticks this one object and nothing else: the clock stands still and the other objects do not
    // move.
    static void Tick(GameObject* o, int times = 1)
    {
        for (int i = 0; i < times; ++i) SendObjectMessage(o, MSG_TICK);
    }

    int32_t ground_ = -50 * 65536;
    Field field_;
    std::vector<int32_t> heights_;
    VECTOR start_{};
    // The hand-made objects, owned here and freed in TearDown.
    std::vector<GameObject*> made_;
};

#endif
