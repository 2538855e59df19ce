// A pool of objects that are constructed in blocks and never given back to the allocator before
// the pool goes: shaders rebuild their passes per draw, so steady-state building allocates nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

template <class T> class NiD3DObjectPool
{
public:
    explicit NiD3DObjectPool(size_t initialSize) : m_uiNextSize(initialSize), m_uiInitialSize(initialSize) {}
    ~NiD3DObjectPool()
    {
        for (T* block : m_kBlocks)
        {
            delete[] block;
        }
    }
    NiD3DObjectPool(const NiD3DObjectPool&) = delete;
    NiD3DObjectPool& operator=(const NiD3DObjectPool&) = delete;

    // An empty free stack gets a block of the next size, which then doubles.
    T* Take()
    {
        if (m_kFree.empty())
        {
            Grow();
        }
        T* object = m_kFree.back();
        m_kFree.pop_back();
        return object;
    }
    // A second return of the same object is ignored.
    void Return(T* object)
    {
        if (object == nullptr || std::find(m_kFree.begin(), m_kFree.end(), object) != m_kFree.end())
        {
            return;
        }
        m_kFree.push_back(object);
    }

    size_t GetFreeCount() const { return m_kFree.size(); }
    size_t GetAllocatedCount() const { return m_uiAllocated; }
    size_t GetNextBlockSize() const { return m_uiNextSize; }
    size_t GetInitialSize() const { return m_uiInitialSize; }

private:
    void Grow()
    {
        const size_t count = m_uiNextSize;
        T* block = new T[count];
        m_kBlocks.push_back(block);
        m_uiAllocated += count;
        // Room for every object, so that returns never allocate.
        m_kFree.reserve(m_uiAllocated);
        for (size_t i = count; i > 0; --i)
        {
            m_kFree.push_back(&block[i - 1]);
        }
        m_uiNextSize *= 2;
    }

    std::vector<T*> m_kFree;
    std::vector<T*> m_kBlocks;
    size_t m_uiNextSize;
    size_t m_uiInitialSize;
    size_t m_uiAllocated = 0;
};
