// The dynamic-effects manager with its trail groups and trail effects: trail files loaded once by
// base name, the ribbon pool and its drawing properties, effects borrowing ribbons, the update,
// the texture cache, and clearing the groups while effects still hold them.
#include "effects/framework/DynamicEffectsManager.h"
#include "effects/framework/EffectsGlobals.h"
#include "effects/framework/WeaponTrailEffect.h"
#include "effects/framework/WeaponTrailGroup.h"
#include "effects/framework/WeaponTrailTriShape.h"
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiStencilProperty.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/scene/NiDitherProperty.h"
#include "files/fs/FileSystem.h"
#include "tests/support/ScopedTempFolder.h"
#include "tools/datalib/QmpWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
class DynamicEffectsManagerTest : public ::testing::Test
{
protected:
    DynamicEffectsManagerTest()
    {
        NiInit(nullptr);
        m_manager = new DynamicEffectsManager;
        m_manager->Initialize();
        SetEffectsTextureFolder("Data/Effects");
    }
    ~DynamicEffectsManagerTest() override
    {
        m_manager = nullptr;
        SetEffectsTextureFolder(nullptr);
        FileSystem::UnmountAllArchives();
        NiShutdown();
    }

    // The trail files, by name, in one mounted archive.
    void Trails(const std::vector<std::pair<std::string, std::string>>& files)
    {
        QmpWriter writer;
        for (const auto& [name, text] : files)
        {
            writer.Add(name, std::vector<uint8_t>(text.begin(), text.end()), 0);
        }
        const std::string archive = m_folder.Path() + "/trails.qmp";
        ASSERT_TRUE(writer.WriteFile(archive));
        ASSERT_TRUE(FileSystem::MountArchive(archive.c_str()));
    }
    WeaponTrailGroup* Load(const char* path, const char* key)
    {
        EXPECT_TRUE(m_manager->LoadTrail(path));
        return m_manager->FindGroup(key);
    }

    ScopedTempFolder m_folder;
    DynamicEffectsManagerPtr m_manager;
};

TEST_F(DynamicEffectsManagerTest, TheRootTestsDepthWithoutWritingIt)
{
    NiNode* const root = m_manager->GetRoot();
    ASSERT_NE(root, nullptr);
    const auto* depth = static_cast<const NiZBufferProperty*>(root->GetProperty(NiProperty::ZBUFFER));
    ASSERT_NE(depth, nullptr);
    EXPECT_TRUE(depth->GetZBufferTest());
    EXPECT_FALSE(depth->GetZBufferWrite());
    EXPECT_EQ(depth->GetTestFunction(), 3u); // less or equal
    EXPECT_EQ(root->GetChildCount(), 0u);
    EXPECT_STREQ(m_manager->GetRTTI()->GetName(), "DynamicEffectsManager");
}

TEST_F(DynamicEffectsManagerTest, TrailsAreLoadedOnceUnderTheirUpperCaseBaseName)
{
    Trails({{"Data/Effects/Trails/Slash.xml", R"(<Slash length="80" red="0"/>)"},
            {"Data/Effects/Other/slash.trail", R"(<Slash length="10"/>)"},
            {"Data/Effects/Trails/Glint.xml", R"(<Glint fadetime="500"/>)"}});
    WeaponTrailGroup* const slash = Load("Data/Effects/Trails/Slash.xml", "SLASH");
    ASSERT_NE(slash, nullptr);
    EXPECT_FLOAT_EQ(slash->GetDefinition().m_fLength, 80.0f);
    EXPECT_EQ(slash->GetOwner(), m_manager);
    // The same name in another folder, or with another extension, keeps the first group.
    EXPECT_EQ(Load("Data\\Effects\\Other\\slash.trail", "SLASH"), slash);
    EXPECT_EQ(Load("Data/Effects/Trails/Slash.xml", "SLASH"), slash);
    EXPECT_FLOAT_EQ(slash->GetDefinition().m_fLength, 80.0f);
    EXPECT_EQ(slash->GetRibbonCount(), 1u);

    WeaponTrailGroup* const glint = Load("Data/Effects/Trails/Glint.xml", "GLINT");
    ASSERT_NE(glint, nullptr);
    EXPECT_FLOAT_EQ(glint->GetDefinition().m_fFadeTime, 0.5f);
    EXPECT_FLOAT_EQ(glint->GetDefinition().m_fAlpha, 1.0f);
    EXPECT_EQ(m_manager->GetGroupCount(), 2u);
    // Each group's first ribbon hangs under the root.
    EXPECT_EQ(m_manager->GetRoot()->GetChildCount(), 2u);
    EXPECT_EQ(glint->GetRibbon(0)->GetParent(), m_manager->GetRoot());
}

