// Property, light and visibility controllers: the values they write, the maps they find, their
// identifier texts and the old blocks they rebuild.
#include "engine/animation/NiPropertyControllers.h"

#include "engine/animation/NiBlendInterpolators.h"
#include "engine/animation/NiKeyInterpolators.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTextureTransform.h"
#include "engine/core/NiTexturingProperty.h"
#include "tests/engine/animation/AnimationTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
void PropControllerPart(niftest::NifBytes& bytes)
{
    bytes.U32(0xFFFFFFFF).U16(0x48).F32(1).F32(0).F32(0).F32(1).U32(0xFFFFFFFF);
}

// A texturing property with a base map and two shader maps.
struct PropTexturing
{
    NiTexturingPropertyPtr m_property = new NiTexturingProperty;
    NiTexturingProperty::Map* m_base = new NiTexturingProperty::Map(nullptr, 0);
    NiTexturingProperty::ShaderMap* m_shader0 = new NiTexturingProperty::ShaderMap(0);
    NiTexturingProperty::ShaderMap* m_shader1 = new NiTexturingProperty::ShaderMap(1);

    PropTexturing()
    {
        m_property->SetMap(NiTexturingProperty::BASE_INDEX, m_base);
        m_property->SetShaderMap(0, m_shader0);
        m_property->SetShaderMap(1, m_shader1);
    }
};

// Key times that give a real scaled time, so that the first update is not skipped.
void PropKeyRange(NiTimeController* controller)
{
    controller->SetBeginKeyTime(0.0f);
    controller->SetEndKeyTime(10.0f);
}

NiPointer<NiFlipController> PropFlipWith(uint32_t textures, float value, std::vector<NiTexturePtr>& made)
{
    NiPointer<NiFlipController> flip = new NiFlipController;
    for (uint32_t i = 0; i < textures; ++i)
    {
        made.push_back(new NiSourceTexture);
        flip->SetTextureAt(i, made.back());
    }
    flip->SetInterpolator(new NiFloatInterpolator(value));
    return flip;
}
} // namespace

TEST(PropertyControllers, FlipValuesSelectTheTextureOfTheList)
{
    struct Case
    {
        float m_value;
        uint32_t m_textures;
        uint32_t m_index;
    };
    const Case cases[] = {{2.995f, 5, 3}, {7.2f, 5, 4}, {-0.5f, 5, 0}, {0.0f, 1, 0}, {1.98f, 3, 1}};
    for (const Case& c : cases)
    {
        PropTexturing tex;
        std::vector<NiTexturePtr> made;
        NiPointer<NiFlipController> flip = PropFlipWith(c.m_textures, c.m_value, made);
        flip->SetTarget(tex.m_property);
        PropKeyRange(flip);
        flip->Update(1.0f);
        EXPECT_EQ(flip->GetCurrentIndex(), c.m_index) << c.m_value;
        EXPECT_EQ(tex.m_base->GetTexture(), made[c.m_index]) << c.m_value;
        float read = -1.0f;
        flip->ReadTargetValue(read);
        EXPECT_EQ(read, static_cast<float>(c.m_index));
    }
}

TEST(PropertyControllers, AnEmptyFlipListChangesNothing)
{
    PropTexturing tex;
    NiTexturePtr kept = new NiSourceTexture;
    tex.m_base->SetTexture(kept);
    NiPointer<NiFlipController> flip = new NiFlipController;
    flip->SetInterpolator(new NiFloatInterpolator(2.0f));
    flip->SetTarget(tex.m_property);
    PropKeyRange(flip);
    flip->Update(1.0f);
    EXPECT_EQ(flip->GetCurrentIndex(), 0u);
    EXPECT_EQ(tex.m_base->GetTexture(), kept);
}

