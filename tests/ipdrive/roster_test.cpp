// Games formed, grown, losing players and changing master across several
// sessions of one process (the mesh fixture): the join handshake over the
// relayed datagrams, then the roster protocol over in-process links.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/ipdrive/mesh_fixture.h"

namespace {

using namespace ipdtest;
using Strings = std::vector<std::string>;
using Pids = std::vector<int32_t>;

// Grows games of several sessions through the join handshake, then checks rosters, game states,
// the master role and notices as players join, fall silent or become unreachable. A typical test
// builds a settled game with game(n), disturbs it by cutting a link, killing a session or sending
// a hand-built record, and pumps until the others have reacted. Reading the notices takes them
// away, so a comparison covers just what arrived since the last read, and the order of pumps and
// reads matters. expectAgreeing closes many tests by comparing the survivors' rosters with one
// another.
std::string notice(int16_t type, int32_t pid) { return std::to_string(type) + ":" + std::to_string(pid); }

// Works on a copy, so the caller's list keeps its order. expectAgreeing compares rosters this way
// because their order differs between sessions; tests that care about the head of a roster look at
// the unsorted list.
Pids sorted(Pids p)
{
    std::sort(p.begin(), p.end());
    return p;
}

class Roster : public MeshTest {
protected:
    // A game of `n` sessions built one joiner at a time; every join settles
    // before the next. Notices taken on the way.
    std::vector<MeshSession*> game(int n)
    {
        // Six names limit n to 6; a larger n would read past the array. The session at index 0
        // creates the game and is its first master.
        static const char* names[] = {"ann", "bob", "cy", "dee", "eve", "fay"};
        std::vector<MeshSession*> s;
        s.push_back(create(names[0]));
        for (int i = 1; i < n; ++i) {
            s.push_back(open(names[i]));
            // EXPECT rather than ASSERT, since ASSERT returns void and this function returns a
            // vector. A failed join is reported under the joiner's name and the loop goes on.
            EXPECT_EQ(join(s.back(), s[0], names[i]), 0) << names[i];
            // A master takes one newcomer at a time and refuses the next with -10, so each join
            // has to finish before the loop comes round again.
            pump(6);
        }
        // Throws away the notices of the build-up, so a test sees only those its own steps cause.
        for (MeshSession* x : s) x->notices();
        return s;
    }
    // Every session's roster and local PID agree with one another.
    void expectAgreeing(const std::vector<MeshSession*>& s)
    {
        Pids everyone;
        for (MeshSession* x : s) everyone.push_back(x->localPid());
        for (MeshSession* x : s) {
            // A roster leaves out the session's own player. With PIDs 0, 4 and 9, say, the session
            // holding 4 must list 0 and 9.
            Pids others;
            for (int32_t pid : everyone)
                if (pid != x->localPid()) others.push_back(pid);
            EXPECT_EQ(sorted(x->roster()), sorted(others)) << x->name;
            EXPECT_EQ(x->getCurrentGame()->getState(), CGame::kInGame) << x->name;
            // A player still being added would mean a join is half done, even if the rosters
            // already match.
            EXPECT_EQ(x->getCurrentGame()->getAddingPlayer(), nullptr) << x->name;
        }
    }
};

TEST_F(Roster, CreatingAGameMakesTheLocalPlayerMasterWithAnEmptyRoster)
{
    MeshSession* a = open("ann");
    // The refused name must leave no game behind, which is why the next newGame on the same
    // session can succeed. Once a game exists, a further call gives -36.
    EXPECT_EQ(a->newGame(nullptr, nullptr, nullptr, "bad name", nullptr), -24);
    EXPECT_EQ(a->getCurrentGame(), nullptr);
    EXPECT_EQ(a->newGame(nullptr, nullptr, nullptr, "ann_the_first_of_many_names", nullptr), 0);
    EXPECT_EQ(a->localPid(), 0);
    EXPECT_NE(a->amIMaster(), 0);
    // The count covers the roster only, so a master alone in its game has zero players.
    EXPECT_EQ(a->getCurrentGame()->getNumPlayers(), 0);
    char name[100];
    EXPECT_EQ(a->getCurrentGame()->getLocalPlayer()->getPlayerName(name, sizeof(name)), 0);
    // The name given has 27 characters and is cut to 20, which ends it in the middle of "many".
    EXPECT_STREQ(name, "ann_the_first_of_man") << "the first 20 characters";
    EXPECT_EQ(a->newGame(nullptr, nullptr, nullptr, "ann", nullptr), -36);
}

TEST_F(Roster, JoiningAGameOfOnlyItsMaster)
{
    MeshSession* a = create("ann");
    MeshSession* b = open("bob");
    ASSERT_EQ(join(b, a, "bob"), 0);
    // join returns as soon as the acceptance is in, before the roster protocol has run. That
    // leaves both halves of the unfinished join visible: the joiner's state here and the master's
    // adding player below.
    EXPECT_EQ(b->getCurrentGame()->getState(), CGame::kJoiningGame);
    EXPECT_EQ(b->roster(), Pids{0});
    EXPECT_EQ(b->amIMaster(), 0);
    const int32_t bpid = b->localPid();
    EXPECT_GT(bpid, 0);
    ASSERT_NE(a->getCurrentGame()->getAddingPlayer(), nullptr);
    EXPECT_EQ(a->getCurrentGame()->getAddingPlayer()->getPID(), bpid);
    char name[100];
    b->getCurrentGame()->getPlayerHead()->getPlayerName(name, sizeof(name));
    EXPECT_STREQ(name, "ann") << "the master's name from the acceptance";

    pump(6);
    // The joiner hears -24 first and then one add notice for each player it found, here just the
    // master with PID 0. The master hears only of the newcomer.
    EXPECT_EQ(b->notices(), (Strings{"-24", notice(kHLAddPlayer, 0)}));
    EXPECT_EQ(a->notices(), (Strings{notice(kHLAddPlayer, bpid)}));
    expectAgreeing({a, b});
    // The newcomer's only messages to the master: playerReady after startAddPlayers.
    EXPECT_EQ(b->linkTo(0)->sentTypes, (std::vector<int16_t>{kPlayerReady}));
    EXPECT_EQ(a->linkTo(bpid)->sentTypes, (std::vector<int16_t>{kStartAddPlayers}));
}

TEST_F(Roster, JoiningAGameOfThreeListsTwoPlayersAndWaitsForFourConnections)
{
    std::vector<MeshSession*> s = game(3);
    MeshSession* d = open("dee");
    s[1]->alive = s[2]->alive = false; // the join alone, then one step at a time
    ASSERT_EQ(join(d, s[0], "dee"), 0);
    EXPECT_EQ(d->getCurrentGame()->getState(), CGame::kJoiningGame);
    // The master has to run first so that its messages are waiting when dee runs. In the other
    // order dee would find nothing to read and stay in kJoiningGame.
    s[0]->primeNet();
    d->primeNet();
    s[1]->alive = s[2]->alive = true;
    EXPECT_EQ(d->getCurrentGame()->getState(), CGame::kAddingInitialPlayers);
    EXPECT_EQ(d->roster().size(), 3u) << "the master and two players from addPlayer";
    // The master is not counted: a game of three leaves two players to add, while the roster
    // already holds three entries.
    EXPECT_EQ(d->getCurrentGame()->getPlayersToAdd(), 2);
    pump(6);
    const int32_t dpid = d->localPid();
    EXPECT_EQ(d->notices(), (Strings{"-24", notice(kHLAddPlayer, 0), notice(kHLAddPlayer, s[1]->localPid()),
                                     notice(kHLAddPlayer, s[2]->localPid())}));
    for (MeshSession* x : s) EXPECT_EQ(x->notices(), (Strings{notice(kHLAddPlayer, dpid)})) << x->name;
    s.push_back(d);
    expectAgreeing(s);
    // Names and addresses travelled with addPlayer.
    CPlayer* seen = nullptr;
    const int32_t bpid = s[1]->localPid();
    // The middle argument selects the key: 1 looks the player up by the PID pointed to, and 3,
    // used further down, by its position in the roster.
    ASSERT_EQ(d->getCurrentGame()->getPlayer(&seen, 1, &bpid), 0);
    char name[100];
    seen->getPlayerName(name, sizeof(name));
    EXPECT_STREQ(name, "bob");
    EXPECT_TRUE(sameAb(addrOfPlayer(seen), s[1]->ownAddr()));
    // getPlayer by index: the second of a roster of four; index 4 fails.
    std::vector<MeshSession*> five = s;
    five.push_back(open("eve"));
    ASSERT_EQ(join(five.back(), s[0], "eve"), 0);
    pump(6);
    CGame* g = s[0]->getCurrentGame();
    ASSERT_EQ(g->getNumPlayers(), 4);
    int32_t index = 1;
    ASSERT_EQ(g->getPlayer(&seen, 3, &index), 0);
    // tail links to the following entry, not to the end of the list, so position 1 is the entry
    // right after the head.
    EXPECT_EQ(seen, g->getPlayerHead()->tail);
    // Positions count from 0, so a roster of four accepts 0 to 3. A failed lookup also clears the
    // output pointer, which still held the player found before.
    index = 4;
    EXPECT_EQ(g->getPlayer(&seen, 3, &index), -40);
    EXPECT_EQ(seen, nullptr);
}

TEST_F(Roster, RefusalsAndARepeatedRequest)
{
    MeshSession* a = open("ann");
    // newGame alone does not open the game to joiners: the master answers -11 until armAdvertising
    // is called.
    ASSERT_EQ(a->newGame(nullptr, nullptr, nullptr, "ann", nullptr), 0);
    MeshSession* b = open("bob");
    EXPECT_EQ(join(b, a, "bob"), -11) << "neither direct nor advertising";
    EXPECT_EQ(b->getCurrentGame(), nullptr) << "the half-made game is released";
    a->armAdvertising();
    ASSERT_EQ(join(b, a, "bob"), 0);
    // While bob does not pump, the master is still adding him.
    b->alive = false;
    MeshSession* c = open("cy");
    // The master is still busy with bob, so a second newcomer is turned away for now; the same
    // session gets in later, once bob is settled.
    EXPECT_EQ(join(c, a, "cy"), -10);

    // bob's request again, same name and address: a second acceptance with the same PIDs.
    const int32_t bpid = b->localPid();
    char rec[kControlScratchSize];
    const int32_t total = buildJoinRequest(rec, sizeof(rec), "bob", b->ownAddr(), 777);
    pseudoMessage* h = reinterpret_cast<pseudoMessage*>(rec);
    htonHeader(&h->header);
    // A record has six local bytes in front of the network header. A datagram starts at the
    // header, so they are left out, and the header must already be in network order.
    fakesock::feedDatagram(a->getUdpSocket(), std::vector<char>(rec + 6, rec + total));
    a->primeNet();
    const std::vector<fakesock::Datagram>& sent = fakesock::at(a->getUdpSocket()).sent;
    ASSERT_FALSE(sent.empty());
    std::vector<char> answer = sent.back().bytes;
    EXPECT_EQ(sent.back().port, v(b->ownAddr().port));
    // 18 bytes of header and 32 of body.
    ASSERT_EQ(answer.size(), 50u) << "an acceptance";
    ASSERT_EQ(checkDatagram(answer.data(), static_cast<int32_t>(answer.size())), 0);
    JoinAcceptedBody ack;
    ASSERT_EQ(readJoinAccepted(answer.data() + kHeaderSize, 32, &ack), 0);
    EXPECT_EQ(ack.myPID, 0);
    // An unchanged PID shows that the repeat was matched to the pending newcomer and did not
    // create another one.
    EXPECT_EQ(ack.yourPID, bpid);
    // The acceptance returns the tick of the request it answers, so 777 proves that this is the
    // reply to the repeated request and not the first one.
    EXPECT_EQ(ack.sendTick, 777u);
    fakesock::at(a->getUdpSocket()).sent.clear();

    b->alive = true;
    pump(6);
    b->notices();
    // A name already in the roster, from another address.
    EXPECT_EQ(join(c, a, "bob"), -9);
    EXPECT_EQ(join(c, a, "cy"), 0);
    // The two refusals left cy's session fit to join: a clash of names with -9 is followed by a
    // successful attempt under a free name.
    pump(6);
    expectAgreeing({a, b, c});
}

TEST_F(Roster, TheMasterGivesUpANewcomerThatNeverReportsReady)
{
    std::vector<MeshSession*> s = game(2);
    MeshSession* c = open("cy");
    ASSERT_EQ(join(c, s[0], "cy"), 0);
    c->alive = false;   // joined, then silent: never reads startAddPlayers
    pump(2);
    CGame* master = s[0]->getCurrentGame();
    ASSERT_NE(master->getAddingPlayer(), nullptr);
    EXPECT_EQ(master->getHaveSentAddPlayer(), 1);
    ASSERT_NE(s[1]->getCurrentGame()->getAddingPlayer(), nullptr) << "bob was told of cy";
    // The limit itself still counts as waiting. Exactly kGiveUpAddTicks after the player was added
    // nothing may happen; only a later tick ends the wait.
    setTicks(master->getPlayerAddedTime() + CGame::kGiveUpAddTicks);
    pump(1);
    EXPECT_NE(master->getAddingPlayer(), nullptr) << "not before more than 48000 ticks";
    setTicks(master->getPlayerAddedTime() + CGame::kGiveUpAddTicks + 2);
    pump(2);
    EXPECT_EQ(master->getAddingPlayer(), nullptr);
    EXPECT_EQ(s[1]->getCurrentGame()->getAddingPlayer(), nullptr) << "the roster was sent dropPlayer";
    // The add notice is posted when a join completes, so one given up midway leaves neither an add
    // nor a drop notice.
    EXPECT_EQ(s[0]->notices(), Strings{}) << "the host never heard of the newcomer";
    expectAgreeing(s);
}

TEST_F(Roster, ALostPlayerIsDroppedByTheMasterOnAComplaint)
{
    std::vector<MeshSession*> s = game(4);
    const int32_t p1 = s[1]->localPid(), p2 = s[2]->localPid(), p3 = s[3]->localPid();
    // PIDs rise in the order of joining, so p1 to p3 are also in order of PID.
    ASSERT_LT(p1, p2);
    ASSERT_LT(p2, p3);
    // Player 2 loses player 3; the master still reaches 3.
    s[2]->linkTo(p3)->cut(true);
    pump(1);
    // A player that loses another does not drop it by itself; it complains to the master, whose
    // decision then reaches the whole roster.
    EXPECT_EQ(s[2]->linkTo(0)->sentTypes.back(), kComplainStruct);
    pump(6);
    for (int i = 0; i < 3; ++i) {
        // Must be checked before notices() is called below, because taking the notice empties the
        // delete list. The player has already left the roster by now, hence the size of 2.
        EXPECT_EQ(s[i]->getCurrentGame()->getNumDelPlayers(), 1) << "kept until the notice is taken";
        EXPECT_EQ(s[i]->notices(), Strings{notice(kDropPlayer, p3)}) << s[i]->name;
        EXPECT_EQ(s[i]->roster().size(), 2u) << s[i]->name;
    }
    // Taking the notice destroyed the player.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s[i]->getCurrentGame()->getDeleteHead(), nullptr);
    expectAgreeing({s[0], s[1], s[2]});
    // The dropped player lost everybody it reached: its game is lost.
    EXPECT_EQ(s[3]->notices(), Strings{"-27"});
    EXPECT_EQ(s[3]->getCurrentGame()->getLocalPlayer(), nullptr) << "released with the notice";
    EXPECT_EQ(s[3]->getCurrentGame()->getState(), CGame::kInStaleGame);
}

TEST_F(Roster, ALostMasterIsReplacedByTheLowestPlayer)
{
    std::vector<MeshSession*> s = game(4);
    const int32_t p1 = s[1]->localPid(), p2 = s[2]->localPid(), p3 = s[3]->localPid();
    kill(s[0]);
    pump(4);
    EXPECT_NE(s[1]->amIMaster(), 0);
    EXPECT_EQ(s[1]->linkTo(p2)->sentTypes.back(), kChangeMaster);
    for (int i = 1; i < 4; ++i) {
        // The survivors see the old master dropped as PID 0 and get no separate notice about the
        // new one.
        EXPECT_EQ(s[i]->notices(), Strings{notice(kDropPlayer, 0)}) << s[i]->name;
        // The take-over clears the complaint and its time limit, so neither carries over to the
        // new master.
        EXPECT_EQ(s[i]->getCurrentGame()->getLastComplaintTicks(), 0);
        EXPECT_EQ(s[i]->getCurrentGame()->getAssumeMasterTickLimit(), 0);
    }
    EXPECT_EQ(s[1]->roster(), (Pids{p2, p3}));
    // The master stands at the head of the other players' rosters, so the head must have changed
    // from 0 to p1.
    EXPECT_EQ(s[2]->roster().front(), p1);
    EXPECT_EQ(s[3]->roster().front(), p1);
    EXPECT_EQ(s[2]->amIMaster(), 0);
    expectAgreeing({s[1], s[2], s[3]});

    // The new master advertises and admits a joiner above every PID of the game.
    s[1]->armAdvertising();
    MeshSession* e = open("eve");
    ASSERT_EQ(join(e, s[1], "eve"), 0);
    pump(6);
    EXPECT_GT(e->localPid(), p3);
    expectAgreeing({s[1], s[2], s[3], e});
}

TEST_F(Roster, TheChangeMasterMessageNamesTheKeptPlayersAndTheSender)
{
    std::vector<MeshSession*> s = game(4);
    const int32_t p1 = s[1]->localPid(), p2 = s[2]->localPid(), p3 = s[3]->localPid();
    // Player 1 first hears the complaints, then loses the master itself:
    // it takes over at once.
    char rec[kRecordHeadSize + 4];
    buildPidMessage(rec, sizeof(rec), kComplainStruct, 0);
    // The complaint goes to player 1 and not to the master, since the master is the one complained
    // about. Player 1 records its time and its subject, PID 0.
    s[2]->linkTo(p1)->sendControlMsg(rec, 1);
    s[1]->primeNet();
    EXPECT_NE(s[1]->getCurrentGame()->getLastComplaintTicks(), 0);
    EXPECT_EQ(s[1]->getCurrentGame()->getLastComplaintPID(), 0);
    s[1]->linkTo(0)->cut(true);
    s[1]->primeNet();
    EXPECT_NE(s[1]->amIMaster(), 0) << "a complaint about the head had arrived";
    // What player 2 received: changeMaster {3: p2, p3, p1}.
    CNetQueue* q = s[2]->queue(-1);
    std::vector<char> buf(600);
    bool seen = false;
    while (q->getNumMsg() > 0) {
        // Set again on each round because getMsg takes it by pointer. The 600-byte buffer leaves
        // space for the record head in front of a body of up to 500 bytes.
        int32_t room = 500;
        ASSERT_EQ(q->getMsg(buf.data(), &room), 0);
        pseudoMessage h;
        std::memcpy(&h, buf.data(), sizeof(h));
        // Other control records may lie ahead of the one wanted, so they are taken and skipped.
        if (v(h.header.netMsg.classType) != kChangeMaster) continue;
        int32_t pids[100], n = 0;
        ASSERT_EQ(readChangeMaster(buf.data() + kRecordHeadSize, v(h.header.userMessage.messageSize), pids, 100, &n), 0);
        EXPECT_EQ(Pids(pids, pids + n), (Pids{p2, p3, p1}));
        EXPECT_EQ(v(h.header.netMsg.PID), p1);
        // 28 fixed bytes and 4 for each PID listed, which makes 40 for three.
        EXPECT_EQ(v(h.header.userMessage.messageSize), 28 + 4 * 3);
        seen = true;
    }
    // Without the flag an empty queue would skip the loop and let the test pass.
    EXPECT_TRUE(seen);
}

TEST_F(Roster, AChangeMasterWithoutTheReceiverLosesTheGame)
{
    std::vector<MeshSession*> s = game(4);
    const int32_t p1 = s[1]->localPid(), p2 = s[2]->localPid(), p3 = s[3]->localPid();
    // The sender p1 is in the list, so the absence of the receiver p2 is the only reason for the
    // loss.
    const int32_t pids[] = {p3, p1};
    char rec[kControlScratchSize];
    buildChangeMaster(rec, sizeof(rec), pids, 2);
    s[1]->linkTo(s[2]->localPid())->sendControlMsg(rec, 1);
    s[2]->primeNet();
    EXPECT_EQ(s[2]->notices(), Strings{"-27"});
    EXPECT_EQ(s[2]->getCurrentGame()->getState(), CGame::kInStaleGame);
    EXPECT_EQ(s[2]->getCurrentGame()->getLocalPlayer(), nullptr);
    // A lost game takes what reaches it and handles none of it.
    buildPidMessage(rec, sizeof(rec), kDropPlayer, p1);
    s[0]->linkTo(p2)->sendControlMsg(rec, 1);
    s[2]->primeNet();
    EXPECT_EQ(s[2]->queue(-1)->getNumMsg(), 0);
    EXPECT_EQ(s[2]->notices(), Strings{});
    // A changeMaster from a player that does not name itself is not honoured.
    const int32_t others[] = {p2, p3};
    buildChangeMaster(rec, sizeof(rec), others, 2);
    s[1]->linkTo(p3)->sendControlMsg(rec, 1);
    s[3]->primeNet();
    EXPECT_EQ(s[3]->notices(), Strings{});
    // The mirror image of the first case: the list names the receiver p3 but not the sender p1,
    // and the roster still has the old master at its head.
    EXPECT_EQ(s[3]->roster().front(), 0);
}

TEST_F(Roster, TheLastPlayerLeftWithAnUnreachableMasterLosesTheGame)
{
    std::vector<MeshSession*> s = game(2);
    kill(s[0]);
    pump(2);
    // With four players the survivors pick a new master; here nobody else is left to play with, so
    // the loss of the master ends the game with -27.
    EXPECT_EQ(s[1]->notices(), Strings{"-27"});
    EXPECT_EQ(s[1]->getCurrentGame()->getState(), CGame::kInStaleGame);
}

TEST_F(Roster, ANewcomerThatLosesTheMasterWhileJoiningFailsTheJoin)
{
    std::vector<MeshSession*> s = game(1);
    MeshSession* b = open("bob");
    ASSERT_EQ(join(b, s[0], "bob"), 0);
    b->linkTo(0)->cut(true);
    b->primeNet();
    // -25 marks a join that failed, unlike the -27 of a player that was already in the game.
    EXPECT_EQ(b->notices(), Strings{"-25"});
    EXPECT_EQ(b->roster(), Pids{});
    EXPECT_EQ(b->getCurrentGame()->getState(), CGame::kInStaleGame);
    pump(2);
    EXPECT_EQ(s[0]->getCurrentGame()->getAddingPlayer(), nullptr) << "the master gave the newcomer up";
    EXPECT_EQ(s[0]->notices(), Strings{});
}

TEST_F(Roster, ANewcomerThatLosesAPlayerWhileAddingAbortsTheJoin)
{
    std::vector<MeshSession*> s = game(3);
    MeshSession* d = open("dee");
    ASSERT_EQ(join(d, s[0], "dee"), 0);
    // dee takes startAddPlayers and the addPlayer messages, then loses bob.
    for (MeshSession* x : s) x->primeNet();
    // A single control pass keeps dee in kAddingInitialPlayers. Pumping the mesh could finish the
    // join before bob is cut off.
    d->controlPass();
    ASSERT_EQ(d->getCurrentGame()->getState(), CGame::kAddingInitialPlayers);
    d->linkTo(s[1]->localPid())->cut(true);
    d->primeNet();
    EXPECT_EQ(d->linkTo(0, false), nullptr) << "the roster is destroyed";
    EXPECT_EQ(d->notices(), Strings{"-25"});
    pump(4);
    EXPECT_EQ(s[0]->getCurrentGame()->getAddingPlayer(), nullptr) << "abortAddPlayer reached the master";
    // The other players had been told of dee as well, so they too must forget her before the
    // rosters can agree.
    for (int i = 1; i < 3; ++i) EXPECT_EQ(s[i]->getCurrentGame()->getAddingPlayer(), nullptr);
    expectAgreeing(s);
}

} // namespace
