// Fuzz target: any bytes as what a peer puts on an up stream connection, fed
// to the stream reader in pieces over scripted sockets, the records it stores
// then passed through the control pass; the same bytes cut into datagrams
// for the session's routing. Byte 0 picks the data queue's size and whether a
// fragment of another connection holds it busy at first, byte 1 the size of
// the pieces. The reader must keep every queue consistent: whatever it
// stored can be taken whole, and once the connection is gone no queue is
// left busy.
#include <cstdlib>
#include <vector>

#include "tests/fuzz/seeds.h"
#include "tests/ipdrive/scripted_fixture.h"

namespace {

using namespace ipdtest;

void drain(CNetQueue* q)
{
    static std::vector<char> buf(40000);
    while (q->getNumMsg() > 0) {
        int32_t room = static_cast<int32_t>(buf.size()) - kRecordHeadSize;
        const int16_t r = q->getMsg(buf.data(), &room);
        if (r == -45) return;   // an open fragment: taken back below
        if (r != 0) abort();
        const pseudoMessage* head = reinterpret_cast<const pseudoMessage*>(buf.data());
        if (head->header.userMessage.messageSize < 0 ||
            head->header.userMessage.messageSize + kRecordHeadSize > q->getTotalAddAvail())
            abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    fakesock::reset();
    static const int32_t kQueueSizes[] = {100, 1000, 4000, 10000, 40000};
    const int32_t queueSize = kQueueSizes[data[0] % 5];
    const bool busyAtFirst = (data[0] & 0x80) != 0;
    const size_t piece = 1 + data[1] % 97 * (data[1] & 0x80 ? 50 : 1);
    const char* bytes = reinterpret_cast<const char*>(data + 2);
    const size_t n = size - 2;
    {
        Rig rig(0, 5, queueSize);
        CTcpConnection* tcp = upStream(rig);
        if (tcp == nullptr) abort();
        CConnection* other = rig.session.getVarEnd();
        if (busyAtFirst) {
            dummyMessage h{};
            h.netMsg.classType = 7;
            h.userMessage.messageSize = 8;
            localMessage local{};
            rig.data->startFragMsg(other, local, h);
        }
        for (size_t at = 0; at < n; at += piece) {
            const size_t len = n - at < piece ? n - at : piece;
            fakesock::feed(tcp->getSrcSocket(), bytes + at, len);
            tcp->primeConnection();
            rig.session.controlPass();
            if (busyAtFirst && at >= n / 2) rig.data->addFragData(other, "12345678", 8);
            drain(rig.data);
            drain(rig.notices);
        }
        // The same bytes as datagrams of at most 512 bytes.
        std::vector<char> d;
        for (size_t at = 0; at < n; at += 512) {
            const size_t len = n - at < 512 ? n - at : 512;
            d.assign(bytes + at, bytes + at + len);
            rig.session.routeDatagram(d.data(), static_cast<int32_t>(len));
        }
        rig.session.controlPass();
        if (busyAtFirst) rig.data->abortFragMsg(other);
        rig.remote->disposeConnectionNoPrejudice(tcp);
        for (CNetQueue* q : {rig.control, rig.notices, rig.data})
            if (q->getStateBits() != 0) abort();
        drain(rig.data);
        drain(rig.control);
    }
    return 0;
}

std::vector<FuzzBytes> FuzzSeeds(const char*)
{
    std::vector<FuzzBytes> seeds;
    auto add = [&](uint8_t b0, uint8_t b1, const std::vector<std::vector<char>>& recs) {
        FuzzBytes s = {b0, b1};
        for (const std::vector<char>& r : recs) s.insert(s.end(), r.begin(), r.end());
        seeds.push_back(s);
    };
    char connect[12] = {};
    putBE32(connect, 99);
    const std::string body(connect, 12);
    add(3, 5, {streamRecord(5, 1, 7, "hello"), streamRecord(5, 1, 7, std::string(3000, 'x'))});
    add(0x81, 0x83, {streamRecord(5, 1, 7, std::string(600, 'y')), streamRecord(5, 1, 7, "z")});
    add(1, 200, {streamRecord(5, 1, kDropPlayer, "abcd"), streamRecord(5, 1, kKeepAlive, ""),
                 streamRecord(5, 1, kAckConnection, body), streamRecord(5, 1, kHLAck, "")});
    add(2, 7, {streamRecord(5, 1, 9, std::string(700, 'q')), streamHeader(5, 1, 7, 40000)});
    add(4, 64, {streamRecord(5, -1000, kLosslessEstConnect, body), streamRecord(5, 1, kConnectionClosed, "")});
    return seeds;
}
