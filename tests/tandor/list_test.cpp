/*
 * Exercises a doubly linked list that keeps its elements between a head and a tail sentinel, which
 * point at each other while the list is empty. Each test builds its own lists, changes them at the
 * ends or through the link handles that addFirst and addLast return, then compares payloads and
 * length. Destruction comes last because the handles and the sentinels are read until then.
 */
#include "tandor/list.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tandor;

namespace {

// Starts behind the head sentinel and stops at the tail, so neither marker payload is collected
// and an empty list gives an empty vector.
std::vector<intptr_t> contents(LinkedList* list) {
    std::vector<intptr_t> out;
    for (Link* l = list->head->next; !isTail(l); l = l->next) out.push_back(l->data);
    return out;
}

TEST(LinkedList, EmptyListHasLinkedSentinels) {
    LinkedList* list = createLinkedList();
    EXPECT_TRUE(isEmpty(list));
    EXPECT_EQ(length(list), 0);
    EXPECT_EQ(list->head->next, list->tail);
    EXPECT_EQ(list->tail->prev, list->head);
    EXPECT_EQ(list->head->prev, nullptr);
    EXPECT_EQ(list->tail->next, nullptr);
    EXPECT_EQ(list->head->data, 0xDEAD0000);
    EXPECT_EQ(list->tail->data, 0xDEADFFFF);
    EXPECT_EQ(list->head->list, list);
    EXPECT_EQ(list->tail->list, list);
    // With no element, the link after the head is the tail, so its marker comes back instead of a
    // payload.
    EXPECT_EQ(getFirst(list), 0xDEADFFFF);
    deleteLast(list);  // no effect on an empty list
    EXPECT_TRUE(isEmpty(list));
    destroyLinkedList(list);
}

TEST(LinkedList, AddAtBothEndsAndTraverse) {
    LinkedList* list = createLinkedList();
    addLast(list, 2);
    addFirst(list, 1);
    addLast(list, 3);
    EXPECT_EQ(contents(list), (std::vector<intptr_t>{1, 2, 3}));
    EXPECT_EQ(length(list), 3);
    EXPECT_EQ(getFirst(list), 1);
    deleteLast(list);
    EXPECT_EQ(contents(list), (std::vector<intptr_t>{1, 2}));
    EXPECT_EQ(length(list), 2);
    destroyLinkedList(list);
}

TEST(LinkedList, HandlesRemoveTheirElementAndKeepTheOwnersLength) {
    LinkedList* a = createLinkedList();
    LinkedList* b = createLinkedList();
    Link* a1 = addLast(a, 10);
    Link* a2 = addLast(a, 20);
    addLast(a, 30);
    Link* b1 = addFirst(b, -7);  // payloads are sign-extended node ids
    EXPECT_EQ(a2->list, a);
    EXPECT_EQ(deleteNode(a2), 20);
    EXPECT_EQ(contents(a), (std::vector<intptr_t>{10, 30}));
    EXPECT_EQ(length(a), 2);
    EXPECT_EQ(static_cast<int>(deleteNode(b1)), -7);
    EXPECT_TRUE(isEmpty(b));
    // Emptying b must leave the count of a alone.
    EXPECT_EQ(length(a), 2);
    EXPECT_EQ(deleteNode(a1), 10);
    EXPECT_EQ(contents(a), (std::vector<intptr_t>{30}));
    destroyLinkedList(a);
    destroyLinkedList(b);
}

}  // namespace
