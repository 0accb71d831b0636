// Stand-in until the voice messages exist: no codec block to set up.
#include "match/voice_seams.h"

void VoiceInit() {}
void VoiceShutdown() {}
