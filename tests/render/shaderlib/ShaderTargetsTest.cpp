// Which compile targets a device runs, decided from the renderer's shader versions and caps on
// recording adapters of several profiles.
#include "render/shaderlib/ShaderTargets.h"
#include "render/shaderlib/TargetedShaderCompiler.h"
#include "tests/engine/dx9/DX9RendererTestScope.h"
#include "tests/support/render/MemoryShaderFiles.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

using dx9test::DX9RendererTest;
using dx9test::Profile;

std::set<std::string> Supported()
{
    std::set<std::string> names;
    for (const ShaderTarget& target : ShaderTargetTable)
    {
        if (IsShaderTargetSupported(target.index))
        {
            names.insert(target.profile);
        }
    }
    return names;
}

const std::set<std::string> kSoftware = {"vs_2_sw", "vs_3_sw", "ps_2_sw", "ps_3_sw"};

std::set<std::string> With(std::set<std::string> names)
{
    names.insert(kSoftware.begin(), kSoftware.end());
    return names;
}

TEST(ShaderTargetTable, ListsTheSixteenProfilesInOrder)
{
    const char* const names[] = {"vs_1_1", "vs_2_0",  "vs_2_a", "vs_2_sw", "vs_3_0", "vs_3_sw",
                                 "ps_1_1", "ps_1_2",  "ps_1_3", "ps_1_4",  "ps_2_0", "ps_2_a",
                                 "ps_2_b", "ps_2_sw", "ps_3_0", "ps_3_sw"};
    for (uint32_t i = 0; i < kShaderTargetCount; ++i)
    {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(ShaderTargetTable[i].index, i);
        EXPECT_STREQ(ShaderTargetTable[i].profile, names[i]);
        EXPECT_EQ(ShaderTargetTable[i].kind, i < 6 ? kShaderKindVertex : kShaderKindPixel);
        EXPECT_EQ(ShaderTargetTable[i].software, kSoftware.count(names[i]) ? 1u : 0u);
        EXPECT_EQ(FindShaderTarget(names[i]), static_cast<int32_t>(i));
    }
    EXPECT_EQ(FindShaderTarget("PS_2_B"), 12);
    EXPECT_EQ(FindShaderTarget("ps_2"), -1);
    EXPECT_EQ(FindShaderTarget("ps_2_bb"), -1);
    EXPECT_EQ(FindShaderTarget(""), -1);
    EXPECT_FALSE(IsShaderTargetSupported(16));
}

class ShaderTargetDetection : public DX9RendererTest
{
protected:
    void TearDown() override
    {
        DX9RendererTest::TearDown();
        DetectSupportedShaderTargets();
    }

    std::set<std::string> DetectOn(uint32_t pixelVersion, uint32_t vertexVersion,
                                   const plat::d3d9::ShaderCaps& ps20 = {},
                                   const plat::d3d9::ShaderCaps& vs20 = {})
    {
        Profile().caps.pixelShaderVersion = pixelVersion;
        Profile().caps.vertexShaderVersion = vertexVersion;
        Profile().caps.ps20Caps = ps20;
        Profile().caps.vs20Caps = vs20;
        EXPECT_NE(CreateRenderer(), nullptr);
        DetectSupportedShaderTargets();
        return Supported();
    }
};

TEST_F(ShaderTargetDetection, PixelShaderOneThreeRunsTheFirstThreePixelTargets)
{
    EXPECT_EQ(DetectOn(0xFFFF0103, 0xFFFE0101), With({"vs_1_1", "ps_1_1", "ps_1_2", "ps_1_3"}));
}

TEST_F(ShaderTargetDetection, PixelShaderTwoWithoutArbitrarySwizzleRunsTwoBButNotTwoA)
{
    // Gradient instructions, predication, no dependent-read limit, no texture-instruction limit.
    const plat::d3d9::ShaderCaps ps20{0x1E, 0, 32, 512};
    EXPECT_EQ(DetectOn(0xFFFF0200, 0xFFFE0200, ps20),
              With({"vs_1_1", "vs_2_0", "ps_1_1", "ps_1_2", "ps_1_3", "ps_1_4", "ps_2_0", "ps_2_b"}));
}

TEST_F(ShaderTargetDetection, TwoAAndTwoBNeedTheirTempsSlotsAndCaps)
{
    const plat::d3d9::ShaderCaps all{0x1F, 24, 22, 511};
    const plat::d3d9::ShaderCaps vs20{0x1, 24, 13, 0};
    EXPECT_EQ(
        DetectOn(0xFFFF0200, 0xFFFE0200, all, vs20),
        With({"vs_1_1", "vs_2_0", "vs_2_a", "ps_1_1", "ps_1_2", "ps_1_3", "ps_1_4", "ps_2_0", "ps_2_a"}));
    RestartLibrary();
    const plat::d3d9::ShaderCaps noFlowControl{0x1, 0, 13, 0};
    EXPECT_EQ(DetectOn(0xFFFF0200, 0xFFFE0200, {0x1F, 0, 21, 512}, noFlowControl),
              With({"vs_1_1", "vs_2_0", "ps_1_1", "ps_1_2", "ps_1_3", "ps_1_4", "ps_2_0"}));
}

TEST_F(ShaderTargetDetection, PixelShaderThreeRunsTwoAAndTwoBWhateverItsTwoCapsSay)
{
    EXPECT_EQ(DetectOn(0xFFFF0300, 0xFFFE0300),
              With({"vs_1_1", "vs_2_0", "vs_2_a", "vs_3_0", "ps_1_1", "ps_1_2", "ps_1_3", "ps_1_4", "ps_2_0",
                    "ps_2_a", "ps_2_b", "ps_3_0"}));
}

TEST_F(ShaderTargetDetection, TheSubstituteAdapterRunsEveryTarget)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    DetectSupportedShaderTargets();
    EXPECT_EQ(Supported().size(), 16u);
}

TEST_F(ShaderTargetDetection, WithoutARendererNotEvenTheSoftwareTargetsAreSupported)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    DetectSupportedShaderTargets();
    ASSERT_FALSE(Supported().empty());
    m_spRenderer = nullptr;
    ASSERT_EQ(NiDX9Renderer::GetDX9Renderer(), nullptr);
    DetectSupportedShaderTargets();
    EXPECT_TRUE(Supported().empty());
}

TEST_F(ShaderTargetDetection, AProgramIsUsableWhenTheDeviceRunsItsTarget)
{
    qm::test::MemoryShaderFiles files;
    files.Put("Tint.psh", "//# target ps_2_0\nfloat4 tint;\nfloat4 main() : COLOR { return tint; }\n");
    PixelShaderCompiler compiler("Tint.psh", &files);
    ASSERT_TRUE(compiler.LoadCache());

    DetectOn(0xFFFF0200, 0xFFFE0200);
    EXPECT_TRUE(compiler.IsProgramUsable(0));
    RestartLibrary();
    DetectOn(0xFFFF0104, 0xFFFE0101);
    EXPECT_FALSE(compiler.IsProgramUsable(0)) << "ps_2_0 on a pixel shader 1.4 device";
    EXPECT_EQ(compiler.GetCompileCount(), 1u);
}

} // namespace
