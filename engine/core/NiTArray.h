// The engine's growable arrays with 16-bit counts: NiTPrimitiveArray for plain values (storage
// from NiMalloc) and NiTObjectArray for counted references (storage from the class operators).
// Slots below the used size may be empty (a zero value).
#pragma once

#include "engine/core/NiMemObject.h"
#include "engine/core/NiMemory.h"

#include <cstdint>
#include <cstring>
#include <new>

// Storage for plain values: raw NiMalloc memory.
template <class T> class NiTMallocInterface
{
public:
    static T* Allocate(uint32_t count)
    {
        T* base = static_cast<T*>(NiMalloc(sizeof(T) * count));
        if (base != nullptr)
        {
            for (uint32_t i = 0; i < count; ++i)
            {
                new (&base[i]) T();
            }
        }
        return base;
    }
    static void Deallocate(T* base, uint32_t) { NiFree(base); }
};

// Storage for counted references: constructed through the engine's array operators.
template <class T> class NiTNewInterface
{
public:
    static T* Allocate(uint32_t count)
    {
        void* raw = NiMemObject::operator new[](sizeof(T) * count);
        T* base = static_cast<T*>(raw);
        for (uint32_t i = 0; i < count; ++i)
        {
            new (&base[i]) T();
        }
        return base;
    }
    static void Deallocate(T* base, uint32_t count)
    {
        if (base == nullptr)
        {
            return;
        }
        for (uint32_t i = count; i-- > 0;)
        {
            base[i].~T();
        }
        NiMemObject::operator delete[](base);
    }
};

