// An ordered set of counted references: appended in order, grown by doubling, with an ordered
// removal and a fast removal that moves the last entry into the gap. Nothing prevents an object
// from standing in it twice; callers test with Find first when that matters.
#pragma once

#include "engine/core/NiMemObject.h"

#include <cstdint>
#include <memory>

template <class T> class NiTObjectSet
{
public:
    static constexpr uint32_t kNotFound = 0xFFFFFFFFu;

    NiTObjectSet() = default;
    NiTObjectSet(const NiTObjectSet&) = delete;
    NiTObjectSet& operator=(const NiTObjectSet&) = delete;

    uint32_t GetSize() const { return m_uiSize; }
    uint32_t GetCapacity() const { return m_uiCapacity; }
    const T& GetAt(uint32_t index) const { return m_pData[index]; }

    void Add(const T& element)
    {
        if (m_uiSize == m_uiCapacity)
        {
            Grow(m_uiCapacity == 0 ? 1 : m_uiCapacity * 2);
        }
        m_pData[m_uiSize++] = element;
    }

    // The first index holding the element, or kNotFound.
    uint32_t Find(const T& element) const
    {
        for (uint32_t i = 0; i < m_uiSize; ++i)
        {
            if (m_pData[i] == element)
            {
                return i;
            }
        }
        return kNotFound;
    }

    // Shifts the later entries down: the order of the rest is kept.
    void OrderedRemoveAt(uint32_t index)
    {
        if (index >= m_uiSize)
        {
            return;
        }
        for (uint32_t i = index + 1; i < m_uiSize; ++i)
        {
            m_pData[i - 1] = m_pData[i];
        }
        m_pData[--m_uiSize] = T();
    }

    // Moves the last entry into the gap.
    void RemoveAt(uint32_t index)
    {
        if (index >= m_uiSize)
        {
            return;
        }
        --m_uiSize;
        if (index != m_uiSize)
        {
            m_pData[index] = m_pData[m_uiSize];
        }
        m_pData[m_uiSize] = T();
    }

    // Releases every entry; the room is kept.
    void RemoveAll()
    {
        for (uint32_t i = 0; i < m_uiSize; ++i)
        {
            m_pData[i] = T();
        }
        m_uiSize = 0;
    }

private:
    void Grow(uint32_t capacity)
    {
        if (capacity <= m_uiCapacity)
        {
            throw NiBadAlloc();
        }
        std::unique_ptr<T[]> data(new T[capacity]);
        for (uint32_t i = 0; i < m_uiSize; ++i)
        {
            data[i] = m_pData[i];
        }
        m_pData = std::move(data);
        m_uiCapacity = capacity;
    }

    std::unique_ptr<T[]> m_pData;
    uint32_t m_uiCapacity = 0;
    uint32_t m_uiSize = 0;
};