TEST_F(DynamicEffectsManagerTest, AMissingTrailFileGivesAGroupOfTheConstructionDefaults)
{
    WeaponTrailGroup* const group = Load("Data/Effects/Trails/Nowhere.xml", "NOWHERE");
    ASSERT_NE(group, nullptr);
    const WeaponTrailDefinition& definition = group->GetDefinition();
    EXPECT_FLOAT_EQ(definition.m_fLength, 200.0f);
    EXPECT_FLOAT_EQ(definition.m_fFadeTime, 200.0f);
    EXPECT_FLOAT_EQ(definition.m_fRed + definition.m_fGreen + definition.m_fBlue + definition.m_fAlpha, 0.0f);
    ASSERT_EQ(group->GetRibbonCount(), 1u);
    // Without texture names the ribbon gets a texturing property with no maps.
    const auto* texturing =
        static_cast<const NiTexturingProperty*>(group->GetRibbon(0)->GetProperty(NiProperty::TEXTURING));
    ASSERT_NE(texturing, nullptr);
    EXPECT_EQ(texturing->GetBaseMap(), nullptr);
    EXPECT_EQ(texturing->GetDetailMap(), nullptr);
    EXPECT_TRUE(m_manager->LoadTrail(nullptr));
}

TEST_F(DynamicEffectsManagerTest, EachRibbonGetsItsTexturesAndDrawingProperties)
{
    Trails({{"Data/Effects/Trails/Arc.xml", R"(<Arc>
        <Texture type="base" filename="arc.dds" rows="2"/>
        <Texture type="dark" filename="soot.dds"/>
        <Texture type="detail" filename="sparkle.dds" scrollU="1"/>
    </Arc>)"}});
    WeaponTrailGroup* const group = Load("Data/Effects/Trails/Arc.xml", "ARC");
    ASSERT_NE(group, nullptr);
    const WeaponTrailTriShape* const ribbon = group->GetRibbon(0);
    ASSERT_NE(ribbon, nullptr);

    const auto* texturing =
        static_cast<const NiTexturingProperty*>(ribbon->GetProperty(NiProperty::TEXTURING));
    ASSERT_NE(texturing, nullptr);
    EXPECT_EQ(texturing->GetApplyMode(), NiTexturingProperty::APPLY_MODULATE);
    const NiTexturingProperty::Map* const base = texturing->GetBaseMap();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->GetTexture(), m_manager->GetTexture("arc.dds"));
    EXPECT_EQ(base->GetTextureIndex(), 0u);
    EXPECT_EQ(base->GetClampMode(), NiTexturingProperty::CLAMP_S_CLAMP_T);
    EXPECT_EQ(base->GetFilterMode(), NiTexturingProperty::FILTER_TRILERP);
    const NiTexturingProperty::Map* const detail = texturing->GetDetailMap();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->GetTexture(), m_manager->GetTexture("sparkle.dds"));
    EXPECT_EQ(detail->GetTextureIndex(), 1u);
    EXPECT_EQ(detail->GetClampMode(), NiTexturingProperty::WRAP_S_WRAP_T);
    EXPECT_EQ(detail->GetFilterMode(), NiTexturingProperty::FILTER_TRILERP);
    // The dark texture is kept in the definition, not drawn.
    EXPECT_EQ(texturing->GetDarkMap(), nullptr);
    EXPECT_EQ(group->GetDefinition().m_kDark.m_kFileName, "soot.dds");

    const auto* stencil = static_cast<const NiStencilProperty*>(ribbon->GetProperty(NiProperty::STENCIL));
    ASSERT_NE(stencil, nullptr);
    EXPECT_EQ(stencil->GetDrawMode(), NiStencilProperty::DRAW_BOTH);
    const auto* depth = static_cast<const NiZBufferProperty*>(ribbon->GetProperty(NiProperty::ZBUFFER));
    ASSERT_NE(depth, nullptr);
    EXPECT_TRUE(depth->GetZBufferTest());
    EXPECT_FALSE(depth->GetZBufferWrite());
    const auto* alpha = static_cast<const NiAlphaProperty*>(ribbon->GetProperty(NiProperty::ALPHA));
    ASSERT_NE(alpha, nullptr);
    EXPECT_TRUE(alpha->GetAlphaBlending());
    EXPECT_EQ(alpha->GetSrcBlendMode(), NiAlphaProperty::ALPHA_SRCALPHA);
    EXPECT_EQ(alpha->GetDestBlendMode(), NiAlphaProperty::ALPHA_INVSRCALPHA);
    const auto* colours =
        static_cast<const NiVertexColorProperty*>(ribbon->GetProperty(NiProperty::VERTEX_COLOR));
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(colours->GetSourceMode(), NiVertexColorProperty::SOURCE_EMISSIVE);
    EXPECT_EQ(colours->GetLightingMode(), NiVertexColorProperty::LIGHTING_E);
    const auto* dither = static_cast<const NiDitherProperty*>(ribbon->GetProperty(NiProperty::DITHER));
    ASSERT_NE(dither, nullptr);
    EXPECT_TRUE(dither->GetDithering());
    EXPECT_TRUE(ribbon->GetAppCulled());
    EXPECT_FALSE(ribbon->IsActive());
}

