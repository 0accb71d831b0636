// The human skate: creation on its start point for both teams, failed
// creates that leave nothing behind, the ball field and shot sequence,
// energy, freeze, the upside-down cycle, firing, the replay ring, the shadow,
// goal chatter and the aim help alike for both teams.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/instance.h"
#include "engine/log.h"
#include "engine/object.h"
#include "match/bullet.h"
#include "tests/match/skate_fixture.h"

namespace {

using SkateTest = SkateFixture;

int32_t Near(int32_t a, int32_t b) { return std::abs(a - b); }

VECTOR Column(const MATRIX& m, int c) { return {m.w[c], m.w[4 + c], m.w[8 + c]}; }

struct TeamCase {
    uint16_t team;
    int32_t forwardY;  // sign of the y the skate faces: the goal it attacks
};

// Both teams stand upright (up axis toward -z) on their start points, 30.0
// above the ground, facing the goal they attack; the start point keeps the
// height it was given.
TEST_F(SkateTest, CreationPlacesBothTeamsUprightOnTheirStartPoints)
{
    for (TeamCase c : {TeamCase{1, -1}, TeamCase{2, 1}}) {
        SCOPED_TRACE(c.team);
        VECTOR start = {100 * kOne, (c.team == 1 ? 600 : -600) * kOne, 12345};
        int before = WorldObjectList->count;
        GameObject* skate = MakeSkate(c.team, SHIP_KIND_REMOTE_HUMAN, &start);
        ASSERT_NE(skate, nullptr);
        EXPECT_EQ(skate->kind, 1u);
        EXPECT_EQ(WorldObjectList->count, before + 1);
        EXPECT_EQ(ListFirst(WorldObjectList), skate);
        EXPECT_EQ(start.z, ground_ - 30 * kOne);
        EXPECT_EQ(skate->transform.w[3], start.x);
        EXPECT_EQ(skate->transform.w[7], start.y);
        EXPECT_EQ(skate->transform.w[11], ground_ - 30 * kOne);
        VECTOR up = Column(skate->transform, 1), back = Column(skate->transform, 2);
        EXPECT_LT(Near(up.z, -kOne), 64) << "upright";
        EXPECT_LT(Near(back.y, -c.forwardY * kOne), 64) << "facing the attacked goal";
        ShipState* s = State(skate);
        EXPECT_EQ(s->nose.y, back.y);
        EXPECT_EQ(s->energy, SHIP_ENERGY_START);
        EXPECT_EQ(s->ballField, -1);
        EXPECT_EQ(s->remoteField, -1);
        EXPECT_EQ(s->input.x, 128u);
        EXPECT_EQ(s->input.y, 128u);
        EXPECT_EQ(s->team, c.team);
        EXPECT_EQ(s->skate.hoverPoints[0].z, 2621440);
        EXPECT_EQ(s->skate.hoverPoints[2].x, -1966079);
        EXPECT_EQ(s->replay.writeIndex, 0);
        EXPECT_EQ(memcmp(&s->replay.entries[799], &skate->transform, sizeof(MATRIX)), 0);
        ASSERT_NE(s->shadow, nullptr);
        EXPECT_STREQ(s->player.fileName, "pilot.ply");
        EXPECT_STREQ(s->skate.templateName, "ship.tpl");
    }
}

// The local skate is drawn from its cockpit: its shape stays out of the
// scene; a remote skate's shape and shadow are in it.
TEST_F(SkateTest, OnlyOtherSkatesJoinTheScene)
{
    VECTOR a = {0, 0, 0}, b = {0, 200 * kOne, 0};
    int before = WorldCount();
    ASSERT_NE(MakeSkate(1, SHIP_KIND_LOCAL_HUMAN, &a), nullptr);
    EXPECT_EQ(WorldCount(), before);
    ASSERT_NE(MakeSkate(2, SHIP_KIND_REMOTE_HUMAN, &b), nullptr);
    EXPECT_EQ(WorldCount(), before + 2);
}

TEST_F(SkateTest, FailedCreateLeavesNothingBehind)
{
    std::filesystem::remove("Template/blueship.tpl");
    struct Case {
        const char* name;
        uint16_t team;
        const char* player;
        const char* skate;
    } cases[] = {
        {"no player file", 1, "nobody.ply", "arrow.skt"},
        {"no skate file", 1, "pilot.ply", "none.skt"},
        {"no shape", 2, "pilot.ply", "arrow.skt"},
        {"no names", 1, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VECTOR start = {0, 0, 777};
        int objects = WorldObjectList->count, scene = WorldCount();
        EXPECT_EQ(MakeSkate(c.team, SHIP_KIND_REMOTE_HUMAN, &start, c.player, c.skate), nullptr);
        EXPECT_EQ(WorldObjectList->count, objects);
        EXPECT_EQ(WorldCount(), scene);
        EXPECT_EQ(start.z, 777) << "the start point is not touched";
    }
}

// Field button held with the ball: strength to 30 and 20 energy a tick; on
// release one tick of shot field, fifteen of field off, then the grab field.
TEST_F(SkateTest, FieldButtonChargesAndReleasesAShot)
{
    ShipState s{};
    s.energy = 1000;
    s.ballField = -1;
    s.hasBallCount = 5;
    s.input.buttons = SHIP_BUTTON_FIELD;
    for (int i = 0; i < 40; ++i) {
        UpdateBallField(&s);
        EXPECT_EQ(s.ballField, -1);
        EXPECT_EQ(s.shotState, 1);
    }
    EXPECT_EQ(s.shotStrength, 30);
    EXPECT_EQ(s.energy, 1000 - 40 * 20);
    s.input.buttons = 0;
    UpdateBallField(&s);
    EXPECT_EQ(s.ballField, 1);
    EXPECT_EQ(s.shotStrength, 30) << "the ball takes the strength this tick";
    for (int i = 0; i < 15; ++i) {
        UpdateBallField(&s);
        EXPECT_EQ(s.ballField, 0) << i;
    }
    UpdateBallField(&s);
    EXPECT_EQ(s.ballField, -1);
    EXPECT_EQ(s.shotStrength, 0);
}

TEST_F(SkateTest, FieldButtonWithoutBallAndFieldOff)
{
    ShipState s{};
    s.energy = 10;
    s.input.buttons = SHIP_BUTTON_FIELD;
    UpdateBallField(&s);
    EXPECT_EQ(s.ballField, 1) << "the knock field";
    EXPECT_EQ(s.shotState, 0);
    EXPECT_EQ(s.energy, -10) << "energy may go below zero";
    s.shotState = -7;
    s.input.buttons = SHIP_BUTTON_FIELD_OFF;
    UpdateBallField(&s);
    EXPECT_EQ(s.ballField, 0);
    EXPECT_EQ(s.shotState, 0);
}

TEST_F(SkateTest, KeyFlagsMapToTheInputRecord)
{
    struct Case {
        const char* name;
        uint16_t* flags[3];
        uint32_t x, y, buttons;
    } cases[] = {
        {"none", {}, 128, 128, 0},
        {"turn left", {&KeyTurnLeft}, 0, 128, 0},
        {"turn right", {&KeyTurnRight}, 255, 128, 0},
        {"forward", {&KeyForward}, 128, 0, 0},
        {"reverse wins over forward", {&KeyForward, &KeyReverse}, 128, 255, 0},
        {"slide right", {&KeySlideRight}, 255, 128, SHIP_BUTTON_SLIDE},
        {"slide left", {&KeySlideLeft}, 0, 128, SHIP_BUTTON_SLIDE},
        {"slides before turns", {&KeySlideLeft, &KeyTurnRight}, 0, 128, SHIP_BUTTON_SLIDE},
        {"slide right before left", {&KeySlideRight, &KeySlideLeft}, 255, 128, SHIP_BUTTON_SLIDE},
        {"slide key", {&KeySlide}, 128, 128, SHIP_BUTTON_SLIDE},
        {"field", {&KeyField, &KeyForward}, 128, 0, SHIP_BUTTON_FIELD},
        {"field and slide", {&KeyField, &KeySlide, &KeyTurnLeft}, 0, 128, SHIP_BUTTON_FIELD | SHIP_BUTTON_SLIDE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearKeyFlags();
        for (uint16_t* f : c.flags)
            if (f) *f = 1;
        JoyInfoEx input{};
        input.z = 77;
        KeyFlagsToInput(&input);
        EXPECT_EQ(input.x, c.x);
        EXPECT_EQ(input.y, c.y);
        EXPECT_EQ(input.buttons, c.buttons);
        EXPECT_EQ(input.z, 77u);
    }
}

// The keyboard drives the local skate through the tick.
TEST_F(SkateTest, KeyboardControlDrivesTheLocalSkate)
{
    GameObject* skate = MakeLocalSkate();
    InputType = 2;
    KeyForward = 1;
    Tick(skate);
    EXPECT_EQ(State(skate)->input.y, 0u);
    EXPECT_LT(State(skate)->acceleration.y, 0) << "team 1 drives toward -y";
}

TEST_F(SkateTest, EnergyRegainsAtRestUpToTheCap)
{
    GameObject* skate = MakeLocalSkate();
    Tick(skate, 4799);
    EXPECT_EQ(State(skate)->energy, SHIP_ENERGY_MAX - 3);
    Tick(skate);
    EXPECT_EQ(State(skate)->energy, SHIP_ENERGY_MAX);
    Tick(skate, 10);
    EXPECT_EQ(State(skate)->energy, SHIP_ENERGY_MAX);
}

TEST_F(SkateTest, EnergyRegainFallsWithThrust)
{
    GameObject* skate = MakeLocalSkate();
    ShipState* s = State(skate);
    s->input.y = 0;  // full forward: 128 x 0.05 = 6.4 of thrust
    s->energy = 1000;
    Tick(skate);
    EXPECT_EQ(s->energy, 1000);
    s->input.y = 126;  // 2 x 0.05 = 0.1
    Tick(skate);
    EXPECT_EQ(s->energy, 1003);
    s->input.y = 124;  // 0.2
    Tick(skate);
    EXPECT_EQ(s->energy, 1005);
    s->input.y = 121;  // 0.35
    Tick(skate);
    EXPECT_EQ(s->energy, 1006);
}

// The regain steps at the raw lengths either side of 0.15, 0.30 and 0.45.
TEST(SkateEnergy, RegainStepsBelowEachThreshold)
{
    const struct {
        int32_t push;
        int32_t regain;
    } cases[] = {
        {0, 3}, {9830, 3}, {9831, 2}, {19660, 2}, {19661, 1}, {29491, 1}, {29492, 0}, {6 * kOne, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.push);
        EXPECT_EQ(EnergyRegain(c.push), c.regain);
    }
}

// A frozen skate keeps its velocity, getting no thrust until the count runs
// out: it moves as an unpowered skate does.
TEST_F(SkateTest, FreezeWithholdsThrust)
{
    VECTOR a = {0, 0, 0}, b = {300 * kOne, 0, 0};
    GameObject* frozen = MakeSkate(1, SHIP_KIND_LOCAL_HUMAN, &a);
    GameObject* idle = MakeSkate(1, SHIP_KIND_LOCAL_HUMAN, &b);
    ASSERT_TRUE(frozen && idle);
    LocalShip = frozen;
    State(frozen)->input.y = 0;
    State(frozen)->freeze = 5;
    State(frozen)->velocity = State(idle)->velocity = {kOne, 0, 0};
    for (int i = 0; i < 5; ++i) {
        Tick(frozen);
        LocalShip = idle;
        Tick(idle);
        LocalShip = frozen;
    }
    EXPECT_EQ(State(frozen)->freeze, 0);
    EXPECT_EQ(State(frozen)->velocity.x, State(idle)->velocity.x);
    EXPECT_EQ(State(frozen)->velocity.y, State(idle)->velocity.y);
    Tick(frozen);
    EXPECT_LT(State(frozen)->velocity.y, State(idle)->velocity.y - kOne) << "thrust again";
}

// Past 60 the counter climbs by one a tick with righting lift until it
// passes 75 and starts again from 0.
TEST_F(SkateTest, UpsideDownCycle)
{
    GameObject* skate = MakeLocalSkate();
    ShipState* s = State(skate);
    s->upsideDown = 61;
    for (int expected = 62; expected <= 75; ++expected) {
        Tick(skate);
        ASSERT_EQ(s->upsideDown, expected);
        // 2.0 along the skate's own -y: off the ground for a skate on its
        // back, into it for this upright one.
        VECTOR up = Column(skate->transform, 1);
        EXPECT_LT(Near(s->acceleration.z, -2 * up.z), 256);
    }
    Tick(skate);
    EXPECT_EQ(s->upsideDown, 0);
    Tick(skate);
    EXPECT_EQ(s->acceleration.z, 0);
    s->upsideDown = 60;  // not yet
    Tick(skate);
    EXPECT_EQ(s->upsideDown, 60);
}

TEST_F(SkateTest, BoostDoublesThrustAndJumpLifts)
{
    GameObject* skate = MakeLocalSkate();
    ShipState* s = State(skate);
    s->input.y = 64;
    Tick(skate);
    int32_t plain = s->acceleration.y;
    s->boost = 2;
    Tick(skate);
    EXPECT_LT(Near(s->acceleration.y, 2 * plain), 4);
    EXPECT_EQ(s->boost, 1);
    EXPECT_NE(ShownHints & 128, 0);
    s->boost = 0;
    s->jump = 3;
    s->input.y = 128;
    Tick(skate);
    EXPECT_EQ(s->jump, 2);
    EXPECT_LT(s->acceleration.z, -kOne) << "the jump lifts along the skate's up axis (-z)";
}

TEST_F(SkateTest, FireMakesTwoBulletsOwnedByTheSkate)
{
    GameObject* skate = MakeLocalSkate(2);
    State(skate)->velocity = {kOne, 0, 0};
    int before = WorldObjectList->count;
    ASSERT_NE(OpenDebugLog("debug.log"), nullptr);
    SendObjectMessage(skate, MSG_ACTION);
    CloseDebugLog();
    EXPECT_EQ(folder.ReadText("debug.log"), "Shot\n");
    ASSERT_EQ(WorldObjectList->count, before + 2);
    int bullets = 0;
    for (auto* o = static_cast<GameObject*>(ListFirst(WorldObjectList)); o;
         o = static_cast<GameObject*>(ListNext(WorldObjectList))) {
        if (o->kind != 32) continue;
        ++bullets;
        auto* b = static_cast<BulletState*>(o->state);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->owner, skate->id);
        // Team 2 faces +y: 25.0 along it on top of the skate's own velocity.
        EXPECT_LT(Near(b->velocity.y, 25 * kOne), 64);
        EXPECT_EQ(b->velocity.x, kOne);
        EXPECT_LT(Near(o->transform.w[7], 50 * kOne), 64) << "50.0 ahead";
        EXPECT_LT(Near(std::abs(o->transform.w[3]), 20 * kOne), 64) << "20.0 to the side";
        EXPECT_EQ(o->tickStart.x, o->transform.w[3]);
        EXPECT_EQ(o->tickStart.y, o->transform.w[7]);
    }
    EXPECT_EQ(bullets, 2);
}

TEST_F(SkateTest, ReplayRingWrapsAt800)
{
    GameObject* skate = MakeLocalSkate();
    ShipState* s = State(skate);
    s->input.y = 0;
    Tick(skate, 799);
    EXPECT_EQ(s->replay.writeIndex, 799);
    Tick(skate);
    EXPECT_EQ(s->replay.writeIndex, 0);
    Tick(skate);
    EXPECT_EQ(s->replay.writeIndex, 1);
    EXPECT_EQ(memcmp(&s->replay.entries[0], &skate->transform, sizeof(MATRIX)), 0);

    MATRIX now = skate->transform;
    s->replay.readIndex = 5;
    EXPECT_EQ(SendObjectMessage(skate, MSG_REPLAY), 0);
    EXPECT_EQ(memcmp(&skate->transform, &s->replay.entries[5], sizeof(MATRIX)), 0);
    s->replay.readIndex = 1;
    EXPECT_EQ(SendObjectMessage(skate, MSG_REPLAY), 1) << "caught up with the write index";
    s->replay.readIndex = 0;
    EXPECT_EQ(SendObjectMessage(skate, MSG_REPLAY), 0);
    EXPECT_EQ(memcmp(&skate->transform, &now, sizeof(MATRIX)), 0);
}

TEST_F(SkateTest, ShadowLiesTenAboveTheGround)
{
    GameObject* skate = MakeLocalSkate();
    SendObjectMessage(skate, MSG_PLACE);
    const MATRIX& shadow = State(skate)->shadow->instance->local;
    EXPECT_EQ(shadow.w[11], ground_ - 10 * kOne);
    EXPECT_EQ(shadow.w[3], skate->transform.w[3]);
}

TEST_F(SkateTest, GroundCheckLiftsASkateUnderTheSurface)
{
    GameObject* skate = MakeLocalSkate();
    MATRIX_set_translation(&skate->transform, 0, 0, ground_ + 5 * kOne);
    State(skate)->velocity = {};
    Tick(skate);
    EXPECT_LT(skate->transform.w[11], ground_) << "back above the ground";
}

int ChatterSpy(GameObject* object, ObjectMessage* message)
{
    if (message->type == MSG_CHATTER) object->sendSequence = message->param + 1000;
    return 0;
}

TEST_F(SkateTest, GoalChatterCheersOwnTeamAndGroansTheOther)
{
    GameObject* skate = MakeLocalSkate(1);
    ShipState mateState{}, rivalState{};
    mateState.team = 1;
    rivalState.team = 2;
    GameObject mate{}, rival{}, ball{};
    mate.kind = rival.kind = 1;
    ball.kind = 2;
    mate.state = &mateState;
    rival.state = &rivalState;
    mate.handler = rival.handler = ball.handler = ChatterSpy;
    ListAddHead(WorldObjectList, &mate);
    ListAddHead(WorldObjectList, &rival);
    ListAddHead(WorldObjectList, &ball);
    SendObjectMessage(skate, MSG_CHATTER, 0);
    EXPECT_EQ(mate.sendSequence, 1010u);
    EXPECT_EQ(rival.sendSequence, 1003u);
    EXPECT_EQ(ball.sendSequence, 0u);
    mate.sendSequence = 0;
    SendObjectMessage(skate, MSG_CHATTER, 4);
    EXPECT_EQ(mate.sendSequence, 0u) << "other events are ignored";
    for (GameObject* o : {&mate, &rival, &ball}) {
        for (ListNode* n = WorldObjectList->sentinel->next; n != WorldObjectList->sentinel; n = n->next)
            if (n->data == o) {
                ListRemoveNode(n);
                WorldObjectList->count--;
                break;
            }
    }
}

TEST_F(SkateTest, DestroyWritesThePlayerBack)
{
    GameObject* skate = MakeLocalSkate();
    std::filesystem::remove("Players/Human/pilot.ply");
    for (ListNode* n = WorldObjectList->sentinel->next; n != WorldObjectList->sentinel; n = n->next)
        if (n->data == skate) {
            ListRemoveNode(n);
            WorldObjectList->count--;
            break;
        }
    LocalShip = nullptr;
    EXPECT_EQ(DestroyObject(skate), 0);
    EXPECT_TRUE(std::filesystem::exists("Players/Human/pilot.ply"));
}

// A skate in the scene leaves it whole: its shape with the object, its
// shadow with the destroy message.
TEST_F(SkateTest, DestroyTakesTheShadowOutOfTheScene)
{
    VECTOR start = {0, 0, 0};
    int before = WorldCount();
    GameObject* skate = MakeSkate(2, SHIP_KIND_REMOTE_HUMAN, &start);
    ASSERT_NE(skate, nullptr);
    ASSERT_EQ(WorldCount(), before + 2);
    skate->flags |= OBJECT_PURGE;
    RemoveFlaggedObjects(WorldObjectList, OBJECT_PURGE, WorldLocale);
    EXPECT_EQ(WorldCount(), before);
}

int gCameraTicks = 0;
int CameraSpy(GameObject*, ObjectMessage* message)
{
    if (message->type == MSG_TICK) ++gCameraTicks;
    return 0;
}

// F3 from the cockpit: the local skate's shape and shadow join the scene and
// the camera is ticked at once; F3 again only starts the way back.
TEST_F(SkateTest, OutsideViewPutsTheLocalSkateInTheScene)
{
    GameObject* skate = MakeLocalSkate();
    ASSERT_NE(skate, nullptr);
    GameObject camera{};
    camera.messageMask = OBJECT_MESSAGE_MASK;
    camera.handler = CameraSpy;
    GameCameraObject = &camera;
    gCameraTicks = 0;
    SetViewLayout(0, 1, 0);
    OutsideViewReturn = 0;
    int before = WorldCount();
    EXPECT_EQ(KeyDown(VKEY_F3, VKEY_F3, 0, 0), 0);
    EXPECT_EQ(OutsideView, 1);
    EXPECT_EQ(WorldCount(), before + 2);
    EXPECT_EQ(gCameraTicks, 1);
    KeyDown(VKEY_F3, VKEY_F3, 0, 0);
    EXPECT_EQ(OutsideViewReturn, 1);
    EXPECT_EQ(WorldCount(), before + 2) << "the frame takes them out when the return ends";
    EXPECT_EQ(gCameraTicks, 1);
    GameCameraObject = nullptr;
    SetViewLayout(0, 1, 0);
    OutsideViewReturn = 0;
}

uint32_t gClock = 0;
uint32_t TestClock() { return gClock; }

// Hints for the local skate holding the ball, each once: holding it, then
// after 45 seconds, then after 90, and none while one is pending.
TEST_F(SkateTest, BallHoldingHintsForTheLocalSkateOnly)
{
    GameObject* skate = MakeLocalSkate();
    auto previous = MatchClock;
    MatchClock = TestClock;
    StartClock = 1000;
    BeginnerHintsOn = 1;
    State(skate)->hasBallCount = 1;
    struct Step {
        uint32_t clock;
        uint16_t shown, pending;
    } steps[] = {
        {1000, 0, 16}, {46001, 16, 32}, {46001, 16 | 32, 0}, {91001, 16 | 32, 128}, {91001, 16 | 32 | 128, 0},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.clock);
        gClock = st.clock;
        ShownHints = st.shown;
        PendingHint = 0;
        Tick(skate);
        EXPECT_EQ(PendingHint, st.pending);
    }
    PendingHint = 2;
    ShownHints = 0;
    Tick(skate);
    EXPECT_EQ(PendingHint, 2) << "one hint at a time";
    PendingHint = 0;
    LocalShip = nullptr;
    Tick(skate);
    EXPECT_EQ(PendingHint, 0);
    MatchClock = previous;
    BeginnerHintsOn = 0;
}

// A remote human's skate keeps the thrust its messages gave it and ignores
// the input record.
TEST_F(SkateTest, RemoteSkateKeepsItsNetworkThrust)
{
    VECTOR start = {0, 0, 0};
    GameObject* skate = MakeSkate(2, SHIP_KIND_REMOTE_HUMAN, &start);
    ASSERT_NE(skate, nullptr);
    ShipState* s = State(skate);
    s->input.y = 0;
    s->acceleration = {0, kOne, 0};
    Tick(skate);
    EXPECT_EQ(s->acceleration.y, kOne);
    EXPECT_GT(s->velocity.y, kOne / 2);
}

// Skates whose name begins with B hold the ground when sliding: they lose
// 5 percent of their sideways speed each tick.
TEST_F(SkateTest, BSkatesLoseSidewaysSpeed)
{
    folder.Write("Skates/bolt.skt", std::string("bolt.skt\nBolt\ntemplate ship.tpl\nshadow shad.tpl\n"
                                                 "Friction 1.0 SpinFriction 0.5\n"));
    folder.Write("Skates/arc.skt", std::string("arc.skt\nArc\ntemplate ship.tpl\nshadow shad.tpl\n"
                                                "Friction 1.0 SpinFriction 0.5\n"));
    VECTOR a = {0, 0, 0}, b = {400 * kOne, 0, 0};
    GameObject* bolt = MakeSkate(1, SHIP_KIND_REMOTE_HUMAN, &a, "pilot.ply", "bolt.skt");
    GameObject* arc = MakeSkate(1, SHIP_KIND_REMOTE_HUMAN, &b, "pilot.ply", "arc.skt");
    ASSERT_TRUE(bolt && arc);
    State(bolt)->velocity = State(arc)->velocity = {10 * kOne, 0, 0};  // sideways for a skate facing -y
    Tick(bolt);
    Tick(arc);
    EXPECT_LT(Near(State(arc)->velocity.x, 10 * kOne), 64);
    EXPECT_LT(Near(State(bolt)->velocity.x, 9 * kOne + kOne / 2), 64);
}

// A nose turned a little off the goal's centre: the turn is damped by half;
// the same situation seen from the other end of the field (every position
// and direction turned half round) gets the same correction.
TEST(SkateAim, HelpIsAlikeForBothTeams)
{
    struct Case {
        const char* name;
        int32_t x, y;        // team 2's position; team 1's is the opposite
        double now, before;  // degrees of the forward direction off +y
        bool helps;
    } cases[] = {
        {"turning across the centre", 0, 0, 1.0, 3.0, true},
        {"from the side", 60 * kOne, -400 * kOne, -0.5, -2.5, true},
        {"outside the window", 0, 0, 4.0, 6.0, false},
        {"near the goal, inside the posts", 0, 1900 * kOne, 2.5, 0.5, true},
        {"far away, beside the posts", 0, -1900 * kOne, 2.0, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto nose = [](double degrees, int sign) {
            double r = degrees * 3.14159265358979 / 180.0;
            // The nose is the back axis: minus the forward direction.
            return VECTOR{int32_t(sign * -std::sin(r) * kOne), int32_t(sign * -std::cos(r) * kOne), 0};
        };
        VECTOR p2 = {c.x, c.y, 0}, p1 = {-c.x, -c.y, 0};
        VECTOR n2 = nose(c.now, 1), b2 = nose(c.before, 1);
        VECTOR n1 = nose(c.now, -1), b1 = nose(c.before, -1);
        int32_t home = AimHelpTurn(2, &p2, &n2, &b2);
        int32_t away = AimHelpTurn(1, &p1, &n1, &b1);
        EXPECT_EQ(home, away);
        EXPECT_EQ(home != 0, c.helps) << home;
    }
}

// The help takes back half of this tick's turn, and a situation mirrored
// across the field's long axis gets the mirrored correction.
TEST(SkateAim, HelpHalvesTheTurnAndMirrorsSideToSide)
{
    struct Case {
        const char* name;
        uint16_t team;
        int32_t x, y;
        double now, before;  // degrees of the forward direction off the attack
    } cases[] = {
        {"home, centre, turning right", 2, 0, 0, 1.0, 3.0},
        {"home, off to the side", 2, 60 * kOne, -400 * kOne, -0.5, -2.5},
        {"home, close in", 2, 10 * kOne, 1800 * kOne, 2.0, 0.0},
        {"away, centre", 1, 0, 0, 1.0, 3.0},
        {"away, off to the side", 1, -60 * kOne, 400 * kOne, -0.5, -2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double attack = c.team == 2 ? 0.0 : 180.0;  // +y, or -y
        auto nose = [&](double degrees, int side) {
            double r = (attack + side * degrees) * 3.14159265358979 / 180.0;
            return VECTOR{int32_t(-std::sin(r) * kOne), int32_t(-std::cos(r) * kOne), 0};
        };
        // The goal centre seen from the skate, so the cases aim near it.
        double toGoal = std::atan2(-c.x / 65536.0, (c.team == 2 ? 1950.0 : -1950.0) - c.y / 65536.0) * 180.0 /
                        3.14159265358979;
        double offset = toGoal - attack;
        if (offset > 180) offset -= 360;
        if (offset < -180) offset += 360;
        VECTOR p = {c.x, c.y, 0}, mirrored = {-c.x, c.y, 0};
        VECTOR n = nose(offset + c.now, 1), b = nose(offset + c.before, 1);
        VECTOR nm = nose(offset + c.now, -1), bm = nose(offset + c.before, -1);
        // Headings are negated, so the correction is half of now - before,
        // as the engine's headings measure it, halved toward zero.
        int32_t turn = AimHelpTurn(c.team, &p, &n, &b);
        EXPECT_EQ(turn, WrapHeading(VectorHeading(n.x, n.y) - VectorHeading(b.x, b.y)) / 2);
        EXPECT_GT(turn * (c.now - c.before), 0.0) << turn;
        int32_t other = AimHelpTurn(c.team, &mirrored, &nm, &bm);
        EXPECT_LT(std::abs(other + turn), 16) << other;
    }
}

TEST(SkateAim, WrapHeading)
{
    const int32_t d = kOne;
    EXPECT_EQ(WrapHeading(190 * d), -170 * d);
    EXPECT_EQ(WrapHeading(-190 * d), 170 * d);
    EXPECT_EQ(WrapHeading(180 * d), 180 * d);
    EXPECT_EQ(WrapHeading(540 * d), 180 * d);
    EXPECT_EQ(WrapHeading(-5 * d), -5 * d);
}

}  // namespace
