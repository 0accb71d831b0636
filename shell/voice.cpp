/*
 * Carries a voice message from recorded samples to playback on the other machines. Outgoing,
 * VoiceCompressRecording fills the send buffer, VoiceBeginSending arms it, and SendVoiceChunk or
 * ServiceVoiceQueues sends it piece by piece. Incoming, HandleVoiceMessage gathers chunks in a
 * slot, decompresses the full message and plays it; ReleaseFinishedVoices later frees the slot.
 * Both directions share the one VoiceBlock, so VoiceInit must run first, and without the kit
 * messages are dropped while the rest goes on.
 */
#include "shell/voice.h"

#include <cstdlib>
#include <cstring>

#include "engine/log.h"
#include "match/session.h"
#include "match/sound.h"
#include "shell/net_message.h"
#include "shell/net_roster.h"

// 22050 is the bytes per second: 11025 samples of 2 bytes each. The playback format below has 8000
// times 2, or 16000.
const WaveFormat VoiceRecordFormat = {WAVE_FORMAT_TAG_PCM, 1, VOICE_RECORD_RATE, 22050, 2, 16, 0};
const WaveFormat VoicePlayFormat = {WAVE_FORMAT_TAG_PCM, 1, VOICE_PLAY_RATE, 16000, 2, 16, 0};

// A slot with used at 0 is free and otherwise all zero; HandleVoiceMessage relies on that when it
// fills only some fields of a fresh one.
VoiceInSlot VoiceInSlots[VOICE_SLOTS];
VoiceCodecBlock* VoiceBlock = nullptr;
uint8_t* VoiceSendBuffer = nullptr;
uint32_t VoiceSendLength = 0;
uint16_t VoiceSending = 0;
uint32_t VoiceSendOffset = 0;
uint16_t NextVoiceId = 0;
uint16_t VoiceWaveInOpen = 0;
VoiceKitEntry VoiceKitCompress = nullptr;
VoiceKitEntry VoiceKitDecompress = nullptr;

// Playback goes through these pointers, so a replacement must supply all four functions.
VoicePlayback VoicePlayer = {CreateWave, PlayWave, GetWaveStatus, releaseWave};
VoiceRecorderCalls VoiceRecorder = {VoiceStartRecording, VoiceStopRecording};

namespace {

void FreeSlot(VoiceInSlot* slot)
{
    // The wave plays from samples, so it is released before they are freed. The final memset
    // clears the pointers and makes the slot free again.
    if (slot->wave) VoicePlayer.release(slot->wave);
    free(slot->buffer);
    free(slot->samples);
    std::memset(slot, 0, sizeof *slot);
}

void FreeOutgoing()
{
    free(VoiceSendBuffer);
    VoiceSendBuffer = nullptr;
    VoiceSendLength = 0;
    VoiceSending = 0;
    VoiceSendOffset = 0;
}

// A zeroed block with the fields both calls share.
void ResetBlock()
{
    // Both kit calls use the same block; clearing it keeps lengths, addresses or options of the
    // previous call out of the next one.
    std::memset(VoiceBlock, 0, sizeof *VoiceBlock);
    VoiceBlock->blockSize = VOICE_BLOCK_BYTES;
}

}  // namespace

int VoiceInit()
{
    LogLevelMessage(256, "VoiceInit\n");
    // An existing block is kept, so a repeated init does not leak it. A failed allocation is only
    // logged, because the kit calls test for a null block themselves.
    if (!VoiceBlock) VoiceBlock = static_cast<VoiceCodecBlock*>(calloc(1, sizeof(VoiceCodecBlock)));
    if (!VoiceBlock) LogMessage("No memory for the voice block\n");
    if (!LoadVoiceKit()) LogMessage("Voice kit not loaded: voice messages are off\n");
    FreeOutgoing();
    VoiceFreeRecording();
    return 0;
}

void VoiceShutdown()
{
    LogLevelMessage(256, "VoiceShutdown\n");
    FreeOutgoing();
    VoiceFreeRecording();
    // The slots release their waves here, before ShutdownDirectSound takes away the sound layer
    // they belong to.
    ClearVoiceSlots();
    free(VoiceBlock);
    VoiceBlock = nullptr;
    UnloadVoiceKit();
    ShutdownDirectSound();
}

void ClearVoiceSlots()
{
    for (VoiceInSlot& slot : VoiceInSlots) FreeSlot(&slot);
}

