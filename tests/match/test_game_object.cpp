// Game objects: creation and its failures, destruction, masked and unmasked
// sends, broadcasts in list order, removal of flagged objects, ids, and the
// copy of transforms into shapes before drawing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/error_word.h"
#include "engine/instance.h"
#include "engine/locale.h"
#include "engine/object.h"
#include "engine/pspace.h"
#include "engine/window.h"
#include "match/game_object.h"

namespace {

// Tests the life of game objects and the messages sent to them by recording what reaches their
// handlers. RecordingHandler appends each message to Log and answers as CreateResult and
// DestroyResult tell it, so a test can refuse a creation or a destruction and then read the order,
// type and parameter of what was sent. The fixture gives each test a fresh WorldObjectList and a
// cleared error word, and destroys what is still listed afterwards. Objects from Make are not
// listed, so a test must list them or destroy them itself. The last test works without the fixture
// and sets up its own globals.
struct Seen {
    uint32_t id;
    uint32_t type;
    uint32_t param;
};

std::vector<Seen> Log;
// Answer to the create message: 0 accepts, anything else makes the creation fail.
int CreateResult = 0;
// Answer to the destroy message: 0 lets the object go, anything else keeps it alive.
int DestroyResult = 0;

// Other messages are answered with their type plus 1000, so a reply from this handler cannot be
// mistaken for the 0 that stands for not delivered: a type of 16 gives 1016.
int RecordingHandler(GameObject* object, ObjectMessage* message) {
    Log.push_back({object->id, message->type, message->param});
    if (message->type == MSG_CREATE) return CreateResult;
    if (message->type == MSG_DESTROY) return DestroyResult;
    return static_cast<int>(message->type) + 1000;
}

class GameObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log.clear();
        CreateResult = 0;
        DestroyResult = 0;
        GlobalErrorWord = 0;
        WorldObjectList = CreateList();
        ASSERT_NE(WorldObjectList, nullptr);
    }
    void TearDown() override {
        // A test may have left the handler refusing destruction, which would keep the objects
        // alive past the list. The flags are all set before the removal, which also precedes the
        // destruction of the list.
        DestroyResult = 0;
        for (GameObject* o = static_cast<GameObject*>(ListFirst(WorldObjectList)); o;
             o = static_cast<GameObject*>(ListNext(WorldObjectList))) {
            o->flags |= OBJECT_PURGE;
        }
        RemoveFlaggedObjects(WorldObjectList, OBJECT_PURGE, nullptr);
        ListDestroy(WorldObjectList);
        WorldObjectList = nullptr;
        GlobalErrorWord = 0;
    }

    GameObject* Make() {
        GameObject* object = CreateObject(RecordingHandler);
        EXPECT_NE(object, nullptr);
        return object;
    }
    std::vector<uint32_t> ListedIds() const {
        std::vector<uint32_t> ids;
        // Walks the nodes directly. The list is a ring closed by its sentinel, so an empty list
        // has the sentinel as its own next and gives no ids.
        ListNode* s = WorldObjectList->sentinel;
        for (ListNode* n = s->next; n != s; n = n->next) ids.push_back(static_cast<GameObject*>(n->data)->id);
        return ids;
    }
};

