/*
 * Keeps the roster of a networked game and runs the protocol by which players join, leave and
 * replace a lost master. primeGame drives the connections, while processMessages takes records off
 * the session's control queue and passes them to handlers that act according to inGame. On a peer
 * that is not master, the head of the player list stands for the master; the local player is kept
 * outside the list. Results reach the host as notices in queue 1, and a dropped player stays in
 * the delete list until processQGetMsg is given its kDropPlayer notice.
 */
#include "ipdrive/cgame.h"

#include <cstring>

#include "ipdrive/cconn.h"
#include "ipdrive/cplayer.h"
#include "ipdrive/cqueue.h"
#include "ipdrive/csession.h"
#include "ipdrive/links.h"
#include "ipdrive/sockio.h"

CGame::CGame(CSession* session)
    : haveSentAddPlayer(0), inGame(kNotInGame), playersToAdd(0), numPlayers(0), numDelPlayers(0),
      assumeMasterTickLimit(0), lastComplaintTicks(0), lastComplaintPID(0), curSession(session),
      playerHead(nullptr), playerTail(nullptr), deleteHead(nullptr), deleteTail(nullptr),
      localPlayer(nullptr), addingPlayer(nullptr), playerAddedTime(0), initialPlayers(0)
{
}

// destructor() does not touch addingPlayer, so that one is deleted separately here.
CGame::~CGame()
{
    destructor();
    delete addingPlayer;
    addingPlayer = nullptr;
}

namespace {

void destroyList(CPlayer** head, CPlayer** tail, int32_t* count)
{
    CPlayer* p = *head;
    while (p != nullptr) {
        // The link is read before the delete, because it lives inside the player being freed.
        CPlayer* next = p->tail;
        delete p;
        p = next;
    }
    *head = *tail = nullptr;
    *count = 0;
}

} // namespace

// Also run by processQGetMsg when the game is lost. It leaves null pointers and zero counts
// behind, so the later run from ~CGame finds nothing to delete twice.
void CGame::destructor()
{
    destroyList(&playerHead, &playerTail, &numPlayers);
    destroyList(&deleteHead, &deleteTail, &numDelPlayers);
    delete localPlayer;
    localPlayer = nullptr;
}

int16_t CGame::genAddPlayer(CPlayer** head, CPlayer** tail, CPlayer* p, int32_t* count)
{
    linkAppend(head, tail, p);
    ++*count;
    return 0;
}

// Unlinks without deleting: after a 0 the caller owns the player and must list it elsewhere or
// free it. On -1 the count is unchanged.
int16_t CGame::genRemovePlayer(CPlayer** head, CPlayer** tail, CPlayer* p, int32_t* count)
{
    // Only a member may be unlinked, or the list would be corrupted.
    if (!linkRemove(head, tail, p, *count)) return -1;
    --*count;
    return 0;
}

int16_t CGame::addPlayer(CPlayer* p)
{
    genAddPlayer(&playerHead, &playerTail, p, &numPlayers);
    p->setNetGame(this);
    return 0;
}

int16_t CGame::removePlayer(CPlayer* p)
{
    return genRemovePlayer(&playerHead, &playerTail, p, &numPlayers);
}

int16_t CGame::addDeletedPlayer(CPlayer* p)
{
    return genAddPlayer(&deleteHead, &deleteTail, p, &numDelPlayers);
}

int16_t CGame::movePlayerToTop(CPlayer* p)
{
    // The player is unlinked before its links are rewritten below, and one that is not in the
    // roster is refused with nothing changed. The removal lowered numPlayers, so it is raised
    // again at the end.
    if (removePlayer(p) != 0) return -1;
    p->head = nullptr;
    p->tail = playerHead;
    if (playerHead) {
        playerHead->head = p;
        // The old single entry now has a follower ahead of it: it is the tail.
        if (playerTail == nullptr) playerTail = playerHead;
    }
    playerHead = p;
    ++numPlayers;
    return 0;
}

CPlayer* CGame::findByPid(CPlayer* head, int32_t pid)
{
    for (CPlayer* p = head; p != nullptr; p = p->tail)
        if (p->getPID() == pid) return p;
    return nullptr;
}

