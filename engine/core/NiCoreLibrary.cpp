// The core library's static set-up, start-up and shutdown.
#include "engine/core/NiCoreLibrary.h"

#include "engine/core/NiAdditionalGeometryData.h"
#include "engine/core/NiAlphaAccumulator.h"
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiStencilProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/core/NiAmbientLight.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiExtraData.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiLines.h"
#include "engine/core/NiGlobalStringTable.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiPredefinedShaderConstantNames.h"
#include "engine/core/NiSkinInstance.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiSpotLight.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiMaterial.h"
#include "engine/core/NiMaterialLibrary.h"
#include "engine/core/NiSingleShaderMaterialLibrary.h"
#include "engine/core/NiShaderTimeController.h"
#include "engine/core/NiShaderAttributeTables.h"
#include "engine/core/NiShaderDeclaration.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiRenderClick.h"
#include "engine/core/NiRenderListProcessor.h"
#include "engine/scene/NiShadowManager.h"
#include "engine/core/NiRenderView.h"
#include "engine/core/NiScreenElements.h"
#include "engine/core/NiTPointerAllocator.h"
#include "engine/core/NiTextureEffect.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeDynamicData.h"
#include "engine/scene/NiBSPNode.h"
#include "engine/scene/NiBillboardNode.h"
#include "engine/scene/NiDefaultAVObjectPalette.h"
#include "engine/scene/NiPalette.h"
#include "engine/scene/NiScreenGeometry.h"
#include "engine/scene/NiScreenSpaceCamera.h"
#include "engine/scene/NiBinaryExtraData.h"
#include "engine/scene/NiBooleanExtraData.h"
#include "engine/scene/NiColorExtraData.h"
#include "engine/scene/NiFloatExtraData.h"
#include "engine/scene/NiFloatsExtraData.h"
#include "engine/scene/NiIntegerExtraData.h"
#include "engine/scene/NiIntegersExtraData.h"
#include "engine/scene/NiStringExtraData.h"
#include "engine/scene/NiStringsExtraData.h"
#include "engine/scene/NiSwitchStringExtraData.h"
#include "engine/scene/NiVectorExtraData.h"
#include "engine/scene/NiVertWeightsExtraData.h"
#include "engine/scene/NiDitherProperty.h"
#include "engine/scene/NiFogProperty.h"
#include "engine/scene/NiRendererSpecificProperty.h"
#include "engine/scene/NiShadeProperty.h"
#include "engine/scene/NiSpecularProperty.h"
#include "engine/scene/NiWireframeProperty.h"
#include "engine/scene/NiPersistentSrcTextureRendererData.h"
#include "engine/scene/NiPlaceholderImages.h"
#include "engine/scene/NiSkinData.h"
#include "engine/scene/NiSkinPartition.h"
#include "engine/scene/NiSortAdjustNode.h"
#include "engine/scene/NiSwitchNode.h"
#include "engine/scene/NiLODNode.h"
#include "engine/scene/NiParticles.h"
#include "engine/scene/NiRangeLODData.h"
#include "engine/scene/NiScreenLODData.h"

