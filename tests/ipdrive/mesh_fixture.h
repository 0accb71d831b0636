// Several sessions in one process over scripted sockets whose player
// connections are in-process links: what one end sends reaches the other
// end's session at once, a link is up when both ends exist, and a link that
// is cut or whose end is destroyed tells the other end it closed. The join
// datagrams travel over the scripted UDP sockets, relayed between them while
// a joiner waits. Used to run the roster protocol, loss handling and master
// change end to end without a network.
#ifndef TESTS_IPDRIVE_MESH_FIXTURE_H
#define TESTS_IPDRIVE_MESH_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ipdrive/cgame.h"
#include "ipdrive/cqueue.h"
#include "ipdrive/ctcpipse.h"
#include "ipdrive/ctcpippl.h"
#include "tests/ipdrive/fake_sockio.h"
#include "tests/ipdrive/ipd_fixture.h"

namespace ipdtest {

struct Mesh;
struct MeshSession;

inline bool sameAb(const ab& a, const ab& b) { return a.ipAddr == b.ipAddr && a.port == b.port; }

inline ab addrOfPlayer(CPlayer* p)
{
    ab a{};
    int32_t size = 0;
    p->getAddr(reinterpret_cast<char*>(&a), &size);
    return a;
}

class MeshLink : public CConnection {
public:
    MeshLink(const connectionInit& init, CSession* session, CPlayer* toWho)
        : CConnection(init, session)
    {
        toWhom = toWho;
        curState.otherCID = -1;
        curState.otherPID = toWho->getPID();
    }
    ~MeshLink() override { unpair(true); }

    void pairWith(MeshLink* other)
    {
        peer = other;
        other->peer = this;
        curState.otherCID = other->CID;
        other->curState.otherCID = CID;
        curState.state = 0;
        other->curState.state = 0;
        // Told on the next pump, as a real connection's event arrives later.
        toAnnounce = other->toAnnounce = true;
    }
    // The link goes down; the far end hears that it closed (and this end
    // too when `bothEnds`).
    void cut(bool bothEnds)
    {
        const bool was = peer != nullptr;
        unpair(true);
        if (bothEnds && was) post(kConnectionClosed);
    }
    bool paired() const { return peer != nullptr; }

    int16_t sendData(void* buf, int32_t len, int16_t) override
    {
        if (peer == nullptr) return 9000 - 10057;
        sentTypes.push_back(static_cast<dummyMessage*>(buf)->netMsg.classType);
        std::vector<char> copy(static_cast<char*>(buf), static_cast<char*>(buf) + len);
        peer->curSession->routeMessage(copy.data(), len);
        return 0;
    }
    int16_t rcvMsg(void* buf, int32_t len) override
    {
        dummyMessage h;
        if (len < kHeaderSize) return -1;
        std::memcpy(&h, buf, sizeof(h));
        CNetQueue* q = nullptr;
        if (curSession->getQueue(&q, h.netMsg.classType) != 0) return -1;
        localMessage local{curSession->getNetTicks(), 1};
        return q->addMsg(local, h, static_cast<char*>(buf) + kHeaderSize) == 0 ? 0 : -2;
    }
    int16_t sendMsg(message* msg, int16_t) override { return sendHostMsg(msg); }
    int16_t primeConnection() override
    {
        if (toAnnounce && peer) post(kConnectionEstablished);
        toAnnounce = false;
        return 0;
    }
    int16_t rcvData() override { return 0; }
    int16_t isConnectionUp() override { return peer != nullptr && curState.state == 0 ? 1 : 0; }