// Lookup modes 1 and 5 both search this one list by PID, and 3 goes by position. Unlike getPlayer,
// no mode here considers the local or the joining player.
int16_t CGame::genGetPlayer(CPlayer* head, CPlayer*, int32_t count, CPlayer** out, int16_t toDo,
                            const int32_t* inParam)
{
    *out = nullptr;
    switch (toDo) {
    case 1:
    case 5:
        *out = findByPid(head, *inParam);
        break;
    case 3: {
        const int32_t index = *inParam;
        // With count 3, index 2 follows two links to the last player, while 3 and -1 find nothing
        // and give -40.
        if (index < 0 || index >= count) break;
        CPlayer* p = head;
        for (int32_t i = 0; i < index && p != nullptr; ++i) p = p->tail;
        *out = p;
        break;
    }
    default:
        break;
    }
    return *out ? 0 : -40;
}

// Mode 1 finds remote players including the one still joining, 3 goes by roster position, 4 gives
// the local player, and 5 finds the local player or a roster member but not the joining one.
// Callers that must rule out every known PID therefore check addingPlayer themselves after mode 5.
int16_t CGame::getPlayer(CPlayer** out, int16_t toDo, const int32_t* inParam)
{
    *out = nullptr;
    switch (toDo) {
    case 1:
        *out = findByPid(playerHead, *inParam);
        if (*out == nullptr && addingPlayer && addingPlayer->getPID() == *inParam) *out = addingPlayer;
        break;
    case 3:
        return genGetPlayer(playerHead, playerTail, numPlayers, out, toDo, inParam);
    case 4:
        *out = localPlayer;
        break;
    case 5:
        if (localPlayer && localPlayer->getPID() == *inParam) *out = localPlayer;
        else *out = findByPid(playerHead, *inParam);
        break;
    default:
        break;
    }
    return *out ? 0 : -40;
}

int16_t CGame::getConnection(CConnection** out, int32_t cid)
{
    *out = nullptr;
    // The joining player is not in the roster yet, so its connections have to be searched
    // separately.
    if (addingPlayer && addingPlayer->getConnection(cid, out) == 0 && *out) return 0;
    for (CPlayer* p = playerHead; p != nullptr; p = p->tail)
        if (p->getConnection(cid, out) == 0 && *out) return 0;
    *out = nullptr;
    return -41;
}

// ---- Helpers of the roster protocol ----

bool CGame::streamUp(CPlayer* p)
{
    CConnection* c = p ? p->getDefaultLossless() : nullptr;
    return c != nullptr && c->isConnectionUp() == 1;
}

bool CGame::bothUp(CPlayer* p)
{
    // Both default connections must exist and be up; onConnectionEstablished counts a player as
    // ready only then.
    CConnection* lossy = p ? p->getDefaultLossy() : nullptr;
    return streamUp(p) && lossy != nullptr && lossy->isConnectionUp() == 1;
}

bool CGame::isDefaultConnectionOf(CPlayer* p, int32_t cid) const
{
    CConnection* c = nullptr;
    // Sticky marks the two default connections of a player.
    return p != nullptr && p->getConnection(cid, &c) == 0 && c != nullptr && c->isSticky();
}

int16_t CGame::sendLossless(CPlayer* to, void* rec)
{
    // A null player or one without a default stream gives -41, so callers may pass playerHead
    // without testing for an empty roster.
    CConnection* c = to ? to->getDefaultLossless() : nullptr;
    return c ? c->sendControlMsg(rec, 1) : int16_t(-41);
}

int16_t CGame::sendLossy(CPlayer* to, void* rec)
{
    CConnection* c = to ? to->getDefaultLossy() : nullptr;
    return c ? c->sendControlMsg(rec, 1) : int16_t(-41);
}

void CGame::sendToRoster(void* rec, CPlayer* except)
{
    // sendControlMsg stamps the header for each receiver; the body is shared.
    for (CPlayer* p = playerHead; p != nullptr; p = p->tail)
        if (p != except) sendLossless(p, rec);
}

// Tells the host about a change through queue 1, not the control queue that processMessages reads.
// A notice that finds no queue or cannot be built is dropped.
void CGame::postNotice(int16_t classType, bool hasPid, int32_t pid)
{
    CNetQueue* notices = nullptr;
    if (curSession->getQueue(&notices, 1) != 0) return;
    // Room for the record head and one 32-bit PID, the largest body a notice carries.
    char rec[kRecordHeadSize + 4];
    if (buildHostNotice(rec, sizeof(rec), classType, hasPid, pid, curSession->getLocalTicks(),
                        curSession->getNetTicks()) < 0)
        return;
    const pseudoMessage* head = reinterpret_cast<const pseudoMessage*>(rec);
    notices->addMsg(head->localMsg, head->header, messageData(rec));
}