TEST_F(DynamicEffectsManagerTest, TexturesAreMadeOnceFromTheEffectsFolder)
{
    NiSourceTexture* const arc = m_manager->GetTexture("arc.dds");
    ASSERT_NE(arc, nullptr);
    // The engine keeps file names with its own separators.
    EXPECT_STREQ(arc->GetFilename(), "Data\\Effects\\arc.dds");
    EXPECT_EQ(m_manager->GetTexture("arc.dds"), arc);
    EXPECT_NE(m_manager->GetTexture("ARC.dds"), arc);
    SetEffectsTextureFolder(nullptr);
    NiSourceTexture* const bare = m_manager->GetTexture("arc.dds");
    ASSERT_NE(bare, nullptr);
    EXPECT_STREQ(bare->GetFilename(), "arc.dds");
    // Names from a trail file that could leave the folder are not made.
    for (const char* name : {"../arc.dds", "/etc/arc.dds", "", static_cast<const char*>(nullptr)})
    {
        EXPECT_EQ(m_manager->GetTexture(name), nullptr) << (name != nullptr ? name : "null");
    }
}

TEST_F(DynamicEffectsManagerTest, StartingWhileEveryRibbonIsBusyAddsTwo)
{
    NiPointer<WeaponTrailGroup> group = new WeaponTrailGroup;
    group->SetOwner(m_manager);
    group->AddRibbon();
    group->AddRibbon();
    EXPECT_EQ(group->Start(1.0f, 0), 0);
    EXPECT_EQ(group->Start(1.0f, 0), 1);
    EXPECT_EQ(group->Start(1.0f, 0), 2);
    EXPECT_EQ(group->GetRibbonCount(), 4u);
    EXPECT_EQ(m_manager->GetRoot()->GetChildCount(), 4u);
    EXPECT_FALSE(group->GetRibbon(3)->IsActive());
    EXPECT_EQ(group->Start(1.0f, 0), 3);
    // A stopped ribbon is the first idle one again.
    EXPECT_FALSE(group->Stop(1));
    EXPECT_EQ(group->Start(1.0f, 0), 1);
    EXPECT_EQ(group->GetRibbonCount(), 4u);

    // Indices outside the pool are ignored.
    EXPECT_FALSE(group->Stop(-1));
    EXPECT_FALSE(group->Stop(4));
    group->SetFading(7, true);
    group->AttachNodes(-2, nullptr, nullptr);
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_FALSE(group->GetRibbon(i)->IsFading());
    }
    EXPECT_EQ(group->GetRibbon(4), nullptr);

    // Destroying the group takes its ribbons off the root.
    group = nullptr;
    EXPECT_EQ(m_manager->GetRoot()->GetChildCount(), 0u);
}

