// The period's line-up: where every skate of a game size stands, which
// brain and links it gets, the network host's announcements and failures,
// and the client's local position.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <strings.h>
#include <string>
#include <vector>

#include "brains/brain_records.h"
#include "brains/pair_opponents.h"
#include "brains/pair_teammate.h"
#include "brains/solo_opponent.h"
#include "brains/trio_opponents.h"
#include "brains/trio_teammate.h"
#include "engine/log.h"
#include "engine/window.h"
#include "match/frame.h"
#include "match/lineup.h"
#include "shell/game_messages.h"
#include "tests/match/net_recorder.h"
#include "match/session.h"
#include "match/game_edges.h"
#include "shell/net_roster.h"
#include "shell/program_links.h"
#include "tests/match/skate_fixture.h"

namespace {

// Headings are 16.16 fixed point, so this is 180 with an empty fraction; the cases compare it with
// the skate's heading exactly, without a tolerance.
const int32_t H180 = 180 << 16;

// The file name is the slot's identity in these tests: SetUp writes the files and settings under
// it, and SlotOf turns a skate's file name back into its slot number.
std::string SlotFile(int slot) { return "p" + std::to_string(slot) + ".ply"; }

// Gives each test a folder of player files, start points that can be told apart, settings with all
// slots on computer, and network globals at rest. A test then changes what its case needs and
// calls CreateLineUp.
class LineUpTest : public SkateFixture {
protected:
    void SetUp() override {
        SkateFixture::SetUp();
        // The game camera's pane lies on the screen, as in a game.
        screen_ = {nullptr, 319, 199, 0, nullptr};
        ScreenWindow = &screen_;
        for (int s = 0; s < GAME_SLOTS; ++s) {
            const std::string text = SlotFile(s) + "\nSlot " + std::to_string(s) + "\n";
            // The same text goes into all three folders, so a slot's file is found whichever kind
            // of player the slot is given.
            for (const char* folderName : {"Human", "Computer", "Remote"}) {
                folder.Write(std::string("Players/") + folderName + "/" + SlotFile(s), text);
            }
        }
        // Each start point gets its own nonzero position, so a skate's coordinates tell which
        // point it took. Index 6, for example, lies at x 700 and y 70, both scaled by kOne.
        for (int i = 0; i < FIELD_START_POINTS; ++i) field_.startPoints[i] = {(i + 1) * 100 * kOne, (i + 1) * 10 * kOne, 0};
        memset(&settings_, 0, sizeof settings_);
        for (int s = 0; s < GAME_SLOTS; ++s) {
            strcpy(settings_.playerFiles[s], SlotFile(s).c_str());
            strcpy(settings_.skateFiles[s], "arrow.skt");
            settings_.playerKinds[s] = PLAYER_COMPUTER;
        }
        // These are globals and outlive a test, so they are set to a game without network here.
        // HostLineUpTest::SetUp runs this first and then overrides them.
        NetworkGame = 0;
        IsHost = 0;
        LocalPlayerNumber = 0;
        InitNetPlayers();
        ClearNetSeamLog();
    }
    void TearDown() override {
        // An ASSERT that fails ends the test body before its own DestroyGameObjects, so the
        // objects are removed here too, while the base fixture is still up.
        DestroyGameObjects();
        NetworkGame = 0;
        IsHost = 0;
        LocalPlayerNumber = 0;
        InitNetPlayers();
        memset(LocalPlayerRecord.fileName, 0, sizeof LocalPlayerRecord.fileName);
        // ScreenWindow points at a member of this fixture, which dies with the test; the global
        // must not keep that address.
        ScreenWindow = nullptr;
        SkateFixture::TearDown();
    }
    Window screen_;

    void SetLocalFile(const std::string& name) {
        // The whole buffer is zeroed and at most its size less one is copied, so the name stays
        // terminated and nothing of a longer earlier name is left behind.
        memset(LocalPlayerRecord.fileName, 0, sizeof LocalPlayerRecord.fileName);
        strncpy(LocalPlayerRecord.fileName, name.c_str(), sizeof LocalPlayerRecord.fileName - 1);
    }

