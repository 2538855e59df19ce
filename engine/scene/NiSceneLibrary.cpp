// The scene library's class registrations and shared statics, the image-file readers it adds to
// new converters, and the shadow services it installs for the core.
#include "engine/scene/NiSceneLibrary.h"

#include "engine/core/NiFixedString.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiShadowServices.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTriStrips.h"
#include "engine/scene/NiBMPReader.h"
#include "engine/scene/NiBSPNode.h"
#include "engine/scene/NiBillboardNode.h"
#include "engine/scene/NiBinaryExtraData.h"
#include "engine/scene/NiBooleanExtraData.h"
#include "engine/scene/NiColorExtraData.h"
#include "engine/scene/NiDDSReader.h"
#include "engine/scene/NiDefaultAVObjectPalette.h"
#include "engine/scene/NiDitherProperty.h"
#include "engine/scene/NiFloatExtraData.h"
#include "engine/scene/NiFloatsExtraData.h"
#include "engine/scene/NiFogProperty.h"
#include "engine/scene/NiIntegerExtraData.h"
#include "engine/scene/NiIntegersExtraData.h"
#include "engine/scene/NiLODNode.h"
#include "engine/scene/NiParticles.h"
#include "engine/scene/NiParticlesData.h"
#include "engine/scene/NiPlaceholderImages.h"
#include "engine/scene/NiRangeLODData.h"
#include "engine/scene/NiRendererSpecificProperty.h"
#include "engine/scene/NiSGIReader.h"
#include "engine/scene/NiScreenGeometry.h"
#include "engine/scene/NiScreenGeometryData.h"
#include "engine/scene/NiScreenLODData.h"
#include "engine/scene/NiScreenPolygon.h"
#include "engine/scene/NiScreenSpaceCamera.h"
#include "engine/scene/NiScreenTexture.h"
#include "engine/scene/NiShadeProperty.h"
#include "engine/scene/NiShadowManager.h"
#include "engine/scene/NiShadowMap.h"
#include "engine/scene/NiShadowTechnique.h"
#include "engine/scene/NiSortAdjustNode.h"
#include "engine/scene/NiSourceCubeMap.h"
#include "engine/scene/NiSpecularProperty.h"
#include "engine/scene/NiStringExtraData.h"
#include "engine/scene/NiStringsExtraData.h"
#include "engine/scene/NiSwitchNode.h"
#include "engine/scene/NiSwitchStringExtraData.h"
#include "engine/scene/NiTGAReader.h"
#include "engine/scene/NiVectorExtraData.h"
#include "engine/scene/NiVertWeightsExtraData.h"
#include "engine/scene/NiWireframeProperty.h"

