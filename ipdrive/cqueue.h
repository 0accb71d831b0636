// CNetQueue: the received messages of one message class in a byte ring,
// oldest first. Records are the 24-byte head (localMessage, header in host
// order) followed by messageSize data bytes, written byte by byte across the
// end of the buffer with no padding. Portable.
#ifndef IPDRIVE_CQUEUE_H
#define IPDRIVE_CQUEUE_H

#include <cstdint>

#include "ipdrive/wire.h"

class CConnection;
class CSession;

// The callback sees each whole message offered to addMsg; a nonzero low byte
// of its result means that it consumed the message. `overflow` is 1 when the
// message did not fit (the result is then ignored).
typedef int32_t (*QueueMsgProc)(localMessage local, dummyMessage header, char* data,
                                char overflow);

#pragma pack(push, 2)
struct fragState {
    int32_t fragBytesLeft;          // body bytes still expected
    char* fragCircleEnd;            // write position before the open fragment
    CConnection* inputConnection;   // owner of the open fragment
};

struct queueState {
    char sticky;                    // unused
    int32_t state;                  // CNetQueue::STATE bits
    fragState frag;
};
#pragma pack(pop)

static_assert(sizeof(fragState) == 12, "fragState holds 32-bit pointers");
static_assert(sizeof(queueState) == 18 && offsetof(queueState, state) == 2 &&
              offsetof(queueState, frag) == 6, "queueState is 18 bytes");

class CNetQueue {
public:
    enum STATE {
        kBusy = 0,
        kInputtingMsg = 1,
        kInputtingFragMsg = 2,
        kOutputtingMsg = 3,
        kFlushingMsg = 4,
        kFlushingQueue = 5,
    };

    CNetQueue(int16_t msgClass, int32_t size, QueueMsgProc callback, int16_t* errVal,
              CSession* hostSession);
    virtual ~CNetQueue();

    int16_t addMsg(const localMessage& local, const dummyMessage& header, const char* data);
    int16_t startFragMsg(CConnection* connection, const localMessage& local,
                         const dummyMessage& header);
    int16_t addFragData(CConnection* connection, const char* data, int32_t len);
    int16_t abortFragMsg(CConnection* connection);

    int16_t peekMsgHeader(pseudoMessage* out);
    int16_t peekMsg(void* out, int32_t* peekBytes);
    int16_t getMsg(void* out, int32_t* bufLen);
    int16_t flushMsg();
    int16_t flushQueue();
    // Drops the oldest message wherever it lies, also across the end of the
    // buffer, so that an owner refused by flushMsg (-47) is never stuck.
    int16_t discardMsg();

    int32_t getNumMsg() const { return numMsg; }
    int16_t getMsgClass() const { return msgClass; }
    void setQueueClass(int16_t newClass) { msgClass = newClass; }
    int32_t getCurAddAvail() const;
    int32_t getTotalAddAvail() const { return sizeofBuffer; }
    // The free space of the whole ring (records are written across its end).
    int32_t totalFree() const { return totalAddAvail(); }

    void getState(queueState* out) const { *out = curState; }
    void setState(const queueState& in) { curState = in; }
    int32_t getStateBits() const { return curState.state; }
    // Offsets of the read and write positions from the buffer start.
    int32_t readOffset() const { return static_cast<int32_t>(circleStart - msgsBuffer); }
    int32_t writeOffset() const { return static_cast<int32_t>(circleEnd - msgsBuffer); }

private:
    int32_t totalAddAvail() const;
    void enter(STATE op) { curState.state |= bit(kBusy) | bit(op); }
    void leave(STATE op) { curState.state &= ~(bit(kBusy) | bit(op)); }
    static int32_t bit(STATE s) { return 1 << s; }
    bool busy() const { return (curState.state & bit(kBusy)) != 0; }

    void writeBytes(const void* src, int32_t n);
    void readBytes(char* const* from, void* dst, int32_t n) const;
    void advanceRead(int32_t n);
    void peekHead(pseudoMessage* out) const;
    void recordTaken();
    int16_t dropOldest(bool wholeBeforeEnd);

    char* msgsBuffer;
    char* circleStart;              // read position
    char* circleEnd;                // write position
    int16_t msgClass;
    int32_t numMsg;
    int32_t sizeofBuffer;
    queueState curState;

public:
    CNetQueue* head;                // previous in the session's list
    CNetQueue* tail;                // next in the session's list

private:
    CSession* hostSession;          // class-1 queue only
    QueueMsgProc queueMsgProcPtr;
};

#endif
