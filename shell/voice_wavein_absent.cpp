// The recorder of builds without a wave-in device (the host tree): a
// recording cannot start, and the sound goes on.
#include "engine/log.h"
#include "match/sound.h"
#include "shell/voice.h"

void VoiceFreeRecording() {}

void VoiceStartRecording(uintptr_t window)
{
    ShutdownDirectSound();
    LogMessage("MMsyserror: %d, %s", 2, "waveInOpen");  // no device
    RestartDirectSound(reinterpret_cast<void*>(window));
}

void VoiceStopRecording(uintptr_t) {}
void VoiceOnOpen() {}
void VoiceOnData(uintptr_t, void*) {}

void VoiceCompress()
{
    LogMessage("Not done!");
}
