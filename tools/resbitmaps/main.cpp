// zxresbitmaps OUTDIR: writes the pictures the game's resource script holds
// (the set-up dialog's player icons, their masks and its buttons' pictures)
// into OUTDIR, for the resource compiler.
#include <cstdio>

#include "tools/writers/menu_files.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: zxresbitmaps OUTDIR\n");
        return 2;
    }
    return WriteSetupBitmaps(argv[1]) ? 0 : 1;
}
