// A doubly linked list with head and tail sentinels whose element links double
// as removal handles.
//
// Every element is one heap-allocated `Link`; a pointer to it stays valid, and
// removes exactly that element in constant time through `deleteNode`, until the
// element is removed. Each link knows its owning list so that removal through
// the link alone keeps the list's `length`. The head sentinel carries the
// marker 0xDEAD0000, the tail sentinel 0xDEADFFFF; correct callers never read
// them as elements. Callers own the lists they create and free them with
// `destroyLinkedList`, which frees the links but never the payloads.
//
// Traversal: start at `head->next` and advance with `next` until `isTail`.
#pragma once

#include <cstdint>

namespace tandor {

struct LinkedList;

struct Link {
    intptr_t data;
    Link* next;
    Link* prev;
    LinkedList* list;
};

struct LinkedList {
    Link* head;
    Link* tail;
    int length;
};

LinkedList* createLinkedList();
void destroyLinkedList(LinkedList* list);
Link* addFirst(LinkedList* list, intptr_t data);
Link* addLast(LinkedList* list, intptr_t data);
intptr_t getFirst(LinkedList* list);  // payload of head->next; test isEmpty first
intptr_t deleteNode(Link* link);      // unlinks and frees an element link
void deleteLast(LinkedList* list);    // no effect on an empty list
bool isEmpty(LinkedList* list);
int length(LinkedList* list);
bool isTail(Link* link);

}  // namespace tandor
