// Finding the contacts of a tick: each pair's path from its tick start to its
// position now, tested as moving spheres (or a point against a still circle
// in the ground plane), queued by contact time; then answered in order and
// separated.
#include "match/bullet.h"
#include "match/collide.h"
#include "match/collide_parts.h"
#include "match/game_object.h"

namespace {
// Turns pairs of objects into queued contact records and works the queue off. PredictPair orders a
// pair by kind and hands it to PredictCollision, which takes a pool record, discards pairs that
// cannot meet, and queues either a timed contact or an overlap. ResolveAllCollisions does this for
// the whole world, answers the timed contacts, separates every queued pair and empties the queue.
// It relies on tickStart still holding the positions from the end of the previous pass, and renews
// them last.
const int32_t NEAR_PAIR = 200 << 16;
const int32_t NEAR_BULLET = 300 << 16;
const int32_t BALL_REACH = 12 << 16;
const int32_t BALL_POST_RADIUS = 24 << 16;
const int32_t BULLET_RADIUS = 12 << 16;
// Height is negative z, so an end at z = -90.0 is below this limit and skips the post test.
const int32_t HIGH_ABOVE = -(80 << 16);      // an end z above 80.0 clears posts
const int32_t OVERLAP_MARGIN = 5 << 16;

// The two kinds of a pair joined by OR, so one switch covers both. Equal kinds give the kind
// itself, which is why two skates are plain KIND_SHIP; two balls match no case and are rejected.
enum PairKind : uint32_t {
    PAIR_SKATES = KIND_SHIP,
    PAIR_SKATE_BALL = KIND_SHIP | KIND_BALL,
    PAIR_SKATE_POST = KIND_SHIP | KIND_POST,
    PAIR_BALL_POST = KIND_BALL | KIND_POST,
    PAIR_SKATE_BULLET = KIND_SHIP | KIND_BULLET,
    PAIR_BALL_BULLET = KIND_BALL | KIND_BULLET,
    PAIR_POST_BULLET = KIND_POST | KIND_BULLET,
};

VECTOR Along(const VECTOR& start, int32_t t, const VECTOR& velocity) {
    return {WrapAdd(start.x, FixedMul(t, velocity.x)), WrapAdd(start.y, FixedMul(t, velocity.y)),
            WrapAdd(start.z, FixedMul(t, velocity.z))};
}

// Where a pair's path starts: its tick start, or for a post where it stands.
VECTOR StartOf(const GameObject* o) { return o->kind == KIND_POST ? ObjectPosition(o) : o->tickStart; }
}  // namespace

int32_t PredictCollision(GameObject* a, const VECTOR* aEnd, GameObject* b, const VECTOR* bEnd) {
    // The record is taken before any test, so every way out below must either link the node or
    // release it.
    ListNode* node = CollisionList ? TakeCollisionRecord() : nullptr;
    if (!node) return 0;
    const VECTOR startA = StartOf(a);
    const VECTOR startB = StartOf(b);
    const VECTOR va = ObjectVelocity(a);
    const VECTOR vb = ObjectVelocity(b);
    const int32_t d0 = FastDistance(&startA, &startB);
    const int32_t d1 = FastDistance(aEnd, bEnd);
    int32_t r = 0;
    bool flat = false;   // the 2D test against a still post
    bool reject = false;
    switch (a->kind | b->kind) {
    case PAIR_SKATES:
        // Both ends must be far apart to reject: a pair 250.0 apart at the start and 150.0 now is
        // still tested.
        reject = d0 > NEAR_PAIR && d1 > NEAR_PAIR;
        r = SkateRadius(a) + SkateRadius(b);
        break;
    case PAIR_SKATE_BALL:
        reject = d0 > NEAR_PAIR && d1 > NEAR_PAIR;
        r = SkateRadius(a) + BALL_REACH;
        break;
    case PAIR_SKATE_POST:
        r = SkateRadius(a) + BALL_REACH;
        // The way covered in a tick plus the radius is the farthest the mover can reach. With
        // speed 30.0 and r 40.0, a post 80.0 from the end position is out of reach.
        reject = WrapAdd(FastLength(&va), r) < d1 || aEnd->z < HIGH_ABOVE;
        flat = true;
        break;
    case PAIR_BALL_POST:
        r = BALL_POST_RADIUS;
        reject = WrapAdd(FastLength(&va), r) < d1 || aEnd->z < HIGH_ABOVE;
        flat = true;
        break;
    case PAIR_SKATE_BULLET: {
        const auto* bullet = static_cast<const BulletState*>(b->state);
        // A bullet passes through the skate that fired it.
        reject = (bullet && bullet->owner == a->id) || (d0 > NEAR_BULLET && d1 > NEAR_BULLET);
        r = SkateRadius(a);
        break;
    }
    case PAIR_BALL_BULLET:
        reject = d0 > NEAR_BULLET && d1 > NEAR_BULLET;
        r = BULLET_RADIUS;
        break;
    case PAIR_POST_BULLET:
        r = BULLET_RADIUS;
        reject = WrapAdd(FastLength(&vb), r) < d1 || bEnd->z < HIGH_ABOVE;
        flat = true;
        break;
    default:
        reject = true;
        break;
    }
    if (reject) {
        ReleaseCollisionRecord(node);
        return 0;
    }
    // Pairs up to 5.0 short of touching count as overlapping: with r = 24.0, a distance of 28.0
    // does and 29.0 does not.
    const bool overlap = WrapSub(d1, OVERLAP_MARGIN) < r;
    const int32_t ta = ObjectTimeLeft(a);
    const int32_t tb = ObjectTimeLeft(b);
    // The body with less of its tick left limits the pair, so a contact has to fall strictly
    // between 0 and T.
    const int32_t T = ta < tb ? ta : tb;
    int32_t t1 = 0, t2 = 0;
    const int32_t roots = flat ? ImpactTime2D(&startA, &startB, &va, &vb, r, &t1, &t2, a, b)
                               : ImpactTime3D(&startA, &startB, &va, &vb, r, &t1, &t2, a, b);
    // The larger root (parting) first: a pair that meets and parts within
    // the tick is answered when it parts.
    int32_t t = -1;
    if (roots && t1 > 0 && t1 < T) {
        t = t1;
    } else if (roots && t2 > 0 && t2 < T) {
        t = t2;
    }
    auto* record = static_cast<CollisionRecord*>(node->data);
    record->a = a;
    record->b = b;
    // No contact time was found, but a pair that ends too close still needs pushing apart.
    if (t < 0) {
        if (!overlap) {
            ReleaseCollisionRecord(node);
            return 0;
        }
        record->contactA = *aEnd;
        record->contactB = *bEnd;
        record->timeLeft = COLLISION_OVERLAP_TIME;
        node->key = COLLISION_OVERLAP_TIME;  // stays behind every timed record
        ListAddTailNode(CollisionList, node);
        return 1;
    }
    record->contactA = a->kind == KIND_POST ? startA : Along(startA, t, va);
    record->contactB = b->kind == KIND_POST ? startB : Along(startB, t, vb);
    // With T = 1.0 and a contact at 0.25, 0.75 of the tick remains after the bounce.
    record->timeLeft = T - t;
    ListInsertSorted(CollisionList, node, t);
    return 1;
}

