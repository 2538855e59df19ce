// Colour spaces: the sRGB transfer functions (shared with the asset database), the four classes'
// values, the shared spaces and the colour-space parameters.
#include "render/shaderlib/ColorSpace.h"

#include "engine/core/NiInit.h"
#include "render/shaderlib/ShaderConstantBlock.h"

#include <gtest/gtest.h>

#include <limits>

namespace colorspacetest
{

// Colour spaces are engine objects.
class ColorSpaceTest : public ::testing::Test
{
protected:
    void SetUp() override { NiInit(nullptr); }
    void TearDown() override
    {
        ReleaseDefaultColorSpaces();
        NiShutdown();
    }
};

TEST_F(ColorSpaceTest, SrgbConvertsTheReferenceValues)
{
    ColorSpaceSRGB srgb;
    float half[3] = {0.5f, 0.5f, 0.04f};
    srgb.ToLinear(half, half);
    EXPECT_NEAR(half[0], 0.21404f, 1e-5f);
    EXPECT_NEAR(half[2], 0.0030960f, 1e-7f);
    srgb.FromLinear(half, half);
    EXPECT_NEAR(half[0], 0.5f, 1e-5f);
    EXPECT_NEAR(half[2], 0.04f, 1e-6f);

    // Brighter than white: scaled by the largest channel, converted and scaled back.
    float bright[3] = {2.0f, 1.0f, 0.5f};
    srgb.ToLinear(bright, bright);
    EXPECT_FLOAT_EQ(bright[0], 2.0f);
    EXPECT_NEAR(bright[1], 0.42808f, 1e-5f);
    EXPECT_NEAR(bright[2], 0.10175f, 1e-5f);

    // Nothing below zero, NaN included.
    float odd[3] = {-1.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f};
    srgb.ToLinear(odd, odd);
    EXPECT_EQ(odd[0], 0.0f);
    EXPECT_EQ(odd[1], 0.0f);
}

TEST_F(ColorSpaceTest, TheFourSpacesCarryTheirParameterValues)
{
    struct Row
    {
        ColorSpacePtr space;
        uint32_t id, input;
        bool srgbRead;
        uint32_t output;
        bool srgbWrite, linear;
    };
    const Row rows[] = {
        {new ColorSpaceLinear, 0, 0, false, 0, false, true},
        {new ColorSpaceSRGB, 1, 0, true, 0, true, false},
        {new ColorSpaceSRGBToSqrt, 2, 1, false, 1, false, false},
        {new ColorSpaceSqrt, 3, 1, false, 2, false, false},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(row.space->GetId(), row.id);
        EXPECT_EQ(row.space->GetInputValue(), row.input) << row.id;
        EXPECT_EQ(row.space->GetSrgbRead(), row.srgbRead) << row.id;
        EXPECT_EQ(row.space->GetOutputValue(), row.output) << row.id;
        EXPECT_EQ(row.space->GetSrgbWrite(), row.srgbWrite) << row.id;
        EXPECT_EQ(row.space->IsLinear(), row.linear) << row.id;
    }
    float colour[3] = {0.25f, 4.0f, 0.0f};
    rows[3].space->FromLinear(colour, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.5f);
    EXPECT_FLOAT_EQ(colour[1], 2.0f);
    rows[2].space->ToLinear(colour, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.25f);
    EXPECT_FLOAT_EQ(colour[1], 4.0f);
}

TEST_F(ColorSpaceTest, TheDefaultOutputSpaceIsSrgbAndReplacingItWithItselfKeepsTheCount)
{
    CreateDefaultColorSpaces();
    ASSERT_NE(GetOutputColorSpace(), nullptr);
    EXPECT_EQ(GetOutputColorSpace(), GetSRGBColorSpace());
    EXPECT_EQ(GetOutputColorSpace()->GetOutputValue(), 0u);
    EXPECT_TRUE(GetOutputColorSpace()->GetSrgbWrite());
    const uint32_t count = GetOutputColorSpace()->GetRefCount();
    SetOutputColorSpace(GetOutputColorSpace());
    EXPECT_EQ(GetOutputColorSpace()->GetRefCount(), count);

    SetOutputColorSpace(GetLinearColorSpace());
    EXPECT_EQ(GetOutputColorSpace()->GetOutputValue(), 0u);
    EXPECT_FALSE(GetOutputColorSpace()->GetSrgbWrite());
    EXPECT_EQ(GetSRGBColorSpace()->GetRefCount(), count - 1);
    ReleaseDefaultColorSpaces();
    EXPECT_EQ(GetOutputColorSpace(), nullptr);
    EXPECT_EQ(GetLinearColorSpace(), nullptr);
}

TEST_F(ColorSpaceTest, ParametersAreNamedAfterTheTexture)
{
    ShaderConstantBlock block;
    ShaderConstantBinding texture(kShaderConstantParameter);
    ShaderConstantBinding output(kShaderConstantParameter);
    DeclareColorSpaceParameter(texture, "REFLECTION", block);
    DeclareOutputColorSpaceParameter(output, block);
    EXPECT_EQ(texture.GetName(), "REFLECTION_COLORSPACE");
    EXPECT_EQ(output.GetName(), "OUTPUT_COLORSPACE");
    EXPECT_EQ(texture.GetOwner(), &block);
    ASSERT_NE(texture.GetData(), nullptr);
}

} // namespace colorspacetest
