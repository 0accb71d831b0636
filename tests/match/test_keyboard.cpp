// The in-game keyboard: energy thresholds of jump, boost and shot, the shot
// spacing by frames, Esc, the key flags, the view keys and teammate orders.
#include <gtest/gtest.h>

#include <cstdlib>

#include "match/game_object.h"
#include "match/keyboard.h"
#include "match/frame.h"
#include "match/session.h"
#include "match/ship_state.h"
#include "match/skate_links.h"

namespace {

// Calls KeyDown and KeyUp directly against a hand-built local skate, then reads back the globals
// and state they change. The fixture publishes that skate as LocalShip with state_ behind it, so
// energy, jump and boost are read straight from state_, while a shot shows up as a message counted
// by ActionSpy. The order tests add teammates built on the stack. The last two KeyDown arguments
// choose two or three a side, and the teammate's state block has to match that choice.
int gActions = 0;

// Stands in for the skate's handler. Other message types are let through uncounted, so gActions
// equals the number of shots.
int ActionSpy(GameObject*, ObjectMessage* message)
{
    if (message->type == MSG_ACTION) ++gActions;
    return 0;
}

// A teammate brain's state: the common part, its skates and ball, then state
// word, shot countdown and order flags (room for the three-a-side tail).
struct TeammateBlock {
    ShipState ship;
    GameObject* skates[6];
    uint16_t state;
    uint16_t shotCountdown;
    uint32_t orderFlags;
};
// The two-a-side block has four object pointers where the other has six, so state, shotCountdown
// and orderFlags lie two pointers earlier. GameObject::state accepts either block, so the compiler
// does not catch a block paired with the wrong game-size argument.
struct PairBlock {
    ShipState ship;
    GameObject* skates[4];
    uint16_t state;
    uint16_t shotCountdown;
    uint32_t orderFlags;
};

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gActions = 0;
        // The key flags are globals that outlive a test; the Esc test, for one, ends with two of
        // them set.
        ClearKeyFlags();
        local_ = {};
        state_ = {};
        local_.kind = 1;
        local_.handler = ActionSpy;
        local_.messageMask = OBJECT_MESSAGE_MASK;
        local_.state = &state_;
        MATRIX_identity(&local_.transform);
        state_.team = 1;
        LocalShip = &local_;
        GameState = 0;
        // Far beyond the 8-frame shot spacing, so a first shot can only be refused for lack of
        // energy.
        FrameCount = 100;
        Teammate1 = Teammate2 = Opponent1 = Opponent2 = Opponent3 = nullptr;
    }
    // The teammates, opponents and ball live on the stack of a test body that has already
    // returned, so these globals must not keep pointing at them.
    void TearDown() override
    {
        LocalShip = nullptr;
        Teammate1 = Teammate2 = Opponent1 = Opponent2 = Opponent3 = nullptr;
        TheBall = nullptr;
    }
    // Takes whole units and stores 16.16 fixed point: 1500 becomes 98304000. Whole values must
    // stay within about 32767 either way to fit.
    static void Place(GameObject* o, int32_t x, int32_t y)
    {
        MATRIX_identity(&o->transform);
        MATRIX_set_translation(&o->transform, x * 65536, y * 65536, 0);
    }
    GameObject local_;
    ShipState state_;
};

struct EnergyCase {
    const char* name;
    uint32_t key;
    int32_t energy;
    uint16_t boostBefore;
    int32_t energyAfter;
    uint16_t jump, boost;
};

TEST_F(KeyboardTest, JumpAndBoostSpendEnergyAboveTheirCost)
{
    // The comparison is strict: 7200 buys no jump, 7201 buys one and leaves 1. Boost also needs
    // less than 60 left on its counter: at 59 it costs 3600 (5000 to 1400) and the counter is set
    // to 120, not raised to 179; at 60 nothing is spent.
    const EnergyCase cases[] = {
        {"jump at its cost", VKEY_TAB, 7200, 0, 7200, 0, 0},
        {"jump", VKEY_TAB, 7201, 0, 1, 10, 0},
        {"boost at its cost", VKEY_CONTROL, 3600, 0, 3600, 0, 0},
        {"boost", VKEY_CONTROL, 3601, 0, 1, 0, 120},
        {"boost topped up under 60", VKEY_CONTROL, 5000, 59, 1400, 0, 120},
        {"boost still running", VKEY_CONTROL, 5000, 60, 5000, 0, 60},
    };
    for (const EnergyCase& c : cases) {
        SCOPED_TRACE(c.name);
        state_.energy = c.energy;
        state_.boost = c.boostBefore;
        state_.jump = 0;
        EXPECT_EQ(KeyDown(c.key, c.key, 0, 0), 0);
        EXPECT_EQ(state_.energy, c.energyAfter);
        EXPECT_EQ(state_.jump, c.jump);
        EXPECT_EQ(state_.boost, c.boost);
    }
}

