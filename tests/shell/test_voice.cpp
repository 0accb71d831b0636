// Voice messages over the recorded datagram seam with the linked codec and
// a recording playback seam: chunking, reassembly, duplicates, refused
// chunks, slot release, and the recorder's exclusion of playback.
#include <cstring>
#include <vector>

#include "shell/game_messages.h"
#include "match/sound.h"
#include "shell/net_message.h"
#include "shell/net_roster.h"
#include "shell/program_links.h"
#include "shell/voice.h"
#include "tests/shell/udp_fixture.h"
#include "tests/voicekit/voice_tone.h"
#include "voicekit/voice_codec.h"

namespace {

// A recorded tone is compressed, cut into chunks and sent to two peers through the recorded
// datagram seam; the captured datagrams are then fed back in as if they had arrived from a peer.
// Other tests build chunks by hand and pass them straight to the voice handler. Reassembled
// messages end in fake waves, which note what was played and released. Compression, sending and
// receiving share global buffers, slots and counters, so the fixture resets these before each
// test. Addresses hold the first octet in the low byte.
const uint32_t B = 0x0200000A;
const uint32_t C = 0x0300000A;

// Passed to the voice code under the type WaveRecord* and cast back by Of. It must only be handled
// through the four fake functions, because it has no real WaveRecord layout.
struct FakeWave {
    std::vector<uint8_t> samples;
    uint32_t rate;
    int plays;
    bool playing;
    bool released;
};
std::vector<FakeWave*> waves;
bool refuseWaves = false;

WaveRecord* FakeCreate(const WaveFormat* format, const uint8_t* samples, uint32_t length)
{
    if (refuseWaves) return nullptr;
    // Takes its own copy of the samples, so they can be checked later whatever becomes of the
    // caller's buffer.
    FakeWave* w = new FakeWave{std::vector<uint8_t>(samples, samples + length), format->samplesPerSec, 0, false, false};
    waves.push_back(w);
    return reinterpret_cast<WaveRecord*>(w);
}
FakeWave* Of(WaveRecord* w) { return reinterpret_cast<FakeWave*>(w); }
void FakePlay(WaveRecord* w)
{
    Of(w)->plays += 1;
    Of(w)->playing = true;
}
// A wave counts as playing until a test clears the flag; nothing finishes by itself.
uint32_t FakeStatus(WaveRecord* w) { return Of(w)->playing ? uint32_t(WAVE_STATUS_PLAYING) : 0u; }
// Marks the wave but keeps it in memory, so tests can still read it; TearDown deletes it.
void FakeRelease(WaveRecord* w) { Of(w)->released = true; }

struct Voice : UdpFixture {
    VoicePlayback saved;
    void SetUp() override
    {
        UdpFixture::SetUp();
        // Stands for an open socket. Datagrams go to the recording seam, so the value is not used
        // as a real handle.
        UdpSocket = 5;
        NetworkGame = 1;
        saved = VoicePlayer;
        VoicePlayer = {FakeCreate, FakePlay, FakeStatus, FakeRelease};
        waves.clear();
        refuseWaves = false;
        LocalPlayerRecord = PlayerRecord{};
        InitNetPlayers();
        // Address 0 gets no voice datagrams: the record counts below add up with B and C alone.
        AddNetworkPlayer(0);
        AddNetworkPlayer(B);
        AddNetworkPlayer(C);
        ASSERT_EQ(VoiceInit(), 0);
        // The codec itself: the Windows tree's libraries are tested beside
        // the codec (tests/voicekit).
        VoiceKitCompress = VoiceCompressBlock;
        VoiceKitDecompress = VoiceDecompressBlock;
        ClearVoiceSlots();
        NextVoiceId = 0;
        VoiceWaveInOpen = 0;
    }
    void TearDown() override
    {
        // Runs while the fake waves and playback functions are still in place, so that shutdown
        // never meets a deleted wave.
        VoiceShutdown();
        for (FakeWave* w : waves) delete w;
        VoicePlayer = saved;
        FreeNetPlayers();
        UdpSocket = UDP_SOCKET_CLOSED;
        NetworkGame = 0;
        UdpFixture::TearDown();
    }
    // A real compressed message of about bytes bytes: the head of a
    // compressed tone with its sample count made to fit.
    std::vector<uint8_t> Message(uint32_t bytes)
    {
        std::vector<uint8_t> pcm = ToneRecording(440, VOICE_RECORD_RATE, 20000), out;
        std::vector<uint8_t> m(bytes);
        EXPECT_EQ(VoiceCompressRecording(pcm.data(), uint32_t(pcm.size()), 1), 1);
        // The EXPECT above does not stop the helper, so a failed compression returns zero bytes
        // here instead of reading past the buffer.
        if (!VoiceSendBuffer || VoiceSendLength < bytes) return m;
        std::memcpy(m.data(), VoiceSendBuffer, bytes);
        // Each byte after the 12-byte stream header holds two samples: 600 bytes give 588 * 2 =
        // 1176. The count at offset 8 must match the shortened stream. The compressed recording
        // also stays in VoiceSendBuffer, which the sending tests reuse.
        uint32_t samples = (bytes - VOICE_STREAM_HEADER_BYTES) * 2;
        std::memcpy(m.data() + 8, &samples, 4);
        return m;
    }
    // The voice datagrams sent to one peer.
    std::vector<std::vector<uint8_t>> VoiceTo(uint32_t address)
    {
        // Keeps the order of sending, so the two copies of a chunk to one peer stand next to each
        // other.
        std::vector<std::vector<uint8_t>> out;
        for (auto& d : sent)
            if (d.address == address && d.bytes[0] == NET_VOICE) out.push_back(d.bytes);
        return out;
    }
    void Deliver(const std::vector<uint8_t>& m, uint32_t from)
    {
        HandleSetupMessage(nullptr, m.data(), uint32_t(m.size()), from);
    }
};

TEST_F(Voice, SixHundredBytesGoAsThreeChunksAndPlayAfterTheThird)
{
    std::vector<uint8_t> message = Message(600);
    ASSERT_NE(VoiceSendBuffer, nullptr);
    // Message left a longer recording in this buffer. Its head is replaced by the trimmed stream
    // and the length cut to 600, so the sender sees a complete short message.
    std::memcpy(VoiceSendBuffer, message.data(), 600);
    VoiceSendLength = 600;
    VoiceBeginSending();
    // Three ticks carry the message; the two spare ones must send nothing and must not use up
    // another voice id.
    for (int tick = 0; tick < 5; ++tick) SendVoiceChunk();  // the match: one a tick
    EXPECT_EQ(VoiceSending, 0);
    EXPECT_EQ(VoiceSendBuffer, nullptr);
    EXPECT_EQ(VoiceSendLength, 0u) << "a freed message leaves no length";
    EXPECT_EQ(NextVoiceId, 1);
    auto toB = VoiceTo(B);
    ASSERT_EQ(toB.size(), 6u) << "three chunks, each sent twice";
    // An 8-byte header plus up to 256 bytes of data: 600 splits into 256, 256 and 88.
    const size_t lengths[] = {264, 264, 96};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(toB[2 * i].size(), lengths[i]);
        EXPECT_EQ(toB[2 * i], toB[2 * i + 1]) << "the twin";
        EXPECT_EQ(toB[2 * i][3], i) << "chunk number";
        EXPECT_EQ(toB[2 * i][4] | (toB[2 * i][5] << 8), 600);
    }
    EXPECT_EQ(VoiceTo(C).size(), 6u);
    EXPECT_EQ(ResendRecordCount(), 6u) << "reliable: one record per chunk and peer";

