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

// Every mask goes into the one folder "masks/": the cockpit frames and
// warning lights, and the pictures between periods (which the game names
// ".\Masks\..."; file names are not case-sensitive on Windows, and the host
// build's paths fold case the same way).
static bool WriteMasks(const std::string& outDir, const uint16_t colours[PPL_COLOURS])
{
    for (const MaskFileEntry& mask : MakeCockpitMasks(colours))
        if (!Put(outDir, mask.path.c_str(), mask.bytes)) return false;
    for (const NamedMask& m : MakePeriodOverMasks())
        if (!Put(outDir, m.path.c_str(), m.bytes)) return false;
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
           Put(dir, "material/crater.fon", MakeHudFont()) && WriteModels(dir) && WriteMasks(dir, colours);
}
