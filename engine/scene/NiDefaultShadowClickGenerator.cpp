// The default shadow click generator: which generators are active (nearest lights first), maps
// from the manager's pool, and the shadow cameras of spot, point and directional lights.
#include "engine/scene/NiDefaultShadowClickGenerator.h"

#include "engine/core/Ni3DRenderView.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiGeometry.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiSpotLight.h"
#include "engine/core/math/NiBound.h"
#include "engine/scene/NiMaterialSwapProcessor.h"
#include "engine/scene/NiShadowCubeMap.h"
#include "engine/scene/NiShadowManager.h"
#include "engine/scene/NiShadowMap.h"
#include "engine/scene/NiShadowRenderClick.h"
#include "engine/scene/NiShadowTechnique.h"

#include <cmath>

const NiRTTI NiDefaultShadowClickGenerator::ms_RTTI("NiDefaultShadowClickGenerator",
                                                    &NiShadowClickGenerator::ms_RTTI);

const char* const NiDefaultShadowClickGenerator::kName = "NiDefaultShadowClickGenerator";

namespace
{
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kChecksumTolerance = 0.000001f;
constexpr uint16_t kAnyAutoFrameMask =
    NiShadowGenerator::AUTO_CALC_NEARCLIPPING | NiShadowGenerator::AUTO_CALC_FARCLIPPING |
    NiShadowGenerator::AUTO_CALC_DIR_FRUSTUM_WIDTH | NiShadowGenerator::AUTO_CALC_DIR_FRUSTUM_POSITION;

struct CubeFace
{
    NiPoint3 axis;
    NiPoint3 up;
};
// The faces' view axes and up vectors, in the cube map's face order.
const CubeFace kCubeFaces[NiShadowCubeMap::kFaceCount] = {
    {NiPoint3(1, 0, 0), NiPoint3(0, 1, 0)},  {NiPoint3(-1, 0, 0), NiPoint3(0, 1, 0)},
    {NiPoint3(0, 1, 0), NiPoint3(0, 0, 1)},  {NiPoint3(0, -1, 0), NiPoint3(0, 0, -1)},
    {NiPoint3(0, 0, -1), NiPoint3(0, 1, 0)}, {NiPoint3(0, 0, 1), NiPoint3(0, 1, 0)},
};

bool IsPointCode(uint8_t code)
{
    return code == NiDynamicEffect::POINT_LIGHT || code == NiDynamicEffect::SHADOWPOINT_LIGHT;
}
bool IsDirectionalCode(uint8_t code)
{
    return code == NiDynamicEffect::DIR_LIGHT || code == NiDynamicEffect::SHADOWDIR_LIGHT;
}
bool IsSpotCode(uint8_t code)
{
    return code == NiDynamicEffect::SPOT_LIGHT || code == NiDynamicEffect::SHADOWSPOT_LIGHT;
}

// The first view of a shadow click, which is the 3-D view of its shadow camera.
Ni3DRenderView* GetShadowView(NiViewRenderClick* click)
{
    if (click == nullptr || click->GetRenderViews().IsEmpty())
    {
        return nullptr;
    }
    NiRenderView* view = click->GetRenderViews().GetHead();
    return NiRTTICast<Ni3DRenderView>(view);
}

NiTexture::FormatPrefs GetMapFormat(const NiShadowGenerator* generator)
{
    const NiShadowTechnique* technique = generator->GetShadowTechnique();
    return technique != nullptr ? technique->GetTextureFormatPrefs() : NiTexture::FormatPrefs();
}

// Places the camera at the light, turned and scaled as the light is.
void PlaceAtLight(NiCamera* camera, const NiDynamicEffect* light)
{
    camera->SetRotate(light->GetWorldRotate());
    camera->SetScale(std::fabs(light->GetWorldScale()));
    camera->Update(0.0f);
}

// One sphere around the world bounds of every scene of the view.
bool MergeSceneBounds(const Ni3DRenderView* view, NiBound& merged)
{
    bool any = false;
    const NiTPointerList<NiAVObjectPtr>& scenes = view->GetScenes();
    for (NiTListIterator pos = scenes.GetHeadPos(); pos != nullptr; pos = scenes.GetNextPos(pos))
    {
        const NiAVObject* scene = scenes.Get(pos);
        if (scene == nullptr)
        {
            continue;
        }
        if (!any)
        {
            merged = scene->GetWorldBound();
            any = true;
        }
        else
        {
            merged.Merge(scene->GetWorldBound());
        }
    }
    return any;
}

// The directional light's shadow box around a bound: near, far and width (stored when computed
// automatically) and the camera position.
void ComputeDirectionalFrame(NiShadowGenerator* generator, const NiDirectionalLight* light,
                             const NiBound& bound, float& nearDistance, float& farDistance, float& width,
                             NiPoint3& position)
{
    const float radius = bound.GetRadius();
    if (generator->GetAutoCalcNearClippingDist())
    {
        nearDistance = radius * 0.5f;
        generator->SetNearClippingDist(nearDistance);
    }
    if (generator->GetAutoCalcFarClippingDist())
    {
        farDistance = radius * 48.0f;
        generator->SetFarClippingDist(farDistance);
    }
    if (generator->GetAutoCalcDirLightFrustumWidth())
    {
        width = radius;
        generator->SetDirLightFrustumWidth(width);
    }
    if (generator->GetAutoCalcDirLightFrustumPosition())
    {
        position = bound.GetCenter() - light->GetWorldDirection() * (2.0f * radius);
    }
    else
    {
        position = light->GetWorldTranslate();
    }
}

void AppendMapClicks(NiShadowGenerator* generator, NiShadowMap* map, NiShadowClickGenerator* clickGenerator)
{
    if (NiShadowTechnique* technique = generator->GetShadowTechnique())
    {
        technique->PrepareShadowMap(map);
        technique->AppendPostProcessRenderClicks(map, clickGenerator);
    }
}
} // namespace

