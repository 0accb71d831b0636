// Playing a period: the steering tables, the period-over choice, the
// last-period rule, the end chatter and the handshake deadlines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "match/game_edges.h"
#include "match/game_object.h"
#include "match/session.h"
#include "shell/game_messages.h"
#include "match/period_rules.h"
#include "match/ship_state.h"

namespace {

// Replaces ScreenSize for one scope: the constructor swaps the pointer and the destructor puts
// back what it found. Two may nest, because each saves the pointer in force before it and scopes
// unwind in reverse. The size is shared by all instances and is not restored.
struct ScreenScript {
    static int32_t width, height;
    void (*saved)(int32_t*, int32_t*);
    ScreenScript(int32_t w, int32_t h) : saved(ScreenSize)
    {
        width = w;
        height = h;
        // Only a lambda without captures converts to a plain function pointer, which is why the
        // size lives in static members.
        ScreenSize = [](int32_t* x, int32_t* y) {
            *x = width;
            *y = height;
        };
    }
    ~ScreenScript()
    {
        ScreenSize = saved;
        // Tables built for the scripted size must not outlive it; lookups then fall back to 128.
        FreeSteeringTables();
    }
};
int32_t ScreenScript::width = 0;
int32_t ScreenScript::height = 0;

struct AxisCase {
    int32_t size;
    std::vector<std::pair<int32_t, uint16_t>> entries;  // index, value
};

// Both ramps scale by 128 / s and round down: for size 200, entry 79 is 79 * 128 / 80 = 126, and
// entry 199 is 128 + 79 * 128 / 80 = 254.
TEST(SteeringTables, AxesBySize)
{
    const AxisCase cases[] = {
        // h 160, z 32, s 128: a ramp to 127, the rest zone 128..191, a ramp to 255.
        {320, {{0, 0}, {64, 64}, {127, 127}, {128, 128}, {191, 128}, {192, 128}, {256, 192}, {319, 255}}},
        // h 100, z 20, s 80.
        {200, {{0, 0}, {40, 64}, {79, 126}, {80, 128}, {119, 128}, {120, 128}, {160, 192}, {199, 254}}},
        // h 320, z 64, s 256.
        {640, {{0, 0}, {255, 127}, {256, 128}, {383, 128}, {384, 128}, {639, 255}}},
        // h 100, z 20, s 80: the last entry would be 256 and is clamped.
        {201, {{0, 0}, {119, 128}, {199, 254}, {200, 255}}},
        {1, {{0, 128}}},
    };
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(c.size);
        // An entry the builder leaves unwritten keeps 0xFFFF and fails the limit of 255 below.
        std::vector<uint16_t> table(c.size, 0xFFFF);
        BuildSteeringAxis(table.data(), c.size);
        for (auto [i, v] : c.entries) EXPECT_EQ(table[i], v) << i;
        for (uint16_t v : table) EXPECT_LE(v, 255);
    }
}

TEST(SteeringTables, LookupClampsAndRebuildsForTheScreenInForce)
{
    // Without tables both lookups answer 128, the rest value, whatever the index.
    FreeSteeringTables();
    EXPECT_EQ(SteeringX(10), 128);
    EXPECT_EQ(SteeringY(-3), 128);
    {
        ScreenScript desktop(640, 480);
        BuildSteeringTables();
        EXPECT_EQ(SteeringTableWidth, 640);
        EXPECT_EQ(SteeringX(639), 255);
        // The 320x200 mode: the right edge reaches full steer again.
        ScreenScript mode(320, 200);
        BuildSteeringTables();
        EXPECT_EQ(SteeringTableWidth, 320);
        EXPECT_EQ(SteeringTableHeight, 200);
        // A table kept from the width of 640 would give 128 here, as 319 lies in its rest zone
        // 256..383.
        EXPECT_EQ(SteeringX(319), 255);
        EXPECT_EQ(SteeringX(5000), 255);
        EXPECT_EQ(SteeringX(-1), 0);
        EXPECT_EQ(SteeringY(199), 254);
        EXPECT_EQ(SteeringY(150), 128 + (150 - 120) * 128 / 80);
    }
    {
        ScreenScript tiny(1, 0);
        // Width 1 makes a single entry of 128, and height 0 leaves nothing to look up, so that
        // answer is 128 as well.
        BuildSteeringTables();
        EXPECT_EQ(SteeringX(0), 128);
        EXPECT_EQ(SteeringX(9), 128);
        EXPECT_EQ(SteeringY(0), 128);
    }
}

// A skate of a team, enough for the team lookups.
struct TeamSkate {
    GameObject object;
    ShipState* state;
    std::vector<uint32_t> chatter;
    static int Handler(GameObject* object, ObjectMessage* message)
    {
        TeamSkate* self = reinterpret_cast<TeamSkate*>(object);
        if (message->type == MSG_CHATTER) self->chatter.push_back(message->param);
        return 0;
    }
    explicit TeamSkate(uint16_t team)
    {
        memset(&object, 0, sizeof object);
        object.kind = KIND_SHIP;
        object.messageMask = OBJECT_MESSAGE_MASK;
        object.handler = Handler;
        state = static_cast<ShipState*>(calloc(1, sizeof(ShipState)));
        state->team = team;
        object.state = state;
    }
    ~TeamSkate() { free(state); }
};
// Handler gets a GameObject pointer and casts it back to the skate, which needs object at offset
// 0.
static_assert(offsetof(TeamSkate, object) == 0, "the object opens the skate");

