// zxscene OUT.bmp [SCENE [X Y Z HEADING PITCH]]: renders a named scene of
// the generated models into an 8-bit BMP with the game palette. Positions
// are world units (z down), angles degrees. The models are written into
// the folder "zxscene.data" beside the picture first.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/scene/scene.h"

namespace {
int32_t Fixed(const char* text) { return static_cast<int32_t>(std::strtod(text, nullptr) * 65536.0); }
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3 && argc != 8) {
        fprintf(stderr, "usage: zxscene OUT.bmp [SCENE [X Y Z HEADING PITCH]]\n");
        return 2;
    }
    std::string name = argc >= 3 ? argv[2] : "standard";
    if (!SceneIsKnown(name)) {
        fprintf(stderr, "zxscene: unknown scene %s (standard, fill)\n", name.c_str());
        return 2;
    }
    namespace fs = std::filesystem;
    fs::path out = fs::absolute(argv[1]);
    fs::path data = out.parent_path() / "zxscene.data";
    std::string error;
    if (!SceneEnterData(data.string(), &error)) {
        fprintf(stderr, "zxscene: %s\n", error.c_str());
        return 1;
    }
    ScenePose pose = SceneDefaultPose(name);
    if (argc == 8) pose = ScenePose{Fixed(argv[3]), Fixed(argv[4]), Fixed(argv[5]), Fixed(argv[6]), Fixed(argv[7])};
    Scene scene;
    bool ok = SceneBuild(&scene, name, &pose) && SceneRender(&scene);
    if (ok && !SceneWriteBmp(scene, out.string())) {
        scene.error = "cannot write " + out.string();
        ok = false;
    }
    if (ok) printf("%s: scene %s, checksum %08x\n", out.string().c_str(), name.c_str(), SceneChecksum(scene));
    else fprintf(stderr, "zxscene: %s\n", scene.error.c_str());
    SceneDestroy(&scene);
    return ok ? 0 : 1;
}