NiDefaultShadowClickGenerator::NiDefaultShadowClickGenerator() : NiShadowClickGenerator(NiFixedString(kName))
{
}

NiDefaultShadowClickGenerator::~NiDefaultShadowClickGenerator()
{
    m_kCasterList.RemoveAll();
}

bool NiDefaultShadowClickGenerator::PrepareSpotLightShadowGenerator(NiShadowGenerator* generator)
{
    if (generator == nullptr)
    {
        return false;
    }
    generator->SetDefaultCallbacks();
    return true;
}

bool NiDefaultShadowClickGenerator::PreparePointLightShadowGenerator(NiShadowGenerator* generator)
{
    return PrepareSpotLightShadowGenerator(generator);
}

bool NiDefaultShadowClickGenerator::PrepareDirectionalLightShadowGenerator(NiShadowGenerator* generator)
{
    return PrepareSpotLightShadowGenerator(generator);
}

bool NiDefaultShadowClickGenerator::ReorganizeActiveShadowGenerators(const GeneratorList& activeGenerators,
                                                                     const GeneratorList& allGenerators)
{
    const uint32_t total = allGenerators.GetSize();
    if (activeGenerators.GetSize() == total)
    {
        return true;
    }
    const uint32_t maximum = NiShadowManager::GetMaxActiveShadowGenerators();
    if (maximum >= total)
    {
        for (NiTListIterator pos = allGenerators.GetHeadPos(); pos != nullptr;
             pos = allGenerators.GetNextPos(pos))
        {
            if (NiShadowGenerator* generator = allGenerators.Get(pos))
            {
                generator->SetActive(true, false);
            }
        }
        return true;
    }
    NiCamera* camera = NiShadowManager::GetCamera();
    if (camera == nullptr)
    {
        return true;
    }

    m_kDistances.clear();
    m_kGenerators.clear();
    const NiPoint3& eye = camera->GetWorldTranslate();
    for (NiTListIterator pos = allGenerators.GetHeadPos(); pos != nullptr;
         pos = allGenerators.GetNextPos(pos))
    {
        NiShadowGenerator* generator = allGenerators.Get(pos);
        const NiDynamicEffect* light = generator != nullptr ? generator->GetAssignedDynamicEffect() : nullptr;
        float distance = 0.0f;
        if (light != nullptr && !IsDirectionalCode(light->GetEffectType()))
        {
            distance = (light->GetWorldTranslate() - eye).SqrLength();
        }
        m_kDistances.push_back(distance);
        m_kGenerators.push_back(generator);
    }
    // A bubble sort swapping only strictly greater neighbours keeps list order among equals.
    const size_t count = m_kGenerators.size();
    for (size_t pass = 0; pass + 1 < count; ++pass)
    {
        bool swapped = false;
        for (size_t i = 0; i + 1 < count - pass; ++i)
        {
            if (m_kDistances[i] > m_kDistances[i + 1])
            {
                std::swap(m_kDistances[i], m_kDistances[i + 1]);
                std::swap(m_kGenerators[i], m_kGenerators[i + 1]);
                swapped = true;
            }
        }
        if (!swapped)
        {
            break;
        }
    }
    for (size_t i = maximum; i < count; ++i)
    {
        NiShadowGenerator* generator = m_kGenerators[i];
        if (generator == nullptr)
        {
            continue;
        }
        if (generator->GetActive())
        {
            NiShadowManager::SwitchOffShadowGenerator(generator, true);
        }
        else
        {
            // Already off: only the light code is brought in line.
            generator->SetActive(false, false);
        }
    }
    for (size_t i = 0; i < maximum && i < count; ++i)
    {
        if (m_kGenerators[i] != nullptr)
        {
            m_kGenerators[i]->SetActive(true, true);
        }
    }
    return true;
}