    // On a peer: every datagram, twins included, in order.
    for (size_t i = 0; i < toB.size(); ++i) {
        Deliver(toB[i], C);
        // Indexes 0 to 3 are chunks 0 and 1 with their twins. Index 4 completes the message, and
        // index 5 arrives after it has played and must not start it again.
        EXPECT_EQ(waves.size(), i >= 4 ? 1u : 0u) << "played after the third chunk only, datagram " << i;
    }
    ASSERT_EQ(waves.size(), 1u);
    EXPECT_EQ(waves[0]->plays, 1) << "the third chunk's twin plays nothing again";
    EXPECT_EQ(waves[0]->rate, 8000u);
    // 588 data bytes, two samples each, two bytes per sample: 2352 bytes.
    EXPECT_EQ(waves[0]->samples.size(), (600u - 12) * 2 * 2);
    EXPECT_NE(std::memcmp(waves[0]->samples.data(), std::vector<uint8_t>(64).data(), 64), 0) << "sound, not silence";
    // Released once it has finished playing, not before.
    ReleaseFinishedVoices();
    EXPECT_FALSE(waves[0]->released);
    waves[0]->playing = false;
    // The service pass also releases finished voices, so the slot is freed without a direct call
    // to ReleaseFinishedVoices.
    ServiceVoiceQueues();
    EXPECT_TRUE(waves[0]->released);
    for (const VoiceInSlot& s : VoiceInSlots) EXPECT_EQ(s.used, 0);
}

