// The in-game messages on a small world (a local skate, a remote skate and
// the ball, made by their own handlers): one table over HandleGameMessage,
// states sent by one copy and applied to another, the clock message, the
// ball changing hands, bullets advanced to the sender's present and two
// periods in a row on a client. What goes out is recorded at the transport
// seam; datagrams come in as the transport hands them over.
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "match/ball.h"
#include "match/bullet.h"
#include "match/collide.h"
#include "match/frame.h"
#include "shell/game_messages.h"
#include "shell/game_messages.h"
#include "shell/net_delay.h"
#include "shell/net_message.h"
#include "shell/net_roster.h"
#include "shell/program_links.h"
#include "tests/match/skate_fixture.h"

namespace {

// Drives the in-game message code through its entry points: messages are built with the real
// builders, handed to HandleGameMessage as if they came from the peer, and judged by what they do
// to the objects and globals. The fixture replaces the send function and the clock, so outgoing
// messages land in a list and time stands still. PeriodicServer is stepped by hand to test what is
// sent and on which tick. Since roster, scores, ball and counters are globals, SetUp sets them and
// TearDown undoes them around each test.
const uint32_t PEER = 0x0200000A;  // the remote player's machine, player 1

struct Sent {
    std::vector<uint8_t> bytes;
    uint32_t mode;
};
// Global because the send hook is a plain function pointer and has no fixture to write to; SetUp
// empties it.
std::vector<Sent> sent;
int RecordSend(uint8_t* message, uint32_t length, uint32_t mode)
{
    // Copies the bytes, since the sender's buffer need not outlive the call, and reports success.
    sent.push_back({std::vector<uint8_t>(message, message + length), mode});
    return 1;
}
uint32_t now = 100000;
// Converts to 16.16 fixed point, rounding to the nearest step: 1.25 becomes 81920. Fd goes back
// the other way.
int32_t Fx(double v) { return int32_t(std::lround(v * 65536.0)); }
double Fd(int32_t v) { return v / 65536.0; }
uint32_t Clock() { return now; }

class GameMessages : public SkateFixture {
public:
    void SetUp() override
    {
        SkateFixture::SetUp();
        ASSERT_EQ(InitCollisions(), 1);
        sent.clear();
        // The old hooks are kept so that TearDown can put them back for later tests.
        savedSend = SendGameMessage;
        SendGameMessage = RecordSend;
        savedClock = MatchClock;
        MatchClock = Clock;
        NetworkGame = 1;
        UdpSocket = 5;  // the UDP transport: duplicate tables in use
        ASSERT_EQ(StartResendList(), 1);
        InitNetPlayers();
        // Slot 0 is this machine and slot 1 the peer. Object ids follow the player numbers in
        // thousands: 5 and 7 belong to player 0, 1005 to player 1, and a test below uses 3013 for
        // a player who is not in the roster.
        NetPlayers[0].kind = NET_SLOT_LOCAL;
        NetPlayers[0].playerNumber = 0;
        NetPlayers[1].kind = NET_SLOT_REMOTE;
        NetPlayers[1].playerNumber = 1;
        NetPlayers[1].peer = PeerAddress(PEER);
        NetPlayerCount = 2;
        LocalPlayerNumber = 0;
        IsHost = 0;
        InitServer();
        StartCount = EndCount = 0;
        // Without a delay nothing is advanced on arrival; the bullet test sets its own.
        SetNetworkDelay(0);
        // The remote skate starts at x 100, the value later tests expect while its states are
        // dropped.
        VECTOR a = {0, 0, 0}, b = {100 * kOne, 0, 0};
        local = MakeSkate(1, SHIP_KIND_LOCAL_HUMAN, &a);
        remote = MakeSkate(2, SHIP_KIND_REMOTE_HUMAN, &b);
        ball = CreateObject(BallHandler);
        ASSERT_TRUE(local && remote && ball);
        local->id = 5;
        remote->id = 1005;
        // Marks the copy as driven by the peer. The ball keeps its local state until a test
        // changes it.
        remote->remote = 1;
        ball->id = 7;
        LocalShip = local;
        TheBall = ball;
        for (int t = 0; t < 2; ++t) TeamScore[t] = TeamScored[t] = GoalState[t] = 0;
        // Automatic numbers start well above the fixed ones that tests pass in, 40 to 71, so the
        // duplicate filter cannot confuse the two.
        seq = 300;
    }
    void TearDown() override
    {
        // These point into the world that the base TearDown takes down, so they are cleared first.
        TheBall = nullptr;
        LocalShip = nullptr;
        FreeResendList();
        UdpSocket = UDP_SOCKET_CLOSED;
        NetworkGame = 0;
        IsHost = 0;
        InitNetPlayers();
        SendGameMessage = savedSend;
        MatchClock = savedClock;
        FreeCollisions();
        SkateFixture::TearDown();
    }
    // Stamps a reliable number (each message its own unless asked).
    void Deliver(std::vector<uint8_t> m, int number = -1)
    {
        // Periodic states, ball control, joystick, shot and bonus messages carry no reliable
        // number, and writing one would overwrite their contents. Short messages and unknown types
        // are passed on untouched too. The message is taken by value, so a test can deliver the
        // same vector again under the same or another number.
        if (m.size() >= 3 && NetMessageLength(m[0]) != 0 && m[0] != NET_PERIODIC_SHIP && m[0] != NET_PERIODIC_BALL &&
            m[0] != NET_BALL_CONTROL && m[0] != NET_JOYSTICK && m[0] != NET_SHOT && m[0] != NET_PERIODIC_BONUS &&
            m[0] != NET_PERIODIC)
            StampNetMessageSeq(m.data(), uint16_t(number < 0 ? seq++ : number));
        HandleGameMessage(m.data(), uint32_t(m.size()), PEER);
    }
    template <typename F>
    std::vector<uint8_t> Build(F build)
    {
        // Room for the largest message; the builder returns how much it used and just that part is
        // kept.
        uint8_t b[NET_MESSAGE_LARGEST];
        uint32_t n = build(b);
        return std::vector<uint8_t>(b, b + n);
    }
    // Builds a skate state with the pose of one object and the id of another, so a test can place
    // the source where it likes and see whether the pose arrives at the target. The velocity is
    // fixed at 3, -2 and 0.5 for the checks to recognise.
    std::vector<uint8_t> StateOf(GameObject* of, uint16_t id, uint8_t sequence, uint8_t flags = 0)
    {
        PeriodicMotion m = {};
        m.objectSequence = sequence;
        m.objectId = id;
        m.transform = of->transform;
        MATRIX_identity(&m.spin);
        m.velocity = {3 * kOne, -2 * kOne, kOne / 2};
        m.hasBallCount = flags & SHIP_FLAG_HAS_BALL;
        // Grab wins over shot if both flags are given; with neither the field is 0.
        m.ballField = flags & SHIP_FLAG_GRAB ? -1 : flags & SHIP_FLAG_SHOT ? 1 : 0;
        return Build([&](uint8_t* b) { return BuildPeriodicShipMessage(m, b); });
    }
    uint32_t SentOfType(uint8_t type)
    {
        uint32_t n = 0;
        // The first byte of a message is its type.
        for (const Sent& s : sent) n += s.bytes[0] == type;
        return n;
    }
    uint32_t Count(uint32_t kind)
    {
        uint32_t n = 0;
        for (auto* o = static_cast<GameObject*>(ListFirst(WorldObjectList)); o;
             o = static_cast<GameObject*>(ListNext(WorldObjectList)))
            n += o->kind == kind;
        return n;
    }
    static ShipState* S(GameObject* o) { return static_cast<ShipState*>(o->state); }

