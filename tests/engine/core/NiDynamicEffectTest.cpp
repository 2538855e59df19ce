// Dynamic effects: affected-node mirroring, unaffected nodes, effect states sorted by index, the
// map slots, the effect pass down a graph, and the shadowed type codes.
#include "engine/core/NiAmbientLight.h"
#include "engine/core/NiDynamicEffectState.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiSpotLight.h"
#include "engine/core/NiTextureEffect.h"

#include "tests/engine/core/SceneTestObjects.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace
{
using scenetest::SceneTest;
using scenetest::TestLeaf;

using DynamicEffectTest = SceneTest;

std::vector<NiDynamicEffect*> Effects(const NiDynamicEffectState::ListItem* item)
{
    std::vector<NiDynamicEffect*> effects;
    for (; item != nullptr; item = item->m_pNext)
    {
        effects.push_back(item->m_pkEffect);
    }
    return effects;
}

NiTextureEffect* MakeTextureEffect(uint32_t type)
{
    auto* effect = new NiTextureEffect;
    effect->SetTextureType(type);
    return effect;
}

TEST_F(DynamicEffectTest, NewEffectsTakeIncreasingIndicesAndTheirDefaults)
{
    NiPointer<NiPointLight> first = new NiPointLight;
    NiPointer<NiAmbientLight> second = new NiAmbientLight;
    EXPECT_EQ(second->GetIndex(), first->GetIndex() + 1);
    EXPECT_TRUE(first->GetSwitch());
    EXPECT_EQ(first->GetRevisionID(), 1u);
    EXPECT_EQ(first->GetEffectType(), NiDynamicEffect::POINT_LIGHT);
    EXPECT_EQ(second->GetEffectType(), NiDynamicEffect::AMBIENT_LIGHT);
}

TEST_F(DynamicEffectTest, EffectsMadeOnSeveralThreadsGetDistinctIndices)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 200;
    std::vector<uint32_t> indices[kThreads];
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < kPerThread; ++i)
                {
                    NiPointer<NiPointLight> light = new NiPointLight;
                    indices[t].push_back(light->GetIndex());
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    std::vector<uint32_t> all;
    for (const auto& list : indices)
    {
        all.insert(all.end(), list.begin(), list.end());
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kPerThread));
}

TEST_F(DynamicEffectTest, AttachingTwiceLeavesOneEntryOnEachSide)
{
    NiNodePtr node = new NiNode;
    NiPointer<NiPointLight> light = new NiPointLight;
    light->AttachAffectedNode(node);
    light->AttachAffectedNode(node);
    node->AttachEffect(light);
    EXPECT_EQ(light->GetAffectedNodeList().GetSize(), 1u);
    EXPECT_EQ(node->GetEffectList().GetSize(), 1u);

    NiNodePtr other = new NiNode;
    light->DetachAffectedNode(other); // absent: nothing
    node->DetachEffect(light);
    EXPECT_TRUE(light->GetAffectedNodeList().IsEmpty());
    EXPECT_TRUE(node->GetEffectList().IsEmpty());

    node->AttachEffect(light);
    other->AttachEffect(light);
    light->DetachAllAffectedNodes();
    EXPECT_TRUE(node->GetEffectList().IsEmpty());
    EXPECT_TRUE(other->GetEffectList().IsEmpty());
}

TEST_F(DynamicEffectTest, DestroyingEitherSideUnlinksTheOther)
{
    NiNodePtr node = new NiNode;
    {
        NiPointer<NiPointLight> light = new NiPointLight;
        node->AttachEffect(light);
    }
    EXPECT_TRUE(node->GetEffectList().IsEmpty());

    NiPointer<NiPointLight> light = new NiPointLight;
    {
        NiNodePtr shortLived = new NiNode;
        shortLived->AttachEffect(light);
        light->AttachUnaffectedNode(shortLived);
        light->DetachUnaffectedNode(shortLived);
    }
    EXPECT_TRUE(light->GetAffectedNodeList().IsEmpty());
}