TEST_F(DynamicEffectsManagerTest, AnEffectBorrowsARibbonAndDrivesItBetweenItsNodes)
{
    Load("Data/Effects/Trails/Cut.xml", "CUT");
    int32_t notFound = 7;
    EXPECT_EQ(m_manager->CreateTrailEffect("Thrust", notFound), nullptr);
    EXPECT_EQ(notFound, 1);
    NiPointer<WeaponTrailEffect> first = m_manager->CreateTrailEffect("cut", notFound);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(notFound, 0);
    EXPECT_STREQ(first->GetRTTI()->GetName(), "WeaponTrailEffect");
    EXPECT_EQ(first->GetRTTI()->GetBaseRTTI(), NiGetRTTI(DynamicEffect));
    WeaponTrailGroup* const group = first->GetTrailGroup();
    ASSERT_EQ(group, m_manager->FindGroup("CUT"));
    EXPECT_EQ(first->GetTrailIndex(), -1);
    EXPECT_FALSE(first->Initialize());
    EXPECT_FALSE(first->Update(16));

    NiPointer<NiNode> tip = new NiNode;
    NiPointer<NiNode> hilt = new NiNode;
    tip->SetTranslate(NiPoint3(0.0f, 0.0f, 12.0f));
    hilt->SetTranslate(NiPoint3(0.0f, 0.0f, 2.0f));
    tip->Update(0.0f);
    hilt->Update(0.0f);
    first->SetTrackedNodes(tip, hilt);
    EXPECT_FALSE(first->Start(0.5f, true));
    EXPECT_EQ(first->GetTrailIndex(), 0);
    const WeaponTrailTriShape* const ribbon = group->GetRibbon(0);
    EXPECT_TRUE(ribbon->IsActive());
    EXPECT_FALSE(ribbon->GetAppCulled());
    EXPECT_EQ(ribbon->GetPointCount(), 1u);
    EXPECT_EQ(ribbon->GetPointA(0), NiPoint3(0.0f, 0.0f, 12.0f));
    EXPECT_EQ(ribbon->GetPointB(0), NiPoint3(0.0f, 0.0f, 2.0f));
    // The node's own flag is not the ribbon's.
    EXPECT_FALSE(first->IsActive());

    // A second effect of the trail takes a new ribbon: two more are made.
    NiPointer<WeaponTrailEffect> second = m_manager->CreateTrailEffect("CUT", notFound);
    second->SetTrackedNodes(hilt, tip);
    second->Start(0.5f, false);
    EXPECT_EQ(second->GetTrailIndex(), 1);
    EXPECT_EQ(group->GetRibbonCount(), 3u);
    EXPECT_EQ(group->GetRibbon(1)->GetPointA(0), NiPoint3(0.0f, 0.0f, 2.0f));

    m_manager->Update(250);
    EXPECT_FLOAT_EQ(m_manager->GetClock(), 0.25f);
    EXPECT_EQ(ribbon->GetElapsed(), 250u);
    EXPECT_EQ(ribbon->GetPointCount(), 2u);
    EXPECT_EQ(group->GetRibbon(2)->GetElapsed(), 0u);

    first->SetFading(true);
    EXPECT_TRUE(ribbon->IsFading());
    EXPECT_FALSE(group->GetRibbon(1)->IsFading());
    EXPECT_FALSE(first->Stop());
    EXPECT_FALSE(ribbon->IsActive());
    EXPECT_TRUE(ribbon->GetAppCulled());
    EXPECT_EQ(first->GetTrailIndex(), 0);
    EXPECT_TRUE(group->GetRibbon(1)->IsActive());
}

