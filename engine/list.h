// GenericList: a circular doubly linked list with a sentinel, a count and one
// cursor; and BitSet, a fixed-size set of bits.
#ifndef ENGINE_LIST_H
#define ENGINE_LIST_H

#include <cstddef>
#include <cstdint>

struct ListNode {
    void* data;     // never null in a list: a null ends an iteration
    int32_t key;    // 0 unless set by ListInsertSorted
    ListNode* prev;
    ListNode* next;
};

struct GenericList {
    uint32_t count;       // nodes, the sentinel not counted
    ListNode* sentinel;   // data null; an empty list points to itself both ways
    ListNode* cursor;     // node last returned by ListFirst/ListNext/ListFind
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(ListNode) == 16, "list node is four words");
static_assert(sizeof(GenericList) == 12, "list is three words");
#endif

typedef int (*ListPredicate)(void* data, void* argument);

// Failures store -4 (out of memory) or -6 (not found) in GlobalErrorWord.
GenericList* CreateList();
int32_t ListDestroy(GenericList* list);
int32_t ListClear(GenericList* list);
// Frees each node's data with free() as well.
int32_t ListClearAndFree(GenericList* list);
int32_t ListAddHead(GenericList* list, void* data);
int32_t ListAddTail(GenericList* list, void* data);
int32_t ListAddTailNode(GenericList* list, ListNode* node);
// Ascending signed keys; a new node goes before the existing equal keys.
int32_t ListInsertSorted(GenericList* list, ListNode* node, int32_t key);
void* ListFirst(GenericList* list);
void* ListNext(GenericList* list);
void* ListFind(GenericList* list, ListPredicate predicate, void* argument);
ListNode* ListNewNode(void* data);
void ListLinkAfter(ListNode* node, ListNode* position);
void ListLinkBefore(ListNode* node, ListNode* position);
// The three node operations leave the list's count to the caller.
void* ListRemoveNode(ListNode* node);
int32_t ListDeleteNode(ListNode* node);
void* ListUnlinkNode(ListNode* node);

struct BitSet {
    uint32_t wordCount;
    uint32_t* words;  // not cleared at creation
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(BitSet) == 8, "bit set is two words");
#endif

// ceil(bits / 32) words; null for 0 bits or when out of memory.
BitSet* BitSetCreate(uint32_t bits);
void BitSetFree(BitSet* set);
void BitSetClear(BitSet* set);
// Bits beyond the set are ignored (set) or read as clear (test).
void BitSetSet(BitSet* set, uint32_t bit);
uint32_t BitSetTest(const BitSet* set, uint32_t bit);

#endif
