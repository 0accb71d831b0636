// GameObject: the record of everything that takes part in a match, with one
// handler function that holds all its behaviour; ObjectMessage: what the
// rest of the program sends it, to one object or broadcast over a list.
#ifndef MATCH_GAME_OBJECT_H
#define MATCH_GAME_OBJECT_H

#include <cstddef>
#include <cstdint>

#include "engine/fixed.h"
#include "engine/list.h"
#include "engine/matrix.h"

struct OBJECT;
struct CAMERA;
struct LOCALE;
struct Window;

// One bit each; a collision pair is named by the OR of the two kinds.
enum ObjectKind : uint32_t {
    KIND_SHIP = 1,
    KIND_BALL = 2,
    KIND_POST = 4,  // goal post or obstacle
    KIND_GAME_CAMERA = 8,
    KIND_BONUS = 16,  // reserved: nothing creates one
    KIND_BULLET = 32,
    KIND_EFFECT = 64,
};

enum ObjectMessageType : uint32_t {
    MSG_CREATE = 1,
    MSG_DESTROY = 2,
    MSG_HIT = 8,
    MSG_TICK = 16,
    MSG_DRAW = 32,
    MSG_PLACE = 64,
    MSG_REPLAY = 128,
    MSG_ACTION = 4096,
    MSG_CHATTER = 8192,
};

enum ObjectFlags : uint32_t {
    OBJECT_PURGE = 1,      // removed when the field or the period's objects go
    OBJECT_DELETE = 8,     // removed at the end of the frame
    OBJECT_INACTIVE = 16,  // a network bullet before its activation
};

const uint32_t OBJECT_MESSAGE_MASK = 0xFFFF;

// Lives on the sender's stack for the length of one handler call.
struct ObjectMessage {
    uint32_t type;
    uint32_t param;
    uint32_t unused;  // no sender fills it
};

// The create-arguments pointer of CreateObjectArgs, back from its word.
inline void* MessagePointer(const ObjectMessage* message) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(message->param));
}

struct GameObject;
typedef int (*ObjectHandler)(GameObject* object, ObjectMessage* message);

struct GameObject {
    uint32_t kind;          // set by the handler on create (posts: their loader)
    uint32_t id;
    uint32_t messageMask;   // 0xFFFF, never changed
    uint32_t flags;         // any bit keeps the object out of collisions
    uint32_t remote;        // driven by another machine's messages
    int32_t collideIgnore;  // network state messages to ignore after a collision
    uint32_t sendSequence;
    uint32_t lastSequence;
    uint32_t ticksSinceSend;
    OBJECT* shape;
    CAMERA* camera;
    VECTOR tickStart;       // position at the start of the tick
    MATRIX transform;       // translation: x, y, z (z grows downward)
    void* state;            // the handler's own, made on create, freed on destroy
    ObjectHandler handler;
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(GameObject, shape) == 36, "shape after the nine words");
static_assert(offsetof(GameObject, tickStart) == 44, "tick start after the camera");
static_assert(offsetof(GameObject, transform) == 56, "transform after the tick start");
static_assert(offsetof(GameObject, state) == 108, "state after the transform");
static_assert(sizeof(GameObject) == 116, "GameObject is 29 words");
#endif
static_assert(sizeof(ObjectMessage) == 12, "a message is three words");

// Every game object of the match; the game session makes and destroys it.
extern GenericList* WorldObjectList;

// The id counter: 1 at program start, never reset. Ids run 2 .. 999 and then
// start again at 2, passing over ids that live objects of the world list
// hold, so that an id plus 1000 times a player number stays in that
// player's range.
extern uint32_t ObjectIdCounter;
const uint32_t OBJECT_ID_FIRST = 2;
const uint32_t OBJECT_ID_LAST = 999;
uint32_t NextObjectId();

// Null on failure ("Failed object construct" logged). Without a handler the
// object gets NullHandler and no create message.
GameObject* CreateObject(ObjectHandler handler);
GameObject* CreateObjectParam(ObjectHandler handler, uint32_t word);
GameObject* CreateObjectArgs(ObjectHandler handler, void* args);
// 0, or -2 (error word too) when the handler refused, the object untouched.
int32_t DestroyObject(GameObject* object);
// The object's game camera on a width x height pane of window; null (error
// word -8) on failure.
CAMERA* AttachObjectCamera(GameObject* object, int32_t width, int32_t height, Window* window);

// Masked sends call the handler only when the mask has a bit of type (0 when
// not called); unmasked ones always. Both give the handler's result.
int SendObjectMessageMasked(GameObject* object, uint32_t type);
int SendObjectMessageMasked(GameObject* object, uint32_t type, uint32_t param);
int SendObjectMessage(GameObject* object, uint32_t type);
int SendObjectMessage(GameObject* object, uint32_t type, uint32_t param);
// To every object of the list, head to tail, whose mask has a bit of type.
// A handler must not unlink its own node (it flags itself 8 instead).
void BroadcastMessage(GenericList* list, uint32_t type);
void BroadcastMessage2(GenericList* list, uint32_t type, uint32_t param);

// Takes each object whose flags have a bit of flagMask out of the list and
// its instances out of locale, and destroys it.
void RemoveFlaggedObjects(GenericList* list, uint32_t flagMask, LOCALE* locale);
// List predicate: non-zero when the object's id is the id carried as the
// argument's value (ListFind(list, ObjectIdEquals, ObjectIdArgument(id))).
int ObjectIdEquals(void* object, void* id);
inline void* ObjectIdArgument(uint32_t id) { return reinterpret_cast<void*>(static_cast<uintptr_t>(id)); }
// Transforms into the shapes' and cameras' instances, then place.
void SyncObjectInstances(GenericList* list);
int NullHandler(GameObject* object, ObjectMessage* message);

#endif
