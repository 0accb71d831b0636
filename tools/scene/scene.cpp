/*
 * Writes generated models and a palette to a folder, builds a scene from them and renders it into
 * an 8-bit pixel buffer that can be hashed or saved. SceneEnterData comes first, because templates
 * and palette are opened by relative name; SceneBuild, ScenePlaceCamera and SceneRender follow,
 * with SceneDestroy last, also after a failed build. The Scene carries the engine objects, the
 * pixels and the error text between these calls.
 */
#include "tools/scene/scene.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/camera.h"
#include "engine/fixed.h"
#include "engine/instance.h"
#include "engine/locale.h"
#include "engine/object.h"
#include "engine/palette.h"
#include "engine/pspace.h"
#include "engine/render_entry.h"
#include "engine/tpl.h"
#include "engine/view.h"
#include "engine/window.h"
#include "tools/writers/image_writers.h"
#include "tools/writers/models.h"
#include "tools/writers/palette_writer.h"
#include "tools/writers/tpl_writer.h"

namespace {
const int32_t ONE = 0x10000;
const int32_t DEG = 0x10000;
const char* const PALETTE_NAME = "crater.ppl";
const char* const FILL_TEMPLATE = "template\\fillquad.tpl";

// Rounds to the nearest 1/65536, halves away from zero, because the cast alone truncates toward
// zero: -0.6 is -39321.6, becomes -39322.1 with the offset and ends as -39322.
int32_t Fx(double v) { return static_cast<int32_t>(v * 65536.0 + (v < 0 ? -0.5 : 0.5)); }

bool Put(const std::string& dir, const std::string& path, const Bytes& bytes, std::string* error) {
    std::string full = dir + "/" + path;
    if (WriteFileBytes(full.c_str(), bytes)) return true;
    *error = "cannot write " + full;
    return false;
}

// The fill scene's quad: 100 x 100 units facing +z, a tiled 64 x 64
// texture repeated four times across.
ModelDescription FillQuad() {
    ModelDescription m;
    m.materials = {"material\\redwipe1.lbm"};
    m.vertices = {{-50, 50, 0}, {50, 50, 0}, {50, -50, 0}, {-50, -50, 0}};
    m.faces = {{{{0, 0, 0}, {1, 4, 0}, {2, 4, 4}, {3, 0, 4}}, 0}};
    return m;
}

// Loads the template, poses a new shape and hands its instance to the locale, which is what the
// camera renders. Null means failure, with the reason in s->error; the builders use the pointer
// just as a success flag.
OBJECT* Place(Scene* s, const char* name, int32_t x, int32_t y, int32_t z, int32_t a1, int32_t a2, int32_t a3) {
    TPL* tpl = TPL_load(s->pspace, name);
    if (!tpl) {
        s->error = std::string("template ") + name + ": " + s->pspace->errorText;
        return nullptr;
    }
    OBJECT* o = ShapeConstruct(tpl);
    if (!o) {
        s->error = std::string("shape ") + name;
        return nullptr;
    }
    INSTANCE_set_rotation(o->instance, a1, a2, a3);
    INSTANCE_set_position(o->instance, x, y, z);
    INSTANCE_update(o->instance);
    if (LOCALE_add_instance(s->locale, o->instance) != LOCALE_ADDED) {
        // The locale did not take the instance, so nothing else would free the object.
        OBJECT_destroy(o);
        s->error = "locale full";
        return nullptr;
    }
    return o;
}

// Skates are modelled with y up and the nose toward -z: -90 degrees about x
// stands them on the world's floor (z down), nose toward -y; the heading
// then turns them about their own up axis.
OBJECT* Skate(Scene* s, bool red, double x, double y, double heading) {
    // z grows downward, so -8 lifts the skate eight units above the floor.
    return Place(s, red ? "template\\redShip.tpl" : "template\\blueShip.tpl", Fx(x), Fx(y), Fx(-8), -90 * DEG,
                 Fx(heading), 0);
}

bool BuildStandard(Scene* s) {
    // Every later step is guarded by ok, so the first failure stops the placing and its message in
    // s->error is not overwritten.
    bool ok = Place(s, "template\\floor.tpl", 0, 0, 0, 0, 0, 0) &&
              Place(s, "template\\fldlines.tpl", 0, 0, 0, 0, 0, 0) &&
              Place(s, "template\\redfield.tpl", 0, Fx(-1950), 0, 0, 0, 0) &&
              Place(s, "template\\blufield.tpl", 0, Fx(1950), 0, 0, 0, 0);
    // Side -1 puts the red posts at y = -1950 and side 1 the blue ones at y = 1950, each pair 93
    // units either side of the centre line.
    for (int side : {-1, 1}) {
        const char* post = side < 0 ? "template\\goalred.tpl" : "template\\goalblue.tpl";
        ok = ok && Place(s, post, Fx(-93), Fx(1950.0 * side), 0, 0, 0, 0) &&
             Place(s, post, Fx(93), Fx(1950.0 * side), 0, 0, 0, 0);
    }
    // Red attacks toward -y (heading 0), blue toward +y (heading 180).
    const double red[3][3] = {{0, 420, 0}, {-150, 180, 15}, {170, 60, -20}};
    // Rows are x, y and heading in degrees. SceneDefaultPose and SceneSweepPose repeat some of
    // these positions as plain numbers, so moving a skate means changing them too.
    const double blue[3][3] = {{-60, -150, 170}, {120, -420, 200}, {-260, -700, 160}};
    for (auto& r : red) ok = ok && Skate(s, true, r[0], r[1], r[2]);
    for (auto& b : blue) ok = ok && Skate(s, false, b[0], b[1], b[2]);
    // The shadow shares the ball's x and y and lies 0.6 above the floor, so the two surfaces do
    // not coincide.
    ok = ok && Place(s, "template\\ball.tpl", Fx(40), Fx(250), Fx(-12), 0, 0, 0) &&
         Place(s, "template\\ballshad.tpl", Fx(40), Fx(250), Fx(-0.6), 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        ok = ok && Place(s, "template\\bullet.tpl", Fx(-40 + 30 * i), Fx(300 - 60 * i), Fx(-14), 0, 0, 0);
    }
    ok = ok && Place(s, "template\\boom1.tpl", Fx(-120), Fx(-300), Fx(-25), 0, 0, 0) &&
         Place(s, "template\\boom3.tpl", Fx(200), Fx(-900), Fx(-30), 0, 0, 0);
    return ok;
}

bool BuildFill(Scene* s) {
    // Eight layers of four quads, each layer covering the picture, from
    // far to near; all face the camera at a slant so that depth varies.
    bool ok = true;
    for (int layer = 0; layer < 8 && ok; ++layer) {
        // z runs from -50 to -92, so for a camera at the origin looking along -z each layer is
        // farther away than the one before.
        double z = -50 - 6.0 * layer;
        for (int q = 0; q < 4 && ok; ++q) {
            // The two bits of q pick the quadrant: q = 2 gives x = -30, y = 20.
            double x = (q & 1) ? 30 : -30, y = (q & 2) ? 20 : -20;
            ok = Place(s, FILL_TEMPLATE, Fx(x), Fx(y), Fx(z), Fx(-15 + 10.0 * q), Fx(14 - 4.0 * layer), 0) != nullptr;
        }
    }
    return ok;
}
}  // namespace

