// The animation library's registration: its loaders and aliases, and its single entry in the
// engine's library table.
#include "engine/animation/NiAnimationLibrary.h"
#include "engine/animation/NiKeyData.h"
#include "engine/animation/NiTransformAnimation.h"
#include "engine/core/NiFixedString.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiStream.h"

#include <gtest/gtest.h>

#include <string>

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
