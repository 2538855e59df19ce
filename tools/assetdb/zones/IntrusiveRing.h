// The octrees keep each node's items in a circular, doubly linked ring whose head the node holds.
#pragma once

namespace tessmor
{
template <class Item> void JoinItemRing(Item* item, Item*& head)
{
    if (head == nullptr)
    {
        item->next = item;
        item->previous = item;
        head = item;
        return;
    }
    item->next = head;
    item->previous = head->previous;
    head->previous->next = item;
    head->previous = item;
}

// True when the item was the ring's last.
template <class Item> bool LeaveItemRing(Item* item, Item*& head)
{
    if (item->next == item)
    {
        head = nullptr;
        return true;
    }
    item->previous->next = item->next;
    item->next->previous = item->previous;
    if (head == item)
        head = item->next;
    return false;
}
} // namespace tessmor
