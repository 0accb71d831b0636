/*
 * Keeps messages in a fixed ring that is filled at circleEnd and emptied at circleStart. A message
 * enters whole through addMsg, or in pieces through startFragMsg and addFragData, and leaves
 * through getMsg, flushMsg or discardMsg. writeBytes, readBytes and advanceRead carry lengths
 * across the end of the buffer. The kBusy bit in curState guards the ring: it stays set between
 * calls while a fragment is open, and meanwhile other messages can be neither added nor taken.
 */
#include "ipdrive/cqueue.h"

#include <cstring>
#include <new>

#include "ipdrive/csession.h"

CNetQueue::CNetQueue(int16_t msgClass_, int32_t size, QueueMsgProc callback, int16_t* errVal,
                     CSession* hostSession_)
    : msgsBuffer(nullptr), circleStart(nullptr), circleEnd(nullptr), msgClass(msgClass_), numMsg(0),
      sizeofBuffer(0), curState(), head(nullptr), tail(nullptr), hostSession(hostSession_),
      queueMsgProcPtr(callback)
{
    std::memset(&curState, 0, sizeof(curState));
    // A negative size or a failed allocation leaves the buffer null and reports -13 only through
    // errVal; newQueue deletes such an object.
    if (size >= 0) msgsBuffer = new (std::nothrow) char[static_cast<size_t>(size)];
    if (msgsBuffer == nullptr) {
        if (errVal) *errVal = -13;
        return;
    }
    sizeofBuffer = size;
    circleStart = circleEnd = msgsBuffer;
    if (errVal) *errVal = 0;
}

CNetQueue::~CNetQueue() { delete[] msgsBuffer; }

int32_t CNetQueue::getCurAddAvail() const
{
    if (circleStart > circleEnd) return static_cast<int32_t>(circleStart - circleEnd);
    if (circleStart == circleEnd) return circleEnd == msgsBuffer ? sizeofBuffer : 0;
    return static_cast<int32_t>(msgsBuffer + sizeofBuffer - circleEnd);
}

int32_t CNetQueue::totalAddAvail() const
{
    if (circleStart > circleEnd) return static_cast<int32_t>(circleStart - circleEnd);
    // Equal positions mean an empty ring only at the buffer start. recordTaken moves both there
    // with the last record, and writing at least one byte leaves circleEnd past the start, so
    // equal positions elsewhere mean a full ring.
    if (circleStart == circleEnd) return circleEnd == msgsBuffer ? sizeofBuffer : 0;
    return static_cast<int32_t>(msgsBuffer + sizeofBuffer - circleEnd) +
           static_cast<int32_t>(circleStart - msgsBuffer);
}

// Writes n bytes at the write position: straight while the room up to the
// end holds them, else up to the end and the rest from the start. The caller
// has checked the free space.
void CNetQueue::writeBytes(const void* src, int32_t n)
{
    const char* from = static_cast<const char*>(src);
    char* const end = msgsBuffer + sizeofBuffer;
    const int32_t straight = static_cast<int32_t>(end - circleEnd);
    if (n <= straight) {
        if (n > 0) std::memcpy(circleEnd, from, static_cast<size_t>(n));
        circleEnd += n;
        return;
    }
    // In a 100-byte ring with the write position at 90, 30 bytes split into 10 at the end and 20
    // at the start, and circleEnd goes to offset 20.
    if (straight > 0) std::memcpy(circleEnd, from, static_cast<size_t>(straight));
    std::memcpy(msgsBuffer, from + straight, static_cast<size_t>(n - straight));
    circleEnd = msgsBuffer + (n - straight);
}

// Copies n bytes from position *from across the end as needed; moves nothing.
void CNetQueue::readBytes(char* const* from, void* dst, int32_t n) const
{
    char* to = static_cast<char*>(dst);
    char* const end = msgsBuffer + sizeofBuffer;
    const char* at = *from;
    const int32_t straight = static_cast<int32_t>(end - at);
    if (n <= straight) {
        if (n > 0) std::memcpy(to, at, static_cast<size_t>(n));
        return;
    }
    if (straight > 0) std::memcpy(to, at, static_cast<size_t>(straight));
    std::memcpy(to + straight, msgsBuffer, static_cast<size_t>(n - straight));
}

