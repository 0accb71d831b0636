/*
 * Builds a field record from its text file and takes it apart again. One scan runs through the
 * whole file: two lines, seven words naming the parts, then the boundary and start points, so the
 * order of the reads is the file format. A reader that fails returns false, and LoadField passes
 * the partly filled record to FreeField, which relies on unreached parts still being null. Shapes
 * are placed in the global locales, and posts and obstacles in the world list, so these must exist
 * from loading until freeing.
 */
#include "match/field.h"

#include <cstdlib>
#include <cstring>

#include "engine/instance.h"
#include "engine/locale.h"
#include "engine/log.h"
#include "engine/matrix.h"
#include "engine/object.h"
#include "engine/tpl.h"
#include "match/field_read.h"
#include "match/game_path.h"
#include "match/text_scan.h"
#include "match/world.h"

// LoadField does not set this; FreeField clears it when the field being freed is the current one.
Field* CurrentField = nullptr;

namespace {
const int FIELD_WORDS = 7;
// The order is that of the words in the file, and the number of entries must equal FIELD_WORDS.
enum { WORD_HEIGHT, WORD_MODEL_A, WORD_MODEL_B, WORD_MODEL_C, WORD_MODEL_D, WORD_OBSTACLE, WORD_GOAL_POST };

bool IsNone(const char* word) { return SameWord(word, "none"); }

// A model shape in its locale, or null.
OBJECT* LoadModel(const char* templateName, LOCALE* locale) {
    TPL* tpl = LoadTemplateRef(templateName);
    OBJECT* shape = tpl ? ShapeConstruct(tpl) : nullptr;
    if (shape && locale) LOCALE_add_instance(locale, shape->instance);
    return shape;
}

// The instance is reached through the shape, so it has to leave the locale before the shape is
// destroyed. Nulling the caller's pointer makes a second call harmless.
void RemoveModel(LOCALE* locale, OBJECT** shape) {
    if (!*shape) return;
    if (locale) LOCALE_remove_instance(locale, (*shape)->instance);
    OBJECT_destroy(*shape);
    *shape = nullptr;
}

VECTOR Difference(const VECTOR& a, const VECTOR& b) {
    return {WrapSub(a.x, b.x), WrapSub(a.y, b.y), 0};
}

// Each vertex moved 707.5 along the bisector of its two edges; for a convex
// polygon listed clockwise that points outward.
void MakeOffsetBoundary(Field* field) {
    int32_t n = field->boundaryCount;
    const VECTOR* v = field->boundary;
    for (int32_t i = 0; i < n; ++i) {
        // Both vectors point from a neighbour to this vertex, so their sum points away from the
        // polygon. For a square's corner (1000, 1000) with neighbours (-1000, 1000) and (1000,
        // -1000) they become (1, 0) and (0, 1), the bisector is about (0.707, 0.707), and the
        // corner moves to about (1500, 1500).
        VECTOR a = Difference(v[i], v[i == 0 ? n - 1 : i - 1]);
        // For the last vertex this reads the closing copy at index n, which must already be in
        // place.
        VECTOR b = Difference(v[i], v[i + 1]);
        NormalizeVector(&a);
        NormalizeVector(&b);
        VECTOR c = {WrapAdd(a.x, b.x), WrapAdd(a.y, b.y), 0};
        NormalizeVector(&c);
        field->offsetBoundary[i].x = WrapAdd(v[i].x, FixedMul(FIELD_BOUNDARY_OFFSET, c.x));
        field->offsetBoundary[i].y = WrapAdd(v[i].y, FixedMul(FIELD_BOUNDARY_OFFSET, c.y));
    }
    field->offsetBoundary[n].x = field->offsetBoundary[0].x;
    field->offsetBoundary[n].y = field->offsetBoundary[0].y;
}

// Without withZ the point's z keeps its earlier value, which is the 0 from calloc for boundary
// vertices.
void ReadPoint(TextScan* scan, VECTOR* point, bool withZ) {
    TextReadFixed(scan, &point->x);
    TextReadFixed(scan, &point->y);
    if (withZ) TextReadFixed(scan, &point->z);
}

// Everything after the seven words; false when the field must be refused.
bool ReadBoundary(TextScan* scan, Field* field) {
    int64_t n = 0;
    TextReadInteger(scan, &n);
    // A polygon needs three vertices, and each takes at least two characters
    // of the file.
    if (n < 3 || n > (scan->size - scan->at) / 2) {
        LogMessage("Bad boundary in LoadField\n");
        return false;
    }
    // One place more than the vertices, for the closing copy of vertex 0.
    size_t points = static_cast<size_t>(n) + 1;
    field->boundary = static_cast<VECTOR*>(calloc(points, sizeof(VECTOR)));
    if (!field->boundary) return false;
    field->offsetBoundary = static_cast<VECTOR*>(calloc(points, sizeof(VECTOR)));
    // The first array is already attached to the field, so returning false is enough: FreeField
    // releases it.
    if (!field->offsetBoundary) {
        LogMessage("Memory error in LoadField\n");
        return false;
    }
    // With four vertices the loop stores the first one read in slot 3 and the last in slot 0.
    field->boundaryCount = static_cast<int32_t>(n);
    // Listed counter-clockwise in the file, kept clockwise.
    for (int32_t i = field->boundaryCount - 1; i >= 0; --i) ReadPoint(scan, &field->boundary[i], false);
    field->boundary[n] = field->boundary[0];
    for (VECTOR& start : field->startPoints) ReadPoint(scan, &start, true);
    // The radius starts at 0 from calloc and grows to the longest vertex distance.
    for (int32_t i = 0; i < field->boundaryCount; ++i) {
        int32_t length = VectorLength(&field->boundary[i]);
        if (length > field->radius) field->radius = length;
    }
    MakeOffsetBoundary(field);
    return true;
}

// Reads the field's parts; false when the field must be refused.
bool ReadField(TextScan* scan, Field* field) {
    TextReadLine(scan, field->firstLine, FIELD_LINE_BYTES - 1);
    TextReadLine(scan, field->secondLine, FIELD_LINE_BYTES - 1);
    char words[FIELD_WORDS][TPL_NAME_BYTES];
    // All seven words are taken before any is acted on, which leaves the scan at the vertex count
    // for ReadBoundary.
    for (auto& word : words) TextReadWord(scan, word, sizeof word);

    // A grid that is named must load: the physics cannot run on part of one.
    if (!IsNone(words[WORD_HEIGHT]) && !LoadHeightField(field, words[WORD_HEIGHT])) return false;
    if (!IsNone(words[WORD_MODEL_A])) {
        field->modelA = LoadModel(words[WORD_MODEL_A], BackgroundLocale);
        if (!field->modelA) return false;
    }
    if (!IsNone(words[WORD_MODEL_B])) {
        field->modelB = LoadModel(words[WORD_MODEL_B], FlatLocale);
        if (!field->modelB) return false;
        INSTANCE* instance = field->modelB->instance;
        MATRIX_rotate(&instance->local, 1, 1, ANGLE_180);
        INSTANCE_update(instance);
        MATRIX_translate(&instance->local, FIELD_MODEL_B_SHIFT_X, FIELD_MODEL_B_SHIFT_Y, 0);
        INSTANCE_update(instance);
    }
    // Model C and the goal posts are optional even when named: their results are ignored. A named
    // model A, B or D that cannot be made refuses the field, while obstacles do so only for an
    // unacceptable count.
    if (!IsNone(words[WORD_MODEL_C])) LoadFieldModel(field, words[WORD_MODEL_C]);
    if (!IsNone(words[WORD_MODEL_D])) {
        field->modelD = LoadModel(words[WORD_MODEL_D], WorldLocale);
        if (!field->modelD) return false;
    }
    if (!IsNone(words[WORD_OBSTACLE]) && ReadObstacleFile(field, words[WORD_OBSTACLE]) == OBSTACLES_REFUSED) {
        return false;
    }
    if (!IsNone(words[WORD_GOAL_POST])) LoadGoalPosts(field, words[WORD_GOAL_POST]);
    return ReadBoundary(scan, field);
}
}  // namespace