void CGame::moveToDeleteList(CPlayer* p, bool notify)
{
    // A player outside the roster is left alone, so a second call for the same player neither
    // lists it twice nor posts a second notice.
    if (removePlayer(p) != 0) return;
    p->closeConnections();
    // The player is kept alive with its connections closed, so the host can still look at it until
    // the kDropPlayer notice is processed.
    genAddPlayer(&deleteHead, &deleteTail, p, &numDelPlayers);
    // Callers passing false post the notice themselves, after the other players have been told.
    if (notify) postNotice(kDropPlayer, true, p->getPID());
}

void CGame::destroyAddingPlayer()
{
    delete addingPlayer;
    addingPlayer = nullptr;
    // The flag belongs to the joining player just freed; left set, the next newcomer would be
    // treated as already announced and never be described to the roster.
    haveSentAddPlayer = 0;
}

void CGame::destroyRoster() { destroyList(&playerHead, &playerTail, &numPlayers); }

// Only marks the game stale and leaves the players in place. They are freed when the kGameLost
// notice comes to processQGetMsg.
void CGame::loseGame()
{
    postNotice(kGameLost, false, 0);
    inGame = kInStaleGame;
}

void CGame::failJoin()
{
    destroyRoster();
    CNetQueue* control = nullptr;
    // Control records still waiting refer to the join that just failed, so they are thrown away
    // before the host is told.
    if (curSession->getQueue(&control, -1) == 0) control->flushQueue();
    postNotice(kJoinFailed, false, 0);
    inGame = kInStaleGame;
}

void CGame::clearComplaint()
{
    assumeMasterTickLimit = 0;
    lastComplaintTicks = 0;
    lastComplaintPID = 0;
}

// Players in the delete list count too, since their PIDs are still held by live objects. The
// result is -1 when there is no player at all.
int32_t CGame::highestPID() const
{
    int32_t top = -1;
    auto see = [&top](const CPlayer* p) {
        if (p && p->getPID() > top) top = p->getPID();
    };
    see(localPlayer);
    see(addingPlayer);
    for (const CPlayer* p = playerHead; p != nullptr; p = p->tail) see(p);
    for (const CPlayer* p = deleteHead; p != nullptr; p = p->tail) see(p);
    return top;
}

// ---- The per-frame step ----

void CGame::primeGame()
{
    if (inGame == kInStaleGame) return; // a lost game handles nothing more
    if (addingPlayer) addingPlayer->primePlayer();
    for (CPlayer* p = playerHead; p != nullptr; p = p->tail) p->primePlayer();
    // Only the master introduces a newcomer; other peers just keep their connections to it going
    // and wait for the master's word.
    if (curSession->amIMaster() && addingPlayer) primeAddingPlayer();
}

void CGame::primeAddingPlayer()
{
    // Works in two stages. Until haveSentAddPlayer is set it waits for the newcomer's stream and
    // then introduces everyone; afterwards it only waits for onPlayerReady to take the newcomer
    // over, and gives up when the time limit passes.
    CPlayer* newcomer = addingPlayer;
    if (haveSentAddPlayer) {
        if (curSession->getLocalTicks() - playerAddedTime > kGiveUpAddTicks) {
            // The roster was told of the newcomer: it is told it is gone.
            char rec[kRecordHeadSize + 4];
            buildPidMessage(rec, sizeof(rec), kDropPlayer, newcomer->getPID());
            sendToRoster(rec, nullptr);
            destroyAddingPlayer();
        }
        return;
    }
    if (!streamUp(newcomer)) return;
    char rec[kControlScratchSize];
    // numPlayers leaves out the master itself, matching the newcomer's count in
    // onConnectionEstablished, which skips the head of its own roster.
    buildStartAddPlayers(rec, sizeof(rec), numPlayers);
    if (sendLossless(newcomer, rec) != 0) return; // tried again next frame

    // Each call overwrites rec, so a description has to be sent before the next one is built. A
    // name that cannot be read goes out empty, and a long one is cut to kPlayerNameChars.
    auto describe = [&rec](CPlayer* who) {
        char name[100];
        if (who->getPlayerName(name, sizeof(name)) != 0) name[0] = 0;
        ab addr{};
        int32_t size = 0;
        who->getAddr(reinterpret_cast<char*>(&addr), &size);
        who->convAddrToNet();
        const size_t len = std::strlen(name);
        return buildAddPlayer(rec, sizeof(rec), who->getPID(), name,
                              static_cast<int16_t>(len > kPlayerNameChars ? kPlayerNameChars : len),
                              addr) > 0;
    };
    // Introductions go both ways. With three roster players the newcomer receives a start record
    // saying 3 and three descriptions, and each of the three receives one description of the
    // newcomer.
    for (CPlayer* p = playerHead; p != nullptr; p = p->tail) {
        if (describe(newcomer)) sendLossless(p, rec);
        if (describe(p)) sendLossless(newcomer, rec);
    }
    haveSentAddPlayer = 1;
    sockio::debugText("Est Init Connect Message");
}

