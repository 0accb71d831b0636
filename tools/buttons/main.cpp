// zxbuttons OUTDIR: writes the instant replay's nine button pictures, which
// the Windows build compiles into the game's resources.
#include <cstdio>

#include "tools/writers/button_writer.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: zxbuttons OUTDIR\n");
        return 2;
    }
    return WriteReplayButtonPictures(argv[1]) ? 0 : 1;
}
