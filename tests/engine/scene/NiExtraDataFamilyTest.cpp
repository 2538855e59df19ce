// The extra-data family: values, round trips through scene files, deep clones, comparison by
// value, the old vertex-weights class, the unsaved shader constant-map data and bounded counts.
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"
#include "engine/scene/NiBinaryExtraData.h"
#include "engine/scene/NiBooleanExtraData.h"
#include "engine/scene/NiColorExtraData.h"
#include "engine/scene/NiFloatExtraData.h"
#include "engine/scene/NiFloatsExtraData.h"
#include "engine/scene/NiIntegerExtraData.h"
#include "engine/scene/NiIntegersExtraData.h"
#include "engine/scene/NiSCMExtraData.h"
#include "engine/scene/NiStringExtraData.h"
#include "engine/scene/NiStringsExtraData.h"
#include "engine/scene/NiSwitchStringExtraData.h"
#include "engine/scene/NiVectorExtraData.h"
#include "engine/scene/NiVertWeightsExtraData.h"

#include "tests/engine/core/EngineTestScope.h"
#include "tests/support/NifBuilder.h"

#include <cstring>

namespace
{
using ExtraDataFamilyTest = EngineTest;

// Bytes after the last object of a one-object file: top-level count and link.
constexpr size_t kFooter = 8;

NiObjectPtr LoadFirst(const std::vector<uint8_t>& bytes)
{
    NiStream stream;
    if (!stream.Load(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size())))
    {
        return nullptr;
    }
    return stream.GetObjectAt(0);
}

NiObjectPtr CloneOf(NiObject* object)
{
    NiCloningProcess cloning;
    return object->CreateClone(cloning);
}

TEST_F(ExtraDataFamilyTest, EveryClassRoundTripsAndClonesWithItsNameAndValue)
{
    const int32_t ints[] = {-1, 7, 1 << 30};
    const float floats[] = {0.5f, -2.0f};
    const char* texts[] = {"alpha", nullptr, "gamma"};
    const uint8_t bytes[] = {0, 1, 2, 0xFF};
    const float vector[] = {1, 2, 3, 4};
    NiPointer<NiBinaryExtraData> binary = new NiBinaryExtraData;
    binary->SetValue(sizeof(bytes), bytes);
    NiExtraDataPtr objects[] = {
        new NiIntegerExtraData(-42),
        new NiFloatExtraData(2.5f),
        new NiBooleanExtraData(true),
        new NiStringExtraData(NiFixedString("value text")),
        new NiVectorExtraData(vector),
        new NiColorExtraData(0.1f, 0.2f, 0.3f, 0.4f),
        static_cast<NiBinaryExtraData*>(binary),
        new NiIntegersExtraData(3, ints),
        new NiFloatsExtraData(2, floats),
        new NiStringsExtraData(3, texts),
        new NiSwitchStringExtraData(3, texts, 2),
    };
    for (NiExtraData* extra : objects)
    {
        SCOPED_TRACE(extra->GetRTTI()->GetName());
        extra->SetName("tag");
        NiObjectPtr loaded = LoadFirst(niftest::SaveScene({extra}));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetRTTI(), extra->GetRTTI());
        EXPECT_TRUE(loaded->IsEqual(extra));
        EXPECT_EQ(static_cast<NiExtraData*>(static_cast<NiObject*>(loaded))->GetName(), NiFixedString("tag"));
        NiObjectPtr clone = CloneOf(extra);
        EXPECT_TRUE(clone->IsEqual(extra));
        EXPECT_EQ(static_cast<NiExtraData*>(static_cast<NiObject*>(clone))->GetName(), NiFixedString("tag"));
    }
    // Deep copies: changing the source leaves the clone alone.
    auto* strings = static_cast<NiStringsExtraData*>(static_cast<NiExtraData*>(objects[9]));
    NiObjectPtr clone = CloneOf(strings);
    strings->SetValue(0, "changed");
    EXPECT_STREQ(static_cast<NiStringsExtraData*>(static_cast<NiObject*>(clone))->GetValue(0), "alpha");
    EXPECT_FALSE(clone->IsEqual(strings));
}

