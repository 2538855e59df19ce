// The engine's malloc family and class operators: which request reaches the installed allocator.
#include "engine/core/NiMemory.h"
#include "engine/core/NiMemObject.h"

#include "tests/engine/core/EngineTestScope.h"

#include <string>

namespace
{
struct Small : NiMemObject
{
    char m_bytes[24];
};

using MallocFamilyTest = RecordingEngineTest;

TEST_F(MallocFamilyTest, ZeroByteRequestsAskForOneByte)
{
    void* block = NiMalloc(0);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(m_allocator.m_calls.size(), 1u);
    EXPECT_EQ(m_allocator.m_calls[0].m_size, 1u);
    EXPECT_EQ(m_allocator.m_calls[0].m_event, NI_MALLOC);
    EXPECT_FALSE(m_allocator.m_calls[0].m_accurateSize);
    NiFree(block);

    m_allocator.m_calls.clear();
    void* array = NiMemObject::operator new[](0);
    ASSERT_EQ(m_allocator.m_calls.size(), 1u);
    EXPECT_EQ(m_allocator.m_calls[0].m_size, 1u);
    EXPECT_EQ(m_allocator.m_calls[0].m_event, NI_OPER_NEW_ARRAY);
    NiMemObject::operator delete[](array);
    EXPECT_EQ(m_allocator.m_calls.back().m_event, NI_OPER_DELETE_ARRAY);
    EXPECT_EQ(m_allocator.m_calls.back().m_size, kNiMemUnknownSize);
}

TEST_F(MallocFamilyTest, EachEntryPointSendsItsEvent)
{
    struct Case
    {
        const char* name;
        void* (*run)(void*);
        AllocatorCall::Kind kind;
        NiMemEventType event;
        size_t size;
        size_t alignment;
    };
    const Case cases[] = {
        {"malloc", [](void*) { return NiMalloc(40); }, AllocatorCall::ALLOCATE, NI_MALLOC, 40,
         kNiMemDefaultAlignment},
        {"aligned malloc", [](void*) { return NiAlignedMalloc(40, 64); }, AllocatorCall::ALLOCATE,
         NI_ALIGNEDMALLOC, 40, 64},
        {"realloc", [](void* p) { return NiRealloc(p, 80); }, AllocatorCall::REALLOCATE, NI_REALLOC, 80,
         kNiMemDefaultAlignment},
        {"aligned realloc", [](void* p) { return NiAlignedRealloc(p, 80, 32); }, AllocatorCall::REALLOCATE,
         NI_ALIGNEDREALLOC, 80, 32},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        void* existing = NiMalloc(8);
        m_allocator.m_calls.clear();
        void* result = c.run(existing);
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(m_allocator.m_calls.size(), 1u);
        const AllocatorCall& call = m_allocator.m_calls[0];
        EXPECT_EQ(call.m_kind, c.kind);
        EXPECT_EQ(call.m_event, c.event);
        EXPECT_EQ(call.m_size, c.size);
        EXPECT_EQ(call.m_alignment, c.alignment);
        if (c.kind == AllocatorCall::REALLOCATE)
        {
            EXPECT_EQ(call.m_oldSize, kNiMemUnknownSize);
            NiFree(result);
        }
        else
        {
            NiFree(existing);
            if (c.event == NI_ALIGNEDMALLOC)
            {
                NiAlignedFree(result);
            }
            else
            {
                NiFree(result);
            }
        }
    }
}

TEST_F(MallocFamilyTest, ReallocToZeroFreesAndReallocOfNullAllocates)
{
    void* block = NiMalloc(16);
    m_allocator.m_calls.clear();
    EXPECT_EQ(NiRealloc(block, 0), nullptr);
    ASSERT_EQ(m_allocator.m_calls.size(), 1u);
    EXPECT_EQ(m_allocator.m_calls[0].m_kind, AllocatorCall::DEALLOCATE);
    EXPECT_EQ(m_allocator.m_calls[0].m_event, NI_FREE);
    EXPECT_EQ(m_allocator.m_calls[0].m_size, kNiMemUnknownSize);

    m_allocator.m_calls.clear();
    void* fresh = NiRealloc(nullptr, 12);
    ASSERT_EQ(m_allocator.m_calls.size(), 1u);
    EXPECT_EQ(m_allocator.m_calls[0].m_kind, AllocatorCall::ALLOCATE);
    EXPECT_EQ(m_allocator.m_calls[0].m_event, NI_MALLOC);
    EXPECT_EQ(m_allocator.m_calls[0].m_size, 12u);
    NiFree(fresh);

    void* aligned = NiAlignedMalloc(16, 64);
    m_allocator.m_calls.clear();
    EXPECT_EQ(NiAlignedRealloc(aligned, 0, 64), nullptr);
    ASSERT_EQ(m_allocator.m_calls.size(), 1u);
    EXPECT_EQ(m_allocator.m_calls[0].m_event, NI_ALIGNEDFREE);
}

TEST_F(MallocFamilyTest, FreeingNullReachesNoAllocator)
{
    NiFree(nullptr);
    NiAlignedFree(nullptr);
    NiMemObject::operator delete(nullptr, 8);
    NiMemObject::operator delete[](nullptr);
    EXPECT_TRUE(m_allocator.m_calls.empty());
}

TEST_F(MallocFamilyTest, AHeldPointerIsFreedOnceWithoutASizeAndCleared)
{
    void* held = NiMalloc(16);
    m_allocator.m_calls.clear();
    NiFreeHeldPointer(&held);
    EXPECT_EQ(held, nullptr);
    NiFreeHeldPointer(&held);
    void* empty = nullptr;
    NiFreeHeldPointer(&empty);
    ASSERT_EQ(m_allocator.m_calls.size(), 1u);
    EXPECT_EQ(m_allocator.m_calls[0].m_kind, AllocatorCall::DEALLOCATE);
    EXPECT_EQ(m_allocator.m_calls[0].m_event, NI_FREE);
    EXPECT_EQ(m_allocator.m_calls[0].m_size, kNiMemUnknownSize);
}

TEST_F(MallocFamilyTest, ObjectsUseAccurateSizesBothWays)
{
    Small* object = new Small;
    ASSERT_EQ(m_allocator.m_calls.size(), 1u);
    EXPECT_EQ(m_allocator.m_calls[0].m_event, NI_OPER_NEW);
    EXPECT_TRUE(m_allocator.m_calls[0].m_accurateSize);
    EXPECT_EQ(m_allocator.m_calls[0].m_size, sizeof(Small));
    delete object;
    ASSERT_EQ(m_allocator.m_calls.size(), 2u);
    EXPECT_EQ(m_allocator.m_calls[1].m_event, NI_OPER_DELETE);
    EXPECT_EQ(m_allocator.m_calls[1].m_size, sizeof(Small));
}

TEST_F(MallocFamilyTest, FailedObjectAllocationThrowsBadAllocation)
{
    m_allocator.m_failNext = true;
    try
    {
        Small* object = new Small;
        delete object;
        FAIL() << "no exception";
    }
    catch (const std::bad_alloc& error)
    {
        EXPECT_EQ(std::string(error.what()), "bad allocation");
    }
    m_allocator.m_failNext = true;
    EXPECT_EQ(NiMalloc(10), nullptr);
}

TEST_F(MallocFamilyTest, StrdupCopiesThroughTheEngineAllocator)
{
    EXPECT_EQ(NiStrdup(nullptr), nullptr);
    char* copy = NiStrdup("Root");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "Root");
    EXPECT_EQ(m_allocator.m_calls[0].m_size, 5u);
    NiFree(copy);
}

TEST(MallocFamilyWithoutEngine, ReturnsNullAndIgnoresFrees)
{
    EXPECT_EQ(NiMalloc(10), nullptr);
    NiFree(reinterpret_cast<void*>(0x10));
    EXPECT_THROW((void)new Small, std::bad_alloc);
}
} // namespace