    // The slot a skate was made for, from its player file.
    static int SlotOf(const GameObject* skate) {
        // The answer is -1 for a null skate, one without state, or a file name outside the p0 to
        // p5 pattern, so SlotOf can be compared directly even when a global such as Teammate1 was
        // not set.
        if (!skate || !skate->state) return -1;
        const auto* s = static_cast<const ShipState*>(skate->state);
        for (int slot = 0; slot < GAME_SLOTS; ++slot) {
            // Case is ignored because one case names the local file P0.PLY. The slot comes from
            // the name alone: if two slots share a file, both skates read as the same slot, and a
            // test must tell them apart by team.
            if (strcasecmp(s->player.fileName, SlotFile(slot).c_str()) == 0) return slot;
        }
        return -1;
    }
    static const ShipState* Ship(const GameObject* skate) { return static_cast<const ShipState*>(skate->state); }

    // Walks the world list and keeps the ships, leaving out the ball and the camera. The result is
    // a snapshot of plain pointers, good until DestroyGameObjects.
    std::vector<GameObject*> Skates() const {
        std::vector<GameObject*> out;
        for (auto* o = static_cast<GameObject*>(ListFirst(WorldObjectList)); o;
             o = static_cast<GameObject*>(ListNext(WorldObjectList))) {
            if (o->kind == KIND_SHIP) out.push_back(o);
        }
        return out;
    }

    std::string Log(const std::function<void()>& run) {
        // EXPECT is used since an ASSERT macro cannot stand in a function that returns a value.
        // The log is closed before it is read, so the text is complete.
        EXPECT_NE(OpenDebugLog("lineup.log"), nullptr);
        run();
        CloseDebugLog();
        return folder.ReadText("lineup.log");
    }