// ---- The dispatcher ----

int16_t CGame::processMessages(const pseudoMessage* header)
{
    // Returns 0 to leave the message in the queue for someone else and 1 once it has been
    // consumed. Type and PID are read up front because the dispatch below needs them after the
    // record has been taken off the queue.
    const int16_t type = header->header.netMsg.classType;
    const int32_t pid = header->header.netMsg.PID;
    bool handled = true;
    switch (type) {
    case kAddPlayer:
    case kDropPlayer:
    case kPlayerReady:
    case kStartAddPlayers:
    case kHLAddPlayer:
    case kAbortAddPlayer:
    case kChangeMaster:
    case kComplainStruct:
        break;
    case kConnectionEstablished:
    case kConnectionFailed:
    case kConnectionClosed:
    case kConnectionStale: {
        // Only events of default connections are the game's; an extra
        // connection's (or a peer's -21 naming one) is left to it.
        CPlayer* p = nullptr;
        // Mode 1 includes the joining player, whose connection events matter before it enters the
        // roster.
        if (getPlayer(&p, 1, &pid) != 0 || !isDefaultConnectionOf(p, header->header.netMsg.CID))
            handled = false;
        break;
    }
    default:
        handled = false;
        break;
    }
    // A lost game takes what reaches it and handles none of it.
    if (!handled && inGame != kInStaleGame) return 0;

    CNetQueue* control = nullptr;
    if (curSession->getQueue(&control, -1) != 0) return 0;
    char rec[kControlScratchSize];
    int32_t room = kControlScratchSize - kRecordHeadSize;
    // A record that cannot be fetched into the buffer is discarded, so it does not stay at the
    // front and block those behind it.
    if (control->getMsg(rec, &room) != 0) {
        control->discardMsg();
        return 1;
    }
    if (inGame == kInStaleGame) return 1;
    const pseudoMessage* head = reinterpret_cast<const pseudoMessage*>(rec);
    const int32_t size = head->header.userMessage.messageSize;
    const char* body = messageData(rec);
    // The sender decides what it may say: roster changes count only from the head, ready and abort
    // only from the joining player, and complaints only from roster members. A record from anyone
    // else is consumed without effect.
    const bool fromHead = playerHead != nullptr && playerHead->getPID() == pid;
    const bool fromAdding = addingPlayer != nullptr && addingPlayer->getPID() == pid;

    switch (type) {
    case kAddPlayer:
        if (fromHead) onAddPlayer(playerHead, body, size);
        break;
    case kStartAddPlayers:
        if (fromHead) onStartAddPlayers(body, size);
        break;
    case kHLAddPlayer:
        if (fromHead) onHLAddPlayer(body, size);
        break;
    case kDropPlayer:
        if (fromHead) onDropPlayer(body, size);
        break;
    case kPlayerReady:
        if (fromAdding) onPlayerReady(addingPlayer);
        break;
    case kAbortAddPlayer:
        if (fromAdding) onAbortAddPlayer(addingPlayer);
        break;
    case kChangeMaster:
        // The sender is not checked here because a new master is not yet the head of the roster;
        // onChangeMaster does its own check.
        onChangeMaster(pid, body, size);
        break;
    case kComplainStruct:
        if (findByPid(playerHead, pid) != nullptr) onComplaint(body, size);
        break;
    case kConnectionEstablished: {
        CPlayer* p = nullptr;
        if (getPlayer(&p, 1, &pid) == 0) onConnectionEstablished(p);
        break;
    }
    default: { // the loss events
        CPlayer* p = nullptr;
        if (getPlayer(&p, 1, &pid) == 0) onLoss(p);
        break;
    }
    }
    return 1;
}

// ---- Adding players ----

