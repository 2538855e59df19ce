// The engine's arrays, pointer lists, pointer maps and string maps, and their shared node pool.
#include "engine/core/NiObject.h"
#include "engine/core/NiSystem.h"
#include "engine/core/NiTArray.h"
#include "engine/core/NiTPointerAllocator.h"
#include "engine/core/NiTPointerList.h"
#include "engine/core/NiTPointerMap.h"
#include "engine/core/NiTStringMap.h"

#include "tests/engine/core/EngineTestScope.h"

#include <thread>
#include <vector>

namespace
{
class Counted : public NiObject
{
public:
    explicit Counted(int* deletions = nullptr) : m_deletions(deletions) {}
    ~Counted() override
    {
        if (m_deletions)
        {
            ++*m_deletions;
        }
    }
    int* m_deletions;
};
using CountedPtr = NiPointer<Counted>;

using ContainerTest = EngineTest;

TEST_F(ContainerTest, SetAtTracksUsedSizeAndNonNullCount)
{
    NiTPrimitiveArray<int*> array(9, 1);
    int values[3] = {};
    // Nine empty slots stored one by one make a used size of 9 with no entries counted.
    for (uint32_t i = 0; i < 9; ++i)
    {
        array.SetAt(i, nullptr);
    }
    EXPECT_EQ(array.GetSize(), 9u);
    EXPECT_EQ(array.GetEffectiveSize(), 0u);

    array.SetAt(2, &values[0]);
    EXPECT_EQ(array.GetEffectiveSize(), 1u);
    array.SetAt(2, &values[1]);
    EXPECT_EQ(array.GetEffectiveSize(), 1u);
    array.SetAt(2, nullptr);
    EXPECT_EQ(array.GetEffectiveSize(), 0u);

    NiTPrimitiveArray<int*> sparse(6, 1);
    sparse.SetAt(4, &values[2]);
    EXPECT_EQ(sparse.GetSize(), 5u);
    EXPECT_EQ(sparse.GetEffectiveSize(), 1u);
    EXPECT_EQ(sparse.GetAt(0), nullptr);
    // Writes at or beyond the capacity are refused rather than corrupting memory.
    sparse.SetAt(6, &values[0]);
    EXPECT_EQ(sparse.GetSize(), 5u);
}

TEST_F(ContainerTest, AddGrowsByTheStepAndAddFirstEmptyReusesHoles)
{
    NiTPrimitiveArray<int> array(0, 3);
    EXPECT_EQ(array.Add(10), 0);
    EXPECT_EQ(array.GetAllocatedSize(), 3u);
    EXPECT_EQ(array.Add(11), 1);
    EXPECT_EQ(array.Add(12), 2);
    EXPECT_EQ(array.Add(13), 3);
    EXPECT_EQ(array.GetAllocatedSize(), 6u);

    EXPECT_EQ(array.RemoveAt(1), 11);
    EXPECT_EQ(array.GetSize(), 4u);
    EXPECT_EQ(array.GetEffectiveSize(), 3u);
    EXPECT_EQ(array.RemoveAt(3), 13);
    EXPECT_EQ(array.GetSize(), 3u);

    EXPECT_EQ(array.AddFirstEmpty(20), 1);
    EXPECT_EQ(array.GetAt(1), 20);
    EXPECT_EQ(array.AddFirstEmpty(21), 3);
    EXPECT_EQ(array.AddFirstEmpty(0), NiTPrimitiveArray<int>::kInvalidIndex);
    EXPECT_EQ(array.GetAt(0), 10);
}

// Appending one at a time with a step of 1 grows by half the capacity once that is larger, so
// that filling a node with many children copies each of them a few times only.
TEST_F(ContainerTest, AddGrowsGeometricallyOnceHalfTheCapacityExceedsTheStep)
{
    NiTPrimitiveArray<int> array(0, 1);
    uint32_t growths = 0;
    uint32_t capacity = 0;
    for (int i = 1; i <= 60000; ++i)
    {
        ASSERT_EQ(array.Add(i), static_cast<uint16_t>(i - 1));
        if (array.GetAllocatedSize() != capacity)
        {
            capacity = array.GetAllocatedSize();
            ++growths;
        }
    }
    EXPECT_LT(growths, 40u);
    EXPECT_EQ(array.GetAt(0), 1);
    EXPECT_EQ(array.GetAt(59999), 60000);
    // The last growth stops at the largest capacity, which still takes values.
    while (array.GetSize() < NiTPrimitiveArray<int>::kMaxCapacity)
    {
        ASSERT_NE(array.Add(1), NiTPrimitiveArray<int>::kInvalidIndex);
    }
    EXPECT_EQ(array.GetAllocatedSize(), NiTPrimitiveArray<int>::kMaxCapacity);
    EXPECT_EQ(array.Add(1), NiTPrimitiveArray<int>::kInvalidIndex);
}

// AddFirstEmpty finds the lowest hole however it was made: a removal, an empty value stored, a
// shrunk capacity.
TEST_F(ContainerTest, AddFirstEmptyFindsTheLowestHoleAfterEveryKindOfEmptying)
{
    NiTPrimitiveArray<int> array(0, 4);
    for (int i = 1; i <= 8; ++i)
    {
        array.AddFirstEmpty(i);
    }
    array.SetAt(5, 0);
    array.RemoveAt(2);
    EXPECT_EQ(array.AddFirstEmpty(30), 2);
    EXPECT_EQ(array.AddFirstEmpty(50), 5);
    EXPECT_EQ(array.AddFirstEmpty(80), 8);
    EXPECT_TRUE(array.SetSize(3));
    array.RemoveAt(1);
    EXPECT_EQ(array.AddFirstEmpty(10), 1);
    EXPECT_EQ(array.AddFirstEmpty(11), 3);
    array.RemoveAll();
    EXPECT_EQ(array.AddFirstEmpty(1), 0);
}

TEST_F(ContainerTest, ArraysThatCannotGrowRefuseToAdd)
{
    NiTPrimitiveArray<int> fixed(2, 0);
    EXPECT_EQ(fixed.Add(1), 0);
    EXPECT_EQ(fixed.Add(2), 1);
    EXPECT_EQ(fixed.Add(3), NiTPrimitiveArray<int>::kInvalidIndex);
    EXPECT_EQ(fixed.GetSize(), 2u);

    NiTPrimitiveArray<uint8_t> full(NiTPrimitiveArray<uint8_t>::kMaxCapacity, 1);
    for (uint32_t i = 0; i < NiTPrimitiveArray<uint8_t>::kMaxCapacity; ++i)
    {
        full.SetAt(i, 1);
    }
    EXPECT_EQ(full.Add(1), NiTPrimitiveArray<uint8_t>::kInvalidIndex);
    EXPECT_EQ(full.GetSize(), NiTPrimitiveArray<uint8_t>::kMaxCapacity);
    EXPECT_FALSE(full.SetSize(0x10000));
}

TEST_F(ContainerTest, ObjectArraysHoldAndReleaseReferences)
{
    int deletions = 0;
    Counted* kept = new Counted(&deletions);
    Counted* dropped = new Counted(&deletions);
    {
        NiTObjectArray<CountedPtr> array(4, 2);
        array.Add(kept);
        array.Add(dropped);
        EXPECT_EQ(kept->GetRefCount(), 1u);
        CountedPtr hold = kept;
        // Shrinking the capacity releases the entries above it.
        EXPECT_TRUE(array.SetSize(1));
        EXPECT_EQ(deletions, 1);
        EXPECT_EQ(array.GetSize(), 1u);
        EXPECT_EQ(array.GetEffectiveSize(), 1u);
        EXPECT_EQ(kept->GetRefCount(), 2u);
        array.SetSize(8);
        EXPECT_EQ(array.GetAt(0), kept);
        EXPECT_EQ(kept->GetRefCount(), 2u);
    }
    EXPECT_EQ(deletions, 2);
}

TEST_F(ContainerTest, PointerListKeepsOrderAndCounts)
{
    int values[4] = {};
    NiTPointerList<int*> list;
    list.AddHead(&values[1]);
    list.AddHead(&values[0]);
    list.AddTail(&values[2]);
    EXPECT_EQ(list.GetSize(), 3u);
    std::vector<int*> order;
    for (NiTListIterator pos = list.GetHeadPos(); pos;)
    {
        order.push_back(list.GetNext(pos));
    }
    EXPECT_EQ(order, (std::vector<int*>{&values[0], &values[1], &values[2]}));

    EXPECT_EQ(list.FindPos(&values[3]), nullptr);
    EXPECT_EQ(list.Remove(&values[1]), &values[1]);
    EXPECT_EQ(list.RemoveTail(), &values[2]);
    EXPECT_EQ(list.RemoveHead(), &values[0]);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPos(), nullptr);
    EXPECT_EQ(list.GetTailPos(), nullptr);
}