bool NiDefaultShadowClickGenerator::GenerateRenderClicks(const GeneratorList& activeGenerators)
{
    ResetScreenFillingClicks();
    const GeneratorList* managerActive = NiShadowManager::GetActiveShadowGenerators();
    const GeneratorList* managerAll = NiShadowManager::GetShadowGenerators();
    if (managerActive == nullptr || managerAll == nullptr)
    {
        return false;
    }
    ReorganizeActiveShadowGenerators(*managerActive, *managerAll);

    // A failed update switches its generator off, which takes it out of the active list: the next
    // position is taken first.
    NiTListIterator next = nullptr;
    for (NiTListIterator pos = activeGenerators.GetHeadPos(); pos != nullptr; pos = next)
    {
        next = activeGenerators.GetNextPos(pos);
        NiShadowGenerator* generator = activeGenerators.Get(pos);
        NiDynamicEffect* light = generator != nullptr ? generator->GetAssignedDynamicEffect() : nullptr;
        if (light == nullptr || !generator->GetActive() || !light->GetSwitch())
        {
            continue;
        }
        const bool regenerateViews = generator->GetRenderViewsDirty();
        const bool render = !generator->GetStatic() || generator->AreShadowMapsDirty();
        if (!regenerateViews && !render)
        {
            continue;
        }
        const uint8_t code = light->GetEffectType();
        bool updated = false;
        if (IsPointCode(code))
        {
            auto* point = NiDynamicCast(NiPointLight, light);
            updated = point != nullptr && UpdatePointShadowMap(generator, point, regenerateViews, render);
        }
        else if (IsDirectionalCode(code))
        {
            auto* directional = NiDynamicCast(NiDirectionalLight, light);
            updated = directional != nullptr &&
                      UpdateDirectionalShadowMap(generator, directional, regenerateViews, render);
        }
        else if (IsSpotCode(code))
        {
            auto* spot = NiDynamicCast(NiSpotLight, light);
            updated = spot != nullptr && UpdateSpotShadowMap(generator, spot, regenerateViews, render);
        }
        if (!updated)
        {
            generator->SetActive(false, true);
        }
    }
    return true;
}

