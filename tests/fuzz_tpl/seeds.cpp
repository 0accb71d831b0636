// Seeds of the template and octree targets: the generator's model set and
// the small fixtures of the loader tests.
#include <string>

#include "tests/fuzz/seeds.h"
#include "tests/tools/tpl_models.h"
#include "tools/writers/models.h"

std::vector<FuzzBytes> FuzzSeeds(const char* target) {
    const std::string want = target;
    const std::string ending = want == "tpl" ? ".tpl" : ".oct";
    std::vector<FuzzBytes> seeds;
    std::string error;
    for (const ModelFile& file : MakeModelFiles(&error)) {
        if (file.path.size() > 4 && file.path.compare(file.path.size() - 4, 4, ending) == 0) seeds.push_back(file.bytes);
    }
    if (want == "tpl") {
        seeds.push_back(BuildTpl(OneQuad(), &error));
        seeds.push_back(BuildTpl(PartedBox(), &error));
    } else {
        seeds.push_back(BuildOctree(PartedBox(), 3, &error));
    }
    return seeds;
}
