#include "shell/net_links.h"

uint32_t VoiceRecordingsStarted = 0;
uint32_t VoiceRecordingsStopped = 0;

void VoiceStartRecording(uintptr_t)
{
    ++VoiceRecordingsStarted;
}

void VoiceStopRecording(uintptr_t)
{
    ++VoiceRecordingsStopped;
}