bool SceneWriteData(const std::string& dir, std::string* error) {
    std::vector<ModelFile> files = MakeModelFiles(error);
    if (files.empty()) return false;
    std::string why;
    Bytes quad = BuildTpl(FillQuad(), &why);
    // BuildTpl signals failure by returning no bytes, with the reason in why.
    if (quad.empty()) {
        *error = "fill quad: " + why;
        return false;
    }
    files.push_back({"template/fillquad.tpl", quad});
    uint16_t colours[PPL_COLOURS];
    uint8_t used[PPL_COLOURS];
    MakeCraterPalette(colours);
    for (uint8_t& u : used) u = 1;
    files.push_back({PALETTE_NAME, WritePpl(colours, used)});
    for (const ModelFile& f : files) {
        if (!Put(dir, f.path, f.bytes, error)) return false;
#ifndef _WIN32
        // The templates and materials name each other the Windows way, and
        // materials open their names in upper case.
        std::string windows = f.path;
        std::replace(windows.begin(), windows.end(), '/', '\\');
        std::string upper = windows;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // A backslash is an ordinary file name character here, so template/fillquad.tpl is also
        // written as the single names template\fillquad.tpl and TEMPLATE\FILLQUAD.TPL.
        if (!Put(dir, windows, f.bytes, error) || !Put(dir, upper, f.bytes, error)) return false;
#endif
    }
    return true;
}