namespace
{
bool s_added = false;

template <class T> NiObject* CreateObject()
{
    return new T;
}

struct Loader
{
    const char* m_name;
    NiStream::CreateFunction m_create;
};

// The scene classes, in registration order.
constexpr Loader kLoaders[] = {
    {"NiAutoNormalParticles", &CreateObject<NiParticles>},
    {"NiAutoNormalParticlesData", &CreateObject<NiParticlesData>},
    {"NiBSPNode", &CreateObject<NiBSPNode>},
    {"NiBillboardNode", &CreateObject<NiBillboardNode>},
    {"NiDefaultAVObjectPalette", &CreateObject<NiDefaultAVObjectPalette>},
    {"NiLODNode", &CreateObject<NiLODNode>},
    {"NiParticles", &CreateObject<NiParticles>},
    {"NiParticlesData", &CreateObject<NiParticlesData>},
    {"NiRangeLODData", &CreateObject<NiRangeLODData>},
    {"NiScreenLODData", &CreateObject<NiScreenLODData>},
    {"NiScreenSpaceCamera", &CreateObject<NiScreenSpaceCamera>},
    {"NiScreenGeometry", &CreateObject<NiScreenGeometry>},
    {"NiScreenGeometryData", &CreateObject<NiScreenGeometryData>},
    {"NiScreenPolygon", &CreateObject<NiScreenPolygon>},
    {"NiSortAdjustNode", &CreateObject<NiSortAdjustNode>},
    {"NiSwitchNode", &CreateObject<NiSwitchNode>},
    {"NiScreenTexture", &CreateObject<NiScreenTexture>},
    {"NiSourceCubeMap", &CreateObject<NiSourceCubeMap>},
    {"NiTriStrips", &CreateObject<NiTriStrips>},
    {"NiTriStripsData", &CreateObject<NiTriStripsData>},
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
    {"NiDitherProperty", &CreateObject<NiDitherProperty>},
    {"NiFogProperty", &CreateObject<NiFogProperty>},
    {"NiRendererSpecificProperty", &CreateObject<NiRendererSpecificProperty>},
    {"NiShadeProperty", &CreateObject<NiShadeProperty>},
    {"NiSpecularProperty", &CreateObject<NiSpecularProperty>},
    {"NiWireframeProperty", &CreateObject<NiWireframeProperty>},
};

// Tried after the scene-file reader that every converter has, in this order of adding (the last
// added is tried first).
void AddStandardReaders(NiImageConverter& converter)
{
    converter.AddReader(new NiBMPReader);
    converter.AddReader(new NiDDSReader);
    converter.AddReader(new NiSGIReader);
    converter.AddReader(new NiTGAReader);
}

// The shadow manager's own calls, which answer as without a manager when none exists.
class SceneShadowServices final : public NiShadowServices
{
public:
    bool HasShadowManager() const override { return NiShadowManager::GetShadowManager() != nullptr; }
    bool AddShadowGenerator(NiShadowGenerator* generator) override
    {
        return NiShadowManager::AddShadowGenerator(generator);
    }
    void RemoveShadowGenerator(NiShadowGenerator* generator) override
    {
        NiShadowManager::RemoveShadowGenerator(generator);
    }
    bool ActivateShadowGenerator(NiShadowGenerator* generator) override
    {
        return NiShadowManager::ActivateShadowGenerator(generator);
    }
    bool DeactivateShadowGenerator(NiShadowGenerator* generator) override
    {
        return NiShadowManager::DeactivateShadowGenerator(generator);
    }
    void RemoveFromFreePool(NiShadowMap* map, NiTListIterator poolEntry) override
    {
        NiShadowManager::RemoveFromFreePool(map, poolEntry);
    }
    void ReturnToFreePool(NiShadowMap* map) override { NiShadowManager::ReturnToFreePool(map); }
    NiShadowTechnique* FindActiveShadowTechnique(const NiFixedString& name) override
    {
        NiShadowTechnique* first = nullptr;
        for (uint16_t slot = 0; slot < NiShadowManager::MAX_ACTIVE_SHADOWTECHNIQUE_SLOTS; ++slot)
        {
            NiShadowTechnique* technique = NiShadowManager::GetActiveShadowTechnique(slot);
            if (technique == nullptr)
            {
                continue;
            }
            if (first == nullptr)
            {
                first = technique;
            }
            if (technique->GetName() == name)
            {
                return technique;
            }
        }
        return first;
    }
    void MarkRenderNeeded(NiShadowMap* map) override { map->MarkRenderNeeded(); }
    bool IsRenderNeeded(const NiShadowMap* map) const override { return map->IsRenderNeeded(); }
    void SetClickGenerator(NiShadowMap* map, NiShadowGenerator* generator) override
    {
        map->SetClickGenerator(generator);
    }
    const NiFixedString& GetTechniqueName(const NiShadowTechnique* technique) const override
    {
        return technique->GetName();
    }
    float GetDefaultDepthBias(const NiShadowTechnique* technique, uint32_t lightIndex,
                              bool renderBackfaces) const override
    {
        return technique->GetDefaultDepthBias(lightIndex, renderBackfaces);
    }
};

SceneShadowServices s_shadowServices;
} // namespace

void NiSceneLibrary::StaticSetup()
{
    InstallServices();
    if (!s_added)
    {
        s_added = NiAddLibrary(&NiSceneLibrary::Startup, &NiSceneLibrary::Shutdown);
    }
}

void NiSceneLibrary::InstallServices()
{
    NiImageConverter::SetStandardReaders(&AddStandardReaders);
    ServiceSlot<NiShadowServices>::Install(&s_shadowServices);
}

void NiSceneLibrary::Startup()
{
    NiDitherProperty::StaticStartup();
    NiFogProperty::StaticStartup();
    NiRendererSpecificProperty::StaticStartup();
    NiShadeProperty::StaticStartup();
    NiSpecularProperty::StaticStartup();
    NiWireframeProperty::StaticStartup();
    for (const Loader& loader : kLoaders)
    {
        NiStream::RegisterLoader(loader.m_name, loader.m_create);
    }
    NiScreenGeometryData::CreateElementPool();
    NiShadowManager::CreateSharedNames();
}

void NiSceneLibrary::Shutdown()
{
    NiShadowManager::ReleaseSharedNames();
    for (const Loader& loader : kLoaders)
    {
        NiStream::UnregisterLoader(loader.m_name);
    }
    NiScreenGeometryData::DestroyElementPool();
    NiPlaceholderImages::ReleasePlaceholderImages();
}
