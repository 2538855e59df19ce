// Lines: segments from the connection flags, the lights-only effect state, drawing, and the file
// form including empty and short flag arrays and lines that point at other data.
#include "engine/core/NiLines.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTextureEffect.h"
#include "engine/core/NiTriShapeData.h"

#include "tests/engine/core/EngineTestScope.h"
#include "tests/support/GeometryBuilder.h"
#include "tests/support/NifBuilder.h"
#include "tests/support/NifLoad.h"
#include "tests/support/TestRenderer.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
using LinesTest = EngineTest;
using Segments = std::vector<std::pair<uint16_t, uint16_t>>;

NiPoint3* FourCorners()
{
    return geomtest::EngineArray(geomtest::SquarePositions());
}

Segments SegmentsOf(const NiLinesData& data)
{
    std::vector<uint16_t> indices(2u * data.GetVertexCount() + 2u, 0xFFFF);
    const uint32_t count = data.GetSegmentIndices(indices.data());
    Segments segments;
    for (uint32_t i = 0; i < count; ++i)
    {
        segments.emplace_back(indices[2 * i], indices[2 * i + 1]);
    }
    return segments;
}

TEST_F(LinesTest, FlagsGiveOneSegmentPerSetFlagAndTheLastClosesTheLoop)
{
    struct Case
    {
        const char* m_name;
        std::vector<uint8_t> m_flags; // empty: none given
        Segments m_segments;
    };
    const Case cases[] = {
        {"all set", {1, 1, 1, 1}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}},
        {"only the last", {0, 0, 0, 7}, {{3, 0}}},
        {"none given pairs the vertices", {}, {{0, 1}, {2, 3}}},
        {"all clear", {0, 0, 0, 0}, {}},
    };
    for (const Case& c : cases)
    {
        NiLinesPtr lines = new NiLines(4, FourCorners(), nullptr, geomtest::EngineArray(c.m_flags));
        auto* data = NiDynamicCast(NiLinesData, lines->GetModelData());
        ASSERT_NE(data, nullptr) << c.m_name;
        EXPECT_EQ(SegmentsOf(*data), c.m_segments) << c.m_name;
        EXPECT_EQ(data->GetNormals(), nullptr) << c.m_name;
    }
}

TEST_F(LinesTest, ReplacingFlagsFreesTheOldArraySettingKeepsIt)
{
    NiLinesDataPtr data = new NiLinesData(4, FourCorners(), nullptr, nullptr);
    uint8_t* original = data->GetFlags();
    uint8_t* loop = geomtest::EngineArray(std::vector<uint8_t>{1, 1, 1, 1});
    data->SetFlags(loop);
    EXPECT_EQ(SegmentsOf(*data).size(), 4u);
    // SetFlags left the first array to its owner.
    NiFree(original);
    data->ReplaceFlags(geomtest::EngineArray(std::vector<uint8_t>{0, 0, 1, 0}));
    EXPECT_EQ(SegmentsOf(*data), (Segments{{2, 3}}));
}

TEST_F(LinesTest, LinesKeepOnlyTheLightsOfTheirEffectState)
{
    NiPointLightPtr light = new NiPointLight;
    NiTextureEffectPtr projector = new NiTextureEffect;
    projector->SetTextureType(NiTextureEffect::PROJECTED_LIGHT);

    NiDynamicEffectStatePtr lit = new NiDynamicEffectState;
    lit->AddEffect(light);
    NiDynamicEffectStatePtr litAndProjected = lit->Copy();
    litAndProjected->AddEffect(projector);

    NiLinesPtr lines = new NiLines(4, FourCorners(), nullptr, nullptr);
    lines->UpdateEffectsDownward(lit);
    EXPECT_EQ(lines->GetEffectState(), static_cast<NiDynamicEffectState*>(lit));

    lines->UpdateEffectsDownward(litAndProjected);
    NiDynamicEffectState* state = lines->GetEffectState();
    ASSERT_NE(state, nullptr);
    EXPECT_NE(state, static_cast<NiDynamicEffectState*>(litAndProjected));
    ASSERT_NE(state->GetLights(), nullptr);
    EXPECT_EQ(state->GetLights()->m_pkEffect, static_cast<NiPointLight*>(light));
    EXPECT_EQ(state->GetLights()->m_pNext, nullptr);
    EXPECT_EQ(state->GetProjectedLights(), nullptr);

    lines->UpdateEffectsDownward(nullptr);
    EXPECT_EQ(lines->GetEffectState(), nullptr);
}