TEST(PropertyControllers, FlipSlotsAddressBaseOrShaderMaps)
{
    struct Case
    {
        uint32_t m_slot;
        int m_driven; // 0 base, 1 shader map 1, -1 none
    };
    const Case cases[] = {{0, 0}, {1025, 1}, {500, -1}, {1023, -1}, {1026, -1}};
    for (const Case& c : cases)
    {
        PropTexturing tex;
        std::vector<NiTexturePtr> made;
        NiPointer<NiFlipController> flip = PropFlipWith(1, 0.0f, made);
        flip->SetAffectedMap(c.m_slot);
        flip->SetTarget(tex.m_property);
        PropKeyRange(flip);
        flip->Update(1.0f);
        EXPECT_EQ(tex.m_base->GetTexture() == made[0], c.m_driven == 0) << c.m_slot;
        EXPECT_EQ(tex.m_shader1->GetTexture() == made[0], c.m_driven == 1) << c.m_slot;
        EXPECT_EQ(std::string(flip->GetControllerName()), std::to_string(c.m_slot));
    }
}

TEST(PropertyControllers, FlipSetTargetMapFindsBaseAndShaderMaps)
{
    PropTexturing tex;
    NiPointer<NiFlipController> flip = new NiFlipController;
    EXPECT_FALSE(flip->SetTargetMap(tex.m_base)); // no target yet
    flip->SetTarget(tex.m_property);
    PropKeyRange(flip);
    EXPECT_FALSE(flip->SetTargetMap(nullptr));
    ASSERT_TRUE(flip->SetTargetMap(tex.m_shader1));
    EXPECT_EQ(flip->GetAffectedMap(), 1025u);
    EXPECT_EQ(flip->GetTargetMap(), tex.m_shader1);
    EXPECT_EQ(std::string(flip->GetControllerName()), "1025");
    ASSERT_TRUE(flip->SetTargetMap(tex.m_base));
    EXPECT_EQ(flip->GetAffectedMap(), 0u);
    EXPECT_EQ(std::string(flip->GetControllerName()), "0");
    NiTexturingProperty::Map stranger;
    EXPECT_FALSE(flip->SetTargetMap(&stranger));
}

TEST(PropertyControllers, FlipBlendInterpolatorUsesOnlyTheHighestWeight)
{
    NiPointer<NiFlipController> flip = new NiFlipController;
    NiPointer<NiBlendInterpolator> blend = flip->MakeBlendInterpolator(0, true, false, 0.0f, 2);
    auto* typed = NiDynamicCast(NiBlendFloatInterpolator, static_cast<NiBlendInterpolator*>(blend));
    ASSERT_NE(typed, nullptr);
    EXPECT_TRUE(typed->GetOnlyUseHighestWeight());
    NiPointer<NiTextureTransformController> other = new NiTextureTransformController;
    blend = other->MakeBlendInterpolator(0, true, false, 0.0f, 2);
    EXPECT_FALSE(blend->GetOnlyUseHighestWeight());
}

TEST(PropertyControllers, OldFlipBlocksBecomeStepKeys)
{
    niftest::NifBytes block;
    block.U32(0);
    PropControllerPart(block);
    block.U32(6).F32(1.0f).F32(0.5f).U32(3).U32(0xFFFFFFFF).U32(0xFFFFFFFF).U32(0xFFFFFFFF);
    NiStream stream;
    ASSERT_TRUE(
        LoadBytes(stream, animtest::BuildFile(animtest::kV101103, {{"NiFlipController", block.Get()}})));
    auto* flip = NiDynamicCast(NiFlipController, stream.GetObjectAt(0));
    ASSERT_NE(flip, nullptr);
    EXPECT_EQ(flip->GetAffectedMap(), 6u); // flip slots are never renumbered
    EXPECT_EQ(flip->GetTextureArraySize(), 3u);
    EXPECT_EQ(flip->GetBeginKeyTime(), 1.0f);
    EXPECT_EQ(flip->GetEndKeyTime(), 2.5f);
    auto* interpolator = NiDynamicCast(NiFloatInterpolator, flip->GetInterpolator());
    ASSERT_NE(interpolator, nullptr);
    ASSERT_NE(interpolator->GetData(), nullptr);
    uint32_t count = 0;
    KeyInterpolation interp = INTERP_NONE;
    uint8_t stride = 0;
    NiAnimationKey* keys = interpolator->GetData()->GetKeys(count, interp, stride);
    ASSERT_EQ(count, 4u);
    EXPECT_EQ(interp, INTERP_STEP);
    const float expected[4][2] = {{1.0f, 0}, {1.5f, 1}, {2.0f, 2}, {2.5f, 2}};
    for (uint32_t i = 0; i < 4; ++i)
    {
        const auto* key = reinterpret_cast<const FloatKey*>(KeyAt(keys, i, stride));
        EXPECT_EQ(key->m_fTime, expected[i][0]);
        EXPECT_EQ(key->m_fValue, expected[i][1]);
    }
}

