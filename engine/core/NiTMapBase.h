// Hash map base of the engine: a bucket array of singly linked (next, key, value) nodes that come
// from the shared node pool. Subclasses choose how keys hash and compare.
#pragma once

#include "engine/core/NiMemObject.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiTPointerAllocator.h"

#include <cstdint>
#include <cstring>
#include <new>

using NiTMapIterator = void*;

template <class TKey, class TVal> class NiTMapBase : public NiMemObject
{
protected:
    struct Item
    {
        Item* m_next;
        TKey m_key;
        TVal m_val;
    };
    static_assert(sizeof(Item) <= NiTPointerAllocator::kNodeSize, "keys and values must be pointer-sized");

public:
    static constexpr uint32_t kDefaultBuckets = 37;

    explicit NiTMapBase(uint32_t hashSize = kDefaultBuckets) : m_hashSize(hashSize == 0 ? 1 : hashSize) {}
    virtual ~NiTMapBase()
    {
        // Subclasses have already emptied the map in their own destructors (their virtuals are gone here).
        NiFree(m_table);
    }
    NiTMapBase(const NiTMapBase&) = delete;
    NiTMapBase& operator=(const NiTMapBase&) = delete;

    uint32_t GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    uint32_t GetHashSize() const { return m_hashSize; }

    // Replaces the value of an existing key, else adds a node at the front of its bucket.
    // False when the map could not get memory.
    bool SetAt(TKey key, TVal val)
    {
        if (!EnsureTable())
        {
            return false;
        }
        const uint32_t index = KeyToHashIndex(key);
        for (Item* item = m_table[index]; item; item = item->m_next)
        {
            if (IsKeysEqual(item->m_key, key))
            {
                item->m_val = val;
                return true;
            }
        }
        Item* item = NewItem();
        if (item == nullptr)
        {
            return false;
        }
        SetValue(item, key, val);
        item->m_next = m_table[index];
        m_table[index] = item;
        ++m_count;
        return true;
    }

    bool GetAt(TKey key, TVal& val) const
    {
        if (m_table == nullptr)
        {
            return false;
        }
        for (Item* item = m_table[KeyToHashIndex(key)]; item; item = item->m_next)
        {
            if (IsKeysEqual(item->m_key, key))
            {
                val = item->m_val;
                return true;
            }
        }
        return false;
    }

    bool RemoveAt(TKey key)
    {
        if (m_table == nullptr)
        {
            return false;
        }
        Item** link = &m_table[KeyToHashIndex(key)];
        for (Item* item = *link; item; link = &item->m_next, item = item->m_next)
        {
            if (IsKeysEqual(item->m_key, key))
            {
                *link = item->m_next;
                DeleteItem(item);
                --m_count;
                return true;
            }
        }
        return false;
    }

    void RemoveAll()
    {
        if (m_table == nullptr)
        {
            return;
        }
        for (uint32_t i = 0; i < m_hashSize; ++i)
        {
            Item* item = m_table[i];
            while (item)
            {
                Item* next = item->m_next;
                DeleteItem(item);
                item = next;
            }
            m_table[i] = nullptr;
        }
        m_count = 0;
    }

    // Iteration in bucket order.
    NiTMapIterator GetFirstPos() const
    {
        if (m_table == nullptr)
        {
            return nullptr;
        }
        for (uint32_t i = 0; i < m_hashSize; ++i)
        {
            if (m_table[i])
            {
                return m_table[i];
            }
        }
        return nullptr;
    }
    void GetNext(NiTMapIterator& position, TKey& key, TVal& val) const
    {
        Item* item = static_cast<Item*>(position);
        key = item->m_key;
        val = item->m_val;
        if (item->m_next)
        {
            position = item->m_next;
            return;
        }
        for (uint32_t i = KeyToHashIndex(item->m_key) + 1; i < m_hashSize; ++i)
        {
            if (m_table[i])
            {
                position = m_table[i];
                return;
            }
        }
        position = nullptr;
    }

protected:
    // Node operations in the map's table of virtual operations.
    virtual void SetValue(Item* item, TKey key, TVal val)
    {
        item->m_key = key;
        item->m_val = val;
    }
    virtual void ClearValue(Item*) {}
    virtual Item* NewItem()
    {
        void* memory = NiTPointerAllocator::Allocate();
        return memory ? new (memory) Item{nullptr, TKey(), TVal()} : nullptr;
    }
    virtual void DeleteItem(Item* item)
    {
        ClearValue(item);
        item->~Item();
        NiTPointerAllocator::Deallocate(item);
    }
    // How keys hash and compare.
    virtual uint32_t KeyToHashIndex(TKey key) const = 0;
    virtual bool IsKeysEqual(TKey key1, TKey key2) const { return key1 == key2; }

private:
    bool EnsureTable()
    {
        if (m_table == nullptr)
        {
            m_table = static_cast<Item**>(NiMalloc(sizeof(Item*) * m_hashSize));
            if (m_table == nullptr)
            {
                return false;
            }
            std::memset(m_table, 0, sizeof(Item*) * m_hashSize);
        }
        return true;
    }

    uint32_t m_hashSize;
    Item** m_table = nullptr;
    uint32_t m_count = 0;
};