// A null handler is replaced by NullHandler, so sending needs no null check and each message is
// answered with 0. The other fields must start in a known state: full mask, no flags, no shape,
// camera or state.
TEST_F(GameObjectTest, CreationWithoutHandlerSendsNothingAndAnswersZero) {
    GameObject* object = CreateObject(nullptr);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(object->handler, NullHandler);
    EXPECT_EQ(object->messageMask, 0xFFFFu);
    EXPECT_EQ(object->flags, 0u);
    EXPECT_EQ(object->remote, 0u);
    EXPECT_EQ(object->collideIgnore, 0);
    EXPECT_EQ(object->sendSequence + object->lastSequence + object->ticksSinceSend, 0u);
    EXPECT_EQ(object->shape, nullptr);
    EXPECT_EQ(object->camera, nullptr);
    EXPECT_EQ(object->state, nullptr);
    MATRIX identity;
    MATRIX_identity(&identity);
    // Compares the whole matrix byte by byte, so a single differing element fails the test.
    EXPECT_EQ(memcmp(&object->transform, &identity, sizeof identity), 0);
    for (uint32_t type : {MSG_CREATE, MSG_DESTROY, MSG_HIT, MSG_TICK, MSG_DRAW, MSG_PLACE, MSG_REPLAY,
                          MSG_ACTION, MSG_CHATTER}) {
        EXPECT_EQ(SendObjectMessage(object, type, 5), 0);
        EXPECT_EQ(SendObjectMessageMasked(object, type), 0);
    }
    EXPECT_EQ(DestroyObject(object), 0);
}

// The three ways of creating differ in what the create message carries: 0, a plain number, or a
// pointer to arguments.
TEST_F(GameObjectTest, CreateMessageCarriesEachFormsParameter) {
    int args = 0;
    GameObject* a = CreateObject(RecordingHandler);
    GameObject* b = CreateObjectParam(RecordingHandler, 4321);
    GameObject* c = CreateObjectArgs(RecordingHandler, &args);
    ASSERT_TRUE(a && b && c);
    ASSERT_EQ(Log.size(), 3u);
    EXPECT_EQ(Log[0].type, MSG_CREATE);
    EXPECT_EQ(Log[0].param, 0u);
    EXPECT_EQ(Log[1].param, 4321u);
    // The logged parameter is put into a new message and turned back with MessagePointer, the way
    // a handler would get at its arguments, so the test does not depend on how the pointer is
    // packed.
    ObjectMessage m = {MSG_CREATE, Log[2].param, 0};
    EXPECT_EQ(MessagePointer(&m), &args);
    // The id is given before the create message, so the handler sees it.
    EXPECT_EQ(Log[1].id, b->id);
    for (GameObject* o : {a, b, c}) EXPECT_EQ(DestroyObject(o), 0);
}

TEST_F(GameObjectTest, RefusedCreateGivesNullWithoutErrorWord) {
    CreateResult = 1;
    EXPECT_EQ(CreateObject(RecordingHandler), nullptr);
    EXPECT_EQ(CreateObjectParam(RecordingHandler, 3), nullptr);
    EXPECT_EQ(GlobalErrorWord, 0);
    // Two entries for two attempts: the refused objects got their create message and no destroy
    // message after it. A handler that refuses must therefore undo its own partial work.
    EXPECT_EQ(Log.size(), 2u);
}

// The caller gets -2 whatever the handler answered, here 7. The error word takes that value just
// when it is still 0, so -4 from an earlier failure survives the second attempt. The object stays
// usable and can be destroyed once its handler agrees.
TEST_F(GameObjectTest, RefusedDestroyLeavesTheObjectAndKeepsTheFirstError) {
    GameObject* object = Make();
    DestroyResult = 7;
    EXPECT_EQ(DestroyObject(object), -2);
    EXPECT_EQ(GlobalErrorWord, -2);
    GlobalErrorWord = -4;  // an earlier failure is kept
    EXPECT_EQ(DestroyObject(object), -2);
    EXPECT_EQ(GlobalErrorWord, -4);
    EXPECT_EQ(object->messageMask, 0xFFFFu);
    DestroyResult = 0;
    EXPECT_EQ(DestroyObject(object), 0);
}