TEST(PropertyControllers, FlipTextureCountsBeyondTheBytesLeftAreRefused)
{
    niftest::NifBytes block;
    block.U32(0);
    PropControllerPart(block);
    block.U32(0).F32(1.0f).F32(0.5f).U32(0x7FFFFFFF);
    NiStream stream;
    EXPECT_FALSE(
        LoadBytes(stream, animtest::BuildFile(animtest::kV101103, {{"NiFlipController", block.Get()}})));
}

TEST(PropertyControllers, OldTextureTransformSlotsSkipTheTwoNewerMaps)
{
    struct Case
    {
        uint32_t m_stored;
        uint32_t m_version;
        uint32_t m_loaded;
    };
    const Case cases[] = {{6, animtest::kV101103, 8},
                          {5, animtest::kV101103, 5},
                          {7, animtest::kV101103, 9},
                          {6, 0x14020005, 6}};
    for (const Case& c : cases)
    {
        niftest::NifBytes block;
        if (c.m_version <= animtest::kV101103)
        {
            block.U32(0);
        }
        PropControllerPart(block);
        if (c.m_version > animtest::kV101103)
        {
            block.U32(0xFFFFFFFF); // interpolator link
        }
        block.U8(0).U32(c.m_stored).U32(NiTextureTransformController::TT_ROTATE);
        if (c.m_version <= animtest::kV101103)
        {
            block.U32(0xFFFFFFFF);
        }
        NiStream stream;
        ASSERT_TRUE(LoadBytes(
            stream, animtest::BuildFile(c.m_version, {{"NiTextureTransformController", block.Get()}})));
        auto* loaded = NiDynamicCast(NiTextureTransformController, stream.GetObjectAt(0));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetMapIndex(), c.m_loaded) << c.m_stored << " " << c.m_version;
    }
}

TEST(PropertyControllers, TextureTransformCreatesAMissingTransformAndWritesItsComponent)
{
    struct Case
    {
        uint32_t m_member;
        NiPoint2 m_translate;
        float m_rotate;
        NiPoint2 m_scale;
    };
    const Case cases[] = {
        {NiTextureTransformController::TT_TRANSLATE_U, {0.25f, 0}, 0, {1, 1}},
        {NiTextureTransformController::TT_TRANSLATE_V, {0, 0.25f}, 0, {1, 1}},
        {NiTextureTransformController::TT_ROTATE, {0, 0}, 0.25f, {1, 1}},
        {NiTextureTransformController::TT_SCALE_U, {0, 0}, 0, {0.25f, 1}},
        {NiTextureTransformController::TT_SCALE_V, {0, 0}, 0, {1, 0.25f}},
    };
    for (const Case& c : cases)
    {
        PropTexturing tex;
        NiPointer<NiTextureTransformController> controller = new NiTextureTransformController;
        controller->SetAffectedMember(c.m_member);
        controller->SetInterpolator(new NiFloatInterpolator(0.25f));
        controller->SetTarget(tex.m_property);
        PropKeyRange(controller);
        controller->Update(1.0f);
        const NiTextureTransform* transform = tex.m_base->GetTextureTransform();
        ASSERT_NE(transform, nullptr);
        EXPECT_EQ(transform->GetCenter(), NiPoint2(0.5f, 0.5f));
        EXPECT_EQ(transform->GetTranslate(), c.m_translate) << c.m_member;
        EXPECT_EQ(transform->GetRotate(), c.m_rotate) << c.m_member;
        EXPECT_EQ(transform->GetScale(), c.m_scale) << c.m_member;
        EXPECT_EQ(transform->GetTransformMethod(), NiTextureTransform::MAYA_TRANSFORM);
        float read = -1.0f;
        controller->ReadTargetValue(read);
        EXPECT_EQ(read, 0.25f);
    }
}