namespace
{
unsigned int s_staticSetupCount = 0;
bool s_started = false;
unsigned int s_startupRuns = 0;
unsigned int s_shutdownRuns = 0;

template <class T> NiObject* CreateObject()
{
    return new T;
}

struct Loader
{
    const char* m_name;
    NiStream::CreateFunction m_create;
};

// The core's scene classes that exist so far, in registration order; a file naming any other
// class fails or skips that object.
constexpr Loader kLoaders[] = {
    {"NiAdditionalGeometryData", &CreateObject<NiAdditionalGeometryData>},
    {"NiAlphaAccumulator", &CreateObject<NiAlphaAccumulator>},
    {"NiAmbientLight", &CreateObject<NiAmbientLight>},
    {"NiAutoNormalParticles", &CreateObject<NiParticles>},
    {"NiAutoNormalParticlesData", &CreateObject<NiParticlesData>},
    {"NiCamera", &CreateObject<NiCamera>},
    {"NiClusterAccumulator", &CreateObject<NiAlphaAccumulator>},
    {"NiBSPNode", &CreateObject<NiBSPNode>},
    {"NiBillboardNode", &CreateObject<NiBillboardNode>},
    {"NiCollisionSwitch", &CreateObject<NiNode>},
    {"NiDefaultAVObjectPalette", &CreateObject<NiDefaultAVObjectPalette>},
    {"NiDirectionalLight", &CreateObject<NiDirectionalLight>},
    {"NiExtraData", &CreateObject<NiExtraData>},
    {"NiLODNode", &CreateObject<NiLODNode>},
    {"NiLines", &CreateObject<NiLines>},
    {"NiLinesData", &CreateObject<NiLinesData>},
    {"NiNode", &CreateObject<NiNode>},
    {"NiPalette", &CreateObject<NiPalette>},
    {"NiParticles", &CreateObject<NiParticles>},
    {"NiParticlesData", &CreateObject<NiParticlesData>},
    {"NiPersistentSrcTextureRendererData", &CreateObject<NiPersistentSrcTextureRendererData>},
    {"NiPixelData", &CreateObject<NiPixelData>},
    {"NiPointLight", &CreateObject<NiPointLight>},
    {"NiRangeLODData", &CreateObject<NiRangeLODData>},
    {"NiScreenLODData", &CreateObject<NiScreenLODData>},
    {"NiScreenElements", &CreateObject<NiScreenElements>},
    {"NiScreenElementsData", &CreateObject<NiScreenElementsData>},
    {"NiScreenSpaceCamera", &CreateObject<NiScreenSpaceCamera>},
    {"NiScreenGeometry", &CreateObject<NiScreenGeometry>},
    {"NiScreenGeometryData", &CreateObject<NiScreenGeometryData>},
    {"NiScreenPolygon", &CreateObject<NiScreenPolygon>},
    {"NiSkinData", &CreateObject<NiSkinData>},
    {"NiSkinInstance", &CreateObject<NiSkinInstance>},
    {"NiSkinPartition", &CreateObject<NiSkinPartition>},
    {"NiSortAdjustNode", &CreateObject<NiSortAdjustNode>},
    {"NiSourceTexture", &CreateObject<NiSourceTexture>},
    {"NiSpotLight", &CreateObject<NiSpotLight>},
    {"NiSwitchNode", &CreateObject<NiSwitchNode>},
    {"NiTextureEffect", &CreateObject<NiTextureEffect>},
    {"NiTexturingProperty", &CreateObject<NiTexturingProperty>},
    {"NiTriShape", &CreateObject<NiTriShape>},
    {"NiTriShapeData", &CreateObject<NiTriShapeData>},
    {"NiTriShapeDynamicData", &CreateObject<NiTriShapeDynamicData>},
    // Extra data.
    {"NiBinaryExtraData", &CreateObject<NiBinaryExtraData>},
    {"NiBooleanExtraData", &CreateObject<NiBooleanExtraData>},
    {"NiColorExtraData", &CreateObject<NiColorExtraData>},
    {"NiFloatExtraData", &CreateObject<NiFloatExtraData>},
    {"NiFloatsExtraData", &CreateObject<NiFloatsExtraData>},
    {"NiIntegerExtraData", &CreateObject<NiIntegerExtraData>},
    {"NiIntegersExtraData", &CreateObject<NiIntegersExtraData>},
    {"NiStringExtraData", &CreateObject<NiStringExtraData>},
    {"NiStringsExtraData", &CreateObject<NiStringsExtraData>},
    {"NiSwitchStringExtraData", &CreateObject<NiSwitchStringExtraData>},
    {"NiVectorExtraData", &CreateObject<NiVectorExtraData>},
    {"NiVertWeightsExtraData", &CreateObject<NiVertWeightsExtraData>},
    // Render properties.
    {"NiAlphaProperty", &CreateObject<NiAlphaProperty>},
    {"NiDitherProperty", &CreateObject<NiDitherProperty>},
    {"NiFogProperty", &CreateObject<NiFogProperty>},
    {"NiMaterialProperty", &CreateObject<NiMaterialProperty>},
    {"NiRendererSpecificProperty", &CreateObject<NiRendererSpecificProperty>},
    {"NiShadeProperty", &CreateObject<NiShadeProperty>},
    {"NiSpecularProperty", &CreateObject<NiSpecularProperty>},
    {"NiStencilProperty", &CreateObject<NiStencilProperty>},
    {"NiVertexColorProperty", &CreateObject<NiVertexColorProperty>},
    {"NiWireframeProperty", &CreateObject<NiWireframeProperty>},
    {"NiZBufferProperty", &CreateObject<NiZBufferProperty>},
};
} // namespace

