// Named objects: default names of extra data, sorted look-ups, duplicates, removal and the
// controller list.
#include "engine/core/NiObjectNET.h"
#include "engine/core/NiExtraData.h"
#include "engine/core/NiTimeController.h"

#include "tests/engine/core/SceneTestObjects.h"

#include <string>

namespace
{
using scenetest::SceneTest;
using scenetest::TestController;

// Named as the engine's extra-data classes are, to check the default names made from them.
class NiFloatExtraData : public NiExtraData
{
    NiDeclareRTTI;
};
NiImplementRTTI(NiFloatExtraData, NiExtraData);

class ExtraDataHolder : public NiExtraData
{
    NiDeclareRTTI;
};
NiImplementRTTI(ExtraDataHolder, NiExtraData);

class NotStreamedExtraData : public NiExtraData
{
    NiDeclareRTTI;

public:
    bool IsStreamable() const override { return false; }
    bool IsCloneable() const override { return false; }
};
NiImplementRTTI(NotStreamedExtraData, NiExtraData);

class NamedObject : public NiObjectNET
{
    NiDeclareRTTI;
};
NiImplementRTTI(NamedObject, NiObjectNET);

using ObjectNETTest = SceneTest;

void AddNamed(NiObjectNET& object, const char* name)
{
    ASSERT_TRUE(object.AddExtraData(NiFixedString(name), new NiExtraData));
}

TEST_F(ObjectNETTest, UnnamedExtraDataIsNamedAfterItsClassAndPosition)
{
    struct Case
    {
        NiExtraData* extra;
        const char* expected;
    };
    NiPointer<NamedObject> object = new NamedObject;
    AddNamed(*object, "a");
    AddNamed(*object, "b");
    AddNamed(*object, "c");
    NiExtraDataPtr floatData = new NiFloatExtraData;
    ASSERT_TRUE(object->AddExtraData(floatData));
    EXPECT_STREQ(floatData->GetName(), "NiFloatED003");

    NiPointer<NamedObject> other = new NamedObject;
    AddNamed(*other, "a");
    AddNamed(*other, "b");
    AddNamed(*other, "c");
    const Case cases[] = {
        {new NiExtraData, "NiED003"},
        // "ExtraData" at the very start keeps nothing of the class name.
        {new ExtraDataHolder, "ED004"},
    };
    for (const Case& c : cases)
    {
        NiExtraDataPtr keep = c.extra;
        ASSERT_TRUE(other->AddExtraData(c.extra));
        EXPECT_STREQ(c.extra->GetName(), c.expected);
        EXPECT_EQ(other->GetExtraData(NiFixedString(c.expected)), c.extra);
    }
}

TEST_F(ObjectNETTest, DefaultNameSuffixIsCutToFiveCharacters)
{
    NiPointer<NamedObject> object = new NamedObject;
    for (int i = 0; i < 1000; ++i)
    {
        AddNamed(*object, ("n" + std::to_string(i)).c_str());
    }
    NiExtraDataPtr extra = new NiExtraData;
    ASSERT_TRUE(object->AddExtraData(extra));
    EXPECT_STREQ(extra->GetName(), "NiED100");
}

TEST_F(ObjectNETTest, SecondExtraDataWithTheSameNameIsRefused)
{
    NiPointer<NamedObject> object = new NamedObject;
    NiExtraDataPtr first = new NiExtraData;
    NiExtraDataPtr second = new NiExtraData;
    EXPECT_TRUE(object->AddExtraData(NiFixedString("key"), first));
    EXPECT_FALSE(object->AddExtraData(NiFixedString("key"), second));
    EXPECT_EQ(object->GetExtraDataSize(), 1u);
    EXPECT_EQ(object->GetExtraData(NiFixedString("key")), first);
    // The refused entry's reference was dropped again.
    EXPECT_EQ(second->GetRefCount(), 1u);
}

TEST_F(ObjectNETTest, NamedAddRefusesNullsAndADifferentName)
{
    NiPointer<NamedObject> object = new NamedObject;
    NiExtraDataPtr named = new NiExtraData(NiFixedString("own"));
    EXPECT_FALSE(object->AddExtraData(NiFixedString(), named));
    EXPECT_FALSE(object->AddExtraData(NiFixedString("x"), nullptr));
    EXPECT_FALSE(object->AddExtraData(nullptr));
    EXPECT_FALSE(object->AddExtraData(NiFixedString("other"), named));
    EXPECT_TRUE(object->AddExtraData(NiFixedString("own"), named));
    EXPECT_EQ(object->GetExtraDataSize(), 1u);
}

TEST_F(ObjectNETTest, EntriesStaySortedByNameHandleAndAreFoundByName)
{
    NiPointer<NamedObject> object = new NamedObject;
    const char* names[] = {"delta", "alpha", "echo", "charlie", "bravo", "foxtrot", "golf"};
    for (const char* name : names)
    {
        AddNamed(*object, name);
    }
    ASSERT_EQ(object->GetExtraDataSize(), 7u);
    EXPECT_EQ(object->GetExtraDataCapacity(), 7u); // 1, 3, 7
    for (uint32_t i = 1; i < object->GetExtraDataSize(); ++i)
    {
        const char* previous = object->GetExtraDataAt(i - 1)->GetName();
        const char* current = object->GetExtraDataAt(i)->GetName();
        EXPECT_LT(reinterpret_cast<uintptr_t>(previous), reinterpret_cast<uintptr_t>(current));
    }
    for (const char* name : names)
    {
        NiExtraData* found = object->GetExtraData(NiFixedString(name));
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found->GetName(), name);
    }
    EXPECT_EQ(object->GetExtraData(NiFixedString("missing")), nullptr);
    EXPECT_EQ(object->GetExtraData(NiFixedString()), nullptr);
}

