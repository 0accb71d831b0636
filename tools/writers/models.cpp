#include "tools/writers/models.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/tpl.h"
#include "tools/writers/palette_writer.h"
#include "tools/writers/sprite_writer.h"
#include "tools/writers/tpl_writer.h"

const char* const ModelTemplateNames[] = {
    "template\\ballshad.tpl", "template\\goalred.tpl",  "template\\goalblue.tpl", "template\\redShip.tpl",
    "template\\blueShip.tpl", "template\\shipshad.tpl", "template\\redfield.tpl", "template\\blufield.tpl",
    "template\\fldlines.tpl", "template\\floor.tpl",    "template\\ball.tpl",     "template\\boom1.tpl",
    "template\\boom2.tpl",    "template\\boom3.tpl",    "template\\boom4.tpl",    "template\\bullet.tpl",
    "template\\mdwsky.tpl",   "template\\mdwgrnd.tpl",  "template\\icesky.tpl",   "template\\icegrnd.tpl",
};
const unsigned ModelTemplateCount = sizeof ModelTemplateNames / sizeof ModelTemplateNames[0];

namespace {
const double kPi = 3.14159265358979323846;

// ---- Modelling helpers -------------------------------------------------

int32_t AddVertex(ModelDescription* m, double x, double y, double z) {
    m->vertices.push_back({x, y, z});
    return static_cast<int32_t>(m->vertices.size() - 1);
}

// Adds a flat convex loop turned so that its front faces along `toward`.
// Faces of image materials take texture coordinates from the positions
// through the two axes given (units per texture repeat); colour faces get
// zeros, which keeps them out of the way of the goals' u scroll.
void AddFace(ModelDescription* m, std::vector<int32_t> loop, int32_t material, ModelPoint toward,
             int uAxis = 0, int vAxis = 1, double uScale = 1, double vScale = 1, double uStart = 0) {
    ModelFace face{{}, material};
    auto axis = [](const ModelPoint& p, int a) { return a == 0 ? p.x : a == 1 ? p.y : p.z; };
    const std::string& name = m->materials[material];
    bool colour = name.size() > 4 && name.compare(name.size() - 4, 4, ".RGB") == 0;
    for (int32_t v : loop) {
        const ModelPoint& p = m->vertices[v];
        if (colour) {
            face.loop.push_back({v, 0, 0});
        } else {
            face.loop.push_back({v, axis(p, uAxis) / uScale - uStart, axis(p, vAxis) / vScale});
        }
    }
    ModelPoint n = FaceFrontNormal(*m, face);
    if (n.x * toward.x + n.y * toward.y + n.z * toward.z < 0) std::reverse(face.loop.begin(), face.loop.end());
    m->faces.push_back(face);
}

// Adds the faces of a convex solid, each turned away from its centre.
void AddSolidFace(ModelDescription* m, const std::vector<int32_t>& loop, int32_t material, ModelPoint centre) {
    ModelPoint c{0, 0, 0};
    for (int32_t v : loop) {
        c.x += m->vertices[v].x / loop.size();
        c.y += m->vertices[v].y / loop.size();
        c.z += m->vertices[v].z / loop.size();
    }
    AddFace(m, loop, material, {c.x - centre.x, c.y - centre.y, c.z - centre.z});
}

// An axis-aligned box; faces whose outward axis is listed in `skip`
// ("-y" and so on) are left out.
void AddBox(ModelDescription* m, ModelPoint lo, ModelPoint hi, int32_t material, const std::string& skip = "") {
    int32_t v[8];
    for (int i = 0; i < 8; ++i) v[i] = AddVertex(m, i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
    ModelPoint centre{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    const struct {
        const char* name;
        int k[4];
    } sides[6] = {{"-x", {0, 2, 6, 4}}, {"+x", {1, 3, 7, 5}}, {"-y", {0, 1, 5, 4}},
                  {"+y", {2, 3, 7, 6}}, {"-z", {0, 1, 3, 2}}, {"+z", {4, 5, 7, 6}}};
    for (const auto& s : sides) {
        if (skip.find(s.name) != std::string::npos) continue;
        AddSolidFace(m, {v[s.k[0]], v[s.k[1]], v[s.k[2]], v[s.k[3]]}, material, centre);
    }
}

// A regular polygon of n corners in the plane of two axes at the given
// height on the third, facing along `toward`.
void AddDisc(ModelDescription* m, int n, double radius, int uAxis, int vAxis, double height, int32_t material,
             ModelPoint toward) {
    std::vector<int32_t> loop;
    for (int i = 0; i < n; ++i) {
        double a = 2 * kPi * i / n;
        double p[3] = {0, 0, 0};
        p[uAxis] = radius * std::cos(a);
        p[vAxis] = radius * std::sin(a);
        p[3 - uAxis - vAxis] = height;
        loop.push_back(AddVertex(m, p[0], p[1], p[2]));
    }
    AddFace(m, loop, material, toward);
}

// ---- Palette and pictures ------------------------------------------------

struct Colours {
    uint16_t entries[PPL_COLOURS];
    Colours() { MakeCraterPalette(entries); }
    // The nearest game colour; 255 is never given, it means transparent.
    uint8_t Nearest(int r, int g, int b) const {
        int best = 1, bestDistance = 1 << 30;
        for (int i = 1; i < 255; ++i) {
            int dr = (r >> 3) - ((entries[i] >> 10) & 31), dg = (g >> 3) - ((entries[i] >> 5) & 31),
                db = (b >> 3) - (entries[i] & 31);
            int d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) bestDistance = d, best = i;
        }
        return static_cast<uint8_t>(best);
    }
    std::vector<uint8_t> Rgb() const {
        std::vector<uint8_t> rgb;
        for (uint16_t c : entries) {
            rgb.push_back(static_cast<uint8_t>(((c >> 10) & 31) << 3));
            rgb.push_back(static_cast<uint8_t>(((c >> 5) & 31) << 3));
            rgb.push_back(static_cast<uint8_t>((c & 31) << 3));
        }
        return rgb;
    }
};

const uint8_t kClear = 255;

// A table of `frames` frames of 226 views each; the views of one frame
// share that frame's picture.
Bytes FramedSpriteTable(const std::vector<SpriteImage>& frames) {
    std::vector<Bytes> records;
    for (const SpriteImage& image : frames) records.push_back(EncodeSprite(image));
    std::vector<SpriteEntry> entries;
    for (size_t f = 0; f < frames.size(); ++f)
        for (int v = 0; v < TPL_VIEWS_PER_FRAME; ++v) entries.push_back({static_cast<int32_t>(f), -1});
    return WriteSpriteTable(records, {}, entries);
}

SpriteImage BlankSprite(int size) {
    SpriteImage image;
    image.width = image.height = size;
    image.pixels.assign(static_cast<size_t>(size) * size, kClear);
    image.transparent = kClear;
    return image;
}

// The ball: a grey-white sphere with a dark band that turns a quarter turn
// over the four frames.
std::vector<SpriteImage> BallFrames(const Colours& c) {
    std::vector<SpriteImage> frames;
    const uint8_t light = c.Nearest(236, 236, 236), mid = c.Nearest(180, 180, 180), band = c.Nearest(60, 60, 180);
    for (int f = 0; f < 4; ++f) {
        SpriteImage image = BlankSprite(16);
        double a = kPi / 8 * f, ca = std::cos(a), sa = std::sin(a);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                double dx = x - 7.5, dy = y - 7.5;
                if (dx * dx + dy * dy > 7.6 * 7.6) continue;
                double across = dx * ca + dy * sa;
                uint8_t pixel = std::fabs(across) < 1.6 ? band : (dx + dy < -3 ? light : mid);
                image.pixels[static_cast<size_t>(y) * 16 + x] = pixel;
            }
        frames.push_back(image);
    }
    return frames;
}

// An impact: a burst that grows and cools over five frames; each of the
// four effects has its own colours and ring count.
std::vector<SpriteImage> BoomFrames(const Colours& c, int kind) {
    static const int hot[4][3] = {{255, 255, 160}, {255, 255, 255}, {160, 255, 255}, {255, 200, 80}};
    static const int cool[4][3] = {{220, 40, 0}, {255, 124, 0}, {40, 80, 255}, {160, 20, 20}};
    std::vector<SpriteImage> frames;
    for (int f = 0; f < 5; ++f) {
        SpriteImage image = BlankSprite(32);
        double outer = 4 + 2.8 * f, inner = f < 2 ? 0 : 2.2 * (f - 1);
        double t = f / 4.0;
        uint8_t edge = c.Nearest(int(hot[kind][0] * (1 - t) + cool[kind][0] * t),
                                 int(hot[kind][1] * (1 - t) + cool[kind][1] * t),
                                 int(hot[kind][2] * (1 - t) + cool[kind][2] * t));
        uint8_t core = c.Nearest(hot[kind][0], hot[kind][1], hot[kind][2]);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                double dx = x - 15.5, dy = y - 15.5, d = std::sqrt(dx * dx + dy * dy);
                // Spikes make the bursts tell apart: kind + 3 of them.
                double spikes = 1 + 0.25 * std::cos((kind + 3) * std::atan2(dy, dx));
                if (d > outer * spikes || d < inner) continue;
                image.pixels[static_cast<size_t>(y) * 32 + x] = d < outer * 0.45 ? core : edge;
            }
        frames.push_back(image);
    }
    return frames;
}