CPlayer* CGame::makeDescribedPlayer(const char* body, int32_t len)
{
    // Builds a player from a master's description and opens both default connections to it. The
    // caller owns the result and decides whether it joins the roster or becomes addingPlayer; null
    // means nothing was kept.
    AddPlayerBody d;
    if (readAddPlayer(body, len, &d) != 0) return nullptr;
    // A PID already held names a player we have: the message is ignored.
    CPlayer* held = nullptr;
    // The local player, the roster, the joining player and the delete list are all searched,
    // because processQGetMsg finds a dropped player by PID and two holders of one PID could not be
    // told apart.
    if (getPlayer(&held, 5, &d.pid) == 0 || (addingPlayer && addingPlayer->getPID() == d.pid) ||
        findByPid(deleteHead, d.pid) != nullptr)
        return nullptr;
    CPlayer* p = nullptr;
    if (curSession->getNewPlayer(&p) != 0 || p == nullptr) return nullptr;
    p->setPID(d.pid);
    p->setPlayerName(d.name);
    p->setAddr(reinterpret_cast<const char*>(&d.addr));
    p->convAddrFromNet();
    p->setNetGame(this);
    connectionInit init;
    std::memset(&init, 0, sizeof(init));
    init.lossy.connectionType = CSession::kLossyType;
    init.lossy.toWho = p;
    CConnection* lossy = nullptr;
    CConnection* lossless = nullptr;
    if (p->newConnection(init, &lossy) == 0) {
        // The sticky mark makes processMessages treat this connection's events as the game's and
        // makes postEvent use the control queue.
        lossy->setSticky(1);
        p->setDefaultLossy(lossy);
        std::memset(&init, 0, sizeof(init));
        init.lossless.connectionType = CSession::kLosslessType;
        init.lossless.toWho = p;
        init.lossless.readBufSize = 0; // raised to the stream's minimum
        if (p->newConnection(init, &lossless) == 0) {
            lossless->setSticky(1);
            p->setDefaultLossless(lossless);
            return p;
        }
    }
    // Reached when either connection could not be made; a player with only one of them could never
    // satisfy bothUp.
    delete p;
    return nullptr;
}

void CGame::onAddPlayer(CPlayer*, const char* body, int32_t len)
{
    // During the initial join, described players go straight into the roster, where
    // onConnectionEstablished counts them. Once in the game, a newcomer is held in addingPlayer
    // until the master confirms it with kHLAddPlayer.
    if (inGame == kAddingInitialPlayers) {
        CPlayer* p = makeDescribedPlayer(body, len);
        if (p) addPlayer(p);
        return;
    }
    if (inGame != kInGame) return;
    // A newcomer the master announces anew replaces the one not yet listed.
    AddPlayerBody d;
    // The record is read and its PID compared before anything is destroyed, so a malformed or
    // repeated announcement leaves the current newcomer in place.
    if (readAddPlayer(body, len, &d) != 0) return;
    CPlayer* held = nullptr;
    if (getPlayer(&held, 5, &d.pid) == 0 || (addingPlayer && addingPlayer->getPID() == d.pid)) return;
    if (addingPlayer) destroyAddingPlayer();
    addingPlayer = makeDescribedPlayer(body, len);
}

void CGame::onStartAddPlayers(const char* body, int32_t len)
{
    // Accepted only while joining, so a repeated start record cannot reset the count once
    // descriptions are arriving.
    if (inGame != kJoiningGame) return;
    int32_t n = 0;
    if (readBody32(body, len, &n) != 0 || n < 0) {
        failJoin();
        return;
    }
    initialPlayers = n;
    playersToAdd = n;
    // With nobody to connect to, no connection event would come to finish the join, so it ends
    // here.
    if (n == 0) {
        finishJoining();
        return;
    }
    inGame = kAddingInitialPlayers;
}

void CGame::onConnectionEstablished(CPlayer*)
{
    // The argument is not used: the whole roster is examined each time, which lets onDropPlayer
    // call this with null to test the count again.
    if (inGame != kAddingInitialPlayers) return;
    // Counted afresh from the roster, so every player counts once however
    // many of its events arrive.
    int32_t ready = 0;
    // The walk starts after the head, because that is the master, which the announced number does
    // not include.
    for (CPlayer* p = playerHead ? playerHead->tail : nullptr; p != nullptr; p = p->tail)
        if (bothUp(p)) ++ready;
    // If three players were announced and two have both connections up, 1 remains and the join
    // goes on; when the third is up it reaches 0 and the join finishes.
    playersToAdd = initialPlayers - ready;
    if (playersToAdd <= 0) finishJoining();
}

