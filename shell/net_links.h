// What the game program calls of the network play that is not built yet:
// the lobby, the delay measurement and voice recording. Each is a stand-in
// until its owner exists, which then takes it over and deletes it here.
#ifndef SHELL_NET_LINKS_H
#define SHELL_NET_LINKS_H

#include <cstdint>

// Stand-ins until voice recording exists: start and stop recording for the
// window that receives the wave-in notifications (a window handle as a
// number). They only count their calls.
void VoiceStartRecording(uintptr_t window);
void VoiceStopRecording(uintptr_t window);
extern uint32_t VoiceRecordingsStarted;
extern uint32_t VoiceRecordingsStopped;

// Stand-ins until voice recording exists: the wave-in notifications of a
// recording (opened, closed, a block of data: header is its wave header).
// Nothing records, so none of them comes; each logs that it was not handled.
void VoiceOnOpen();
void VoiceCompress();
void VoiceOnData(uintptr_t window, void* header);
extern uint16_t VoiceSending;
extern uint32_t VoiceSendOffset;

// Stand-in until the lobby exists: the lobby dialog (10000) over owner,
// answering the NetworkGame word it sets up; 0 (no network game) here.
uint16_t RunLobbyDialog(void* instance, void* owner);
// Stand-in until the delay measurement exists: measures the network delay
// with window as its callback window; never reached while the lobby gives 0.
void FindNetworkDelay(void* window);

#endif
