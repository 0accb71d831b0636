// Collisions: after every object has moved in a tick, the path of each pair
// from its tick start to its position now is tested for a contact as moving
// spheres (or a moving point against a still circle in the ground plane);
// contacts are answered in time order, overlapping pairs are pushed apart and
// the current positions become the next tick's start.
#ifndef MATCH_COLLIDE_H
#define MATCH_COLLIDE_H

#include <cstddef>
#include <cstdint>

#include "engine/fixed.h"
#include "engine/list.h"

struct GameObject;

// Time left of a record that asks only for separation: exactly 100.0.
const int32_t COLLISION_OVERLAP_TIME = 100 << 16;
const int32_t COLLISION_POOL_SIZE = 20;
// The separation passes stop after this many even if something still moves:
// an arrangement that never settles (a skate wedged between posts) must not
// hang the tick.
const int32_t COLLISION_SEPARATION_PASSES = 8;

struct CollisionRecord {
    GameObject* a;       // kind(a) <= kind(b)
    GameObject* b;
    VECTOR contactA;     // a's position at the contact
    VECTOR contactB;
    int32_t timeLeft;    // of the tick after the contact, or COLLISION_OVERLAP_TIME
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(CollisionRecord, contactA) == 8, "contact of a after the two objects");
static_assert(offsetof(CollisionRecord, timeLeft) == 32, "time left last");
static_assert(sizeof(CollisionRecord) == 36, "CollisionRecord is nine words");
#endif

// Every moving object's private state starts with these two fields.
struct MovingState {
    int32_t timeLeft;  // 16.16, 1.0 at the start of each tick
    VECTOR velocity;   // per tick
};

// The collision list, ordered by contact time (overlap records at the end);
// null until InitCollisions.
extern GenericList* CollisionList;

// 1, or 0 when the list or a record cannot be made (nothing kept).
int32_t InitCollisions();
void FreeCollisions();
// A free pooled node (its data a CollisionRecord), marked in use; null when
// all are taken or there is no pool. The node is not linked anywhere yet.
ListNode* TakeCollisionRecord();
// Marks the node free (it must be unlinked by the caller).
void ReleaseCollisionRecord(ListNode* node);
// Unlinks every node of the collision list and frees the whole pool.
void ClearCollisionList();
// Pool records in use.
int32_t CollisionRecordsInUse();

// Radius times 1.5 in a network game when exactly one of a and b is remote.
int32_t NetCollisionRadius(int32_t radius, const GameObject* a, const GameObject* b);
// Contact times of two spheres of summed radius r moving from startA, startB
// at velocityA, velocityB: 1 with t1 (parting, the larger root) and t2
// (meeting), 0 without a contact. The 2D form uses x and y only.
int32_t ImpactTime3D(const VECTOR* startA, const VECTOR* startB, const VECTOR* velocityA,
                     const VECTOR* velocityB, int32_t radius, int32_t* t1, int32_t* t2,
                     const GameObject* a, const GameObject* b);
int32_t ImpactTime2D(const VECTOR* startA, const VECTOR* startB, const VECTOR* velocityA,
                     const VECTOR* velocityB, int32_t radius, int32_t* t1, int32_t* t2,
                     const GameObject* a, const GameObject* b);

// Queues a record for the pair (a of the smaller kind) ending at aEnd, bEnd;
// 1 when one was queued.
int32_t PredictCollision(GameObject* a, const VECTOR* aEnd, GameObject* b, const VECTOR* bEnd);
void CollisionResponse(CollisionRecord* record);
// 1 when it pushed a or b.
int32_t SeparateOverlap(GameObject* a, GameObject* b);
// Once per tick, after the tick message.
void ResolveAllCollisions();
// One object against all others (an object that arrived from the network);
// 1 when a contact was answered.
int32_t CheckObjectCollisions(GameObject* object);

#endif
