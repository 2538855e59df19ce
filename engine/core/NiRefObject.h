// Intrusive, thread-safe reference counting for engine objects: the object is deleted by the
// release that brings its count to zero.
#pragma once

#include "engine/core/NiMemObject.h"

#include <atomic>
#include <cstdint>

class NiRefObject : public NiMemObject
{
public:
    NiRefObject();
    virtual ~NiRefObject();
    NiRefObject(const NiRefObject&) = delete;
    NiRefObject& operator=(const NiRefObject&) = delete;

    // Deletes the object; a subclass may route its own deletion.
    virtual void DeleteThis();

    void IncRefCount() { m_refCount.fetch_add(1, std::memory_order_relaxed); }
    void DecRefCount()
    {
        if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            DeleteThis();
        }
    }
    uint32_t GetRefCount() const { return m_refCount.load(std::memory_order_relaxed); }

    // Live NiRefObjects in the process, for diagnostics.
    static int32_t GetTotalObjectCount();

private:
    std::atomic<uint32_t> m_refCount{0};
};