namespace {
// The pair in the order the tests want: smaller kind first, on equal kinds
// the second one given.
int32_t PredictPair(GameObject* first, GameObject* second) {
    const VECTOR endFirst = ObjectPosition(first);
    const VECTOR endSecond = ObjectPosition(second);
    // The cases in PredictCollision depend on this order: they read the skate from a and the
    // bullet from b.
    if (first->kind < second->kind) return PredictCollision(first, &endFirst, second, &endSecond);
    return PredictCollision(second, &endSecond, first, &endFirst);
}

void TakeTickStarts() {
    if (!WorldObjectList) return;
    ListNode* s = WorldObjectList->sentinel;
    for (ListNode* n = s->next; n != s; n = n->next) {
        auto* o = static_cast<GameObject*>(n->data);
        o->tickStart = ObjectPosition(o);
    }
}

CollisionRecord* RecordOf(ListNode* n) { return static_cast<CollisionRecord*>(n->data); }
}  // namespace

void ResolveAllCollisions() {
    if (!WorldObjectList) return;
    if (CollisionList) {
        ListNode* s = WorldObjectList->sentinel;
        for (ListNode* na = s->next; na != s; na = na->next) {
            auto* a = static_cast<GameObject*>(na->data);
            if (a->flags) continue;
            // Starting behind na tests each pair once and never an object against itself.
            for (ListNode* nb = na->next; nb != s; nb = nb->next) {
                auto* b = static_cast<GameObject*>(nb->data);
                if (b->flags) continue;
                PredictPair(a, b);
            }
        }
        ListNode* c = CollisionList->sentinel;
        for (ListNode* n = c->next; n != c; n = n->next) {
            // Overlap records carry end positions, not a contact, so they are left to the
            // separation passes.
            if (RecordOf(n)->timeLeft != COLLISION_OVERLAP_TIME) CollisionResponse(RecordOf(n));
        }
        // Pushing one pair apart can press another together, so all records, timed ones included,
        // are gone through again until a pass moves nothing.
        for (int32_t pass = 0; pass < COLLISION_SEPARATION_PASSES; ++pass) {
            int32_t moved = 0;
            for (ListNode* n = c->next; n != c; n = n->next) {
                moved |= SeparateOverlap(RecordOf(n)->a, RecordOf(n)->b);
            }
            if (!moved) break;
        }
        ClearCollisionList();
    }
    // Comes after the bounces and pushes, so the next paths start from the corrected positions; it
    // runs even without a collision list.
    TakeTickStarts();
}

int32_t CheckObjectCollisions(GameObject* object) {
    if (object->flags) return 0;
    int32_t queued = 0;
    if (WorldObjectList && CollisionList) {
        ListNode* s = WorldObjectList->sentinel;
        // Stops at the first pair that queues a record, so the list holds just one, which is read
        // from its head below.
        for (ListNode* n = s->next; n != s && !queued; n = n->next) {
            auto* other = static_cast<GameObject*>(n->data);
            if (other == object || other->flags) continue;
            queued = PredictPair(object, other);
        }
    }
    if (!queued) {
        object->tickStart = ObjectPosition(object);
        return 0;
    }
    CollisionRecord* record = RecordOf(CollisionList->sentinel->next);
    if (record->timeLeft != COLLISION_OVERLAP_TIME) CollisionResponse(record);
    SeparateOverlap(record->a, record->b);
    ClearCollisionList();
    // Only this object's start is renewed here; the other objects keep theirs for the regular
    // pass.
    object->tickStart = ObjectPosition(object);
    return 1;
}