struct PictureCase {
    uint32_t clockType;
    uint16_t periods;
    uint16_t home, away;
    uint16_t localTeam;
    const char* picture;  // null: none
    bool last;
};

// The standard clock counts periods from 0; a tie after counter 1 or later means overtime and one
// more period. The three-part clock ends after counter 2 even on a tie, the unsegmented one after
// counter 0. Won and lost are seen from the local skate's team: at 2-1 team 2 sees won and team 1
// sees lost. An unknown type such as 9 has no picture and does not count as last.
TEST(PeriodOver, PictureAndLastPeriodByScheme)
{
    const PictureCase cases[] = {
        {CLOCK_UNSEGMENTED, 0, 1, 1, 2, ".\\Masks\\tie.msk", true},
        {CLOCK_UNSEGMENTED, 0, 2, 1, 2, ".\\Masks\\won.msk", true},
        {CLOCK_UNSEGMENTED, 0, 2, 1, 1, ".\\Masks\\lost.msk", true},
        {CLOCK_STANDARD, 0, 3, 0, 2, ".\\Masks\\halftime.msk", false},
        {CLOCK_STANDARD, 1, 2, 2, 2, ".\\Masks\\overtime.msk", false},
        {CLOCK_STANDARD, 1, 0, 1, 1, ".\\Masks\\won.msk", true},
        {CLOCK_STANDARD, 3, 1, 0, 1, ".\\Masks\\lost.msk", true},
        {CLOCK_STANDARD, 4, 2, 2, 1, ".\\Masks\\overtime.msk", false},
        {CLOCK_TRISEGMENTED, 0, 0, 0, 2, ".\\Masks\\halftime.msk", false},
        {CLOCK_TRISEGMENTED, 1, 5, 0, 2, ".\\Masks\\halftime.msk", false},
        {CLOCK_TRISEGMENTED, 2, 1, 1, 2, ".\\Masks\\tie.msk", true},
        {CLOCK_TRISEGMENTED, 2, 1, 2, 1, ".\\Masks\\won.msk", true},
        {9, 0, 1, 0, 2, nullptr, false},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clockType << "/" << c.periods << " " << c.home << "-" << c.away);
        TeamSkate local(c.localTeam);
        LocalShip = &local.object;
        TeamScore[TeamIndex(2)] = c.home;
        TeamScore[TeamIndex(1)] = c.away;
        const char* picture = PeriodOverPicture(c.clockType, c.periods);
        if (c.picture)
            EXPECT_STREQ(picture, c.picture);
        else
            EXPECT_EQ(picture, nullptr);
        EXPECT_EQ(IsLastPeriod(c.clockType, c.periods, c.home == c.away), c.last);
    }
    // The skate it pointed to went away with the last pass of the loop.
    LocalShip = nullptr;
    TeamScore[0] = TeamScore[1] = 0;
}

// The winners' first skate in list order gets 8 and the losers' gets 9; a tie sends nothing.
TEST(PeriodOver, EndChatterGoesToTheFirstSkateOfEachTeam)
{
    const struct {
        uint16_t home, away;
        std::vector<uint32_t> firstHome, secondHome, firstAway;
    } cases[] = {
        {2, 1, {8}, {}, {9}},
        {0, 4, {9}, {}, {8}},
        {3, 3, {}, {}, {}},
    };
    for (const auto& c : cases) {
        WorldObjectList = CreateList();
        // The ball heads the list with neither handler nor state, so the search for a team's first
        // skate has to pass it over.
        GameObject ball;
        memset(&ball, 0, sizeof ball);
        ball.kind = KIND_BALL;
        TeamSkate away1(1), home1(2), home2(2);
        ListAddTail(WorldObjectList, &ball);
        ListAddTail(WorldObjectList, &away1.object);
        ListAddTail(WorldObjectList, &home1.object);
        ListAddTail(WorldObjectList, &home2.object);
        TeamScore[TeamIndex(2)] = c.home;
        TeamScore[TeamIndex(1)] = c.away;
        EndGameAICommand();
        EXPECT_EQ(home1.chatter, c.firstHome);
        EXPECT_EQ(home2.chatter, c.secondHome);
        EXPECT_EQ(away1.chatter, c.firstAway);
        ListDestroy(WorldObjectList);
        WorldObjectList = nullptr;
    }
    TeamScore[0] = TeamScore[1] = 0;
}

// The limit is 21000 ms plus 16000 for each whole second of delay, with the seconds held to 0..60:
// 1.5 s counts as 1 and gives 37000, and the largest delay gives 21000 + 60 * 16000 = 981000.
TEST(PeriodHandshake, DeadlineFromTheNetworkDelayClamped)
{
    const struct {
        int32_t delay;  // seconds in 16.16
        uint32_t seconds, limit;
    } cases[] = {
        {0, 0, 21000},
        {0x18000, 1, 37000},     // 1.5 s: whole seconds toward zero
        {-0x30000, 0, 21000},    // a negative delay counts as none
        {60 << 16, 60, 981000},
        {0x7FFFFFFF, 60, 981000},
    };
    const int32_t saved = NetworkDelay;
    for (const auto& c : cases) {
        NetworkDelay = c.delay;
        EXPECT_EQ(HandshakeDelaySeconds(), c.seconds) << c.delay;
        EXPECT_EQ(HandshakeLimitMs(), c.limit) << c.delay;
    }
    NetworkDelay = saved;
}

}  // namespace
