// Light sprites: the art made from the definition's light texture (anchor, art id, scale, offset,
// the missing texture), the node in the light layer with its depth state and frame listener, and
// the culling by the roof and by what stands a floor higher on the cell diagonally in front.
#include "render/components/QMObjectComponentLighting.h"

#include "engine/core/NiNode.h"
#include "engine/core/NiZBufferProperty.h"
#include "files/assets/AssetManager.h"
#include "render/world/QMRoofCutoff.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/QMSceneUpkeep.h"
#include "render/world/SpriteArtInfo.h"
#include "tests/support/render/RoofTestWorld.h"
#include "tests/support/world/ArtArchive.h"
#include "tests/support/world/SpriteArtEngine.h"
#include "world/definitions/QMObjectDefinition.h"
#include "world/definitions/QMShaderDefinition.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
constexpr int32_t kLampX = 30;
constexpr int32_t kLampY = 40;
constexpr const char* kWideLight = "Data\\Lights\\wide.tga";
constexpr const char* kOddLight = "Data\\Lights\\odd.tga";

std::shared_ptr<QMObjectDefinition> LampDefinition(const char* lightTexture)
{
    auto definition = std::make_shared<QMObjectDefinition>();
    definition->SetArtId(700);
    if (lightTexture != nullptr)
    {
        auto light = std::make_shared<QMShaderDefinition>();
        light->SetShaderName(lightTexture);
        definition->SetLightShader(light);
    }
    return definition;
}

class LightingComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_archive.AddTexture("Data/Lights/wide.tga", 64, 32)
            .AddTexture("Data/Lights/odd.tga", 45, 16)
            .AddTexture("Data/SystemTextures/missing.tga", 8, 8);
        ASSERT_TRUE(m_archive.Mount());
        QMSceneGraph::CreateLayers();
    }
    void TearDown() override
    {
        m_lights.clear();
        m_owners.clear();
        QMSceneGraph::DestroyLayers();
    }

    std::shared_ptr<QMObject> Owner(int32_t z, uint64_t flags = 0)
    {
        auto owner = std::make_shared<QMObject>();
        owner->SetType(700);
        owner->SetFlags(flags);
        owner->SetPosition({kLampX, kLampY, z});
        owner->SetWorldPosition(NiPoint3(1.0f, 2.0f, 3.0f));
        m_owners.push_back(owner);
        return owner;
    }

    std::shared_ptr<QMObjectComponentLighting> Light(const std::shared_ptr<QMObject>& owner,
                                                     const std::shared_ptr<QMObjectDefinition>& definition)
    {
        auto light = std::make_shared<QMObjectComponentLighting>();
        EXPECT_TRUE(light->Attach(owner, definition));
        m_lights.push_back(light);
        return light;
    }

    // The lamp built into the light layer, the terrain at 0 under it.
    std::shared_ptr<QMObjectComponentLighting> BuiltLamp(const std::shared_ptr<QMObject>& owner)
    {
        m_roof.world.terrain[{kLampX, kLampY}] = 0;
        auto light = Light(owner, LampDefinition(kWideLight));
        light->CreateLightNode();
        EXPECT_NE(light->GetLightNode(), nullptr);
        return light;
    }

    qm::test::SpriteArtEngine m_engine;
    qm::test::ArtArchive m_archive;
    ScopedRoofTestWorld m_roof;
    std::vector<std::shared_ptr<QMObject>> m_owners;
    std::vector<std::shared_ptr<QMObjectComponentLighting>> m_lights;
};

TEST_F(LightingComponentTest, TheLightArtTakesItsSizeAndAnchorFromTheLightTexture)
{
    struct Case
    {
        const char* texture;
        int32_t width;
        int32_t height;
        int32_t anchorX;
    };
    // 22 - width / 2; without a light texture the missing texture's 8 x 8 is shown.
    const Case cases[] = {{kWideLight, 64, 32, -10}, {kOddLight, 45, 16, 0}, {nullptr, 8, 8, 18}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.texture != nullptr ? c.texture : "none");
        const auto light = Light(Owner(0), LampDefinition(c.texture));
        const SpriteArtInfo* art = light->GetLightArt();
        ASSERT_NE(art, nullptr);
        EXPECT_EQ(art->extents.left, 0);
        EXPECT_EQ(art->extents.top, 0);
        EXPECT_EQ(art->extents.right, c.width);
        EXPECT_EQ(art->extents.bottom, c.height);
        EXPECT_EQ(art->extents.anchorX, c.anchorX);
        EXPECT_EQ(art->extents.anchorY, 0);
        // Blended, never hued, white.
        EXPECT_EQ(art->listState, 3u);
        EXPECT_EQ(art->hue, 0);
        EXPECT_FLOAT_EQ(art->red, 1.0f);
        // The quad spans the texture: u runs from 0 to 1.
        EXPECT_FLOAT_EQ(art->mainQuad.uv[0], 0.0f);
        EXPECT_FLOAT_EQ(art->mainQuad.uv[2], 1.0f);
    }
}

TEST_F(LightingComponentTest, TheArtIdScaleAndOffsetComeFromTheDefinitionAndTheAmount)
{
    auto definition = LampDefinition(kWideLight);
    definition->AddArtForAmount(5, 701);
    definition->SetLightValues(1.5f, 0, 0.25f, -0.5f);
    auto owner = Owner(0);
    owner->SetAmount(6);
    const auto light = Light(owner, definition);
    const SpriteArtInfo* art = light->GetLightArt();
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(art->artId, 701);
    EXPECT_FLOAT_EQ(art->scale, 1.5f);
    // The test camera's up is y and its right z: the offset is (0, up, right).
    EXPECT_FLOAT_EQ(art->offset.x, 0.0f);
    EXPECT_FLOAT_EQ(art->offset.y, 0.25f);
    EXPECT_FLOAT_EQ(art->offset.z, -0.5f);
    // The width follows the scale: floor(64 x 1.5) pixels.
    const float width = art->mainQuad.corners[1].z - art->mainQuad.corners[0].z;
    EXPECT_NEAR(width, 96.0f * kSpritePixelSize, 1e-5f);
}

