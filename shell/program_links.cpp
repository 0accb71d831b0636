// Stand-ins until the set-up dialogs, the lobby and the
// voice messages exist (see program_links.h).
#include "shell/program_links.h"

#include "engine/log.h"

uint16_t MirroredCommand = 0;
uint32_t LobbySessionId = 0;
uint32_t VoiceChunksDropped = 0;

void HandleVoiceMessage(uint32_t sender, const uint8_t* message, uint32_t length)
{
    LogLevelMessage(4, "Voice chunk %d from %x (%u bytes) not played\n", message[3], unsigned(sender),
                    unsigned(length));
    VoiceChunksDropped += 1;
}
