// Shader descriptions: owned texts, version ranges, flags and the library's shader list.
#include "engine/core/NiShaderLibraryInfo.h"

#include "tests/engine/core/EngineTestScope.h"

namespace
{
using ShaderLibraryInfoTest = EngineTest;

TEST_F(ShaderLibraryInfoTest, TextsAreCopiesAndEmptyMeansNull)
{
    NiShaderDescBasePtr desc = new NiShaderDescBase;
    EXPECT_EQ(desc->GetName(), nullptr);
    char name[] = "Water";
    desc->SetName(name);
    name[0] = 'X';
    EXPECT_STREQ(desc->GetName(), "Water");
    desc->SetName("");
    EXPECT_EQ(desc->GetName(), nullptr);
    desc->SetDescription("waves");
    EXPECT_STREQ(desc->GetDescription(), "waves");
}

TEST_F(ShaderLibraryInfoTest, VersionRangesWidenAndFlagsSetAndClear)
{
    NiShaderRequirementsPtr req = new NiShaderRequirements;
    EXPECT_EQ(req->GetMinVersion(0), 0xFFFFFFFFu);
    EXPECT_EQ(req->GetMaxVersion(0), 0u);
    EXPECT_EQ(req->GetShortValue(), 0xFFFF);
    req->AddVersion(0, 0xFFFE0200);
    EXPECT_EQ(req->GetMinVersion(0), 0xFFFE0200u);
    EXPECT_EQ(req->GetMaxVersion(0), 0xFFFE0200u);
    req->AddVersion(0, 0xFFFE0101);
    EXPECT_EQ(req->GetMinVersion(0), 0xFFFE0101u);
    EXPECT_EQ(req->GetMaxVersion(0), 0xFFFE0200u);
    EXPECT_EQ(req->GetMinVersion(2), 0xFFFFFFFFu);
    req->SetFlagBit(5, true);
    req->SetFlags(0x2);
    EXPECT_TRUE(req->GetFlagBit(1));
    EXPECT_TRUE(req->GetFlagBit(5));
    req->ClearFlags(0x20);
    EXPECT_EQ(req->GetFlags(), 0x2u);
}

TEST_F(ShaderLibraryInfoTest, ShaderListFillsGapsAndFindsByName)
{
    NiShaderLibraryInfoPtr info = new NiShaderLibraryInfo;
    EXPECT_FALSE(info->AddShaderDesc(nullptr));
    NiShaderRequirementsPtr a = new NiShaderRequirements;
    a->SetName("A");
    NiShaderRequirementsPtr b = new NiShaderRequirements;
    b->SetName("B");
    EXPECT_TRUE(info->AddShaderDesc(a));
    EXPECT_TRUE(info->AddShaderDesc(b));
    EXPECT_EQ(info->GetShaderCount(), 2u);
    EXPECT_STREQ(info->GetShaderName(1), "B");
    EXPECT_EQ(info->GetShaderName(5), nullptr);
    EXPECT_EQ(info->GetShaderDesc("B"), b);
    EXPECT_EQ(info->GetShaderDesc("C"), nullptr);
}
} // namespace
