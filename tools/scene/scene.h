// Named scenes of the generated models, rendered through the engine's 3D
// library into a 320 x 200 8-bit picture: the scene tool writes them as
// BMPs, the benchmark times them and a test checks the standard one.
#ifndef TOOLS_SCENE_SCENE_H
#define TOOLS_SCENE_SCENE_H

#include <cstdint>
#include <string>
#include <vector>

struct PSPACE;
struct LOCALE;
struct CAMERA;
struct OBJECT;
struct Window;
struct Pane;

enum { SCENE_WIDTH = 320, SCENE_HEIGHT = 200 };

// A camera pose in the world (z down): position, heading about the vertical
// (0 looks toward -y) and pitch (negative looks down), 16.16 degrees.
struct ScenePose {
    int32_t x, y, z;
    int32_t heading, pitch;
};

struct Scene {
    PSPACE* pspace = nullptr;
    Window* window = nullptr;
    Pane* pane = nullptr;
    LOCALE* locale = nullptr;
    CAMERA* camera = nullptr;
    std::vector<uint8_t> pixels;
    std::string error;
};

// Writes the model set and the palette under dir, with the Windows names
// the templates use as aliases where the host does not read backslashes.
bool SceneWriteData(const std::string& dir, std::string* error);
// Makes the folder dir, writes the scene data into it and makes it the
// current folder, as the scene programs do before SceneBuild.
bool SceneEnterData(const std::string& dir, std::string* error);

// The scene names: "standard" (the field, both goals, six skates, the ball,
// bullets and effects, from behind a skate) and "fill" (large textured
// perspective quads covering the picture several times over).
bool SceneIsKnown(const std::string& name);
// Builds the named scene reading the data from the current folder; false
// with scene->error set. The standard pose is used unless one is given.
bool SceneBuild(Scene* scene, const std::string& name, const ScenePose* pose);
ScenePose SceneDefaultPose(const std::string& name);
void ScenePlaceCamera(Scene* scene, const ScenePose& pose);
// Clears the picture and renders one frame; false with the PSPACE's text.
bool SceneRender(Scene* scene);
void SceneDestroy(Scene* scene);

// FNV-1a over the picture.
uint32_t SceneChecksum(const Scene& scene);

// The standard scene seen from many poses, far and near, high and low, that
// reach every clipping path of the pipeline; the checksums of the pictures
// folded into one. Builds the scene into *scene; false with its error set.
enum { SCENE_SWEEP_POSES = 96 };
ScenePose SceneSweepPose(int index);
bool SceneSweepChecksum(Scene* scene, int poses, uint32_t* checksum);
// An 8-bit BMP of the picture with the game palette.
bool SceneWriteBmp(const Scene& scene, const std::string& path);

#endif
