// Templates from the generator's writer through TPL_load: relocation,
// the cache by name, refusal of corrupt files without reading outside them,
// octree files, materials on the failure paths and camera-facing tables.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>

#include "engine/byte_read.h"
#include "engine/fileload.h"
#include "engine/material.h"
#include "engine/octree.h"
#include "tests/tools/tpl_fixture.h"

namespace {
// The offset is in bytes from the start of the file image, and no bounds are checked. A change
// that also shortens the file has to read its offsets first.
uint32_t Word(const Bytes& b, uint32_t at) { return ReadLe32(b.data() + at); }
void SetWord(Bytes* b, uint32_t at, uint32_t v) { SetLe32(b, at, v); }
// Element i of the word table whose offset sits in the header at field.
void SetElement(Bytes* b, uint32_t field, uint32_t i, uint32_t v) { SetLe32(b, Word(*b, field) + 4 * i, v); }

using TplLoad = TplWorld;

TEST_F(TplLoad, OneQuadLoadsWithItsPointersInsideTheBlock) {
    std::string file = WriteModel("quad.tpl", OneQuad());
    // The size is taken from the file because the loaded block does not say where it ends, and it
    // gives the upper bound for the relocated tables.
    uint32_t size = static_cast<uint32_t>(FILE_size(file.c_str()));
    TPL* tpl = TPL_load(pspace_, file.c_str());
    ASSERT_NE(tpl, nullptr) << pspace_->errorText;
    const uint8_t* base = reinterpret_cast<const uint8_t*>(tpl);
    for (uint32_t field : TplOffsetFields) {
        // Relocation writes addresses over the header's 32-bit offsets in place, so the block must
        // lie where an address fits in 32 bits. The end itself is allowed, since an empty table
        // may point there.
        uintptr_t p = ReadLe32(base + field);
        EXPECT_GE(p, reinterpret_cast<uintptr_t>(base)) << field;
        EXPECT_LE(p, reinterpret_cast<uintptr_t>(base) + size) << field;
    }
    // A freshly loaded template belongs to nobody yet. Shapes and other holders add their own
    // references.
    EXPECT_EQ(tpl->references, 0);
    EXPECT_EQ(tpl->owner, pspace_);
    EXPECT_STREQ(tpl->name, "quad.tpl");
    EXPECT_EQ(tpl->vertexCount, 4);
    EXPECT_EQ(tpl->edgeCount, 4);
    EXPECT_EQ(tpl->cornerCount, 4);
    EXPECT_EQ(tpl->faceCount, 1);
    EXPECT_EQ(tpl->normalCount, 1);
    EXPECT_EQ(tpl->vertices[2].x, 0x10000);
    EXPECT_EQ(tpl->vertices[2].y, -0x10000);
    // The loop is clockwise seen from +z, so the front normal is +z.
    EXPECT_EQ(tpl->normalZ[0], 0x10000);
    // The quad lies in the plane z = 0 through the origin, so its distance term is 0.
    EXPECT_EQ(tpl->facePlane[0], 0);
    EXPECT_EQ(tpl->cornerU1[1], 0x10000);   // corner 1 runs from (1, 1) with u = 1
    EXPECT_EQ(tpl->cornerV2[1], 0x10000);   // to (1, -1) with v = 1
    EXPECT_EQ(tpl->sphereRadius >= 92681, true);  // sqrt 2 in 16.16, rounded up
    EXPECT_EQ(tpl->octree, nullptr);
    ASSERT_NE(tpl->materials[0].material, nullptr);
    EXPECT_EQ(tpl->materials[0].material->kind, MATERIAL_KIND_COLOUR);
    EXPECT_EQ(pspace_->templates->value, tpl);
    // With no reference taken there is nothing to release, so the template is destroyed directly.
    TPL_destroy(tpl);
    ExpectNothingLeft();
}

TEST_F(TplLoad, TheSameNameInAnotherCaseGivesTheSameTemplate) {
    std::string file = WriteModel("quad.tpl", OneQuad());
    TPL* first = TPL_load(pspace_, file.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TPL_load(pspace_, "QUAD.Tpl"), first);  // the cache answers, no file is read
    EXPECT_EQ(first->references, 0);                  // and adds no reference
    EXPECT_EQ(TPL_compare_name(first, "Quad.TPL"), 1);
    // A name that is only the beginning of the other must not match, or the cache would hand out
    // the wrong template.
    EXPECT_EQ(TPL_compare_name(first, "quad.tp"), 0);
    // Loading left the count at 0, so one reference is added by hand. Releasing it is the last
    // release, hence the answer 1.
    first->references = 1;
    EXPECT_EQ(TPL_release(first), 1);
    ExpectNothingLeft();
}

TEST_F(TplLoad, MissingFileIsReported) {
    EXPECT_EQ(TPL_load(pspace_, "absent.tpl"), nullptr);
    // The message quotes the name as the caller gave it, without changing its case.
    EXPECT_STREQ(pspace_->errorText, "TPL_load(): File 'absent.tpl' not found.");
    ExpectNothingLeft();
}

// One way to spoil a sound file. The change works in place on a copy and may shorten it. The text
// should be narrow enough to belong to the intended check, otherwise a file refused for some other
// reason would pass.
struct Corruption {
    const char* what;
    std::function<void(Bytes*)> change;
    const char* text;  // a piece of the error text
};

// Every mutation of a sound parted box is refused before any relocation;
// AddressSanitizer watches that nothing outside the file is read.
TEST_F(TplLoad, CorruptFilesAreRefusedAndLeaveNothingBehind) {
    std::string error;
    const Bytes good = BuildTpl(PartedBox(), &error);
    ASSERT_FALSE(good.empty()) << error;
    // The length is kept for the rows that place a table relative to the end of the file, since
    // those lambdas capture it by value.
    const uint32_t size = static_cast<uint32_t>(good.size());
    // Each row should break one rule only, because the first check to fail writes the message.
    // Many use the smallest bad value: normal 6 when the last is 5, or edge number equal to the
    // edge count. The wrapping rows catch bounds tested by plain addition: six face planes take 24
    // bytes, and 0xFFFFFFF0 + 24 is 8 in 32 bits, which would look like an offset inside the file.
    const std::vector<Corruption> table = {
        {"bad version", [](Bytes* b) { SetWord(b, 0, 0x41392E30); }, "Invalid version, rebuild .TPL file"},
        {"two bytes", [](Bytes* b) { b->resize(2); }, "Invalid version"},
        {"shorter than the header", [](Bytes* b) { b->resize(300); }, "shorter than its header"},
        {"cut in the last part list", [](Bytes* b) { b->resize(b->size() - 8); }, "part face list out of range"},
        {"cut in the normals", [](Bytes* b) { b->resize(Word(*b, TPL_AT_NORMAL_X) + 4); }, "past the end"},
        {"no materials", [](Bytes* b) {
             // Clearing the material count alone would trip an earlier check. The parts must go
             // along with the faces, since their lists name faces and each would be out of range
             // once the face count is 0.
             SetWord(b, TPL_AT_MATERIAL_COUNT, 0);
             SetWord(b, TPL_AT_FACE_COUNT, 0);  // else the faces' materials are out of range first
             SetWord(b, TPL_AT_PART_COUNT, 0);
         }, "TPL_load_materials(): No materials assigned to 'bad.tpl'"},
        {"materials but faces beyond them", [](Bytes* b) { SetWord(b, TPL_AT_MATERIAL_COUNT, 1); },
         "face material out of range"},
        {"vertices past the end", [size](Bytes* b) { SetWord(b, TPL_AT_VERTICES, size - 12); }, "table past the end"},
        {"misaligned table", [](Bytes* b) { SetWord(b, TPL_AT_NORMAL_X, Word(*b, TPL_AT_NORMAL_X) + 2); },
         "table past the end"},
        {"unread table past the end", [size](Bytes* b) { SetWord(b, TPL_AT_TABLE228, size + 4); },
         "offset past the end"},
        {"offset wraps", [](Bytes* b) { SetWord(b, TPL_AT_FACE_PLANE, 0xFFFFFFF0u); }, "offset past the end"},
        {"huge vertex count", [](Bytes* b) { SetWord(b, TPL_AT_VERTEX_COUNT, 0x7FFFFFFF); }, "bad vertex count"},
        {"negative face count", [](Bytes* b) { SetWord(b, TPL_AT_FACE_COUNT, 0xFFFFFFFFu); }, "bad face count"},
        {"corner count beyond the tables", [](Bytes* b) { SetWord(b, TPL_AT_CORNER_COUNT, 20000); },
         "table past the end"},
        {"edge vertex out of range",
         [](Bytes* b) { SetElement(b, TPL_AT_EDGE_SECOND, 3, Word(*b, TPL_AT_VERTEX_COUNT)); },
         "edge vertex out of range"},
        {"corner edge out of range",
         [](Bytes* b) { SetElement(b, TPL_AT_CORNER_EDGE, 5, Word(*b, TPL_AT_EDGE_COUNT)); },
         "corner edge out of range"},
        {"negative corner edge", [](Bytes* b) { SetElement(b, TPL_AT_CORNER_EDGE, 0, 0xFFFFFFFFu); },
         "corner edge out of range"},
        {"face runs past the corners",
         [](Bytes* b) { SetElement(b, TPL_AT_FACE_FIRST, 5, Word(*b, TPL_AT_CORNER_COUNT) - 2); },
         "face corners out of range"},
        {"face first corner wraps", [](Bytes* b) { SetElement(b, TPL_AT_FACE_FIRST, 1, 0xFFFFFFFEu); },
         "face corners out of range"},
        {"too many corners in a face", [](Bytes* b) { SetElement(b, TPL_AT_FACE_CORNERS, 0, 33); },
         "too many corners"},
        {"face normal out of range", [](Bytes* b) { SetElement(b, TPL_AT_FACE_NORMAL, 2, 6); },
         "face normal out of range"},
        {"face material out of range", [](Bytes* b) { SetElement(b, TPL_AT_FACE_MATERIAL, 4, 3); },
         "face material out of range"},
        {"unterminated name", [](Bytes* b) { memset(b->data() + 8, 'n', TPL_NAME_BYTES); }, "name not terminated"},
        {"unterminated octree name",
         [](Bytes* b) { memset(b->data() + TPL_AT_OCTREE_NAME, 'o', TPL_OCTREE_NAME_BYTES); },
         "octree name not terminated"},
        {"unterminated material name",
         [](Bytes* b) { memset(b->data() + Word(*b, TPL_AT_MATERIALS) + 100, 'm', TPL_MATERIAL_NAME_BYTES); },
         "material name not terminated"},
        {"camera-facing flag 2", [](Bytes* b) { SetWord(b, TPL_AT_CAMERA_FACING, 2); }, "camera-facing flag"},
        {"part entry out of range", [](Bytes* b) { SetElement(b, TPL_AT_PART_ENTRY, 1, 1000); },
         "part entry out of range"},
        {"part list runs past the end", [](Bytes* b) { SetElement(b, TPL_AT_PART_LISTS, 2, 1000); },
         "part face list out of range"},
        {"part face out of range", [](Bytes* b) { SetElement(b, TPL_AT_PART_LISTS, 1, 6); }, "part face out of range"},
        {"part centres past the end", [size](Bytes* b) { SetWord(b, TPL_AT_PART_CENTRES, size - 4); },
         "part table past the end"},
        // The loader rewrites the header and the material records after the
        // check: a table there would change under the walk.
        {"part entries inside the header", [](Bytes* b) { SetWord(b, TPL_AT_PART_ENTRY, TPL_AT_MATERIALS); },
         "part table past the end or inside the header"},
        {"part face lists inside the header", [](Bytes* b) { SetWord(b, TPL_AT_PART_LISTS, 8); },
         "part face lists inside the header"},
        {"vertices over the header", [](Bytes* b) { SetWord(b, TPL_AT_VERTICES, 16); },
         "table past the end or inside the header"},
        {"normals inside the material records",
         [](Bytes* b) { SetWord(b, TPL_AT_NORMAL_Z, Word(*b, TPL_AT_MATERIALS) + 40); },
         "table inside the material records"},
        {"part face lists inside the material records",
         [](Bytes* b) { SetWord(b, TPL_AT_PART_LISTS, Word(*b, TPL_AT_MATERIALS)); },
         "part table inside the material records"},
    };
    for (const Corruption& c : table) {
        // Each row starts from the sound bytes, so changes do not add up.
        Bytes bad = good;
        c.change(&bad);
        // The same file name serves every row. That works only because a refused template never
        // enters the cache, where the next load would find it by name.
        dir_.Write("bad.tpl", bad);
        // Clearing the text keeps a message left by the row before from satisfying the checks
        // below.
        pspace_->errorText[0] = '\0';
        EXPECT_EQ(TPL_load(pspace_, "bad.tpl"), nullptr) << c.what;
        EXPECT_NE(strstr(pspace_->errorText, c.text), nullptr) << c.what << ": " << pspace_->errorText;
        EXPECT_NE(strstr(pspace_->errorText, "bad.tpl"), nullptr) << c.what;
        // Checked inside the loop, so that a leaked block is reported with the row that caused it.
        ExpectNothingLeft();
    }
}

// A later material that cannot be loaded takes the earlier references and
// the octree back with it.
TEST_F(TplLoad, AFailedMaterialReleasesTheEarlierOnesAndTheOctree) {
    ModelDescription model = PartedBox();
    // The bad material is the last of the three, so the first two are already referenced when the
    // load fails.
    model.materials[2] = "missing.lbm";
    model.octreeName = "box.oct";
    std::string error;
    // The octree file has to be sound, or the template would have no octree to give back and the
    // test would prove less.
    dir_.Write("box.oct", BuildOctree(model, 2, &error));
    ASSERT_TRUE(error.empty()) << error;
    std::string file = WriteModel("box.tpl", model);
    EXPECT_EQ(TPL_load(pspace_, file.c_str()), nullptr);
    // The name appears in upper case because that is how materials open their files.
    EXPECT_NE(strstr(pspace_->errorText, "MISSING.LBM"), nullptr) << pspace_->errorText;
    ExpectNothingLeft();
}

TEST_F(TplLoad, MaterialsAreSharedAndReleasedWithTheTemplate) {
    ModelDescription model = PartedBox();
    model.materials[1] = "10 200 10.rgb";  // the first one's name in another case
    TPL* tpl = TPL_load(pspace_, WriteModel("box.tpl", model).c_str());
    ASSERT_NE(tpl, nullptr) << pspace_->errorText;
    MATERIAL* shared = tpl->materials[0].material;
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(tpl->materials[1].material, shared);
    // Each material record holds its own reference even when two records point to the same
    // MATERIAL. Destroying the template must therefore release it twice, or the material would
    // stay behind.
    EXPECT_EQ(shared->references, 2);
    EXPECT_NE(tpl->materials[2].material, shared);
    TPL_destroy(tpl);
    ExpectNothingLeft();
}

// Octree files: named ones are relocated in place, missing or unsound ones
// leave the template without an octree.
class OctreeFiles : public TplWorld {
protected:
    // Header, the root at 32 with only child 5 set (interior, at 72), and
    // that node with a leaf child 0 (at 112) holding an empty face list.
    static Bytes Child5Tree() {
        // A node takes 40 bytes: 8 kind bytes, one per child, then 8 offsets of 4 bytes. The root
        // covers 32 to 71, the second node 72 to 111, and the leaf the last 4 bytes, whose zero is
        // an empty list.
        Bytes b(116, 0);
        SetLe32(&b, OCTREE_AT_ROOT, 32);
        // The kind byte of child 5 is at 37 and its offset word at 32 + 8 + 20 = 60. The two must
        // be set together, as the kind decides how the offset is followed.
        b[32 + 5] = OCTREE_INTERIOR;
        SetLe32(&b, 32 + 8 + 4 * 5, 72);
        // A kind that is neither 0 nor OCTREE_INTERIOR, so the offset leads to leaf data and not
        // to another node.
        b[72 + 0] = 0x55;
        SetLe32(&b, 72 + 8, 112);
        return b;
    }
};

TEST_F(OctreeFiles, OnlyTheChildrenOfTheTreeAreRelocated) {
    dir_.Write("t.oct", Child5Tree());
    uint8_t* image = LoadOctree("t.oct");
    ASSERT_NE(image, nullptr);
    // The octree keeps its addresses in 32-bit words like the template, so the base is cut to 32
    // bits for comparing.
    uint32_t base = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(image));
    EXPECT_EQ(ReadLe32(image + OCTREE_AT_ROOT), base + 32);
    // 40 is where the root's offsets start, and 80 is the same place in the second node. Absent
    // children must stay 0: adding the base to them would turn an empty child into a pointer to
    // the header.
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(ReadLe32(image + 40 + 4 * i), i == 5 ? base + 72 : 0u) << i;
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(ReadLe32(image + 80 + 4 * i), i == 0 ? base + 112 : 0u) << i;
    EXPECT_EQ(ReadLe32(image + 112), 0u);  // leaf data is not touched
    FreeOctree(image);
}