TEST_F(ContainerTest, PointerListOfCountedElements)
{
    int deletions = 0;
    NiTPointerList<CountedPtr> list;
    list.AddHead(new Counted(&deletions));
    list.AddHead(new Counted(&deletions));
    {
        CountedPtr head = list.RemoveHead();
        EXPECT_EQ(head->GetRefCount(), 1u);
        EXPECT_EQ(deletions, 0);
    }
    EXPECT_EQ(deletions, 1);
    list.RemoveAll();
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(list.GetSize(), 0u);
}

TEST_F(ContainerTest, NodesComeFromTheSharedPoolInBlocks)
{
    const uint32_t used = NiTPointerAllocator::GetUsedCount();
    const uint32_t blocks = NiTPointerAllocator::GetBlockCount();
    int beginCalls = 0;
    static int* s_begin = nullptr;
    s_begin = &beginCalls;
    NiSetLongLivedAllocationFunctions([] { ++*s_begin; }, nullptr);
    {
        NiTPointerList<int*> list;
        NiTPointerMap<uint32_t, int*> map;
        const uint32_t perBlock = NiTPointerAllocator::GetBlockSize() - 1;
        for (uint32_t i = 0; i < perBlock + 1; ++i)
        {
            list.AddTail(nullptr);
        }
        map.SetAt(7, nullptr);
        EXPECT_EQ(NiTPointerAllocator::GetUsedCount(), used + perBlock + 2);
        EXPECT_GE(NiTPointerAllocator::GetBlockCount(), blocks + 1);
        EXPECT_GE(beginCalls, 1);
    }
    NiSetLongLivedAllocationFunctions(nullptr, nullptr);
    EXPECT_EQ(NiTPointerAllocator::GetUsedCount(), used);
}