TEST_F(GameObjectTest, MaskedSendsLookAtTheMaskUnmaskedOnesDoNot) {
    GameObject* object = Make();
    Log.clear();
    // 1016 is MSG_TICK, 16, plus the handler's 1000, and 9192 is MSG_CHATTER, 8192, plus 1000.
    // Both show that the handler's answer is passed back to the sender.
    EXPECT_EQ(SendObjectMessageMasked(object, MSG_TICK), 1016);
    EXPECT_EQ(SendObjectMessageMasked(object, MSG_CHATTER, 9), 9192);
    object->messageMask = MSG_TICK;  // never done by the game; shows the test
    EXPECT_EQ(SendObjectMessageMasked(object, MSG_CHATTER, 9), 0);
    // This type lies above the 16 bits of the mask, so it would not pass even with the default
    // mask of 0xFFFF.
    EXPECT_EQ(SendObjectMessageMasked(object, 0x10000), 0);
    EXPECT_EQ(SendObjectMessage(object, MSG_CHATTER, 9), 9192);
    EXPECT_EQ(SendObjectMessage(object, MSG_DRAW), 1032);
    // Of the six sends the two stopped by the mask left no entry. What remains is tick, chatter,
    // chatter and draw, and the draw was sent without a parameter, which arrives as 0.
    ASSERT_EQ(Log.size(), 4u);
    EXPECT_EQ(Log[1].param, 9u);
    EXPECT_EQ(Log[3].param, 0u);
    object->messageMask = OBJECT_MESSAGE_MASK;
    EXPECT_EQ(DestroyObject(object), 0);
}

// Ordinary objects are added at the head and the ball at the tail, so a walk from the head meets
// the newest first and the ball last, whatever is added later.
TEST_F(GameObjectTest, BroadcastsGoNewestFirstAndBallLast) {
    GameObject* ball = Make();
    ListAddTail(WorldObjectList, ball);
    std::vector<uint32_t> expected;
    for (int i = 0; i < 4; ++i) {
        GameObject* o = Make();
        ListAddHead(WorldObjectList, o);
        // Inserting at the front mirrors ListAddHead, so the expected ids stand in list order.
        expected.insert(expected.begin(), o->id);
    }
    expected.push_back(ball->id);
    GameObject* deaf = CreateObject(nullptr);  // NullHandler answers, logs nothing
    ListAddHead(WorldObjectList, deaf);
    Log.clear();
    BroadcastMessage(WorldObjectList, MSG_TICK);
    BroadcastMessage2(WorldObjectList, MSG_DRAW, 1);
    // Five recording objects and two broadcasts make ten entries: the first five are ticks, the
    // next five draws with parameter 1. The second broadcast starts after the first has gone
    // through the whole list.
    ASSERT_EQ(Log.size(), 2 * expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(Log[i].id, expected[i]);
        EXPECT_EQ(Log[i].type, MSG_TICK);
        EXPECT_EQ(Log[expected.size() + i].id, expected[i]);
        EXPECT_EQ(Log[expected.size() + i].param, 1u);
    }
    // An object whose mask lacks the type is passed over.
    ListNode* s = WorldObjectList->sentinel;
    // The first node holds the silent object, so the second is the newest recording one. With its
    // mask at 0 four entries are left of five.
    static_cast<GameObject*>(s->next->next->data)->messageMask = 0;
    Log.clear();
    BroadcastMessage(WorldObjectList, MSG_TICK);
    EXPECT_EQ(Log.size(), expected.size() - 1);
    static_cast<GameObject*>(s->next->next->data)->messageMask = OBJECT_MESSAGE_MASK;
}

// A handler may flag itself or create objects during a broadcast.
int SpawningHandler(GameObject* object, ObjectMessage* message) {
    if (message->type == MSG_TICK) {
        object->flags |= OBJECT_DELETE;
        GameObject* child = CreateObject(RecordingHandler);
        if (child) ListAddHead(WorldObjectList, child);
    }
    return 0;
}