void VoiceLogError(uint32_t result, uint32_t detail)
{
    LogMessage("ToolVox Error:%s\n", [&] {
        // The static buffer outlives the lambda's return; the next error overwrites it.
        static char text[48];
        snprintf(text, sizeof text, "result %u detail %u", unsigned(result), unsigned(detail));
        return text;
    }());
}

int VoiceCompressRecording(const uint8_t* pcm, uint32_t bytes, int done)
{
    if (!done) {
        LogMessage("Not done!");
        return 0;
    }
    // Any earlier message is discarded first, even one still being sent, because there is only one
    // send buffer.
    FreeOutgoing();
    if (!VoiceBlock || !VoiceKitCompress) {
        LogMessage("Voice kit not loaded: recording dropped\n");
        return 0;
    }
    uint8_t* out = static_cast<uint8_t*>(malloc(VOICE_COMPRESSED_LIMIT));
    if (!out) {
        LogMessage("Malloc failed in Compress!\n");
        return 0;
    }
    ResetBlock();
    VoiceBlock->inputFormat = VOICE_FORMAT_PCM16;
    VoiceBlock->inputBuffer = VoiceAddress(pcm);
    VoiceBlock->inputLength = bytes;
    VoiceBlock->inputRate = VOICE_RECORD_RATE;
    VoiceBlock->inputSampleBytes = 2;
    VoiceBlock->outputFormat = VOICE_FORMAT_COMPRESSED;
    VoiceBlock->outputBuffer = VoiceAddress(out);
    VoiceBlock->outputCapacity = VOICE_COMPRESSED_LIMIT;
    // The kit is asked for the playback rate, so the 11025 Hz recording comes out as an 8000 Hz
    // message.
    VoiceBlock->outputRate = VOICE_PLAY_RATE;
    VoiceBlock->options = VOICE_COMPRESS_OPTIONS;
    uint16_t result = VoiceKitCompress(VoiceBlock);
    const uint32_t length = VoiceBlock->outputLength;
    if (result != 0) {
        VoiceLogError(result, VoiceBlock->errorDetail);
        free(out);
        return 0;
    }
    // 16384 bytes are 64 chunks of 256, as many as a receiving slot has flags for. An empty result
    // is refused too, as there would be no chunk to send.
    if (length < 1 || length > VOICE_MAX_TOTAL || length > VOICE_COMPRESSED_LIMIT) {
        LogMessage("Voice message of %u bytes not sent\n", unsigned(length));
        free(out);
        return 0;
    }
    // Ownership of the buffer passes to VoiceSendBuffer, and FreeOutgoing frees it later. Nothing
    // is sent until VoiceBeginSending.
    VoiceSendBuffer = out;
    VoiceSendLength = length;
    return 1;
}

void VoiceBeginSending()
{
    // Does nothing without a valid message, so calling it after a failed compression leaves
    // VoiceSending unchanged.
    if (!VoiceSendBuffer || VoiceSendLength < 1 || VoiceSendLength > VOICE_MAX_TOTAL) return;
    VoiceSending = 1;
    VoiceSendOffset = 0;
}

WaveRecord* VoiceDecompress(const uint8_t* message, uint32_t length, uint8_t** samples)
{
    *samples = nullptr;
    // While the recorder is open the message is not queued: the null result makes
    // HandleVoiceMessage free the slot.
    if (VoiceWaveInOpen) {
        LogMessage("Wait for compression to complete");
        return nullptr;
    }
    if (!VoiceBlock || !VoiceKitDecompress) {
        LogMessage("Voice kit not loaded: message not played\n");
        return nullptr;
    }
    uint8_t* out = static_cast<uint8_t*>(malloc(VOICE_DECOMPRESSED_LIMIT));
    if (!out) {
        LogMessage("Malloc failed in Decompress!\n");
        return nullptr;
    }
    ResetBlock();
    VoiceBlock->inputFormat = VOICE_FORMAT_COMPRESSED;
    VoiceBlock->inputBuffer = VoiceAddress(message);
    VoiceBlock->inputLength = length;
    VoiceBlock->outputFormat = VOICE_FORMAT_PCM16;
    VoiceBlock->outputBuffer = VoiceAddress(out);
    VoiceBlock->outputRate = VOICE_PLAY_RATE;
    VoiceBlock->outputSampleBytes = 2;
    const float one = 1.0f;
    // Copies the bit pattern of 1.0f into the field without a numeric conversion.
    std::memcpy(&VoiceBlock->outputGain, &one, sizeof one);
    uint16_t result = VoiceKitDecompress(VoiceBlock);
    if (result != 0) VoiceLogError(result, VoiceBlock->errorDetail);
    const uint32_t made = VoiceBlock->outputLength;
    // An odd length would end in half of a 16-bit sample. Kit errors were logged above, so only a
    // bad length is logged here.
    if (result != 0 || made == 0 || made % 2 != 0 || made > VOICE_DECOMPRESSED_LIMIT) {
        if (result == 0) LogMessage("Voice output of %u bytes not played\n", unsigned(made));
        free(out);
        return nullptr;
    }
    // The sound layer plays from the samples it is given: keep just those.
    uint8_t* kept = static_cast<uint8_t*>(realloc(out, made));
    // If realloc fails, the old block is still valid and is used at its full size.
    if (kept) out = kept;
    WaveRecord* wave = VoicePlayer.create(&VoicePlayFormat, out, made);
    if (!wave) {
        LogMessage("Can't create wave!");
        // On failure the samples are freed here and the caller's pointer stays null, so the caller
        // has nothing to release.
        free(out);
        return nullptr;
    }
    *samples = out;
    return wave;
}

