// The DirectPlay wrapper's Windows side: the one interface pointer and the
// two entry points of DPLAY.dll (ordinal 1 creates the object for a service
// provider, ordinal 2 lists the providers). The entry points are loaded on
// first use; a test may put its own in their place.
#ifndef SHELL_DIRECTPLAY_WIN32_H
#define SHELL_DIRECTPLAY_WIN32_H

#include <windows.h>
#include <dplay.h>

typedef HRESULT(WINAPI* DirectPlayCreateEntry)(LPGUID provider, LPDIRECTPLAY* object, IUnknown* outer);
typedef HRESULT(WINAPI* DirectPlayEnumerateEntry)(LPDPENUMDPCALLBACKA callback, LPVOID context);

struct DirectPlayEntries {
    DirectPlayCreateEntry create;
    DirectPlayEnumerateEntry enumerate;
};
// Null until loaded from DPLAY.dll (or set by a test).
extern DirectPlayEntries DirectPlayLibrary;
extern IDirectPlay* DirectPlayObject;

// Loads the two ordinals when they are not set; 1 when both are there.
int LoadDirectPlayLibrary();

#endif
