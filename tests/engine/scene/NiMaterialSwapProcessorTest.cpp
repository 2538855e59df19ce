// The material-swap processor: each geometry drawn at once with the swap material and its own
// active material given back, and the pass-through without a material.
#include "engine/scene/NiMaterialSwapProcessor.h"

#include "engine/core/NiInit.h"
#include "engine/core/NiVisibleArray.h"
#include "tests/engine/scene/ShadowTestKit.h"

#include <gtest/gtest.h>

namespace
{
using shadowtest::MakeSquare;
using shadowtest::PlainMaterial;

class MaterialSwapTest : public ::testing::Test
{
protected:
    void SetUp() override { NiInit(nullptr); }
    void TearDown() override { NiShutdown(); }
};

TEST_F(MaterialSwapTest, EachGeometryIsDrawnWithTheSwapMaterialThenGetsItsOwnBack)
{
    shadowtest::ShadowRenderer renderer;
    NiMaterialPtr own = new PlainMaterial("Own");
    NiMaterialPtr other = new PlainMaterial("Other");
    NiMaterialPtr swap = new PlainMaterial("ShadowWrite");
    NiTriShapePtr first = MakeSquare();
    NiTriShapePtr second = MakeSquare();
    NiTriShapePtr third = MakeSquare();
    first->ApplyAndSetActiveMaterial(own);
    first->ApplyMaterial(other);
    second->ApplyAndSetActiveMaterial(other);
    // The third lists a material but has none active.
    third->ApplyMaterial(own);
    third->SetActiveMaterial(nullptr);

    NiVisibleArray input(4, 4);
    input.Add(*first);
    input.Add(*second);
    input.Add(*third);
    NiVisibleArray output(4, 4);
    NiMaterialSwapProcessorPtr processor = new NiMaterialSwapProcessor(swap, 7);
    for (int pass = 0; pass < 2; ++pass)
    {
        renderer.m_shapeDraws.clear();
        processor->PreRenderProcessList(&input, output, nullptr);

        EXPECT_EQ(output.GetCount(), 0u);
        ASSERT_EQ(renderer.m_shapeDraws.size(), 3u);
        const NiGeometry* order[] = {first, second, third};
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(renderer.m_shapeDraws[i].shape, order[i]) << i;
            EXPECT_EQ(renderer.m_shapeDraws[i].material, swap) << i;
            EXPECT_EQ(renderer.m_shapeDraws[i].extraData, 7u) << i;
        }
        EXPECT_EQ(first->GetActiveMaterial(), own);
        EXPECT_EQ(second->GetActiveMaterial(), other);
        EXPECT_EQ(third->GetActiveMaterial(), nullptr);
        EXPECT_EQ(third->GetActiveMaterialIndex(), -1);
        // The swap material stays listed once, however many passes ran.
        EXPECT_EQ(first->GetMaterialCount(), 3u);
        EXPECT_EQ(second->GetMaterialCount(), 2u);
        EXPECT_TRUE(first->IsMaterialApplied(swap));
    }
}

TEST_F(MaterialSwapTest, AnActiveIndexBeyondTheListEndsWithNoActiveMaterial)
{
    shadowtest::ShadowRenderer renderer;
    NiMaterialPtr swap = new PlainMaterial("ShadowWrite");
    NiTriShapePtr shape = MakeSquare();
    ASSERT_EQ(shape->GetActiveMaterial(), nullptr);
    NiVisibleArray input(1, 1);
    input.Add(*shape);
    NiVisibleArray output(1, 1);
    NiMaterialSwapProcessor processor(swap);
    EXPECT_EQ(processor.GetMaterialExtraData(), 0xFFFFFFFFu);
    processor.PreRenderProcessList(&input, output, nullptr);
    ASSERT_EQ(renderer.m_shapeDraws.size(), 1u);
    EXPECT_EQ(renderer.m_shapeDraws[0].material, swap);
    EXPECT_EQ(renderer.m_shapeDraws[0].extraData, 0xFFFFFFFFu);
    EXPECT_EQ(shape->GetActiveMaterial(), nullptr);
    EXPECT_EQ(shape->GetMaterialCount(), 1u);
}

TEST_F(MaterialSwapTest, WithoutMaterialTheInputPassesThroughInOrder)
{
    shadowtest::ShadowRenderer renderer;
    NiTriShapePtr shapes[5];
    NiVisibleArray input(8, 8);
    for (NiTriShapePtr& shape : shapes)
    {
        shape = MakeSquare();
        input.Add(*shape);
    }
    // A small output must grow to take all five.
    NiVisibleArray output(1, 1);
    NiMaterialSwapProcessor processor;
    processor.PreRenderProcessList(&input, output, nullptr);
    EXPECT_TRUE(renderer.m_shapeDraws.empty());
    ASSERT_EQ(output.GetCount(), 5u);
    for (uint32_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(output.GetPointerAt(i), shapes[i]) << i;
    }
    processor.PreRenderProcessList(nullptr, output, nullptr);
    EXPECT_EQ(output.GetCount(), 5u);
}
} // namespace