// 64 x 64 textures of the goal shapes: diagonal stripes that scroll with u,
// and the half-white flash (every other texel white, the rest transparent).
Bytes Texture(const Colours& c, int kind) {
    Picture p;
    p.width = p.height = 64;
    p.rgb = c.Rgb();
    const uint8_t red[2] = {c.Nearest(220, 0, 0), c.Nearest(112, 0, 0)};
    const uint8_t blue[2] = {c.Nearest(80, 80, 255), c.Nearest(0, 0, 140)};
    const uint8_t white = c.Nearest(255, 255, 255);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            int stripe = ((x + y) / 8) & 1;
            uint8_t pixel = kind == 0 ? red[stripe] : kind == 1 ? blue[stripe] : ((x + y) & 1 ? white : kClear);
            p.pixels.push_back(pixel);
        }
    IffOptions options;
    return WriteIff(p, options);
}

// ---- The models ------------------------------------------------------------
// Skates, shadows and the camera-facing models live in their own frame (y
// up, the skate's nose toward -z); the field pieces, goals, posts and the
// ball's shadow in the world's (z down, so "up" is -z).

const ModelPoint kUpY{0, 1, 0}, kWorldUp{0, 0, -1};

ModelDescription Skate(bool red) {
    ModelDescription m;
    m.materials = {red ? "200 30 30.RGB" : "30 60 220.RGB", "40 40 40.RGB", "90 90 90.RGB",
                   red ? "255 160 160.RGB" : "160 160 255.RGB"};
    // The hull: a flat base 40 wide and 60 long, a deck 30 wide, sloped at
    // the nose.
    int32_t b[4] = {AddVertex(&m, -20, 0, -30), AddVertex(&m, 20, 0, -30), AddVertex(&m, 20, 0, 30),
                    AddVertex(&m, -20, 0, 30)};
    int32_t t[4] = {AddVertex(&m, -15, 12, -10), AddVertex(&m, 15, 12, -10), AddVertex(&m, 15, 12, 28),
                    AddVertex(&m, -15, 12, 28)};
    ModelPoint centre{0, 6, 0};
    AddSolidFace(&m, {t[0], t[1], t[2], t[3]}, 0, centre);  // deck
    AddSolidFace(&m, {b[0], b[1], b[2], b[3]}, 2, centre);  // underside
    AddSolidFace(&m, {b[0], b[1], t[1], t[0]}, 3, centre);  // nose
    AddSolidFace(&m, {b[2], b[3], t[3], t[2]}, 0, centre);  // tail
    AddSolidFace(&m, {b[1], b[2], t[2], t[1]}, 0, centre);  // right side
    AddSolidFace(&m, {b[3], b[0], t[0], t[3]}, 0, centre);  // left side
    // The cockpit: a dark box on the deck, open underneath.
    AddBox(&m, {-6, 12, -4}, {6, 19, 12}, 1, "-y");
    return m;
}