    GameSettings settings_;
};

// The place each slot's skate takes.
struct Expected {
    // The start field is an index into field_.startPoints, not a coordinate; ExpectPlace turns it
    // into a position with the same formula SetUp used.
    int slot;
    uint16_t team;
    int start;
    int32_t heading;
};

void ExpectPlace(const GameObject* skate, const Expected& e, const char* name) {
    // A failed ASSERT leaves just this helper, not the calling test, which is why the caller
    // checks the skate for null again before using it.
    ASSERT_NE(skate, nullptr) << name;
    const auto* s = static_cast<const ShipState*>(skate->state);
    EXPECT_EQ(s->team, e.team) << name;
    EXPECT_EQ(s->heading, e.heading) << name;
    // Elements 3 and 7 of the transform hold x and y. For start 6 they must be 700 * kOne and 70 *
    // kOne.
    EXPECT_EQ(skate->transform.w[3], (e.start + 1) * 100 * kOne) << name;
    EXPECT_EQ(skate->transform.w[7], (e.start + 1) * 10 * kOne) << name;
}

bool IsBrain(const GameObject* skate) {
    // A new brain handler has to be added here, or the checks that a human's skate has no brain
    // would pass for a skate running it. A null skate counts as having none.
    const ObjectHandler brains[] = {SoloOpponentHandler, PairTeammateHandler, PairLeadHandler, PairSupportHandler,
                                    TrioTeammateHandler, TrioLeadHandler,     TrioSupportHandler};
    for (ObjectHandler h : brains) {
        if (skate && skate->handler == h) return true;
    }
    return false;
}

// One line-up is built per case and checked from the outside in: local position and slot, the
// place of each skate, then the brains with their links. The local file name alone decides which
// slot is the player's; a name that fits no slot ends in the last slot of that game size: 3, 4 or
// 5.
TEST_F(LineUpTest, SingleGamePlacesEverySlot) {
    struct Case {
        uint16_t size;
        // Position numbers do not follow slot numbers. With three a side, slots 0 to 5 give
        // positions 1, 3, 4, 2, 5, 6; with two a side, slots 0, 1, 3, 4 give 3 to 6.
        std::string localFile;
        int localSlot;
        uint16_t position;
        std::vector<Expected> places;  // every slot of the game, home first
    };
    // Slots 0 to 2 belong to team 2 and slots 3 to 5 to team 1 in every size. One a side uses
    // slots 0 and 3, two a side leaves out 2 and 5.
    const Expected P1[] = {{0, 2, 6, H180}, {3, 1, 0, 0}};
    const Expected P2[] = {{0, 2, 7, H180}, {1, 2, 8, H180}, {3, 1, 1, 0}, {4, 1, 2, 0}};
    const Expected P3[] = {{0, 2, 6, H180}, {1, 2, 7, H180}, {2, 2, 8, H180},
                           {3, 1, 0, 0},    {4, 1, 1, 0},    {5, 1, 2, 0}};
    // With three a side and the local player in slots 3 to 5, the teams keep their start points
    // but swap headings. The smaller sizes expect the same headings from either side.
    const Expected P3Turned[] = {{0, 2, 6, 0},    {1, 2, 7, 0},    {2, 2, 8, 0},
                                 {3, 1, 0, H180}, {4, 1, 1, H180}, {5, 1, 2, H180}};
    auto v = [](const Expected* p, int n) { return std::vector<Expected>(p, p + n); };
    const Case cases[] = {
        {1, "P0.PLY", 0, 1, v(P1, 2)},
        {1, "p3.ply", 3, 2, v(P1, 2)},
        {1, "stranger.ply", 3, 2, v(P1, 2)},
        {2, "p0.ply", 0, 3, v(P2, 4)},
        {2, "p1.ply", 1, 4, v(P2, 4)},
        {2, "p3.ply", 3, 5, v(P2, 4)},
        {2, "p4.ply", 4, 6, v(P2, 4)},
        {2, "stranger.ply", 4, 6, v(P2, 4)},
        {3, "p0.ply", 0, 1, v(P3, 6)},
        {3, "p1.ply", 1, 3, v(P3, 6)},
        {3, "p2.ply", 2, 4, v(P3, 6)},
        {3, "p3.ply", 3, 2, v(P3Turned, 6)},
        {3, "p4.ply", 4, 5, v(P3Turned, 6)},
        {3, "p5.ply", 5, 6, v(P3Turned, 6)},
        {3, "stranger.ply", 5, 6, v(P3Turned, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + " local " + c.localFile);
        settings_.playersPerTeam = c.size;
        SetLocalFile(c.localFile);
        ASSERT_EQ(CreateLineUp(&settings_), 1);
        EXPECT_EQ(LocalPosition, c.position);
        ASSERT_NE(TheBall, nullptr);
        ASSERT_NE(GameCameraObject, nullptr);
        EXPECT_EQ(GameCameraObject->kind, static_cast<uint32_t>(KIND_GAME_CAMERA));
        ASSERT_EQ(SlotOf(LocalShip), c.localSlot);
        // The lookup by slot below would miss a surplus skate, so the total is compared as well.
        EXPECT_EQ(Skates().size(), c.places.size());
        for (const Expected& e : c.places) {
            GameObject* skate = nullptr;
            for (GameObject* s : Skates()) {
                // SlotOf ignores where a skate stands in the world list, so the check does not
                // depend on the order of creation.
                if (SlotOf(s) == e.slot) skate = s;
            }
            ExpectPlace(skate, e, ("slot " + std::to_string(e.slot)).c_str());
            if (skate && skate != LocalShip) {
                EXPECT_EQ(skate->remote, 0u);
            }
        }
        EXPECT_FALSE(IsBrain(LocalShip));
        const uint16_t team = Ship(LocalShip)->team;
        // The enemies' first slot is the start of the other team's half: a player on team 2 holds
        // one of slots 0 to 2, so the enemies begin at 3.
        const int enemyFirst = team == 2 ? 3 : 0;
        if (c.size == 1) {
            EXPECT_EQ(SlotOf(SoloOpponent), enemyFirst);
            // The brains' own solo opponent, playing the human with the ball.
            EXPECT_EQ(SoloOpponent->handler, &SoloOpponentHandler);
            const SoloTail* tail = SoloTailOf(SoloOpponent);
            ASSERT_NE(tail, nullptr);
            EXPECT_EQ(tail->ball, TheBall);
            EXPECT_EQ(tail->opponent, LocalShip);
        } else if (c.size == 2) {
            const int teamFirst = team == 2 ? 0 : 3;
            // The teammate is the other slot of the pair. A player in slot 4 has teamFirst 3,
            // which is not his own, so slot 3 is expected; a player in slot 3 gets slot 4.
            EXPECT_EQ(SlotOf(Teammate1), c.localSlot == teamFirst ? teamFirst + 1 : teamFirst);
            EXPECT_EQ(SlotOf(Opponent1), enemyFirst);
            EXPECT_EQ(SlotOf(Opponent2), enemyFirst + 1);
            EXPECT_EQ(Teammate1->handler, &PairTeammateHandler);
            const PairTeammateTail* t = PairTeammateTailOf(Teammate1);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->partner, LocalShip);
            EXPECT_EQ(t->ball, TheBall);
            EXPECT_EQ(t->opponentA, Opponent1);  // linked after the opponents exist
            EXPECT_EQ(t->opponentB, Opponent2);
            EXPECT_EQ(t->state, ChaseBall);
            EXPECT_EQ(Opponent1->handler, &PairLeadHandler);
            const PairOpponentTail* lead = PairOpponentTailOf(Opponent1);
            ASSERT_NE(lead, nullptr);
            // The pair's role numbers run opposite to the trio's: here the lead has 1 and the
            // support 0, while among three opponents the lead has 0 and the supports 1 and 2.
            EXPECT_EQ(lead->role, 1);
            EXPECT_EQ(lead->opponentA, LocalShip);
            EXPECT_EQ(lead->opponentB, Teammate1);
            EXPECT_EQ(lead->partner, Opponent2);  // linked
            EXPECT_EQ(Opponent2->handler, &PairSupportHandler);
            const PairOpponentTail* support = PairOpponentTailOf(Opponent2);
            ASSERT_NE(support, nullptr);
            EXPECT_EQ(support->role, 0);
            EXPECT_EQ(support->partner, Opponent1);
            EXPECT_EQ(support->opponentB, Teammate1);
        } else {
            // Indexed by the local slot, giving the slots of Teammate1 and Teammate2. The order
            // matters because the two start in different states. It is not always ascending: slot
            // 2 expects 1 then 0, and slot 5 expects 4 then 3.
            const int mates[6][2] = {{1, 2}, {0, 2}, {1, 0}, {4, 5}, {3, 5}, {4, 3}};
            EXPECT_EQ(SlotOf(Teammate1), mates[c.localSlot][0]);
            EXPECT_EQ(SlotOf(Teammate2), mates[c.localSlot][1]);
            EXPECT_EQ(SlotOf(Opponent1), enemyFirst);
            EXPECT_EQ(SlotOf(Opponent2), enemyFirst + 1);
            EXPECT_EQ(SlotOf(Opponent3), enemyFirst + 2);
            EXPECT_EQ(Teammate1->handler, &TrioTeammateHandler);
            EXPECT_EQ(Teammate2->handler, &TrioTeammateHandler);
            const TrioTeammateTail* t1 = TrioTeammateTailOf(Teammate1);
            const TrioTeammateTail* t2 = TrioTeammateTailOf(Teammate2);
            // Both tails are read below, so the test stops here if either skate has no tail of
            // this type.
            ASSERT_TRUE(t1 && t2);
            // Role 0 starts defending, role 1 chasing with the ball as reference.
            EXPECT_EQ(t1->state, Defend);
            EXPECT_EQ(t1->OrderFlags, 0u);
            EXPECT_EQ(t2->state, ChaseBall);
            EXPECT_EQ(t2->OrderFlags, uint32_t(ORDER_BALL_REFERENCE));
            EXPECT_EQ(t1->partner1, LocalShip);
            EXPECT_EQ(t1->partner2, Teammate2);  // linked
            EXPECT_EQ(t2->partner1, LocalShip);
            EXPECT_EQ(t2->partner2, Teammate1);
            for (const TrioTeammateTail* t : {t1, t2}) {
                EXPECT_EQ(t->opponentA, Opponent1);
                EXPECT_EQ(t->opponentB, Opponent2);
                EXPECT_EQ(t->opponentC, Opponent3);
            }
            EXPECT_EQ(Opponent1->handler, &TrioLeadHandler);
            EXPECT_EQ(Opponent2->handler, &TrioSupportHandler);
            EXPECT_EQ(Opponent3->handler, &TrioSupportHandler);
            const TrioOpponentTail* o1 = TrioOpponentTailOf(Opponent1);
            const TrioOpponentTail* o2 = TrioOpponentTailOf(Opponent2);
            const TrioOpponentTail* o3 = TrioOpponentTailOf(Opponent3);
            ASSERT_TRUE(o1 && o2 && o3);
            EXPECT_EQ(o1->role, 0);
            EXPECT_EQ(o2->role, 1);
            EXPECT_EQ(o3->role, 2);
            EXPECT_EQ(o1->opponentA, LocalShip);
            EXPECT_EQ(o1->opponentC, Teammate2);
            EXPECT_EQ(o1->partner1, Opponent2);  // linked
            EXPECT_EQ(o1->partner2, Opponent3);
            EXPECT_EQ(o2->partner1, Opponent1);
            EXPECT_EQ(o2->partner2, Opponent3);  // linked
            EXPECT_EQ(o3->partner1, Opponent1);  // from its args
            EXPECT_EQ(o3->partner2, Opponent2);
        }
        // The next case counts skates from an empty world, so this one's must be gone first.
        DestroyGameObjects();
        EXPECT_TRUE(Skates().empty());
    }
}

// Slot 4's skate fails after other objects may already exist, so the test asks that the world list
// is empty and that the globals naming its objects are null again.
TEST_F(LineUpTest, SingleGameFailedCreateUndoesEverything) {
    settings_.playersPerTeam = 2;
    SetLocalFile("p0.ply");
    strcpy(settings_.skateFiles[4], "missing.skt");  // the second enemy cannot be made
    // The settings address merely serves as a value that is not null; the test looks only at
    // whether the pointer is cleared.
    StatusWindow = &settings_;  // open: the failure closes it
    std::string log = Log([&] { EXPECT_EQ(CreateLineUp(&settings_), 0); });
    EXPECT_NE(log.find("Failed CreateObject ship\n"), std::string::npos) << log;
    EXPECT_EQ(WorldObjectList->count, 0u);
    EXPECT_EQ(LocalShip, nullptr);
    EXPECT_EQ(TheBall, nullptr);
    EXPECT_EQ(Opponent1, nullptr);
    EXPECT_EQ(Teammate1, nullptr);
    EXPECT_EQ(GameCameraObject, nullptr);
    EXPECT_EQ(StatusWindow, nullptr);
    EXPECT_EQ(NetSeamCalls.endMessages, 0u);  // no network game to tell
    // The local skate itself.
    strcpy(settings_.skateFiles[4], "arrow.skt");
    // Slot 4 is made good again, so the broken file of slot 0, the local player's, is the sole
    // cause of this second failure.
    strcpy(settings_.skateFiles[0], "missing.skt");
    log = Log([&] { EXPECT_EQ(CreateLineUp(&settings_), 0); });
    EXPECT_NE(log.find("Failed CreateObject ship\n"), std::string::npos) << log;
    EXPECT_EQ(WorldObjectList->count, 0u);
}

// A roster: the local player first or wherever the case puts it.
struct RosterEntry {
    // The number decides the range of object ids a player owns: number 4 owns 4000 to 4999. The
    // file ties the player to a game slot, and a name no slot has leaves him without one.
    uint16_t kind;
    uint32_t number;
    const char* file;
};

class HostLineUpTest : public LineUpTest {
protected:
    void SetRoster(const std::vector<RosterEntry>& roster) {
        // The table is cleared first so that a shorter roster leaves no players of the previous
        // case behind it.
        InitNetPlayers();
        for (size_t i = 0; i < roster.size(); ++i) {
            NetPlayers[i].kind = roster[i].kind;
            NetPlayers[i].playerNumber = roster[i].number;
            strcpy(NetPlayers[i].fileName, roster[i].file);
        }
        NetPlayerCount = static_cast<uint16_t>(roster.size());
        // All slots go back to computer before the roster is applied. Slots are matched by
        // SlotFile, not by settings_.playerFiles, so a test that renames a slot's file must set
        // the kinds itself afterwards.
        for (int s = 0; s < GAME_SLOTS; ++s) settings_.playerKinds[s] = PLAYER_COMPUTER;
        for (const RosterEntry& r : roster) {
            for (int s = 0; s < GAME_SLOTS; ++s) {
                if (SlotFile(s) == r.file) {
                    settings_.playerKinds[s] = r.kind == NET_SLOT_LOCAL ? PLAYER_LOCAL_HUMAN : PLAYER_REMOTE_HUMAN;
                }
            }
        }
    }
    void SetUp() override {
        LineUpTest::SetUp();
        // Set after the base SetUp, which zeroes all three. The host being player 2, the ball and
        // the computer skates get ids from 2000 to 2999.
        NetworkGame = 1;
        IsHost = 1;
        LocalPlayerNumber = 2;
    }
};

// Each skate is checked twice: its own id, remote flag and team, and the message the network
// recorder kept for it. The two are joined by the object id.
TEST_F(HostLineUpTest, AnnouncesEverySkateInItsOwnersRange) {
    struct Case {
        const char* name;
        uint16_t size;
        std::vector<RosterEntry> roster;
        std::vector<uint16_t> kinds;  // per used slot in slot order: 1 host, 2 remote, 3 computer
    };
    const Case cases[] = {
        {"1-a-side", 1, {{NET_SLOT_REMOTE, 5, "p3.ply"}, {NET_SLOT_LOCAL, 2, "p0.ply"}}, {1, 2}},
        {"2-a-side, one human a team", 2, {{NET_SLOT_LOCAL, 2, "p0.ply"}, {NET_SLOT_REMOTE, 4, "p3.ply"}},
         {1, 3, 2, 3}},
        {"2-a-side, humans together", 2, {{NET_SLOT_LOCAL, 2, "p1.ply"}, {NET_SLOT_REMOTE, 4, "p0.ply"}},
         {2, 1, 3, 3}},
        {"3-a-side, all on the host's team", 3,
         {{NET_SLOT_REMOTE, 1, "p1.ply"}, {NET_SLOT_LOCAL, 2, "p0.ply"}, {NET_SLOT_REMOTE, 3, "p2.ply"}},
         {1, 2, 2, 3, 3, 3}},
        {"3-a-side, one remote each side", 3, {{NET_SLOT_LOCAL, 2, "p3.ply"}, {NET_SLOT_REMOTE, 0, "p0.ply"}},
         {2, 3, 3, 1, 3, 3}},
        {"3-a-side, two remote enemies", 3,
         {{NET_SLOT_LOCAL, 2, "p4.ply"}, {NET_SLOT_REMOTE, 3, "p0.ply"}, {NET_SLOT_REMOTE, 4, "p2.ply"}},
         {2, 3, 2, 3, 1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings_.playersPerTeam = c.size;
        SetRoster(c.roster);
        // The message counts below are exact, so the record has to start from zero for each case.
        ClearNetSeamLog();
        ASSERT_EQ(CreateLineUp(&settings_), 1);
        ASSERT_NE(TheBall, nullptr);
        EXPECT_EQ(GameCameraObject, nullptr);  // made after the start handshake
        EXPECT_EQ(NetSeamCalls.ballMessages, 1u);
        EXPECT_EQ(NetSeamCalls.ballId, TheBall->id);
        EXPECT_GE(TheBall->id, 2000u);
        EXPECT_LT(TheBall->id, 3000u);
        const uint32_t skates = static_cast<uint32_t>(Skates().size());
        EXPECT_EQ(NetSeamCalls.shipMessages, skates);
        EXPECT_EQ(skates, static_cast<uint32_t>(2 * c.size));
        for (GameObject* skate : Skates()) {
            const int slot = SlotOf(skate);
            ASSERT_GE(slot, 0);
            // Closes the gap left by unused slots, since the kinds list holds only those in play.
            // With two a side slot 4 becomes index 2 + 4 - 3 = 3; with one a side slot 3 becomes
            // index 1.
            const int index = slot < 3 ? slot : c.size + slot - 3;
            const uint16_t kind = c.kinds[size_t(index)];
            // Computer skates belong to the host, so its number is the default; a roster entry
            // with this slot's file replaces it. A remote player 4 in p3.ply makes slot 3's id
            // fall within 4000 to 4999.
            uint32_t owner = LocalPlayerNumber;
            for (const RosterEntry& r : c.roster) {
                if (SlotFile(slot) == r.file) owner = r.number;
            }
            EXPECT_GE(skate->id, owner * 1000) << "slot " << slot;
            EXPECT_LT(skate->id, owner * 1000 + 1000) << "slot " << slot;
            EXPECT_EQ(skate->remote, kind == 2 ? 1u : 0u) << "slot " << slot;
            bool announced = false;
            // The loop is bounded by the recorder's capacity too, as the count and the array of
            // kept messages are separate.
            for (uint32_t m = 0; m < NetSeamCalls.shipMessages && m < NET_SENT_SHIPS; ++m) {
                const SentShip& sent = NetSeamCalls.ships[m];
                if (sent.id != skate->id) continue;
                announced = true;
                EXPECT_EQ(sent.kind, kind) << "slot " << slot;
                EXPECT_EQ(sent.team, Ship(skate)->team);
                EXPECT_EQ(sent.heading, Ship(skate)->heading);
                EXPECT_EQ(std::string(sent.playerFile), SlotFile(slot));
            }
            EXPECT_TRUE(announced) << "slot " << slot;
            if (kind == 1) {
                EXPECT_EQ(skate, LocalShip);
            }
        }
        if (c.size == 2 && std::string(c.name) == "2-a-side, one human a team") {
            // Each team's second skate is a computer teammate of its human.
            EXPECT_EQ(Teammate1->handler, &PairTeammateHandler);
            EXPECT_EQ(Opponent2->handler, &PairTeammateHandler);
            EXPECT_EQ(PairTeammateTailOf(Opponent2)->partner, Opponent1);
            EXPECT_EQ(PairTeammateTailOf(Teammate1)->opponentB, Opponent2);
        }
        if (c.size == 3 && std::string(c.name) == "3-a-side, all on the host's team") {
            // Here both teammates are remote humans, so they get no brain, while the side without
            // humans gets the usual lead and two supports.
            EXPECT_FALSE(IsBrain(Teammate1));
            EXPECT_FALSE(IsBrain(Teammate2));
            EXPECT_EQ(Opponent1->handler, &TrioLeadHandler);
            EXPECT_EQ(Opponent2->handler, &TrioSupportHandler);
            EXPECT_EQ(Opponent3->handler, &TrioSupportHandler);
        }
        DestroyGameObjects();
    }
}

// Each case leaves one role that cannot be filled. Either a roster file fits no slot, or a slot is
// marked as remote with no roster player for it, so it counts neither as human nor as computer.
TEST_F(HostLineUpTest, FailureLines) {
    struct Case {
        const char* line;
        uint16_t size;
        std::vector<RosterEntry> roster;
        std::vector<std::pair<int, uint16_t>> kinds;  // slot kinds set after the roster's
    };
    // The wording tells how many computers were still wanted. With three a side and slot 5 marked
    // remote, no remote enemy gives "No three enemies", one gives "No two enemies" and two give
    // "No enemy". The search is case sensitive, which separates "No Local ship" for two a side
    // from "No local ship" for three.
    const Case cases[] = {
        {"No Local ship\n", 2, {{NET_SLOT_LOCAL, 2, "nobody.ply"}}, {}},
        {"No local ship\n", 3, {{NET_SLOT_LOCAL, 2, "nobody.ply"}}, {}},
        {"No Remote ship\n", 1, {{NET_SLOT_LOCAL, 2, "p0.ply"}, {NET_SLOT_REMOTE, 3, "nobody.ply"}}, {}},
        {"No remote ship\n", 2, {{NET_SLOT_LOCAL, 2, "p0.ply"}, {NET_SLOT_REMOTE, 3, "nobody.ply"}}, {}},
        {"No Computer teammate\n", 2, {{NET_SLOT_LOCAL, 2, "p0.ply"}}, {{1, PLAYER_REMOTE_HUMAN}}},
        {"Not Two enemies\n", 2, {{NET_SLOT_LOCAL, 2, "p0.ply"}}, {{4, PLAYER_REMOTE_HUMAN}}},
        {"No enemy\n", 2, {{NET_SLOT_LOCAL, 2, "p0.ply"}, {NET_SLOT_REMOTE, 3, "p3.ply"}},
         {{4, PLAYER_REMOTE_HUMAN}}},
        {"No two teammates\n", 3, {{NET_SLOT_LOCAL, 2, "p0.ply"}}, {{2, PLAYER_REMOTE_HUMAN}}},
        {"No teammate\n", 3, {{NET_SLOT_LOCAL, 2, "p0.ply"}, {NET_SLOT_REMOTE, 3, "p1.ply"}},
         {{2, PLAYER_REMOTE_HUMAN}}},
        {"No three enemies\n", 3, {{NET_SLOT_LOCAL, 2, "p0.ply"}}, {{5, PLAYER_REMOTE_HUMAN}}},
        {"No two enemies\n", 3, {{NET_SLOT_LOCAL, 2, "p0.ply"}, {NET_SLOT_REMOTE, 3, "p3.ply"}},
         {{5, PLAYER_REMOTE_HUMAN}}},
        {"No enemy\n", 3,
         {{NET_SLOT_LOCAL, 2, "p0.ply"}, {NET_SLOT_REMOTE, 3, "p3.ply"}, {NET_SLOT_REMOTE, 4, "p4.ply"}},
         {{5, PLAYER_REMOTE_HUMAN}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " " + std::to_string(c.size));
        settings_.playersPerTeam = c.size;
        SetRoster(c.roster);
        // Applied after SetRoster, which would otherwise set these slots back to computer.
        for (const auto& k : c.kinds) settings_.playerKinds[k.first] = k.second;
        ClearNetSeamLog();
        StatusWindow = &settings_;  // open: the failure closes it
        const std::string log = Log([&] { EXPECT_EQ(CreateLineUp(&settings_), 0); });
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        EXPECT_EQ(Skates().size(), 0u);
        EXPECT_EQ(WorldObjectList->count, 0u);
        EXPECT_EQ(LocalShip, nullptr);
        EXPECT_EQ(TheBall, nullptr);
        // A host tells the other players that the game is off, exactly once; the single game's
        // failure sends nothing.
        EXPECT_EQ(NetSeamCalls.endMessages, 1u);
        EXPECT_EQ(StatusWindow, nullptr);
    }
}

TEST_F(HostLineUpTest, RosterSlotTakesOnlyAFreeGameSlot) {
    // Two roster players with the same file: the second takes the next
    // candidate that holds it, not the first player's slot.
    settings_.playersPerTeam = 2;
    strcpy(settings_.playerFiles[3], "p0.ply");
    SetRoster({{NET_SLOT_LOCAL, 2, "p0.ply"}, {NET_SLOT_REMOTE, 4, "p0.ply"}});
    // SetRoster finds both players in slot 0, so it leaves that slot remote and slot 3 computer.
    // The kinds are put right by hand.
    settings_.playerKinds[0] = PLAYER_LOCAL_HUMAN;
    settings_.playerKinds[3] = PLAYER_REMOTE_HUMAN;
    ASSERT_EQ(CreateLineUp(&settings_), 1);
    // SlotOf would answer 0 for both skates because they share a file, so the team shows which
    // slot each took: team 2 for slot 0, team 1 for slot 3.
    EXPECT_EQ(Ship(LocalShip)->team, 2);
    ASSERT_NE(Opponent1, nullptr);
    EXPECT_EQ(Ship(Opponent1)->team, 1);
    EXPECT_EQ(Opponent1->remote, 1u);
    EXPECT_GE(Opponent1->id, 4000u);
    EXPECT_EQ(Skates().size(), 4u);
    // With no free slot holding it left, the failure line follows.
    DestroyGameObjects();
    // Slot 3 keeps its remote kind but holds another file again. The remote player's p0.ply now
    // fits slot 0 alone, and the local player has that one.
    strcpy(settings_.playerFiles[3], "p3.ply");
    const std::string log = Log([&] { EXPECT_EQ(CreateLineUp(&settings_), 0); });
    EXPECT_NE(log.find("No remote ship\n"), std::string::npos) << log;
}

// A client creates no objects and announces none; the call only works out LocalPosition, with the
// same numbers as the single game: slot 4 of two a side is 6.
TEST_F(LineUpTest, ClientOnlyFindsItsPosition) {
    NetworkGame = 1;
    IsHost = 0;
    settings_.playersPerTeam = 2;
    SetLocalFile("p4.ply");
    ASSERT_EQ(CreateLineUp(&settings_), 1);
    EXPECT_EQ(LocalPosition, 6);
    EXPECT_EQ(WorldObjectList->count, 0u);
    EXPECT_EQ(NetSeamCalls.shipMessages, 0u);
    // In the single game an unknown file falls back to the last slot. A client gets no such
    // fallback: the call fails, logs one line and sends the end message.
    SetLocalFile("stranger.ply");
    const std::string log = Log([&] { EXPECT_EQ(CreateLineUp(&settings_), 0); });
    EXPECT_EQ(log, "No local ship\n");
    EXPECT_EQ(NetSeamCalls.endMessages, 1u);
}

}  // namespace