TEST(PropertyControllers, TextureTransformComponentOutsideTheRangeWritesNothing)
{
    PropTexturing tex;
    NiPointer<NiTextureTransformController> controller = new NiTextureTransformController;
    controller->SetAffectedMember(7);
    controller->SetInterpolator(new NiFloatInterpolator(0.25f));
    controller->SetTarget(tex.m_property);
    PropKeyRange(controller);
    controller->Update(1.0f);
    EXPECT_EQ(tex.m_base->GetTextureTransform(), nullptr);
    EXPECT_FALSE(controller->GetControllerName().Exists());
}

TEST(PropertyControllers, TextureTransformIdentifierTexts)
{
    NiPointer<NiTextureTransformController> controller = new NiTextureTransformController;
    controller->SetAffectedMember(NiTextureTransformController::TT_ROTATE);
    EXPECT_EQ(std::string(controller->GetControllerName()), "0-0-TT_ROTATE");
    PropTexturing tex;
    controller->SetTarget(tex.m_property);
    PropKeyRange(controller);
    ASSERT_TRUE(controller->SetTargetMap(nullptr, tex.m_shader1));
    EXPECT_TRUE(controller->GetShaderMap());
    EXPECT_EQ(controller->GetMapIndex(), 1u);
    EXPECT_EQ(std::string(controller->GetControllerName()), "1-1-TT_ROTATE");
}

TEST(PropertyControllers, TextureTransformTargetMapRules)
{
    PropTexturing tex;
    NiPointer<NiTextureTransformController> controller = new NiTextureTransformController;
    EXPECT_FALSE(controller->GetTargetMap());
    // No target and no property: nothing to search.
    EXPECT_FALSE(controller->SetTargetMap(nullptr, tex.m_base));
    // A null map answers true and leaves the cache empty.
    EXPECT_TRUE(controller->SetTargetMap(nullptr, nullptr));
    EXPECT_EQ(controller->GetCachedMap(), nullptr);
    // With the property the controller takes it as its target.
    ASSERT_TRUE(controller->SetTargetMap(tex.m_property, tex.m_shader0));
    EXPECT_EQ(controller->GetTarget(), tex.m_property);
    EXPECT_EQ(controller->GetCachedMap(), tex.m_shader0);
    controller->SetShaderMap(false);
    controller->SetMapIndex(40);
    controller->SetTarget(nullptr);
    controller->SetTarget(tex.m_property);
    PropKeyRange(controller);
    EXPECT_FALSE(controller->GetTargetMap()); // a base slot past the base-map count
}

TEST(PropertyControllers, TextureTransformResolvesAgainAfterTheMapIsReplaced)
{
    PropTexturing tex;
    NiPointer<NiTextureTransformController> controller = new NiTextureTransformController;
    controller->SetAffectedMember(NiTextureTransformController::TT_TRANSLATE_U);
    controller->SetInterpolator(new NiFloatInterpolator(0.75f));
    controller->SetTarget(tex.m_property);
    PropKeyRange(controller);
    ASSERT_TRUE(controller->GetTargetMap());
    auto* replacement = new NiTexturingProperty::Map(nullptr, 0);
    NiTexturingProperty::Map* old = tex.m_base;
    tex.m_property->SetMap(NiTexturingProperty::BASE_INDEX, replacement);
    delete old;
    tex.m_base = replacement;
    controller->Update(1.0f);
    ASSERT_NE(replacement->GetTextureTransform(), nullptr);
    EXPECT_EQ(replacement->GetTextureTransform()->GetTranslate().x, 0.75f);
    EXPECT_EQ(controller->GetCachedMap(), replacement);
}

