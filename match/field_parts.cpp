// The files a field names: the binary height grid, the goal posts with the
// two goal shapes, the obstacles, and model C.
#include <cstdlib>
#include <cstring>

#include "engine/instance.h"
#include "engine/locale.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/tpl.h"
#include "match/field.h"
#include "match/field_read.h"
#include "match/game_object.h"
#include "match/game_path.h"
#include "match/text_scan.h"
#include "match/world.h"

namespace {
// Within the header the loader reads the sizes at bytes 0 and 4 and the origins at 8 and 24; the
// heights start directly after it.
const uint32_t HEIGHT_HEADER_BYTES = 40;
const int32_t HEIGHT_GRID_MAX = 32767;  // sizes are kept as i16

// Copying the bytes avoids an unaligned read. They are taken in the machine's own order, so this
// gives little-endian values only on a little-endian machine.
int32_t ReadLe32(const char* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return static_cast<int32_t>(v);
}

double ReadDouble(const char* p) {
    double v;
    memcpy(&v, p, 8);
    return v;
}

// The messages of one loader, which differ only by its name.
struct PartMessages {
    // This text is itself used as the format and needs exactly one %s, for the path. The others
    // are printed through "%s" and take no arguments.
    const char* open;
    const char* create;
    const char* load;
    const char* shape;
    const char* memory;
};

const PartMessages PostMessages = {
    "Unable to open file %s in LoadGoalPosts\n", "Unable to CreateObject in LoadGoalPosts",
    "Unable to load template in LoadGoalPosts\n", "Unable to create shape in LoadGoalPosts\n",
    "Unable to allocate memory in LoadGoalPosts\n"};
const PartMessages ObstacleMessages = {
    "Unable to open file %s in LoadObstacles\n", "Unable to CreateObject in LoadObstacles",
    "Unable to load template in LoadObstacles\n", "Unable to create shape in LoadObstacles\n",
    "Unable to allocate memory in LoadObstacles\n"};

// A shape made on the named template, or null with the loader's message.
OBJECT* MakeShape(const char* templateName, const PartMessages& messages) {
    TPL* tpl = LoadTemplateRef(templateName);
    if (!tpl) {
        LogMessage("%s", messages.load);
        return nullptr;
    }
    OBJECT* shape = ShapeConstruct(tpl);
    if (!shape) LogMessage("%s", messages.shape);
    return shape;
}

// For an object that has not joined the world list. The state may still be null, which free
// accepts.
void DiscardObject(GameObject* object) {
    free(object->state);
    object->state = nullptr;
    DestroyObject(object);
}

// One post or obstacle: position, template word, four size values. The
// object is complete (placed, in the world locale and at the head of the
// world list) or null, with nothing of it left behind.
GameObject* ReadPostObject(TextScan* scan, VECTOR* position, const PartMessages& messages) {
    VECTOR at = {0, 0, 0};
    TextReadFixed(scan, &at.x);
    TextReadFixed(scan, &at.y);
    TextReadFixed(scan, &at.z);
    // The position is handed back before anything can fail, so it is set even when the result is
    // null.
    if (position) *position = at;
    GameObject* object = CreateObject(nullptr);
    if (!object) {
        LogMessage("%s", messages.create);
        return nullptr;
    }
    char templateName[TPL_NAME_BYTES];
    TextReadWord(scan, templateName, sizeof templateName);
    object->shape = MakeShape(templateName, messages);
    // From here on a failure leaves the scan in the middle of a record, which is why the loaders
    // stop at the first null instead of trying the next object.
    if (!object->shape) {
        DiscardObject(object);
        return nullptr;
    }
    PostSize* size = static_cast<PostSize*>(calloc(1, sizeof(PostSize)));
    if (!size) {
        LogMessage("%s", messages.memory);
        DiscardObject(object);
        return nullptr;
    }
    for (int32_t& value : size->values) TextReadFixed(scan, &value);
    const TPL* tpl = object->shape->tpl;
    // The material is borrowed from the template; freeing the size record does not touch it.
    size->material = tpl->materialCount > 0 ? tpl->materials[0].material : nullptr;
    object->state = size;
    object->kind = KIND_POST;
    MATRIX_set_translation_v(&object->transform, &at);
    // This is the last step that can fail the object. The shape joins the locale only afterwards,
    // so DiscardObject never has to take it out again.
    if (ListAddHead(WorldObjectList, object) != 0) {
        DiscardObject(object);
        return nullptr;
    }
    LOCALE_add_instance(WorldLocale, object->shape->instance);
    return object;
}

// Posts and obstacles carry their size record, which the objects' null
// handler does not free; then they leave the world list and locale.
void PurgePostObjects(GameObject** objects, int32_t count) {
    bool any = false;
    for (int32_t i = 0; i < count; ++i) {
        if (!objects[i]) continue;
        free(objects[i]->state);
        objects[i]->state = nullptr;
        // The assignment replaces any other flags. The objects are only marked here, and one sweep
        // of the world list below removes them together.
        objects[i]->flags = OBJECT_PURGE;
        // The caller's slot is cleared so that it does not keep pointing at an object the sweep
        // removes.
        objects[i] = nullptr;
        any = true;
    }
    // With no objects in the slots the world list is not touched, so freeing a field without posts
    // does not need one.
    if (any) RemoveFlaggedObjects(WorldObjectList, OBJECT_PURGE, WorldLocale);
}

void RemoveShape(LOCALE* locale, OBJECT** shape) {
    if (!*shape) return;
    if (locale) LOCALE_remove_instance(locale, (*shape)->instance);
    OBJECT_destroy(*shape);
    *shape = nullptr;
}
}  // namespace

