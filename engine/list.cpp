/*
 * Implements a circular doubly linked list and a fixed-size bit set. The sentinel stands both
 * before the first node and after the last, so linking and unlinking need no special case for an
 * empty list or its ends. Iteration runs through one cursor stored in the list, so two walks over
 * the same list disturb each other. Functions that take a list keep its count, while those that
 * take only nodes cannot.
 */
#include "engine/list.h"

#include <cstdlib>

#include "engine/error_word.h"
#include "engine/pspace.h"

namespace {
ListNode* AllocNode(void* data) {
    ListNode* node = static_cast<ListNode*>(malloc(sizeof(ListNode)));
    if (!node) {
        RecordError(ERROR_WORD_NO_MEMORY);
        return nullptr;
    }
    node->data = data;
    node->key = 0;
    // Self-links make a lone node a valid ring, which is how a new sentinel already represents an
    // empty list.
    node->prev = node;
    node->next = node;
    return node;
}

// Frees every node after the sentinel, taking each successor first.
void FreeNodes(GenericList* list, bool freeData) {
    ListNode* s = list->sentinel;
    ListNode* node = s->next;
    while (node != s) {
        ListNode* next = node->next;
        // Data freed here must come from malloc, and no pointer may be held by two nodes.
        if (freeData) free(node->data);
        free(node);
        node = next;
    }
    s->next = s;
    s->prev = s;
    list->count = 0;
    // The cursor's node is gone; park it on the sentinel so a stray
    // ListNext meets the end instead of freed memory.
    list->cursor = s;
}
}  // namespace

// Either the whole list is built or nothing remains: if the sentinel cannot be allocated, the
// header is freed again.
GenericList* CreateList() {
    GenericList* list = static_cast<GenericList*>(malloc(sizeof(GenericList)));
    if (!list) {
        RecordError(ERROR_WORD_NO_MEMORY);
        return nullptr;
    }
    list->sentinel = AllocNode(nullptr);
    if (!list->sentinel) {
        free(list);
        return nullptr;
    }
    list->count = 0;
    list->cursor = list->sentinel;
    return list;
}

int32_t ListDestroy(GenericList* list) {
    if (!list) return 0;
    FreeNodes(list, false);
    free(list->sentinel);
    free(list);
    return 0;
}

int32_t ListClear(GenericList* list) {
    if (list) FreeNodes(list, false);
    return 0;
}

int32_t ListClearAndFree(GenericList* list) {
    if (list) FreeNodes(list, true);
    return 0;
}

int32_t ListAddHead(GenericList* list, void* data) {
    ListNode* node = AllocNode(data);
    if (!node) return ERROR_WORD_NO_MEMORY;
    // The node after the sentinel is the head.
    ListLinkAfter(node, list->sentinel);
    list->count++;
    return 0;
}

int32_t ListAddTail(GenericList* list, void* data) {
    ListNode* node = AllocNode(data);
    if (!node) return ERROR_WORD_NO_MEMORY;
    ListLinkBefore(node, list->sentinel);
    list->count++;
    return 0;
}

// The list takes over the node and later releases it with free, so it must be a malloc block, such
// as one from ListNewNode, and not linked elsewhere.
int32_t ListAddTailNode(GenericList* list, ListNode* node) {
    ListLinkBefore(node, list->sentinel);
    list->count++;
    return 0;
}

// Stops at the first key that is not smaller: adding 3 to 1, 3, 5 places it right after 1. The
// search relies on the list already being in ascending order.
int32_t ListInsertSorted(GenericList* list, ListNode* node, int32_t key) {
    node->key = key;
    ListNode* s = list->sentinel;
    ListNode* at = s->next;
    while (at != s && at->key < key) at = at->next;
    ListLinkBefore(node, at);
    list->count++;
    return 0;
}

// On an empty list this lands on the sentinel and returns its null data.
void* ListFirst(GenericList* list) {
    list->cursor = list->sentinel->next;
    return list->cursor->data;
}

// Null marks the end, with the cursor on the sentinel; one more call wraps round to the first
// node.
void* ListNext(GenericList* list) {
    list->cursor = list->cursor->next;
    return list->cursor->data;
}

// The cursor moves only on a match, so ListNext can continue from the node found; a failed search
// leaves it where it was.
void* ListFind(GenericList* list, ListPredicate predicate, void* argument) {
    ListNode* s = list->sentinel;
    for (ListNode* node = s->next; node != s; node = node->next) {
        if (predicate(node->data, argument)) {
            list->cursor = node;
            return node->data;
        }
    }
    RecordError(ERROR_WORD_NOT_FOUND);
    return nullptr;
}

ListNode* ListNewNode(void* data) { return AllocNode(data); }

void ListLinkAfter(ListNode* node, ListNode* position) {
    node->prev = position;
    node->next = position->next;
    // The old neighbour is reached through position->next, so this must come before that link is
    // overwritten.
    position->next->prev = node;
    position->next = node;
}

void ListLinkBefore(ListNode* node, ListNode* position) {
    node->next = position;
    node->prev = position->prev;
    position->prev->next = node;
    position->prev = node;
}

void* ListUnlinkNode(ListNode* node) {
    node->prev->next = node->next;
    node->next->prev = node->prev;
    // Pointing the node at itself makes a second unlink harmless and leaves it ready to be linked
    // again.
    node->prev = node;
    node->next = node;
    return node->data;
}

void* ListRemoveNode(ListNode* node) {
    void* data = ListUnlinkNode(node);
    free(node);
    return data;
}

int32_t ListDeleteNode(ListNode* node) {
    free(ListRemoveNode(node));
    return 0;
}

BitSet* BitSetCreate(uint32_t bits) {
    BitSet* set = static_cast<BitSet*>(CountedMalloc(sizeof(BitSet)));
    if (!set) return nullptr;
    // Rounds up without adding to bits first, which could wrap near UINT32_MAX: 33 bits give 1 + 1
    // = 2 words, 64 give 2.
    set->wordCount = (bits >> 5) + ((bits & 31) != 0 ? 1u : 0u);
    // Zero words give a null block, so an empty set is refused.
    set->words = static_cast<uint32_t*>(
        set->wordCount <= UINT32_MAX / 4 ? CountedMalloc(set->wordCount * 4) : nullptr);
    if (!set->words) {
        CountedFree(set);
        return nullptr;
    }
    return set;
}

void BitSetFree(BitSet* set) {
    if (!set) return;
    CountedFree(set->words);
    CountedFree(set);
}

void BitSetClear(BitSet* set) {
    if (!set) return;
    for (uint32_t i = 0; i < set->wordCount; ++i) set->words[i] = 0;
}

void BitSetSet(BitSet* set, uint32_t bit) {
    if (!set || (bit >> 5) >= set->wordCount) return;
    // Bit 37 falls in word 1 under mask 1 << 5.
    set->words[bit >> 5] |= 1u << (bit & 31);
}

// Returns the masked bit itself, not 1: a set bit 37 reads as 32, so callers should test for
// nonzero.
uint32_t BitSetTest(const BitSet* set, uint32_t bit) {
    if (!set || (bit >> 5) >= set->wordCount) return 0;
    return set->words[bit >> 5] & (1u << (bit & 31));
}