TEST(PropertyControllers, MaterialColourSelectionsAndClamping)
{
    struct Case
    {
        uint16_t m_field;
        const char* m_name;
    };
    const Case cases[] = {{0, "AMB"}, {1, "DIFF"}, {2, "SPEC"}, {3, "SELF_ILLUM"}, {5, nullptr}};
    for (const Case& c : cases)
    {
        NiMaterialPropertyPtr material = new NiMaterialProperty;
        const NiColor before[4] = {material->GetAmbientColor(), material->GetDiffuseColor(),
                                   material->GetSpecularColor(), material->GetEmittance()};
        const uint32_t revision = material->GetRevisionID();
        NiPointer<NiMaterialColorController> controller = new NiMaterialColorController;
        controller->SetField(c.m_field);
        controller->SetInterpolator(new NiPoint3Interpolator(NiPoint3(-0.5f, 0.25f, 1.5f)));
        controller->SetTarget(material);
        PropKeyRange(controller);
        controller->Update(1.0f);
        const NiColor after[4] = {material->GetAmbientColor(), material->GetDiffuseColor(),
                                  material->GetSpecularColor(), material->GetEmittance()};
        for (uint16_t i = 0; i < 4; ++i)
        {
            const NiColor expected = i == c.m_field ? NiColor(0.0f, 0.25f, 1.0f) : before[i];
            EXPECT_EQ(after[i], expected) << c.m_field << " colour " << i;
        }
        EXPECT_EQ(material->GetRevisionID(), revision + (c.m_field < 4 ? 1u : 0u));
        const NiFixedString name = controller->GetControllerName();
        if (c.m_name != nullptr)
        {
            EXPECT_EQ(std::string(name), c.m_name);
        }
        else
        {
            EXPECT_FALSE(name.Exists());
        }
        NiPoint3 read(9, 9, 9);
        controller->ReadTargetValue(read);
        EXPECT_EQ(read, c.m_field < 4 ? NiPoint3(0.0f, 0.25f, 1.0f) : NiPoint3(0, 0, 0));
    }
}

TEST(PropertyControllers, LightColourModes)
{
    struct Case
    {
        bool m_ambient;
        NiColor m_amb;
        NiColor m_diff;
        NiColor m_spec;
        const char* m_name;
    };
    const NiColor value(1.0f, 0.5f, 0.0f);
    const NiColor black(0, 0, 0);
    const Case cases[] = {{true, value, black, black, "Ambient"}, {false, black, value, value, "Diffuse"}};
    for (const Case& c : cases)
    {
        NiPointer<NiPointLight> light = new NiPointLight;
        const uint32_t revision = light->GetRevisionID();
        NiPointer<NiLightColorController> controller = new NiLightColorController;
        controller->SetAmbient(c.m_ambient);
        controller->SetInterpolator(new NiPoint3Interpolator(NiPoint3(2.0f, 0.5f, -1.0f)));
        controller->SetTarget(light);
        PropKeyRange(controller);
        controller->Update(1.0f);
        EXPECT_EQ(light->GetAmbientColor(), c.m_amb);
        EXPECT_EQ(light->GetDiffuseColor(), c.m_diff);
        EXPECT_EQ(light->GetSpecularColor(), c.m_spec);
        EXPECT_EQ(light->GetRevisionID(), revision + 3);
        EXPECT_EQ(std::string(controller->GetControllerName()), c.m_name);
        NiPoint3 read;
        controller->ReadTargetValue(read);
        EXPECT_EQ(read, NiPoint3(1.0f, 0.5f, 0.0f));
    }
}

