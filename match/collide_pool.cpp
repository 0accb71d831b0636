// The collision pool: 20 records made once, each on its own list node, taken
// and given back within a tick so that the collision pass never allocates.
#include <cstdlib>

#include "match/collide.h"

// Hands out preallocated list nodes, each carrying a collision record. PoolNodes owns the nodes
// and their records, PoolInUse marks at the same index which are taken, and CollisionList merely
// links nodes the pool owns. InitCollisions has to succeed first; then a caller takes a node,
// fills and links it, and ClearCollisionList returns all of them together.
GenericList* CollisionList = nullptr;

namespace {
ListNode* PoolNodes[COLLISION_POOL_SIZE];
bool PoolInUse[COLLISION_POOL_SIZE];

int32_t PoolIndex(const ListNode* node) {
    for (int32_t i = 0; i < COLLISION_POOL_SIZE; ++i) {
        if (PoolNodes[i] == node) return i;
    }
    return -1;
}
}  // namespace

int32_t InitCollisions() {
    FreeCollisions();
    CollisionList = CreateList();
    if (!CollisionList) return 0;
    for (int32_t i = 0; i < COLLISION_POOL_SIZE; ++i) {
        auto* record = static_cast<CollisionRecord*>(calloc(1, sizeof(CollisionRecord)));
        ListNode* node = record ? ListNewNode(record) : nullptr;
        if (!node) {
            // This record is not in PoolNodes yet, so FreeCollisions would not reach it.
            free(record);
            FreeCollisions();
            return 0;
        }
        PoolNodes[i] = node;
        PoolInUse[i] = false;
    }
    return 1;
}

void FreeCollisions() {
    // Unlinks first, so the list holds no freed nodes when it is destroyed below.
    if (CollisionList) ClearCollisionList();
    for (int32_t i = 0; i < COLLISION_POOL_SIZE; ++i) {
        if (PoolNodes[i]) {
            free(PoolNodes[i]->data);
            free(PoolNodes[i]);
            PoolNodes[i] = nullptr;
        }
        PoolInUse[i] = false;
    }
    if (CollisionList) ListDestroy(CollisionList);
    CollisionList = nullptr;
}

ListNode* TakeCollisionRecord() {
    for (int32_t i = 0; i < COLLISION_POOL_SIZE; ++i) {
        if (PoolNodes[i] && !PoolInUse[i]) {
            PoolInUse[i] = true;
            // Links the node to itself, dropping neighbours left from its last use.
            PoolNodes[i]->prev = PoolNodes[i];
            PoolNodes[i]->next = PoolNodes[i];
            return PoolNodes[i];
        }
    }
    return nullptr;
}

void ReleaseCollisionRecord(ListNode* node) {
    const int32_t i = PoolIndex(node);
    if (i >= 0) PoolInUse[i] = false;
}

void ClearCollisionList() {
    if (CollisionList) {
        ListNode* s = CollisionList->sentinel;
        while (s->next != s) ListUnlinkNode(s->next);
        // ListUnlinkNode gets only the node, so the list's count and cursor are reset by hand.
        CollisionList->count = 0;
        CollisionList->cursor = s;
    }
    for (int32_t i = 0; i < COLLISION_POOL_SIZE; ++i) PoolInUse[i] = false;
}

int32_t CollisionRecordsInUse() {
    int32_t n = 0;
    for (int32_t i = 0; i < COLLISION_POOL_SIZE; ++i) n += PoolInUse[i] ? 1 : 0;
    return n;
}