TEST_F(KeyboardTest, SpaceFiresAboveItsCostAndEightFramesApart)
{
    state_.energy = 1800;
    KeyDown(VKEY_SPACE, VKEY_SPACE, 0, 0);
    EXPECT_EQ(gActions, 0);
    // A refused shot must leave the frame counter alone, or pressing without energy would delay
    // the next real shot.
    EXPECT_EQ(FrameCount, 100);
    state_.energy = 1801;
    KeyDown(VKEY_SPACE, VKEY_SPACE, 0, 0);
    EXPECT_EQ(gActions, 1);
    EXPECT_EQ(state_.energy, 1);
    // Firing restarts the counter, which is what the spacing is measured from.
    EXPECT_EQ(FrameCount, 0);

    state_.energy = 10000;
    // Nothing advances FrameCount here, so the test sets it by hand. All nine values from 0 to 8
    // are refused although there is plenty of energy.
    for (uint16_t frames = 0; frames <= 8; ++frames) {
        FrameCount = frames;
        KeyDown(VKEY_SPACE, VKEY_SPACE, 0, 0);
    }
    EXPECT_EQ(gActions, 1) << "within 8 frames of the last shot";
    FrameCount = 9;
    KeyDown(VKEY_SPACE, VKEY_SPACE, 0, 0);
    EXPECT_EQ(gActions, 2);
    // One charge of 1800 shows that the nine refused presses cost nothing.
    EXPECT_EQ(state_.energy, 10000 - 1800);
}

TEST_F(KeyboardTest, EscRequestsThePauseAndKeepsTheFlags)
{
    KeyDown(VKEY_UP, VKEY_UP, 0, 0);
    KeyDown(VKEY_SHIFT, VKEY_SHIFT, 0, 0);
    // Esc is the key that returns 1; the flag, energy and order keys checked here return 0.
    EXPECT_EQ(KeyDown(VKEY_ESCAPE, VKEY_ESCAPE, 0, 0), 1);
    EXPECT_EQ(GameState, 1);
    EXPECT_EQ(KeyForward, 1);
    EXPECT_EQ(KeySlide, 1);
}