Field* LoadField(const char* name) {
    char* path = name ? JoinGamePath(".\\Fields\\", name) : nullptr;
    // The record must start zeroed, since FreeField may be called after any step of the reading
    // and frees whatever is not null. A null name, a failed path and a failed allocation all end
    // in the same branch.
    Field* field = path ? static_cast<Field*>(calloc(1, sizeof(Field))) : nullptr;
    if (!field) {
        LogMessage("Memory error in LoadField\n");
        free(path);
        return nullptr;
    }
    FileBytes file;
    if (!ReadGameFile(path, true, &file)) {
        LogMessage("Failed to open file %s in LoadField\n", path);
        free(path);
        // No parts exist yet, so a plain free is enough here.
        free(field);
        return nullptr;
    }
    free(path);
    TextScan scan;
    TextScanStart(&scan, file.bytes, file.size);
    bool ok = ReadField(&scan, field);
    FreeFileBytes(&file);
    if (!ok) {
        FreeField(field);
        return nullptr;
    }
    return field;
}

// Accepts null and partly loaded fields. The parts go first because their pointers are held in the
// record and its arrays.
void FreeField(Field* field) {
    if (!field) return;
    if (CurrentField == field) CurrentField = nullptr;
    RemoveModel(BackgroundLocale, &field->modelA);
    RemoveModel(FlatLocale, &field->modelB);
    RemoveModel(WorldLocale, &field->modelD);
    FreeObstacles(field);
    FreeGoalPosts(field);
    FreeFieldModel(field);
    FreeHeightField(field);
    free(field->offsetBoundary);
    free(field->boundary);
    free(field);
}
