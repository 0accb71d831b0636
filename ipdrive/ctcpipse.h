// CTcpIpSession: the session that the library makes. It starts Windows
// Sockets, opens the one UDP socket of all its datagram traffic, makes the
// hidden window through which socket events arrive, routes every received
// datagram and runs the per-frame pump. Portable: the sockets and the window
// are reached through sockio.h.
#ifndef IPDRIVE_CTCPIPSE_H
#define IPDRIVE_CTCPIPSE_H

#include <cstdint>

#include "ipdrive/csession.h"
#include "ipdrive/wire.h"

class CTcpConnection;
class CTcpIpAdvertConnection;

// The game server's address when the host names none.
constexpr char defaultServerAddress[] = "127.0.0.1";

constexpr uint16_t kDirectUdpPort = 5002;
constexpr int32_t kAddrChars = 80;              // serverName, directAddr
constexpr int32_t kSessionQueueSize = 10000;    // control and notice queues
constexpr uint32_t kAdvertiseRenewTicks = 3600;
constexpr int32_t kDatagramsPerDrain = 256;     // one drain's bound
constexpr uint32_t kJoinWaitTicks = 421;        // the joiner's whole wait
constexpr uint32_t kJoinResendTicks = 60;       // resend after more than this
constexpr int32_t kMaxJoinSends = 8;            // sends that fit in one wait
constexpr int32_t kMasterReadBufSize = 32768;

// The address a session calls its own among a host's addresses (network
// order): the first that is not loopback, loopback only when there is no
// other; 0 when the list is empty.
uint32_t chooseSessionAddr(const uint32_t* addrs, int32_t count);

// A dotted IPv4 address of four parts of 0 to 255 into network order; false
// when the text is not one.
bool parseDottedAddr(const char* text, uint32_t* addrNet);

class CTcpIpSession : public CSession {
public:
    CTcpIpSession();

    int16_t advertiseGame() override;
    int16_t deAdvertiseGame() override;
    int16_t canAddPlayer(char* joinMsg) override;
    int16_t getNewPlayer(CPlayer** out) override;
    ~CTcpIpSession() override;
    int16_t openGS(void* hInst) override;
    int16_t closeGS() override;
    int16_t quitGame() override;
    int16_t primeNet() override;
    int16_t startGame() override;
    int16_t setGameType(const char* gameType) override;

    // Creates a game (master NULL) or joins the game of `master` (a game-list
    // entry in server mode; not read in direct mode), waiting for the answer.
    using CSession::newGame;
    int16_t newGame(void* controlCallBack, void* allowPlayerProc, CPlayer* master, const char* name,
                    message* initMsg);

    // The games of this game type that the server lists: *theMasters the
    // first entry of a new game list, NULL when there is none.
    using CSession::listGames;
    int16_t listGames(CPlayer** theMasters);
    CTcpIpAdvertConnection* getAdConnection() const { return adConnection; }
    uint32_t getLastAdTick() const { return lastAdTick; }

    int16_t setInternetParam(const char* serverName, const char* directAddr, int16_t netType);
    int16_t initWinOverhead(void* hInst);
    void shutdownWinOverhead();
    int16_t initTcpIp();
    int16_t shutDownUdp();
    // A datagram (header in host order, `len` bytes) to the control queue
    // or the connection it names; see CSession::routeMessage.
    int16_t processMessage(char* msgBuf, int32_t len);
    static int16_t isNumericAddr(const char* addrStr);
    void newGameDelay();
    void delay();

    // The hidden window's procedure for the session's messages (WM_USER to
    // 0x7FFF); always 1.
    static bool isSessionMessage(uint32_t message);
    int32_t windowMessage(uint32_t message, uint32_t wParam, int32_t lParam);

    int16_t getUdpSocket() const { return UdpSocket; }
    int16_t getTcpSocket() const { return TcpSocket; }
    void* getHWnd() const { return hNetWnd; }
    uint16_t getUdpPort() const { return udpPort; }
    uint32_t getSessionAddr() const { return sessionAddr; }
    uint32_t getServerAddr() const { return serverAddr; }
    int16_t isDirect() const { return direct; }
    const char* getServerName() const { return serverName; }
    const char* getDirectAddr() const { return directAddr; }
    // The game type, at most 12 characters, terminated.
    void copyGameType(char* out13) const;
    bool isOpen() const { return hNetWnd != nullptr; }

    static char listenerBusy;   // set to 0 at start-up, not used

protected:
    // The control pass of the pump over the records in the control queue.
    int16_t controlPass();
    int16_t drainUdp(int16_t socket);
    // The master's side of a join request taken into controlMsg.
    void answerJoin();
    // canAddPlayer's decision and the player a repeated request matched.
    int16_t judgeJoin(const JoinRequestBody& req, CPlayer** matched);
    int16_t sendJoinAnswer(const ab& to, int32_t total);
    int16_t joinFailed(int16_t code);
    // The local name (empty without a game) and the game type, as a request
    // to the server carries them.
    void announcedAs(char* name100, char* type13);
    int16_t waitForJoin(CGame* game, CPlayer* master, const char* name);
    CTcpConnection* findStreamConnection(uint32_t socket);

    char controlMsg[kControlScratchSize];
    char serverName[kAddrChars];
    char directAddr[kAddrChars];
    int16_t direct;
    char gameType[kGameTypeChars];      // not terminated when 12 characters long
    int16_t TcpSocket;                  // never opened
    int16_t UdpSocket;
    int32_t localNetConfig;             // not used
    CTcpIpAdvertConnection* adConnection; // the game-server client
    uint32_t lastAdTick;                // 0: not advertising
    uint32_t sessionAddr;
    uint16_t tcpPort;                   // not used
    void* hNetWnd;
    void* hInstance;
    uint16_t udpPort;
    uint32_t serverAddr;                // the game server's address, resolved by initTcpIp
    char socketsStarted;                // Windows Sockets started by openGS
};

#endif
