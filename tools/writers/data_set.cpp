#include "tools/writers/data_set.h"

#include <cstdio>
#include <string>

#include "tools/writers/font_writer.h"
#include "tools/writers/mask_writer.h"
#include "tools/writers/models.h"
#include "tools/writers/palette_writer.h"

static bool Put(const std::string& outDir, const char* name, const Bytes& bytes)
{
    std::string path = outDir + "/" + name;
    if (WriteFileBytes(path.c_str(), bytes)) return true;
    fprintf(stderr, "zxdata: cannot write %s\n", path.c_str());
    return false;
}

static bool WritePeriodOverMasks(const std::string& dir)
{
    for (const NamedMask& m : MakePeriodOverMasks())
        if (!Put(dir, m.path.c_str(), m.bytes)) return false;
    return true;
}

bool WriteDataSet(const char* outDir)
{
    std::string dir(outDir);
    uint16_t colours[PPL_COLOURS];
    uint8_t used[PPL_COLOURS];
    MakeCraterPalette(colours);
    for (uint8_t& u : used) u = 1;
    return Put(dir, "material/crater.ppl", WritePpl(colours, used)) &&
           Put(dir, "material/crater.fon", MakeHudFont()) && WritePeriodOverMasks(dir) &&
           WriteModels(dir);
}
