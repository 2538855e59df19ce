// The constant tables hold the values the rest of the program and its data rely on.
#include "core/static/ConstantTables.h"

#include "core/text/HashString.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

TEST(ConstantTables, TileFlagsKeepTheirOrderAndShareArticleBits)
{
    EXPECT_EQ(kTileFlagNames[0].name, "background");
    EXPECT_EQ(kTileFlagNames[16].value, kTileFlagNames[17].value); // article_the and article
    EXPECT_EQ(kTileFlagNames[21].name, "nohouse");
    EXPECT_EQ(kTileFlagNames[21].value, 0x100000000u);
    EXPECT_EQ(kTileFlagNames[40].name, "multiMovable");
    EXPECT_EQ(kTileFlagNames[40].value, 0x10000000000u);
    // Every value but the shared article bits is a single bit.
    for (const TileFlagName& flag : kTileFlagNames)
    {
        if (flag.value != 0xC000)
        {
            EXPECT_EQ(std::popcount(flag.value), 1) << flag.name;
        }
    }
}

TEST(ConstantTables, AngleConstantsHaveTheirExactBits)
{
    EXPECT_EQ(std::bit_cast<uint32_t>(kHalfPi), 0x3FC90FDBu);
    EXPECT_EQ(std::bit_cast<uint32_t>(kTwoPi), 0x40C90FDBu);
}

TEST(ConstantTables, DirectionVectorsAreTheUnitStepsClockwiseFromNorth)
{
    for (int d = 0; d < 8; ++d)
    {
        const float angle = static_cast<float>(d) * kTwoPi / 8.0f;
        EXPECT_EQ(kDirectionVectors[d][0], std::round(std::sin(angle)));
        EXPECT_EQ(kDirectionVectors[d][1], -std::round(std::cos(angle)));
    }
    EXPECT_EQ(kDirectionVectors[8][0], 0.0f);
    EXPECT_EQ(kDirectionVectors[8][1], 0.0f);
}

TEST(ConstantTables, ProjectionTablePlacesTheFactorAndItsHalf)
{
    for (int i = 0; i < 16; ++i)
    {
        float expected = 0.0f;
        if (i == 0 || i == 4)
            expected = 1.41421f;
        else if (i == 1 || i == 3 || i == 6 || i == 10)
            expected = 1.41421f * 0.5f;
        EXPECT_EQ(kProjectionTable[i], expected) << i;
    }
}

TEST(ConstantTables, ProgrammableShadersNeedShaderModelTwoAndFallBackToFixedFunction)
{
    for (int i = 0; i < 18; ++i)
    {
        const GameShaderRegistration& r = kGameShaderRegistrations[i];
        const bool hlsl = r.className.ends_with("HLSL");
        EXPECT_EQ(r.pixelShaderVersion, hlsl ? kPixelShader20 : kPixelShaderNone) << r.className;
        EXPECT_EQ(r.vertexShaderVersion, hlsl ? kVertexShader11 : kVertexShaderNone) << r.className;
        if (hlsl)
        {
            // The fixed-function class of the same name follows directly.
            ASSERT_LT(i + 1, 18);
            EXPECT_EQ(kGameShaderRegistrations[i + 1].name, r.name);
            EXPECT_TRUE(kGameShaderRegistrations[i + 1].className.ends_with("FFP"));
        }
    }
    for (const LibraryShaderRegistration& r : kLibraryShaderRegistrations)
        EXPECT_EQ(r.pixelShaderVersion == kPixelShaderNone, r.name == "SimpleFFP") << r.name;
}

TEST(ConstantTables, AudioFilterKeysAreTheNameHashesAndAllDiffer)
{
    EXPECT_EQ(kAudioFilterKeys[0], HashString("Delay Filter"));
    EXPECT_EQ(kAudioFilterKeys[9], HashString("EAX Reverb Filter"));
    for (int i = 0; i < 10; ++i)
        for (int j = i + 1; j < 10; ++j)
            EXPECT_NE(kAudioFilterKeys[i], kAudioFilterKeys[j]) << i << "," << j;
}