TEST_F(DynamicEffectTest, StateListsLightsByIndexOnceWhateverTheOrder)
{
    NiPointer<NiPointLight> a = new NiPointLight;
    NiPointer<NiPointLight> b = new NiPointLight;
    NiPointer<NiSpotLight> c = new NiSpotLight;
    NiDynamicEffectStatePtr state = new NiDynamicEffectState;
    state->AddEffect(c);
    state->AddEffect(a);
    state->AddEffect(b);
    state->AddEffect(a);
    state->AddEffect(nullptr);
    EXPECT_EQ(Effects(state->GetLights()), (std::vector<NiDynamicEffect*>{a, b, c}));
    EXPECT_FALSE(state->HasTextureEffects());

    state->RemoveEffect(b);
    EXPECT_EQ(Effects(state->GetLights()), (std::vector<NiDynamicEffect*>{a, c}));
    state->RemoveEffect(b);
    EXPECT_EQ(Effects(state->GetLights()).size(), 2u);

    NiDynamicEffectStatePtr copy = state->Copy();
    EXPECT_TRUE(copy->IsEqual(*state));
    copy->RemoveEffect(a);
    EXPECT_FALSE(copy->IsEqual(*state));
}

TEST_F(DynamicEffectTest, TextureEffectsGoToTheirListsAndSlots)
{
    NiPointer<NiTextureEffect> projected = MakeTextureEffect(NiTextureEffect::PROJECTED_LIGHT);
    NiPointer<NiTextureEffect> shadow = MakeTextureEffect(NiTextureEffect::PROJECTED_SHADOW);
    NiPointer<NiTextureEffect> environment = MakeTextureEffect(NiTextureEffect::ENVIRONMENT_MAP);
    NiPointer<NiTextureEffect> otherEnvironment = MakeTextureEffect(NiTextureEffect::ENVIRONMENT_MAP);
    NiPointer<NiTextureEffect> fog = MakeTextureEffect(NiTextureEffect::FOG_MAP);

    NiDynamicEffectStatePtr state = new NiDynamicEffectState;
    state->AddEffect(environment);
    EXPECT_TRUE(state->HasTextureEffects());
    state->AddEffect(otherEnvironment);
    EXPECT_EQ(state->GetEnvironmentMap(), otherEnvironment);
    state->RemoveEffect(environment); // a different effect: the slot stays
    EXPECT_EQ(state->GetEnvironmentMap(), otherEnvironment);
    state->RemoveEffect(otherEnvironment);
    EXPECT_EQ(state->GetEnvironmentMap(), nullptr);
    EXPECT_FALSE(state->HasTextureEffects());

    state->AddEffect(projected);
    state->AddEffect(shadow);
    state->AddEffect(fog);
    EXPECT_EQ(Effects(state->GetProjectedLights()), std::vector<NiDynamicEffect*>{projected});
    EXPECT_EQ(Effects(state->GetProjectedShadows()), std::vector<NiDynamicEffect*>{shadow});
    EXPECT_EQ(state->GetFogMap(), fog);
    EXPECT_TRUE(Effects(state->GetLights()).empty());
}