// A dark octagon: the skate's lies in its own x-z plane facing up (+y), the
// ball's in the world's x-y plane facing up (-z).
ModelDescription Shadow(double radius, int uAxis, int vAxis, ModelPoint up) {
    ModelDescription m;
    m.materials = {"16 16 16.RGB"};
    AddDisc(&m, 8, radius, uAxis, vAxis, 0, 0, up);
    return m;
}

ModelDescription CameraFacing(const std::string& table, double radius) {
    // Front toward -z, u growing toward -x and v toward -y: once turned to
    // the camera the sprite stands upright on screen.
    ModelDescription m;
    m.materials = {table};
    m.cameraFacing = true;
    int32_t v[4] = {AddVertex(&m, radius, radius, 0), AddVertex(&m, -radius, radius, 0),
                    AddVertex(&m, -radius, -radius, 0), AddVertex(&m, radius, -radius, 0)};
    ModelFace face{{{v[0], 0, 0}, {v[1], 1, 0}, {v[2], 1, 1}, {v[3], 0, 1}}, 0};
    m.faces.push_back(face);
    return m;
}

// A goal shape: the scrolling field across the goal mouth (180 wide, 60
// high), seen from both sides, under a crossbar.
ModelDescription GoalField(const std::string& wipe, const std::string& bar) {
    ModelDescription m;
    m.materials = {wipe, bar};
    int32_t v[4] = {AddVertex(&m, -90, 0, 0), AddVertex(&m, 90, 0, 0), AddVertex(&m, 90, 0, -60),
                    AddVertex(&m, -90, 0, -60)};
    // u runs 0 to 4.0 across (four repeats) and v 0 to 1.0 up; the frame
    // scrolls u and winds it back by 2.0 once it passes 4.0.
    for (double side : {1.0, -1.0}) AddFace(&m, {v[0], v[1], v[2], v[3]}, 0, {0, side, 0}, 0, 2, 45, -60, -2);
    AddBox(&m, {-93, -3, -66}, {93, 3, -60}, 1);
    return m;
}