NiShadowMap* NiDefaultShadowClickGenerator::ObtainShadowMap(NiShadowGenerator* generator, uint32_t face,
                                                            uint32_t mapIndex)
{
    if (generator == nullptr)
    {
        return nullptr;
    }
    if (NiShadowMap* existing = generator->GetShadowMap(face, mapIndex))
    {
        return existing;
    }
    const uint32_t size = generator->GetSizeHint();
    const NiTexture::FormatPrefs prefs = GetMapFormat(generator);
    const bool strict = generator->GetStrictlyObserveSizeHint();
    NiTListIterator poolEntry = nullptr;
    NiShadowMap* map = NiShadowManager::FindShadowMap(size, size, prefs, true, &poolEntry);
    if (map == nullptr)
    {
        if (NiShadowManager::CreateShadowMap(size, size, prefs) == nullptr && strict)
        {
            return nullptr;
        }
        map = NiShadowManager::FindShadowMap(size, size, prefs, strict, &poolEntry);
        if (map == nullptr)
        {
            return nullptr;
        }
    }
    if (!generator->AssignShadowMap(map, face, poolEntry, mapIndex))
    {
        return nullptr;
    }
    return map;
}

NiShadowCubeMap* NiDefaultShadowClickGenerator::ObtainShadowCubeMap(NiShadowGenerator* generator,
                                                                    uint32_t face, uint32_t mapIndex)
{
    if (generator == nullptr)
    {
        return nullptr;
    }
    NiShadowMap* existing = generator->GetShadowMap(face, mapIndex);
    if (existing != nullptr && existing->GetMapType() == NiShadowMap::TYPE_SHADOWMAP_CUBE)
    {
        return static_cast<NiShadowCubeMap*>(existing);
    }
    const uint32_t edge = generator->GetSizeHint();
    const NiTexture::FormatPrefs prefs = GetMapFormat(generator);
    const bool strict = generator->GetStrictlyObserveSizeHint();
    NiTListIterator poolEntry = nullptr;
    NiShadowCubeMap* map = NiShadowManager::FindShadowCubeMap(edge, prefs, true, &poolEntry);
    if (map == nullptr)
    {
        if (NiShadowManager::CreateShadowCubeMap(edge, prefs) == nullptr && strict)
        {
            return nullptr;
        }
        map = NiShadowManager::FindShadowCubeMap(edge, prefs, strict, &poolEntry);
        if (map == nullptr)
        {
            return nullptr;
        }
    }
    if (!generator->AssignShadowMap(map, face, poolEntry, mapIndex))
    {
        return nullptr;
    }
    return map;
}

void NiDefaultShadowClickGenerator::CollectCasters(NiShadowGenerator* generator, Ni3DRenderView* view)
{
    view->RemoveAllScenes();
    generator->GetCasterGeometryList(m_kCasterList);
    for (NiTListIterator pos = m_kCasterList.GetHeadPos(); pos != nullptr;
         pos = m_kCasterList.GetNextPos(pos))
    {
        view->AppendScene(m_kCasterList.Get(pos));
    }
    m_kCasterList.RemoveAll();
}

