/*
 * Makes, messages, places and destroys match objects. The three create functions end in Create,
 * which zeroes a record, gives it an id and lets its handler set it up through MSG_CREATE; after
 * that the handler is reached by messages, sent singly or over a list. Creating does not link the
 * object into a list and DestroyObject does not unlink it, so list membership is the caller's
 * business, except in RemoveFlaggedObjects, which does both halves of the removal. The world list
 * also serves id allocation, which looks there for ids still in use once the counter has wrapped.
 */
#include "match/game_object.h"

#include <cstdlib>

#include "engine/camera.h"
#include "engine/error_word.h"
#include "engine/instance.h"
#include "engine/locale.h"
#include "engine/log.h"
#include "engine/object.h"
#include "match/world.h"

GenericList* WorldObjectList = nullptr;
// Holds the last id given out, not the next one: from 1 the first object gets 2.
uint32_t ObjectIdCounter = 1;

namespace {
// Set once the counter has come round: only from then on can a new id meet
// one that a live object still holds.
bool IdsWrapped = false;

const int32_t ERROR_WORD_NO_CAMERA = -8;

// Ids are compared by their remainder, so an object known as 3045 (player 3, id 45) holds 45. An
// id with the top bit set holds nothing.
bool IdHeld(uint32_t id) {
    if (!WorldObjectList) return false;
    ListNode* sentinel = WorldObjectList->sentinel;
    // Walked by links, not by the list cursor, which a broadcast in progress
    // may be using.
    for (ListNode* node = sentinel->next; node != sentinel; node = node->next) {
        const GameObject* object = static_cast<const GameObject*>(node->data);
        if (object && object->id <= 0x7FFFFFFFu && object->id % 1000u == id) return true;
    }
    return false;
}

// 998 gives 999, and 999 gives 2 and turns on the search for held ids.
uint32_t Advance(uint32_t id) {
    if (id >= OBJECT_ID_LAST) {
        IdsWrapped = true;
        return OBJECT_ID_FIRST;
    }
    return id + 1;
}

GameObject* Create(ObjectHandler handler, uint32_t param) {
    GameObject* object = static_cast<GameObject*>(calloc(1, sizeof(GameObject)));
    if (!object) {
        LogMessage("Failed object construct");
        RecordError(ERROR_WORD_NO_MEMORY);
        return nullptr;
    }
    // Id and mask must be in place before MSG_CREATE goes out: the handler may read the id, and
    // with a zero mask the masked send would skip the handler and return 0, which reads as
    // success.
    object->id = NextObjectId();
    object->messageMask = OBJECT_MESSAGE_MASK;
    MATRIX_identity(&object->transform);
    if (!handler) {
        object->handler = NullHandler;
        return object;
    }
    object->handler = handler;
    // Any non-zero answer refuses the creation. Only the record is freed here and no MSG_DESTROY
    // follows, so a refusing handler has to release what it made itself.
    if (SendObjectMessageMasked(object, MSG_CREATE, param) != 0) {
        LogMessage("Failed object construct");
        free(object);
        return nullptr;
    }
    return object;
}

// The next link is read after the handler returns, so a node linked in further on during the pass
// gets the message too.
void Broadcast(GenericList* list, uint32_t type, uint32_t param) {
    if (!list) return;
    ListNode* sentinel = list->sentinel;
    for (ListNode* node = sentinel->next; node != sentinel; node = node->next) {
        GameObject* object = static_cast<GameObject*>(node->data);
        if (object && (object->messageMask & type)) SendObjectMessage(object, type, param);
    }
}
}  // namespace

uint32_t NextObjectId() {
    uint32_t id = Advance(ObjectIdCounter);
    // The first lap needs no search. Later, with 2 and 3 still held and the counter at 999, the
    // candidates run 2, 3, 4 and 4 is taken.
    if (IdsWrapped) {
        // At most one lap: with every id held the next one is taken anyway.
        for (uint32_t tries = OBJECT_ID_FIRST; tries < OBJECT_ID_LAST && IdHeld(id); ++tries) id = Advance(id);
    }
    ObjectIdCounter = id;
    return id;
}

GameObject* CreateObject(ObjectHandler handler) { return Create(handler, 0); }

