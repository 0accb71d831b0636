// The library's lists (a session's queues, a game's players, a player's
// connections) link their members through `head` (previous) and `tail`
// (next) and keep a head end and a tail end, where the tail end stays NULL
// while the list holds one member. Portable.
#ifndef IPDRIVE_LINKS_H
#define IPDRIVE_LINKS_H

template <class T> void linkAppend(T** first, T** last, T* item)
{
    item->head = nullptr;
    item->tail = nullptr;
    if (*first == nullptr) {
        *first = item;
        return;
    }
    T* end = *last ? *last : *first;
    end->tail = item;
    item->head = end;
    *last = item;
}

// Unlinks a member; false (and nothing changed) when it is not in the list.
// `count` is the number of members before the call.
template <class T> bool linkRemove(T** first, T** last, T* item, int count)
{
    T* at = *first;
    while (at != nullptr && at != item) at = at->tail;
    if (at == nullptr) return false;
    if (item->head) item->head->tail = item->tail;
    else *first = item->tail;
    if (item->tail) item->tail->head = item->head;
    else if (*last == item) *last = item->head;
    if (count - 1 <= 1) *last = nullptr;
    item->head = item->tail = nullptr;
    return true;
}

#endif
