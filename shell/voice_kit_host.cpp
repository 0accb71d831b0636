// The voice kit of the host tree: no libraries to load, the codec is linked
// in and called directly.
#include "shell/voice.h"
#include "voicekit/voice_codec.h"

int LoadVoiceKit()
{
    VoiceKitCompress = VoiceCompressBlock;
    VoiceKitDecompress = VoiceDecompressBlock;
    return 1;
}

void UnloadVoiceKit()
{
    VoiceKitCompress = nullptr;
    VoiceKitDecompress = nullptr;
}
