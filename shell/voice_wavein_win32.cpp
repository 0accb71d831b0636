// The push-to-talk recorder: one 64000-byte buffer on the default wave-in
// device, reporting to the window that started it (MM_WIM_OPEN, _DATA and
// _CLOSE). Sound effects give up the device while it records.
#include <windows.h>
#include <mmsystem.h>

#include <cstdlib>
#include <cstring>

#include "engine/log.h"
#include "match/sound.h"
#include "shell/voice.h"

namespace {

// Set by waveInOpen and kept past VoiceStopRecording, which closes the device but leaves the
// handle for VoiceCompress to clear. While it is set, a new start is refused and the buffer is not
// freed.
HWAVEIN WaveIn = nullptr;
uint16_t Recording = 0;
// Keeps VoiceStopRecording from closing the device twice, and VoiceOnData from stopping again once
// it is closed.
uint16_t DeviceClosed = 1;
// The driver works on this header while the buffer is queued, so it is a static and not a local of
// VoiceStartRecording.
WAVEHDR Header;
uint8_t* RecordBuffer = nullptr;

void MMError(MMRESULT e, const char* step) { LogMessage("MMsyserror: %d, %s", int(e), step); }

// A start that failed part way: the device closed and the sound back.
void GiveUpRecording(uintptr_t window)
{
    // Null when the failure came before the device was open, as with a failed malloc; then there
    // is only the state and the sound to put back.
    if (WaveIn) {
        // The reset takes a queued buffer back from the driver. Without it the header could not be
        // unprepared and the close would fail. RecordBuffer itself stays until the next
        // VoiceFreeRecording.
        waveInReset(WaveIn);
        if (Header.dwFlags & WHDR_PREPARED) waveInUnprepareHeader(WaveIn, &Header, sizeof Header);
        waveInClose(WaveIn);
    }
    WaveIn = nullptr;
    VoiceWaveInOpen = 0;
    DeviceClosed = 1;
    Recording = 0;
    RestartDirectSound(reinterpret_cast<void*>(window));
}

}  // namespace

void VoiceFreeRecording()
{
    if (WaveIn) return;  // the device still owns the buffer
    free(RecordBuffer);
    RecordBuffer = nullptr;
    // Also clears WHDR_DONE of the last recording, so VoiceCompress can't take an old flag for a
    // finished new one.
    std::memset(&Header, 0, sizeof Header);
}

void VoiceStartRecording(uintptr_t window)
{
    // Recording drops to 0 at the stop, but WaveIn stays set until VoiceCompress has run; testing
    // both keeps a new start from reusing the buffer in between.
    if (Recording || WaveIn) return;
    Recording = 1;
    // From here on the sound is down, so each failure below must leave through GiveUpRecording,
    // which restarts it.
    ShutdownDirectSound();
    VoiceFreeRecording();
    RecordBuffer = static_cast<uint8_t*>(malloc(VOICE_RECORD_BYTES));
    if (!RecordBuffer) {
        LogMessage("Malloc failed in Record!\n");
        GiveUpRecording(window);
        return;
    }
    Header.lpData = reinterpret_cast<LPSTR>(RecordBuffer);
    Header.dwBufferLength = VOICE_RECORD_BYTES;
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = VoiceRecordFormat.channels;
    format.nSamplesPerSec = VoiceRecordFormat.samplesPerSec;
    format.nAvgBytesPerSec = VoiceRecordFormat.avgBytesPerSec;
    format.nBlockAlign = VoiceRecordFormat.blockAlign;
    format.wBitsPerSample = VoiceRecordFormat.bitsPerSample;
    MMRESULT e = waveInOpen(&WaveIn, WAVE_MAPPER, &format, DWORD_PTR(window), 0, CALLBACK_WINDOW);
    if (e != MMSYSERR_NOERROR) {
        // Cleared so that GiveUpRecording does not reset or close a device that did not open.
        WaveIn = nullptr;
        MMError(e, "waveInOpen");
        GiveUpRecording(window);
        return;
    }
    if (!WaveIn) {
        LogMessage("MM handle corrput!\n");
        GiveUpRecording(window);
        return;
    }
    VoiceWaveInOpen = 1;
    // Set at once and not left to VoiceOnOpen, because the open message waits until the window
    // handles its queue.
    DeviceClosed = 0;
    if ((e = waveInPrepareHeader(WaveIn, &Header, sizeof Header)) != MMSYSERR_NOERROR) {
        MMError(e, "waveInPrepare");
        GiveUpRecording(window);
        return;
    }
    if ((e = waveInAddBuffer(WaveIn, &Header, sizeof Header)) != MMSYSERR_NOERROR) {
        MMError(e, "waveInAddBuffer");
        GiveUpRecording(window);
        return;
    }
    if ((e = waveInStart(WaveIn)) != MMSYSERR_NOERROR) {
        MMError(e, "waveInStart");
        GiveUpRecording(window);
    }
}

void VoiceStopRecording(uintptr_t window)
{
    // A second stop, or one without a start, does nothing and so does not restart the sound again.
    if (!Recording || !WaveIn) return;
    Recording = 0;
    if (!DeviceClosed) {
        waveInStop(WaveIn);
        waveInReset(WaveIn);  // hands the buffer back, marked done
        waveInClose(WaveIn);  // MM_WIM_CLOSE follows
        DeviceClosed = 1;
    }
    RestartDirectSound(reinterpret_cast<void*>(window));
}

void VoiceOnOpen() { DeviceClosed = 0; }

void VoiceOnData(uintptr_t window, void* header)
{
    const WAVEHDR* h = static_cast<const WAVEHDR*>(header);
    // True when the buffer is full to within a byte: 63999 or more of 64000. A shorter block does
    // not trigger a stop here.
    if (h && h->dwBytesRecorded >= h->dwBufferLength - 1 && !DeviceClosed) VoiceStopRecording(window);
}

void VoiceCompress()
{
    // The handle is cleared before the done test, so a new recording can start even when this one
    // is dropped.
    HWAVEIN closed = WaveIn;
    WaveIn = nullptr;
    VoiceWaveInOpen = 0;
    // The driver sets WHDR_DONE when it gives the buffer back; before that dwBytesRecorded is not
    // final.
    if (!(Header.dwFlags & WHDR_DONE)) {
        LogMessage("Not done!");
        return;
    }
    if (closed && (Header.dwFlags & WHDR_PREPARED)) waveInUnprepareHeader(closed, &Header, sizeof Header);
    if (VoiceCompressRecording(RecordBuffer, Header.dwBytesRecorded, 1)) VoiceBeginSending();
}