int SendVoiceMessage(const uint8_t* buffer, uint32_t offset, uint32_t total)
{
    LogLevelMessage(8, "\tSendVoiceMessage\n");
    LogLevelMessage(0x10000, "\tSendVoiceMessage %d %d\n", int(offset), int(total));
    uint8_t m[VOICE_HEADER_BYTES + VOICE_CHUNK_BYTES];
    // The offset advances in steps of 256, so offset 512 gives chunk 2. With at most 64 chunks the
    // number fits in a byte.
    const uint8_t chunk = uint8_t(offset / VOICE_CHUNK_BYTES);
    uint32_t n = BuildVoiceMessage(chunk, uint16_t(total), NextVoiceId, buffer, m);
    if (n == 0) {
        // Nothing lies at this offset: the message is over.
        LogMessage("SendVoice beyond its message %u %u\n", unsigned(offset), unsigned(total));
        // The id moves on here too, so the next message is not taken for a continuation of this
        // one.
        NextVoiceId += 1;
        return 0;
    }
    // More than one chunk's worth must be left to go on. A total of 600 sends 256, 256 and 88
    // bytes; a total of 512 ends with the second chunk, since 256 is not above 256.
    if (total - offset > VOICE_CHUNK_BYTES) {
        LogMessage("SendVoice %d %d %d\n", NextVoiceId, chunk, int(total));
        SendToAllPlayers(m, n, SEND_RELIABLE_TWICE);
        LogLevelMessage(0x10000, "SendVoiceMessage not done\n");
        return 1;
    }
    LogMessage("SendVoice Done %d %d %d\n", NextVoiceId, chunk, int(total));
    SendToAllPlayers(m, n, SEND_RELIABLE_TWICE);
    // Advanced only after the last chunk, because receivers join chunks by sender and id.
    NextVoiceId += 1;
    LogLevelMessage(0x10000, "SendVoiceMessage done\n");
    return 0;
}

void SendVoiceChunk()
{
    if (!VoiceSending) return;
    if (!VoiceSendBuffer || VoiceSendLength < 1 || VoiceSendLength > VOICE_MAX_TOTAL) {
        // Sending was started without a message (a failed compression).
        FreeOutgoing();
        return;
    }
    // The return value becomes the flag: 1 leaves the message active and the offset moves on, 0
    // ends it and the buffer is freed.
    VoiceSending = uint16_t(SendVoiceMessage(VoiceSendBuffer, VoiceSendOffset, VoiceSendLength));
    if (VoiceSending) {
        VoiceSendOffset += VOICE_CHUNK_BYTES;
        return;
    }
    LogMessage("Free\n");
    FreeOutgoing();
    LogMessage("Freed\n");
}

// The loop ends because each SendVoiceChunk call either moves the offset forward or clears
// VoiceSending.
void ServiceVoiceQueues()
{
    while (VoiceSending) SendVoiceChunk();
    ReleaseFinishedVoices();
}