void CGame::finishJoining()
{
    playersToAdd = 0;
    // The host hears kJoinedGame first and then one kHLAddPlayer for each roster player, the
    // master included.
    postNotice(kJoinedGame, false, 0);
    for (CPlayer* p = playerHead; p != nullptr; p = p->tail) postNotice(kHLAddPlayer, true, p->getPID());
    char rec[kRecordHeadSize];
    buildEmptyMessage(rec, sizeof(rec), kPlayerReady);
    // This is the answer the master's onPlayerReady waits for before it confirms the newcomer to
    // the others.
    sendLossless(playerHead, rec);
    inGame = kInGame;
    sockio::debugText("Player Added");
}

void CGame::onHLAddPlayer(const char* body, int32_t len)
{
    if (inGame != kInGame || addingPlayer == nullptr) return;
    int32_t pid = 0;
    if (readBody32(body, len, &pid) != 0 || pid != addingPlayer->getPID()) return;
    CPlayer* p = addingPlayer;
    // Cleared before the player enters the roster, so it is never owned from both places and
    // deleted twice.
    addingPlayer = nullptr;
    addPlayer(p);
    postNotice(kHLAddPlayer, true, pid);
}

void CGame::onPlayerReady(CPlayer* newcomer)
{
    // A ready message means something only after the introductions were sent; before that the
    // newcomer cannot have connected to the roster.
    if (!curSession->amIMaster() || !haveSentAddPlayer) return;
    char rec[kRecordHeadSize + 4];
    buildPidMessage(rec, sizeof(rec), kHLAddPlayer, newcomer->getPID());
    // Sent before the newcomer is listed, so it goes to the older players only.
    sendToRoster(rec, nullptr);
    addingPlayer = nullptr;
    haveSentAddPlayer = 0;
    addPlayer(newcomer);
    postNotice(kHLAddPlayer, true, newcomer->getPID());
    sockio::debugText("Player Added");
}

void CGame::onAbortAddPlayer(CPlayer* newcomer)
{
    // The roster heard of the newcomer only once haveSentAddPlayer was set, so there is something
    // to take back only then.
    if (!curSession->amIMaster() || !haveSentAddPlayer) return;
    char rec[kRecordHeadSize + 4];
    // Built first, because destroyAddingPlayer below frees the player that newcomer points to.
    buildPidMessage(rec, sizeof(rec), kDropPlayer, newcomer->getPID());
    sendToRoster(rec, nullptr);
    destroyAddingPlayer();
}

// ---- Loss handling and master change ----

void CGame::onLoss(CPlayer* lost)
{
    // Any loss while joining ends the join. During the initial connections the master is told
    // first, because failJoin destroys the roster and with it the connection used for sending.
    if (inGame == kJoiningGame || inGame == kAddingInitialPlayers) {
        if (inGame == kAddingInitialPlayers && playerHead) {
            char rec[kRecordHeadSize];
            buildEmptyMessage(rec, sizeof(rec), kAbortAddPlayer);
            sendLossy(playerHead, rec);
        }
        failJoin();
        return;
    }
    if (inGame != kInGame) return;
    char rec[kRecordHeadSize + 4];
    buildPidMessage(rec, sizeof(rec), kDropPlayer, lost->getPID());

    if (curSession->amIMaster()) {
        // The host has not heard of a player that is still joining, so the roster is told but no
        // notice is posted and the player is freed at once.
        if (lost == addingPlayer) {
            sendToRoster(rec, nullptr);
            destroyAddingPlayer();
            return;
        }
        // A player that has already left the roster is not dropped or announced a second time.
        if (findByPid(playerHead, lost->getPID()) != lost) return;
        // The lost player leaves the roster before the broadcast, so nothing is sent to it.
        moveToDeleteList(lost, false);
        sendToRoster(rec, nullptr);
        // The joining player was told of the lost one in its introduction and would otherwise keep
        // waiting for it to connect.
        if (haveSentAddPlayer && addingPlayer) sendLossless(addingPlayer, rec);
        postNotice(kDropPlayer, true, lost->getPID());
        return;
    }

    // From here on this peer is not master. A non-zero limit means it is already waiting for a
    // complaint to confirm its takeover, so more losses change nothing.
    if (assumeMasterTickLimit != 0) return;
    CPlayer* lowest = nullptr;
    for (CPlayer* p = playerHead; p != nullptr; p = p->tail)
        if (streamUp(p) && (lowest == nullptr || p->getPID() < lowest->getPID())) lowest = p;
    // The lowest PID still reachable takes over. Suppose master 1 is lost and 2, 3 and 4 remain:
    // peer 2 sees 3 as its lowest, finds its own PID lower and is the candidate, while peers 3 and
    // 4 see 2 and send it their complaint.
    const int32_t own = localPlayer ? localPlayer->getPID() : -1;
    if (lowest == nullptr || own < lowest->getPID()) {
        // With nobody left to reach, no complaint can ever come either.
        if (numPlayers < 2 || lowest == nullptr) {
            loseGame();
        } else if (lastComplaintTicks != 0 && playerHead && lastComplaintPID == playerHead->getPID()) {
            assumeMaster();
            clearComplaint();
        } else {
            // Only whether it is set is ever looked at; never 0 once set.
            const uint32_t limit = curSession->getLocalTicks() + 300;
            assumeMasterTickLimit = limit != 0 ? static_cast<int32_t>(limit) : 1;
        }
        return;
    }
    // Tells the candidate which player this peer has lost, so its takeover does not rest on its
    // own loss alone.
    char complaint[kRecordHeadSize + 4];
    buildPidMessage(complaint, sizeof(complaint), kComplainStruct, lost->getPID());
    sendLossless(lowest, complaint);
}

