#include "shell/net_links.h"

#include "engine/log.h"

uint32_t VoiceRecordingsStarted = 0;
uint32_t VoiceRecordingsStopped = 0;
uint16_t VoiceSending = 0;
uint32_t VoiceSendOffset = 0;

void VoiceStartRecording(uintptr_t)
{
    ++VoiceRecordingsStarted;
}

void VoiceStopRecording(uintptr_t)
{
    ++VoiceRecordingsStopped;
}

void VoiceOnOpen()
{
    LogMessage("Voice recording is not built: open ignored\n");
}

void VoiceCompress()
{
    LogMessage("Voice recording is not built: nothing to compress\n");
}

void VoiceOnData(uintptr_t, void*)
{
    LogMessage("Voice recording is not built: data ignored\n");
}

uint16_t RunLobbyDialog(void*, void*)
{
    LogMessage("Network games are not built yet\n");
    return 0;
}

void FindNetworkDelay(void*)
{
}
