// The animation library's class registrations and shared names.
#include "engine/animation/NiAnimationLibrary.h"

#include "engine/animation/NiAnimationKey.h"
#include "engine/animation/NiBSplineInterpolators.h"
#include "engine/animation/NiBlendInterpolators.h"
#include "engine/animation/NiBoneLODController.h"
#include "engine/animation/NiControllerManager.h"
#include "engine/animation/NiControllerSequence.h"
#include "engine/animation/NiConvertOldControllers.h"
#include "engine/animation/NiExtraDataControllers.h"
#include "engine/animation/NiGeomMorpherController.h"
#include "engine/animation/NiKeyInterpolators.h"
#include "engine/animation/NiLookAtInterpolator.h"
#include "engine/animation/NiMultiTargetTransformController.h"
#include "engine/animation/NiPathAnimation.h"
#include "engine/animation/NiPropertyControllers.h"
#include "engine/animation/NiRollController.h"
#include "engine/animation/NiStringPalette.h"
#include "engine/animation/NiTextKeyExtraData.h"
#include "engine/animation/NiTransformAnimation.h"
#include "engine/core/NiFixedString.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiStream.h"

namespace
{
bool s_added = false;
bool s_started = false;
NiFixedString s_startKey;
NiFixedString s_endKey;

template <class T> NiObject* CreateObject()
{
    return new T;
}

struct Loader
{
    const char* m_name;
    NiStream::CreateFunction m_create;
};

// The 58 animation classes; three names are kept for older files.
constexpr Loader kLoaders[] = {
    {"NiAlphaController", &CreateObject<NiAlphaController>},
    {"NiBSplineBasisData", &CreateObject<NiBSplineBasisData>},
    {"NiBSplineColorInterpolator", &CreateObject<NiBSplineColorInterpolator>},
    {"NiBSplineCompColorInterpolator", &CreateObject<NiBSplineCompColorInterpolator>},
    {"NiBSplineCompFloatInterpolator", &CreateObject<NiBSplineCompFloatInterpolator>},
    {"NiBSplineCompPoint3Interpolator", &CreateObject<NiBSplineCompPoint3Interpolator>},
    {"NiBSplineCompTransformInterpolator", &CreateObject<NiBSplineCompTransformInterpolator>},
    {"NiBSplineData", &CreateObject<NiBSplineData>},
    {"NiBSplineFloatInterpolator", &CreateObject<NiBSplineFloatInterpolator>},
    {"NiBSplinePoint3Interpolator", &CreateObject<NiBSplinePoint3Interpolator>},
    {"NiBSplineTransformInterpolator", &CreateObject<NiBSplineTransformInterpolator>},
    {"NiBlendAccumTransformInterpolator", &CreateObject<NiBlendAccumTransformInterpolator>},
    {"NiBlendBoolInterpolator", &CreateObject<NiBlendBoolInterpolator>},
    {"NiBlendColorInterpolator", &CreateObject<NiBlendColorInterpolator>},
    {"NiBlendFloatInterpolator", &CreateObject<NiBlendFloatInterpolator>},
    {"NiBlendPoint3Interpolator", &CreateObject<NiBlendPoint3Interpolator>},
    {"NiBlendQuaternionInterpolator", &CreateObject<NiBlendQuaternionInterpolator>},
    {"NiBlendTransformInterpolator", &CreateObject<NiBlendTransformInterpolator>},
    {"NiBoneLODController", &CreateObject<NiBoneLODController>},
    {"NiBoolData", &CreateObject<NiBoolData>},
    {"NiBoolInterpolator", &CreateObject<NiBoolInterpolator>},
    {"NiBoolTimelineInterpolator", &CreateObject<NiBoolTimelineInterpolator>},
    {"NiColorData", &CreateObject<NiColorData>},
    {"NiColorExtraDataController", &CreateObject<NiColorExtraDataController>},
    {"NiColorInterpolator", &CreateObject<NiColorInterpolator>},
    {"NiControllerManager", &CreateObject<NiControllerManager>},
    {"NiControllerSequence", &CreateObject<NiControllerSequence>},
    {"NiFlipController", &CreateObject<NiFlipController>},
    {"NiFloatData", &CreateObject<NiFloatData>},
    {"NiFloatExtraDataController", &CreateObject<NiFloatExtraDataController>},
    {"NiFloatInterpolator", &CreateObject<NiFloatInterpolator>},
    {"NiFloatsExtraDataController", &CreateObject<NiFloatsExtraDataController>},
    {"NiFloatsExtraDataPoint3Controller", &CreateObject<NiFloatsExtraDataPoint3Controller>},
    {"NiGeomMorpherController", &CreateObject<NiGeomMorpherController>},
    {"NiKeyframeController", &CreateObject<NiTransformController>},
    {"NiKeyframeData", &CreateObject<NiTransformData>},
    {"NiLightColorController", &CreateObject<NiLightColorController>},
    {"NiLightDimmerController", &CreateObject<NiLightDimmerController>},
    {"NiLookAtController", &CreateObject<NiLookAtController>},
    {"NiLookAtInterpolator", &CreateObject<NiLookAtInterpolator>},
    {"NiMaterialColorController", &CreateObject<NiMaterialColorController>},
    {"NiMorphData", &CreateObject<NiMorphData>},
    {"NiMultiTargetTransformController", &CreateObject<NiMultiTargetTransformController>},
    {"NiPathController", &CreateObject<NiPathController>},
    {"NiPathInterpolator", &CreateObject<NiPathInterpolator>},
    {"NiPoint3Interpolator", &CreateObject<NiPoint3Interpolator>},
    {"NiPosData", &CreateObject<NiPosData>},
    {"NiQuaternionInterpolator", &CreateObject<NiQuaternionInterpolator>},
    {"NiRollController", &CreateObject<NiRollController>},
    {"NiRotData", &CreateObject<NiRotData>},
    {"NiStringPalette", &CreateObject<NiStringPalette>},
    {"NiTextKeyExtraData", &CreateObject<NiTextKeyExtraData>},
    {"NiTextureTransformController", &CreateObject<NiTextureTransformController>},
    {"NiTransformController", &CreateObject<NiTransformController>},
    {"NiTransformData", &CreateObject<NiTransformData>},
    {"NiTransformInterpolator", &CreateObject<NiTransformInterpolator>},
    {"NiVisController", &CreateObject<NiVisController>},
    {"NiVisData", &CreateObject<NiBoolData>},
};
} // namespace