void CGame::onComplaint(const char* body, int32_t len)
{
    if (inGame != kInGame) return;
    int32_t named = 0;
    if (readBody32(body, len, &named) != 0) return;
    // This peer has lost a connection and was waiting; the complaint shows another peer has
    // trouble too, so it takes over now. Clearing afterwards also resets the limit, or the next
    // complaint would start another takeover.
    if (assumeMasterTickLimit != 0) {
        if (playerHead != nullptr) {
            assumeMaster();
            clearComplaint();
        }
        return;
    }
    if (curSession->amIMaster()) {
        // The master drops the named player although its own stream to it still works, because
        // another peer cannot reach it. If that stream is down, nothing is done here.
        CPlayer* p = findByPid(playerHead, named);
        if (p == nullptr || !streamUp(p)) return;
        moveToDeleteList(p, false);
        char rec[kRecordHeadSize + 4];
        buildPidMessage(rec, sizeof(rec), kDropPlayer, named);
        sendToRoster(rec, nullptr);
        postNotice(kDropPlayer, true, named);
        return;
    }
    // The complaint came before this peer noticed any loss itself. It is remembered so that onLoss
    // can take over at once if the player named is the current head.
    const uint32_t now = curSession->getLocalTicks();
    lastComplaintTicks = static_cast<int32_t>(now != 0 ? now : 1); // 0 reads as none
    lastComplaintPID = named;
}

void CGame::onDropPlayer(const char* body, int32_t len)
{
    int32_t pid = 0;
    if (readBody32(body, len, &pid) != 0) return;
    if (inGame == kAddingInitialPlayers) {
        // One of the players still being connected leaves before the host
        // heard of it: it is no longer waited for.
        CPlayer* p = findByPid(playerHead, pid);
        if (p == nullptr || p == playerHead) return;
        // The player is deleted directly instead of passing through the delete list, because no
        // kHLAddPlayer notice for it has been posted yet.
        removePlayer(p);
        delete p;
        --initialPlayers;
        // The player that left may have been the last one missing. With three announced, two up
        // and the third dropped, initialPlayers becomes 2, the difference is 0 and the join
        // finishes.
        onConnectionEstablished(nullptr);
        return;
    }
    if (inGame != kInGame) return;
    // A complaint about a player who is gone must not trigger a takeover later.
    if (lastComplaintPID == pid) clearComplaint();
    if (CPlayer* p = findByPid(playerHead, pid)) {
        moveToDeleteList(p, true);
    } else if (localPlayer && localPlayer->getPID() == pid) {
        // Being named in the master's own drop message means this peer has been put out of the
        // game.
        loseGame();
    } else if (addingPlayer && addingPlayer->getPID() == pid) {
        // No notice is posted, because the host was never told about a player still joining.
        destroyAddingPlayer();
    }
}