TEST_F(LightingComponentTest, TheLightNodeHangsInTheLightLayerWithoutDepthAndListensToFrames)
{
    const size_t listeners = QMSceneGraph::GetFrameListenerCount();
    const auto light = BuiltLamp(Owner(0));
    const NiPointer<NiNode> node = light->GetLightNode();
    const NiPointer<NiNode> layer = QMSceneGraph::GetLayer(QMSceneGraph::kLayerLights);
    EXPECT_EQ(node->GetParent(), layer);
    const NiPoint3 at = node->GetTranslate();
    EXPECT_FLOAT_EQ(at.x, 1.0f);
    EXPECT_FLOAT_EQ(at.y, 2.0f);
    EXPECT_FLOAT_EQ(at.z, 3.0f);
    auto* depth = static_cast<NiZBufferProperty*>(node->GetProperty(NiProperty::ZBUFFER));
    ASSERT_NE(depth, nullptr);
    EXPECT_FALSE(depth->GetZBufferTest());
    EXPECT_FALSE(depth->GetZBufferWrite());
    EXPECT_EQ(QMSceneGraph::GetFrameListenerCount(), listeners + 1);

    // Building again replaces the node: one child, one listener.
    light->CreateLightNode();
    EXPECT_EQ(layer->GetChildCount(), 1u);
    EXPECT_EQ(QMSceneGraph::GetFrameListenerCount(), listeners + 1);

    // A world position change moves the node.
    m_owners.back()->SetWorldPosition(NiPoint3(4.0f, 5.0f, 6.0f));
    light->OnObjectChanged(kChangeWorldPosition);
    EXPECT_FLOAT_EQ(light->GetLightNode()->GetTranslate().x, 4.0f);

    EXPECT_TRUE(light->Detach());
    EXPECT_EQ(light->GetLightNode(), nullptr);
    EXPECT_EQ(light->GetLightArt(), nullptr);
    EXPECT_EQ(layer->GetChildCount(), 0u);
    EXPECT_EQ(QMSceneGraph::GetFrameListenerCount(), listeners);
}

TEST_F(LightingComponentTest, AGoneComponentLeavesNoListenerBehind)
{
    const size_t listeners = QMSceneGraph::GetFrameListenerCount();
    {
        auto light = BuiltLamp(Owner(0));
        m_lights.clear();
    }
    EXPECT_EQ(QMSceneGraph::GetFrameListenerCount(), listeners);
    EXPECT_EQ(QMSceneGraph::GetLayer(QMSceneGraph::kLayerLights)->GetChildCount(), 0u);
}

TEST_F(LightingComponentTest, AVisibleObjectAFloorHigherOnTheCellInFrontHidesTheLight)
{
    struct Case
    {
        int32_t z;
        uint64_t flags;
        bool hidden;
    };
    // The light at z 0 over terrain 0 is on floor 7: z 20 is floor 8, z 19 still floor 7; a
    // roof while no cut-off is active is visible.
    const Case cases[] = {{20, 0, true}, {19, 0, false}, {60, QMSceneGraph::kRoofFlagRoof, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.z);
        m_roof.world.cells.clear();
        m_roof.world.Put(kLampX + 1, kLampY + 1, c.z, c.flags);
        const auto light = BuiltLamp(Owner(0));
        EXPECT_EQ(light->GetLightNode()->GetAppCulled(), c.hidden);
        // The same object beside the light, not diagonally in front, changes nothing.
        m_roof.world.cells.clear();
        m_roof.world.Put(kLampX + 1, kLampY, c.z, c.flags);
        light->OnObjectChanged(kChangePosition);
        EXPECT_FALSE(light->GetLightNode()->GetAppCulled());
        light->Detach();
    }
}

TEST_F(LightingComponentTest, ALightUnderTheRoofCutOffIsHiddenWhateverStandsBeside)
{
    // The player stands under a roof at 30: from 30 up everything is cut.
    m_roof.world.PlacePlayer(10, 10, 0);
    m_roof.world.Put(10, 10, 30, 0);
    ASSERT_TRUE(QMSceneGraph::ComputeRoofCutoff());
    ASSERT_LT(QMSceneGraph::GetRoofCutoff(), QMSceneGraph::kNoRoofCutoff);
    const auto high = BuiltLamp(Owner(40));
    EXPECT_TRUE(high->GetLightNode()->GetAppCulled());
    // Below the cut, with nothing in front, the light shows; the frame listeners follow a change.
    const auto low = BuiltLamp(Owner(0));
    EXPECT_FALSE(low->GetLightNode()->GetAppCulled());
    m_roof.world.Put(kLampX + 1, kLampY + 1, 25, 0);
    QMSceneGraph::CallFrameListeners();
    EXPECT_TRUE(low->GetLightNode()->GetAppCulled());
}

TEST_F(LightingComponentTest, WithoutItsOwnerTheLightBuildsAndCullsNothing)
{
    auto owner = Owner(0);
    const auto light = Light(owner, LampDefinition(kWideLight));
    m_owners.clear();
    owner.reset();
    light->CreateLightNode();
    EXPECT_EQ(light->GetLightNode(), nullptr);
    light->OnObjectChanged(kChangePosition);
    light->UpdateCulling();
    EXPECT_EQ(QMSceneGraph::GetLayer(QMSceneGraph::kLayerLights)->GetChildCount(), 0u);
}
} // namespace
