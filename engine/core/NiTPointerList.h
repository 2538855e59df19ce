// Doubly linked list of pointer-sized elements (raw pointers or counted references) whose nodes
// come from the shared engine node pool.
#pragma once

#include "engine/core/NiMemObject.h"
#include "engine/core/NiTPointerAllocator.h"

#include <cstdint>
#include <new>

// A position in a list: the node, or null past either end.
using NiTListIterator = void*;

template <class T> class NiTPointerList : public NiMemObject
{
    struct Node
    {
        Node* m_next;
        Node* m_prev;
        T m_element;
    };
    static_assert(sizeof(Node) <= NiTPointerAllocator::kNodeSize, "elements must be pointer-sized");

public:
    NiTPointerList() = default;
    virtual ~NiTPointerList() { RemoveAll(); }
    NiTPointerList(const NiTPointerList&) = delete;
    NiTPointerList& operator=(const NiTPointerList&) = delete;

    uint32_t GetSize() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }

    // Both return false (and store nothing) when no node can be had.
    bool AddHead(const T& element)
    {
        Node* node = NewNode(element);
        if (node == nullptr)
        {
            return false;
        }
        node->m_next = m_head;
        if (m_head)
        {
            m_head->m_prev = node;
        }
        else
        {
            m_tail = node;
        }
        m_head = node;
        ++m_count;
        return true;
    }
    bool AddTail(const T& element)
    {
        Node* node = NewNode(element);
        if (node == nullptr)
        {
            return false;
        }
        node->m_prev = m_tail;
        if (m_tail)
        {
            m_tail->m_next = node;
        }
        else
        {
            m_head = node;
        }
        m_tail = node;
        ++m_count;
        return true;
    }

    T RemoveHead() { return m_head ? RemovePos(m_head) : T(); }
    T RemoveTail() { return m_tail ? RemovePos(m_tail) : T(); }

    // The position of the first occurrence, or null.
    NiTListIterator FindPos(const T& element) const
    {
        for (Node* node = m_head; node; node = node->m_next)
        {
            if (node->m_element == element)
            {
                return node;
            }
        }
        return nullptr;
    }

    // Unlinks the node at a position and returns its element.
    T RemovePos(NiTListIterator position)
    {
        Node* node = static_cast<Node*>(position);
        if (node == nullptr)
        {
            return T();
        }
        if (node->m_prev)
        {
            node->m_prev->m_next = node->m_next;
        }
        else
        {
            m_head = node->m_next;
        }
        if (node->m_next)
        {
            node->m_next->m_prev = node->m_prev;
        }
        else
        {
            m_tail = node->m_prev;
        }
        --m_count;
        T element = node->m_element;
        DeleteNode(node);
        return element;
    }

    // Removes the first occurrence; returns it (a zero value when absent).
    T Remove(const T& element) { return RemovePos(FindPos(element)); }

    void RemoveAll()
    {
        Node* node = m_head;
        while (node)
        {
            Node* next = node->m_next;
            DeleteNode(node);
            node = next;
        }
        m_head = nullptr;
        m_tail = nullptr;
        m_count = 0;
    }

    // Iteration from head to tail (or back): positions, and the element at one.
    NiTListIterator GetHeadPos() const { return m_head; }
    NiTListIterator GetTailPos() const { return m_tail; }
    NiTListIterator GetNextPos(NiTListIterator position) const
    {
        return position ? static_cast<Node*>(position)->m_next : nullptr;
    }
    NiTListIterator GetPrevPos(NiTListIterator position) const
    {
        return position ? static_cast<Node*>(position)->m_prev : nullptr;
    }
    T Get(NiTListIterator position) const { return position ? static_cast<Node*>(position)->m_element : T(); }
    // The element at a valid position, without a copy: walks that only look at each element use
    // it together with GetNextPos.
    const T& GetRef(NiTListIterator position) const { return static_cast<Node*>(position)->m_element; }
    // The element at a position, moving the position on to the next node.
    T GetNext(NiTListIterator& position) const
    {
        Node* node = static_cast<Node*>(position);
        if (node == nullptr)
        {
            return T();
        }
        position = node->m_next;
        return node->m_element;
    }
    T GetHead() const { return m_head ? m_head->m_element : T(); }
    T GetTail() const { return m_tail ? m_tail->m_element : T(); }

private:
    static Node* NewNode(const T& element)
    {
        void* memory = NiTPointerAllocator::Allocate();
        if (memory == nullptr)
        {
            return nullptr;
        }
        return new (memory) Node{nullptr, nullptr, element};
    }
    static void DeleteNode(Node* node)
    {
        node->~Node();
        NiTPointerAllocator::Deallocate(node);
    }

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    uint32_t m_count = 0;
};