    GameObject* local = nullptr;
    GameObject* remote = nullptr;
    GameObject* ball = nullptr;
    uint16_t seq = 0;
    int (*savedSend)(uint8_t*, uint32_t, uint32_t) = nullptr;
    uint32_t (*savedClock)() = nullptr;
};

// The cases run in order on one world and lean on each other: a position, input or counter left by
// one is often what the next must find unchanged. Moving or removing a case can therefore break
// those after it.
TEST_F(GameMessages, Table)
{
    struct Case {
        const char* what;
        std::function<void(GameMessages*)> step;
        std::function<bool(GameMessages*)> check;
    } cases[] = {
        {"a remote skate's state is applied",
         [](GameMessages* t) {
             MATRIX_set_translation(&t->local->transform, 40 * kOne, -30 * kOne, 5 * kOne);
             t->Deliver(t->StateOf(t->local, 1005, 1, SHIP_FLAG_HAS_BALL | SHIP_FLAG_GRAB));
         },
         [](GameMessages* t) {
             // Words 3 and 7 of the transform are the x and y position. The has-ball flag arrives
             // as a count of 10, not as the value that was sent.
             return t->remote->transform.w[3] == 40 * kOne && t->remote->transform.w[7] == -30 * kOne &&
                    S(t->remote)->velocity.x == 3 * kOne && S(t->remote)->hasBallCount == 10 &&
                    S(t->remote)->ballField == -1;
         }},
        {"an older state of it is not",
         [](GameMessages* t) {
             // The source moves to x 0 while the sequence goes back from 1 to 0, so a remote skate
             // still at 40 shows that the state was dropped.
             MATRIX_set_translation(&t->local->transform, 0, 0, 0);
             t->Deliver(t->StateOf(t->local, 1005, 0));
         },
         [](GameMessages* t) { return t->remote->transform.w[3] == 40 * kOne; }},
        {"the next one is, with the shot flag",
         [](GameMessages* t) { t->Deliver(t->StateOf(t->local, 1005, 2, SHIP_FLAG_SHOT)); },
         [](GameMessages* t) { return t->remote->transform.w[3] == 0 && S(t->remote)->ballField == 1; }},
        {"a state for the local skate changes nothing",
         [](GameMessages* t) {
             // Puts the source at x 9, so a state wrongly applied to the local skate, or to the
             // ball in a later case, would be visible.
             MATRIX_set_translation(&t->remote->transform, 9 * kOne, 0, 0);
             t->Deliver(t->StateOf(t->remote, 5, 1));
         },
         [](GameMessages* t) { return t->local->transform.w[3] == 0; }},
        {"a state for an object nobody made",
         [](GameMessages* t) { t->Deliver(t->StateOf(t->remote, 1999, 1)); },
         [](GameMessages*) { return true; }},
        {"a skate state naming the ball changes nothing",
         [](GameMessages* t) { t->Deliver(t->StateOf(t->remote, 7, 1)); },
         [](GameMessages* t) { return t->ball->transform.w[3] != 9 * kOne; }},
        {"a ball state while the ball is local is ignored",
         [](GameMessages* t) {
             PeriodicMotion m = {};
             m.objectId = 7;
             m.objectSequence = 1;
             MATRIX_identity(&m.transform);
             MATRIX_identity(&m.spin);
             m.transform.w[3] = 77 * kOne;
             t->Deliver(t->Build([&](uint8_t* b) { return BuildPeriodicBallMessage(m, b); }));
         },
         [](GameMessages* t) { return t->ball->transform.w[3] != 77 * kOne; }},
        {"and applied while it is remote",
         [](GameMessages* t) {
             // The message differs from the one before in sequence and velocity, but it is this
             // flag that lets the ball follow the peer.
             t->ball->remote = 1;
             PeriodicMotion m = {};
             m.objectId = 7;
             m.objectSequence = 2;
             MATRIX_identity(&m.transform);
             MATRIX_identity(&m.spin);
             m.transform.w[3] = 77 * kOne;
             m.velocity = {kOne, 0, 0};
             t->Deliver(t->Build([&](uint8_t* b) { return BuildPeriodicBallMessage(m, b); }));
         },
         [](GameMessages* t) {
             return t->ball->transform.w[3] == 77 * kOne &&
                    static_cast<BallState*>(t->ball->state)->velocity.x == kOne;
         }},
        {"a joystick message reaches the remote skate",
         [](GameMessages* t) { t->Deliver(t->Build([](uint8_t* b) { return BuildJoystickMessage(1005, 10, 200, 3, b); })); },
         [](GameMessages* t) {
             return S(t->remote)->input.x == 10 && S(t->remote)->input.y == 200 && S(t->remote)->input.buttons == 3;
         }},
        {"a joystick message naming the ball changes nothing",
         [](GameMessages* t) { t->Deliver(t->Build([](uint8_t* b) { return BuildJoystickMessage(7, 1, 1, 1, b); })); },
         [](GameMessages* t) { return S(t->remote)->input.x == 10; }},
        {"a shot message: the shot field",
         [](GameMessages* t) { t->Deliver(t->Build([](uint8_t* b) { return BuildShotMessage(1005, 1, b); })); },
         [](GameMessages* t) { return S(t->remote)->ballField == 1 && S(t->remote)->remoteField == 1; }},
        {"a shot message: grab",
         [](GameMessages* t) { t->Deliver(t->Build([](uint8_t* b) { return BuildShotMessage(1005, -1, b); })); },
         [](GameMessages* t) { return S(t->remote)->ballField == -1 && S(t->remote)->remoteField == -1; }},
        {"the clock message sets the seconds",
         [](GameMessages* t) { t->Deliver(t->Build([](uint8_t* b) { return BuildWordMessage(NET_CURRENT_TIME, 93, b); })); },
         [](GameMessages*) { return SecondsLeft == 93; }},
        {"an end message ends the period, acknowledged",
         [](GameMessages* t) {
             sent.clear();
             // The period has to be running for the change to a break to show. Number 40 is fixed
             // so that the next case can repeat it as a resend.
             GameState = GAME_RUNNING;
             t->Deliver(t->Build([](uint8_t* b) { return BuildWordMessage(NET_NETWORK_END, 12, b); }), 40);
         },
         [](GameMessages*) { return GameState == GAME_BREAK && SecondsLeft == 12 && EndCount == 1; }},
        {"its resend counts once",
         [](GameMessages* t) { t->Deliver(t->Build([](uint8_t* b) { return BuildWordMessage(NET_NETWORK_END, 12, b); }), 40); },
         [](GameMessages*) { return EndCount == 1; }},
        {"a start message on a client is echoed once",
         [](GameMessages* t) {
             // The two starts get different numbers, so both pass the duplicate filter and count,
             // but a single echo goes out.
             sent.clear();
             t->Deliver(t->Build([](uint8_t* b) { return BuildWordMessage(NET_GAME_START, 5555, b); }));
             t->Deliver(t->Build([](uint8_t* b) { return BuildWordMessage(NET_GAME_START, 5555, b); }));
         },
         [](GameMessages* t) { return StartCount == 2 && t->SentOfType(NET_GAME_START) == 1; }},
        {"the host echoes none",
         [](GameMessages* t) {
             sent.clear();
             // The host role lasts for this one delivery; the later cases run as a client again.
             IsHost = 1;
             StartCount = 0;
             t->Deliver(t->Build([](uint8_t* b) { return BuildWordMessage(NET_GAME_START, 5555, b); }));
             IsHost = 0;
         },
         [](GameMessages* t) { return StartCount == 1 && t->SentOfType(NET_GAME_START) == 0; }},
        {"bad types",
         [](GameMessages* t) {
             for (uint8_t type : {0, 7, 101, 255}) {
                 std::vector<uint8_t> m(7, 0);
                 // Seven zero bytes behind the type give the handler a message of some length
                 // whose type is the thing to reject.
                 m[0] = type;
                 t->Deliver(m);
             }
         },
         [](GameMessages*) { return true; }},
        {"a destroy message for the local skate changes nothing",
         [](GameMessages* t) { t->Deliver(t->Build([](uint8_t* b) { return BuildIdMessage(NET_DESTROY, 5, b); })); },
         [](GameMessages* t) { return (t->local->flags & OBJECT_DELETE) == 0; }},
        {"for the ball nothing either",
         [](GameMessages* t) { t->Deliver(t->Build([](uint8_t* b) { return BuildIdMessage(NET_DESTROY, 7, b); })); },
         [](GameMessages* t) { return (t->ball->flags & OBJECT_DELETE) == 0; }},
        {"for the remote skate it flags it for the frame's end",
         [](GameMessages* t) { t->Deliver(t->Build([](uint8_t* b) { return BuildIdMessage(NET_DESTROY, 1005, b); })); },
         [](GameMessages* t) { return (t->remote->flags & OBJECT_DELETE) != 0; }},
    };
    ASSERT_NE(OpenDebugLog("game.log"), nullptr);
    // Turns on every debug level, since the log is checked below.
    SetDebugLevel(0xFFFFFFFFu);
    for (const Case& c : cases) {
        c.step(this);
        EXPECT_TRUE(c.check(this)) << c.what;
    }
    SetDebugLevel(0);
    CloseDebugLog();
    // Read after closing, so that buffered lines are in the file. Cases whose check just returns
    // true are proved by these lines alone, such as the state for the missing object 1999.
    std::string log = folder.ReadText("game.log");
    for (const char* line : {"ERROR: Bad control message 0\n", "ERROR: Bad control message 101\n",
                             "Ignored message Count 1 0\n", "Object not found\n", "\tNew End Message\n",
                             "Remote skate has grab field\n", "Object 7 is not of kind 1\n",
                             "Destroy Message for 5 ignored\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(GameMessages, CollideIgnoreDropsThreeStates)
{
    // The counter makes the skate ignore its next three states. The sequence rises from 1 to 4, so
    // none is dropped for being old: x stays at 100 for the first three and becomes 40 with the
    // fourth.
    remote->collideIgnore = 3;
    for (uint8_t s = 1; s <= 4; ++s) {
        MATRIX_set_translation(&local->transform, s * 10 * kOne, 0, 0);
        Deliver(StateOf(local, 1005, s));
        EXPECT_EQ(remote->transform.w[3], s < 4 ? 100 * kOne : 40 * kOne) << "state " << int(s);
    }
    EXPECT_EQ(remote->collideIgnore, 0);
}

TEST_F(GameMessages, BallControlHoldOffOnAClientNotTheHost)
{
    BallHoldOffTicks = 28;
    ball->remote = 0;
    BallControlAge = 10;  // this machine took the ball 10 ticks ago
    uint8_t b[8];
    BuildBallControlMessage(1005, b);
    // Given straight to the handler with its length of 3, as ball control has no reliable number.
    HandleGameMessage(b, 3, PEER);
    // Age 10 is below the hold-off of 28, so this client keeps the ball it has just taken.
    EXPECT_EQ(ball->remote, 0u) << "a client drops it within the hold-off";
    IsHost = 1;
    // The same bytes at the same age, so the role alone makes the difference.
    HandleGameMessage(b, 3, PEER);
    EXPECT_EQ(ball->remote, 1u) << "the host always takes it";
    EXPECT_EQ(static_cast<BallState*>(ball->state)->controller, remote);
    // A change of hands restarts the age, and with it the hold-off.
    EXPECT_EQ(BallControlAge, 0u);
    // The next ball state is taken whatever its number, then counted on.
    PeriodicMotion m = {};
    m.objectId = 7;
    m.objectSequence = 200;
    MATRIX_identity(&m.transform);
    MATRIX_identity(&m.spin);
    m.transform.w[3] = 11 * kOne;
    // Sets the last number ahead of the coming 200, which would normally make that state an old
    // one. It is taken all the same because control has just changed.
    ball->lastSequence = 201;
    Deliver(Build([&](uint8_t* o) { return BuildPeriodicBallMessage(m, o); }));
    EXPECT_EQ(ball->transform.w[3], 11 * kOne);
    // Control back to this machine's skate: it sends on from 201.
    BallControlAge = 40;
    BuildBallControlMessage(5, b);
    HandleGameMessage(b, 3, PEER);
    EXPECT_EQ(ball->remote, 0u);
    // Sending continues one above the 200 received, so the other machine does not take the new
    // states for old ones.
    EXPECT_EQ(ball->sendSequence, 201u);
}

TEST_F(GameMessages, RepeatedAndRefusedCreates)
{
    ball->remote = 1;
    auto ship = [&](uint32_t id, uint16_t team, uint16_t kind, const char* file) {
        VECTOR at = {kOne, 2 * kOne, 0};
        return Build([&](uint8_t* b) { return BuildCreateShipMessage(id, team, kind, at, 0, file, "arrow.skt", b); });
    };
    // Includes the two skates of the fixture, so the checks look at the difference.
    const uint32_t before = Count(KIND_SHIP);
    std::vector<uint8_t> m = ship(1010, 2, 2, "pilot.ply");
    Deliver(m, 50);
    Deliver(m, 50);  // its resend
    Deliver(m, 51);  // or a copy with another number
    // The repeat of number 50 is caught by the duplicate filter. Number 51 gets past it, and is
    // stopped because object 1010 already exists.
    EXPECT_EQ(Count(KIND_SHIP), before + 1);
    // Counts what messages created; the fixture's own objects are not in it.
    EXPECT_EQ(CreatedObjectCount, 1);
    struct Refused {
        const char* what;
        uint32_t id;
        uint16_t team, kind;
        const char* file;
    } refused[] = {
        {"team 3", 1011, 3, 2, "pilot.ply"},
        {"kind 4", 1012, 2, 4, "pilot.ply"},
        {"a player not in the roster", 3013, 2, 2, "pilot.ply"},
        {"a file name with a folder", 1014, 2, 2, "..\\pilot.ply"},
        {"a second local skate", 14, 1, 1, "pilot.ply"},
    };
    for (const Refused& r : refused) {
        // Each gets a fresh number, so a refusal comes from the contents and not from the
        // duplicate filter. Id 14 belongs to this machine, which already has its skate.
        Deliver(ship(r.id, r.team, r.kind, r.file));
        EXPECT_EQ(Count(KIND_SHIP), before + 1) << r.what;
    }
    std::vector<uint8_t> unterminated = ship(1015, 2, 2, "pilot.ply");
    // Fills 64 bytes from offset 27, where the file name lies, leaving no zero to end it. The name
    // must be refused rather than read past its field.
    std::memset(unterminated.data() + 27, 'a', 64);
    Deliver(unterminated);
    EXPECT_EQ(Count(KIND_SHIP), before + 1) << "a file name without its end";
    // The player file is put in place before the message that names it. Kind 3 is accepted here,
    // where kind 4 was refused above.
    folder.Write("Players/Computer/pilot.ply", std::string("pilot.ply\nAce Pilot\ncomputer 1\n"));
    Deliver(ship(1016, 2, 3, "pilot.ply"));
    EXPECT_EQ(Count(KIND_SHIP), before + 2) << "a remote computer skate";
    EXPECT_EQ(CreatedObjectCount, 2);
}

TEST_F(GameMessages, TeamTwosScoreChangeRunsItsGoalStepsOnly)
{
    // Shown and applied scores start equal at 0 to 1, so the message's 0 to 2 is a change for team
    // two alone.
    TeamScore[0] = 0;
    TeamScore[1] = 1;
    AppliedScore[0] = 0;
    AppliedScore[1] = 1;
    Deliver(Build([](uint8_t* b) { return BuildScoreMessage(0, 2, b); }), 60);
    EXPECT_EQ(TeamScore[1], 2);
    EXPECT_EQ(TeamScored[1], 1);
    EXPECT_EQ(TeamScored[0], 0);
    EXPECT_EQ(GoalState[0], 5) << "the conceding team's goal";
    // Team one's score did not change, so the other side's goal state has to stay at rest.
    EXPECT_EQ(GoalState[1], 0);
    EXPECT_EQ(AppliedScore[1], 2);
    // Cleared so that goal steps run a second time would set it again and be noticed.
    TeamScored[1] = 0;
    Deliver(Build([](uint8_t* b) { return BuildScoreMessage(0, 2, b); }), 60);
    EXPECT_EQ(TeamScored[1], 0) << "its resend is filtered";
}

TEST_F(GameMessages, ABulletIsAdvancedToTheSendersPresent)
{
    SetNetworkDelay(70);  // 4 ticks
    ASSERT_EQ(NetworkDelayTicks, 4);
    MATRIX t;
    MATRIX_identity(&t);
    // Starts 20 above the ground, as z grows downwards; the later bullet starts at 5 more than the
    // ground and so below it.
    MATRIX_set_translation(&t, 0, 300 * kOne, ground_ - 20 * kOne);
    const VECTOR v = {kOne, 0, 0};
    std::vector<uint8_t> m = Build([&](uint8_t* b) { return BuildCreateBulletMessage(1020, 1005, v, t, b); });
    const uint32_t before = Count(KIND_BULLET);
    Deliver(m, 70);
    Deliver(m, 70);  // its twin
    ASSERT_EQ(Count(KIND_BULLET), before + 1);
    auto* bullet = static_cast<GameObject*>(ListFind(WorldObjectList, ObjectIdEquals, ObjectIdArgument(1020)));
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(bullet->remote, 1u);
    // The bullet left x 0 at one unit a tick, and a delay of 70 counts as 4 ticks, so it appears
    // at x 4.
    EXPECT_EQ(bullet->transform.w[3], 4 * kOne) << "four ticks of flight";
    // A new number passes the duplicate filter, which leaves the id to be recognised as one
    // already in the world.
    Deliver(m, 71);
    EXPECT_EQ(Count(KIND_BULLET), before + 1) << "a live bullet's id is not made again";
    // One fired into the ground bursts on its first tick: fewer ticks, and gone.
    MATRIX_set_translation(&t, 0, -300 * kOne, ground_ + 5 * kOne);
    Deliver(Build([&](uint8_t* b) { return BuildCreateBulletMessage(1021, 1005, v, t, b); }));
    // The object is gone as soon as the delivery returns, so code that advances a new bullet must
    // not go on using it after it has burst.
    EXPECT_EQ(ListFind(WorldObjectList, ObjectIdEquals, ObjectIdArgument(1021)), nullptr);
}

TEST_F(GameMessages, StatesSentByOneCopyApplyToAnother)
{
    // The local skate turned, moving and turning; its state lands on the
    // remote copy within the wire's steps.
    MATRIX_rotate(&local->transform, 1, 2, 37 * kOne);
    MATRIX_rotate(&local->transform, 1, 1, 5 * kOne);
    MATRIX_set_translation(&local->transform, Fx(123.7), Fx(-45.2), Fx(-60.9));
    S(local)->velocity = {Fx(1.25), Fx(-0.5), Fx(0.01)};
    S(local)->acceleration = {Fx(0.03), 0, Fx(-0.02)};
    S(local)->turnRate = Fx(2.5);
    SendPeriodicShipMessage(local);
    // Stops the test here if nothing was sent, since the next lines index the list.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].mode, uint32_t(SEND_PLAIN));
    EXPECT_EQ(local->ticksSinceSend, 0u);
    std::vector<uint8_t> m = sent[0].bytes;
    // Bytes 2 and 3 hold the object id, low byte first: 1005 is 0x03ED, so ED and then 03. With
    // the local id 5 left in, the handler would ignore the state.
    m[2] = uint8_t(1005 & 0xFF);  // as the remote machine knows the copy
    m[3] = uint8_t(1005 >> 8);
    Deliver(m);
    for (int i = 0; i < 12; ++i) {
        // Every fourth word is a position and may be off by up to one unit; the rotation words
        // must agree within 0.02.
        const double step = (i % 4 == 3) ? 1.0 : 0.02;
        EXPECT_NEAR(Fd(remote->transform.w[i]), Fd(local->transform.w[i]), step) << "word " << i;
    }
    // Velocity travels in coarser steps than acceleration and turn rate, hence the wider
    // tolerance.
    EXPECT_NEAR(Fd(S(remote)->velocity.x), 1.25, 1.0 / 128);
    EXPECT_NEAR(Fd(S(remote)->velocity.y), -0.5, 1.0 / 128);
    EXPECT_NEAR(Fd(S(remote)->acceleration.x), 0.03, 8.0 / 65536);
    EXPECT_NEAR(Fd(S(remote)->turnRate), 2.5, 8.0 / 65536);
}

TEST_F(GameMessages, PeriodicServerClockBallAndStates)
{
    IsHost = 1;
    for (int t = 0; t < 100; ++t) PeriodicServer();
    std::vector<uint32_t> clocks;
    uint32_t states = 0;
    for (const Sent& s : sent) {
        if (s.bytes[0] == NET_CURRENT_TIME) clocks.push_back(uint32_t(clocks.size()));
        // Counts skate states. At one every 21 ticks the hundred ticks hold four, at 21, 42, 63
        // and 84.
        states += s.bytes[0] == NET_PERIODIC_SHIP;
    }
    EXPECT_EQ(clocks.size(), 3u) << "ticks 31, 63 and 95";
    EXPECT_EQ(states, 4u) << "the local skate every 21 ticks; the remote one never";
    EXPECT_EQ(SentOfType(NET_PERIODIC_BALL), 4u);
    sent.clear();
    IsHost = 0;
    for (int t = 0; t < 100; ++t) PeriodicServer();
    EXPECT_EQ(SentOfType(NET_CURRENT_TIME), 0u) << "clients send no clock";
    // The local skate holds the ball while a remote copy drives it: after
    // the hold-off this machine takes it, announces it twice with its state.
    sent.clear();
    BallHoldOffTicks = 28;
    // Starts the hold-off at zero with the ball under remote control, while the local skate
    // already has it.
    BallControlAge = 0;
    ball->remote = 1;
    S(local)->hasBallCount = 3;
    for (int t = 0; t < 28; ++t) PeriodicServer();
    EXPECT_EQ(SentOfType(NET_BALL_CONTROL), 0u) << "within the hold-off";
    // The 29th pass is the first one beyond the hold-off of 28.
    PeriodicServer();
    ASSERT_EQ(SentOfType(NET_BALL_CONTROL), 1u);
    EXPECT_EQ(ball->remote, 0u);
    for (const Sent& s : sent) {
        if (s.bytes[0] == NET_BALL_CONTROL) {
            // The transport hook sees one call marked for sending twice, which is why one message
            // is counted above.
            EXPECT_EQ(s.mode, uint32_t(SEND_TWICE));
        }
    }
    // Its next state comes 11 ticks after the announcement instead of 21;
    // the ball lies after the skate in the world list, so the announcing
    // pass already counts the first of them.
    sent.clear();
    int ticks = 0;
    // The limit of 30 ends the loop if no state ever comes, and the check below then fails.
    while (SentOfType(NET_PERIODIC_BALL) == 0 && ticks < 30) {
        PeriodicServer();
        ticks += 1;
    }
    EXPECT_EQ(ticks, 10);
}

TEST_F(GameMessages, TwoPeriodsInARowOnAClient)
{
    // A client's world: nothing but what the host's messages make.
    DestroyGameObjects();
    // The fixture's pointers now refer to destroyed objects, so they are cleared before anything
    // can use them.
    local = remote = ball = nullptr;
    for (int period = 0; period < 2; ++period) {
        SCOPED_TRACE(period);
        // Gives each period its own ids: the ball is 1100 and then 1110, the peer's skate 1101 and
        // 1111, this machine's 1 and 11.
        const uint32_t base = 10 * uint32_t(period);
        VECTOR at = {0, 0, 0};
        Deliver(Build([&](uint8_t* b) { return BuildIdMessage(NET_CREATE_BALL, 1100 + base, b); }));
        Deliver(Build([&](uint8_t* b) {
            return BuildCreateShipMessage(1101 + base, 1, 1, at, 0, "pilot.ply", "arrow.skt", b);
        }));
        // The ball and the peer's skate make two of the three expected objects.
        EXPECT_FALSE(PeriodObjectsArrived(3)) << "its own skate is not there yet";
        Deliver(Build([&](uint8_t* b) {
            return BuildCreateShipMessage(1 + base, 2, 2, at, 0, "pilot.ply", "arrow.skt", b);
        }));
        EXPECT_TRUE(PeriodObjectsArrived(3));
        ASSERT_NE(TheBall, nullptr);
        EXPECT_EQ(TheBall->id, 1100 + base);
        EXPECT_EQ(TheBall->remote, 1u);
        ASSERT_NE(LocalShip, nullptr);
        EXPECT_EQ(LocalShip->id, 1 + base);
        // Made by a message from the peer like the others, but its id belongs to player 0, so this
        // machine drives it.
        EXPECT_EQ(LocalShip->remote, 0u);
        DestroyGameObjects();  // the period's end
        // Both counters must be back at zero, or the second period would seem complete before its
        // objects had arrived.
        EXPECT_EQ(CreatedObjectCount, 0);
        EXPECT_EQ(BallCreated, 0);
    }
}

}  // namespace