    std::vector<int16_t> sentTypes;

private:
    void post(int16_t type) { postEvent(type, toWhom->getPID(), CID, nullptr, 0, curSession->getNetTicks(), 1); }
    void unpair(bool tellPeer)
    {
        if (peer == nullptr) return;
        MeshLink* other = peer;
        peer = nullptr;
        other->peer = nullptr;
        curState.state = bit(kStale);
        other->curState.state = bit(kStale);
        if (tellPeer) other->post(kConnectionClosed);
    }
    MeshLink* peer = nullptr;
    bool toAnnounce = false;
};

struct Mesh {
    std::vector<MeshSession*> sessions;
    MeshSession* byAddr(const ab& a);
    // Datagrams sent on one scripted UDP socket reach the socket bound to
    // their port.
    void relay()
    {
        for (auto& kv : fakesock::world().sockets) {
            std::vector<fakesock::Datagram> out;
            out.swap(kv.second.sent);
            for (const fakesock::Datagram& d : out)
                for (auto& to : fakesock::world().sockets)
                    if (!to.second.stream && to.second.port == d.port) to.second.datagramsIn.push_back(d.bytes);
        }
    }
};

class MeshPlayer : public CTcpIpPlayer {
public:
    explicit MeshPlayer(Mesh* m) : mesh(m) {}
    int16_t newConnection(const connectionInit& init, CConnection** out) override;
    Mesh* mesh;
};

struct MeshSession : CTcpIpSession {
    MeshSession(Mesh* m, const char* n) : mesh(m), name(n) { m->sessions.push_back(this); }
    ~MeshSession() override { closeGS(); }
    int16_t getNewPlayer(CPlayer** out) override
    {
        *out = new MeshPlayer(mesh);
        return 0;
    }
    using CTcpIpSession::controlPass;
    void armAdvertising() { lastAdTick = 1; }
    ab ownAddr() const { return ab{sessionAddr, udpPort}; }
    CNetQueue* queue(int16_t cls)
    {
        CNetQueue* q = nullptr;
        getQueue(&q, cls);
        return q;
    }
    // The notices waiting in class 1 as "type:pid" words, taken.
    std::vector<std::string> notices()
    {
        std::vector<std::string> out;
        CNetQueue* q = queue(1);
        std::vector<char> buf(600);
        while (q && q->getNumMsg() > 0) {
            int32_t room = 500;
            if (q->getMsg(buf.data(), &room) != 0) break;
            pseudoMessage h;
            std::memcpy(&h, buf.data(), sizeof(h));
            std::string word = std::to_string(v(h.header.netMsg.classType));
            if (v(h.header.userMessage.messageSize) >= 4) {
                int32_t pid;
                std::memcpy(&pid, buf.data() + kRecordHeadSize, 4);
                word += ":" + std::to_string(pid);
            }
            out.push_back(word);
        }
        return out;
    }
    // PIDs of the roster, head first.
    std::vector<int32_t> roster() const
    {
        std::vector<int32_t> out;
        for (CPlayer* p = netGame ? netGame->getPlayerHead() : nullptr; p; p = p->tail) out.push_back(p->getPID());
        return out;
    }
    int32_t localPid() const
    {
        CPlayer* l = netGame ? netGame->getLocalPlayer() : nullptr;
        return l ? l->getPID() : -99;
    }
    MeshLink* linkTo(int32_t pid, bool lossless = true)
    {
        CPlayer* p = nullptr;
        if (netGame == nullptr || netGame->getPlayer(&p, 1, &pid) != 0) return nullptr;
        return static_cast<MeshLink*>(lossless ? p->getDefaultLossless() : p->getDefaultLossy());
    }
    Mesh* mesh;
    std::string name;
    bool alive = true;
};

inline MeshSession* Mesh::byAddr(const ab& a)
{
    for (MeshSession* s : sessions)
        if (s->alive && sameAb(s->ownAddr(), a)) return s;
    return nullptr;
}

inline int16_t MeshPlayer::newConnection(const connectionInit& init, CConnection** out)
{
    *out = nullptr;
    if (PID < 0 || curGame == nullptr) return -1;
    const int16_t type = init.lossy.connectionType;
    if (type != CSession::kLossyType && type != CSession::kLosslessType) return -3;
    CTcpIpSession* own = static_cast<CTcpIpSession*>(curGame->getCurSession());
    MeshLink* link = new MeshLink(init, own, this);
    linkConnection(link);
    *out = link;
    // The far end: the session at this player's address, its player at ours.
    MeshSession* far = mesh->byAddr(addrOfPlayer(this));
    CGame* farGame = far ? far->getCurrentGame() : nullptr;
    if (farGame == nullptr) return 0;
    const ab ours{own->getSessionAddr(), own->getUdpPort()};
    std::vector<CPlayer*> candidates;
    if (farGame->getAddingPlayer()) candidates.push_back(farGame->getAddingPlayer());
    for (CPlayer* p = farGame->getPlayerHead(); p; p = p->tail) candidates.push_back(p);
    for (CPlayer* p : candidates) {
        if (!sameAb(addrOfPlayer(p), ours)) continue;
        for (CConnection* c = p->getConnectHead(); c; c = c->tail) {
            MeshLink* m = dynamic_cast<MeshLink*>(c);
            if (m && !m->paired() && m->getConnectionType() == type) {
                link->pairWith(m);
                return 0;
            }
        }
    }
    return 0;
}

// Tests over the mesh: a fresh scripted world whose host name resolves.
class MeshTest : public FakeClockTest {
protected:
    void SetUp() override
    {
        FakeClockTest::SetUp();
        fakesock::reset();
        fakesock::world().hosts["fakehost"] = {fakesock::addr(127, 0, 0, 1)};
    }
    void TearDown() override
    {
        fakesock::world().onPeek = nullptr;
        all.clear();
        FakeClockTest::TearDown();
    }
    MeshSession* open(const char* name)
    {
        all.push_back(std::make_unique<MeshSession>(&mesh, name));
        MeshSession* s = all.back().get();
        EXPECT_EQ(s->openGS(nullptr), 0);
        s->newQueue(2, 20000, nullptr, nullptr);
        return s;
    }
    // Every live session pumps once, the datagrams are relayed, time moves.
    void pump(int rounds = 1)
    {
        for (int i = 0; i < rounds; ++i) {
            for (MeshSession* s : mesh.sessions)
                if (s->alive) s->primeNet();
            mesh.relay();
            gMs += 17;
        }
    }
    MeshSession* create(const char* name)
    {
        MeshSession* s = open(name);
        EXPECT_EQ(s->newGame(nullptr, nullptr, nullptr, name, nullptr), 0);
        s->armAdvertising();
        return s;
    }
    // `joiner` joins the game of `master` as from a game list; the others
    // pump while it waits. The result of newGame.
    int16_t join(MeshSession* joiner, MeshSession* master, const char* name)
    {
        CTcpIpPlayer entry;
        const ab to = master->ownAddr();
        entry.setAddr(reinterpret_cast<const char*>(&to));
        entry.setPlayerName(master->name.c_str());
        fakesock::world().onPeek = [this]() { pump(); };
        const int16_t r = joiner->newGame(nullptr, nullptr, &entry, name, nullptr);
        fakesock::world().onPeek = nullptr;
        return r;
    }
    // Kills a session as a process dies: its links close, it pumps no more.
    void kill(MeshSession* s)
    {
        s->alive = false;
        CGame* g = s->getCurrentGame();
        if (g == nullptr) return;
        if (g->getAddingPlayer()) g->getAddingPlayer()->closeConnections();
        for (CPlayer* p = g->getPlayerHead(); p; p = p->tail) p->closeConnections();
    }
    Mesh mesh;
    std::vector<std::unique_ptr<MeshSession>> all;
};

} // namespace ipdtest

#endif
