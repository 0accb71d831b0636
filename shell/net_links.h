// What the game program calls of the network play that is not built yet.
// Each is a stand-in until its owner exists, which then takes it over and
// deletes it here.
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

#endif