void CGame::onChangeMaster(int32_t senderPID, const char* body, int32_t len)
{
    if (inGame != kInGame) return;
    int32_t pids[kMaxChangeMasterPIDs];
    int32_t count = 0;
    CPlayer* sender = findByPid(playerHead, senderPID);
    if (readChangeMaster(body, len, pids, kMaxChangeMasterPIDs, &count) != 0) {
        loseGame();
        return;
    }
    auto listed = [&](int32_t pid) {
        for (int32_t i = 0; i < count; ++i)
            if (pids[i] == pid) return true;
        return false;
    };
    // Honoured only from a roster player that names itself.
    if (sender == nullptr || !listed(senderPID)) return;
    const int32_t own = localPlayer ? localPlayer->getPID() : -1;
    // The list holds the sender, this peer and others it knows, so it can have at most one entry
    // more than the roster. If this peer is missing from it or a PID is unknown, the two rosters
    // do not agree and the game is given up.
    bool valid = count <= numPlayers + 1 && listed(own);
    for (int32_t i = 0; valid && i < count; ++i) {
        CPlayer* p = nullptr;
        valid = pids[i] == own || getPlayer(&p, 1, &pids[i]) == 0;
    }
    if (!valid) {
        loseGame();
        return;
    }
    // Players missing from the list are dropped. If peer 3 knows 1, 2 and 4 and peer 2 sends the
    // list 3, 4, 2, then player 1 goes, and 2 moves to the head below.
    for (CPlayer* p = playerHead; p != nullptr;) {
        // Saved first, because moving a player to the delete list rewrites its links.
        CPlayer* next = p->tail;
        if (!listed(p->getPID())) moveToDeleteList(p, true);
        p = next;
    }
    // The head is what this peer takes as master, so from now on roster messages count only when
    // they come from the new one.
    movePlayerToTop(sender);
    clearComplaint();
}

int16_t CGame::assumeMaster()
{
    // Takes over from the player at the head. It returns 0 once this peer is master and 1 when
    // nobody is left to lead, in which case the game may already have been declared lost.
    if (playerHead == nullptr) return 1;
    moveToDeleteList(playerHead, true);
    if (playerHead == nullptr) {
        loseGame();
        return 1;
    }
    int32_t pids[kMaxChangeMasterPIDs];
    int32_t count = 0;
    // One slot is held back for the local PID, which is added after the loop.
    for (CPlayer* p = playerHead; p != nullptr && count < kMaxChangeMasterPIDs - 1; p = p->tail)
        if (streamUp(p)) pids[count++] = p->getPID();
    if (count == 0) {
        loseGame();
        return 1;
    }
    // The reachable players are fixed once in pids, so those who are told and those who are kept
    // stay the same set even if a stream goes down while sending.
    const int32_t listedPlayers = count;
    pids[count++] = localPlayer ? localPlayer->getPID() : -1;
    char rec[kControlScratchSize];
    if (buildChangeMaster(rec, sizeof(rec), pids, count) > 0) {
        for (CPlayer* p = playerHead; p != nullptr; p = p->tail)
            for (int32_t i = 0; i < listedPlayers; ++i)
                if (pids[i] == p->getPID()) sendLossless(p, rec);
    }
    for (CPlayer* p = playerHead; p != nullptr;) {
        CPlayer* next = p->tail;
        bool kept = false;
        for (int32_t i = 0; i < listedPlayers; ++i) kept = kept || pids[i] == p->getPID();
        if (!kept) moveToDeleteList(p, true);
        p = next;
    }
    // Set only after the roster holds just the players named in the list.
    curSession->setMaster(1);
    return 0;
}

void CGame::processQGetMsg(message* msg)
{
    // Carries out the freeing that was put off when a notice was posted. Pointers to a dropped
    // player, or to any player after kGameLost, are dead once this returns.
    const int16_t type = msg->header.netMsg.classType;
    if (type == kGameLost) {
        destructor();
        destroyAddingPlayer();
        inGame = kInStaleGame;
    } else if (type == kDropPlayer && msg->header.userMessage.messageSize >= 4) {
        int32_t pid;
        std::memcpy(&pid, messageData(msg), 4); // host notice: host order
        // Only the delete list is searched, so a roster player cannot be freed by this notice.
        CPlayer* p = findByPid(deleteHead, pid);
        if (p && genRemovePlayer(&deleteHead, &deleteTail, p, &numDelPlayers) == 0) delete p;
    }
}

void CGame::stripBadChars(char* chars, int32_t n)
{
    // Exactly n characters are rewritten without stopping at a zero, which would itself become
    // '_', so n must leave out the terminator.
    for (int32_t i = 0; i < n; ++i) {
        // The top bit is cleared before the test: 0xC1 becomes 0x41 and is kept as 'A', while a
        // space or a dash turns into '_'.
        const char c = static_cast<char>(chars[i] & 0x7F);
        const bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          c == '_';
        chars[i] = keep ? c : '_';
    }
}
