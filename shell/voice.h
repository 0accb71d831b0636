// Voice messages: a push-to-talk recording (F5) is compressed by the voice
// kit, sent to every peer in chunks of 256 bytes, reassembled on each peer,
// decompressed and played once. The sending, the reassembly and the
// playback are portable; the recorder (waveIn) is an edge module
// (voice_wavein_win32.cpp), and so is the loading of the kit's libraries.
#ifndef SHELL_VOICE_H
#define SHELL_VOICE_H

#include <cstdint>

#include "match/wave_riff.h"
#include "voicekit/voice_block.h"

struct WaveRecord;

enum {
    VOICE_SLOTS = 32,
    VOICE_MAX_CHUNKS = 64,
    VOICE_MAX_TOTAL = 16384,     // largest message taken: 64 chunks of 256
    VOICE_RECORD_BYTES = 64000,  // the recording buffer, about 2.9 s
    VOICE_SLOT_IDLE_MS = 30000,  // an unfinished message is given up after this
};

// Recording format (11025 Hz) and playback format (8000 Hz), 16-bit mono PCM.
extern const WaveFormat VoiceRecordFormat;
extern const WaveFormat VoicePlayFormat;

// One incoming message being reassembled or played.
struct VoiceInSlot {
    uint32_t sender;       // the sending machine's identity
    uint16_t voiceId;
    uint16_t used;         // in use (a voice id of 0 is a real id)
    uint16_t totalLength;  // of the compressed message
    uint16_t chunksReceived;
    uint8_t* buffer;       // totalLength bytes
    uint8_t received[VOICE_MAX_CHUNKS];  // chunk flags
    WaveRecord* wave;      // made when the message is complete
    uint8_t* samples;      // the wave's samples, kept for the wave's life
    uint32_t lastClock;    // match clock of the last chunk
};
extern VoiceInSlot VoiceInSlots[VOICE_SLOTS];

// The parameter block, allocated by VoiceInit.
extern VoiceCodecBlock* VoiceBlock;
// The outgoing message: the kit's output buffer and its length; VoiceSending
// while chunks remain, VoiceSendOffset the byte offset of the next one.
extern uint8_t* VoiceSendBuffer;
extern uint32_t VoiceSendLength;
extern uint16_t VoiceSending;
extern uint32_t VoiceSendOffset;
extern uint16_t NextVoiceId;  // 0 when the lobby opens
// Set by the recorder while a wave-in device is open (recording or
// compressing): no message is decompressed then.
extern uint16_t VoiceWaveInOpen;

// The kit's entry points (ordinals 130 and 160); null when the libraries
// could not be loaded. LoadVoiceKit is the edge that finds them.
extern VoiceKitEntry VoiceKitCompress;
extern VoiceKitEntry VoiceKitDecompress;
// 1 when both entry points are at hand.
int LoadVoiceKit();
void UnloadVoiceKit();

// How a finished message is played: the sound layer, or a test's own.
struct VoicePlayback {
    WaveRecord* (*create)(const WaveFormat* format, const uint8_t* samples, uint32_t length);
    void (*play)(WaveRecord* wave);
    uint32_t (*status)(WaveRecord* wave);  // WAVE_STATUS_ bits
    void (*release)(WaveRecord* wave);
};
extern VoicePlayback VoicePlayer;

// Called by the game's sound loader: the block, the kit, the outgoing
// message and the recording cleared. 0.
int VoiceInit();
// Called by the sound release: the outgoing message, the recording, the
// incoming slots and the block freed, then DirectSound released.
void VoiceShutdown();
// Every incoming slot freed (the lobby opens).
void ClearVoiceSlots();

// The kit on a finished recording (MM_WIM_CLOSE): 1 when a message of 1 to
// 16384 bytes is ready to be sent; else 0, and no message is kept.
int VoiceCompressRecording(const uint8_t* pcm, uint32_t bytes, int done);
// After a good compression: VoiceSending := 1, VoiceSendOffset := 0.
void VoiceBeginSending();
// The kit on a reassembled message: a wave in the playback format, or null.
// samples receives the wave's sample buffer, which the caller frees after
// the wave.
WaveRecord* VoiceDecompress(const uint8_t* message, uint32_t length, uint8_t** samples);
void VoiceLogError(uint32_t result, uint32_t detail);

// One chunk of buffer from offset: 1 while chunks remain after it, 0 after
// the last (NextVoiceId then counts on).
int SendVoiceMessage(const uint8_t* buffer, uint32_t offset, uint32_t total);
// The match's pace: one chunk per tick; the message freed after the last.
void SendVoiceChunk();
// The dialogs' pace (100 ms timers): every remaining chunk at once, then
// the finished playbacks released.
void ServiceVoiceQueues();
// Finished playbacks released ("Done Playing"), and unfinished messages
// idle for VOICE_SLOT_IDLE_MS given up.
void ReleaseFinishedVoices();

// One checked voice chunk (type 58 at its exact length) from sender, after
// its acknowledgement: reassembly, and playback when complete.
void HandleVoiceMessage(uint32_t sender, const uint8_t* message, uint32_t length);

// The recorder (Windows edge; the host tree has no device).
// VoiceRecorder is what the push-to-talk key calls (tests count on it).
// Windows are handles as numbers, as the window procedures pass them.
struct VoiceRecorderCalls {
    void (*start)(uintptr_t window);
    void (*stop)(uintptr_t window);
};
extern VoiceRecorderCalls VoiceRecorder;
void VoiceStartRecording(uintptr_t window);
void VoiceStopRecording(uintptr_t window);
void VoiceOnOpen();
// MM_WIM_DATA: header is the wave header the device returned.
void VoiceOnData(uintptr_t window, void* header);
// MM_WIM_CLOSE: the recording compressed and, when that made a message,
// its sending started.
void VoiceCompress();
// Frees the recording buffer.
void VoiceFreeRecording();

#endif
