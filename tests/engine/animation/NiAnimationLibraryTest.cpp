// The animation library's registration: its loaders and aliases, and its single entry in the
// engine's library table.
#include "engine/animation/NiAnimationLibrary.h"
#include "AnimationTestSupport.h"
#include "engine/animation/NiGeomMorpherController.h"
#include "engine/animation/NiKeyData.h"
#include "engine/animation/NiTransformAnimation.h"
#include "engine/core/NiFixedString.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

TEST(AnimationLibrary, SetUpTwiceAddsTheLibraryOnce)
{
    const unsigned int before = NiGetLibraryCount();
    NiAnimationLibrary::StaticSetup();
    NiAnimationLibrary::StaticSetup();
    EXPECT_EQ(NiGetLibraryCount(), before);
}

TEST(AnimationLibrary, AliasesCreateTheirClasses)
{
    struct Case
    {
        const char* m_name;
        const char* m_class;
    };
    const Case cases[] = {{"NiKeyframeController", "NiTransformController"},
                          {"NiKeyframeData", "NiTransformData"},
                          {"NiVisData", "NiBoolData"},
                          {"NiTransformInterpolator", "NiTransformInterpolator"},
                          {"NiBlendAccumTransformInterpolator", "NiBlendAccumTransformInterpolator"},
                          {"NiBoolTimelineInterpolator", "NiBoolTimelineInterpolator"},
                          {"NiTextKeyExtraData", "NiTextKeyExtraData"},
                          {"NiStringPalette", "NiStringPalette"},
                          {"NiBSplineBasisData", "NiBSplineBasisData"},
                          {"NiBSplineData", "NiBSplineData"},
                          {"NiBSplineFloatInterpolator", "NiBSplineFloatInterpolator"},
                          {"NiBSplinePoint3Interpolator", "NiBSplinePoint3Interpolator"},
                          {"NiBSplineColorInterpolator", "NiBSplineColorInterpolator"},
                          {"NiBSplineTransformInterpolator", "NiBSplineTransformInterpolator"},
                          {"NiBSplineCompFloatInterpolator", "NiBSplineCompFloatInterpolator"},
                          {"NiBSplineCompPoint3Interpolator", "NiBSplineCompPoint3Interpolator"},
                          {"NiBSplineCompColorInterpolator", "NiBSplineCompColorInterpolator"},
                          {"NiBSplineCompTransformInterpolator", "NiBSplineCompTransformInterpolator"},
                          {"NiControllerSequence", "NiControllerSequence"},
                          {"NiControllerManager", "NiControllerManager"},
                          {"NiMultiTargetTransformController", "NiMultiTargetTransformController"}};
    for (const Case& c : cases)
    {
        NiStream::CreateFunction create = nullptr;
        ASSERT_TRUE(NiStream::GetCreateFunction(c.m_name, create)) << c.m_name;
        NiObjectPtr object = create();
        EXPECT_EQ(std::string(object->GetRTTI()->GetName()), c.m_class);
    }
}

TEST(AnimationLibrary, TheSequenceMarkersAreShared)
{
    EXPECT_TRUE(NiAnimationLibrary::GetStartTextKey() == NiFixedString("start"));
    EXPECT_TRUE(NiAnimationLibrary::GetEndTextKey() == NiFixedString("end"));
}

namespace
{
uint32_t ReadU32(const std::vector<uint8_t>& bytes, size_t& at)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    at += 4;
    return value;
}

// The one block of a file the engine wrote for a single object, which names no strings.
std::vector<uint8_t> OnlyBlock(const std::vector<uint8_t>& file)
{
    size_t at = 0;
    while (file[at] != '\n')
    {
        ++at;
    }
    at += 1 + 4 + 1 + 4 + 4;
    uint16_t classes = 0;
    std::memcpy(&classes, file.data() + at, 2);
    at += 2;
    for (uint16_t i = 0; i < classes; ++i)
    {
        at += ReadU32(file, at);
    }
    at += 2;
    const uint32_t size = ReadU32(file, at);
    EXPECT_EQ(ReadU32(file, at), 0u) << "the block must name no strings";
    at += 4;
    EXPECT_EQ(ReadU32(file, at), 0u);
    return std::vector<uint8_t>(file.begin() + static_cast<long>(at),
                                file.begin() + static_cast<long>(at + size));
}
} // namespace

