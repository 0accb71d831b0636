/*
 * Turns a model description into two binary images, a template and an octree over its faces, both
 * addressed by byte offsets from their own start. BuildTpl validates the description first,
 * because the later steps index its vertices and materials directly; it then gathers parallel word
 * tables, reserves a zeroed header and appends each table while noting its offset there.
 * BuildOctree works from the same faces but uses only their bounding boxes, splitting a cube
 * recursively. Both finish by running the engine's own check on the finished bytes and return an
 * empty result with an error text if it fails.
 */
#include "tools/writers/tpl_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "engine/octree.h"
#include "engine/octree_walk.h"
#include "engine/tpl.h"
#include "engine/tpl_check.h"

namespace {
// Rounds to the nearest 16.16 step, so 1.5 becomes 98304. The result must fit 32 bits, which keeps
// inputs within about -32768 to 32768.
int32_t Fixed(double v) { return static_cast<int32_t>(std::llround(v * 65536.0)); }

// Rounded up to the next 16.16 step, so spheres never come out too small.
int32_t FixedUp(double v) { return static_cast<int32_t>(std::ceil(v * 65536.0)); }

ModelPoint Sub(ModelPoint a, ModelPoint b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Length(ModelPoint p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

// Starts inside out, so the first point added sets both corners. With no points the two extremes
// cancel and Centre gives the origin.
struct Box {
    ModelPoint lo{1e300, 1e300, 1e300};
    ModelPoint hi{-1e300, -1e300, -1e300};
    void Add(ModelPoint p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    ModelPoint Centre() const { return {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2}; }
};

void PutWords(Bytes* out, const std::vector<int32_t>& words) {
    for (int32_t w : words) PutLe32(out, static_cast<uint32_t>(w));
}

// Appends a word table and records its offset in the header field.
void PutTable(Bytes* out, uint32_t field, const std::vector<int32_t>& words) {
    // The size before appending is where the table will start, so it has to be stored before the
    // words go in.
    SetLe32(out, field, static_cast<uint32_t>(out->size()));
    PutWords(out, words);
}

// Word tables in the form they are written. Vertices are flat x, y, z triples; the corner tables
// share one index, as do the face tables and the three normal tables, so each group must grow in
// step.
struct Tables {
    std::vector<int32_t> vertices, edgeFirst, edgeSecond;
    std::vector<int32_t> cornerEdge, cornerReversed, u1, v1, u2, v2;
    std::vector<int32_t> faceFirst, faceCorners, faceNormal, facePlane, faceMaterial;
    std::vector<int32_t> normalX, normalY, normalZ;
};

bool CheckModel(const ModelDescription& m, std::string* error) {
    if (m.materials.empty()) return *error = "no materials", false;
    for (const std::string& name : m.materials) {
        // A name must be strictly shorter than its field, so that a zero byte from the zero-filled
        // record still ends it.
        if (name.size() >= TPL_MATERIAL_NAME_BYTES) return *error = "material name too long: " + name, false;
    }
    if (m.octreeName.size() >= TPL_OCTREE_NAME_BYTES) return *error = "octree name too long", false;
    for (const ModelFace& f : m.faces) {
        if (f.loop.size() < 3) return *error = "a face needs three corners", false;
        if (f.material < 0 || f.material >= static_cast<int32_t>(m.materials.size())) {
            return *error = "face material out of range", false;
        }
        for (const ModelCorner& c : f.loop) {
            if (c.vertex < 0 || c.vertex >= static_cast<int32_t>(m.vertices.size())) {
                return *error = "corner vertex out of range", false;
            }
        }
    }
    if (m.cameraFacing && (m.faces.size() != 1 || m.faces[0].loop.size() != 4)) {
        return *error = "a camera-facing template has one four-corner face", false;
    }
    return true;
}

// Edges are shared between the faces that use them; a corner walking an
// edge against its stored direction is marked reversed.
void BuildCorners(const ModelDescription& m, Tables* t) {
    std::map<std::pair<int32_t, int32_t>, int32_t> edges;
    for (const ModelFace& f : m.faces) {
        // Taken before this face's corners are pushed, so it is the index of the first of them;
        // the corners of a face lie in one unbroken run.
        t->faceFirst.push_back(static_cast<int32_t>(t->cornerEdge.size()));
        t->faceCorners.push_back(static_cast<int32_t>(f.loop.size()));
        t->faceMaterial.push_back(f.material);
        for (size_t i = 0; i < f.loop.size(); ++i) {
            const ModelCorner& a = f.loop[i];
            const ModelCorner& b = f.loop[(i + 1) % f.loop.size()];
            // Ordering the two vertices makes both directions find the same edge: walks 3 to 7 and
            // 7 to 3 both look up (3, 7). The stored direction is that of the first face to use
            // the edge.
            auto key = std::minmax(a.vertex, b.vertex);
            auto found = edges.find(key);
            int32_t edge;
            if (found == edges.end()) {
                edge = static_cast<int32_t>(t->edgeFirst.size());
                edges.emplace(key, edge);
                t->edgeFirst.push_back(a.vertex);
                t->edgeSecond.push_back(b.vertex);
            } else {
                edge = found->second;
            }
            bool reversed = t->edgeFirst[edge] != a.vertex;
            // Texture coordinates follow the edge's stored direction, not the walk. If the edge is
            // stored as 3 to 7 and this face walks 7 to 3, u1 and v1 still belong to vertex 3.
            const ModelCorner& first = reversed ? b : a;
            const ModelCorner& second = reversed ? a : b;
            t->cornerEdge.push_back(edge);
            t->cornerReversed.push_back(reversed ? 1 : 0);
            t->u1.push_back(Fixed(first.u));
            t->v1.push_back(Fixed(first.v));
            t->u2.push_back(Fixed(second.u));
            t->v2.push_back(Fixed(second.v));
        }
    }
}

ModelPoint Cross(ModelPoint a, ModelPoint b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(ModelPoint a, ModelPoint b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The rasterizer fills a face as one span per row, so a loop must be
// convex: every corner turns the same way about the front normal (straight
// corners allowed) and the turns add up to one full turn, not two or more
// as in a star.
bool Convex(const ModelDescription& m, const ModelFace& f, ModelPoint front) {
    const size_t n = f.loop.size();
    double turned = 0;
    for (size_t i = 0; i < n; ++i) {
        const ModelPoint& a = m.vertices[f.loop[i].vertex];
        const ModelPoint& b = m.vertices[f.loop[(i + 1) % n].vertex];
        const ModelPoint& c = m.vertices[f.loop[(i + 2) % n].vertex];
        ModelPoint in = Sub(b, a), out = Sub(c, b);
        double li = Length(in), lo = Length(out);
        // Repeated points give an edge without direction, and the divisions below need both
        // lengths above zero.
        if (li <= 0 || lo <= 0) return false;
        // A clockwise loop seen from the front turns against the front normal.
        double side = -Dot(Cross(in, out), front) / (li * lo);
        if (side < -1e-9) return false;
        // Adds the signed turning angle at this corner. A square gives four quarter turns, 2 pi in
        // all; a five-pointed star turns the same way at each corner but adds up to 4 pi, so only
        // the total tells them apart.
        turned += std::atan2(side, Dot(in, out) / (li * lo));
    }
    return std::fabs(turned - 2 * 3.14159265358979323846) < 1e-6;
}

// Normals are shared between faces that face the same way; the plane
// constant puts the eye in front when normal . eye + d >= 0.
bool BuildNormals(const ModelDescription& m, Tables* t, std::string* error) {
    // Keyed by the rounded 16.16 components, so normals that differ by less than the stored
    // precision can share one entry.
    std::map<std::tuple<int32_t, int32_t, int32_t>, int32_t> normals;
    for (size_t fi = 0; fi < m.faces.size(); ++fi) {
        const ModelFace& f = m.faces[fi];
        ModelPoint n = FaceFrontNormal(m, f);
        // FaceFrontNormal gives either a unit vector or zero, so 0.5 separates the two without
        // depending on rounding.
        if (Length(n) < 0.5) return *error = "degenerate face " + std::to_string(fi), false;
        auto key = std::make_tuple(Fixed(n.x), Fixed(n.y), Fixed(n.z));
        auto found = normals.find(key);
        int32_t index;
        if (found == normals.end()) {
            index = static_cast<int32_t>(t->normalX.size());
            normals.emplace(key, index);
            t->normalX.push_back(std::get<0>(key));
            t->normalY.push_back(std::get<1>(key));
            t->normalZ.push_back(std::get<2>(key));
        } else {
            index = found->second;
        }
        t->faceNormal.push_back(index);
        const ModelPoint& p = m.vertices[f.loop[0].vertex];
        // The product of two 16.16 values has 32 fraction bits and needs 64-bit arithmetic; adding
        // 0x8000 before the shift rounds it back to 16.16. For normal (0, 1, 0) and a corner at y
        // = 2 the constant is -131072, that is -2, so an eye at y = 3 yields 1 and is in front.
        // The rounded normal is used so that the constant matches what is stored.
        int64_t dot = int64_t(std::get<0>(key)) * Fixed(p.x) + int64_t(std::get<1>(key)) * Fixed(p.y) +
                      int64_t(std::get<2>(key)) * Fixed(p.z);
        t->facePlane.push_back(static_cast<int32_t>(-((dot + 0x8000) >> 16)));
        for (const ModelCorner& c : f.loop) {
            ModelPoint q = m.vertices[c.vertex];
            double off = n.x * (q.x - p.x) + n.y * (q.y - p.y) + n.z * (q.z - p.z);
            // The plane goes through the first corner; the others may lie up to 0.05 model units
            // off it along the normal.
            if (std::fabs(off) > 0.05) return *error = "face " + std::to_string(fi) + " is not flat", false;
        }
        if (!Convex(m, f, n)) return *error = "face " + std::to_string(fi) + " is not convex", false;
    }
    return true;
}

void PutSphereAndParts(const ModelDescription& m, Bytes* out) {
    Box box;
    for (const ModelPoint& p : m.vertices) box.Add(p);
    // The sphere is centred on the bounding box and reaches the farthest vertex, which encloses
    // the model but need not be the smallest such sphere.
    ModelPoint centre = m.vertices.empty() ? ModelPoint{0, 0, 0} : box.Centre();
    double radius = 0;
    for (const ModelPoint& p : m.vertices) radius = std::max(radius, Length(Sub(p, centre)));
    SetLe32(out, TPL_AT_SPHERE, static_cast<uint32_t>(Fixed(centre.x)));
    SetLe32(out, TPL_AT_SPHERE + 4, static_cast<uint32_t>(Fixed(centre.y)));
    SetLe32(out, TPL_AT_SPHERE + 8, static_cast<uint32_t>(Fixed(centre.z)));
    SetLe32(out, TPL_AT_SPHERE_RADIUS, static_cast<uint32_t>(FixedUp(radius)));
    // With fewer than two parts the part fields keep the zeros of the header and no part tables
    // are appended.
    if (m.parts.size() < 2) return;

    std::vector<int32_t> centres, entries, lists;
    // One radius serves all parts, so it grows to the largest distance found in any of them, each
    // measured from its own part's centre.
    double partRadius = 0;
    for (const std::vector<int32_t>& faces : m.parts) {
        Box partBox;
        // Face numbers in a part index m.faces directly and must be valid here.
        for (int32_t f : faces)
            for (const ModelCorner& c : m.faces[f].loop) partBox.Add(m.vertices[c.vertex]);
        ModelPoint pc = partBox.Centre();
        for (int32_t f : faces)
            for (const ModelCorner& c : m.faces[f].loop)
                partRadius = std::max(partRadius, Length(Sub(m.vertices[c.vertex], pc)));
        centres.insert(centres.end(), {Fixed(pc.x), Fixed(pc.y), Fixed(pc.z)});
        // Entries are word positions within the lists table, not byte offsets. Parts of three and
        // two faces get entries 0 and 4, because each list begins with its count.
        entries.push_back(static_cast<int32_t>(lists.size()));
        lists.push_back(static_cast<int32_t>(faces.size()));
        lists.insert(lists.end(), faces.begin(), faces.end());
    }
    SetLe32(out, TPL_AT_PART_RADIUS, static_cast<uint32_t>(FixedUp(partRadius)));
    SetLe32(out, TPL_AT_PART_COUNT, static_cast<uint32_t>(m.parts.size()));
    PutTable(out, TPL_AT_PART_CENTRES, centres);
    PutTable(out, TPL_AT_PART_ENTRY, entries);
    PutTable(out, TPL_AT_PART_LISTS, lists);
}
}  // namespace

ModelPoint FaceFrontNormal(const ModelDescription& model, const ModelFace& face) {
    // Newell's sum follows the loop's turning sense; a loop that is clockwise
    // seen from the front turns against the front normal, hence the sign.
    ModelPoint n{0, 0, 0};
    // Summing over all edges copes with straight corners, where a cross product of two edges would
    // vanish. The loop (0,0,0), (0,1,0), (1,1,0) gives (0, 0, 1): twice its area, pointing to the
    // side from which it looks clockwise.
    for (size_t i = 0; i < face.loop.size(); ++i) {
        const ModelPoint& a = model.vertices[face.loop[i].vertex];
        const ModelPoint& b = model.vertices[face.loop[(i + 1) % face.loop.size()].vertex];
        n.x -= (a.y - b.y) * (a.z + b.z);
        n.y -= (a.z - b.z) * (a.x + b.x);
        n.z -= (a.x - b.x) * (a.y + b.y);
    }
    double length = Length(n);
    if (length <= 0) return {0, 0, 0};
    return {n.x / length, n.y / length, n.z / length};
}

// Returns the finished image, or empty bytes with the reason in *error; error may be null.
// CheckModel has to pass before the tables are built.
Bytes BuildTpl(const ModelDescription& model, std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    if (!CheckModel(model, error)) return {};
    Tables t;
    for (const ModelPoint& p : model.vertices) t.vertices.insert(t.vertices.end(), {Fixed(p.x), Fixed(p.y), Fixed(p.z)});
    BuildCorners(model, &t);
    if (!BuildNormals(model, &t, error)) return {};

    // The header is reserved as zeros first, so the tables land behind it and fields not set later
    // read as zero.
    Bytes out(TPL_HEADER_BYTES, 0);
    SetLe32(&out, 0, TPL_VERSION);
    SetLe32(&out, TPL_AT_CAMERA_FACING, model.cameraFacing ? 1 : 0);
    SetLe32(&out, TPL_AT_MATERIAL_COUNT, static_cast<uint32_t>(model.materials.size()));
    SetLe32(&out, TPL_AT_MATERIALS, static_cast<uint32_t>(out.size()));
    for (const std::string& name : model.materials) {
        size_t at = out.size();
        out.resize(at + TPL_MATERIAL_RECORD_BYTES, 0);
        // The address is taken after the resize, which may move the buffer.
        memcpy(out.data() + at, name.data(), name.size());
    }
    SetLe32(&out, TPL_AT_VERTEX_COUNT, static_cast<uint32_t>(model.vertices.size()));
    SetLe32(&out, TPL_AT_EDGE_COUNT, static_cast<uint32_t>(t.edgeFirst.size()));
    SetLe32(&out, TPL_AT_CORNER_COUNT, static_cast<uint32_t>(t.cornerEdge.size()));
    SetLe32(&out, TPL_AT_FACE_COUNT, static_cast<uint32_t>(model.faces.size()));
    SetLe32(&out, TPL_AT_NORMAL_COUNT, static_cast<uint32_t>(t.normalX.size()));
    const std::pair<uint32_t, const std::vector<int32_t>*> tables[] = {
        {TPL_AT_VERTICES, &t.vertices},         {TPL_AT_EDGE_FIRST, &t.edgeFirst},
        {TPL_AT_EDGE_SECOND, &t.edgeSecond},    {TPL_AT_CORNER_EDGE, &t.cornerEdge},
        {TPL_AT_CORNER_REVERSED, &t.cornerReversed}, {TPL_AT_CORNER_U1, &t.u1},
        {TPL_AT_CORNER_V1, &t.v1},              {TPL_AT_CORNER_U2, &t.u2},
        {TPL_AT_CORNER_V2, &t.v2},              {TPL_AT_FACE_FIRST, &t.faceFirst},
        {TPL_AT_FACE_CORNERS, &t.faceCorners},  {TPL_AT_FACE_NORMAL, &t.faceNormal},
        {TPL_AT_FACE_PLANE, &t.facePlane},      {TPL_AT_FACE_MATERIAL, &t.faceMaterial},
        {TPL_AT_NORMAL_X, &t.normalX},          {TPL_AT_NORMAL_Y, &t.normalY},
        {TPL_AT_NORMAL_Z, &t.normalZ},
    };
    // The order of the list above is the order of the tables in the file; readers find them
    // through the header offsets.
    for (const auto& [field, words] : tables) PutTable(&out, field, *words);
    memcpy(out.data() + TPL_AT_OCTREE_NAME, model.octreeName.data(), model.octreeName.size());
    PutSphereAndParts(model, &out);

    if (const char* why = TPL_check_image(out.data(), static_cast<uint32_t>(out.size()))) {
        *error = why;
        return {};
    }
    return out;
}

namespace {
// State shared by the recursion: faceBoxes is indexed by face number, out receives nodes and
// leaves in one stream, and the two counters end up in the header.
struct OctreeBuilder {
    const ModelDescription& model;
    std::vector<Box> faceBoxes;
    Bytes out;
    uint32_t nodes = 0;
    uint32_t leaves = 0;

    // Tests the face's bounding box against a cube, borders included. A face lying on the border
    // between two cells therefore goes into both, and a flat box of zero thickness is still
    // caught.
    static bool Overlaps(const Box& b, ModelPoint lo, double side) {
        return b.lo.x <= lo.x + side && b.hi.x >= lo.x && b.lo.y <= lo.y + side && b.hi.y >= lo.y &&
               b.lo.z <= lo.z + side && b.hi.z >= lo.z;
    }

    uint32_t Leaf(const std::vector<int32_t>& faces) {
        uint32_t at = static_cast<uint32_t>(out.size());
        PutLe32(&out, static_cast<uint32_t>(faces.size()));
        for (int32_t f : faces) PutLe32(&out, static_cast<uint32_t>(f));
        leaves += 1;
        return at;
    }

    // Writes one node and everything below it, returning the node's byte offset. Its space is
    // reserved before the children are appended, and it is reached by offset afterwards, since
    // growing out may move the bytes.
    uint32_t Node(ModelPoint lo, double side, const std::vector<int32_t>& faces, int depth) {
        uint32_t at = static_cast<uint32_t>(out.size());
        out.resize(at + OCTREE_NODE_BYTES, 0);
        nodes += 1;
        double half = side / 2;
        for (int i = 0; i < 8; ++i) {
            // Bit 2 of the child number picks the upper half in x, bit 1 in y and bit 0 in z;
            // child 5 is upper x, lower y, upper z.
            ModelPoint cell{lo.x + ((i >> 2) & 1) * half, lo.y + ((i >> 1) & 1) * half, lo.z + (i & 1) * half};
            std::vector<int32_t> inside;
            for (int32_t f : faces)
                if (Overlaps(faceBoxes[f], cell, half)) inside.push_back(f);
            // An empty cell keeps kind 0 and offset 0 from the zeroed node.
            if (inside.empty()) continue;
            // Splitting stops at the last level or when a single face is left, as further cells
            // could not separate anything.
            bool interior = depth > 1 && inside.size() > 1;
            uint32_t child = interior ? Node(cell, half, inside, depth - 1) : Leaf(inside);
            out[at + i] = interior ? OCTREE_INTERIOR : 0x55;
            // The eight kind bytes come first, then eight 32-bit child offsets.
            SetLe32(&out, at + 8 + 4 * i, child);
        }
        return at;
    }
};
}  // namespace

// Builds the octree image for the model's faces, or returns empty bytes with a reason. Corner
// vertices are used as indices unchecked, so they must be in range already.
Bytes BuildOctree(const ModelDescription& model, int depth, std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    OctreeBuilder b{model, {}, Bytes(OCTREE_HEADER_BYTES, 0)};
    Box all;
    std::vector<int32_t> faces;
    for (size_t f = 0; f < model.faces.size(); ++f) {
        Box box;
        for (const ModelCorner& c : model.faces[f].loop) box.Add(model.vertices[c.vertex]);
        b.faceBoxes.push_back(box);
        all.Add(box.lo);
        all.Add(box.hi);
        faces.push_back(static_cast<int32_t>(f));
    }
    if (faces.empty()) return *error = "no faces", Bytes{};
    // The root is a cube as wide as the longest extent, anchored at the lowest corner, so one side
    // length describes a cell. The minimum of 1 keeps the side above zero when all points
    // coincide.
    double side = std::max({all.hi.x - all.lo.x, all.hi.y - all.lo.y, all.hi.z - all.lo.z, 1.0});
    // Each level halves the side: a root of 64 with depth 3 has cells of 8 at its deepest leaves.
    uint32_t root = b.Node(all.lo, side, faces, std::max(depth, 1));
    SetLe32(&b.out, 0, b.nodes);
    SetLe32(&b.out, 4, b.leaves);
    SetLe32(&b.out, 8, static_cast<uint32_t>(Fixed(all.lo.x)));
    SetLe32(&b.out, 12, static_cast<uint32_t>(Fixed(all.lo.y)));
    SetLe32(&b.out, 16, static_cast<uint32_t>(Fixed(all.lo.z)));
    SetLe32(&b.out, 20, static_cast<uint32_t>(Fixed(side)));
    SetLe32(&b.out, 24, static_cast<uint32_t>(depth));
    SetLe32(&b.out, OCTREE_AT_ROOT, root);
    if (!OctreeCheck(b.out.data(), static_cast<uint32_t>(b.out.size()))) {
        *error = "octree fails the loader's walk";
        return {};
    }
    return b.out;
}
