// The player's circle of transparency and the hued particle effect over the scene layers: the
// circle's quads, properties and placement, its removal from the stencil and pick layers once
// stopped; the hue's place in the palette, the hued quad's corners and coordinate sets, the picture
// drawn at half speed into its own target and kept while hidden, and which instance a particle
// definition of a hued object makes.
#include "GameEffectsTestKit.h"

#include "effects/game/EffectNifCache.h"
#include "effects/game/QMHuedParticleEffectNif.h"
#include "effects/game/QMParticleEffectNif.h"
#include "effects/game/QMStencilEffect.h"
#include "engine/animation/NiAnimationLibrary.h"
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStencilProperty.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/particles/NiParticleLibrary.h"
#include "engine/scene/NiSceneLibrary.h"
#include "render/terrain/QMCollisionNode.h"
#include "render/world/QMPlayerEffectDefinitions.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/QMSceneUpkeep.h"
#include "render/world/QMWorldViewer.h"
#include "tests/support/AssetTestData.h"
#include "tests/support/TestRenderer.h"
#include "tools/datalib/EffectSceneWriter.h"
#include "world/definitions/QMEffectDefinitions.h"
#include "world/objects/QMObject.h"

#include <gtest/gtest.h>

namespace playereffects
{
constexpr const char* kScene = "sparkle.nif";

void ExpectPoint(const NiPoint3& actual, const NiPoint3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

NiTriShape* FirstShape(NiAVObject* node)
{
    auto* const parent = NiDynamicCast(NiNode, node);
    return parent != nullptr && parent->GetChildCount() > 0 ? NiDynamicCast(NiTriShape, parent->GetAt(0))
                                                            : nullptr;
}

// Corners and triangles of a quad: R x (0, up/down, side) with R the identity here.
void ExpectQuad(const NiTriShapeData& data, const NiPoint3 (&corners)[4])
{
    ASSERT_EQ(data.GetVertexCount(), 4u);
    for (int i = 0; i < 4; ++i)
        ExpectPoint(data.GetVertices()[i], corners[i], "corner");
    ASSERT_EQ(data.GetTriangleCount(), 2u);
    const uint16_t expected[] = {0, 2, 1, 1, 2, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(data.GetTriList()[i], expected[i]) << i;
}

class QMPlayerEffectsTest : public effectkit::GameEffectsTest
{
protected:
    void SetUp() override
    {
        GameEffectsTest::SetUp();
        NiSceneLibrary::StaticSetup();
        NiAnimationLibrary::StaticSetup();
        NiParticleLibrary::StaticSetup();
        NiInit(nullptr);
        const std::vector<uint8_t> bytes = WriteEffectScene(EffectSceneRecipe());
        ASSERT_FALSE(bytes.empty());
        ASSERT_TRUE(m_folder.Folder().WriteFile(std::string("Data/Effects/") + kScene, bytes));
        QMSceneGraph::CreateLayers();
    }
    void TearDown() override
    {
        GameEffectsTest::TearDown();
        ClearEffectNifCache();
        QMSceneGraph::ProcessPendingPickDetaches();
        QMSceneGraph::DestroyLayers();
        m_renderer = nullptr;
        NiShutdown();
    }

    static QMParticleEffectDefinition Definition(bool useObjectHue, float duration = 4.0f, bool loop = true)
    {
        QMParticleEffectDefinition definition(kScene);
        definition.SetValues(0.0f, 0.0f, 0.0f, 1.0f, 0, duration, loop, 0, useObjectHue);
        return definition;
    }
    static std::shared_ptr<QMObject> HuedObject(uint32_t hue)
    {
        auto object = std::make_shared<QMObject>();
        object->SetHue(hue);
        object->SetWorldPosition(NiPoint3(10.0f, 2.0f, -20.0f));
        return object;
    }

    ScopedWorkingFolder m_folder;
    NiPointer<TestRenderer> m_renderer;
};

TEST_F(QMPlayerEffectsTest, TheCircleIsAStencilQuadWithAPickQuadOfTheSameShape)
{
    std::shared_ptr<IQMEffect> made;
    ASSERT_TRUE(CreateAndRegisterEffect(*std::make_shared<QMStencilEffectDefinition>(), nullptr, made));
    const auto circle = std::dynamic_pointer_cast<QMStencilEffect>(made);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->GetType(), 8);
    NiNode* const node = circle->GetCircleNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetParent(), QMSceneGraph::GetLayer(QMSceneGraph::kLayerStencil));
    ASSERT_NE(circle->GetPickNode(), nullptr);
    EXPECT_EQ(circle->GetPickNode()->GetParent(), QMSceneGraph::GetLayer(QMSceneGraph::kLayerPick));

    const NiPoint3 corners[4] = {NiPoint3(0.0f, 2.625f, -2.625f), NiPoint3(0.0f, 2.625f, 2.625f),
                                 NiPoint3(0.0f, -2.25f, -2.625f), NiPoint3(0.0f, -2.25f, 2.625f)};
    NiTriShape* const shape = FirstShape(node);
    ASSERT_NE(shape, nullptr);
    const auto* data = NiDynamicCast(NiTriShapeData, shape->GetModelData());
    ASSERT_NE(data, nullptr);
    ExpectQuad(*data, corners);
    EXPECT_EQ(data->GetColors()[3], NiColorA(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(data->GetTextures()[3], NiPoint2(1.0f, 1.0f));

    const auto* stencil = NiDynamicCast(NiStencilProperty, shape->GetProperty(NiProperty::STENCIL));
    ASSERT_NE(stencil, nullptr);
    EXPECT_EQ(stencil->GetFlags(), 0x7021);
    EXPECT_EQ(stencil->GetStencilReference(), 255u);
    const auto* alpha = NiDynamicCast(NiAlphaProperty, shape->GetProperty(NiProperty::ALPHA));
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->GetFlags(), 0x12EC);
    const auto* depth = NiDynamicCast(NiZBufferProperty, shape->GetProperty(NiProperty::ZBUFFER));
    ASSERT_NE(depth, nullptr);
    EXPECT_TRUE(depth->GetFlags() & 0x1) << "depth test on";
    EXPECT_FALSE(depth->GetFlags() & 0x2) << "depth write off";
    const auto* colours = NiDynamicCast(NiVertexColorProperty, shape->GetProperty(NiProperty::VERTEX_COLOR));
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(colours->GetFlags(), 0x10);
    const auto* texturing = NiDynamicCast(NiTexturingProperty, shape->GetProperty(NiProperty::TEXTURING));
    ASSERT_NE(texturing, nullptr);
    EXPECT_EQ(texturing->GetApplyMode(), NiTexturingProperty::APPLY_REPLACE);
    EXPECT_EQ(texturing->GetBaseMap(), nullptr);
    ASSERT_NE(texturing->GetShaderMap(0), nullptr);
    EXPECT_EQ(texturing->GetShaderMap(0)->GetFlags(), 0x3100);

    auto* const pick = FirstShape(circle->GetPickNode());
    ASSERT_NE(NiDynamicCast(QMStencilCollisionNode, pick), nullptr);
    const auto* pickData = NiDynamicCast(NiTriShapeData, pick->GetModelData());
    ASSERT_NE(pickData, nullptr);
    ExpectQuad(*pickData, corners);
    EXPECT_EQ(pickData->GetColors()[0], NiColorA(0.0f, 0.0f, 0.0f, 0.25f));
}

TEST_F(QMPlayerEffectsTest, TheCircleFollowsThePlayerAndLeavesBothLayersOnceStopped)
{
    std::shared_ptr<IQMEffect> made;
    ASSERT_TRUE(CreateAndRegisterEffect(*std::make_shared<QMStencilEffectDefinition>(), nullptr, made));
    const auto circle = std::dynamic_pointer_cast<QMStencilEffect>(made);
    ASSERT_NE(circle, nullptr);
    circle->Start();
    // Up is +y and the view -z without a world viewer: 2.1 up, a hair toward the camera, and the
    // fixed (1, 0, -1).
    ExpectPoint(circle->GetOffset(), NiPoint3(1.0f, 2.1f, -0.99f), "offset");
    for (const NiPoint3& anchor : {NiPoint3(100.0f, 3.0f, -200.0f), NiPoint3(101.0f, 3.5f, -199.0f)})
    {
        circle->SetPosition(anchor);
        ExpectPoint(circle->GetCircleNode()->GetTranslate(), anchor + NiPoint3(1.0f, 2.1f, -0.99f), "circle");
        ExpectPoint(circle->GetPickNode()->GetTranslate(), anchor + NiPoint3(1.0f, 2.1f, -0.99f), "pick");
        ExpectPoint(circle->GetPosition(), anchor, "position");
    }
    TickActiveEffects(0.1f);
    EXPECT_FALSE(circle->IsFinished()) << "never finished on its own";
    EXPECT_EQ(GetActiveEffectCount(), 1u);

    circle->Stop();
    TickActiveEffects(0.1f);
    QMSceneGraph::ProcessPendingPickDetaches();
    EXPECT_EQ(GetActiveEffectCount(), 0u);
    EXPECT_EQ(QMSceneGraph::GetLayer(QMSceneGraph::kLayerStencil)->GetChildCount(), 0u);
    EXPECT_EQ(QMSceneGraph::GetLayer(QMSceneGraph::kLayerPick)->GetChildCount(), 0u);
    EXPECT_EQ(circle->GetPickNode(), nullptr);
    ExpectPoint(circle->GetPosition(), NiPoint3(0.0f, 0.0f, 0.0f), "without nodes");
}

TEST_F(QMPlayerEffectsTest, AHueHasItsPlaceInThePalette)
{
    const struct
    {
        int32_t hue;
        float u;
        float v;
    } cases[] = {
        {1500, 0.2490234f, 0.4648438f}, {1023, 0.0f, 0.9990234f},       {0, 0.0f, 0.0f},
        {1024, 0.2490234f, 0.0f},       {2048 + 512, 0.4980469f, 0.5f},
    };
    for (const auto& c : cases)
    {
        const NiPoint2 place = QMHuedParticleEffectNif::HuePaletteCoordinates(c.hue);
        EXPECT_NEAR(place.x, c.u, 1e-6f) << c.hue;
        EXPECT_NEAR(place.y, c.v, 1e-6f) << c.hue;
    }
}

TEST_F(QMPlayerEffectsTest, AHuedObjectsParticleEffectIsShownOnOneQuadWithTheHuesPlace)
{
    const std::shared_ptr<QMObject> object = HuedObject(1500);
    std::shared_ptr<IQMEffect> made;
    ASSERT_TRUE(Definition(true).CreateInstance(object.get(), made));
    const auto hued = std::dynamic_pointer_cast<QMHuedParticleEffectNif>(made);
    ASSERT_NE(hued, nullptr);
    NiNode* const root = hued->GetDisplayRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetParent(), QMSceneGraph::GetLayer(QMSceneGraph::kLayerDrawKind5));
    EXPECT_EQ(root->GetTranslate(), NiPoint3(10.0f, 2.0f, -20.0f));
    EXPECT_EQ(hued->GetNode()->GetParent(), nullptr) << "the scene is drawn offscreen only";

    NiTriShape* const shape = FirstShape(root);
    ASSERT_NE(shape, nullptr);
    const auto* data = NiDynamicCast(NiTriShapeData, shape->GetModelData());
    ASSERT_NE(data, nullptr);
    const float h = QMHuedParticleEffectNif::kHalfSide;
    const NiPoint3 lift = hued->GetDepthBias() * 2.0f;
    const NiPoint3 corners[4] = {lift + NiPoint3(0.0f, h, -h), lift + NiPoint3(0.0f, h, h),
                                 lift + NiPoint3(0.0f, -h, -h), lift + NiPoint3(0.0f, -h, h)};
    ExpectQuad(*data, corners);
    ASSERT_EQ(data->GetTextureSets(), 3u);
    const NiPoint2* sets = data->GetTextures();
    EXPECT_EQ(sets[1], NiPoint2(1.0f, 0.0f));
    EXPECT_EQ(sets[4 + 3], NiPoint2(0.0f, 0.0f));
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(sets[8 + i].x, 0.2490234f, 1e-6f);
        EXPECT_NEAR(sets[8 + i].y, 0.4648438f, 1e-6f);
    }
    const auto* alpha = NiDynamicCast(NiAlphaProperty, shape->GetProperty(NiProperty::ALPHA));
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->GetFlags(), 0x12ED);

    // Hue 0, or a definition that does not ask for the hue, keeps the plain scene effect.
    for (const auto& [definition, owner] :
         {std::make_pair(Definition(true), HuedObject(0)), std::make_pair(Definition(false), object),
          std::make_pair(Definition(true), std::shared_ptr<QMObject>())})
    {
        ASSERT_TRUE(QMParticleEffectDefinition(definition).CreateInstance(owner.get(), made));
        EXPECT_NE(std::dynamic_pointer_cast<QMParticleEffectNif>(made), nullptr);
        EXPECT_EQ(std::dynamic_pointer_cast<QMHuedParticleEffectNif>(made), nullptr);
    }

    // A scene that cannot be loaded fails and leaves nothing in the layer.
    QMHuedParticleEffectNif missing(*object);
    QMParticleEffectDefinition absent("absent.nif");
    EXPECT_FALSE(missing.Initialize(absent));
    EXPECT_EQ(missing.GetDisplayRoot(), nullptr);

    made = nullptr;
    hued->Shutdown();
    EXPECT_EQ(QMSceneGraph::GetLayer(QMSceneGraph::kLayerDrawKind5)->GetChildCount(), 0u);
}