void ReleaseFinishedVoices()
{
    const uint32_t now = MatchClock();
    for (VoiceInSlot& slot : VoiceInSlots) {
        if (!slot.used) continue;
        if (slot.wave) {
            // A playing wave keeps its slot, and its samples with it, however long it lasts; the
            // idle limit applies only to slots without a wave.
            if (VoicePlayer.status(slot.wave) & WAVE_STATUS_PLAYING) continue;
            LogMessage("Done Playing\n");
            FreeSlot(&slot);
        } else if (uint32_t(now - slot.lastClock) >= VOICE_SLOT_IDLE_MS) {
            // The unsigned difference tested above stays correct when the clock wraps. Freeing the
            // slot stops a message with lost chunks from holding it for good.
            LogMessage("Voice message %d from %x given up with %d chunks\n", slot.voiceId, unsigned(slot.sender),
                       slot.chunksReceived);
            FreeSlot(&slot);
        }
    }
}

void HandleVoiceMessage(uint32_t sender, const uint8_t* message, uint32_t length)
{
    VoiceMessage v;
    if (!ReadVoiceMessage(message, length, &v)) return;
    const uint32_t total = v.totalLength;
    // Rounded up: a total of 600 gives (600 + 255) / 256 = 3 chunks.
    const uint32_t chunks = (total + VOICE_CHUNK_BYTES - 1) / VOICE_CHUNK_BYTES;
    const uint32_t size = VoiceChunkSize(total, v.chunk);
    // These checks bound the later memcpy and the index into received: for a total of 600, chunk 3
    // is refused, and a chunk must have exactly the size its position calls for.
    if (total < 1 || total > VOICE_MAX_TOTAL || v.chunk >= chunks || size == 0 || length != VOICE_HEADER_BYTES + size) {
        LogMessage("Voice chunk %d of %d bytes for a message of %d refused\n", v.chunk, int(length), int(total));
        return;
    }
    LogMessage("VoiceMessage %d %d %d\n", v.voiceId, v.chunk, int(total));
    int index = -1;
    // Each machine counts its own ids, so two senders can both use id 0; only sender and id
    // together name a message.
    for (int i = 0; i < VOICE_SLOTS; ++i)
        if (VoiceInSlots[i].used && VoiceInSlots[i].sender == sender && VoiceInSlots[i].voiceId == v.voiceId) index = i;
    if (index < 0) {
        for (int i = 0; i < VOICE_SLOTS && index < 0; ++i)
            if (!VoiceInSlots[i].used) index = i;
        if (index < 0) {
            LogMessage("No free voice slot: message %d from %x dropped\n", v.voiceId, unsigned(sender));
            return;
        }
        VoiceInSlot& fresh = VoiceInSlots[index];
        fresh.buffer = static_cast<uint8_t*>(calloc(1, total));
        // used is still 0 at this point, so a failed allocation leaves the slot free.
        if (!fresh.buffer) {
            LogMessage("Malloc failed in VoiceMessage!\n");
            return;
        }
        LogMessage("New Voice\n");
        fresh.used = 1;
        fresh.sender = sender;
        fresh.voiceId = v.voiceId;
        // Set from whichever chunk arrives first, as every chunk carries the total; the order of
        // arrival does not matter.
        fresh.totalLength = uint16_t(total);
    }
    LogMessage("i %d\n", index);
    VoiceInSlot& slot = VoiceInSlots[index];
    // Refreshed before the checks below, so even a repeated chunk restarts the idle time.
    slot.lastClock = MatchClock();
    // The buffer was sized by the first chunk's total; a larger one could place data beyond its
    // end.
    if (slot.totalLength != total) {
        LogMessage("Voice chunk with total %d for a message of %d dropped\n", int(total), slot.totalLength);
        return;
    }
    // Chunks are sent twice and may be resent, so repeats are normal. Counting one twice would
    // make the message seem complete with a gap in it.
    if (slot.wave || slot.received[v.chunk]) return;  // a twin, or a message already played
    slot.received[v.chunk] = 1;
    std::memcpy(slot.buffer + VOICE_CHUNK_BYTES * v.chunk, v.data, size);
    slot.chunksReceived += 1;
    if (slot.chunksReceived < chunks) return;
    slot.wave = VoiceDecompress(slot.buffer, total, &slot.samples);
    if (!slot.wave) {
        // A message that cannot be decoded is dropped whole, and its slot becomes free at once.
        FreeSlot(&slot);
        return;
    }
    LogMessage("PlayWave\n");
    // The slot stays in use during playback, so late repeats still find it and are ignored;
    // ReleaseFinishedVoices frees it afterwards.
    VoicePlayer.play(slot.wave);
}