void NiAnimationLibrary::StaticSetup()
{
    KeyOperationTable::InitKeyOperations();
    if (!s_added)
    {
        s_added = NiAddLibrary(&NiAnimationLibrary::Startup, &NiAnimationLibrary::Shutdown);
    }
}

void NiAnimationLibrary::Startup()
{
    if (s_started)
    {
        return;
    }
    s_started = true;
    KeyOperationTable::InitKeyOperations();
    for (const Loader& loader : kLoaders)
    {
        NiStream::RegisterLoader(loader.m_name, loader.m_create);
    }
    NiStream::RegisterPostProcessFunction(&NiOldControllerConversion::ConvertOldControllers);
    s_startKey = "start";
    s_endKey = "end";
    NiGeomMorpherUpdateTask::CreatePool();
}

void NiAnimationLibrary::Shutdown()
{
    if (!s_started)
    {
        return;
    }
    s_started = false;
    for (const Loader& loader : kLoaders)
    {
        NiStream::UnregisterLoader(loader.m_name);
    }
    NiStream::UnregisterPostProcessFunction(&NiOldControllerConversion::ConvertOldControllers);
    s_startKey = NiFixedString();
    s_endKey = NiFixedString();
    NiGeomMorpherUpdateTask::DestroyPool();
}

const NiFixedString& NiAnimationLibrary::GetStartTextKey()
{
    return s_startKey;
}

const NiFixedString& NiAnimationLibrary::GetEndTextKey()
{
    return s_endKey;
}