GameObject* CreateObjectParam(ObjectHandler handler, uint32_t word) { return Create(handler, word); }

GameObject* CreateObjectArgs(ObjectHandler handler, void* args) {
    // The pointer travels in the parameter word, as wide as a pointer on the
    // target.
    return Create(handler, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(args)));
}

// The handler is asked first, while shape and camera still exist, and can refuse with a non-zero
// answer. A null object counts as destroyed.
int32_t DestroyObject(GameObject* object) {
    if (!object) return 0;
    if (SendObjectMessageMasked(object, MSG_DESTROY) != 0) {
        RecordError(ERROR_WORD_DESTROY_REFUSED);
        return ERROR_WORD_DESTROY_REFUSED;
    }
    if (object->shape) OBJECT_destroy(object->shape);
    if (object->camera) CAMERA_destroy(object->camera);
    free(object);
    return 0;
}

CAMERA* AttachObjectCamera(GameObject* object, int32_t width, int32_t height, Window* window) {
    CAMERA* camera = MakeGameCamera(width, height, window);
    if (!camera) {
        RecordError(ERROR_WORD_NO_CAMERA);
        return nullptr;
    }
    // The object owns the camera from here on; DestroyObject destroys it.
    object->camera = camera;
    return camera;
}

int SendObjectMessageMasked(GameObject* object, uint32_t type) { return SendObjectMessageMasked(object, type, 0); }

int SendObjectMessageMasked(GameObject* object, uint32_t type, uint32_t param) {
    // A masked-out message gives the same 0 as a handler that agrees, so an object whose mask
    // lacks MSG_DESTROY is destroyed without being asked.
    if (!(object->messageMask & type)) return 0;
    return SendObjectMessage(object, type, param);
}

int SendObjectMessage(GameObject* object, uint32_t type) { return SendObjectMessage(object, type, 0); }

int SendObjectMessage(GameObject* object, uint32_t type, uint32_t param) {
    ObjectMessage message = {type, param, 0};
    return object->handler(object, &message);
}

void BroadcastMessage(GenericList* list, uint32_t type) { Broadcast(list, type, 0); }

void BroadcastMessage2(GenericList* list, uint32_t type, uint32_t param) { Broadcast(list, type, param); }

void RemoveFlaggedObjects(GenericList* list, uint32_t flagMask, LOCALE* locale) {
    if (!list) return;
    ListNode* sentinel = list->sentinel;
    ListNode* next = nullptr;
    for (ListNode* node = sentinel->next; node != sentinel; node = next) {
        // Read before the node is unlinked, as the node's own link is not to be relied on
        // afterwards.
        next = node->next;
        GameObject* object = static_cast<GameObject*>(node->data);
        if (!object || !(object->flags & flagMask)) continue;
        // The instances leave the locale while shape and camera still exist; DestroyObject below
        // destroys both.
        if (locale && object->shape) LOCALE_remove_instance(locale, object->shape->instance);
        if (locale && object->camera) LOCALE_remove_instance(locale, object->camera->instance);
        DestroyObject(object);
        ListRemoveNode(node);
        // ListRemoveNode is given the node alone, so the list's count is kept here.
        list->count--;
    }
}

int ObjectIdEquals(void* object, void* id) {
    return static_cast<GameObject*>(object)->id == static_cast<uint32_t>(reinterpret_cast<uintptr_t>(id));
}

void SyncObjectInstances(GenericList* list) {
    if (!list) return;
    ListNode* sentinel = list->sentinel;
    for (ListNode* node = sentinel->next; node != sentinel; node = node->next) {
        GameObject* object = static_cast<GameObject*>(node->data);
        if (!object) continue;
        if (object->shape) object->shape->instance->local = object->transform;
        if (object->camera) object->camera->instance->local = object->transform;
        if (object->shape) INSTANCE_update(object->shape->instance);
        // Sent last, so the handler finds the instances already at the object's transform and can
        // adjust them from there.
        SendObjectMessageMasked(object, MSG_PLACE);
    }
}

// Answering 0 accepts every message, so an object without behaviour of its own can still be
// destroyed.
int NullHandler(GameObject*, ObjectMessage*) { return 0; }