TEST_F(ObjectNETTest, RemovalByNameIndexAndAll)
{
    NiPointer<NamedObject> object = new NamedObject;
    AddNamed(*object, "a");
    AddNamed(*object, "b");
    AddNamed(*object, "c");
    EXPECT_TRUE(object->RemoveExtraData(NiFixedString("b")));
    EXPECT_FALSE(object->RemoveExtraData(NiFixedString("b")));
    EXPECT_EQ(object->GetExtraDataSize(), 2u);
    EXPECT_EQ(object->GetExtraDataAt(2), nullptr);
    EXPECT_FALSE(object->RemoveExtraDataAt(2));
    EXPECT_TRUE(object->RemoveExtraDataAt(0));
    EXPECT_EQ(object->GetExtraDataSize(), 1u);
    object->RemoveAllExtraData();
    EXPECT_EQ(object->GetExtraDataSize(), 0u);
    EXPECT_EQ(object->GetExtraDataCapacity(), 0u);
}

TEST_F(ObjectNETTest, SetExtraDataSizeKeepsEntriesAndRefusesZeroOrShrinkingBelowThem)
{
    NiPointer<NamedObject> object = new NamedObject;
    EXPECT_FALSE(object->SetExtraDataSize(0));
    AddNamed(*object, "a");
    AddNamed(*object, "b");
    EXPECT_FALSE(object->SetExtraDataSize(1));
    EXPECT_TRUE(object->SetExtraDataSize(10));
    EXPECT_EQ(object->GetExtraDataCapacity(), 10u);
    EXPECT_NE(object->GetExtraData(NiFixedString("a")), nullptr);
    EXPECT_NE(object->GetExtraData(NiFixedString("b")), nullptr);
}

TEST_F(ObjectNETTest, ControllerListPrependRemoveAndFindByClass)
{
    NiPointer<NamedObject> object = new NamedObject;
    NiTimeControllerPtr first = new TestController;
    NiTimeControllerPtr second = new TestController;
    NiTimeControllerPtr third = new TestController;
    object->PrependController(first);
    object->PrependController(second);
    object->PrependController(third);
    EXPECT_EQ(object->GetControllers(), third);
    EXPECT_EQ(third->GetNext(), second);

    object->RemoveController(second);
    EXPECT_EQ(third->GetNext(), first);
    EXPECT_EQ(second->GetNext(), nullptr);
    object->RemoveController(second); // absent: nothing
    EXPECT_EQ(object->GetController(&TestController::ms_RTTI), third);
    EXPECT_EQ(object->GetController(&NiTimeController::ms_RTTI), third);
    EXPECT_EQ(object->GetController(&NiExtraData::ms_RTTI), nullptr);

    object->RemoveAllControllers();
    EXPECT_EQ(object->GetControllers(), nullptr);
}

TEST_F(ObjectNETTest, EqualityComparesNamesStreamableExtraDataAndControllers)
{
    NiPointer<NamedObject> a = new NamedObject;
    NiPointer<NamedObject> b = new NamedObject;
    a->SetName("same");
    b->SetName("same");
    AddNamed(*a, "x");
    AddNamed(*b, "x");
    // Entries that are not streamed are not compared.
    a->AddExtraData(NiFixedString("skip"), new NotStreamedExtraData);
    EXPECT_TRUE(a->IsEqual(b));

    a->PrependController(new TestController);
    EXPECT_FALSE(a->IsEqual(b));
    b->PrependController(new TestController);
    EXPECT_TRUE(a->IsEqual(b));

    b->SetName("other");
    EXPECT_FALSE(a->IsEqual(b));
}

TEST_F(ObjectNETTest, ViewerLinesShowTheNameOrNull)
{
    NiPointer<NamedObject> object = new NamedObject;
    auto lines = scenetest::TakeViewerStrings(object);
    EXPECT_TRUE(scenetest::Contains(lines, "--- NiObjectNET ---"));
    EXPECT_TRUE(scenetest::Contains(lines, "m_kName = NULL"));
    object->SetName("Root");
    AddNamed(*object, "tag");
    lines = scenetest::TakeViewerStrings(object);
    EXPECT_TRUE(scenetest::Contains(lines, "m_kName = Root"));
    EXPECT_TRUE(scenetest::Contains(lines, "m_pcName = tag"));
}
} // namespace
