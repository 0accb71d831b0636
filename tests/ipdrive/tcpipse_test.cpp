// The TCP/IP session over scripted sockets: numeric addresses and the choice
// of the session's own address, every start-up failure undone, closing twice
// and opening again, the parameters, the window procedure and the pump.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ipdrive/scripted_fixture.h"

namespace {

using namespace ipdtest;
using fakesock::addr;

TEST(SessionAddresses, IsNumericAddr)
{
    const struct {
        const char* text;
        int16_t numeric;
    } cases[] = {
        {"127.0.0.1", -1}, {"10.1.2.3", -1}, {"999.1.1.1", -1}, {"1.2", -1}, {"...", -1},
        {"", 0},           {"localhost", 0}, {"10.0.0.1a", 0},  {" 10.0.0.1", 0}, {"a.b.c.d", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CTcpIpSession::isNumericAddr(c.text), c.numeric);
    }
    // Only the first 80 characters are looked at.
    std::string eighty(80, '1');
    // With 80 digits the x is the 81st character and goes unseen; with 79 it is the 80th and turns
    // the answer to 0.
    EXPECT_EQ(CTcpIpSession::isNumericAddr((eighty + "x").c_str()), -1);
    EXPECT_EQ(CTcpIpSession::isNumericAddr((std::string(79, '1') + "x").c_str()), 0);
}

TEST(SessionAddresses, DottedAddressesThatConvertAndThatDoNot)
{
    const struct {
        const char* text;
        bool ok;
        uint32_t addrNet;
    } cases[] = {
        {"127.0.0.1", true, addr(127, 0, 0, 1)}, {"0.0.0.0", true, 0},
        {"255.255.255.255", true, addr(255, 255, 255, 255)}, {"10.20.30.40", true, addr(10, 20, 30, 40)},
        {"999.1.1.1", false, 0}, {"256.1.1.1", false, 0}, {"1.2.3", false, 0}, {"1.2.3.4.5", false, 0},
        {"1..2.3", false, 0}, {"1.2.3.", false, 0}, {"0001.2.3.4", false, 0}, {"", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        uint32_t got = 0xDEADBEEF;
        EXPECT_EQ(parseDottedAddr(c.text, &got), c.ok);
        if (c.ok) {
            EXPECT_EQ(got, c.addrNet);
        }
    }
}

TEST(SessionAddresses, TheFirstNonLoopbackAddressIsTheSessions)
{
    const uint32_t lo = addr(127, 0, 0, 1), lo2 = addr(127, 0, 1, 1), a = addr(192, 168, 1, 5),
                   b = addr(10, 0, 0, 7);
    const struct {
        std::vector<uint32_t> list;
        uint32_t chosen;
    } cases[] = {
        {{a, b}, a}, {{lo, a}, a}, {{lo, lo2, b}, b}, {{lo2, lo}, lo2}, {{lo}, lo}, {{}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseSessionAddr(c.list.data(), static_cast<int32_t>(c.list.size())), c.chosen);
}

using ScriptedSession = ScriptedTest;

// "fakehost" is the name under which the session looks up its own addresses. Its loopback address
// comes first, so a session that merely took the first entry would be caught. "games.example"
// serves as a server name.
void knownHost()
{
    fakesock::world().hosts["fakehost"] = {addr(127, 0, 1, 1), addr(192, 168, 7, 9)};
    fakesock::world().hosts["games.example"] = {addr(10, 9, 8, 7)};
}

TEST_F(ScriptedSession, EveryStartUpFailureIsUndone)
{
    // arrange runs on a constructed session that is not open yet, so it can either script a socket
    // failure or set parameters. Being a plain function pointer, it accepts only lambdas that
    // capture nothing.
    struct Case {
        const char* name;
        void (*arrange)(CTcpIpSession&);
        int16_t result;
    };
    // Some steps report a fixed code, others 9000 minus the socket error: 10024 gives -1024 and
    // 11001 gives -2001. The window's own -207 comes back from openGS as -208.
    const std::vector<Case> cases = {
        {"window", [](CTcpIpSession&) { fakesock::world().windowResult = -207; }, -208},
        {"sockets start-up", [](CTcpIpSession&) { fakesock::world().startupError = 10091; }, -201},
        {"datagram socket", [](CTcpIpSession&) { fakesock::world().socketError = 10024; }, 9000 - 10024},
        {"host name", [](CTcpIpSession&) { fakesock::world().hostNameError = 10093; }, -202},
        {"host address", [](CTcpIpSession&) { fakesock::world().hosts.erase("fakehost"); }, 9000 - 11001},
        {"direct port taken",
         [](CTcpIpSession& s) {
             // A socket outside the session takes port 5002 first and stays open, so the
             // direct-mode bind inside openGS has to fail.
             int32_t e = 0;
             sockio::bindAny(sockio::openSocket(false, &e), portNet(5002));
             s.setInternetParam(nullptr, "10.0.0.1", 1);
         },
         -203},
        {"server name unknown", [](CTcpIpSession& s) { s.setInternetParam("no.such.server", nullptr, 0); },
         -206},
        {"numeric server that does not convert",
         [](CTcpIpSession& s) { s.setInternetParam("999.1.1.1", nullptr, 0); }, -206},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset comes before knownHost and before arrange; otherwise an error scripted for one
        // case would still be set in the next.
        fakesock::reset();
        knownHost();
        {
            CTcpIpSession session;
            c.arrange(session);
            // Counted after arrange, because the taken-port case opens a socket of its own that
            // must still be there afterwards.
            const size_t socketsBefore = fakesock::world().sockets.size();
            // The checks below run while the session is still alive, so the undoing has to be done
            // by openGS itself and cannot be left to the destructor.
            EXPECT_EQ(session.openGS(nullptr), c.result);
            EXPECT_EQ(session.getUdpSocket(), -1);
            EXPECT_EQ(session.getHWnd(), nullptr);
            EXPECT_EQ(session.getVarEnd(), nullptr);
            EXPECT_EQ(session.getNumQueue(), 0);
            EXPECT_EQ(fakesock::world().sockets.size(), socketsBefore) << "no socket left open";
            EXPECT_EQ(fakesock::world().windowsOpen, 0);
            // A sockets start-up that failed must not be matched by a cleanup; one that succeeded
            // must be matched exactly once.
            EXPECT_EQ(fakesock::world().cleanups,
                      fakesock::world().startupError ? 0 : fakesock::world().startups);
        }
    }
}

TEST_F(ScriptedSession, OpenCloseTwiceOpenAgain)
{
    knownHost();
    CTcpIpSession session;
    ASSERT_EQ(session.setInternetParam("games.example", nullptr, 0), 0);
    ASSERT_EQ(session.openGS(nullptr), 0);
    EXPECT_EQ(session.getSessionAddr(), addr(192, 168, 7, 9)) << "not the loopback one";
    EXPECT_EQ(session.getServerAddr(), addr(10, 9, 8, 7));
    EXPECT_NE(session.getUdpPort(), 0);
    // The socket asks for read events only, delivered as message 0x401, the number on which
    // windowMessage drains the datagram socket.
    EXPECT_EQ(fakesock::at(session.getUdpSocket()).events, sockio::kEvRead);
    EXPECT_EQ(fakesock::at(session.getUdpSocket()).eventMessage, 0x401u);
    CNetQueue* q = nullptr;
    // Queues are found by class: -1 is the control queue, with room for 10000 entries while empty,
    // and 1 is the host's. No queue has class 0, hence -44.
    EXPECT_EQ(session.getQueue(&q, -1), 0);
    EXPECT_EQ(q->getTotalAddAvail(), 10000);
    EXPECT_EQ(session.getQueue(&q, 1), 0);
    EXPECT_EQ(session.getQueue(&q, 0), -44) << "the control queue was given class -1";
    ASSERT_NE(session.getVarEnd(), nullptr);
    EXPECT_EQ(session.getVarEnd()->getConnectionType(), CSession::kVarEndType);
    EXPECT_EQ(session.openGS(nullptr), -1) << "already open";

    EXPECT_EQ(session.closeGS(), 0);
    EXPECT_EQ(session.getUdpSocket(), -1);
    EXPECT_EQ(session.getNumQueue(), 0);
    EXPECT_TRUE(fakesock::world().sockets.empty());
    EXPECT_EQ(fakesock::world().windowsOpen, 0);
    EXPECT_EQ(fakesock::world().cleanups, 1);
    // Sockets start-ups are counted per process, so a second close must not call cleanup again: it
    // would give up a start-up this session does not hold.
    EXPECT_EQ(session.closeGS(), 0) << "closing again releases nothing more";
    EXPECT_EQ(fakesock::world().cleanups, 1);

    ASSERT_EQ(session.openGS(nullptr), 0);
    EXPECT_NE(session.getUdpSocket(), -1);
    EXPECT_EQ(fakesock::world().windowsOpen, 1);
}

TEST_F(ScriptedSession, DestroyingAnOpenSessionClosesItAndTheDefaultServerIsUsed)
{
    // No setInternetParam call is made, which leaves the session on its default server, 127.0.0.1.
    // The inner block ends the session's life before the world is inspected.
    knownHost();
    {
        CTcpIpSession session;
        ASSERT_EQ(session.openGS(nullptr), 0);
        EXPECT_EQ(session.getServerAddr(), addr(127, 0, 0, 1)) << "defaultServerAddress";
    }
    EXPECT_TRUE(fakesock::world().sockets.empty());
    EXPECT_EQ(fakesock::world().windowsOpen, 0);
    EXPECT_EQ(fakesock::world().cleanups, 1);
}

TEST_F(ScriptedSession, DirectModeBindsTheFixedPort)
{
    knownHost();
    CTcpIpSession first, second;
    // The last argument selects direct mode, which needs a direct address but no server name. Both
    // sessions share one scripted world, so the first one's hold on 5002 makes the second fail.
    ASSERT_EQ(first.setInternetParam(nullptr, "10.0.0.1", 1), 0);
    ASSERT_EQ(first.openGS(nullptr), 0);
    EXPECT_EQ(first.getUdpPort(), portNet(5002));
    second.setInternetParam(nullptr, "10.0.0.1", 1);
    EXPECT_EQ(second.openGS(nullptr), -203);
}

TEST_F(ScriptedSession, ParametersAndGameType)
{
    CTcpIpSession session;
    // Direct mode with an empty or null direct address is refused with -204, yet the server name
    // is stored before the refusal. A null name leaves the earlier one in place.
    EXPECT_EQ(session.setInternetParam("server", "", 1), -204);
    EXPECT_STREQ(session.getServerName(), "server") << "the strings are kept";
    EXPECT_EQ(session.setInternetParam(nullptr, nullptr, 1), -204);
    EXPECT_STREQ(session.getServerName(), "server");
    // A long address is cut to 79 characters and the call still returns 0, so the caller is not
    // told of the cut.
    EXPECT_EQ(session.setInternetParam(nullptr, std::string(100, 'd').c_str(), 1), 0);
    EXPECT_EQ(std::string(session.getDirectAddr()), std::string(79, 'd'));
    EXPECT_EQ(session.isDirect(), 1);

    // Twelve characters and the terminator. The 16-letter type is cut to "ABCDEFGHIJKL", and the
    // shorter "ab" must replace it without leaving old letters behind.
    char type[13];
    EXPECT_EQ(session.setGameType("ABCDEFGHIJKLMNOP"), 0);
    session.copyGameType(type);
    EXPECT_STREQ(type, "ABCDEFGHIJKL");
    session.setGameType("ab");
    session.copyGameType(type);
    EXPECT_STREQ(type, "ab");
    EXPECT_EQ(session.getNetTickSync(), 10000u);
    EXPECT_EQ(session.getTcpSocket(), 0);
}

TEST_F(ScriptedSession, WindowMessages)
{
    Rig rig(0, 5);
    ScriptSession& s = rig.session;
    // Both ends of the range belong to the session: 0x400 (WM_USER) and 0x7FFF are in, their outer
    // neighbours out.
    EXPECT_FALSE(CTcpIpSession::isSessionMessage(0x3FF));
    EXPECT_TRUE(CTcpIpSession::isSessionMessage(0x400));
    EXPECT_TRUE(CTcpIpSession::isSessionMessage(0x7FFF));
    EXPECT_FALSE(CTcpIpSession::isSessionMessage(0x8000));
    EXPECT_EQ(s.windowMessage(0x400, 0, 0), 1);
    EXPECT_EQ(rig.control->getNumMsg(), 0);

    // WM_USER + 1 drains the socket in wParam through the routing.
    fakesock::feedDatagram(rig.udp, peerDatagram(5, -1000, kLossyEstConnect, 4, 22));
    fakesock::feedDatagram(rig.udp, peerDatagram(5, -1000, kLossyEstConnect, 4, 21));   // cut short
    fakesock::at(rig.udp).recvErrors.push_back(sockio::kConnReset);
    fakesock::feedDatagram(rig.udp, peerDatagram(5, -1000, kLossyEstConnect, 4, 22));
    EXPECT_EQ(s.windowMessage(0x401, static_cast<uint16_t>(rig.udp + 1), sockio::kEvRead), 1);
    EXPECT_EQ(rig.control->getNumMsg(), 0) << "only the session's own socket is read";
    // Of the four items scripted, the two whole datagrams are queued. The short one and the reset
    // are dropped without ending the drain.
    EXPECT_EQ(s.windowMessage(0x401, static_cast<uint16_t>(rig.udp), sockio::kEvRead), 1);
    EXPECT_EQ(rig.control->getNumMsg(), 2);

    // A stream event finds its connection by the socket and its own message.
    CTcpConnection* tcp = upStream(rig);
    ASSERT_NE(tcp, nullptr);
    const uint32_t msg = streamEventMessage(tcp->getCID());
    const uint16_t sock = static_cast<uint16_t>(tcp->getSrcSocket());
    const std::vector<char> rec = streamRecord(5, tcp->getCID(), 7, "data");
    fakesock::feed(tcp->getSrcSocket(), rec.data(), rec.size());
    // A wrong message number or socket is still answered with 1 but must leave the record unread;
    // the matching event afterwards finds it and queues it.
    EXPECT_EQ(s.windowMessage(msg + 1, sock, sockio::kEvRead), 1);
    EXPECT_EQ(rig.data->getNumMsg(), 0) << "another connection's message number";
    EXPECT_EQ(s.windowMessage(msg, sock + 1, sockio::kEvRead), 1);
    EXPECT_EQ(rig.data->getNumMsg(), 0) << "an unknown socket";
    EXPECT_EQ(s.windowMessage(msg, sock, sockio::kEvRead), 1);
    EXPECT_EQ(rig.data->getNumMsg(), 1);

    // FD_CLOSE takes in what came before it and marks the close.
    fakesock::feed(tcp->getSrcSocket(), rec.data(), rec.size());
    EXPECT_EQ(s.windowMessage(msg, sock, sockio::kEvClose), 1);
    EXPECT_EQ(rig.data->getNumMsg(), 2);
    // The closed connection is marked stale rather than removed, so the pointer can still be asked
    // for its state.
    EXPECT_EQ(tcp->isConnectionUp(), 0);
    EXPECT_NE(tcp->getStateBits() & CConnection::bit(CConnection::kJustBecameStale), 0);
}

// Opens the inherited suppressPrimenet flag to the test, which has to set it as if a pump were
// already running.
struct FlagSession : ScriptSession {
    void setFlag(int16_t f) { suppressPrimenet = f; }
    int16_t flag() const { return suppressPrimenet; }
};

TEST_F(ScriptedSession, TheWindowProcedureRestoresTheReentrancyFlag)
{
    FlagSession s;
    s.setFlag(1);
    EXPECT_EQ(s.windowMessage(0x400, 0, 0), 1);
    // Clearing the flag here would let a message dispatched during a pump open the way for a
    // second pump inside the first.
    EXPECT_EQ(s.flag(), 1) << "restored, not cleared";
    s.setFlag(0);
    EXPECT_EQ(s.windowMessage(0x400, 0, 0), 1);
    EXPECT_EQ(s.flag(), 0);
    s.setFlag(1);
    // The refusal returns 0, just as a normal pass does, so a caller cannot tell the two apart by
    // the result.
    EXPECT_EQ(s.primeNet(), 0) << "the pump does not run inside itself";
}

TEST_F(ScriptedSession, ThePumpDrainsRoutesAndReportsSocketErrors)
{
    Rig rig(0, 5);
    CUdpConnection* lossy = static_cast<CUdpConnection*>(rig.connect(CSession::kLossyType));
    ASSERT_NE(lossy, nullptr);
    // The peer's request and a data datagram before the connection is up;
    // a reset between them is no datagram.
    std::vector<char> req = peerDatagram(5, -1000, kLossyEstConnect, 4, 22);
    // The body of the request carries the sender's connection ID in big-endian order; 44 is what
    // getOtherCID must report afterwards.
    putBE32(req.data() + kHeaderSize, 44);
    fakesock::feedDatagram(rig.udp, req);
    fakesock::at(rig.udp).recvErrors.push_back(sockio::kConnReset);
    // One call does both halves: it reads the request into the control queue and then acts on it,
    // which brings the connection up. The reset is not reported.
    EXPECT_EQ(rig.session.primeNet(), 0);
    EXPECT_EQ(lossy->isConnectionUp(), 1);
    EXPECT_EQ(lossy->getOtherCID(), 44);

    std::vector<char> data = peerDatagram(5, lossy->getCID(), 7, 3, 21);
    fakesock::feedDatagram(rig.udp, data);
    EXPECT_EQ(rig.session.primeNet(), 0);
    EXPECT_EQ(rig.data->getNumMsg(), 1);

    // A socket error is returned; the pump runs again on the next call.
    fakesock::at(rig.udp).recvErrors.push_back(10050);
    // Unlike the reset, this error reaches the caller, as 9000 - 10050 = -1050.
    EXPECT_EQ(rig.session.primeNet(), 9000 - 10050);
    fakesock::feedDatagram(rig.udp, data);
    // The error path must release the re-entrancy flag. If it stayed set, this call would also
    // return 0, and only the message count of 2 shows that the datagram was really read.
    EXPECT_EQ(rig.session.primeNet(), 0);
    EXPECT_EQ(rig.data->getNumMsg(), 2);

    // quitGame releases the game; the pump then has nothing to do.
    EXPECT_EQ(rig.session.quitGame(), 0);
    EXPECT_EQ(rig.session.getCurrentGame(), nullptr);
    EXPECT_EQ(rig.session.quitGame(), -37);
    fakesock::feedDatagram(rig.udp, data);
    EXPECT_EQ(rig.session.primeNet(), 0);
    EXPECT_EQ(rig.data->getNumMsg(), 2);
    EXPECT_EQ(rig.session.startGame(), 0);
    // quitGame released the object this pointer referred to, so it must not stay in the rig.
    rig.game = nullptr;
}

} // namespace
