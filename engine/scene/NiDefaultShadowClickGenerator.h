// The engine's shadow click generator: it keeps the lights nearest the main camera active, gives
// each active generator one shadow map from the manager's pool, fills each shadow click's scene
// list with the casters, shapes the shadow camera for the light type (an orthographic box for
// directional lights, a cone-sized frustum for spot lights, six 90-degree faces for point
// lights), and draws the casters with the shadow-write material of the light type.
#pragma once

#include "engine/core/NiTPointerList.h"
#include "engine/scene/NiShadowClickGenerator.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class Ni3DRenderView;
class NiDirectionalLight;
class NiDynamicEffect;
class NiGeometry;
class NiPointLight;
class NiShadowCubeMap;
class NiShadowMap;
class NiSpotLight;

class NiDefaultShadowClickGenerator : public NiShadowClickGenerator
{
public:
    static const NiRTTI ms_RTTI;

    NiDefaultShadowClickGenerator();
    ~NiDefaultShadowClickGenerator() override;

    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }
    bool GenerateRenderClicks(const GeneratorList& activeGenerators) override;
    bool ReorganizeActiveShadowGenerators(const GeneratorList& activeGenerators,
                                          const GeneratorList& allGenerators) override;
    bool PrepareSpotLightShadowGenerator(NiShadowGenerator* generator) override;
    bool PreparePointLightShadowGenerator(NiShadowGenerator* generator) override;
    bool PrepareDirectionalLightShadowGenerator(NiShadowGenerator* generator) override;

    // Place the light type's shadow cameras (with regenerate views) and append its clicks (with
    // render); false when the generator gets no map.
    virtual bool UpdateSpotShadowMap(NiShadowGenerator* generator, NiSpotLight* light, bool regenerateViews,
                                     bool render);
    virtual bool UpdatePointShadowMap(NiShadowGenerator* generator, NiPointLight* light, bool regenerateViews,
                                      bool render);
    virtual bool UpdateDirectionalShadowMap(NiShadowGenerator* generator, NiDirectionalLight* light,
                                            bool regenerateViews, bool render);
    // The generator's map, else one from the pool (made when none is free); null when there is
    // no room for one.
    virtual NiShadowMap* ObtainShadowMap(NiShadowGenerator* generator, uint32_t face, uint32_t mapIndex);
    virtual NiShadowCubeMap* ObtainShadowCubeMap(NiShadowGenerator* generator, uint32_t face,
                                                 uint32_t mapIndex);

    // The name it is registered under.
    static const char* const kName;

private:
    // Empties the view's scene list and fills it with the generator's casters.
    void CollectCasters(NiShadowGenerator* generator, Ni3DRenderView* view);

    std::vector<float> m_kDistances;
    std::vector<NiShadowGenerator*> m_kGenerators;
    NiTPointerList<NiGeometry*> m_kCasterList;
    // Last direction checksum seen per directional light.
    std::unordered_map<const NiDynamicEffect*, float> m_kDirectionChecksums;
};

NiSmartPointer(NiDefaultShadowClickGenerator);