TEST_F(OctreeFiles, UnsoundTreesAreRefused) {
    // Each change spoils the 116-byte tree from Child5Tree. A root at 100 would end at 140, and a
    // leaf at 116 begins just where the file ends.
    const std::vector<std::pair<const char*, std::function<void(Bytes*)>>> table = {
        {"shorter than its header", [](Bytes* b) { b->resize(28); }},
        {"root past the end", [](Bytes* b) { SetLe32(b, OCTREE_AT_ROOT, 100); }},
        {"root inside the header", [](Bytes* b) { SetLe32(b, OCTREE_AT_ROOT, 0); }},
        {"cycle back to the root", [](Bytes* b) {
             (*b)[72 + 1] = OCTREE_INTERIOR;
             SetLe32(b, 72 + 8 + 4, 32);
         }},
        {"node is its own child", [](Bytes* b) {
             (*b)[72 + 2] = OCTREE_INTERIOR;
             SetLe32(b, 72 + 8 + 8, 72);
         }},
        {"interior child past the end", [](Bytes* b) {
             (*b)[72 + 3] = OCTREE_INTERIOR;
             SetLe32(b, 72 + 8 + 12, 90);
         }},
        {"leaf past the end", [](Bytes* b) { SetLe32(b, 72 + 8, 116); }},
        // Overlapping nodes would have their shared words relocated twice.
        {"nodes overlap", [](Bytes* b) {
             (*b)[32 + 6] = OCTREE_INTERIOR;
             SetLe32(b, 32 + 8 + 4 * 6, 52);
         }},
        {"a node shared by two parents", [](Bytes* b) {
             (*b)[32 + 1] = OCTREE_INTERIOR;
             SetLe32(b, 32 + 8 + 4, 72);
         }},
    };
    for (const auto& [what, change] : table) {
        Bytes bad = Child5Tree();
        change(&bad);
        dir_.Write("bad.oct", bad);
        EXPECT_EQ(LoadOctree("bad.oct"), nullptr) << what;
        // LoadOctree sets no error text that is checked here. What counts is that the block read
        // from the file was given back.
        EXPECT_EQ(CountedBlocks, afterSetUp_) << what;
    }
    EXPECT_EQ(LoadOctree("absent.oct"), nullptr);
}