TEST(AnimationLibrary, OneFileNamingEveryAnimationClassLoads)
{
    // Loader name, class made; the three older names create their newer classes.
    const std::vector<std::pair<std::string, std::string>> classes = {
        {"NiAlphaController", "NiAlphaController"},
        {"NiBlendAccumTransformInterpolator", "NiBlendAccumTransformInterpolator"},
        {"NiBlendBoolInterpolator", "NiBlendBoolInterpolator"},
        {"NiBlendColorInterpolator", "NiBlendColorInterpolator"},
        {"NiBlendFloatInterpolator", "NiBlendFloatInterpolator"},
        {"NiBlendPoint3Interpolator", "NiBlendPoint3Interpolator"},
        {"NiBlendQuaternionInterpolator", "NiBlendQuaternionInterpolator"},
        {"NiBlendTransformInterpolator", "NiBlendTransformInterpolator"},
        {"NiBoneLODController", "NiBoneLODController"},
        {"NiBoolData", "NiBoolData"},
        {"NiBoolInterpolator", "NiBoolInterpolator"},
        {"NiBoolTimelineInterpolator", "NiBoolTimelineInterpolator"},
        {"NiBSplineBasisData", "NiBSplineBasisData"},
        {"NiBSplineData", "NiBSplineData"},
        {"NiBSplineColorInterpolator", "NiBSplineColorInterpolator"},
        {"NiBSplineCompColorInterpolator", "NiBSplineCompColorInterpolator"},
        {"NiBSplineCompFloatInterpolator", "NiBSplineCompFloatInterpolator"},
        {"NiBSplineCompPoint3Interpolator", "NiBSplineCompPoint3Interpolator"},
        {"NiBSplineCompTransformInterpolator", "NiBSplineCompTransformInterpolator"},
        {"NiBSplineFloatInterpolator", "NiBSplineFloatInterpolator"},
        {"NiBSplinePoint3Interpolator", "NiBSplinePoint3Interpolator"},
        {"NiBSplineTransformInterpolator", "NiBSplineTransformInterpolator"},
        {"NiColorData", "NiColorData"},
        {"NiColorExtraDataController", "NiColorExtraDataController"},
        {"NiColorInterpolator", "NiColorInterpolator"},
        {"NiControllerManager", "NiControllerManager"},
        {"NiControllerSequence", "NiControllerSequence"},
        {"NiFlipController", "NiFlipController"},
        {"NiFloatData", "NiFloatData"},
        {"NiFloatExtraDataController", "NiFloatExtraDataController"},
        {"NiFloatInterpolator", "NiFloatInterpolator"},
        {"NiFloatsExtraDataController", "NiFloatsExtraDataController"},
        {"NiFloatsExtraDataPoint3Controller", "NiFloatsExtraDataPoint3Controller"},
        {"NiGeomMorpherController", "NiGeomMorpherController"},
        {"NiKeyframeController", "NiTransformController"},
        {"NiKeyframeData", "NiTransformData"},
        {"NiLightColorController", "NiLightColorController"},
        {"NiLightDimmerController", "NiLightDimmerController"},
        {"NiLookAtController", "NiLookAtController"},
        {"NiLookAtInterpolator", "NiLookAtInterpolator"},
        {"NiMaterialColorController", "NiMaterialColorController"},
        {"NiMorphData", "NiMorphData"},
        {"NiMultiTargetTransformController", "NiMultiTargetTransformController"},
        {"NiPathController", "NiPathController"},
        {"NiPathInterpolator", "NiPathInterpolator"},
        {"NiPoint3Interpolator", "NiPoint3Interpolator"},
        {"NiPosData", "NiPosData"},
        {"NiQuaternionInterpolator", "NiQuaternionInterpolator"},
        {"NiRollController", "NiRollController"},
        {"NiRotData", "NiRotData"},
        {"NiStringPalette", "NiStringPalette"},
        {"NiTextKeyExtraData", "NiTextKeyExtraData"},
        {"NiTextureTransformController", "NiTextureTransformController"},
        {"NiTransformController", "NiTransformController"},
        {"NiTransformData", "NiTransformData"},
        {"NiTransformInterpolator", "NiTransformInterpolator"},
        {"NiVisController", "NiVisController"},
        {"NiVisData", "NiBoolData"},
    };
    ASSERT_EQ(classes.size(), 58u);
    std::vector<animtest::Block> blocks;
    std::vector<uint32_t> topLevel;
    for (const auto& [name, made] : classes)
    {
        NiStream::CreateFunction create = nullptr;
        ASSERT_TRUE(NiStream::GetCreateFunction(name.c_str(), create)) << name;
        NiObjectPtr object = create();
        blocks.push_back({name, OnlyBlock(animtest::SaveBytes(object))});
        topLevel.push_back(static_cast<uint32_t>(topLevel.size()));
    }
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, animtest::BuildFile(animtest::kV20309, blocks, topLevel)))
        << stream.GetLastErrorMessage();
    ASSERT_EQ(stream.GetObjectCount(), 58u);
    for (uint32_t i = 0; i < 58; ++i)
    {
        EXPECT_EQ(std::string(stream.GetObjectAt(i)->GetRTTI()->GetName()), classes[i].second) << i;
    }
}

TEST(AnimationLibrary, ShutdownReleasesTheMorphTaskPoolAndStartupMakesAnEmptyOne)
{
    NiGeomMorpherUpdateTask::CreatePool();
    NiGeomMorpherUpdateTask::ReturnToPool(NiGeomMorpherUpdateTask::GetFromPool());
    EXPECT_GT(NiGeomMorpherUpdateTask::GetPoolTaskCount(), 0u);
    NiAnimationLibrary::Shutdown();
    EXPECT_FALSE(NiGeomMorpherUpdateTask::HasPool());
    EXPECT_EQ(NiGeomMorpherUpdateTask::GetFromPool(), nullptr);
    NiAnimationLibrary::Startup();
    EXPECT_TRUE(NiGeomMorpherUpdateTask::HasPool());
    EXPECT_EQ(NiGeomMorpherUpdateTask::GetPoolTaskCount(), 0u);
    EXPECT_EQ(NiGeomMorpherUpdateTask::GetPoolNextBlockSize(), 8u);
}