TEST_F(DynamicEffectsManagerTest, TheUpdateRunsEveryGroupAndPlacesTheRibbonsInTheWorld)
{
    Load("Data/Effects/Trails/Cut.xml", "CUT");
    Load("Data/Effects/Trails/Arc.xml", "ARC");
    NiPointer<NiNode> world = new NiNode;
    world->SetTranslate(NiPoint3(100.0f, 0.0f, 0.0f));
    world->AttachChild(m_manager->GetRoot());
    world->Update(0.0f);
    NiPointer<NiNode> tip = new NiNode;
    NiPointer<NiNode> hilt = new NiNode;
    tip->SetTranslate(NiPoint3(1.0f, 0.0f, 0.0f));
    hilt->SetTranslate(NiPoint3(0.0f, 0.0f, 1.0f));
    tip->Update(0.0f);
    hilt->Update(0.0f);
    int32_t notFound = 0;
    std::vector<NiPointer<WeaponTrailEffect>> effects;
    for (const char* name : {"cut", "arc"})
    {
        effects.push_back(m_manager->CreateTrailEffect(name, notFound));
        effects.back()->SetTrackedNodes(tip, hilt);
        effects.back()->Start(1.0f, false);
    }
    m_manager->Update(40);
    m_manager->Update(60);
    for (const char* key : {"CUT", "ARC"})
    {
        const WeaponTrailTriShape* const ribbon = m_manager->FindGroup(key)->GetRibbon(0);
        EXPECT_EQ(ribbon->GetElapsed(), 100u) << key;
        EXPECT_EQ(ribbon->GetQuadCount(), 1u) << key;
        // The root's update carries its place down to the ribbons.
        EXPECT_FLOAT_EQ(ribbon->GetWorldTranslate().x, 100.0f) << key;
    }
    world->DetachChild(m_manager->GetRoot());
}

TEST_F(DynamicEffectsManagerTest, ClearingTheGroupsLeavesHeldEffectsHarmless)
{
    Load("Data/Effects/Trails/Cut.xml", "CUT");
    int32_t notFound = 0;
    NiPointer<WeaponTrailEffect> effect = m_manager->CreateTrailEffect("CUT", notFound);
    ASSERT_NE(effect, nullptr);
    NiPointer<NiNode> tip = new NiNode;
    effect->SetTrackedNodes(tip, tip);
    effect->Start(1.0f, false);
    ASSERT_EQ(m_manager->GetRoot()->GetChildCount(), 1u);

    m_manager->ClearGroups();
    EXPECT_EQ(m_manager->GetGroupCount(), 0u);
    EXPECT_EQ(m_manager->GetRoot()->GetChildCount(), 0u);
    EXPECT_EQ(m_manager->CreateTrailEffect("CUT", notFound), nullptr);
    EXPECT_EQ(notFound, 1);
    // The effect's group no longer reaches the manager: a start makes ribbons that hang nowhere.
    WeaponTrailGroup* const group = effect->GetTrailGroup();
    EXPECT_EQ(group->GetOwner(), nullptr);
    effect->Start(1.0f, false);
    EXPECT_EQ(effect->GetTrailIndex(), 1);
    EXPECT_EQ(group->GetRibbon(1)->GetParent(), nullptr);
    EXPECT_EQ(group->GetRibbon(1)->GetProperty(NiProperty::TEXTURING), nullptr);
    effect->SetFading(true);
    effect->Stop();
    m_manager->Update(16);

    // The manager may go first as well.
    Load("Data/Effects/Trails/Cut.xml", "CUT");
    NiPointer<WeaponTrailEffect> late = m_manager->CreateTrailEffect("CUT", notFound);
    m_manager = nullptr;
    late->Start(1.0f, false);
    late->Stop();
    EXPECT_EQ(late->GetTrailGroup()->GetOwner(), nullptr);
}
} // namespace