TEST_F(GameObjectTest, BroadcastSurvivesObjectsMadeAndFlaggedDuringIt) {
    GameObject* a = Make();
    ListAddHead(WorldObjectList, a);
    GameObject* spawner = CreateObject(SpawningHandler);
    ASSERT_NE(spawner, nullptr);
    ListAddHead(WorldObjectList, spawner);
    Log.clear();
    // The list is spawner, then a. The spawner's tick creates the child, which logs its create
    // message, and then a gets its tick; the spawner itself logs nothing.
    BroadcastMessage(WorldObjectList, MSG_TICK);
    // The new object went to the head, before the spawner: not reached.
    ASSERT_EQ(Log.size(), 2u);
    EXPECT_EQ(Log[0].type, MSG_CREATE);
    EXPECT_EQ(Log[1].id, a->id);
    RemoveFlaggedObjects(WorldObjectList, OBJECT_DELETE, nullptr);
    // The child and a remain. The removal takes out the spawner after the broadcast is over, when
    // no walk depends on its node.
    EXPECT_EQ(WorldObjectList->count, 2u);
}

// The patterns put flagged objects at the head, at the tail, side by side and alternating, and
// include an empty list, where unlinking during a walk most easily goes wrong. In "9189" the 9 is
// 8 + 1 and matches mask 8, while the 1 does not, so one object of four is kept.
TEST_F(GameObjectTest, RemoveFlaggedObjectsOnMixedPatterns) {
    PSPACE* pspace = PSPACE_construct(16, 4);
    ASSERT_NE(pspace, nullptr);
    // '1' purge, '8' delete, '9' both, '0' none; removal with mask 8.
    const char* patterns[] = {"", "0", "8", "88888", "08080", "80808", "0088800", "9189", "18081"};
    for (const char* pattern : patterns) {
        LOCALE* locale = LOCALE_construct(pspace, 20);
        ASSERT_NE(locale, nullptr);
        std::vector<uint32_t> kept;
        std::vector<uint32_t> removed;
        std::vector<GameObject*> made;
        for (const char* p = pattern; *p; ++p) {
            GameObject* o = Make();
            o->flags = static_cast<uint32_t>(*p - '0');
            // Each object holds a camera whose instance is in the locale.
            o->camera = CAMERA_construct(pspace);
            ASSERT_NE(o->camera, nullptr);
            ASSERT_EQ(LOCALE_add_instance(locale, o->camera->instance), LOCALE_ADDED);
            ListAddTail(WorldObjectList, o);
            (o->flags & OBJECT_DELETE ? removed : kept).push_back(o->id);
        }
        // Drops the create messages, so that the log then holds just what the removal sends.
        Log.clear();
        RemoveFlaggedObjects(WorldObjectList, OBJECT_DELETE, locale);
        EXPECT_EQ(ListedIds(), kept) << pattern;
        EXPECT_EQ(WorldObjectList->count, kept.size()) << pattern;
        // One camera instance per object was added, so a count equal to the objects kept shows
        // that the removed ones also took their instances out of the locale.
        EXPECT_EQ(locale->count, static_cast<int32_t>(kept.size())) << pattern;
        ASSERT_EQ(Log.size(), removed.size()) << pattern;
        // The destroy messages must come in list order, one for each removed object.
        for (size_t i = 0; i < removed.size(); ++i) {
            EXPECT_EQ(Log[i].id, removed[i]) << pattern;
            EXPECT_EQ(Log[i].type, MSG_DESTROY) << pattern;
        }
        // The rest go with mask 1 after their flags are set; the locale still
        // holds their instances, so take them out first.
        for (GameObject* o = static_cast<GameObject*>(ListFirst(WorldObjectList)); o;
             o = static_cast<GameObject*>(ListNext(WorldObjectList))) {
            o->flags = OBJECT_PURGE;
        }
        RemoveFlaggedObjects(WorldObjectList, OBJECT_PURGE, locale);
        EXPECT_EQ(WorldObjectList->count, 0u);
        EXPECT_EQ(locale->count, 0);
        // The locale goes before the PSPACE that it was constructed from.
        LOCALE_destroy(locale);
    }
    PSPACE_destroy(pspace);
}