// Changes the current directory of the whole process, so a caller's own relative paths must be
// made absolute beforehand. A folder that cannot be created shows up as a failed write.
bool SceneEnterData(const std::string& dir, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!SceneWriteData(dir, error)) return false;
    std::filesystem::current_path(dir, ec);
    if (ec) {
        *error = "cannot enter " + dir;
        return false;
    }
    return true;
}

bool SceneIsKnown(const std::string& name) { return name == "standard" || name == "fill"; }

ScenePose SceneDefaultPose(const std::string& name) {
    if (name == "fill") return ScenePose{0, 0, 0, 0, 0};
    // Behind and above the first red skate, looking down the field.
    return ScenePose{Fx(0), Fx(560), Fx(-45), 0, Fx(-7)};
}

void ScenePlaceCamera(Scene* s, const ScenePose& pose) {
    INSTANCE* camera = s->camera->instance;
    // The all-zero pose doubles as the mark of the fill scene: the camera stays unturned and looks
    // along the world's -z. No scene name is checked, so such a pose has this effect in the
    // standard scene as well.
    bool fill = pose.heading == 0 && pose.pitch == 0 && pose.x == 0 && pose.y == 0 && pose.z == 0;
    if (fill) {
        INSTANCE_set_rotation(camera, 0, 0, 0);
    } else {
        // The camera looks along its own -z with y up, like a skate.
        INSTANCE_set_rotation(camera, -90 * DEG, pose.heading, 0);
        // The pitch is applied on top of the heading already set, so this call must follow
        // INSTANCE_set_rotation.
        INSTANCE_rotate(camera, pose.pitch, 0, 0);
    }
    INSTANCE_set_position(camera, pose.x, pose.y, pose.z);
    INSTANCE_update(camera);
}

// Needs an empty Scene, since its pointers are overwritten without being freed. On failure the
// parts made so far stay in it for SceneDestroy to release. A null pose selects the scene's
// default.
bool SceneBuild(Scene* s, const std::string& name, const ScenePose* pose) {
    s->error.clear();
    if (!SceneIsKnown(name)) {
        s->error = "unknown scene " + name;
        return false;
    }
    s->pspace = PSPACE_construct(20000, 400);
    if (!s->pspace) {
        s->error = "PSPACE";
        return false;
    }
    ThePspace = s->pspace;
    if (!PSPACE_load_palette(s->pspace, PALETTE_NAME)) {
        s->error = std::string("palette: ") + s->pspace->errorText;
        return false;
    }
    VIEW* view = VIEW_construct(s->pspace, 5000, 25000, 640, 400);
    if (!view) {
        s->error = std::string("view: ") + s->pspace->errorText;
        return false;
    }
    PSPACE_set_view(s->pspace, view);
    s->pixels.assign(SCENE_WIDTH * SCENE_HEIGHT, 0);
    s->window = static_cast<Window*>(CountedCalloc(1, sizeof(Window)));
    if (!s->window) return false;
    // The window keeps raw pointers into the vector, so s->pixels must not be resized while the
    // window is in use.
    s->window->pixels = s->pixels.data();
    s->window->pixelCopy = s->pixels.data();
    s->window->widthMinus1 = SCENE_WIDTH - 1;
    s->window->heightMinus1 = SCENE_HEIGHT - 1;
    s->pane = PaneCreate(s->window, 0, 0, SCENE_WIDTH - 1, SCENE_HEIGHT - 1);
    s->locale = LOCALE_construct(s->pspace, 75);
    s->camera = CAMERA_construct(s->pspace);
    if (!s->pane || !s->locale || !s->camera) {
        s->error = "out of memory";
        return false;
    }
    CAMERA_set_projection(s->camera, 0, 90 * DEG, s->pane, ONE, static_cast<int32_t>(0x8AD00000u));
    bool ok = name == "fill" ? BuildFill(s) : BuildStandard(s);
    if (!ok) return false;
    // Runs once the builders have loaded their templates.
    PSPACE_set_texture_detail(s->pspace, ONE);
    PSPACE_refresh_materials(s->pspace);
    ScenePlaceCamera(s, pose ? *pose : SceneDefaultPose(name));
    return true;
}