TEST_F(OctreeFiles, TemplatesCarryTheirOctreeOrNone) {
    ModelDescription model = PartedBox();
    std::string error;
    Bytes tree = BuildOctree(model, 3, &error);
    ASSERT_FALSE(tree.empty()) << error;
    dir_.Write("box.oct", tree);
    // This repeats the cycle back to the root, now reached through a template's octree name.
    Bytes cyclic = Child5Tree();
    cyclic[72 + 1] = OCTREE_INTERIOR;
    SetLe32(&cyclic, 72 + 8 + 4, 32);
    dir_.Write("loop.oct", cyclic);

    // The flag says whether the template should end up with an octree. An empty name, an absent
    // file and an unsound tree all give none.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", false}, {"box.oct", true}, {"absent.oct", false}, {"loop.oct", false}};
    for (const auto& [name, held] : cases) {
        model.octreeName = name;
        TPL* tpl = TPL_load(pspace_, WriteModel("box" + std::to_string(held) + name + ".tpl", model).c_str());
        // Unlike a missing material, a missing or unsound octree does not fail the load. Users of
        // the template have to expect a null octree.
        ASSERT_NE(tpl, nullptr) << name << ": " << pspace_->errorText;
        EXPECT_EQ(tpl->octree != nullptr, held) << name;
        if (held) {
            uint32_t base = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(tpl->octree));
            // The offset comes from the bytes as they were written, since the loaded copy already
            // holds an address in its place.
            EXPECT_EQ(ReadLe32(tpl->octree + OCTREE_AT_ROOT), base + Word(tree, OCTREE_AT_ROOT));
        }
        TPL_destroy(tpl);
    }
    ExpectNothingLeft();
}