TEST_F(Voice, FiveHundredTwelveBytesGoAsTwoAndTheDialogsSendAllAtOnce)
{
    std::vector<uint8_t> message = Message(512);
    ASSERT_NE(VoiceSendBuffer, nullptr);
    std::memcpy(VoiceSendBuffer, message.data(), 512);
    // Exactly 2 * 256, so the last chunk is a full one and no empty third chunk may follow.
    VoiceSendLength = 512;
    VoiceBeginSending();
    // One call sends the whole message, where SendVoiceChunk sends one chunk at a time.
    ServiceVoiceQueues();
    EXPECT_EQ(VoiceSending, 0);
    auto toB = VoiceTo(B);
    ASSERT_EQ(toB.size(), 4u);
    EXPECT_EQ(toB[0].size(), 264u);
    EXPECT_EQ(toB[2].size(), 264u);
    // Index 2 is the first copy of chunk 1. Completion depends on which chunks have arrived, not
    // on the highest one seen.
    Deliver(toB[2], C);  // out of order
    EXPECT_TRUE(waves.empty());
    Deliver(toB[0], C);
    ASSERT_EQ(waves.size(), 1u);
    EXPECT_EQ(waves[0]->plays, 1);
}

TEST_F(Voice, RefusedChunks)
{
    uint8_t chunk[VOICE_CHUNK_BYTES] = {};
    struct Case {
        const char* what;
        uint8_t number;
        uint16_t total;
        // The largest total, 16384, is 64 chunks of 256, so the last valid number is 63. For a
        // total of 600, chunk 2 must be 8 + 88 = 96 bytes long and chunk 3 would start at 768,
        // past the end.
        uint32_t length;
    } cases[] = {
        {"total 0", 0, 0, 8},
        {"total above 16384", 0, 16385, 264},
        {"chunk beyond the total", 3, 600, 264},
        {"chunk 64", 64, 16384, 264},
        {"last chunk one byte short", 2, 600, 95},
        {"last chunk one byte long", 2, 600, 97},
        {"a middle chunk short", 1, 600, 263},
    };
    for (const Case& c : cases) {
        uint8_t m[VOICE_HEADER_BYTES + VOICE_CHUNK_BYTES + 1] = {NET_VOICE, 1, 0, c.number};
        m[4] = uint8_t(c.total);
        m[5] = uint8_t(c.total >> 8);
        std::memcpy(m + 8, chunk, sizeof chunk);
        HandleVoiceMessage(B, m, c.length);
        // A refused chunk must not take a slot, or bad chunks could fill the table and keep real
        // messages out.
        for (const VoiceInSlot& s : VoiceInSlots) EXPECT_EQ(s.used, 0) << c.what;
    }
    // A chunk whose total disagrees with its message's slot.
    uint8_t m[VOICE_HEADER_BYTES + VOICE_CHUNK_BYTES] = {NET_VOICE, 1, 0, 0, 0x58, 0x02, 7, 0};
    HandleVoiceMessage(B, m, 264);
    ASSERT_EQ(VoiceInSlots[0].used, 1);
    // With 600 or 768 as the total, chunk 1 is a full 264 bytes, so its length is valid either
    // way. Only the disagreement with the slot's stored total can refuse it.
    m[4] = 0x00;
    m[5] = 0x03;  // 768
    m[3] = 1;
    HandleVoiceMessage(B, m, 264);
    EXPECT_EQ(VoiceInSlots[0].chunksReceived, 1);
    // The mismatched chunk does not open a slot of its own either.
    EXPECT_EQ(VoiceInSlots[1].used, 0);
}

TEST_F(Voice, SlotsIdOfZeroIdleAndFull)
{
    uint8_t m[VOICE_HEADER_BYTES + VOICE_CHUNK_BYTES] = {NET_VOICE, 1, 0, 0, 0x58, 0x02, 0, 0};  // id 0, 600
    HandleVoiceMessage(B, m, 264);
    ASSERT_EQ(VoiceInSlots[0].used, 1) << "a voice id of 0 holds its slot";
    HandleVoiceMessage(C, m, 264);
    EXPECT_EQ(VoiceInSlots[1].sender, C) << "another sender's id 0 is another message";
    // Fill every slot, then one more message is dropped.
    for (uint16_t id = 1; id < VOICE_SLOTS - 1; ++id) {
        m[6] = uint8_t(id);
        HandleVoiceMessage(B, m, 264);
    }
    for (const VoiceInSlot& s : VoiceInSlots) EXPECT_EQ(s.used, 1);
    m[6] = 200;
    HandleVoiceMessage(B, m, 264);
    bool found = false;
    for (const VoiceInSlot& s : VoiceInSlots) found |= s.voiceId == 200;
    EXPECT_FALSE(found) << "no slot free: dropped";
    // Idle for 30 s: given up by the service pass.
    now += VOICE_SLOT_IDLE_MS - 1;
    ReleaseFinishedVoices();
    EXPECT_EQ(VoiceInSlots[5].used, 1);
    now += 1;
    ServiceVoiceQueues();
    for (const VoiceInSlot& s : VoiceInSlots) EXPECT_EQ(s.used, 0);
}