TEST_F(GameObjectTest, ObjectIdEqualsFindsTheObjectOfAnId) {
    GameObject* a = Make();
    GameObject* b = Make();
    ListAddHead(WorldObjectList, a);
    ListAddHead(WorldObjectList, b);
    // The offset makes b's id differ from the one it was created with. The search must compare
    // whole ids, so the old id, b->id - 2000, finds nothing.
    b->id += 2000;  // as a network player's object
    EXPECT_EQ(ListFind(WorldObjectList, ObjectIdEquals, ObjectIdArgument(a->id)), a);
    EXPECT_EQ(ListFind(WorldObjectList, ObjectIdEquals, ObjectIdArgument(b->id)), b);
    EXPECT_EQ(ListFind(WorldObjectList, ObjectIdEquals, ObjectIdArgument(b->id - 2000)), nullptr);
}

// Creates 5000 objects one after another while 40 stay alive, so the counter goes round its range
// of fewer than 1000 ids several times and meets the held ones again.
TEST_F(GameObjectTest, IdsFollowTheCounterAndStayInRangeAcrossThousands) {
    // Live objects hold a few ids, some with a player's offset.
    std::vector<uint32_t> held;
    for (int i = 0; i < 40; ++i) {
        GameObject* o = Make();
        if (i % 3 == 0) o->id += 3000;
        ListAddHead(WorldObjectList, o);
        // The remainder strips an added 3000, so 3007 is held as 7. An id must count as taken even
        // when its object carries a player's offset.
        held.push_back(o->id % 1000);
    }
    uint32_t previous = ObjectIdCounter;
    bool wrapped = false;
    for (int i = 0; i < 5000; ++i) {
        GameObject* o = CreateObject(nullptr);
        ASSERT_NE(o, nullptr);
        ASSERT_GE(o->id, OBJECT_ID_FIRST);
        ASSERT_LE(o->id, OBJECT_ID_LAST);
        ASSERT_EQ(o->id, ObjectIdCounter);
        // A smaller id than the one before means that the counter has started again. From then on
        // ids may skip held ones, so the step of exactly one is no longer demanded.
        if (o->id < previous) {
            wrapped = true;
        } else if (!wrapped) {
            ASSERT_EQ(o->id, previous + 1);  // before the first lap: one by one
        }
        if (wrapped) {
            for (uint32_t h : held) ASSERT_NE(o->id, h) << "creation " << i;
        }
        // With the largest player number an id stays in that player's range.
        ASSERT_LT(o->id + 5000u, 6000u);
        previous = o->id;
        // The object is destroyed at once, so the 40 listed ones remain the sole holders of ids
        // during the loop.
        DestroyObject(o);
    }
    EXPECT_TRUE(wrapped);
}

// Counts 1 for a shape placed in time and 100 for one that was not, so a final 1 proves both that
// the message came once and that it came late enough.
int PlaceCheck = 0;
// Follows object->shape without a null check, so it suits just objects that have a shape.
int PlaceHandler(GameObject* object, ObjectMessage* message) {
    if (message->type == MSG_PLACE) {
        // The shape is placed before the handler hears of it.
        bool placed = memcmp(object->shape->instance->world.w, object->transform.w, sizeof object->transform.w) == 0;
        PlaceCheck += placed ? 1 : 100;
    }
    return 0;
}

