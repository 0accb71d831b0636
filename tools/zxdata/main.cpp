// zxdata OUTDIR: writes the game's data set under OUTDIR. The output is the
// same on every run and machine: integer arithmetic only, no clock, no
// unseeded random numbers.
#include <cstdio>

#include "tools/writers/chatter_files.h"
#include "tools/writers/data_set.h"
#include "tools/writers/match_files.h"
#include "tools/writers/menu_files.h"
#include "tools/writers/wave_writer.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: zxdata OUTDIR\n");
        return 2;
    }
    return WriteDataSet(argv[1]) && WriteGameWaves(argv[1]) && WriteMatchFiles(argv[1]) && WriteChatterFiles(argv[1]) &&
                   WriteMenuFiles(argv[1])
               ? 0
               : 1;
}