ModelDescription GoalPost(const std::string& colour) {
    ModelDescription m;
    m.materials = {colour, "230 230 230.RGB"};
    AddBox(&m, {-3, -3, -70}, {3, 3, 0}, 0, "+z");
    AddBox(&m, {-4, -4, -74}, {4, 4, -70}, 1);
    return m;
}

// The floor: 200-unit tiles in two greens over the whole playing area and
// beyond the goal lines, in four quarter parts, with an octree.
ModelDescription Floor() {
    ModelDescription m;
    m.materials = {"48 120 72.RGB", "80 144 96.RGB"};
    m.octreeName = "oct\\floor.oct";
    const int across = 11, along = 22;
    std::vector<int32_t> grid;
    for (int j = 0; j <= along; ++j)
        for (int i = 0; i <= across; ++i) grid.push_back(AddVertex(&m, -1100 + 200.0 * i, -2200 + 200.0 * j, 0));
    m.parts.assign(4, {});
    for (int j = 0; j < along; ++j)
        for (int i = 0; i < across; ++i) {
            int32_t a = grid[j * (across + 1) + i];
            int32_t b = grid[j * (across + 1) + i + 1];
            int32_t c = grid[(j + 1) * (across + 1) + i + 1];
            int32_t d = grid[(j + 1) * (across + 1) + i];
            int part = (i >= across / 2 ? 1 : 0) + (j >= along / 2 ? 2 : 0);
            m.parts[part].push_back(static_cast<int32_t>(m.faces.size()));
            AddFace(&m, {a, b, c, d}, (i + j) & 1, kWorldUp);
        }
    return m;
}

// A flat strip between two points, `width` wide, just above the floor, in
// pieces no longer than a floor tile: faces are ordered by their nearest
// point, so a long strip would lose to the tiles it lies on.
void AddStrip(ModelDescription* m, double x0, double y0, double x1, double y1, double width, int32_t material) {
    double dx = x1 - x0, dy = y1 - y0, l = std::sqrt(dx * dx + dy * dy);
    double nx = -dy / l * width / 2, ny = dx / l * width / 2;
    const double z = -0.5;
    int pieces = static_cast<int>(std::ceil(l / 100));
    for (int k = 0; k < pieces; ++k) {
        double ax = x0 + dx * k / pieces, ay = y0 + dy * k / pieces;
        double bx = x0 + dx * (k + 1) / pieces, by = y0 + dy * (k + 1) / pieces;
        AddFace(m,
                {AddVertex(m, ax + nx, ay + ny, z), AddVertex(m, bx + nx, by + ny, z), AddVertex(m, bx - nx, by - ny, z),
                 AddVertex(m, ax - nx, ay - ny, z)},
                material, kWorldUp);
    }
}

