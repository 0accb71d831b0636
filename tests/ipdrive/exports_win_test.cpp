// ipdrive.dll's export directory: exactly the 31 functions, undecorated,
// ordinals 1 to 31 in the byte order of the names, each ordinal bound to the
// function of its name; and the library loaded at run time answers through
// them.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// The position is part of the contract: entry i must have ordinal i + 1. Byte order puts capitals
// before small letters, so wdeAdvertiseGame precedes wdeleteCSession and wgetPID precedes
// wgetPlayer.
const char* const kNames[31] = {
    "wadvertiseGame", "wamIMaster", "wcloseGS", "wdeAdvertiseGame", "wdeleteCSession", "wdeleteGameList",
    "wdeleteQueue", "wflushMsg", "wflushQueue", "wgetLocalPID", "wgetMsg", "wgetNetTickCount", "wgetNumMsg",
    "wgetPID", "wgetPlayer", "wgetPlayerName", "wlistGames", "wnewCSession", "wnewConnection", "wnewGame",
    "wnewQueue", "wnextPlayer", "wopenGS", "wpeekMsg", "wprimeNet", "wquitGame", "wsendMsg", "wsetGameType",
    "wsetInternetParam", "wsimpleSendMsg", "wstartGame",
};

// A bound export as the function type the host declares.
template <class F> F bind(HMODULE m, const char* name)
{
    // F must carry the export's exact signature and calling convention, as the cast checks
    // nothing. A missing name gives null, so callers test the result before use.
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name)));
}

// Holds the library for one test. Pointers into the image and bound functions are valid while this
// object lives.
struct Library {
    HMODULE module = LoadLibraryA(IPDRIVE_DLL_PATH);
    ~Library()
    {
        if (module) FreeLibrary(module);
    }
};

TEST(Exports, ThirtyOneUndecoratedNamesInOrdinalOrder)
{
    Library lib;
    ASSERT_NE(lib.module, nullptr) << IPDRIVE_DLL_PATH;
    // A module handle is the address the image is loaded at, and the directory's offsets are
    // relative to it, so each one is added to base.
    const BYTE* base = reinterpret_cast<const BYTE*>(lib.module);
    const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    ASSERT_NE(dir.VirtualAddress, 0u);
    const IMAGE_EXPORT_DIRECTORY* ex = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    EXPECT_EQ(ex->Base, 1u);
    EXPECT_EQ(ex->NumberOfFunctions, 31u);
    // Fatal, unlike the checks above it, because the loop reads 31 entries from both tables.
    ASSERT_EQ(ex->NumberOfNames, 31u);
    const DWORD* names = reinterpret_cast<const DWORD*>(base + ex->AddressOfNames);
    const WORD* ordinals = reinterpret_cast<const WORD*>(base + ex->AddressOfNameOrdinals);
    for (int i = 0; i < 31; ++i) {
        const std::string name = reinterpret_cast<const char*>(base + names[i]);
        EXPECT_EQ(name, kNames[i]) << "name " << i;
        // The two tables run in parallel. The ordinal table holds indexes counted from 0, so the
        // directory's base is added: index 0 becomes ordinal 1.
        EXPECT_EQ(ordinals[i] + ex->Base, static_cast<DWORD>(i + 1)) << name;
        FARPROC byName = GetProcAddress(lib.module, kNames[i]);
        FARPROC byOrdinal = GetProcAddress(lib.module, MAKEINTRESOURCEA(i + 1));
        EXPECT_NE(byName, nullptr) << kNames[i];
        EXPECT_EQ(byName, byOrdinal) << kNames[i];
    }
    // The names are in byte order, so a host may bind them either way.
    for (int i = 1; i < 31; ++i) EXPECT_LT(std::string(kNames[i - 1]), std::string(kNames[i]));
    EXPECT_EQ(GetProcAddress(lib.module, "_wgetPID@4"), nullptr) << "undecorated only";
}

TEST(Exports, TheLoadedLibraryAnswersThroughItsExports)
{
    Library lib;
    ASSERT_NE(lib.module, nullptr);
    // The types are written out here as a host would declare them, without the library's headers.
    typedef void* (WINAPI * NewSession)();
    typedef void(WINAPI * DeleteSession)(void*);
    typedef long(WINAPI * GetLocalPID)(void*);
    typedef long(WINAPI * GetPID)(void*);
    typedef short(WINAPI * SetInternetParam)(void*, const char*, const char*, short);
    auto make = bind<NewSession>(lib.module, "wnewCSession");
    auto drop = bind<DeleteSession>(lib.module, "wdeleteCSession");
    auto localPid = bind<GetLocalPID>(lib.module, "wgetLocalPID");
    auto pid = bind<GetPID>(lib.module, "wgetPID");
    auto params = bind<SetInternetParam>(lib.module, "wsetInternetParam");
    ASSERT_TRUE(make && drop && localPid && pid && params);
    void* session = make();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(localPid(session), -37);
    // A null session gets an error code of its own instead of being dereferenced.
    EXPECT_EQ(pid(nullptr), -40);
    EXPECT_EQ(params(session, "", "", 1), -204);
    // The session is deleted while the library is still loaded. lib unloads it at the end of the
    // scope, after which drop would point to unmapped code.
    drop(session);
    drop(nullptr);
}

} // namespace