TEST_F(QMPlayerEffectsTest, ThePictureIsDrawnAtHalfSpeedAndKeptWhileHidden)
{
    m_renderer = new TestRenderer(64, 64);
    QMWorldViewer* const viewer = CreateWorldViewer();
    ASSERT_NE(viewer, nullptr);
    {
        QMHuedParticleEffectNif hued(*HuedObject(77));
        ASSERT_TRUE(hued.Initialize(Definition(true, 1.0f, false)));
        ASSERT_NE(hued.GetRenderTexture(), nullptr);
        EXPECT_EQ(hued.GetRenderTexture()->GetWidth(), 512u);
        EXPECT_EQ(hued.GetRenderTexture()->GetHeight(), 512u);
        ASSERT_NE(hued.GetCamera(), nullptr);
        const auto* texturing = NiDynamicCast(
            NiTexturingProperty, FirstShape(hued.GetDisplayRoot())->GetProperty(NiProperty::TEXTURING));
        ASSERT_NE(texturing, nullptr);
        ASSERT_NE(texturing->GetShaderMap(0), nullptr);
        EXPECT_EQ(texturing->GetShaderMap(0)->GetTexture(), hued.GetRenderTexture());
        EXPECT_EQ(texturing->GetShaderMap(0)->GetFlags(), 0x0100);

        hued.Start();
        EXPECT_TRUE(hued.Update(0.5f));
        EXPECT_FLOAT_EQ(hued.GetElapsed(), 0.25f);
        EXPECT_EQ(hued.GetRenderCount(), 1u);
        hued.SetHidden(true);
        EXPECT_TRUE(hued.IsHidden());
        EXPECT_TRUE(hued.Update(0.5f));
        EXPECT_EQ(hued.GetRenderCount(), 1u) << "hidden: the last picture stays";
        EXPECT_EQ(texturing->GetShaderMap(0)->GetTexture(), hued.GetRenderTexture());
        hued.SetHidden(false);
        EXPECT_TRUE(hued.Update(0.5f));
        EXPECT_EQ(hued.GetRenderCount(), 2u);
        // Not looping: a duration of 1 s of scene time ends after 2 s of frames.
        EXPECT_FALSE(hued.IsFinished());
        EXPECT_TRUE(hued.Update(0.6f));
        EXPECT_TRUE(hued.IsFinished());
    }
    DestroyWorldViewer();
}
} // namespace playereffects
