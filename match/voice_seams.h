// The voice codec block the game sounds set up and shut down with the sound
// device. Stand-in until the voice messages exist: they define both.
#ifndef MATCH_VOICE_SEAMS_H
#define MATCH_VOICE_SEAMS_H

void VoiceInit();
void VoiceShutdown();

#endif
