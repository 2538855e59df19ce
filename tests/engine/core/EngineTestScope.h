// Test helpers for the engine core: a running engine for the length of a test, and an allocator
// that records every request it gets while serving them from the C heap.
#pragma once

#include "engine/core/NiAllocator.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiInitOptions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <vector>

// Starts the engine with its default allocator before each test and stops it afterwards.
class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override { NiInit(nullptr); }
    void TearDown() override { NiShutdown(); }
};

struct AllocatorCall
{
    enum Kind
    {
        ALLOCATE,
        DEALLOCATE,
        REALLOCATE
    };
    Kind m_kind;
    void* m_memory;
    size_t m_size;
    size_t m_alignment;
    NiMemEventType m_event;
    bool m_accurateSize;
    size_t m_oldSize;
};

class RecordingAllocator : public NiAllocator
{
public:
    explicit RecordingAllocator(bool* deleted = nullptr) : m_deleted(deleted) {}
    ~RecordingAllocator() override
    {
        if (m_deleted)
        {
            *m_deleted = true;
        }
    }

    void* Allocate(size_t& size, size_t& alignment, NiMemEventType event, bool accurateSize, const char*, int,
                   const char*) override
    {
        m_calls.push_back({AllocatorCall::ALLOCATE, nullptr, size, alignment, event, accurateSize, 0});
        if (m_failNext)
        {
            m_failNext = false;
            return nullptr;
        }
        void* memory = nullptr;
        return posix_memalign(&memory, alignment < 16 ? 16 : alignment, size) == 0 ? memory : nullptr;
    }
    void Deallocate(void* memory, NiMemEventType event, size_t size) override
    {
        m_calls.push_back({AllocatorCall::DEALLOCATE, memory, size, 0, event, false, 0});
        std::free(memory);
    }
    void* Reallocate(void* memory, size_t& size, size_t& alignment, NiMemEventType event, bool accurateSize,
                     size_t oldSize, const char*, int, const char*) override
    {
        m_calls.push_back({AllocatorCall::REALLOCATE, memory, size, alignment, event, accurateSize, oldSize});
        return std::realloc(memory, size);
    }
    bool TrackAllocate(const void*, size_t, NiMemEventType, const char*, int, const char*) override
    {
        return false;
    }
    bool TrackDeallocate(const void*, NiMemEventType) override { return false; }
    void Initialize() override { ++m_initializeCalls; }
    void Shutdown() override { ++m_shutdownCalls; }
    bool VerifyAddress(const void*) override { return true; }

    std::vector<AllocatorCall> m_calls;
    bool m_failNext = false;
    int m_initializeCalls = 0;
    int m_shutdownCalls = 0;

private:
    bool* m_deleted;
};

// Starts the engine with a RecordingAllocator it does not own, as the game starts it.
class RecordingEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_options = NiInitOptions(&m_allocator, false);
        NiInit(&m_options);
        m_allocator.m_calls.clear();
    }
    void TearDown() override { NiShutdown(); }

    RecordingAllocator m_allocator;
    NiInitOptions m_options;
};
