/*
 * Implements the list so that every element sits between two links, the sentinels at the ends.
 * Insertion and removal therefore need no empty-list case; both additions go through insertBetween
 * and both removals through deleteNode, which keep length in step.
 */
#include "tandor/list.h"

namespace tandor {

namespace {

constexpr intptr_t kHeadMarker = 0xDEAD0000;
constexpr intptr_t kTailMarker = 0xDEADFFFF;

// before and after must be neighbours in list, or the links between them would be lost.
Link* insertBetween(LinkedList* list, Link* before, Link* after, intptr_t data) {
    Link* link = new Link{data, after, before, list};
    before->next = link;
    after->prev = link;
    ++list->length;
    return link;
}

}  // namespace

LinkedList* createLinkedList() {
    LinkedList* list = new LinkedList{nullptr, nullptr, 0};
    list->head = new Link{kHeadMarker, nullptr, nullptr, list};
    list->tail = new Link{kTailMarker, nullptr, list->head, list};
    list->head->next = list->tail;
    return list;
}

// Starts at the head sentinel itself, so both sentinels are freed with the elements.
void destroyLinkedList(LinkedList* list) {
    Link* link = list->head;
    while (link) {
        Link* next = link->next;
        delete link;
        link = next;
    }
    delete list;
}

Link* addFirst(LinkedList* list, intptr_t data) {
    return insertBetween(list, list->head, list->head->next, data);
}

Link* addLast(LinkedList* list, intptr_t data) {
    return insertBetween(list, list->tail->prev, list->tail, data);
}

// On an empty list this returns the tail's marker.
intptr_t getFirst(LinkedList* list) { return list->head->next->data; }

// Must not get a sentinel: one of its neighbours is null and is dereferenced here.
intptr_t deleteNode(Link* link) {
    intptr_t data = link->data;
    link->prev->next = link->next;
    link->next->prev = link->prev;
    --link->list->length;
    delete link;
    return data;
}

void deleteLast(LinkedList* list) {
    if (!isEmpty(list)) deleteNode(list->tail->prev);
}

bool isEmpty(LinkedList* list) { return list->head->next == list->tail; }

int length(LinkedList* list) { return list->length; }

bool isTail(Link* link) { return link->next == nullptr; }

}  // namespace tandor