bool SceneRender(Scene* s) {
    // Clears the last picture, so that pixels no face covers are 0 and the checksum depends on
    // this frame alone.
    std::fill(s->pixels.begin(), s->pixels.end(), 0);
    if (CAMERA_render(s->camera, s->locale)) return true;
    s->error = s->pspace->errorText;
    return false;
}

// Copes with a half-built scene. The pane goes before the window it was made on, and the PSPACE
// last, since the locale and camera were constructed from it. The final reset leaves the Scene
// ready for another SceneBuild.
void SceneDestroy(Scene* s) {
    if (s->locale) LOCALE_destroy(s->locale);
    if (s->camera) CAMERA_destroy(s->camera);
    PaneFree(s->pane);
    CountedFree(s->window);
    if (s->pspace) {
        // The global is cleared just when it still points here; a scene built later may have
        // replaced it.
        if (ThePspace == s->pspace) ThePspace = nullptr;
        PSPACE_destroy(s->pspace);
    }
    *s = Scene{};
}

// FNV-1a over the palette indices, wrapping at 32 bits. The palette's colours are not part of it,
// so a colour change alone leaves the checksum as it was.
uint32_t SceneChecksum(const Scene& s) {
    uint32_t h = 2166136261u;
    for (uint8_t p : s.pixels) h = (h ^ p) * 16777619u;
    return h;
}

ScenePose SceneSweepPose(int index) {
    // A fixed pseudo-random walk over the field and the air above it; every
    // eighth pose stands beside a skate or the ball, where faces cross the
    // near plane.
    uint32_t x = static_cast<uint32_t>(index) * 2654435761u + 12345u;
    // Returns a value from lo to hi, both included: next(-12, 12) has a span of 25, so the
    // remainder 0 .. 24 maps to -12 .. 12. Each call advances x, so reordering the calls below
    // changes the poses and with them the sweep checksum.
    auto next = [&x](int32_t lo, int32_t hi) {
        x = x * 1664525u + 1013904223u;
        return lo + static_cast<int32_t>((x >> 8) % static_cast<uint32_t>(hi - lo + 1));
    };
    ScenePose p;
    if (index % 8 == 7) {
        const int32_t near[4][2] = {{0, 420}, {-150, 180}, {40, 250}, {120, -420}};
        // Index 7 takes the first row, 15 the second, and 39 the first again.
        const int32_t* n = near[(index / 8) % 4];
        p.x = Fx(n[0] + next(-12, 12));
        p.y = Fx(n[1] + next(-14, 14));
        // Negative z is above the floor. Neither branch can give z = 0, so a sweep pose is never
        // mistaken for the fill pose in ScenePlaceCamera.
        p.z = Fx(-next(2, 16));
    } else {
        p.x = Fx(next(-420, 420));
        p.y = Fx(next(-2100, 2100));
        p.z = Fx(-next(3, 300));
    }
    p.heading = next(0, 359) * DEG;
    p.pitch = next(-85, 20) * DEG;
    return p;
}

// Builds the scene itself but leaves it standing, so the caller still calls SceneDestroy, whatever
// the result. The checksum is written on success only.
bool SceneSweepChecksum(Scene* s, int poses, uint32_t* checksum) {
    if (!SceneBuild(s, "standard", nullptr)) return false;
    uint32_t h = 2166136261u;
    for (int i = 0; i < poses; ++i) {
        ScenePlaceCamera(s, SceneSweepPose(i));
        if (!SceneRender(s)) return false;
        // Folding each picture's checksum into the running hash makes the result depend on the
        // order of the poses too.
        h = (h ^ SceneChecksum(*s)) * 16777619u;
    }
    *checksum = h;
    return true;
}

// Call it before SceneDestroy, which empties both the pixels and the PSPACE that supplies the
// colours.
bool SceneWriteBmp(const Scene& s, const std::string& path) {
    const PALETTE* palette = s.pspace ? s.pspace->palette : nullptr;
    return WriteFileBytes(path.c_str(),
                          WriteBmp8(s.pixels.data(), SCENE_WIDTH, SCENE_HEIGHT, palette ? palette->colour : nullptr));
}