TEST(PropertyControllers, AlphaDimmerAndVisibilityWriteTheirTargets)
{
    NiMaterialPropertyPtr material = new NiMaterialProperty;
    NiPointer<NiAlphaController> alpha = new NiAlphaController;
    float untouched = 7.0f;
    alpha->ReadTargetValue(untouched); // no target: output unchanged
    EXPECT_EQ(untouched, 7.0f);
    alpha->SetInterpolator(new NiFloatInterpolator(0.3f));
    alpha->SetTarget(material);
    PropKeyRange(alpha);
    const uint32_t revision = material->GetRevisionID();
    alpha->Update(1.0f);
    EXPECT_EQ(material->GetAlpha(), 0.3f);
    EXPECT_EQ(material->GetRevisionID(), revision + 1);

    NiPointer<NiPointLight> light = new NiPointLight;
    NiPointer<NiLightDimmerController> dimmer = new NiLightDimmerController;
    dimmer->SetInterpolator(new NiFloatInterpolator(0.6f));
    dimmer->SetTarget(light);
    PropKeyRange(dimmer);
    dimmer->Update(1.0f);
    EXPECT_EQ(light->GetDimmer(), 0.6f);

    NiNodePtr node = new NiNode;
    NiPointer<NiVisController> vis = new NiVisController;
    vis->SetInterpolator(new NiBoolInterpolator(false));
    vis->SetTarget(node);
    PropKeyRange(vis);
    vis->Update(1.0f);
    EXPECT_TRUE(node->GetAppCulled());
    vis->SetInterpolator(new NiBoolInterpolator(true));
    vis->Update(2.0f);
    EXPECT_FALSE(node->GetAppCulled());
    EXPECT_FALSE(vis->AcceptsTarget(material));
    EXPECT_FALSE(vis->AcceptsTarget(nullptr));
    EXPECT_TRUE(alpha->AcceptsTarget(material));
    EXPECT_FALSE(alpha->AcceptsTarget(light));
}

TEST(PropertyControllers, ManagerControlledControllersEvaluateAtTheInvalidTime)
{
    NiMaterialPropertyPtr material = new NiMaterialProperty;
    NiPointer<NiAlphaController> alpha = new NiAlphaController;
    alpha->SetInterpolator(new NiFloatInterpolator(0.4f));
    alpha->SetTarget(material);
    PropKeyRange(alpha);
    alpha->SetManagerControlled(true);
    alpha->Update(1.0f);
    alpha->Update(1.0f);
    EXPECT_EQ(alpha->GetScaledTime(), -FLT_MAX);
    EXPECT_EQ(material->GetAlpha(), 0.4f);
}

TEST(PropertyControllers, EveryClassRoundTripsThroughAFile)
{
    std::vector<NiPointer<NiSingleInterpController>> controllers;
    auto* color = new NiMaterialColorController;
    color->SetField(NiMaterialColorController::SPEC);
    color->SetInterpolator(new NiPoint3Interpolator(NiPoint3(0.1f, 0.2f, 0.3f)));
    controllers.push_back(color);
    auto* lightColor = new NiLightColorController;
    lightColor->SetAmbient(true);
    controllers.push_back(lightColor);
    auto* transform = new NiTextureTransformController;
    transform->SetShaderMap(true);
    transform->SetMapIndex(3);
    transform->SetAffectedMember(NiTextureTransformController::TT_SCALE_V);
    transform->SetInterpolator(new NiFloatInterpolator(0.5f));
    controllers.push_back(transform);
    auto* flip = new NiFlipController;
    flip->SetAffectedMap(1024);
    flip->SetTextureAt(1, new NiSourceTexture);
    controllers.push_back(flip);
    controllers.push_back(new NiAlphaController);
    controllers.push_back(new NiVisController);
    controllers.push_back(new NiLightDimmerController);
    for (const auto& controller : controllers)
    {
        const auto bytes = animtest::SaveBytes(controller);
        NiStream stream;
        ASSERT_TRUE(LoadBytes(stream, bytes)) << controller->GetRTTI()->GetName();
        NiObject* loaded = stream.GetObjectAt(0);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(std::strcmp(loaded->GetRTTI()->GetName(), controller->GetRTTI()->GetName()), 0);
        EXPECT_TRUE(controller->IsEqual(loaded)) << controller->GetRTTI()->GetName();
        NiObjectPtr clone = controller->Clone();
        EXPECT_TRUE(controller->IsEqual(clone)) << controller->GetRTTI()->GetName();
    }
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, animtest::SaveBytes(flip)));
    auto* loadedFlip = NiDynamicCast(NiFlipController, stream.GetObjectAt(0));
    ASSERT_NE(loadedFlip, nullptr);
    EXPECT_EQ(loadedFlip->GetTextureArraySize(), 2u);
    EXPECT_EQ(loadedFlip->GetTextureAt(0), nullptr);
    EXPECT_NE(loadedFlip->GetTextureAt(1), nullptr);
}