// Side lines, goal lines, the two offside lines, the centre line and the
// centre circle.
ModelDescription FieldLines() {
    ModelDescription m;
    m.materials = {"240 240 240.RGB", "255 240 0.RGB"};
    for (double x : {-1000.0, 1000.0}) AddStrip(&m, x, -2000, x, 2000, 8, 0);
    for (double y : {-1950.0, 1950.0}) AddStrip(&m, -1000, y, 1000, y, 8, 0);
    for (double y : {-800.0, 800.0}) AddStrip(&m, -1000, y, 1000, y, 6, 1);
    AddStrip(&m, -1000, 0, 1000, 0, 6, 0);
    const int n = 24;
    for (int i = 0; i < n; ++i) {
        double a0 = 2 * kPi * i / n, a1 = 2 * kPi * (i + 1) / n;
        AddStrip(&m, 150 * std::cos(a0), 150 * std::sin(a0), 150 * std::cos(a1), 150 * std::sin(a1), 6, 0);
    }
    return m;
}

ModelDescription Bullet() {
    ModelDescription m;
    m.materials = {"255 220 60.RGB", "255 124 0.RGB"};
    int32_t tip[6] = {AddVertex(&m, 3, 0, 0), AddVertex(&m, -3, 0, 0), AddVertex(&m, 0, 3, 0),
                      AddVertex(&m, 0, -3, 0), AddVertex(&m, 0, 0, 3), AddVertex(&m, 0, 0, -3)};
    for (int sx = 0; sx < 2; ++sx)
        for (int sy = 2; sy < 4; ++sy)
            for (int sz = 4; sz < 6; ++sz)
                AddSolidFace(&m, {tip[sx], tip[sy], tip[sz]}, (sx + sy + sz) & 1, {0, 0, 0});
    return m;
}

// ---- Scenery: what lies beyond the field --------------------------------

// The ground round each floor: flat-filled out to the square of this reach
// (model B), then as an apron of the background out to the hills or stands.
const char* const MEADOW_GROUND = "44 92 44.RGB";
const double MEADOW_GROUND_REACH = 4950;
const char* const ICE_GROUND = "168 184 204.RGB";
const double ICE_GROUND_REACH = 2950;

// A ring of n inward-facing wall pieces between two heights (z grows
// downward, so heights are negative z).
void AddSkyBand(ModelDescription* m, int n, double radius, double z0, double z1, int32_t material) {
    for (int i = 0; i < n; ++i) {
        double a0 = 2 * kPi * i / n, a1 = 2 * kPi * (i + 1) / n;
        double x0 = radius * std::cos(a0), y0 = radius * std::sin(a0);
        double x1 = radius * std::cos(a1), y1 = radius * std::sin(a1);
        int32_t v[4] = {AddVertex(m, x0, y0, z0), AddVertex(m, x1, y1, z0), AddVertex(m, x1, y1, z1),
                        AddVertex(m, x0, y0, z1)};
        double mid = (a0 + a1) / 2;
        AddFace(m, {v[0], v[1], v[2], v[3]}, material, {-std::cos(mid), -std::sin(mid), 0});
    }
}

// Flat ground (facing up) between two radii, so that the ground reaches
// the hills or stands all round.
void AddApron(ModelDescription* m, int n, double inner, double outer, int32_t material) {
    for (int i = 0; i < n; ++i) {
        double a0 = 2 * kPi * i / n, a1 = 2 * kPi * (i + 1) / n;
        AddFace(m,
                {AddVertex(m, inner * std::cos(a0), inner * std::sin(a0), 0),
                 AddVertex(m, outer * std::cos(a0), outer * std::sin(a0), 0),
                 AddVertex(m, outer * std::cos(a1), outer * std::sin(a1), 0),
                 AddVertex(m, inner * std::cos(a1), inner * std::sin(a1), 0)},
                material, kWorldUp);
    }
}