TEST_F(DynamicEffectTest, EffectPassAddsNodeEffectsAndLeavesOutUnaffectedNodes)
{
    NiNodePtr root = new NiNode;
    NiNodePtr excluded = new NiNode;
    NiNodePtr plain = new NiNode;
    NiPointer<TestLeaf> excludedLeaf = new TestLeaf;
    NiPointer<TestLeaf> plainLeaf = new TestLeaf;
    NiPointer<TestLeaf> spotLeaf = new TestLeaf;
    root->AttachChild(excluded);
    root->AttachChild(plain);
    excluded->AttachChild(excludedLeaf);
    plain->AttachChild(plainLeaf);
    plain->AttachChild(spotLeaf);

    NiPointer<NiPointLight> light = new NiPointLight;
    NiPointer<NiTextureEffect> fog = MakeTextureEffect(NiTextureEffect::FOG_MAP);
    root->AttachEffect(light);
    root->AttachEffect(fog);
    light->AttachUnaffectedNode(excluded);
    NiPointer<NiSpotLight> switchedOff = new NiSpotLight;
    switchedOff->SetSwitch(false);
    plain->AttachEffect(switchedOff);

    root->UpdateEffects();
    ASSERT_NE(excludedLeaf->m_effectState, nullptr);
    EXPECT_TRUE(Effects(excludedLeaf->m_effectState->GetLights()).empty());
    EXPECT_EQ(excludedLeaf->m_effectState->GetFogMap(), fog);
    // Switched-off effects are added like any other.
    EXPECT_EQ(Effects(plainLeaf->m_effectState->GetLights()),
              (std::vector<NiDynamicEffect*>{light, switchedOff}));
    EXPECT_EQ(plainLeaf->m_effectState, spotLeaf->m_effectState);

    // The same state built from the root down for the excluded node.
    NiDynamicEffectStatePtr built = excluded->BuildEffectState();
    EXPECT_TRUE(built->IsEqual(*excludedLeaf->m_effectState));

    NiNodePtr bare = new NiNode;
    EXPECT_EQ(bare->BuildEffectState(), nullptr);
}

TEST_F(DynamicEffectTest, ShadowGeneratorMovesLightCodesOnly)
{
    struct Case
    {
        NiDynamicEffect* effect;
        uint8_t plain;
        uint8_t shadowed;
    };
    NiPointer<NiPointLight> point = new NiPointLight;
    NiPointer<NiSpotLight> spot = new NiSpotLight;
    NiPointer<NiAmbientLight> ambient = new NiAmbientLight;
    NiPointer<NiTextureEffect> texture = new NiTextureEffect;
    const Case cases[] = {
        {point, NiDynamicEffect::POINT_LIGHT, NiDynamicEffect::SHADOWPOINT_LIGHT},
        {spot, NiDynamicEffect::SPOT_LIGHT, NiDynamicEffect::SHADOWSPOT_LIGHT},
        {ambient, NiDynamicEffect::AMBIENT_LIGHT, NiDynamicEffect::AMBIENT_LIGHT},
        {texture, NiDynamicEffect::TEXTURE_EFFECT, NiDynamicEffect::TEXTURE_EFFECT},
    };
    // The generator is only stored here; any address stands for one.
    int standIn = 0;
    auto* generator = reinterpret_cast<NiShadowGenerator*>(&standIn);
    for (const Case& c : cases)
    {
        c.effect->SetShadowGenerator(generator);
        EXPECT_EQ(c.effect->GetEffectType(), c.shadowed);
        c.effect->SetShadowGenerator(nullptr);
        EXPECT_EQ(c.effect->GetEffectType(), c.plain);
    }
}

TEST_F(DynamicEffectTest, EqualityComparesNodeListPresenceAndViewerLinesListThem)
{
    NiPointer<NiPointLight> a = new NiPointLight;
    NiPointer<NiPointLight> b = new NiPointLight;
    EXPECT_TRUE(a->IsEqual(b));
    NiNodePtr node = new NiNode;
    NiNodePtr other = new NiNode;
    a->AttachAffectedNode(node);
    EXPECT_FALSE(a->IsEqual(b));
    b->AttachAffectedNode(other);
    EXPECT_TRUE(a->IsEqual(b));
    a->AttachUnaffectedNode(other);
    EXPECT_FALSE(a->IsEqual(b));

    auto lines = scenetest::TakeViewerStrings(a);
    EXPECT_TRUE(scenetest::Contains(lines, "--- NiDynamicEffect ---"));
    bool affected = false;
    bool unaffected = false;
    for (const std::string& line : lines)
    {
        affected = affected || line.rfind("affected node[0] = ", 0) == 0;
        unaffected = unaffected || line.rfind("unaffected node[0] = ", 0) == 0;
    }
    EXPECT_TRUE(affected);
    EXPECT_TRUE(unaffected);
}
} // namespace