TEST_F(ContainerTest, PointerMapReplacesFindsAndRemoves)
{
    int values[3] = {};
    NiTPointerMap<const void*, int*> map;
    EXPECT_EQ(map.GetHashSize(), 37u);
    EXPECT_TRUE(map.SetAt(&values[0], &values[1]));
    EXPECT_TRUE(map.SetAt(&values[0], &values[2]));
    EXPECT_EQ(map.GetCount(), 1u);
    int* found = nullptr;
    EXPECT_TRUE(map.GetAt(&values[0], found));
    EXPECT_EQ(found, &values[2]);
    EXPECT_FALSE(map.GetAt(&values[1], found));
    for (int i = 0; i < 100; ++i)
    {
        map.SetAt(reinterpret_cast<const void*>(static_cast<uintptr_t>(i * 16 + 1)), nullptr);
    }
    EXPECT_EQ(map.GetCount(), 101u);
    uint32_t visited = 0;
    for (NiTMapIterator pos = map.GetFirstPos(); pos;)
    {
        const void* key;
        int* value;
        map.GetNext(pos, key, value);
        ++visited;
    }
    EXPECT_EQ(visited, 101u);
    EXPECT_TRUE(map.RemoveAt(&values[0]));
    EXPECT_FALSE(map.RemoveAt(&values[0]));
    map.RemoveAll();
    EXPECT_EQ(map.GetCount(), 0u);
}

TEST_F(ContainerTest, StringMapHashesSignedBytes)
{
    EXPECT_EQ(NiTStringMap<int>::HashString("NiNode"), 0xBD8B18FDu);
    EXPECT_EQ(NiTStringMap<int>::HashString("Root"), 0x002EDE04u);
    EXPECT_EQ(NiTStringMap<int>::HashString("\xE9"), 0xFFFFFFE9u);
    EXPECT_EQ(NiTStringMap<int>::HashString(""), 0u);

    NiTStringMap<int> map(59);
    char key[] = "NiNode";
    map.SetAt(key, 3);
    int value = 0;
    EXPECT_TRUE(map.GetAt("NiNode", value));
    EXPECT_EQ(value, 3);
    EXPECT_FALSE(map.GetAt("ninode", value));
}

TEST_F(ContainerTest, PoolSurvivesConcurrentLists)
{
    const uint32_t used = NiTPointerAllocator::GetUsedCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
    {
        threads.emplace_back(
            []
            {
                for (int round = 0; round < 50; ++round)
                {
                    NiTPointerList<int*> list;
                    for (int i = 0; i < 500; ++i)
                    {
                        list.AddHead(nullptr);
                    }
                    while (!list.IsEmpty())
                    {
                        list.RemoveTail();
                    }
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(NiTPointerAllocator::GetUsedCount(), used);
}
} // namespace