void AddSky(ModelDescription* m, int32_t firstMaterial) {
    const double radius = 9500;
    AddSkyBand(m, 24, radius, 0, -1300, firstMaterial);
    AddSkyBand(m, 24, radius, -1300, -2800, firstMaterial + 1);
    AddSkyBand(m, 24, radius, -2800, -4400, firstMaterial + 2);
}

// The meadow's background: rolling hills at 7000.0 in front of an evening
// sky band.
ModelDescription MeadowBackground() {
    ModelDescription m;
    m.materials = {"232 136 80.RGB", "152 88 128.RGB", "56 48 112.RGB", "56 104 48.RGB", "80 128 60.RGB",
                   MEADOW_GROUND};
    AddSky(&m, 0);
    AddApron(&m, 36, MEADOW_GROUND_REACH - 100, 7000, 5);
    const int n = 36;
    const double radius = 7000;
    for (int i = 0; i < n; ++i) {
        double a0 = 2 * kPi * i / n, a1 = 2 * kPi * (i + 1) / n;
        auto height = [](double a) { return 640 + 300 * std::sin(3 * a) + 180 * std::sin(7 * a + 1.3); };
        double x0 = radius * std::cos(a0), y0 = radius * std::sin(a0);
        double x1 = radius * std::cos(a1), y1 = radius * std::sin(a1);
        int32_t v[4] = {AddVertex(&m, x0, y0, 0), AddVertex(&m, x1, y1, 0), AddVertex(&m, x1, y1, -height(a1)),
                        AddVertex(&m, x0, y0, -height(a0))};
        double mid = (a0 + a1) / 2;
        AddFace(&m, {v[0], v[1], v[2], v[3]}, 3 + (i & 1), {-std::cos(mid), -std::sin(mid), 0});
    }
    return m;
}

// The ice palace's background: three tiers of crowded stands round the
// rink at 4200.0, under a cold night sky band.
ModelDescription IceBackground() {
    ModelDescription m;
    m.materials = {"120 150 200.RGB", "64 88 148.RGB", "28 36 88.RGB", "96 104 120.RGB", "136 144 160.RGB",
                   "176 48 48.RGB",   "48 72 168.RGB", "208 200 176.RGB", ICE_GROUND};
    AddSky(&m, 0);
    AddApron(&m, 32, ICE_GROUND_REACH - 100, 4200, 8);
    const int n = 32;
    for (int i = 0; i < n; ++i) {
        double a0 = 2 * kPi * i / n, a1 = 2 * kPi * (i + 1) / n, mid = (a0 + a1) / 2;
        ModelPoint in{-std::cos(mid), -std::sin(mid), 0};
        for (int tier = 0; tier < 3; ++tier) {
            double r = 4200 + 320 * tier, riseTop = -(140 + 260 * tier), seatTop = -(260 + 260 * tier);
            auto at = [&](double a, double radius, double z) {
                return AddVertex(&m, radius * std::cos(a), radius * std::sin(a), z);
            };
            // The riser: a wall of the tier's concrete.
            double riseBottom = tier == 0 ? 0 : -(260 * tier);
            AddFace(&m, {at(a0, r, riseBottom), at(a1, r, riseBottom), at(a1, r, riseTop), at(a0, r, riseTop)},
                    3 + (tier & 1), in);
            // The seats slope up and back, each block its own crowd colour.
            AddFace(&m, {at(a0, r, riseTop), at(a1, r, riseTop), at(a1, r + 320, seatTop), at(a0, r + 320, seatTop)},
                    5 + (i + tier) % 3, {in.x, in.y, -0.8});
        }
    }
    return m;
}

// The flat ground round the floor (x +-1100, y +-2200) out to `reach`, as
// four quads in the frame the field loader gives model B: it turns the
// model 180 degrees about x and moves it by (1200, 2000, 0), so a world
// point (x, y, 0) is the model point (x - 1200, 2000 - y, 0) and the model
// faces +z to face up in the world.
ModelDescription FlatGround(const std::string& colour, double reach) {
    ModelDescription m;
    m.materials = {colour};
    auto v = [&m](double x, double y) { return AddVertex(&m, x - 1200, 2000 - y, 0); };
    const double fx = 1100, fy = 2200;
    const ModelPoint down{0, 0, 1};
    AddFace(&m, {v(-reach, -reach), v(reach, -reach), v(fx, -fy), v(-fx, -fy)}, 0, down);
    AddFace(&m, {v(reach, -reach), v(reach, reach), v(fx, fy), v(fx, -fy)}, 0, down);
    AddFace(&m, {v(reach, reach), v(-reach, reach), v(-fx, fy), v(fx, fy)}, 0, down);
    AddFace(&m, {v(-reach, reach), v(-reach, -reach), v(-fx, -fy), v(-fx, fy)}, 0, down);
    return m;
}

