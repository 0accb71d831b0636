/*
 * Gives each link its process-wide id, its starting state and the steps that derived links share.
 * The transport operations here refuse with -99 or do nothing, so a derived class has to supply
 * sendData before sendControlMsg or sendHostMsg can deliver anything. Both stamp the header first
 * and then hand header and body to that virtual call. Events go to this process instead: postEvent
 * builds a record and puts it into one of the session's queues.
 */
#include "ipdrive/cconn.h"

#include <atomic>
#include <cstring>

#include "ipdrive/cgame.h"
#include "ipdrive/cplayer.h"
#include "ipdrive/cqueue.h"

namespace {
// Process-wide, shared by every session and thread of the process.
std::atomic<int32_t> nextCID{1};
} // namespace

int32_t CConnection::peekNextCID() { return nextCID.load(); }

// fetch_add returns the old value and advances the counter in one step, so two threads
// constructing connections cannot get the same id.
CConnection::CConnection(const connectionInit& connInit, CSession* session)
    : buf(nullptr), bufSize(0), CID(nextCID.fetch_add(1)), descriminator(0), curState(),
      head(nullptr), tail(nullptr), curSession(session), toWhom(nullptr)
{
    std::memset(&curState, 0, sizeof(curState));
    curState.connectionType = connInit.lossy.connectionType;
    // While this bit is set isConnectionUp returns 0, so a new connection does not count as up.
    curState.state = bit(kInitting);
}

CConnection::~CConnection() { delete[] buf; }

int16_t CConnection::sendData(void*, int32_t, int16_t) { return -99; }
int16_t CConnection::negotiateConnection(CGame*, const connectionInit&, int16_t) { return -99; }
void CConnection::processControl(void*, int32_t) {}
int16_t CConnection::rcvData() { return 0; }
int16_t CConnection::rcvMsg(void*, int32_t) { return -99; }
int16_t CConnection::primeConnection() { return -99; }
int16_t CConnection::sendMsg(message*, int16_t) { return -99; }
int16_t CConnection::flushConnection() { return -99; }

int16_t CConnection::isConnectionUp()
{
    // Bits 29 and above are not connection states.
    return (curState.state & ((int32_t(1) << 29) - 1)) == 0 ? 1 : 0;
}

int32_t CConnection::localPID() const
{
    CGame* game = curSession ? curSession->getCurrentGame() : nullptr;
    CPlayer* local = game ? game->getLocalPlayer() : nullptr;
    return local ? local->getPID() : kNoPID;
}

int16_t CConnection::sendControlMsg(void* msg, int16_t)
{
    // The caller's record is stamped in place, which lets one record be sent over several
    // connections in turn.
    pseudoMessage* head = static_cast<pseudoMessage*>(msg);
    head->header.netMsg.PID = localPID();
    head->header.netMsg.CID = curState.otherCID;
    head->header.netMsg.sentTimeStamp = curSession->getNetTicks();
    // The localMessage part stays home; the header and body go out.
    return sendData(&head->header, head->header.userMessage.messageSize + kHeaderSize, 1);
}

void CConnection::postEvent(int16_t classType, int32_t pid, int32_t cid, const void* body,
                            int32_t bodyLen, uint32_t rcvTimeStamp, int16_t sendType)
{
    CNetQueue* queue = nullptr;
    // Without a queue the event is dropped and the caller is not told.
    if (curSession->getQueue(&queue, isSticky() ? int16_t(-1) : int16_t(1)) != 0) return;
    localMessage local;
    local.rcvTimeStamp = rcvTimeStamp;
    local.sendType = sendType;
    dummyMessage header;
    header.netMsg.PID = pid;
    header.netMsg.CID = cid;
    header.netMsg.classType = classType;
    header.netMsg.sentTimeStamp = curSession->getNetTicks();
    header.userMessage.messageSize = body ? bodyLen : 0;
    queue->addMsg(local, header, static_cast<const char*>(body));
}

bool CConnection::splitControl(const void* buf, int32_t len, dummyMessage* header, const char** body,
                               int32_t* bodyLen)
{
    // The header is copied with its declared size unchanged; only *bodyLen is bounded. With 10
    // bytes after the header, a declared size of 4 gives 4, 50 gives 10 and -1 gives 0.
    if (buf == nullptr || len < kHeaderSize) return false;
    std::memcpy(header, buf, sizeof(*header));
    *body = static_cast<const char*>(buf) + kHeaderSize;
    *bodyLen = len - kHeaderSize;
    const int32_t declared = header->userMessage.messageSize;
    if (declared < *bodyLen) *bodyLen = declared < 0 ? 0 : declared;
    return true;
}

int16_t CConnection::sendHostMsg(message* msg)
{
    if (msg->header.netMsg.classType <= 0) return -39;
    if (curState.connectionType == CSession::kVarEndType) return -48;
    msg->header.netMsg.PID = localPID();
    msg->header.netMsg.CID = curState.otherCID;
    msg->header.netMsg.sentTimeStamp = curSession->getNetTicks();
    return sendData(&msg->header, msg->header.userMessage.messageSize + kHeaderSize, 0);
}
