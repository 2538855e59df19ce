// Reference counting, counted pointers, type records and the object base behaviour.
#include "engine/core/NiObject.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"

#include "tests/engine/core/EngineTestScope.h"
#include "tests/engine/core/MemoryStream.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
class TestBase : public NiObject
{
    NiDeclareRTTI;

public:
    ~TestBase() override
    {
        if (m_deleted)
        {
            *m_deleted = true;
        }
    }
    void DeleteThis() override
    {
        if (m_deleteCalls)
        {
            ++*m_deleteCalls;
        }
        NiObject::DeleteThis();
    }
    bool* m_deleted = nullptr;
    int* m_deleteCalls = nullptr;
};
NiImplementRTTI(TestBase, NiObject);

class TestDerived : public TestBase
{
    NiDeclareRTTI;
};
NiImplementRTTI(TestDerived, TestBase);

class TestOther : public NiObject
{
    NiDeclareRTTI;
};
NiImplementRTTI(TestOther, NiObject);

class TestGrouped : public NiObject
{
    NiDeclareRTTI;

public:
    void SetGroup(NiObjectGroup*) override { ++m_setGroupCalls; }
    int m_setGroupCalls = 0;
};
NiImplementRTTI(TestGrouped, NiObject);

using ObjectTest = EngineTest;

TEST_F(ObjectTest, CountStartsAtZeroAndLastReleaseDeletes)
{
    bool deleted = false;
    const int32_t live = NiRefObject::GetTotalObjectCount();
    TestBase* object = new TestBase;
    object->m_deleted = &deleted;
    EXPECT_EQ(object->GetRefCount(), 0u);
    EXPECT_EQ(NiRefObject::GetTotalObjectCount(), live + 1);
    {
        NiPointer<TestBase> first(object);
        EXPECT_EQ(object->GetRefCount(), 1u);
        NiPointer<TestBase> second = first;
        EXPECT_EQ(object->GetRefCount(), 2u);
    }
    EXPECT_TRUE(deleted);
    EXPECT_EQ(NiRefObject::GetTotalObjectCount(), live);
}

TEST_F(ObjectTest, AssigningThePointerAlreadyHeldChangesNothing)
{
    int deleteCalls = 0;
    TestBase* object = new TestBase;
    object->m_deleteCalls = &deleteCalls;
    NiPointer<TestBase> pointer(object);
    pointer = object;
    EXPECT_EQ(object->GetRefCount(), 1u);
    NiPointer<TestBase>& alias = pointer;
    pointer = alias;
    EXPECT_EQ(object->GetRefCount(), 1u);
    NiPointer<TestBase> same(object);
    pointer = same;
    EXPECT_EQ(object->GetRefCount(), 2u);
    EXPECT_EQ(deleteCalls, 0);
}

TEST_F(ObjectTest, ReassignmentReleasesTheOldObject)
{
    bool firstDeleted = false;
    TestBase* first = new TestBase;
    first->m_deleted = &firstDeleted;
    TestBase* second = new TestBase;
    NiPointer<TestBase> pointer(first);
    pointer = second;
    EXPECT_TRUE(firstDeleted);
    EXPECT_EQ(second->GetRefCount(), 1u);
    EXPECT_TRUE(pointer == second);
    pointer = nullptr;
    EXPECT_TRUE(pointer == nullptr);
}

TEST_F(ObjectTest, ReassigningToAnObjectOwnedByTheOldOneKeepsIt)
{
    class Owner : public NiObject
    {
    public:
        NiPointer<TestBase> m_child;
    };
    bool childDeleted = false;
    TestBase* child = new TestBase;
    child->m_deleted = &childDeleted;
    Owner* owner = new Owner;
    owner->m_child = child;
    NiPointer<NiObject> pointer(owner);
    // Dropping the owner would delete the child first if the new reference were taken last.
    pointer = child;
    EXPECT_FALSE(childDeleted);
    EXPECT_EQ(child->GetRefCount(), 1u);
    pointer = nullptr;
    EXPECT_TRUE(childDeleted);
}

TEST_F(ObjectTest, KindTestsWalkTheBaseRecords)
{
    NiPointer<TestDerived> derived = new TestDerived;
    NiPointer<TestOther> other = new TestOther;
    struct Case
    {
        const NiRTTI* rtti;
        NiObject* object;
        bool kindOf;
        bool exact;
    };
    const Case cases[] = {
        {&TestDerived::ms_RTTI, derived, true, true}, {&TestBase::ms_RTTI, derived, true, false},
        {&NiObject::ms_RTTI, derived, true, false},   {&TestOther::ms_RTTI, derived, false, false},
        {&TestDerived::ms_RTTI, other, false, false}, {&NiObject::ms_RTTI, nullptr, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rtti->GetName());
        EXPECT_EQ(NiIsKindOf(c.rtti, c.object), c.kindOf);
        EXPECT_EQ(NiIsExactKindOf(c.rtti, c.object), c.exact);
        EXPECT_EQ(NiObjectDynamicCast(c.rtti, c.object), c.kindOf ? c.object : nullptr);
    }
    EXPECT_STREQ(derived->GetRTTI()->GetName(), "TestDerived");
    EXPECT_EQ(derived->GetRTTI()->GetBaseRTTI(), &TestBase::ms_RTTI);
    EXPECT_EQ(NiObject::ms_RTTI.GetBaseRTTI(), nullptr);
    EXPECT_EQ(NiDynamicCast(TestBase, static_cast<NiObject*>(derived)), derived);
}

