// The health bar over a mobile (its frame, its fill by health and kind, its properties) and the
// position-offset effect, which is finished as soon as it exists.
#include "render/components/QMHealthBarOverlayDisplay.h"
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiGeometryData.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "render/components/QMObjectComponentEffects.h"
#include "render/components/QMPositionOffset.h"
#include "render/world/SpriteArtInfo.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "world/definitions/QMEffectDefinitions.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObject.h"

#include <gtest/gtest.h>

namespace
{
class HealthBarTest : public ::testing::Test
{
protected:
    void SetUp() override { NiInit(nullptr); }
    void TearDown() override { NiShutdown(); }
};
} // namespace

TEST_F(HealthBarTest, TheFillFollowsHealthAndKind)
{
    const struct
    {
        float fraction;
        int32_t kind;
        float right;
        NiColorA lower;
        NiColorA upper;
    } cases[] = {
        {0.5f, 0, 0.0f, NiColorA(1.0f, 0.0f, 0.0f, 1.0f), NiColorA(0.7f, 0.0f, 0.0f, 1.0f)},
        {1.7f, 1, 0.6f, NiColorA(0.0f, 0.8f, 0.0f, 1.0f), NiColorA(0.0f, 0.5f, 0.0f, 1.0f)},
        {-0.2f, 2, -0.6f, NiColorA(1.0f, 1.0f, 0.0f, 1.0f), NiColorA(1.0f, 0.7f, 0.0f, 1.0f)},
        {0.25f, 7, -0.3f, NiColorA(1.0f, 0.0f, 0.0f, 1.0f), NiColorA(0.7f, 0.0f, 0.0f, 1.0f)},
    };
    NiPointer<QMHealthBarOverlayDisplay> bar = new QMHealthBarOverlayDisplay;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fraction);
        NiGeometryData* const data = bar->GetFill()->GetModelData();
        data->ClearDirtyFlags();
        bar->SetHealth(c.fraction, c.kind);
        ASSERT_EQ(4u, data->GetVertexCount());
        const NiPoint3* const at = data->GetVertices();
        EXPECT_EQ(NiPoint3(0.99f, 1.0f, -0.6f), at[0]);
        EXPECT_NEAR(c.right, at[1].z, 1e-6f);
        EXPECT_NEAR(c.right, at[2].z, 1e-6f);
        EXPECT_FLOAT_EQ(1.15f, at[2].y);
        EXPECT_EQ(NiPoint3(0.99f, 1.15f, -0.6f), at[3]);
        const NiColorA* const colours = data->GetColors();
        EXPECT_EQ(c.lower, colours[0]);
        EXPECT_EQ(c.lower, colours[1]);
        EXPECT_EQ(c.upper, colours[2]);
        EXPECT_EQ(c.upper, colours[3]);
        EXPECT_NE(0, data->GetDirtyFlags() & NiGeometryData::VERTEX_MASK);
        EXPECT_NE(0, data->GetDirtyFlags() & NiGeometryData::COLOR_MASK);
    }
}

TEST_F(HealthBarTest, ANewBarIsAFullRedFillInsideItsFrame)
{
    NiPointer<QMHealthBarOverlayDisplay> bar = new QMHealthBarOverlayDisplay;
    ASSERT_EQ(2u, bar->GetChildCount());
    EXPECT_EQ(bar, bar->GetFrame()->GetParent());
    const NiPoint3* const fill = bar->GetFill()->GetModelData()->GetVertices();
    EXPECT_FLOAT_EQ(0.6f, fill[1].z);
    EXPECT_EQ(NiColorA(1.0f, 0.0f, 0.0f, 1.0f), bar->GetFill()->GetModelData()->GetColors()[0]);
    NiGeometryData* const frame = bar->GetFrame()->GetModelData();
    ASSERT_EQ(4u, frame->GetVertexCount());
    EXPECT_EQ(NiPoint3(1.0f, 1.0f, -0.6f), frame->GetVertices()[0]);
    EXPECT_EQ(NiPoint3(1.0f, 1.15f, 0.6f), frame->GetVertices()[2]);
    EXPECT_EQ(NiColorA(0.5f, 0.5f, 0.5f, 1.0f), frame->GetColors()[2]);
    EXPECT_EQ(2u, bar->GetFill()->GetTriangleCount());

    auto* alpha = NiDynamicCast(NiAlphaProperty, bar->GetProperty(NiProperty::ALPHA));
    ASSERT_NE(nullptr, alpha);
    EXPECT_TRUE(alpha->GetAlphaBlending());
    EXPECT_TRUE(alpha->GetAlphaTesting());
    EXPECT_EQ(NiAlphaProperty::TEST_GREATER, alpha->GetTestMode());
    auto* colours = NiDynamicCast(NiVertexColorProperty, bar->GetProperty(NiProperty::VERTEX_COLOR));
    ASSERT_NE(nullptr, colours);
    EXPECT_EQ(NiVertexColorProperty::SOURCE_EMISSIVE, colours->GetSourceMode());
    EXPECT_EQ(NiVertexColorProperty::LIGHTING_E, colours->GetLightingMode());
    auto* material = NiDynamicCast(NiMaterialProperty, bar->GetProperty(NiProperty::MATERIAL));
    ASSERT_NE(nullptr, material);
    EXPECT_EQ(NiColor(1.0f, 1.0f, 1.0f), material->GetEmittance());
}

TEST(PositionOffsetTest, ItCarriesItsTablesAndIsFinishedAtOnce)
{
    auto definition = std::make_shared<QMPositionOffsetDefinition>();
    definition->SetEntry(0, 3, -4);
    definition->SetEntry(7, -9, 12);
    QMPositionOffset offset;
    EXPECT_TRUE(offset.Initialize(*definition));
    EXPECT_EQ(3, offset.GetFirst()[0]);
    EXPECT_EQ(-4, offset.GetSecond()[0]);
    EXPECT_EQ(-9, offset.GetFirst()[7]);
    EXPECT_EQ(12, offset.GetSecond()[7]);
    EXPECT_EQ(19, offset.GetType());
    EXPECT_TRUE(offset.IsFinished());
    EXPECT_TRUE(offset.Start());
    EXPECT_TRUE(offset.Stop());
    offset.SetHidden(true);
    EXPECT_FALSE(offset.IsHidden());
    offset.SetPosition(NiPoint3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(NiPoint3(1.0f, 2.0f, 3.0f), offset.GetPosition());
}

TEST(PositionOffsetTest, TheEffectsComponentDropsItAtTheOwnersNextMove)
{
    ScopedFakeObjectWorld world;
    SetSpriteArtCamera(
        NiMatrix3(NiPoint3(1.0f, 0.0f, 0.0f), NiPoint3(0.0f, 1.0f, 0.0f), NiPoint3(0.0f, 0.0f, 1.0f)),
        NiPoint3(1.0f, 0.0f, 0.0f), NiPoint3(0.0f, -1.0f, 0.0f));
    auto owner = std::make_shared<QMObject>();
    owner->SetPosition({10, 20, 0});
    auto effects = std::make_shared<QMObjectComponentEffects>();
    ASSERT_TRUE(effects->Attach(owner, nullptr));
    owner->AddComponent(kComponentEffects, effects);
    ASSERT_TRUE(effects->AddEffect(std::make_shared<QMPositionOffset>()));
    ASSERT_EQ(1u, effects->GetEffects().size());
    owner->SetWorldPosition(NiPoint3(11.0f, 0.0f, -21.0f));
    EXPECT_TRUE(effects->GetEffects().empty());
    effects->Detach();
}