TEST_F(Voice, AMessageWithoutAWaveFreesItsSlot)
{
    // The total of 20 fits in one chunk, so the message is complete on arrival and goes straight
    // to decoding, which fails.
    uint8_t m[VOICE_HEADER_BYTES + 20] = {NET_VOICE, 1, 0, 0, 20, 0, 3, 0};  // 20 bytes that are not a stream
    HandleVoiceMessage(B, m, sizeof m);
    EXPECT_TRUE(waves.empty());
    EXPECT_EQ(VoiceInSlots[0].used, 0) << "freed at once";

    std::vector<uint8_t> good = Message(300);
    refuseWaves = true;
    std::vector<uint8_t> c0(8 + 256), c1(8 + 44);
    // The total is stored low byte first: 44 + 1 * 256 = 300. The second chunk therefore carries
    // 44 bytes and has a length of 52.
    uint8_t header[8] = {NET_VOICE, 2, 0, 0, 44, 1, 4, 0};  // 300
    std::memcpy(c0.data(), header, 8);
    std::memcpy(c0.data() + 8, good.data(), 256);
    header[3] = 1;
    std::memcpy(c1.data(), header, 8);
    std::memcpy(c1.data() + 8, good.data() + 256, 44);
    HandleVoiceMessage(B, c0.data(), 264);
    HandleVoiceMessage(B, c1.data(), 52);
    EXPECT_EQ(VoiceInSlots[0].used, 0) << "no wave could be made";
    refuseWaves = false;
}

TEST_F(Voice, NothingIsPlayedWhileRecording)
{
    std::vector<uint8_t> message = Message(200);
    std::vector<uint8_t> m(8 + 200);
    uint8_t header[8] = {NET_VOICE, 1, 0, 0, 200, 0, 9, 0};
    std::memcpy(m.data(), header, 8);
    std::memcpy(m.data() + 8, message.data(), 200);
    // Marks the recorder as open. The message below is complete in one chunk, yet it is dropped
    // and its slot freed, not kept for playing later.
    VoiceWaveInOpen = 1;
    HandleVoiceMessage(B, m.data(), uint32_t(m.size()));
    EXPECT_TRUE(waves.empty());
    EXPECT_EQ(VoiceInSlots[0].used, 0);
    VoiceWaveInOpen = 0;
}

TEST_F(Voice, CompressionFailuresSendNothing)
{
    std::vector<uint8_t> pcm = ToneRecording(440, VOICE_RECORD_RATE, 100);
    // Samples are 16-bit, so 199 bytes would end in half a sample.
    EXPECT_EQ(VoiceCompressRecording(pcm.data(), 199, 1), 0) << "an odd length";
    EXPECT_EQ(VoiceSendBuffer, nullptr);
    EXPECT_EQ(VoiceSendLength, 0u);
    // With no compressed message waiting, this must leave VoiceSending at 0.
    VoiceBeginSending();
    EXPECT_EQ(VoiceSending, 0);
    // The same 200 bytes succeed further down with a last argument of 1, so only that argument
    // causes this refusal.
    EXPECT_EQ(VoiceCompressRecording(pcm.data(), 200, 0), 0) << "not done";
    // A recording too long for 16384 bytes: 2 x 64000 bytes compress to more.
    std::vector<uint8_t> longer = ToneRecording(440, VOICE_RECORD_RATE, 64000);
    // 64000 samples at two per byte need 32000 bytes, about twice the limit.
    EXPECT_EQ(VoiceCompressRecording(longer.data(), uint32_t(longer.size()), 1), 0);
    EXPECT_EQ(VoiceSendBuffer, nullptr);
    ServiceVoiceQueues();
    EXPECT_TRUE(sent.empty());
    // A good one.
    EXPECT_EQ(VoiceCompressRecording(pcm.data(), 200, 1), 1);
    VoiceBeginSending();
    EXPECT_EQ(VoiceSending, 1);
    // Starting only arms the sender at the beginning of the message; the chunks go out in later
    // calls.
    EXPECT_EQ(VoiceSendOffset, 0u);
}

}  // namespace