TEST_F(GameObjectTest, SyncCopiesTransformsIntoShapesAndCamerasThenPlaces) {
    PSPACE* pspace = PSPACE_construct(16, 4);
    ASSERT_NE(pspace, nullptr);
    OBJECT shape;
    // The shape lives on the stack and is filled by hand; zeroing it keeps unused pointers null.
    memset(&shape, 0, sizeof shape);
    shape.instance = INSTANCE_construct(pspace, INSTANCE_KIND_OBJECT, &shape);
    ASSERT_NE(shape.instance, nullptr);
    GameObject* withShape = CreateObject(PlaceHandler);
    GameObject* withCamera = CreateObject(PlaceHandler);
    ASSERT_TRUE(withShape && withCamera);
    withShape->shape = &shape;
    withCamera->camera = CAMERA_construct(pspace);
    ASSERT_NE(withCamera->camera, nullptr);
    // The angle 0x1E0000 is 30 << 16. A rotation and a translation with a negative and a very
    // small part make the matrix differ from the identity, so a transform that was not copied
    // would show.
    MATRIX_rotate(&withShape->transform, 1, 2, 0x1E0000);
    MATRIX_set_translation(&withShape->transform, 100 << 16, -5 * 65536, 7);
    MATRIX_set_translation(&withCamera->transform, 1, 2, 3);
    ListAddHead(WorldObjectList, withShape);
    ListAddHead(WorldObjectList, withCamera);
    PlaceCheck = 0;
    // The camera's handler also hears place; it has no shape to look at.
    withCamera->handler = NullHandler;
    SyncObjectInstances(WorldObjectList);
    EXPECT_EQ(PlaceCheck, 1);
    EXPECT_EQ(memcmp(&shape.instance->local, &withShape->transform, sizeof(MATRIX)), 0);
    EXPECT_EQ(memcmp(&withCamera->camera->instance->local, &withCamera->transform, sizeof(MATRIX)), 0);
    // The test owns this shape, so it is detached before TearDown destroys the object. The
    // instance's link back is cleared as well, so that destroying the instance cannot lead to the
    // stack variable.
    withShape->shape = nullptr;
    shape.instance->thing = nullptr;
    INSTANCE_destroy(shape.instance);
    PSPACE_destroy(pspace);
}

}  // namespace

namespace {

TEST(GameObjectCamera, AttachMakesAGameCameraOnANewPane) {
    // No fixture clears the error word for this test, so it does so itself before checking that a
    // success leaves it at 0.
    GlobalErrorWord = 0;
    PSPACE* pspace = PSPACE_construct(16, 4);
    ASSERT_NE(pspace, nullptr);
    // AttachObjectCamera takes no PSPACE argument; it depends on this global, which must be set
    // before the call.
    ThePspace = pspace;
    Window* window = WindowCreate(320, 200);
    ASSERT_NE(window, nullptr);
    GameObject* object = CreateObject(nullptr);
    ASSERT_NE(object, nullptr);
    CAMERA* camera = AttachObjectCamera(object, 320, 200, window);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(object->camera, camera);
    ASSERT_NE(camera->pane, nullptr);
    EXPECT_EQ(camera->pane->window, window);
    // The pane's corners are inclusive: a width of 320 ends at 319 and a height of 200 at 199.
    EXPECT_EQ(camera->pane->x1, 319);
    EXPECT_EQ(camera->pane->y1, 199);
    EXPECT_EQ(camera->horizontalFov, 90 << 16);
    EXPECT_EQ(camera->instance->local.w[3], 0);
    EXPECT_EQ(GlobalErrorWord, 0);
    // The pane is freed through the camera while the camera still exists, since destroying the
    // object comes next and the pointer would be lost.
    PaneFree(camera->pane);
    EXPECT_EQ(DestroyObject(object), 0);

    // Without the world's PSPACE no camera can be made.
    ThePspace = nullptr;
    object = CreateObject(nullptr);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(AttachObjectCamera(object, 320, 200, window), nullptr);
    // On failure the object keeps a null camera and the error word becomes -8. The object itself
    // stays valid and is destroyed as usual.
    EXPECT_EQ(object->camera, nullptr);
    EXPECT_EQ(GlobalErrorWord, -8);
    EXPECT_EQ(DestroyObject(object), 0);
    GlobalErrorWord = 0;
    WindowFree(window);
    PSPACE_destroy(pspace);
}

}  // namespace