void CNetQueue::advanceRead(int32_t n)
{
    const int32_t straight = static_cast<int32_t>(msgsBuffer + sizeofBuffer - circleStart);
    if (n <= straight)
        circleStart += n;
    else
        circleStart = msgsBuffer + (n - straight);
}

void CNetQueue::peekHead(pseudoMessage* out) const
{
    readBytes(&circleStart, out, kRecordHeadSize);
}

void CNetQueue::recordTaken()
{
    --numMsg;
    if (numMsg == 0) circleStart = circleEnd = msgsBuffer;
}

// Asks the callback before storing: a consumed message gives 0 like a stored one, but nothing is
// written. Without room the callback is told with overflow 1 and the result is -2. Both calls run
// with kBusy set, so a callback cannot add to or read from this same queue.
int16_t CNetQueue::addMsg(const localMessage& local, const dummyMessage& header, const char* data)
{
    if (busy()) return -1;
    const int32_t size = header.userMessage.messageSize;
    if (size < 0 || (size > 0 && data == nullptr)) return -1;
    enter(kInputtingMsg);
    if (static_cast<int64_t>(size) + kRecordHeadSize > totalAddAvail()) {
        if (queueMsgProcPtr) queueMsgProcPtr(local, header, const_cast<char*>(data), 1);
        leave(kInputtingMsg);
        return -2;
    }
    if (queueMsgProcPtr && (queueMsgProcPtr(local, header, const_cast<char*>(data), 0) & 0xFF) != 0) {
        leave(kInputtingMsg);
        return 0;
    }
    writeBytes(&local, static_cast<int32_t>(sizeof(local)));
    writeBytes(&header, static_cast<int32_t>(sizeof(header)));
    writeBytes(data, size);
    ++numMsg;
    leave(kInputtingMsg);
    return 0;
}

// Writes the head now and keeps kBusy set until the last body byte arrives or abortFragMsg puts
// the write position back. Room for the whole record is checked here, which is why addFragData
// writes without checking again. numMsg rises only on completion, and the callback is not asked.
int16_t CNetQueue::startFragMsg(CConnection* connection, const localMessage& local,
                                const dummyMessage& header)
{
    const int32_t size = header.userMessage.messageSize;
    if (busy() || size < 0) return -1;
    if (static_cast<int64_t>(size) + kRecordHeadSize > totalAddAvail()) return -1;
    enter(kInputtingFragMsg);
    curState.frag.fragCircleEnd = circleEnd;
    writeBytes(&local, static_cast<int32_t>(sizeof(local)));
    writeBytes(&header, static_cast<int32_t>(sizeof(header)));
    curState.frag.fragBytesLeft = size;
    if (size == 0) {
        ++numMsg;
        leave(kInputtingFragMsg);
        return 0;
    }
    curState.frag.inputConnection = connection;
    return 0;
}

// Stores no more than the body still lacks: with 10 bytes left, a 14-byte piece stores 10,
// completes the message and returns -3. Only the connection that opened the fragment may add to
// it.
int16_t CNetQueue::addFragData(CConnection* connection, const char* data, int32_t len)
{
    if ((curState.state & bit(kInputtingFragMsg)) == 0) return -2;
    if (connection != curState.frag.inputConnection) return -1;
    if (len < 0) len = 0;
    const int32_t take = len < curState.frag.fragBytesLeft ? len : curState.frag.fragBytesLeft;
    writeBytes(data, take);
    curState.frag.fragBytesLeft -= take;
    if (curState.frag.fragBytesLeft == 0) {
        ++numMsg;
        curState.frag.inputConnection = nullptr;
        leave(kInputtingFragMsg);
    }
    return len > take ? -3 : 0;
}

int16_t CNetQueue::abortFragMsg(CConnection* connection)
{
    if ((curState.state & bit(kInputtingFragMsg)) == 0) return -2;
    if (connection != curState.frag.inputConnection) return -1;
    circleEnd = curState.frag.fragCircleEnd;
    curState.frag.inputConnection = nullptr;
    leave(kInputtingFragMsg);
    return 0;
}

