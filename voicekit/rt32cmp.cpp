// RT32CMP.dll: the voice kit's compressor, exported as ordinal 130 only.
#include "voicekit/voice_codec.h"

extern "C" uint16_t VOICEKIT_CALL cmpToolVoxCompress(VoiceCodecBlock* block) { return VoiceCompressBlock(block); }
