// A fixed-capacity array for building geometry (the terrain chunks, the hued effects' quads): the
// room is allocated once, Push never grows it (an element past the capacity is refused), and
// CreateArray hands the contents to the engine as a new NiMalloc block that geometry data adopts.
// GeomDataWriterNonNi names the same writer for plain index values.
#pragma once

#include "engine/core/NiMemory.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

template <typename T> class GeomDataWriter
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "geometry elements are copied as bytes");

public:
    // The room is not initialised: elements are plain values, each written before it is read, and
    // a builder's writers are made for every chunk.
    explicit GeomDataWriter(uint32_t capacity)
        : m_data(static_cast<T*>(::operator new(sizeof(T) * capacity))), m_capacity(capacity)
    {
    }
    GeomDataWriter(const GeomDataWriter&) = delete;
    GeomDataWriter& operator=(const GeomDataWriter&) = delete;

    // False, storing nothing, once the writer is full.
    bool Push(const T& value)
    {
        if (m_count >= m_capacity)
            return false;
        m_data[m_count++] = value;
        return true;
    }
    // Room for count more elements, counted as written, for the caller to fill at once; null,
    // adding nothing, when they do not fit.
    T* Extend(uint32_t count)
    {
        if (count > m_capacity - m_count)
            return nullptr;
        T* const at = &m_data[m_count];
        m_count += count;
        return at;
    }
    // Appends as much of the other writer's contents as there is room for; false when any
    // element did not fit.
    bool Append(const GeomDataWriter& other)
    {
        const uint32_t room = m_capacity - m_count;
        const uint32_t taken = other.m_count < room ? other.m_count : room;
        if (taken > 0)
            std::memcpy(&m_data[m_count], other.m_data.get(), sizeof(T) * taken);
        m_count += taken;
        return taken == other.m_count;
    }
    // A new NiMalloc block with the contents; null when the writer is empty.
    T* CreateArray() const
    {
        if (m_count == 0)
            return nullptr;
        auto* block = static_cast<T*>(NiMalloc(sizeof(T) * m_count));
        std::memcpy(block, m_data.get(), sizeof(T) * m_count);
        return block;
    }
    void Clear() { m_count = 0; }
    uint32_t GetCount() const { return m_count; }
    uint32_t Capacity() const { return m_capacity; }
    // Callers pass an index below the count.
    const T& Get(uint32_t index) const { return m_data[index]; }
    T& operator[](uint32_t index) { return m_data[index]; }
    const T& operator[](uint32_t index) const { return m_data[index]; }
    const T* Data() const { return m_data.get(); }

private:
    struct FreeRoom
    {
        void operator()(T* room) const { ::operator delete(static_cast<void*>(room)); }
    };
    std::unique_ptr<T[], FreeRoom> m_data;
    uint32_t m_capacity;
    uint32_t m_count = 0;
};

template <typename T> using GeomDataWriterNonNi = GeomDataWriter<T>;