// Camera-facing templates need a sprite table of at least one frame of 226
// views in their first material.
TEST_F(TplLoad, CameraFacingTemplatesNeedAWholeFrameOfSprites) {
    // One sprite short of a frame, exactly one frame, and two frames. The limit is inclusive, so
    // 226 must load.
    const std::vector<std::pair<uint32_t, bool>> cases = {{225, false}, {226, true}, {452, true}};
    for (const auto& [sprites, loads] : cases) {
        std::string table = "S" + std::to_string(sprites) + ".SHP";  // materials open upper-case names
        dir_.Write(table, SpriteTableOf(sprites));
        ModelDescription model = OneQuad(table);
        model.cameraFacing = true;
        TPL* tpl = TPL_load(pspace_, WriteModel("b" + std::to_string(sprites) + ".tpl", model).c_str());
        EXPECT_EQ(tpl != nullptr, loads) << sprites;
        if (!tpl) {
            // The sprite table itself is valid at 225 sprites. It is the template that is refused,
            // and the message must say so.
            EXPECT_NE(strstr(pspace_->errorText, "camera-facing"), nullptr) << pspace_->errorText;
            ExpectNothingLeft();
        }
        TPL_destroy(tpl);
    }
    // The quad's default material is a plain colour, which has no sprites, so the camera-facing
    // flag alone makes this model unloadable.
    ModelDescription colour = OneQuad();
    colour.cameraFacing = true;
    EXPECT_EQ(TPL_load(pspace_, WriteModel("c.tpl", colour).c_str()), nullptr);
    ExpectNothingLeft();
}
}  // namespace
