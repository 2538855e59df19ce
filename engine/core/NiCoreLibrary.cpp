// The core library's static set-up, start-up and shutdown.
#include "engine/core/NiCoreLibrary.h"

#include "engine/core/NiAdditionalGeometryData.h"
#include "engine/core/NiAlphaAccumulator.h"
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiAmbientLight.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiExtraData.h"
#include "engine/core/NiGlobalStringTable.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiLines.h"
#include "engine/core/NiMaterial.h"
#include "engine/core/NiMaterialLibrary.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPalette.h"
#include "engine/core/NiPersistentSrcTextureRendererData.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiRenderClick.h"
#include "engine/core/NiRenderListProcessor.h"
#include "engine/core/NiRenderView.h"
#include "engine/core/NiScreenElements.h"
#include "engine/core/NiShaderAttributeTables.h"
#include "engine/core/NiShaderConstantNames.h"
#include "engine/core/NiShaderDeclaration.h"
#include "engine/core/NiShaderTimeController.h"
#include "engine/core/NiSingleShaderMaterialLibrary.h"
#include "engine/core/NiSkinData.h"
#include "engine/core/NiSkinInstance.h"
#include "engine/core/NiSkinPartition.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiSpotLight.h"
#include "engine/core/NiStencilProperty.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTPointerAllocator.h"
#include "engine/core/NiTextureEffect.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeDynamicData.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/core/NiZBufferProperty.h"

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

// The core's streamable classes, in registration order; the scene library and the other engine
// libraries register theirs. A file naming a class nobody registered fails or skips that object.
constexpr Loader kLoaders[] = {
    {"NiAdditionalGeometryData", &CreateObject<NiAdditionalGeometryData>},
    {"NiAlphaAccumulator", &CreateObject<NiAlphaAccumulator>},
    {"NiAmbientLight", &CreateObject<NiAmbientLight>},
    {"NiCamera", &CreateObject<NiCamera>},
    {"NiClusterAccumulator", &CreateObject<NiAlphaAccumulator>},
    {"NiCollisionSwitch", &CreateObject<NiNode>},
    {"NiDirectionalLight", &CreateObject<NiDirectionalLight>},
    {"NiExtraData", &CreateObject<NiExtraData>},
    {"NiLines", &CreateObject<NiLines>},
    {"NiLinesData", &CreateObject<NiLinesData>},
    {"NiNode", &CreateObject<NiNode>},
    {"NiPalette", &CreateObject<NiPalette>},
    {"NiPersistentSrcTextureRendererData", &CreateObject<NiPersistentSrcTextureRendererData>},
    {"NiPixelData", &CreateObject<NiPixelData>},
    {"NiPointLight", &CreateObject<NiPointLight>},
    {"NiScreenElements", &CreateObject<NiScreenElements>},
    {"NiScreenElementsData", &CreateObject<NiScreenElementsData>},
    {"NiSkinData", &CreateObject<NiSkinData>},
    {"NiSkinInstance", &CreateObject<NiSkinInstance>},
    {"NiSkinPartition", &CreateObject<NiSkinPartition>},
    {"NiSourceTexture", &CreateObject<NiSourceTexture>},
    {"NiSpotLight", &CreateObject<NiSpotLight>},
    {"NiTextureEffect", &CreateObject<NiTextureEffect>},
    {"NiTexturingProperty", &CreateObject<NiTexturingProperty>},
    {"NiTriShape", &CreateObject<NiTriShape>},
    {"NiTriShapeData", &CreateObject<NiTriShapeData>},
    {"NiTriShapeDynamicData", &CreateObject<NiTriShapeDynamicData>},
    // Render properties.
    {"NiAlphaProperty", &CreateObject<NiAlphaProperty>},
    {"NiMaterialProperty", &CreateObject<NiMaterialProperty>},
    {"NiStencilProperty", &CreateObject<NiStencilProperty>},
    {"NiVertexColorProperty", &CreateObject<NiVertexColorProperty>},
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
    NiShaderConstantNames::Initialize();
    NiTextureEffect::InitializeTextureTypeNames();
    NiTexturingProperty::StaticStartup();
    NiShaderAttributeTables::InitAttributeTypeTables();
    NiShaderAttributeTables::InitAttributeFlagTables();
    NiShaderDeclaration::CreateSemanticNames();
    NiAlphaProperty::StaticStartup();
    NiMaterialProperty::StaticStartup();
    NiStencilProperty::StaticStartup();
    NiVertexColorProperty::StaticStartup();
    NiZBufferProperty::StaticStartup();
    NiStream::CreateRegistry();
    for (const Loader& loader : kLoaders)
    {
        NiStream::RegisterLoader(loader.m_name, loader.m_create);
    }
    NiRenderListProcessor::CreateDefaultProcessor();
    NiRenderView::CreateDefaultName();
    NiRenderClick::CreateDefaultNames();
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
    NiRenderClick::ReleaseDefaultNames();
    NiRenderView::ReleaseDefaultName();
    NiRenderListProcessor::ReleaseDefaultProcessor();
    for (const Loader& loader : kLoaders)
    {
        NiStream::UnregisterLoader(loader.m_name);
    }
    NiShaderConstantNames::Shutdown();
    NiStream::DestroyRegistry();
    NiSingleShaderMaterialLibrary::StaticShutdown();
    NiShaderTimeController::ReleaseRemovedLists();
    NiShaderDeclaration::ReleaseSemanticNames();
    NiMaterialLibrary::ClearLibraryList();
    NiMaterial::ClearRegistry();
    NiTextureEffect::ReleaseTextureTypeNames();
    NiTexturingProperty::StaticShutdown();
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