TEST_F(ObjectTest, EqualityAtTheBaseComparesClassNames)
{
    NiPointer<TestBase> a = new TestBase;
    NiPointer<TestBase> b = new TestBase;
    NiPointer<TestDerived> c = new TestDerived;
    EXPECT_TRUE(a->IsEqual(b));
    EXPECT_FALSE(a->IsEqual(c));
    EXPECT_FALSE(a->IsEqual(nullptr));
}

TEST_F(ObjectTest, UnclonedClassesAreSharedAndProcessedOnce)
{
    NiPointer<TestBase> object = new TestBase;
    NiCloningProcess cloning;
    EXPECT_EQ(object->CreateClone(cloning), static_cast<NiObject*>(object));
    object->ProcessClone(cloning);
    bool processed = false;
    EXPECT_TRUE(cloning.GetProcessMap().GetAt(object, processed));
    EXPECT_TRUE(processed);
}

TEST_F(ObjectTest, OldFilesCarryAGroupIndex)
{
    struct Case
    {
        uint32_t version;
        uint32_t consumed;
    };
    const Case cases[] = {{0x0A010071, 4}, {0x0A010000, 4}, {0x0A020000, 0}, {NiStream::kCurrentVersion, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        MemoryStream input({0, 0, 0, 0, 9, 9, 9, 9});
        NiStream stream;
        stream.SetFileVersion(c.version);
        stream.SetInputStream(&input);
        NiPointer<TestGrouped> object = new TestGrouped;
        object->LoadBinary(stream);
        EXPECT_EQ(input.GetPosition(), c.consumed);
        EXPECT_EQ(object->m_setGroupCalls, c.consumed ? 1 : 0);
        EXPECT_FALSE(stream.IsCorrupt());
    }
}

TEST_F(ObjectTest, GroupIndexBeyondTheFilesGroupsMarksTheLoadCorrupt)
{
    MemoryStream input({1, 0, 0, 0});
    NiStream stream;
    stream.SetFileVersion(0x0A010000);
    stream.SetInputStream(&input);
    NiPointer<TestGrouped> object = new TestGrouped;
    object->LoadBinary(stream);
    EXPECT_TRUE(stream.IsCorrupt());
    EXPECT_EQ(object->m_setGroupCalls, 0);
}

TEST_F(ObjectTest, RegistersForSavingOnce)
{
    NiPointer<TestBase> object = new TestBase;
    NiStream stream;
    EXPECT_TRUE(object->RegisterStreamables(stream));
    EXPECT_FALSE(object->RegisterStreamables(stream));
}

TEST_F(ObjectTest, BaseDefaultsOfTheStreamingOperations)
{
    NiPointer<TestDerived> object = new TestDerived;
    EXPECT_FALSE(object->StreamCanSkip());
    EXPECT_EQ(object->GetStreamableRTTI(), &TestDerived::ms_RTTI);
    EXPECT_EQ(object->GetBlockAllocationSize(), 0u);
    EXPECT_EQ(object->GetGroup(), nullptr);
}

TEST_F(ObjectTest, ViewerStringsNameTheObject)
{
    NiPointer<TestBase> object = new TestBase;
    NiViewerStringsArray lines(0, 4);
    object->GetViewerStrings(&lines);
    ASSERT_EQ(lines.GetSize(), 3u);
    EXPECT_STREQ(lines.GetAt(0), "--- NiObject ---");
    char expectedThis[64];
    std::snprintf(expectedThis, sizeof(expectedThis), "this = %p", static_cast<void*>(object.operator->()));
    EXPECT_STREQ(lines.GetAt(1), expectedThis);
    EXPECT_STREQ(lines.GetAt(2), "m_uiRefCount = 1");
    for (uint32_t i = 0; i < lines.GetSize(); ++i)
    {
        NiFree(lines.GetAt(i));
    }
}

TEST_F(ObjectTest, CountsSurviveSharingAcrossThreads)
{
    bool deleted = false;
    TestBase* object = new TestBase;
    object->m_deleted = &deleted;
    NiPointer<TestBase> owner(object);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
    {
        threads.emplace_back(
            [object]
            {
                for (int i = 0; i < 20000; ++i)
                {
                    NiPointer<TestBase> copy(object);
                    NiPointer<TestBase> another = copy;
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(object->GetRefCount(), 1u);
    EXPECT_FALSE(deleted);
    owner = nullptr;
    EXPECT_TRUE(deleted);
}
} // namespace