// Nothing in the field changes until the sizes have passed and the memory is there, so a failure
// leaves an earlier grid in place.
int32_t LoadHeightField(Field* field, const char* name) {
    char* path = JoinGamePath(".\\Fields\\Height\\", name);
    if (!path) return 0;
    FileBytes file;
    if (!ReadGameFile(path, false, &file)) {
        LogMessage("Failed file open of %s in LoadHeightField\n", path);
        free(path);
        return 0;
    }
    // A file shorter than the header gets size 0 and fails the minimum below. That test comes
    // first, so the subtraction of the header from the file size cannot wrap.
    int32_t width = file.size >= HEIGHT_HEADER_BYTES ? ReadLe32(file.bytes) : 0;
    int32_t depth = file.size >= HEIGHT_HEADER_BYTES ? ReadLe32(file.bytes + 4) : 0;
    // The sizes that are checked are the ones the grid is read and kept with.
    bool fits = width >= FIELD_GRID_MIN && width <= HEIGHT_GRID_MAX && depth >= FIELD_GRID_MIN &&
                depth <= HEIGHT_GRID_MAX &&
                static_cast<uint64_t>(width) * static_cast<uint64_t>(depth) * 8u <= file.size - HEIGHT_HEADER_BYTES;
    // Stays null for refused sizes as well as for a failed allocation, so one branch handles both.
    // The smallest grid, 3 by 3, needs 72 bytes after the header, a file of 112.
    int32_t* heights = nullptr;
    // The check against the file size used 64 bits and 8 bytes per point, so this product at 4
    // bytes per point cannot overflow.
    if (fits) heights = static_cast<int32_t*>(malloc(static_cast<size_t>(width) * static_cast<size_t>(depth) * 4u));
    if (!heights) {
        LogMessage("Bad height grid %s in LoadHeightField\n", path);
        FreeFileBytes(&file);
        free(path);
        return 0;
    }
    free(path);
    // Negated so that subtracting it places the grid: a file origin of -3200.0 is kept as 3200.0,
    // and point 100 then lies at 100 x 32.0 - 3200.0 = 0.
    field->gridOriginX = FixedFromDecimal(-ReadDouble(file.bytes + 8));
    field->gridOriginY = FixedFromDecimal(-ReadDouble(file.bytes + 24));
    const char* value = file.bytes + HEIGHT_HEADER_BYTES;
    // The file runs through y within each x, while memory runs through x within each y. In a 3 by
    // 3 grid the second value (x 0, y 1) goes to index 3 and the fourth (x 1, y 0) to index 1.
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < depth; ++y, value += 8) {
            heights[y * width + x] = FixedFromDecimal(-ReadDouble(value));
        }
    }
    FreeFileBytes(&file);
    // This also zeroes the sizes, so it has to come before the new ones are stored.
    FreeHeightField(field);
    field->gridWidth = static_cast<int16_t>(width);
    field->gridDepth = static_cast<int16_t>(depth);
    field->heights = heights;
    return 1;
}

void FreeHeightField(Field* field) {
    free(field->heights);
    field->heights = nullptr;
    field->gridWidth = 0;
    field->gridDepth = 0;
}

