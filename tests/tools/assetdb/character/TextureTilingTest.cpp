#include "tools/assetdb/character/TextureTiling.h"

#include "engine/core/NiNode.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/scene/NiFloatsExtraData.h"
#include "engine/scene/NiIntegerExtraData.h"
#include "tests/support/GeometryBuilder.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using geomtest::EngineArray;

// A 2 x 2 square in z = 0 with u = x / 2 and v = y in every set; alphas per vertex when given.
NiPointer<NiTriShape> Square(uint16_t sets, const std::vector<float>& alphas = {})
{
    const std::vector<NiPoint3> positions{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    std::vector<NiPoint2> uv;
    for (uint16_t s = 0; s < sets; ++s)
    {
        for (const NiPoint3& p : positions)
        {
            uv.emplace_back(p.x / 2.0f * static_cast<float>(s + 1), p.y);
        }
    }
    std::vector<NiColorA> colors;
    for (float alpha : alphas)
    {
        colors.emplace_back(1.0f, 1.0f, 1.0f, alpha);
    }
    return new NiTriShape(4, EngineArray(positions), nullptr, EngineArray(colors), EngineArray(uv), sets, 0,
                          2, EngineArray(geomtest::SquareTriangles()));
}

std::vector<float> Values(const NiTriShape& shape)
{
    auto* record =
        NiDynamicCast(NiFloatsExtraData, shape.GetExtraData(NiFixedString(tessmor::kTextureTilingName)));
    if (record == nullptr)
    {
        return {};
    }
    std::vector<float> values;
    for (uint32_t i = 0; i < record->GetSize(); ++i)
    {
        values.push_back(record->GetValue(i));
    }
    return values;
}

TEST(TextureTiling, TheTwoByTwoSquareTilesHalfAlongUAndOnceAlongV)
{
    NiPointer<NiTriShape> shape = Square(1);
    NiNodePtr root = new NiNode;
    root->AttachChild(shape);
    tessmor::UpdateTextureTiling(root);
    EXPECT_EQ(Values(*shape), (std::vector<float>{0.5f, 1.0f}));
}

TEST(TextureTiling, AlphaGroupsAppearOnlyWhenBothPartsHaveSamples)
{
    NiPointer<NiTriShape> opaque = Square(2, {1.0f, 1.0f, 1.0f, 1.0f});
    tessmor::UpdateTextureTiling(opaque);
    EXPECT_EQ(Values(*opaque), (std::vector<float>{0.5f, 1.0f, 1.0f, 1.0f})) << "2 floats per set";

    NiPointer<NiTriShape> blended = Square(2, {0.5f, 0.25f, 0.5f, 0.75f});
    tessmor::UpdateTextureTiling(blended);
    const std::vector<float> values = Values(*blended);
    ASSERT_EQ(values.size(), 12u) << "6 floats per set";
    EXPECT_EQ(values[4], 0.5f) << "low-alpha group, set 0, u";
    EXPECT_EQ(values[11], 1.0f) << "high-alpha group, set 1, v";
}

TEST(TextureTiling, AFittingRecordIsKeptAndAWrongSizedOneReplaced)
{
    NiPointer<NiTriShape> shape = Square(1);
    const float kept[2] = {7.0f, 8.0f};
    shape->AddExtraData(NiFixedString(tessmor::kTextureTilingName), new NiFloatsExtraData(2, kept));
    tessmor::UpdateTextureTiling(shape);
    EXPECT_EQ(Values(*shape), (std::vector<float>{7.0f, 8.0f}));

    NiPointer<NiTriShape> wrong = Square(1);
    const float three[3] = {1, 2, 3};
    wrong->AddExtraData(NiFixedString(tessmor::kTextureTilingName), new NiFloatsExtraData(3, three));
    tessmor::UpdateTextureTiling(wrong);
    EXPECT_EQ(Values(*wrong), (std::vector<float>{0.5f, 1.0f}));

    NiPointer<NiTriShape> other = Square(1);
    other->AddExtraData(NiFixedString(tessmor::kTextureTilingName), new NiIntegerExtraData(4));
    tessmor::UpdateTextureTiling(other);
    EXPECT_EQ(Values(*other), (std::vector<float>{0.5f, 1.0f})) << "not a floats record";
}

TEST(TextureTiling, ShapesWithNothingToMeasureGetNoRecord)
{
    // Three corners on one line.
    const std::vector<NiPoint3> line{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    const std::vector<NiPoint2> uv{{0, 0}, {1, 0}, {2, 0}};
    NiPointer<NiTriShape> flat = new NiTriShape(3, EngineArray(line), nullptr, nullptr, EngineArray(uv), 1, 0,
                                                1, EngineArray(std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(tessmor::UpdateShapeTextureTiling(flat), nullptr);
    EXPECT_TRUE(Values(*flat).empty());

    NiPointer<NiTriShape> untextured = new NiTriShape(3, EngineArray(line), nullptr, nullptr, nullptr, 0, 0,
                                                      1, EngineArray(std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(tessmor::UpdateShapeTextureTiling(untextured), nullptr);
    EXPECT_EQ(tessmor::UpdateShapeTextureTiling(nullptr), nullptr);
}

TEST(TextureTiling, ManyTextureSetsAreAllMeasured)
{
    // More sets than a fixed table of 32 would hold.
    NiPointer<NiTriShape> shape = Square(40);
    tessmor::UpdateTextureTiling(shape);
    const std::vector<float> values = Values(*shape);
    ASSERT_EQ(values.size(), 80u);
    EXPECT_FLOAT_EQ(values[78], 0.5f * 40.0f);
    EXPECT_FLOAT_EQ(values[79], 1.0f);
}

TEST(TextureTiling, TheNameCanBeReleasedAndMadeAgain)
{
    tessmor::ReleaseTextureTilingName();
    NiPointer<NiTriShape> shape = Square(1);
    tessmor::UpdateTextureTiling(shape);
    EXPECT_EQ(Values(*shape).size(), 2u);
    tessmor::ReleaseTextureTilingName();
}
} // namespace