int16_t CNetQueue::peekMsgHeader(pseudoMessage* out)
{
    if (busy()) return -1;
    if (numMsg > 0) peekHead(out);
    return 0;
}

// Copies the oldest record without removing it. If the body is cut off, *peekBytes becomes the
// full record length: given 40 and a 100-byte body, the head and 16 body bytes are copied and
// *peekBytes becomes 124. Given 24 or less, only that much of the head is copied and *peekBytes
// keeps its value.
int16_t CNetQueue::peekMsg(void* out, int32_t* peekBytes)
{
    if (busy()) return -45;
    if (numMsg == 0) {
        *peekBytes = 0;
        return -46;
    }
    enter(kOutputtingMsg);
    pseudoMessage head;
    peekHead(&head);
    char* to = static_cast<char*>(out);
    if (*peekBytes <= kRecordHeadSize) {
        if (*peekBytes > 0) std::memcpy(to, &head, static_cast<size_t>(*peekBytes));
        leave(kOutputtingMsg);
        return 0;
    }
    std::memcpy(to, &head, sizeof(head));
    const int32_t size = head.header.userMessage.messageSize;
    // The data starts 24 bytes past the read position, across the end as needed.
    char* dataAt = circleStart;
    const int32_t straight = static_cast<int32_t>(msgsBuffer + sizeofBuffer - dataAt);
    dataAt = kRecordHeadSize <= straight ? dataAt + kRecordHeadSize
                                         : msgsBuffer + (kRecordHeadSize - straight);
    if (static_cast<int64_t>(size) + kRecordHeadSize <= *peekBytes) {
        readBytes(&dataAt, to + kRecordHeadSize, size);
    } else {
        readBytes(&dataAt, to + kRecordHeadSize, *peekBytes - kRecordHeadSize);
        *peekBytes = size + kRecordHeadSize;
    }
    leave(kOutputtingMsg);
    return 0;
}

// A body longer than *bufLen gives -42 and the record stays queued. When hostSession sees the
// copy, the record has already left the ring but kBusy is still set, so it cannot take another
// message from this queue.
int16_t CNetQueue::getMsg(void* out, int32_t* bufLen)
{
    if (busy()) return -45;
    if (numMsg == 0) return -46;
    pseudoMessage head;
    peekHead(&head);
    const int32_t size = head.header.userMessage.messageSize;
    if (size > *bufLen) return -42;
    enter(kOutputtingMsg);
    readBytes(&circleStart, out, kRecordHeadSize + size);
    advanceRead(kRecordHeadSize + size);
    recordTaken();
    if (hostSession) hostSession->processQGetMsg(static_cast<message*>(out));
    leave(kOutputtingMsg);
    return 0;
}

int16_t CNetQueue::flushMsg() { return dropOldest(true); }

int16_t CNetQueue::discardMsg() { return dropOldest(false); }

// With the read position at 80 in a 100-byte ring, a 30-byte record gives -47 through flushMsg,
// while discardMsg moves the read position on to offset 10.
int16_t CNetQueue::dropOldest(bool wholeBeforeEnd)
{
    if (busy()) return -45;
    if (numMsg == 0) return -46;
    pseudoMessage head;
    peekHead(&head);
    const int32_t length = head.header.userMessage.messageSize + kRecordHeadSize;
    // flushMsg only moves past a record that lies whole before the end.
    if (wholeBeforeEnd && length > msgsBuffer + sizeofBuffer - circleStart) return -47;
    enter(kFlushingMsg);
    advanceRead(length);
    recordTaken();
    leave(kFlushingMsg);
    return 0;
}

// An open fragment keeps the state nonzero, so it must be finished or aborted before the queue can
// be emptied.
int16_t CNetQueue::flushQueue()
{
    if (curState.state != 0) return -45;
    enter(kFlushingQueue);
    numMsg = 0;
    circleStart = circleEnd = msgsBuffer;
    leave(kFlushingQueue);
    return 0;
}
