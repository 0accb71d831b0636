// The voice kit's two libraries, loaded from the program's own folder (never
// from the search path) and bound by ordinal: RT32CMP.dll 130 compresses,
// RT32DCMP.dll 160 decompresses.
#include <windows.h>

#include <cstring>

#include "engine/log.h"
#include "shell/voice.h"

namespace {

HMODULE Compressor = nullptr;
HMODULE Decompressor = nullptr;

// Asks Windows for the running program's full path, cuts it after the last backslash and puts name
// there. With C:\Game\play.exe, folder is 8, so name lands right after "C:\Game\".
HMODULE LoadBesideProgram(const char* name)
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A path too long for the buffer is cut and returns MAX_PATH, so n >= MAX_PATH means the
    // folder can't be relied on.
    if (n == 0 || n >= MAX_PATH) return nullptr;
    char* slash = strrchr(path, '\\');
    size_t folder = slash ? size_t(slash - path + 1) : 0;
    // The + 1 counts the terminating null; this must pass before strcpy writes into path.
    if (folder + strlen(name) + 1 > MAX_PATH) return nullptr;
    strcpy(path + folder, name);
    HMODULE module = LoadLibraryA(path);
    if (!module) LogMessage("Cannot load %s\n", path);
    return module;
}

// A null module gives a null entry, so LoadVoiceKit can bind without testing its loads first.
VoiceKitEntry Entry(HMODULE module, int ordinal)
{
    if (!module) return nullptr;
    return reinterpret_cast<VoiceKitEntry>(
        reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal))));
}

}  // namespace

int LoadVoiceKit()
{
    // A library that is already loaded is kept, so calling again neither takes a second reference
    // nor reloads it; one that failed is tried again.
    if (!Compressor) Compressor = LoadBesideProgram("RT32CMP.dll");
    if (!Decompressor) Decompressor = LoadBesideProgram("RT32DCMP.dll");
    VoiceKitCompress = Entry(Compressor, VOICE_COMPRESS_ORDINAL);
    VoiceKitDecompress = Entry(Decompressor, VOICE_DECOMPRESS_ORDINAL);
    return VoiceKitCompress && VoiceKitDecompress;
}

void UnloadVoiceKit()
{
    // The entries go first, so neither still points into a library that has been freed.
    VoiceKitCompress = nullptr;
    VoiceKitDecompress = nullptr;
    if (Compressor) FreeLibrary(Compressor);
    if (Decompressor) FreeLibrary(Decompressor);
    Compressor = Decompressor = nullptr;
}
