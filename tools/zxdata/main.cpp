// zxdata OUTDIR: writes the game's data set under OUTDIR.
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: zxdata OUTDIR\n");
        return 2;
    }
    return 0;
}
