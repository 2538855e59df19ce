// The core library's static set-up, start-up and shutdown.
#include "engine/core/NiCoreLibrary.h"

#include "engine/core/NiAdditionalGeometryData.h"
#include "engine/core/NiAmbientLight.h"
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiExtraData.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiGlobalStringTable.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiSpotLight.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiTPointerAllocator.h"
#include "engine/core/NiTextureEffect.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeDynamicData.h"
#include "engine/scene/NiPalette.h"
#include "engine/scene/NiPersistentSrcTextureRendererData.h"
#include "engine/scene/NiPlaceholderImages.h"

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
    {"NiAmbientLight", &CreateObject<NiAmbientLight>},
    {"NiCollisionSwitch", &CreateObject<NiNode>},
    {"NiDirectionalLight", &CreateObject<NiDirectionalLight>},
    {"NiExtraData", &CreateObject<NiExtraData>},
    {"NiNode", &CreateObject<NiNode>},
    {"NiPalette", &CreateObject<NiPalette>},
    {"NiPersistentSrcTextureRendererData", &CreateObject<NiPersistentSrcTextureRendererData>},
    {"NiPixelData", &CreateObject<NiPixelData>},
    {"NiPointLight", &CreateObject<NiPointLight>},
    {"NiSourceTexture", &CreateObject<NiSourceTexture>},
    {"NiSpotLight", &CreateObject<NiSpotLight>},
    {"NiTextureEffect", &CreateObject<NiTextureEffect>},
    {"NiTexturingProperty", &CreateObject<NiTexturingProperty>},
    {"NiTriShape", &CreateObject<NiTriShape>},
    {"NiTriShapeData", &CreateObject<NiTriShapeData>},
    {"NiTriShapeDynamicData", &CreateObject<NiTriShapeDynamicData>},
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
    NiTextureEffect::InitializeTextureTypeNames();
    NiTexturingProperty::StaticStartup();
    NiStream::CreateRegistry();
    for (const Loader& loader : kLoaders)
    {
        NiStream::RegisterLoader(loader.m_name, loader.m_create);
    }
}

void NiCoreLibrary::Shutdown()
{
    if (!s_started)
    {
        return;
    }
    s_started = false;
    ++s_shutdownRuns;
    for (const Loader& loader : kLoaders)
    {
        NiStream::UnregisterLoader(loader.m_name);
    }
    NiStream::DestroyRegistry();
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