bool NiDefaultShadowClickGenerator::UpdateSpotShadowMap(NiShadowGenerator* generator, NiSpotLight* light,
                                                        bool regenerateViews, bool render)
{
    NiShadowMap* map = ObtainShadowMap(generator, 0, 0);
    NiShadowRenderClick* click = map != nullptr ? map->GetRenderClick() : nullptr;
    Ni3DRenderView* view = GetShadowView(click);
    NiCamera* camera = view != nullptr ? view->GetCamera() : nullptr;
    if (camera == nullptr)
    {
        return false;
    }
    if (regenerateViews)
    {
        CollectCasters(generator, view);
        float nearDistance = generator->GetNearClippingDist();
        float farDistance = generator->GetFarClippingDist();
        const bool autoNear = generator->GetAutoCalcNearClippingDist();
        const bool autoFar = generator->GetAutoCalcFarClippingDist();
        const NiTPointerList<NiAVObjectPtr>& casters = view->GetScenes();
        if ((autoNear || autoFar) && !casters.IsEmpty())
        {
            float smallest = 0.0f;
            float largest = 0.0f;
            bool first = true;
            for (NiTListIterator pos = casters.GetHeadPos(); pos != nullptr; pos = casters.GetNextPos(pos))
            {
                const NiBound& bound = casters.Get(pos)->GetWorldBound();
                const float distance = (bound.GetCenter() - light->GetWorldTranslate()).Length();
                const float closest = distance - bound.GetRadius();
                const float farthest = distance + bound.GetRadius();
                smallest = first || closest < smallest ? closest : smallest;
                largest = first || farthest > largest ? farthest : largest;
                first = false;
            }
            if (smallest < 1.0f)
            {
                smallest = 1.0f;
            }
            if (autoNear)
            {
                nearDistance = smallest * 0.85f;
                generator->SetNearClippingDist(nearDistance);
            }
            if (autoFar)
            {
                farDistance = largest * 1.1f;
                generator->SetFarClippingDist(farDistance);
            }
        }
        const float extent = std::tan(light->GetOuterSpotAngle() * kDegreesToRadians);
        camera->SetViewFrustum(
            NiFrustum(-extent, extent, extent, -extent, nearDistance, farDistance, false, 0.0f, 1.0f));
    }
    camera->SetTranslate(light->GetWorldTranslate());
    PlaceAtLight(camera, light);
    click->SetProcessor(NiShadowManager::GetMaterialSwapProcessor(NiShadowGenerator::LIGHT_SPOT));
    click->SetProcessorData(nullptr);
    if (render)
    {
        NiShadowManager::AppendRenderClick(click);
        AppendMapClicks(generator, map, this);
    }
    generator->SetRenderViewsDirty(false);
    return true;
}

bool NiDefaultShadowClickGenerator::UpdatePointShadowMap(NiShadowGenerator* generator, NiPointLight* light,
                                                         bool regenerateViews, bool render)
{
    NiShadowCubeMap* map = ObtainShadowCubeMap(generator, 0, 0);
    if (map == nullptr)
    {
        return false;
    }
    float nearDistance = generator->GetNearClippingDist();
    float farDistance = generator->GetFarClippingDist();
    const bool autoNear = generator->GetAutoCalcNearClippingDist();
    const bool autoFar = generator->GetAutoCalcFarClippingDist();
    const NiPoint3& origin = light->GetWorldTranslate();
    NiCamera* cameras[NiShadowCubeMap::kFaceCount] = {};
    for (uint32_t face = 0; face < NiShadowCubeMap::kFaceCount; ++face)
    {
        NiShadowRenderClick* click = map->GetFaceRenderClick(face);
        Ni3DRenderView* view = GetShadowView(click);
        NiCamera* camera = view != nullptr ? view->GetCamera() : nullptr;
        if (camera == nullptr)
        {
            return false;
        }
        cameras[face] = camera;
        if (regenerateViews)
        {
            click->SetBackgroundColor(NiColorA(0.0f, 0.0f, 0.0f, 0.0f));
            CollectCasters(generator, view);
            const NiTPointerList<NiAVObjectPtr>& casters = view->GetScenes();
            if ((autoNear || autoFar) && !casters.IsEmpty())
            {
                float reach = 0.0f;
                for (NiTListIterator pos = casters.GetHeadPos(); pos != nullptr;
                     pos = casters.GetNextPos(pos))
                {
                    const NiBound& bound = casters.Get(pos)->GetWorldBound();
                    const float farthest = (bound.GetCenter() - origin).Length() + bound.GetRadius();
                    reach = farthest > reach ? farthest : reach;
                }
                reach *= 1.1f;
                if (face == 0)
                {
                    nearDistance = autoNear ? 1.0f : nearDistance;
                    farDistance = autoFar ? reach : farDistance;
                }
                else if (autoFar && reach > farDistance)
                {
                    farDistance = reach;
                }
            }
        }
        camera->SetTranslate(origin);
        camera->SetScale(std::fabs(light->GetWorldScale()));
        camera->Update(0.0f);
        camera->LookAtWorldPoint(origin + kCubeFaces[face].axis, kCubeFaces[face].up);
        camera->Update(0.0f);
        click->SetProcessor(NiShadowManager::GetMaterialSwapProcessor(NiShadowGenerator::LIGHT_POINT));
        click->SetProcessorData(nullptr);
        if (render)
        {
            NiShadowManager::AppendRenderClick(click);
        }
    }
    if (regenerateViews)
    {
        if (autoNear)
        {
            generator->SetNearClippingDist(nearDistance);
        }
        if (autoFar)
        {
            generator->SetFarClippingDist(farDistance);
        }
        for (NiCamera* camera : cameras)
        {
            camera->SetViewFrustum(
                NiFrustum(-1.0f, 1.0f, 1.0f, -1.0f, nearDistance, farDistance, false, 0.0f, 1.0f));
        }
    }
    if (render)
    {
        AppendMapClicks(generator, map, this);
    }
    generator->SetRenderViewsDirty(false);
    return true;
}

