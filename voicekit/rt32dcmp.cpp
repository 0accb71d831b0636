// RT32DCMP.dll: the voice kit's decompressor, exported as ordinal 160 only.
#include "voicekit/voice_codec.h"

extern "C" uint16_t VOICEKIT_CALL dcmpToolVoxDecompress(VoiceCodecBlock* block)
{
    return VoiceDecompressBlock(block);
}
