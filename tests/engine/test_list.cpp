/*
 * Checks a circular doubly linked list, the global error word its search reports through, and a
 * bit set built on counted memory. The list hangs on a sentinel node whose data is null, and one
 * cursor shared by ListFirst, ListNext and ListFind drives iteration, so a null result means the
 * sentinel was reached. The fixture gives each list test a new list and a zeroed error word. Most
 * stored pointers refer to the fixture's own array, so only the tests that use malloc may call the
 * functions that free data.
 */
#include "engine/list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/error_word.h"
#include "engine/pspace.h"

namespace {

class ListTest : public ::testing::Test {
protected:
    // The error word is global and keeps its first failure, so a value left by an earlier test
    // would hide a later one.
    void SetUp() override {
        GlobalErrorWord = 0;
        list = CreateList();
        ASSERT_NE(list, nullptr);
    }
    void TearDown() override {
        ListDestroy(list);
        GlobalErrorWord = 0;
    }
    // Uses the list's own cursor and leaves it on the sentinel, so a walk disturbs any iteration
    // in progress. Null data in a node would end it early.
    std::vector<int> Walk() {
        std::vector<int> seen;
        for (void* d = ListFirst(list); d; d = ListNext(list)) seen.push_back(*static_cast<int*>(d));
        return seen;
    }
    // Follows the links directly and so leaves the cursor alone.
    std::vector<int32_t> Keys() {
        std::vector<int32_t> keys;
        for (ListNode* n = list->sentinel->next; n != list->sentinel; n = n->next)
            keys.push_back(n->key);
        return keys;
    }
    GenericList* list = nullptr;
    int v[6] = {0, 1, 2, 3, 4, 5};
};

TEST_F(ListTest, EmptyListIteratesNothingAndPointsToItself) {
    EXPECT_EQ(list->count, 0u);
    EXPECT_EQ(list->sentinel->next, list->sentinel);
    EXPECT_EQ(list->sentinel->prev, list->sentinel);
    EXPECT_EQ(list->sentinel->data, nullptr);
    EXPECT_EQ(ListFirst(list), nullptr);
    EXPECT_EQ(list->cursor, list->sentinel);
}

TEST_F(ListTest, HeadAndTailOrders) {
    for (int i = 1; i <= 3; ++i) ASSERT_EQ(ListAddHead(list, &v[i]), 0);
    EXPECT_EQ(Walk(), (std::vector<int>{3, 2, 1}));
    // The data are elements of v, not heap blocks, so this variant must release the nodes without
    // freeing what they point to.
    ListClear(list);
    EXPECT_EQ(list->count, 0u);
    for (int i = 1; i <= 3; ++i) ASSERT_EQ(ListAddTail(list, &v[i]), 0);
    EXPECT_EQ(Walk(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list->count, 3u);
    // The ball goes to the tail of the world list, everything else to the head.
    ListAddHead(list, &v[4]);
    ListNode* node = ListNewNode(&v[5]);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->key, 0);
    // Adding a node at the tail raises the count: three from the loop, one at the head and this
    // one make 5. The ListLink functions do not count.
    ListAddTailNode(list, node);
    EXPECT_EQ(Walk(), (std::vector<int>{4, 1, 2, 3, 5}));
    EXPECT_EQ(list->count, 5u);
}

TEST_F(ListTest, NextAfterTheEndStartsOverAndBackwardLinksAgree) {
    for (int i = 1; i <= 2; ++i) ListAddTail(list, &v[i]);
    ListFirst(list);
    ListNext(list);
    EXPECT_EQ(ListNext(list), nullptr);  // sentinel
    EXPECT_EQ(ListNext(list), &v[1]);    // wraps to the first again
    std::vector<int> backward;
    for (ListNode* n = list->sentinel->prev; n != list->sentinel; n = n->prev)
        backward.push_back(*static_cast<int*>(n->data));
    EXPECT_EQ(backward, (std::vector<int>{2, 1}));
}

TEST_F(ListTest, InsertSortedKeepsAscendingKeysNewestOfEqualFirst) {
    // v[0] to v[3] get these keys in turn. The order grows from 0 to 1, 0, then 1, 2, 0, then 3,
    // 1, 2, 0, because a new node goes before the first key that is not smaller.
    const int32_t keys[] = {5, 3, 5, 1};
    ListNode* nodes[4];
    for (int i = 0; i < 4; ++i) {
        nodes[i] = ListNewNode(&v[i]);
        ListInsertSorted(list, nodes[i], keys[i]);
    }
    EXPECT_EQ(Keys(), (std::vector<int32_t>{1, 3, 5, 5}));
    EXPECT_EQ(Walk(), (std::vector<int>{3, 1, 2, 0}));  // the second 5 before the first
    EXPECT_EQ(list->count, 4u);
}

TEST_F(ListTest, InsertSortedComparesSigned) {
    // Compared as unsigned, INT32_MIN and -1 would sort after INT32_MAX.
    const int32_t keys[] = {0, INT32_MIN, -1, INT32_MAX, 1};
    for (int i = 0; i < 5; ++i) ListInsertSorted(list, ListNewNode(&v[i]), keys[i]);
    EXPECT_EQ(Keys(), (std::vector<int32_t>{INT32_MIN, -1, 0, 1, INT32_MAX}));
}

// A nonzero result tells ListFind that the item matches.
int IsValue(void* data, void* arg) { return *static_cast<int*>(data) == *static_cast<int*>(arg); }

TEST_F(ListTest, FindSetsCursorOrRecordsNotFoundOnlyOnce) {
    for (int i = 1; i <= 3; ++i) ListAddTail(list, &v[i]);
    int want = 2;
    EXPECT_EQ(ListFind(list, IsValue, &want), &v[2]);
    EXPECT_EQ(list->cursor->data, &v[2]);
    EXPECT_EQ(ListNext(list), &v[3]);  // iteration continues after the find
    EXPECT_EQ(GlobalErrorWord, 0);

    int absent = 9;
    EXPECT_EQ(ListFind(list, IsValue, &absent), nullptr);
    EXPECT_EQ(GlobalErrorWord, ERROR_WORD_NOT_FOUND);
    GlobalErrorWord = ERROR_WORD_NO_MEMORY;  // an earlier failure is kept
    EXPECT_EQ(ListFind(list, IsValue, &absent), nullptr);
    EXPECT_EQ(GlobalErrorWord, ERROR_WORD_NO_MEMORY);
}

TEST_F(ListTest, RecordErrorKeepsTheFirstFailure) {
    RecordError(ERROR_WORD_NO_MEMORY);
    RecordError(ERROR_WORD_NOT_FOUND);
    EXPECT_EQ(GlobalErrorWord, ERROR_WORD_NO_MEMORY);
}

TEST_F(ListTest, RemovingTheVisitedNodeAfterMovingOn) {
    // The deletion pass of the world list: take the next data first, then
    // remove the node that was just passed.
    for (int i = 0; i < 6; ++i) ListAddTail(list, &v[i]);
    std::vector<int> visited;
    void* d = ListFirst(list);
    while (d) {
        // The node must be remembered before ListNext moves the cursor. Removing the node under
        // the cursor first would leave the next step starting from a node that is no longer in the
        // list.
        ListNode* here = list->cursor;
        visited.push_back(*static_cast<int*>(d));
        d = ListNext(list);
        void* hereData = here->data;
        if (*static_cast<int*>(hereData) % 2 == 0) {
            EXPECT_EQ(ListRemoveNode(here), hereData);
            // ListRemoveNode does not touch the count. The values 0, 2 and 4 go, which takes it
            // from 6 to 3.
            list->count--;
        }
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(Walk(), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(list->count, 3u);
}

TEST_F(ListTest, NodeOperationsLeaveCountToCaller) {
    ListAddTail(list, &v[1]);
    ListAddTail(list, &v[3]);
    ListNode* first = list->sentinel->next;
    ListNode* mid = ListNewNode(&v[2]);
    // From 1, 3 this gives 1, 2, 3, and linking before the first node then puts 0 in front.
    ListLinkAfter(mid, first);
    ListNode* front = ListNewNode(&v[0]);
    ListLinkBefore(front, first);
    EXPECT_EQ(Walk(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(list->count, 2u);  // linking by node does not count

    // Unlinking returns the data and keeps the node allocated, which is what allows the second
    // link below.
    EXPECT_EQ(ListUnlinkNode(mid), &v[2]);
    EXPECT_EQ(Walk(), (std::vector<int>{0, 1, 3}));
    // The sentinel's prev is the tail, so linking after it appends, just as linking before the
    // sentinel does further down.
    ListLinkAfter(mid, list->sentinel->prev);  // an unlinked node can be linked again
    EXPECT_EQ(Walk(), (std::vector<int>{0, 1, 3, 2}));

    // ListDeleteNode frees the data as well as the node, so it needs a block from malloc; an
    // element of v would not do.
    int* owned = static_cast<int*>(malloc(sizeof(int)));
    *owned = 7;
    ListNode* heap = ListNewNode(owned);
    ListLinkBefore(heap, list->sentinel);
    EXPECT_EQ(ListDeleteNode(heap), 0);  // frees the data too (ASan checks)
    EXPECT_EQ(Walk(), (std::vector<int>{0, 1, 3, 2}));
    EXPECT_EQ(list->count, 2u);
}

TEST_F(ListTest, ClearAndFreeReleasesData) {
    for (int i = 0; i < 3; ++i) {
        int* p = static_cast<int*>(malloc(sizeof(int)));
        *p = i;
        ListAddHead(list, p);
    }
    // Puts the cursor on a node that is about to be freed, so the clearing has to move it back to
    // the sentinel.
    ListFirst(list);
    EXPECT_EQ(ListClearAndFree(list), 0);
    EXPECT_EQ(list->count, 0u);
    EXPECT_EQ(ListNext(list), nullptr);  // the cursor does not point at a freed node
    EXPECT_EQ(ListFirst(list), nullptr);
    ListAddTail(list, &v[1]);  // the cleared list is usable again
    EXPECT_EQ(Walk(), (std::vector<int>{1}));
}

TEST(BitSetTest, SizesAndBits) {
    // The counters are global running totals, so the test compares them with their values at the
    // start. Each set must give back what it took, and the refused size of 0 must take nothing.
    uint32_t blocks = CountedBlocks, bytes = CountedBytes;
    // The word count is bits / 32 rounded up: 32 bits fit in 1 word, 33 need 2.
    struct Case { uint32_t bits, words; } cases[] = {{1, 1}, {32, 1}, {33, 2}, {64, 2}, {65, 3}};
    for (const Case& c : cases) {
        BitSet* set = BitSetCreate(c.bits);
        ASSERT_NE(set, nullptr) << c.bits;
        EXPECT_EQ(set->wordCount, c.words) << c.bits;
        BitSetFree(set);
    }
    EXPECT_EQ(BitSetCreate(0), nullptr);
    EXPECT_EQ(CountedBlocks, blocks);
    EXPECT_EQ(CountedBytes, bytes);
}

TEST(BitSetTest, SetTestClear) {
    BitSet* set = BitSetCreate(64);
    ASSERT_NE(set, nullptr);
    BitSetClear(set);
    BitSetSet(set, 31);
    BitSetSet(set, 32);
    BitSetSet(set, 0);
    // The result is the masked bit in its place, not 0 or 1. Bit 31 is the top bit of word 0, and
    // bit 32 is the lowest bit of word 1 and so gives 1.
    EXPECT_EQ(BitSetTest(set, 31), 0x80000000u);
    EXPECT_EQ(BitSetTest(set, 32), 1u);
    EXPECT_EQ(BitSetTest(set, 0), 1u);
    EXPECT_EQ(BitSetTest(set, 33), 0u);
    EXPECT_EQ(set->words[0], 0x80000001u);
    // Bits past the set are neither written nor read.
    BitSetSet(set, 64);
    BitSetSet(set, 0xFFFFFFFFu);
    EXPECT_EQ(BitSetTest(set, 64), 0u);
    BitSetClear(set);
    EXPECT_EQ(BitSetTest(set, 31), 0u);
    EXPECT_EQ(set->words[1], 0u);
    BitSetFree(set);
    // A null set is a no-op.
    BitSetClear(nullptr);
    BitSetSet(nullptr, 3);
    EXPECT_EQ(BitSetTest(nullptr, 3), 0u);
}

}  // namespace
