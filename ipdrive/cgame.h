// CGame: the current game of a session: the roster of remote players (its
// head is the master), the local player, the player being added and the
// dropped players that the host has not been told about yet. The game owns
// every player it holds. Portable.
#ifndef IPDRIVE_CGAME_H
#define IPDRIVE_CGAME_H

#include <cstdint>

#include "ipdrive/wire.h"

class CConnection;
class CPlayer;
class CSession;

class CGame {
public:
    enum GameStates {
        kNotInGame = 0,
        kJoiningGame = 1,
        kAddingInitialPlayers = 2,
        kInGame = 3,
        kInStaleGame = 4,
    };

    explicit CGame(CSession* session);
    virtual ~CGame();

    // Destroys every roster player, every delete-list player and the local player.
    void destructor();

    int16_t addPlayer(CPlayer* p);
    int16_t removePlayer(CPlayer* p);
    static int16_t genAddPlayer(CPlayer** head, CPlayer** tail, CPlayer* p, int32_t* count);
    static int16_t genRemovePlayer(CPlayer** head, CPlayer** tail, CPlayer* p, int32_t* count);
    int16_t movePlayerToTop(CPlayer* p);

    // toDo 1: by PID in the roster, then the player being added; 3: by index
    // (0 the head); 4: the local player; 5: by PID, the local player first.
    int16_t getPlayer(CPlayer** out, int16_t toDo, const int32_t* inParam);
    static int16_t genGetPlayer(CPlayer* head, CPlayer* tail, int32_t count, CPlayer** out,
                                int16_t toDo, const int32_t* inParam);
    int16_t getConnection(CConnection** out, int32_t cid);

    // The per-frame step: every player's connections negotiate and read;
    // on the master, a newcomer whose stream is up is told the roster (and
    // the roster the newcomer), and one that never answers is given up.
    void primeGame();
    // The dispatcher of game-level control messages for the record heading
    // the control queue: 1 when it handled (and took) it, else 0.
    int16_t processMessages(const pseudoMessage* header);
    // The lowest reachable player takes the master's place: 0 done, 1 the
    // game is lost (or there is no master to replace).
    int16_t assumeMaster();

    // The host has just taken this record from the class-1 queue.
    void processQGetMsg(message* msg);

    // Keeps digits, letters and '_' (top bit dropped); every other byte becomes '_'.
    static void stripBadChars(char* chars, int32_t n);

    CPlayer* getLocalPlayer() const { return localPlayer; }
    void setLocalPlayer(CPlayer* p) { localPlayer = p; }
    CPlayer* getAddingPlayer() const { return addingPlayer; }
    void setAddingPlayer(CPlayer* p) { addingPlayer = p; }
    int32_t getNumPlayers() const { return numPlayers; }
    int32_t getNumDelPlayers() const { return numDelPlayers; }
    CSession* getCurSession() const { return curSession; }
    CPlayer* getPlayerHead() const { return playerHead; }
    CPlayer* getPlayerTail() const { return playerTail; }
    int16_t addDeletedPlayer(CPlayer* p);
    CPlayer* getDeleteHead() const { return deleteHead; }
    char getState() const { return inGame; }
    void setState(char state) { inGame = state; }
    char getHaveSentAddPlayer() const { return haveSentAddPlayer; }
    void setHaveSentAddPlayer(char sent) { haveSentAddPlayer = sent; }
    uint32_t getPlayerAddedTime() const { return playerAddedTime; }
    void setPlayerAddedTime(uint32_t ticks) { playerAddedTime = ticks; }
    int32_t getPlayersToAdd() const { return playersToAdd; }
    int32_t getAssumeMasterTickLimit() const { return assumeMasterTickLimit; }
    int32_t getLastComplaintTicks() const { return lastComplaintTicks; }
    int32_t getLastComplaintPID() const { return lastComplaintPID; }
    // The largest PID of the game (local, roster, delete list, newcomer),
    // -1 when it holds nobody.
    int32_t highestPID() const;

    // Total ticks after which the master gives up a newcomer that never
    // reported ready.
    static constexpr uint32_t kGiveUpAddTicks = 48000;

private:
    static CPlayer* findByPid(CPlayer* head, int32_t pid);

    // Roster steps.
    void primeAddingPlayer();
    int16_t sendLossless(CPlayer* to, void* rec);
    int16_t sendLossy(CPlayer* to, void* rec);
    void sendToRoster(void* rec, CPlayer* except);
    void postNotice(int16_t classType, bool hasPid, int32_t pid);
    // A roster player out of the game: unlinked, its connections closed at
    // once, kept in the delete list until the host takes its notice.
    void moveToDeleteList(CPlayer* p, bool notify);
    void destroyAddingPlayer();
    void destroyRoster();
    void loseGame();
    void failJoin();
    void clearComplaint();
    void finishJoining();
    CPlayer* makeDescribedPlayer(const char* body, int32_t len);
    static bool streamUp(CPlayer* p);
    static bool bothUp(CPlayer* p);
    bool isDefaultConnectionOf(CPlayer* p, int32_t cid) const;

    void onAddPlayer(CPlayer* sender, const char* body, int32_t len);
    void onStartAddPlayers(const char* body, int32_t len);
    void onConnectionEstablished(CPlayer* p);
    void onHLAddPlayer(const char* body, int32_t len);
    void onPlayerReady(CPlayer* sender);
    void onAbortAddPlayer(CPlayer* sender);
    void onLoss(CPlayer* lost);
    void onComplaint(const char* body, int32_t len);
    void onDropPlayer(const char* body, int32_t len);
    void onChangeMaster(int32_t senderPID, const char* body, int32_t len);

    char haveSentAddPlayer;
    char inGame;                // the game state
    int32_t playersToAdd;
    int32_t numPlayers;
    int32_t numDelPlayers;
    int32_t assumeMasterTickLimit;
    int32_t lastComplaintTicks;
    int32_t lastComplaintPID;
    CSession* curSession;
    CPlayer* playerHead;
    CPlayer* playerTail;        // NULL while the roster holds one player
    CPlayer* deleteHead;
    CPlayer* deleteTail;
    CPlayer* localPlayer;
    CPlayer* addingPlayer;
    uint32_t playerAddedTime;
    // Players a newcomer was told of by startAddPlayers, less those dropped
    // on the way; playersToAdd counts those of them not yet connected.
    int32_t initialPlayers;
};

#endif