TEST_F(ExtraDataFamilyTest, BooleanStoredAsTwoLoadsTrueAndSavesOne)
{
    NiPointer<NiBooleanExtraData> flag = new NiBooleanExtraData(true);
    auto bytes = niftest::SaveScene({flag});
    ASSERT_EQ(bytes[bytes.size() - kFooter - 1], 1);
    bytes[bytes.size() - kFooter - 1] = 2;
    NiObjectPtr loaded = LoadFirst(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(static_cast<NiBooleanExtraData*>(static_cast<NiObject*>(loaded))->GetValue());
    const auto again = niftest::SaveScene({loaded});
    EXPECT_EQ(again[again.size() - kFooter - 1], 1);
}

TEST_F(ExtraDataFamilyTest, SwitchIndexIsCheckedBySetValueButKeptFromFiles)
{
    const char* texts[] = {"a", "b", "c"};
    NiPointer<NiSwitchStringExtraData> sw = new NiSwitchStringExtraData;
    sw->SetValue(3, texts, 5);
    EXPECT_EQ(sw->GetIndex(), -1);
    sw->SetIndex(5);
    NiObjectPtr loaded = LoadFirst(niftest::SaveScene({sw}));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(static_cast<NiSwitchStringExtraData*>(static_cast<NiObject*>(loaded))->GetIndex(), 5);
    // A clone keeps only an index inside the strings.
    NiObjectPtr clone = CloneOf(sw);
    EXPECT_EQ(static_cast<NiSwitchStringExtraData*>(static_cast<NiObject*>(clone))->GetIndex(), -1);
    sw->SetValue(0, nullptr, 0);
    EXPECT_EQ(sw->GetSize(), 0u);
    EXPECT_EQ(sw->GetIndex(), -1);
}

TEST_F(ExtraDataFamilyTest, ComparisonIsByClassAndValueNotName)
{
    NiPointer<NiIntegerExtraData> a = new NiIntegerExtraData(3);
    NiPointer<NiIntegerExtraData> b = new NiIntegerExtraData(3);
    a->SetName("first");
    b->SetName("second");
    EXPECT_TRUE(a->IsEqual(b));
    NiPointer<NiFloatExtraData> c = new NiFloatExtraData(3.0f);
    EXPECT_FALSE(a->IsEqual(c));
    EXPECT_FALSE(c->IsEqual(a));
    b->SetValue(4);
    EXPECT_FALSE(a->IsEqual(b));
}

TEST_F(ExtraDataFamilyTest, NullAndEmptyStringsComeBackNull)
{
    const char* texts[] = {nullptr, "", "x"};
    NiPointer<NiStringsExtraData> strings = new NiStringsExtraData(3, texts);
    EXPECT_EQ(strings->GetValue(1), nullptr); // an empty text is stored as null
    EXPECT_FALSE(strings->SetValue(3, "beyond"));
    NiObjectPtr loaded = LoadFirst(niftest::SaveScene({strings}));
    ASSERT_NE(loaded, nullptr);
    auto* back = static_cast<NiStringsExtraData*>(static_cast<NiObject*>(loaded));
    ASSERT_EQ(back->GetSize(), 3u);
    EXPECT_EQ(back->GetValue(0), nullptr);
    EXPECT_EQ(back->GetValue(1), nullptr);
    EXPECT_STREQ(back->GetValue(2), "x");
    EXPECT_EQ(back->GetValue(7), nullptr);
}

TEST_F(ExtraDataFamilyTest, ConstructorsAndPartialSetters)
{
    NiPointer<NiColorExtraData> color = new NiColorExtraData(0.1f, 0.2f, 0.3f);
    EXPECT_EQ(color->GetValue().a, 1.0f);
    color->SetValue(NiColorA(0, 0, 0, 0.5f));
    color->SetValue(NiColor(1, 1, 1));
    EXPECT_EQ(color->GetValue(), NiColorA(1, 1, 1, 0.5f));
    EXPECT_EQ(NiPointer<NiColorExtraData>(new NiColorExtraData)->GetValue(), NiColorA(0, 0, 0, 1));

    const float four[] = {1, 2, 3, 4};
    NiPointer<NiVectorExtraData> vector = new NiVectorExtraData(four);
    vector->SetValue(5, 6, 7);
    EXPECT_EQ(vector->GetValue()[0], 5.0f);
    EXPECT_EQ(vector->GetValue()[3], 4.0f);
    NiPointer<NiVectorExtraData> three = new NiVectorExtraData(5, 6, 7);
    EXPECT_EQ(three->GetValue()[2], 7.0f);
    EXPECT_EQ(three->GetValue()[3], 0.0f);

    NiPointer<NiIntegersExtraData> none = new NiIntegersExtraData(3, nullptr);
    EXPECT_EQ(none->GetSize(), 0u);
    EXPECT_EQ(none->GetValue(0), 0);
    EXPECT_FALSE(none->SetValue(0, 1));
    const float floats[] = {1.5f};
    NiPointer<NiFloatsExtraData> one = new NiFloatsExtraData(1, floats);
    EXPECT_TRUE(one->SetValue(0, 2.5f));
    EXPECT_EQ(one->GetValue(0), 2.5f);
    EXPECT_EQ(one->GetValue(1), 0.0f);
}

TEST_F(ExtraDataFamilyTest, ShaderConstantMapDataIsNeitherSavedNorCloned)
{
    NiPointer<NiNode> node = new NiNode;
    node->AddExtraData(new NiSCMExtraData(NiSCMExtraData::kName, 2, 1));
    node->AddExtraData(new NiIntegerExtraData(1));
    EXPECT_EQ(node->GetExtraDataSize(), 2u);
    const auto bytes = niftest::SaveScene({node});
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.find("NiSCMExtraData"), std::string::npos);
    NiObjectPtr loaded = LoadFirst(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(static_cast<NiNode*>(static_cast<NiObject*>(loaded))->GetExtraDataSize(), 1u);
    NiObjectPtr clone = CloneOf(node);
    EXPECT_EQ(static_cast<NiNode*>(static_cast<NiObject*>(clone))->GetExtraDataSize(), 1u);
    auto* scm = static_cast<NiSCMExtraData*>(node->GetExtraData(NiSCMExtraData::kName));
    ASSERT_NE(scm, nullptr);
    ASSERT_NE(scm->GetTable(2), nullptr);
    EXPECT_EQ(scm->GetTable(1)[0].m_uiFirst, 0u);
}

TEST_F(ExtraDataFamilyTest, VertexWeightsStreamNothingAndLeaveTheirOwner)
{
    NiPointer<NiVertWeightsExtraData> weights = new NiVertWeightsExtraData;
    weights->SetName("old");
    NiPointer<NiNode> node = new NiNode;
    node->AddExtraData(weights);
    node->AddExtraData(new NiIntegerExtraData(9));
    NiObjectPtr loaded = LoadFirst(niftest::SaveScene({node}));
    ASSERT_NE(loaded, nullptr);
    auto* back = static_cast<NiNode*>(static_cast<NiObject*>(loaded));
    EXPECT_EQ(back->GetExtraDataSize(), 1u);
    EXPECT_EQ(back->GetExtraData("old"), nullptr);
}

TEST_F(ExtraDataFamilyTest, CountsBeyondTheFileAreRefused)
{
    const int32_t ints[] = {1, 2};
    const char* texts[] = {"a", "b"};
    const uint8_t raw[] = {1, 2};
    NiPointer<NiBinaryExtraData> binary = new NiBinaryExtraData;
    binary->SetValue(2, raw);
    NiExtraDataPtr objects[] = {new NiIntegersExtraData(2, ints), new NiStringsExtraData(2, texts),
                                static_cast<NiBinaryExtraData*>(binary)};
    for (NiExtraData* extra : objects)
    {
        SCOPED_TRACE(extra->GetRTTI()->GetName());
        auto bytes = niftest::SaveScene({extra});
        // Find the count by its distance from the end of the object.
        size_t countAt = bytes.size() - kFooter;
        if (NiIsKindOfClass(NiIntegersExtraData, extra))
            countAt -= 4 + 8;
        else if (NiIsKindOfClass(NiBinaryExtraData, extra))
            countAt -= 4 + 2;
        else
            countAt -= 4 + 5 + 5;
        uint32_t count = 0;
        std::memcpy(&count, &bytes[countAt], 4);
        ASSERT_EQ(count, 2u);
        count = 0x40000000;
        std::memcpy(&bytes[countAt], &count, 4);
        EXPECT_EQ(LoadFirst(bytes), nullptr);
    }
}
} // namespace