struct Builder {
    std::vector<ModelFile> files;
    std::string* error;

    bool Template(const char* path, const ModelDescription& model) {
        std::string why;
        Bytes bytes = BuildTpl(model, &why);
        if (bytes.empty()) return *error = std::string(path) + ": " + why, false;
        files.push_back({path, bytes});
        return true;
    }
    bool Octree(const char* path, const ModelDescription& model, int depth) {
        std::string why;
        Bytes bytes = BuildOctree(model, depth, &why);
        if (bytes.empty()) return *error = std::string(path) + ": " + why, false;
        files.push_back({path, bytes});
        return true;
    }
    void File(const char* path, Bytes bytes) { files.push_back({path, std::move(bytes)}); }
};
}  // namespace

std::vector<ModelFile> MakeModelFiles(std::string* error) {
    std::string ignored;
    Builder b{{}, error ? error : &ignored};
    Colours colours;
    ModelDescription floor = Floor();
    bool ok = b.Template("template/redShip.tpl", Skate(true)) && b.Template("template/blueShip.tpl", Skate(false)) &&
              b.Template("template/shipshad.tpl", Shadow(30, 0, 2, kUpY)) &&
              b.Template("template/ball.tpl", CameraFacing("material\\ball.shp", 10)) &&
              b.Template("template/ballshad.tpl", Shadow(10, 0, 1, kWorldUp)) &&
              b.Template("template/redfield.tpl", GoalField("material\\redwipe1.lbm", "220 0 0.RGB")) &&
              b.Template("template/blufield.tpl", GoalField("material\\bluwipe1.lbm", "0 0 255.RGB")) &&
              b.Template("template/goalred.tpl", GoalPost("220 0 0.RGB")) &&
              b.Template("template/goalblue.tpl", GoalPost("0 0 255.RGB")) &&
              b.Template("template/floor.tpl", floor) && b.Octree("oct/floor.oct", floor, 3) &&
              b.Template("template/fldlines.tpl", FieldLines()) && b.Template("template/bullet.tpl", Bullet()) &&
              b.Template("template/mdwsky.tpl", MeadowBackground()) &&
              b.Template("template/mdwgrnd.tpl", FlatGround(MEADOW_GROUND, MEADOW_GROUND_REACH)) &&
              b.Template("template/icesky.tpl", IceBackground()) &&
              b.Template("template/icegrnd.tpl", FlatGround(ICE_GROUND, ICE_GROUND_REACH));
    for (int k = 0; ok && k < 4; ++k) {
        std::string name = "boom" + std::to_string(k + 1);
        ok = b.Template(("template/" + name + ".tpl").c_str(), CameraFacing("material\\" + name + ".shp", 20));
        if (ok) b.File(("material/" + name + ".shp").c_str(), FramedSpriteTable(BoomFrames(colours, k)));
    }
    if (!ok) return {};
    b.File("material/ball.shp", FramedSpriteTable(BallFrames(colours)));
    b.File("material/redwipe1.lbm", Texture(colours, 0));
    b.File("material/bluwipe1.lbm", Texture(colours, 1));
    b.File("material/halfwhte.lbm", Texture(colours, 2));
    return b.files;
}

bool WriteModels(const std::string& outDir) {
    std::string error;
    std::vector<ModelFile> files = MakeModelFiles(&error);
    if (files.empty()) {
        fprintf(stderr, "zxdata: model set: %s\n", error.c_str());
        return false;
    }
    for (const ModelFile& file : files) {
        std::string path = outDir + "/" + file.path;
        if (!WriteFileBytes(path.c_str(), file.bytes)) {
            fprintf(stderr, "zxdata: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}
