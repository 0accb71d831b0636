// The message queue ring: scripted scenarios, each a table of operations
// with the result, message count and read and write offsets expected after
// each step. Every record carries a numbered data pattern that is checked
// whenever it is read back.
#include "ipdrive/cqueue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

namespace {

// The operations a step can ask for. FragData and FragOther make the same call, but FragOther
// passes a different connection. opName indexes its table by these values, so both must keep the
// same order.
enum Op { Add, Get, Peek, PeekHeader, Flush, Discard, FlushQueue, StartFrag, FragData, FragOther, Abort };

constexpr int32_t kAny = -999;

struct Step {
    Op op;
    int32_t arg;        // data bytes (Add, StartFrag, FragData), buffer room (Get, Peek)
    int16_t expect;
    int32_t numMsg;
    int32_t readOff;
    int32_t writeOff;
};

// Counters shared by the two callbacks below; the Scenarios test resets them before each scenario,
// since plain functions have no object to count in.
int gCallbackCalls = 0;
int gOverflowCalls = 0;

int32_t consumeEverything(localMessage, dummyMessage, char*, char overflow)
{
    ++gCallbackCalls;
    if (overflow) ++gOverflowCalls;
    return 0x101; // low byte 1: consumed
}

int32_t consumeNothing(localMessage, dummyMessage, char*, char overflow)
{
    ++gCallbackCalls;
    if (overflow) ++gOverflowCalls;
    // The value is nonzero but its low byte is 0, so the message must stay in the queue.
    return 0x100; // only the low byte counts
}

struct Scenario {
    const char* name;
    int32_t size;
    QueueMsgProc callback;
    std::vector<Step> steps;
    // Total over the scenario, overflow calls included: 3 calls with 1 overflow means two messages
    // were offered normally.
    int callbackCalls;
    int overflowCalls;
};

// Records start 31 apart and each byte adds 1, so data from a wrong record or a shifted position
// shows up: record 2, byte 3 is 2 * 31 + 3 = 65.
char patternByte(int32_t record, int32_t i) { return static_cast<char>(record * 31 + i); }

// Runs steps on a real queue and keeps a model beside it. pending lists the id and size of each
// whole record the queue should hold, oldest first; heads and data are recomputed from the id, so
// no copies of the bytes are kept.
struct Harness {
    CNetQueue queue;
    // Made-up addresses that serve only to tell two senders apart. They point to no object and
    // must not be dereferenced.
    CConnection* const conn = reinterpret_cast<CConnection*>(0x1000);
    CConnection* const other = reinterpret_cast<CConnection*>(0x2000);
    struct Pending {
        int32_t id;
        int32_t size;
    };
    std::deque<Pending> pending;    // whole records expected in the queue
    int32_t nextId = 1;
    // The open fragmented message: its id, its announced size and how much has been accepted. It
    // enters pending only once it is complete.
    int32_t fragId = 0, fragSize = 0, fragDone = 0;

    explicit Harness(const Scenario& s) : queue(7, s.size, s.callback, &err, nullptr) {}
    int16_t err = 0;

    dummyMessage header(int32_t id, int32_t size)
    {
        dummyMessage h{};
        // Each field is a different multiple of the id, so exchanged fields are noticed: id 4
        // gives PID 4, CID 8 and a sent time of 12, with 20 as the receive time set elsewhere.
        h.netMsg.PID = id;
        h.netMsg.CID = id * 2;
        h.netMsg.classType = 7;
        h.netMsg.sentTimeStamp = static_cast<uint32_t>(id * 3);
        h.userMessage.messageSize = size;
        return h;
    }

    std::vector<char> data(int32_t id, int32_t from, int32_t n)
    {
        // One spare byte keeps data() usable for sizes of 0 and below, which some steps pass on
        // purpose.
        std::vector<char> d(static_cast<size_t>(n > 0 ? n : 0) + 1);
        // from continues the pattern in the middle of a record: after 10 accepted bytes the next
        // piece starts with byte 10, as if the body had been sent at once.
        for (int32_t i = 0; i < n; ++i) d[static_cast<size_t>(i)] = patternByte(id, from + i);
        return d;
    }