// ReadPostObject uses the world list and locale unchecked, hence the test at the top. Slots are
// overwritten without being freed, so a field that already has posts needs FreeGoalPosts first.
int32_t LoadGoalPosts(Field* field, const char* name) {
    if (!WorldObjectList || !WorldLocale) return 0;
    char* path = JoinGamePath(".\\Fields\\GoalPost\\", name);
    if (!path) return 0;
    FileBytes file;
    if (!ReadGameFile(path, true, &file)) {
        LogMessage(PostMessages.open, path);
        free(path);
        return 0;
    }
    free(path);
    TextScan scan;
    TextScanStart(&scan, file.bytes, file.size);
    int32_t result = 1;
    for (int i = 0; i < FIELD_GOAL_POSTS && result; ++i) {
        field->goalPosts[i] = ReadPostObject(&scan, &field->goalPostPositions[i], PostMessages);
        // Clearing result ends this loop and skips the goal shapes too. Posts already made stay in
        // the field for FreeGoalPosts to release.
        if (!field->goalPosts[i]) result = 0;
    }
    for (int i = 0; i < FIELD_GOALS && result; ++i) {
        VECTOR at = {0, 0, 0};
        TextReadFixed(&scan, &at.x);
        TextReadFixed(&scan, &at.y);
        TextReadFixed(&scan, &at.z);
        char templateName[TPL_NAME_BYTES];
        TextReadWord(&scan, templateName, sizeof templateName);
        OBJECT* shape = MakeShape(templateName, PostMessages);
        if (!shape) {
            result = 0;
            break;
        }
        field->goalShapes[i] = shape;
        LOCALE_add_instance(WorldLocale, shape->instance);
        INSTANCE_set_position(shape->instance, at.x, at.y, at.z);
        INSTANCE_update(shape->instance);
    }
    FreeFileBytes(&file);
    return result;
}

void FreeGoalPosts(Field* field) {
    PurgePostObjects(field->goalPosts, FIELD_GOAL_POSTS);
    for (OBJECT*& shape : field->goalShapes) RemoveShape(WorldLocale, &shape);
}

// Folds a failed and a refused file into 0. ReadField calls ReadObstacleFile directly because it
// has to tell them apart.
int32_t LoadObstacles(Field* field, const char* name) {
    return ReadObstacleFile(field, name) == OBSTACLES_LOADED ? 1 : 0;
}

ObstacleRead ReadObstacleFile(Field* field, const char* name) {
    if (!WorldObjectList || !WorldLocale) return OBSTACLES_FAILED;
    char* path = JoinGamePath(".\\Fields\\Obstacle\\", name);
    if (!path) return OBSTACLES_FAILED;
    FileBytes file;
    if (!ReadGameFile(path, true, &file)) {
        LogMessage(ObstacleMessages.open, path);
        free(path);
        return OBSTACLES_FAILED;
    }
    free(path);
    TextScan scan;
    TextScanStart(&scan, file.bytes, file.size);
    int64_t count = 0;
    TextReadInteger(&scan, &count);
    // Each obstacle takes a place of the world locale; a count beyond it
    // cannot be a field of this game.
    if (count < 0 || count > WorldLocale->capacity) {
        LogMessage("Bad obstacle count %lld in LoadObstacles\n", static_cast<long long>(count));
        FreeFileBytes(&file);
        return OBSTACLES_REFUSED;
    }
    // Earlier obstacles are dropped only once the new count is accepted; a missing file or a
    // refused count leaves them as they were. A count of 0 is a success with a null array.
    FreeObstacles(field);
    if (count > 0) {
        field->obstacles = static_cast<GameObject**>(calloc(static_cast<size_t>(count), sizeof(GameObject*)));
        if (!field->obstacles) {
            LogMessage("%s", ObstacleMessages.memory);
            FreeFileBytes(&file);
            return OBSTACLES_FAILED;
        }
    }
    // The full count is kept even if the loop below stops early. The slots not reached are null
    // from calloc, and PurgePostObjects skips them.
    field->obstacleCount = static_cast<int16_t>(count);
    ObstacleRead result = OBSTACLES_LOADED;
    for (int32_t i = 0; i < count; ++i) {
        GameObject* object = ReadPostObject(&scan, nullptr, ObstacleMessages);
        if (!object) {
            result = OBSTACLES_FAILED;
            break;
        }
        // Ids run downwards from 0 with unsigned wrap: 0, 0xFFFFFFFF, 0xFFFFFFFE and so on.
        object->id = 0u - static_cast<uint32_t>(i);
        field->obstacles[i] = object;
    }
    FreeFileBytes(&file);
    return result;
}

void FreeObstacles(Field* field) {
    if (field->obstacleCount != 0 && field->obstacles) PurgePostObjects(field->obstacles, field->obstacleCount);
    // The array goes last, since the purge reads and clears its slots.
    free(field->obstacles);
    field->obstacles = nullptr;
    field->obstacleCount = 0;
}

// The new shape is made before the old model C is removed, so a failure keeps the old one. Without
// FlatLocale the result is 0 although the new model is kept.
int32_t LoadFieldModel(Field* field, const char* templateName) {
    TPL* tpl = LoadTemplateRef(templateName);
    OBJECT* shape = tpl ? ShapeConstruct(tpl) : nullptr;
    if (!shape) return 0;
    RemoveShape(FlatLocale, &field->modelC);
    field->modelC = shape;
    return FlatLocale ? LOCALE_add_instance(FlatLocale, shape->instance) : 0;
}

void FreeFieldModel(Field* field) { RemoveShape(FlatLocale, &field->modelC); }