bool NiDefaultShadowClickGenerator::UpdateDirectionalShadowMap(NiShadowGenerator* generator,
                                                               NiDirectionalLight* light,
                                                               bool regenerateViews, bool render)
{
    NiShadowMap* map = ObtainShadowMap(generator, 0, 0);
    NiShadowRenderClick* click = map != nullptr ? map->GetRenderClick() : nullptr;
    Ni3DRenderView* view = GetShadowView(click);
    NiCamera* camera = view != nullptr ? view->GetCamera() : nullptr;
    if (camera == nullptr)
    {
        return false;
    }
    const bool anyAuto = (generator->GetFlags() & kAnyAutoFrameMask) != 0;
    float nearDistance = generator->GetNearClippingDist();
    float farDistance = generator->GetFarClippingDist();
    float width = generator->GetDirLightFrustumWidth();
    NiPoint3 position = light->GetWorldTranslate();
    bool reframe = false;
    if (regenerateViews)
    {
        CollectCasters(generator, view);
        reframe = true;
    }
    else if (anyAuto)
    {
        const NiPoint3& direction = light->GetWorldDirection();
        const float checksum = direction.z * 0.5f + direction.y * 2.0f + direction.x * 3.0f;
        auto stored = m_kDirectionChecksums.find(light);
        if (stored == m_kDirectionChecksums.end() ||
            std::fabs(stored->second - checksum) > kChecksumTolerance)
        {
            m_kDirectionChecksums[light] = checksum;
            reframe = true;
        }
    }
    else
    {
        camera->SetTranslate(position);
    }
    if (reframe)
    {
        NiBound merged;
        if (anyAuto && MergeSceneBounds(view, merged))
        {
            ComputeDirectionalFrame(generator, light, merged, nearDistance, farDistance, width, position);
        }
        camera->SetViewFrustum(
            NiFrustum(-width, width, width, -width, nearDistance, farDistance, true, 0.0f, 1.0f));
        camera->SetTranslate(position);
    }
    PlaceAtLight(camera, light);
    click->SetProcessor(NiShadowManager::GetMaterialSwapProcessor(NiShadowGenerator::LIGHT_DIRECTIONAL));
    click->SetProcessorData(nullptr);
    if (render)
    {
        NiShadowManager::AppendRenderClick(click);
        AppendMapClicks(generator, map, this);
    }
    generator->SetRenderViewsDirty(false);
    return true;
}