    void checkHead(const char* got, int32_t id, int32_t size, int32_t bytes)
    {
        pseudoMessage want{};
        want.localMsg.rcvTimeStamp = static_cast<uint32_t>(id * 5);
        want.localMsg.sendType = static_cast<int16_t>(id & 1);
        want.header = header(id, size);
        // Compares only the first bytes asked for, so a peek with room for less than a head can be
        // checked as well.
        EXPECT_EQ(std::memcmp(got, &want, static_cast<size_t>(bytes)), 0) << "head of record " << id;
    }

    void checkData(const char* got, int32_t id, int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            if (got[i] != patternByte(id, i)) {
                ADD_FAILURE() << "record " << id << " data byte " << i;
                // Stops at the first wrong byte; a shifted record would otherwise report nearly
                // every byte.
                return;
            }
    }

    int16_t run(const Step& s)
    {
        // Zero-filled and larger than any record used here, so the peek check can tell whether a
        // byte past the given room was written.
        std::vector<char> out(4096, 0);
        switch (s.op) {
        case Add: {
            const int32_t id = nextId;
            localMessage local{static_cast<uint32_t>(id * 5), static_cast<int16_t>(id & 1)};
            std::vector<char> d = data(id, 0, s.arg);
            const int16_t r = queue.addMsg(local, header(id, s.arg), d.data());
            // The id is used up even if the add is refused, so a later record can't be mistaken
            // for the refused one.
            ++nextId;
            // A result of 0 doesn't prove that the record is stored: a callback may have consumed
            // it. Only a count above the model's size adds an entry.
            if (r == 0 && queue.getNumMsg() > static_cast<int32_t>(pending.size()))
                pending.push_back({id, s.arg});
            return r;
        }
        case Get: {
            int32_t room = s.arg;
            const int16_t r = queue.getMsg(out.data(), &room);
            EXPECT_EQ(room, s.arg) << "getMsg leaves bufLen as it was";
            if (r == 0) {
                // The queue is first in, first out, so the record returned must be the model's
                // oldest.
                const Pending p = pending.front();
                pending.pop_front();
                checkHead(out.data(), p.id, p.size, kRecordHeadSize);
                checkData(out.data() + kRecordHeadSize, p.id, p.size);
            }
            return r;
        }
        case Peek: {
            int32_t bytes = s.arg;
            const int16_t r = queue.peekMsg(out.data(), &bytes);
            if (r == 0) {
                const Pending p = pending.front();
                // Room for no more than the head: just that part of the record is copied and bytes
                // stays as given.
                if (s.arg <= kRecordHeadSize) {
                    checkHead(out.data(), p.id, p.size, s.arg);
                    EXPECT_EQ(bytes, s.arg);
                } else {
                    checkHead(out.data(), p.id, p.size, kRecordHeadSize);
                    const int32_t full = p.size + kRecordHeadSize;
                    checkData(out.data() + kRecordHeadSize, p.id,
                              (full <= s.arg ? full : s.arg) - kRecordHeadSize);
                    // If the record fits, bytes keeps the room given; if not, it reports the size
                    // needed. For 20 data bytes the record is 44 long: room 100 stays 100, while
                    // room 36 comes back as 44.
                    EXPECT_EQ(bytes, full <= s.arg ? s.arg : full);
                    EXPECT_EQ(out[static_cast<size_t>(full <= s.arg ? full : s.arg)], 0)
                        << "nothing copied past the room given";
                }
            } else if (r == -46) {
                // -46 means the queue is empty, and the size is then set to 0.
                EXPECT_EQ(bytes, 0);
            }
            return r;
        }
        case PeekHeader: {
            pseudoMessage head;
            // On an empty queue the call returns 0 as well, so the result can't show whether a
            // head was copied. The 0x77 fill does: each byte must survive if there was nothing to
            // copy.
            std::memset(&head, 0x77, sizeof(head));
            const int16_t r = queue.peekMsgHeader(&head);
            if (r == 0 && !pending.empty()) {
                checkHead(reinterpret_cast<char*>(&head), pending.front().id, pending.front().size,
                          kRecordHeadSize);
            } else {
                const unsigned char* b = reinterpret_cast<const unsigned char*>(&head);
                for (size_t i = 0; i < sizeof(head); ++i)
                    if (b[i] != 0x77) {
                        ADD_FAILURE() << "peekMsgHeader wrote byte " << i << " with nothing to copy";
                        break;
                    }
            }
            return r;
        }
        case Flush:
        case Discard: {
            const int16_t r = s.op == Flush ? queue.flushMsg() : queue.discardMsg();
            // Both calls drop the oldest record without handing it out. They differ for a record
            // lying across the end: flushMsg refuses with -47, discardMsg removes it.
            if (r == 0) pending.pop_front();
            return r;
        }
        case FlushQueue: {
            const int16_t r = queue.flushQueue();
            if (r == 0) pending.clear();
            return r;
        }
        case StartFrag: {
            const int32_t id = nextId++;
            localMessage local{static_cast<uint32_t>(id * 5), static_cast<int16_t>(id & 1)};
            const int16_t r = queue.startFragMsg(conn, local, header(id, s.arg));
            if (r == 0) {
                // Remembers the new fragment only on success; a refused start must leave the
                // progress of one already open untouched.
                fragId = id;
                fragSize = s.arg;
                fragDone = 0;
                // With no body to wait for, the message is complete at once and no fragment stays
                // open.
                if (s.arg == 0) pending.push_back({id, 0});
            }
            return r;
        }
        case FragData:
        case FragOther: {
            std::vector<char> d = data(fragId, fragDone, s.arg);
            const int16_t r = queue.addFragData(s.op == FragData ? conn : other, d.data(), s.arg);
            // -3 means that more came than was announced: the part that belongs to the message is
            // stored and the rest refused. Both results therefore advance the model.
            if (r == 0 || r == -3) {
                // Takes the smaller of the piece and what is still owed: of 30 announced with 10
                // done, a piece of 30 adds just 20 and completes the record.
                fragDone += s.arg < fragSize - fragDone ? s.arg : fragSize - fragDone;
                if (fragDone == fragSize) pending.push_back({fragId, fragSize});
            }
            return r;
        }
        case Abort:
            return queue.abortFragMsg(conn);
        }
        return 0;
    }
};

const char* opName(Op op)
{
    // Indexed by the value of Op, so the names must follow the order of the enum.
    static const char* names[] = {"Add", "Get", "Peek", "PeekHeader", "Flush", "Discard",
                                  "FlushQueue", "StartFrag", "FragData", "FragOther", "Abort"};
    return names[op];
}

// Steps read as operation, argument, result, then message count, read offset and write offset
// afterwards. A record takes 24 bytes plus its data. Whenever the last record leaves, both offsets
// return to 0. Expected failures include -2 for no room, -42 for a buffer too small, -45 for a
// busy queue, -46 for an empty one and -47 for a record that can't be flushed in place.
std::vector<Scenario> scenarios()
{
    // Starting a fragment writes only its head but needs room for the whole message. With 200
    // bytes and write at 50, StartFrag 127 needs 24 + 127 = 151 and is refused; 126 needs exactly
    // the 150 left, and moves write to 74. The message count rises only when the last body byte
    // has arrived.
    return {
        {"exact fill: 24 + 76 bytes fill a 100-byte queue",
         100,
         nullptr,
         {
             {Add, 76, 0, 1, 0, 100},
             {Add, 0, -2, 1, 0, 100},
             {Add, 76, -2, 1, 0, 100},
             {Get, 75, -42, 1, 0, 100},
             {Get, 76, 0, 0, 0, 0},
             {Add, 77, -2, 0, 0, 0},
             {Add, 76, 0, 1, 0, 100},
             {Flush, 0, 0, 0, 0, 0},
         },
         0,
         0},
        {"wrap across the end: a record beginning 10 bytes before the end",
         100,
         nullptr,
         {
             {Add, 42, 0, 1, 0, 66},
             {Add, 0, 0, 2, 0, 90},
             {Get, 100, 0, 1, 66, 90},
             {Add, 20, 0, 2, 66, 34},   // 10 bytes at the end, 34 from the start
             {Flush, 0, 0, 1, 90, 34},
             {Flush, 0, -47, 1, 90, 34},
             {PeekHeader, 0, 0, 1, 90, 34},
             {Peek, 44, 0, 1, 90, 34},
             {Get, 19, -42, 1, 90, 34},
             {Get, 20, 0, 0, 0, 0},
         },
         0,
         0},
        {"discard drops a record lying across the end",
         100,
         nullptr,
         {
             {Add, 42, 0, 1, 0, 66},
             {Add, 0, 0, 2, 0, 90},
             {Get, 100, 0, 1, 66, 90},
             {Add, 20, 0, 2, 66, 34},
             {Add, 8, 0, 3, 66, 66},    // now full: read and write meet
             {Add, 0, -2, 3, 66, 66},
             {Flush, 0, 0, 2, 90, 66},
             {Flush, 0, -47, 2, 90, 66},
             {Discard, 0, 0, 1, 34, 66},
             {Get, 8, 0, 0, 0, 0},
             {Discard, 0, -46, 0, 0, 0},
         },
         0,
         0},
        {"a position resting exactly at the end",
         100,
         nullptr,
         {
             {Add, 26, 0, 1, 0, 50},
             {Add, 26, 0, 2, 0, 100},
             {Get, 26, 0, 1, 50, 100},
             {Add, 26, 0, 2, 50, 50},   // written wholly from the start
             {Get, 26, 0, 1, 100, 50},  // read position rests at the end
             {Flush, 0, -47, 1, 100, 50},   // the record lies at the start, not before the end
             {Peek, 200, 0, 1, 100, 50},
             {Get, 26, 0, 0, 0, 0},
         },
         0,
         0},
        {"peek short and long",
         100,
         nullptr,
         {
             {Peek, 30, -46, 0, 0, 0},
             {Add, 20, 0, 1, 0, 44},
             {Peek, 10, 0, 1, 0, 44},
             {Peek, 24, 0, 1, 0, 44},
             {Peek, 36, 0, 1, 0, 44},   // 8 bytes short of the record
             {Peek, 44, 0, 1, 0, 44},
             {Peek, 100, 0, 1, 0, 44},
             {Get, 20, 0, 0, 0, 0},
             {PeekHeader, 0, 0, 0, 0, 0},
         },
         0,
         0},
        {"busy while a fragment is open",
         200,
         nullptr,
         {
             {Add, 4, 0, 1, 0, 28},
             {StartFrag, 30, 0, 1, 0, 52},
             {Get, 100, -45, 1, 0, 52},
             {Peek, 100, -45, 1, 0, 52},
             {PeekHeader, 0, -1, 1, 0, 52},
             {Flush, 0, -45, 1, 0, 52},
             {Discard, 0, -45, 1, 0, 52},
             {FlushQueue, 0, -45, 1, 0, 52},
             {Add, 4, -1, 1, 0, 52},
             {StartFrag, 4, -1, 1, 0, 52},
             {FragOther, 10, -1, 1, 0, 52},
             {FragData, 10, 0, 1, 0, 62},
             {FragData, 30, -3, 2, 0, 82},  // 20 expected, 10 more refused
             {FragData, 1, -2, 2, 0, 82},
             {Get, 4, 0, 1, 28, 82},
             {Get, 30, 0, 0, 0, 0},
         },
         0,
         0},
        {"an aborted fragment leaves no trace",
         200,
         nullptr,
         {
             {Abort, 0, -2, 0, 0, 0},
             {StartFrag, 50, 0, 0, 0, 24},
             {FragData, 5, 0, 0, 0, 29},
             {Abort, 0, 0, 0, 0, 0},
             {FlushQueue, 0, 0, 0, 0, 0},
             {StartFrag, 0, 0, 1, 0, 24},   // no body: whole at once
             {Add, 2, 0, 2, 0, 50},
             {StartFrag, 127, -1, 2, 0, 50},
             {StartFrag, 126, 0, 2, 0, 74},
             {FragData, 126, 0, 3, 0, 200},
             {Get, 0, 0, 2, 24, 200},
             {Get, 2, 0, 1, 50, 200},
             {Get, 126, 0, 0, 0, 0},
         },
         0,
         0},
        {"negative sizes are refused",
         100,
         nullptr,
         {
             {Add, -1, -1, 0, 0, 0},
             {StartFrag, -24, -1, 0, 0, 0},
             {Add, 1, 0, 1, 0, 25},
         },
         0,
         0},
        {"a callback that consumes every message keeps the queue empty",
         100,
         consumeEverything,
         {
             {Add, 10, 0, 0, 0, 0},
             {Add, 76, 0, 0, 0, 0},
             {Add, 77, -2, 0, 0, 0},    // told of the overflow, result ignored
             {Get, 100, -46, 0, 0, 0},
         },
         3,
         1},
        {"a callback that keeps messages is told of overflow",
         60,
         consumeNothing,
         {
             {Add, 10, 0, 1, 0, 34},
             {Add, 10, -2, 1, 0, 34},
             {StartFrag, 2, 0, 1, 0, 58},   // not shown to the callback
             {FragData, 2, 0, 2, 0, 60},
             {Get, 10, 0, 1, 34, 60},
             {Get, 2, 0, 0, 0, 0},
         },
         2,
         1},
    };
}

TEST(CNetQueueRing, Scenarios)
{
    for (const Scenario& sc : scenarios()) {
        SCOPED_TRACE(sc.name);
        gCallbackCalls = gOverflowCalls = 0;
        // A new queue and model for each scenario, so offsets and ids start over and no scenario
        // depends on another.
        Harness h(sc);
        ASSERT_EQ(h.err, 0);
        for (size_t i = 0; i < sc.steps.size(); ++i) {
            const Step& s = sc.steps[i];
            // Names the step in each failure; without it the shared checks below could not be
            // traced to a row of the table.
            SCOPED_TRACE(testing::Message() << "step " << i << " " << opName(s.op) << " " << s.arg);
            const int32_t stateBefore = h.queue.getStateBits();
            const int16_t r = h.run(s);
            EXPECT_EQ(r, s.expect);
            EXPECT_EQ(h.queue.getNumMsg(), s.numMsg);
            if (s.readOff != kAny) {
                EXPECT_EQ(h.queue.readOffset(), s.readOff);
            }
            if (s.writeOff != kAny) {
                EXPECT_EQ(h.queue.writeOffset(), s.writeOff);
            }
            // A refused operation must leave the state bits as they were. FragData is left out
            // because its -3 also finishes the message, which closes the fragment.
            if (r != 0 && s.op != FragData) {
                EXPECT_EQ(h.queue.getStateBits(), stateBefore);
            }
            // Read from the queue itself rather than from the model, then held against the
            // complete state value: 0x5 with a fragment open, 0 otherwise.
            const bool fragOpen = (h.queue.getStateBits() & (1 << CNetQueue::kInputtingFragMsg)) != 0;
            EXPECT_EQ(h.queue.getStateBits(), fragOpen ? 0x5 : 0) << "only an open fragment stays busy";
        }
        // Compared after the last step, as the expected numbers are totals for the scenario.
        EXPECT_EQ(gCallbackCalls, sc.callbackCalls);
        EXPECT_EQ(gOverflowCalls, sc.overflowCalls);
    }
}

// The callback runs inside addMsg: the queue is busy for it, so it cannot
// store, take or flush on its own queue.
CNetQueue* gReentered = nullptr;
// Five values per callback call, in order: state bits, the results of addMsg, getMsg and
// flushQueue, and the overflow flag.
std::vector<int32_t> gSeenInside;

int32_t reenterQueue(localMessage local, dummyMessage header, char* data, char overflow)
{
    gSeenInside.push_back(gReentered->getStateBits());
    // Must be refused before the callback is reached again; if the queue accepted it, this
    // function would call itself without end.
    gSeenInside.push_back(gReentered->addMsg(local, header, data));
    char out[200];
    int32_t room = 100;
    gSeenInside.push_back(gReentered->getMsg(out, &room));
    gSeenInside.push_back(gReentered->flushQueue());
    gSeenInside.push_back(overflow);
    // A low byte of 0 keeps the message, so the count of 1 checked later comes from the outer
    // addMsg alone.
    return 0;
}

TEST(CNetQueueRing, QueueIsBusyWhileItsCallbackRuns)
{
    // Starts as a value other than 0, so the assertion below also proves that the constructor
    // wrote its result.
    int16_t err = -5;
    CNetQueue q(4, 60, reenterQueue, &err, nullptr);
    ASSERT_EQ(err, 0);
    // Must be set before the first addMsg, since the callback reaches the queue only through this
    // pointer.
    gReentered = &q;
    gSeenInside.clear();
    char data[40] = {};
    dummyMessage h{};
    localMessage l{};
    h.userMessage.messageSize = 10;
    ASSERT_EQ(q.addMsg(l, h, data), 0);
    // The first record took 24 + 10 = 34 of 60 bytes. This one needs 54 with 26 left, so the
    // callback runs a second time with the overflow flag set and addMsg returns -2.
    h.userMessage.messageSize = 30;
    ASSERT_EQ(q.addMsg(l, h, data), -2);
    const int32_t inputting = (1 << CNetQueue::kBusy) | (1 << CNetQueue::kInputtingMsg);
    EXPECT_EQ(gSeenInside, std::vector<int32_t>({inputting, -1, -45, -45, 0,   // stored
                                                 inputting, -1, -45, -45, 1})); // overflow
    EXPECT_EQ(q.getNumMsg(), 1) << "nothing stored from inside the callback";
    EXPECT_EQ(q.getStateBits(), 0);
    EXPECT_EQ(q.writeOffset(), 34);
    // q dies with this test; the global must not go on pointing to it.
    gReentered = nullptr;
}

TEST(CNetQueueRing, FreeSpaceFollowsThePositions)
{
    int16_t err = -5;
    CNetQueue q(3, 100, nullptr, &err, nullptr);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(q.getCurAddAvail(), 100);
    EXPECT_EQ(q.getTotalAddAvail(), 100);
    char data[80] = {};
    dummyMessage h{};
    localMessage l{};
    h.userMessage.messageSize = 26;
    ASSERT_EQ(q.addMsg(l, h, data), 0);          // write at 50
    EXPECT_EQ(q.getCurAddAvail(), 50);           // read behind write: up to the end
    ASSERT_EQ(q.addMsg(l, h, data), 0);          // write at the end
    // Both records take 24 + 26 = 50 bytes, so the write position now rests at the end of the 100.
    EXPECT_EQ(q.getCurAddAvail(), 0);
    char out[200];
    int32_t room = 100;
    ASSERT_EQ(q.getMsg(out, &room), 0);          // read at 50
    // Taking the first record freed 50 bytes at the start, but they do not adjoin the write
    // position and are not counted until a write wraps.
    EXPECT_EQ(q.getCurAddAvail(), 0) << "contiguous room at the end is 0";
    h.userMessage.messageSize = 10;
    ASSERT_EQ(q.addMsg(l, h, data), 0);          // wraps: write at 34
    // The record of 24 + 10 = 34 bytes went to the start; up to the read position at 50 that
    // leaves 50 - 34 = 16.
    EXPECT_EQ(q.getCurAddAvail(), 16);           // read ahead of write
    EXPECT_EQ(q.getTotalAddAvail(), 100) << "the capacity, not the free space";
    EXPECT_EQ(q.getMsgClass(), 3);
    // The class is a label that can change while records are queued; here one is still waiting.
    q.setQueueClass(-1);
    EXPECT_EQ(q.getMsgClass(), -1);
}

TEST(CNetQueueRing, BufferThatCannotBeMadeReportsOutOfMemory)
{
    // Starts at 0, the success value, so the -13 must come from the constructor, which is asked
    // for a buffer of negative size.
    int16_t err = 0;
    CNetQueue q(2, -5, nullptr, &err, nullptr);
    EXPECT_EQ(err, -13);
}

} // namespace
