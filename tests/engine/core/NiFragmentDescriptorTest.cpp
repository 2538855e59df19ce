// Descriptor equality, program names, bucket hashes and the instance descriptors' kind test.
#include "engine/core/NiFragmentDescriptor.h"

#include "tests/engine/core/EngineTestScope.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using FragmentDescriptorTest = EngineTest;

NiFragmentDescriptor MakeDescriptor(const char* identifier, uint32_t w1, uint32_t w2, uint32_t w3,
                                    uint32_t w4)
{
    NiFragmentDescriptor descriptor;
    descriptor.m_kIdentifier = identifier;
    descriptor.m_auiWords[0] = w1;
    descriptor.m_auiWords[1] = w2;
    descriptor.m_auiWords[2] = w3;
    descriptor.m_auiWords[3] = w4;
    return descriptor;
}

class OtherInstanceDescriptor : public NiShaderInstanceDescriptor
{
};
} // namespace

TEST_F(FragmentDescriptorTest, EqualityNeedsTheSameIdentifierAndWords)
{
    const NiFragmentDescriptor a = MakeDescriptor("NiStandardMaterialDescriptor", 1, 2, 3, 4);
    EXPECT_EQ(a, MakeDescriptor("NiStandardMaterialDescriptor", 1, 2, 3, 4));
    EXPECT_NE(a, MakeDescriptor("OtherDescriptor", 1, 2, 3, 4));
    EXPECT_NE(a, MakeDescriptor("NiStandardMaterialDescriptor", 1, 2, 3, 5));
    EXPECT_FALSE(a.IsEmpty());

    NiFragmentDescriptor cleared = a;
    cleared.Clear();
    EXPECT_TRUE(cleared.IsEmpty());
    EXPECT_EQ(cleared, NiFragmentDescriptor());
}

TEST_F(FragmentDescriptorTest, ProgramNameIsTheFourWordsInUpperCaseHex)
{
    char name[NiFragmentDescriptor::kProgramNameSize];
    MakeDescriptor("Any", 0xABCDEF01u, 0, 0x10u, 0xFFFFFFFFu).GetProgramName(name);
    EXPECT_STREQ(name, "ABCDEF01-00000000-00000010-FFFFFFFF");
    EXPECT_EQ(std::strlen(name), 35u);
}

TEST_F(FragmentDescriptorTest, HashWrapsInThirtyTwoBits)
{
    EXPECT_EQ(MakeDescriptor("A", 1, 2, 3, 4).GetHash(), ((1u * 33u + 2u) * 33u + 3u) * 33u + 4u);
    const uint32_t big = 0xFFFFFFFFu;
    EXPECT_EQ(MakeDescriptor("A", big, big, big, big).GetHash(), ((big * 33u + big) * 33u + big) * 33u + big);
}

TEST_F(FragmentDescriptorTest, OnlyFragmentInstanceDescriptorsGiveTheirDescriptor)
{
    const NiFragmentShaderInstanceDescriptor fragment(MakeDescriptor("Kind", 7, 0, 0, 0));
    const OtherInstanceDescriptor other;
    ASSERT_NE(NiFragmentShaderInstanceDescriptor::GetDescriptorOf(&fragment), nullptr);
    EXPECT_EQ(NiFragmentShaderInstanceDescriptor::GetDescriptorOf(&fragment)->m_auiWords[0], 7u);
    EXPECT_EQ(NiFragmentShaderInstanceDescriptor::GetDescriptorOf(&other), nullptr);
    EXPECT_EQ(NiFragmentShaderInstanceDescriptor::GetDescriptorOf(nullptr), nullptr);
    EXPECT_TRUE(fragment.IsKindOf(&NiShaderInstanceDescriptor::ms_RTTI));
}