TEST_F(KeyboardTest, KeysSetAndClearTheirFlags)
{
    struct Case {
        uint32_t key;
        uint16_t* flag;
    } cases[] = {
        {VKEY_SHIFT, &KeySlide},        {VKEY_CONTROL, &KeyBoost},    {VKEY_ALT, &KeyField},
        {VKEY_FIELD_ALTERNATE, &KeyField}, {VKEY_PAGE_UP, &KeySlideRight}, {VKEY_HOME, &KeySlideLeft},
        {VKEY_LEFT, &KeyTurnLeft},      {VKEY_UP, &KeyForward},       {VKEY_RIGHT, &KeyTurnRight},
        {VKEY_DOWN, &KeyReverse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Start each row from zero, so that a flag found at 1 was set by this key. Two keys share
        // KeyField.
        ClearKeyFlags();
        EXPECT_EQ(KeyDown(c.key, c.key, 0, 0), 0);
        EXPECT_EQ(*c.flag, 1);
        EXPECT_EQ(KeyUp(c.key), 0);
        EXPECT_EQ(*c.flag, 0);
    }
    // Keys without a flag change nothing on release.
    KeyDown(VKEY_UP, VKEY_UP, 0, 0);
    KeyUp(VKEY_TAB);
    KeyUp('Q');
    EXPECT_EQ(KeyForward, 1);
    // With no local skate the energy keys do nothing.
    LocalShip = nullptr;
    EXPECT_EQ(KeyDown(VKEY_SPACE, VKEY_SPACE, 0, 0), 0);
    EXPECT_EQ(KeyDown(VKEY_TAB, VKEY_TAB, 0, 0), 0);
    EXPECT_EQ(gActions, 0);
}

TEST_F(KeyboardTest, ViewKeysSwitchTheLayout)
{
    SetViewLayout(0, 1, 0);
    KeyDown(VKEY_F1, VKEY_F1, 0, 0);
    EXPECT_EQ(ViewMode, 1);
    KeyDown(VKEY_F1, VKEY_F1, 0, 0);
    EXPECT_EQ(ViewMode, 0);
    KeyDown(VKEY_F2, VKEY_F2, 0, 0);
    EXPECT_EQ(HudOn, 0);
    OutsideViewReturn = 0;
    KeyDown(VKEY_F3, VKEY_F3, 0, 0);
    EXPECT_EQ(OutsideView, 1);
    EXPECT_EQ(OutsideViewReturn, 0);
    KeyDown(VKEY_F3, VKEY_F3, 0, 0);
    // The second F3 only raises the return request; OutsideView is not expected to change within
    // KeyDown itself.
    EXPECT_EQ(OutsideViewReturn, 1) << "the frame finishes the return";
    // The fixture does not reset the view globals, so the test puts them back itself.
    SetViewLayout(0, 1, 0);
    OutsideViewReturn = 0;
}

TEST_F(KeyboardTest, OrdersNeedAGameSizeFlag)
{
    PairBlock mate{};
    GameObject mateObject{};
    mateObject.state = &mate;
    Teammate1 = &mateObject;
    // Both game-size arguments are 0, so 'D' must not reach the teammate, though one is present.
    EXPECT_EQ(KeyDown('D', 'D', 0, 0), 0);
    EXPECT_EQ(mate.state, 0);
    EXPECT_EQ(GiveTeammateOrder('D', 0, 0), 0);
}

TEST_F(KeyboardTest, TwoASideOrdersTable)
{
    // The flags columns show which bits an order sets and clears. 'D' turns 0x2 into 0x82, keeping
    // the old bit; 'C' turns 0x70E into 0x180, dropping 0x60E; 'S' turns 0x182 into 0x102,
    // clearing 0x80 alone. 'F' and 'V' act only when the teammate holds the ball.
    struct Case {
        uint32_t key;
        uint32_t flagsBefore;
        uint16_t holds;
        uint16_t state;
        uint32_t flags;
    } cases[] = {
        {'A', 0, 0, 11, 0x80},
        {'C', 0x70E, 0, 8, 0x180},
        {'D', 0x2, 0, 6, 0x82},
        {'E', 0x600, 0, 15, 0x180},
        {'F', 0, 0, 99, 0},
        {'F', 0, 1, 12, 0},
        {'Q', 0, 0, 15, 0x480},
        {'S', 0x182, 0, 99, 0x102},
        {'V', 0, 0, 99, 0},
        {'V', 0, 1, 10, 0},
        {'W', 0, 0, 15, 0x280},
        {'X', 0, 0, 8, 0x82},
        {'Z', 0, 0, 8, 0x480},
        {'B', 0x1, 0, 99, 0x1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(char(c.key));
        PairBlock mate{};
        // No order produces state 99, so finding it afterwards means the state was left untouched.
        mate.state = 99;
        mate.orderFlags = c.flagsBefore;
        mate.ship.hasBallCount = c.holds;
        GameObject mateObject{};
        mateObject.state = &mate;
        Teammate1 = &mateObject;
        KeyDown(c.key, c.key, 1, 0);
        EXPECT_EQ(mate.state, c.state);
        EXPECT_EQ(mate.orderFlags, c.flags);
    }
}

// With three a side the order goes to the teammate nearer its target; the
// screen order picks the opponent nearest the local skate.
TEST_F(KeyboardTest, ThreeASideOrdersGoToTheNearerTeammate)
{
    TeammateBlock one{}, two{};
    GameObject m1{}, m2{}, o1{}, o2{}, o3{}, ball{};
    m1.state = &one;
    m2.state = &two;
    Teammate1 = &m1;
    Teammate2 = &m2;
    Opponent1 = &o1;
    Opponent2 = &o2;
    Opponent3 = &o3;
    TheBall = &ball;
    // Team 1 attacks y = -1950: its own goal is at +1950.
    Place(&local_, 0, 0);
    Place(&m1, 0, 1500);   // near the own goal
    Place(&m2, 0, -1200);  // near the attacked goal
    Place(&o1, 500, 500);
    Place(&o2, 100, 100);  // nearest the local skate
    Place(&o3, -800, 0);
    Place(&ball, 0, -1000);

    // The own goal at +1950 is 450 from teammate one and 3150 from teammate two.
    KeyDown('C', 'C', 0, 1);
    EXPECT_EQ(one.state, 8);
    EXPECT_EQ(one.orderFlags, 0x180u);
    EXPECT_EQ(two.state, 0);
    KeyDown('D', 'D', 0, 1);
    EXPECT_EQ(two.state, 6) << "the one nearer the ball";
    KeyDown('W', 'W', 0, 1);
    EXPECT_EQ(two.state, 15);
    EXPECT_EQ(two.orderFlags, 0x280u);
    // From the local skate the opponents are about 707, 141 and 800 away, so the second is picked.
    // Teammate two is about 1304 from it and teammate one about 1404.
    KeyDown('A', 'A', 0, 1);
    EXPECT_EQ(two.state, 24) << "opponent B, and teammate two is nearer it";
    EXPECT_EQ(one.state, 8);
    two.ship.hasBallCount = 3;
    KeyDown('F', 'F', 0, 1);
    EXPECT_EQ(two.state, 12);
    // This order reaches both teammates; one still carried 0x180 from 'C'.
    KeyDown('S', 'S', 0, 1);
    EXPECT_EQ(one.orderFlags & 0x80, 0u);
    EXPECT_EQ(two.orderFlags & 0x80, 0u);

    // Equal distances: the second teammate takes it.
    Place(&m1, 100, 0);
    Place(&m2, -100, 0);
    // Clear the earlier orders, so that a nonzero state shows who took the new one.
    one.state = two.state = 0;
    Place(&ball, 0, 0);
    KeyDown('D', 'D', 0, 1);
    EXPECT_EQ(two.state, 6);
    EXPECT_EQ(one.state, 0);
    // Opponents at equal distance: C before B before A.
    Place(&o1, 50, 0);
    Place(&o2, -50, 0);
    Place(&o3, 0, 50);
    KeyDown('A', 'A', 0, 1);
    // State 25 stands for the third opponent, as 24 did for the second. Both teammates are equally
    // far from it, and the check accepts either.
    EXPECT_TRUE(one.state == 25 || two.state == 25);
}

}  // namespace