template <class T, class TAlloc> class NiTArray : public NiMemObject
{
public:
    // Returned by Add and AddFirstEmpty when nothing was stored.
    static constexpr uint16_t kInvalidIndex = 0xFFFF;
    // Largest capacity: indices stay below kInvalidIndex.
    static constexpr uint32_t kMaxCapacity = 0xFFFF;

    explicit NiTArray(uint32_t maxSize = 0, uint32_t growBy = 1)
        : m_growBy(static_cast<uint16_t>(growBy > kMaxCapacity ? kMaxCapacity : growBy))
    {
        SetSize(maxSize);
    }
    virtual ~NiTArray()
    {
        for (uint32_t i = 0; i < m_size; ++i)
        {
            m_base[i] = T();
        }
        TAlloc::Deallocate(m_base, m_maxSize);
    }
    NiTArray(const NiTArray&) = delete;
    NiTArray& operator=(const NiTArray&) = delete;

    uint32_t GetSize() const { return m_size; }
    uint32_t GetEffectiveSize() const { return m_validCount; }
    uint32_t GetAllocatedSize() const { return m_maxSize; }
    uint32_t GetGrowBy() const { return m_growBy; }
    void SetGrowBy(uint32_t growBy)
    {
        m_growBy = static_cast<uint16_t>(growBy > kMaxCapacity ? kMaxCapacity : growBy);
    }
    T* GetBase() const { return m_base; }

    // The element at an index; a zero value beyond the used size.
    T GetAt(uint32_t index) const { return index < m_size ? m_base[index] : T(); }

    // Changes the capacity; entries at and above a smaller capacity are released first.
    // Capacities above kMaxCapacity are refused (false).
    bool SetSize(uint32_t maxSize)
    {
        if (maxSize > kMaxCapacity)
        {
            return false;
        }
        if (maxSize == m_maxSize)
        {
            return true;
        }
        if (maxSize < m_size)
        {
            for (uint32_t i = maxSize; i < m_size; ++i)
            {
                if (m_base[i] != T())
                {
                    m_base[i] = T();
                    --m_validCount;
                }
            }
            m_size = static_cast<uint16_t>(maxSize);
            m_firstEmpty = m_firstEmpty < m_size ? m_firstEmpty : m_size;
        }
        T* base = nullptr;
        if (maxSize != 0)
        {
            base = TAlloc::Allocate(maxSize);
            if (base == nullptr)
            {
                return false;
            }
            for (uint32_t i = 0; i < m_size; ++i)
            {
                base[i] = m_base[i];
                m_base[i] = T();
            }
        }
        TAlloc::Deallocate(m_base, m_maxSize);
        m_base = base;
        m_maxSize = static_cast<uint16_t>(maxSize);
        return true;
    }

    // Stores a value below the capacity; an index at or beyond the capacity is ignored.
    void SetAt(uint32_t index, const T& value)
    {
        if (index >= m_maxSize)
        {
            return;
        }
        const bool valueSet = value != T();
        if (!valueSet && index < m_firstEmpty)
        {
            m_firstEmpty = static_cast<uint16_t>(index);
        }
        if (index < m_size)
        {
            const bool wasSet = m_base[index] != T();
            if (wasSet && !valueSet)
            {
                --m_validCount;
            }
            else if (!wasSet && valueSet)
            {
                ++m_validCount;
            }
        }
        else
        {
            m_size = static_cast<uint16_t>(index + 1);
            if (valueSet)
            {
                ++m_validCount;
            }
        }
        m_base[index] = value;
    }

    // Grows to index + 1 by the growth step if needed, then stores; false when it cannot grow.
    bool SetAtGrow(uint32_t index, const T& value)
    {
        if (index >= m_maxSize)
        {
            uint32_t wanted = m_maxSize + m_growBy;
            if (wanted <= index)
            {
                wanted = index + 1;
            }
            if (wanted > kMaxCapacity || !SetSize(wanted))
            {
                return false;
            }
        }
        SetAt(index, value);
        return true;
    }

    // Stores at the used size, growing by the growth step or by half the capacity, whichever is
    // more, so that n values appended cost O(n) copies in all; kInvalidIndex when the array cannot
    // grow (a growth step of 0, or the largest capacity reached).
    uint16_t Add(const T& value)
    {
        if (m_size == m_maxSize)
        {
            const uint32_t step = m_growBy > m_maxSize / 2u ? m_growBy : m_maxSize / 2u;
            const uint32_t wanted =
                uint32_t{m_maxSize} + step < kMaxCapacity ? uint32_t{m_maxSize} + step : kMaxCapacity;
            if (m_growBy == 0 || wanted <= m_maxSize || !SetSize(wanted))
            {
                return kInvalidIndex;
            }
        }
        const uint16_t index = m_size;
        SetAt(index, value);
        return index;
    }

    // Fills the first empty slot below the used size, else adds; kInvalidIndex for an empty value.
    // The search starts where no empty slot can lie below, so filling a full array costs nothing.
    uint16_t AddFirstEmpty(const T& value)
    {
        if (value == T())
        {
            return kInvalidIndex;
        }
        for (uint16_t i = m_firstEmpty; i < m_size; ++i)
        {
            if (m_base[i] == T())
            {
                m_base[i] = value;
                ++m_validCount;
                m_firstEmpty = static_cast<uint16_t>(i + 1);
                return i;
            }
        }
        m_firstEmpty = m_size;
        const uint16_t index = Add(value);
        if (index != kInvalidIndex)
        {
            m_firstEmpty = m_size;
        }
        return index;
    }

    // Empties a slot and returns what it held; removing the last slot shortens the used size.
    T RemoveAt(uint32_t index)
    {
        if (index >= m_size)
        {
            return T();
        }
        T old = m_base[index];
        m_base[index] = T();
        if (old != T())
        {
            --m_validCount;
        }
        if (index < m_firstEmpty)
        {
            m_firstEmpty = static_cast<uint16_t>(index);
        }
        if (index + 1 == m_size)
        {
            --m_size;
        }
        return old;
    }

    // Empties every slot; the capacity stays.
    void RemoveAll()
    {
        for (uint32_t i = 0; i < m_size; ++i)
        {
            m_base[i] = T();
        }
        m_size = 0;
        m_validCount = 0;
        m_firstEmpty = 0;
    }

private:
    T* m_base = nullptr;
    uint16_t m_maxSize = 0;
    uint16_t m_size = 0;
    uint16_t m_validCount = 0;
    // No slot below this index is empty (it may be at or below the first empty one).
    uint16_t m_firstEmpty = 0;
    uint16_t m_growBy;
};

template <class T> class NiTPrimitiveArray : public NiTArray<T, NiTMallocInterface<T>>
{
public:
    explicit NiTPrimitiveArray(uint32_t maxSize = 0, uint32_t growBy = 1)
        : NiTArray<T, NiTMallocInterface<T>>(maxSize, growBy)
    {
    }
};

// T is a counted reference (NiPointer); releasing a slot releases its object.
template <class T> class NiTObjectArray : public NiTArray<T, NiTNewInterface<T>>
{
public:
    explicit NiTObjectArray(uint32_t maxSize = 0, uint32_t growBy = 1)
        : NiTArray<T, NiTNewInterface<T>>(maxSize, growBy)
    {
    }
};