TEST_F(LinesTest, DrawsAsLinesAndClonesShareTheData)
{
    NiLinesPtr lines = new NiLines(4, FourCorners(), nullptr, nullptr);
    TestRenderer renderer;
    lines->RenderImmediate(&renderer);
    ASSERT_EQ(renderer.GetDraws().size(), 1u);
    EXPECT_EQ(renderer.GetDraws()[0].kind, "Lines");
    EXPECT_EQ(renderer.GetDraws()[0].object, static_cast<NiLines*>(lines));

    NiLinesPtr clone = static_cast<NiLines*>(lines->Clone());
    EXPECT_EQ(clone->GetModelData(), lines->GetModelData());
    EXPECT_TRUE(clone->IsEqual(lines));
}

TEST_F(LinesTest, RoundTripsFlagsIncludingEmptyData)
{
    NiLinesPtr loop =
        new NiLines(4, FourCorners(), nullptr, geomtest::EngineArray(std::vector<uint8_t>{1, 0, 1, 1}));
    NiLinesPtr empty = new NiLines(new NiLinesData(0, nullptr, nullptr, nullptr));
    for (NiLines* lines : {static_cast<NiLines*>(loop), static_cast<NiLines*>(empty)})
    {
        NiStream stream;
        ASSERT_TRUE(LoadBytes(stream, niftest::SaveScene({lines})));
        auto* loaded = NiDynamicCast(NiLines, stream.GetObjectAt(0));
        ASSERT_NE(loaded, nullptr);
        // Empty data made in code has no flags array; one read from a file has a byte of them.
        EXPECT_EQ(loaded->IsEqual(lines), lines == loop);
        auto* data = NiDynamicCast(NiLinesData, loaded->GetModelData());
        ASSERT_NE(data, nullptr);
        // Reading always gives the data a flags array, one byte even for no vertices.
        ASSERT_NE(data->GetFlags(), nullptr);
        EXPECT_EQ(SegmentsOf(*data), SegmentsOf(*static_cast<NiLinesData*>(lines->GetModelData())));
    }
}

TEST_F(LinesTest, DataWithoutFlagsIsWrittenAsNoSegments)
{
    NiLinesDataPtr data = new NiLinesData(4, FourCorners(), nullptr, nullptr);
    NiFree(data->GetFlags());
    data->SetFlags(nullptr);
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, niftest::SaveScene({data})));
    auto* loaded = NiDynamicCast(NiLinesData, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->GetFlags(), nullptr);
    EXPECT_TRUE(SegmentsOf(*loaded).empty());
}

TEST_F(LinesTest, ShortFlagArraysAndForeignDataFailTheLoad)
{
    NiLinesPtr lines = new NiLines(4, FourCorners(), nullptr, nullptr);
    std::vector<uint8_t> bytes = niftest::SaveScene({lines});
    {
        // Cut the file inside the data's flags (the data record is written last, then the
        // top-level list of 8 bytes).
        std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 10);
        NiStream stream;
        EXPECT_FALSE(LoadBytes(stream, cut));
    }
    {
        NiStream stream;
        ASSERT_TRUE(LoadBytes(stream, bytes));
    }

    // Lines whose data link names triangle data.
    NiLinesPtr foreign = new NiLines(4, FourCorners(), nullptr, nullptr);
    NiTriShapeDataPtr triangles = new NiTriShapeData(4, FourCorners(), nullptr, nullptr, nullptr, 0, 0, 2,
                                                     geomtest::EngineArray(geomtest::SquareTriangles()));
    foreign->SetModelData(triangles);
    NiStream stream;
    EXPECT_FALSE(LoadBytes(stream, niftest::SaveScene({foreign})));
    EXPECT_EQ(stream.GetLastError(), NiStream::CORRUPT_FILE);
}
} // namespace