void NiCoreLibrary::StaticSetup()
{
    if (s_staticSetupCount++ == 0)
    {
        NiSetHooks();
    }
}

void NiCoreLibrary::Startup()
{
    if (s_started)
    {
        return;
    }
    s_started = true;
    ++s_startupRuns;
    NiGlobalStringTable::Create();
    NiPredefinedShaderConstantNames::Initialize();
    NiTextureEffect::InitializeTextureTypeNames();
    NiTexturingProperty::StaticStartup();
    NiShaderAttributeTables::InitAttributeTypeTables();
    NiShaderAttributeTables::InitAttributeFlagTables();
    NiShaderDeclaration::CreateSemanticNames();
    NiAlphaProperty::StaticStartup();
    NiDitherProperty::StaticStartup();
    NiFogProperty::StaticStartup();
    NiMaterialProperty::StaticStartup();
    NiRendererSpecificProperty::StaticStartup();
    NiShadeProperty::StaticStartup();
    NiSpecularProperty::StaticStartup();
    NiStencilProperty::StaticStartup();
    NiVertexColorProperty::StaticStartup();
    NiWireframeProperty::StaticStartup();
    NiZBufferProperty::StaticStartup();
    NiStream::CreateRegistry();
    for (const Loader& loader : kLoaders)
    {
        NiStream::RegisterLoader(loader.m_name, loader.m_create);
    }
    NiScreenGeometryData::CreateElementPool();
    NiRenderListProcessor::CreateDefaultProcessor();
    NiRenderView::CreateDefaultName();
    NiRenderClick::CreateDefaultNames();
    NiShadowManager::CreateSharedNames();
    NiSingleShaderMaterialLibrary::StaticStartup();
}

void NiCoreLibrary::Shutdown()
{
    if (!s_started)
    {
        return;
    }
    s_started = false;
    ++s_shutdownRuns;
    NiShadowManager::ReleaseSharedNames();
    NiRenderClick::ReleaseDefaultNames();
    NiRenderView::ReleaseDefaultName();
    NiRenderListProcessor::ReleaseDefaultProcessor();
    for (const Loader& loader : kLoaders)
    {
        NiStream::UnregisterLoader(loader.m_name);
    }
    NiPredefinedShaderConstantNames::Shutdown();
    NiScreenGeometryData::DestroyElementPool();
    NiStream::DestroyRegistry();
    NiSingleShaderMaterialLibrary::StaticShutdown();
    NiShaderTimeController::ReleaseRemovedLists();
    NiShaderDeclaration::ReleaseSemanticNames();
    NiMaterialLibrary::ClearLibraryList();
    NiMaterial::ClearRegistry();
    NiTextureEffect::ReleaseTextureTypeNames();
    NiTexturingProperty::StaticShutdown();
    NiPlaceholderImages::ReleasePlaceholderImages();
    NiImageConverterBase::SetImageConverter(nullptr);
    NiImageConverterBase::SetPlatformSubDirectory(nullptr);
    NiPropertyState::ReleaseDefaultProperties();
    NiTPointerAllocator::Shutdown();
    NiGlobalStringTable::Destroy();
}

bool NiCoreLibrary::IsStarted()
{
    return s_started;
}

unsigned int NiCoreLibrary::GetStartupRuns()
{
    return s_startupRuns;
}

unsigned int NiCoreLibrary::GetShutdownRuns()
{
    return s_shutdownRuns;
}
