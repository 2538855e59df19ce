// Shadow manager: start and stop, technique and click-generator registration, the generator
// lists with their activation limit, and the shadow-map pool with its budget and purge.
#include "engine/scene/NiShadowManager.h"

#include "engine/core/Ni3DRenderView.h"
#include "engine/core/NiDepthStencilBuffer.h"
#include "engine/core/NiDynamicEffect.h"
#include "engine/core/NiRenderTargetGroup.h"
#include "engine/core/NiRenderedTexture.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiStream.h"
#include "engine/scene/NiDefaultShadowClickGenerator.h"
#include "engine/scene/NiMaterialSwapProcessor.h"
#include "engine/scene/NiRenderedCubeMap.h"
#include "engine/scene/NiSceneLibrary.h"
#include "engine/scene/NiShadowClickGenerator.h"
#include "engine/scene/NiShadowClickValidator.h"
#include "engine/scene/NiShadowCubeMap.h"
#include "engine/scene/NiShadowMap.h"
#include "engine/scene/NiShadowMaterialServices.h"
#include "engine/scene/NiShadowRenderClick.h"
#include "engine/scene/NiShadowTechnique.h"
#include "engine/scene/NiVSMShadowTechnique.h"

#include <cstdio>
#include <cstdlib>

NiShadowManager* NiShadowManager::ms_pkShadowManager = nullptr;

namespace
{
constexpr const char* kGeneratorClassName = "NiShadowGenerator";
constexpr const char* kDefaultClickGeneratorName = "NiDefaultShadowClickGenerator";
// Registered under these names by light index (directional, point, spot).
constexpr const char* kWriteMaterialNames[3] = {"NiDirectionalShadowWriteMaterial",
                                                "NiPointShadowWriteMaterial", "NiSpotShadowWriteMaterial"};

template <class List, class Action> void ForEachIn(const List& list, Action action)
{
    for (NiTListIterator pos = list.GetHeadPos(); pos != nullptr;)
    {
        action(list.GetNext(pos));
    }
}

void SetDefaultBiases(NiShadowTechnique& technique)
{
    constexpr float kBackFace[3] = {0.0f, 0.98f, 0.0f};
    constexpr float kFrontFace[3] = {0.0001f, 0.96f, 0.0001f};
    for (uint32_t light = 0; light < 3; ++light)
    {
        technique.SetDefaultDepthBias(light, true, kBackFace[light]);
        technique.SetDefaultDepthBias(light, false, kFrontFace[light]);
    }
}

// A click that renders into a colour buffer through a new camera with the manager's culler.
NiShadowRenderClick* MakeShadowClick(NiShadowClickValidator* validator, NiCullingProcess* culler)
{
    auto* click = new NiShadowRenderClick;
    click->SetClearMode(NiRenderer::CLEAR_ALL);
    click->SetValidator(validator);
    click->AppendRenderView(new Ni3DRenderView(new NiCamera, culler));
    return click;
}

void SetClickCuller(NiShadowRenderClick* click, NiCullingProcess* culler)
{
    if (click == nullptr)
    {
        return;
    }
    ForEachIn(click->GetRenderViews(),
              [culler](NiRenderView* view)
              {
                  if (view != nullptr && NiRTTI::Derives(view->GetRTTI(), &Ni3DRenderView::ms_RTTI))
                  {
                      static_cast<Ni3DRenderView*>(view)->SetCullingProcess(culler);
                  }
              });
}

NiDepthStencilBuffer* CompatibleDepth(NiRenderer& renderer, NiShadowRenderClick* click,
                                      Ni2DBuffer* colorBuffer)
{
    if (click == nullptr || click->GetRenderTargetGroup() == nullptr)
    {
        return nullptr;
    }
    NiDepthStencilBuffer* depth = click->GetRenderTargetGroup()->GetDepthStencilBuffer();
    return depth != nullptr && renderer.IsDepthBufferCompatible(colorBuffer, depth) ? depth : nullptr;
}

NiFixedString s_shadowCubeMapName;
NiFixedString s_lightShadowNames[3];

// Generator look-ups compare plain pointers: a counted temporary made from an uncounted
// generator would delete it on release.
NiTListIterator FindGenerator(const NiShadowManager::GeneratorList& list, const NiShadowGenerator* generator)
{
    for (NiTListIterator pos = list.GetHeadPos(); pos != nullptr; pos = list.GetNextPos(pos))
    {
        if (static_cast<NiShadowGenerator*>(list.Get(pos)) == generator)
        {
            return pos;
        }
    }
    return nullptr;
}

void RemoveGenerator(NiShadowManager::GeneratorList& list, const NiShadowGenerator* generator)
{
    if (NiTListIterator pos = FindGenerator(list, generator); pos != nullptr)
    {
        list.RemovePos(pos);
    }
}

uint32_t SaturatingAdd(uint32_t a, uint32_t b)
{
    return b > UINT32_MAX - a ? UINT32_MAX : a + b;
}
} // namespace

void NiShadowManager::CreateSharedNames()
{
    s_shadowCubeMapName = "ShadowCubeMap";
    s_lightShadowNames[NiShadowGenerator::LIGHT_DIRECTIONAL] = "DirShadow";
    s_lightShadowNames[NiShadowGenerator::LIGHT_POINT] = "PointShadow";
    s_lightShadowNames[NiShadowGenerator::LIGHT_SPOT] = "SpotShadow";
}

void NiShadowManager::ReleaseSharedNames()
{
    s_shadowCubeMapName = nullptr;
    for (NiFixedString& name : s_lightShadowNames)
    {
        name = nullptr;
    }
}

const NiFixedString& NiShadowManager::GetShadowCubeMapName()
{
    return s_shadowCubeMapName;
}

const NiFixedString& NiShadowManager::GetLightShadowName(uint32_t lightIndex)
{
    static const NiFixedString kNone;
    return lightIndex < 3 ? s_lightShadowNames[lightIndex] : kNone;
}

NiShadowManager::NiShadowManager() = default;

NiShadowManager::~NiShadowManager()
{
    m_kActiveGenerators.RemoveAll();
    m_kGenerators.RemoveAll();
    // Maps go while their lists can still be walked; a generator dying above no longer holds one.
    m_kFreeShadowMaps.RemoveAll();
    while (!m_kShadowMaps.IsEmpty())
    {
        delete m_kShadowMaps.RemoveHead();
    }
    m_kFreeShadowCubeMaps.RemoveAll();
    while (!m_kShadowCubeMaps.IsEmpty())
    {
        delete m_kShadowCubeMaps.RemoveHead();
    }
    for (auto*& technique : m_apkKnownShadowTechniques)
    {
        delete technique;
        technique = nullptr;
    }
    for (auto*& technique : m_apkActiveShadowTechniques)
    {
        technique = nullptr;
    }
    m_kRenderClicks.RemoveAll();
    m_spShadowClickValidator = nullptr;
    for (auto& processor : m_aspMaterialSwapProcessors)
    {
        processor = nullptr;
    }
    m_spCullingProcess = nullptr;
    m_spCamera = nullptr;
    m_kClickGenerators.clear();
    for (auto& material : m_aspShadowWriteMaterials)
    {
        material = nullptr;
    }
}

bool NiShadowManager::Initialize()
{
    if (ms_pkShadowManager != nullptr)
    {
        return false;
    }
    NiSceneLibrary::InstallServices();
    auto* manager = new NiShadowManager;
    ms_pkShadowManager = manager;

    NiShadowMaterialServices* services = ServiceSlot<NiShadowMaterialServices>::GetInstalled();
    constexpr uint32_t kCreationOrder[3] = {NiShadowGenerator::LIGHT_DIRECTIONAL,
                                            NiShadowGenerator::LIGHT_SPOT, NiShadowGenerator::LIGHT_POINT};
    for (uint32_t light : kCreationOrder)
    {
        NiMaterial* registered = NiMaterial::GetMaterial(NiFixedString(kWriteMaterialNames[light]));
        if (registered != nullptr && (services == nullptr || services->IsFragmentMaterial(registered)))
        {
            manager->m_aspShadowWriteMaterials[light] = registered;
        }
        else if (services != nullptr)
        {
            manager->m_aspShadowWriteMaterials[light] = services->CreateShadowWriteMaterial(light);
        }
    }

    for (uint32_t light = 0; light < 3; ++light)
    {
        manager->m_aspMaterialSwapProcessors[light] =
            new NiMaterialSwapProcessor(manager->m_aspShadowWriteMaterials[light]);
    }
    manager->m_spShadowClickValidator = new NiShadowClickValidator;

    const NiFixedString writeDepth("WriteDepthToColor");
    const NiFixedString writeVSM("WriteVSMDepthToColor");
    const NiFixedString cubeRead("ShadowCubeMap");
    NiShadowTechnique* techniques[3] = {
        new NiShadowTechnique("NiStandardShadowTechnique", "ShadowMap", cubeRead, "SpotShadowMap", writeDepth,
                              writeDepth, writeDepth),
        new NiShadowTechnique("NiPCFShadowTechnique", "PCFShadowMap", cubeRead, "SpotPCFShadowMap",
                              writeDepth, writeDepth, writeDepth),
        new NiVSMShadowTechnique("NiVSMShadowTechnique", "VSMShadowMap", cubeRead, "SpotVSMShadowMap",
                                 writeVSM, writeDepth, writeVSM),
    };
    for (uint16_t i = 0; i < 3; ++i)
    {
        SetDefaultBiases(*techniques[i]);
        if (!RegisterShadowTechnique(techniques[i], i, i))
        {
            delete techniques[i];
        }
    }

    RegisterClickGenerator(new NiDefaultShadowClickGenerator);
    SetActiveClickGenerator(NiFixedString(kDefaultClickGeneratorName));

    NiStream::RegisterLoader(kGeneratorClassName, &NiShadowGenerator::CreateObject);
    return true;
}

void NiShadowManager::Shutdown()
{
    NiShadowManager* manager = ms_pkShadowManager;
    if (manager == nullptr)
    {
        return;
    }
    NiStream::UnregisterLoader(kGeneratorClassName);
    // Generators that outlive the manager keep no pointer to a pooled map.
    ForEachIn(manager->m_kGenerators,
              [](NiShadowGenerator* generator)
              {
                  if (generator != nullptr)
                  {
                      generator->ReleaseAllShadowMaps();
                  }
              });
    ms_pkShadowManager = nullptr;
    delete manager;
}

bool NiShadowManager::RegisterShadowTechnique(NiShadowTechnique* technique, uint16_t slot,
                                              uint16_t techniqueID)
{
    NiShadowManager* manager = ms_pkShadowManager;
    if (manager == nullptr || technique == nullptr || slot >= MAX_ACTIVE_SHADOWTECHNIQUE_SLOTS ||
        techniqueID >= MAX_KNOWN_SHADOWTECHNIQUES)
    {
        return false;
    }
    const char* name = technique->GetName().Exists() ? static_cast<const char*>(technique->GetName()) : "";
    if (NiShadowTechnique* holder = manager->m_apkActiveShadowTechniques[slot]; holder != nullptr)
    {
        std::snprintf(
            manager->m_acLastError, sizeof(manager->m_acLastError),
            "Error: The ShadowTechnique [%s] attempted to register itself to an already used active "
            "ShadowTechnique slot.\n The slot [%d] is use by the ShadowTechnique [%s]\n",
            name, static_cast<int>(slot), static_cast<const char*>(holder->GetName()));
        std::fputs(manager->m_acLastError, stderr);
        return false;
    }
    if (NiShadowTechnique* holder = manager->m_apkKnownShadowTechniques[techniqueID]; holder != nullptr)
    {
        std::snprintf(manager->m_acLastError, sizeof(manager->m_acLastError),
                      "Error: The ShadowTechnique [%s] attempted to register itself to an already used known "
                      "ShadowTechnique ID.\n The ID [%d] is use by the ShadowTechnique [%s]\n",
                      name, static_cast<int>(techniqueID), static_cast<const char*>(holder->GetName()));
        std::fputs(manager->m_acLastError, stderr);
        return false;
    }
    manager->m_apkActiveShadowTechniques[slot] = technique;
    manager->m_apkKnownShadowTechniques[techniqueID] = technique;
    technique->SetActiveTechniqueSlot(slot);
    technique->SetTechniqueID(techniqueID);
    return true;
}

const char* NiShadowManager::GetLastErrorMessage()
{
    return ms_pkShadowManager != nullptr ? ms_pkShadowManager->m_acLastError : "";
}

NiShadowTechnique* NiShadowManager::GetActiveShadowTechnique(const NiFixedString& name)
{
    if (ms_pkShadowManager == nullptr)
    {
        return nullptr;
    }
    for (NiShadowTechnique* technique : ms_pkShadowManager->m_apkActiveShadowTechniques)
    {
        if (technique != nullptr && technique->GetName() == name)
        {
            return technique;
        }
    }
    return nullptr;
}

NiShadowTechnique* NiShadowManager::GetActiveShadowTechnique(uint16_t slot)
{
    if (ms_pkShadowManager == nullptr || slot >= MAX_ACTIVE_SHADOWTECHNIQUE_SLOTS)
    {
        return nullptr;
    }
    return ms_pkShadowManager->m_apkActiveShadowTechniques[slot];
}

NiShadowTechnique* NiShadowManager::GetKnownShadowTechnique(const NiFixedString& name)
{
    if (ms_pkShadowManager == nullptr)
    {
        return nullptr;
    }
    for (NiShadowTechnique* technique : ms_pkShadowManager->m_apkKnownShadowTechniques)
    {
        if (technique != nullptr && technique->GetName() == name)
        {
            return technique;
        }
    }
    return nullptr;
}

NiShadowTechnique* NiShadowManager::GetKnownShadowTechnique(uint16_t techniqueID)
{
    if (ms_pkShadowManager == nullptr || techniqueID >= MAX_KNOWN_SHADOWTECHNIQUES)
    {
        return nullptr;
    }
    return ms_pkShadowManager->m_apkKnownShadowTechniques[techniqueID];
}

bool NiShadowManager::AddShadowGenerator(NiShadowGenerator* generator)
{
    NiShadowManager* manager = ms_pkShadowManager;
    if (manager == nullptr || generator == nullptr)
    {
        return false;
    }
    // The all list will count it; until then a caller's uncounted generator is held here.
    NiShadowGeneratorPtr keep = generator;
    NiDynamicEffect* light = generator->GetAssignedDynamicEffect();
    if (light != nullptr)
    {
        // A light has one generator: an earlier one (two in a file naming the same light) lets
        // go of it, so that no generator outlives the light it points to.
        NiShadowGeneratorPtr earlier = light->GetShadowGenerator();
        if (earlier != nullptr && earlier != generator)
        {
            earlier->SetAssignedDynamicEffect(nullptr);
            light->SetShadowGenerator(nullptr);
            RemoveShadowGenerator(earlier);
        }
        light->SetShadowGenerator(generator);
    }
    // A generator registered twice (a file and a clone, say) is listed once.
    if (FindGenerator(manager->m_kGenerators, generator) == nullptr)
    {
        manager->m_kGenerators.AddTail(generator);
    }
    if (generator->GetActive() &&
        manager->m_kActiveGenerators.GetSize() < manager->m_uiMaxActiveShadowGenerators && light != nullptr &&
        light->GetSwitch())
    {
        if (FindGenerator(manager->m_kActiveGenerators, generator) == nullptr)
        {
            manager->m_kActiveGenerators.AddTail(generator);
        }
    }
    else
    {
        // Also brings the light code back to the plain value for an inactive generator.
        generator->SetActive(false, false);
    }
    if (manager->m_iActiveClickGenerator >= 0)
    {
        PrepareShadowGenerator(generator);
    }
    return true;
}

bool NiShadowManager::RemoveShadowGenerator(NiShadowGenerator* generator)
{
    NiShadowManager* manager = ms_pkShadowManager;
    if (manager == nullptr || generator == nullptr)
    {
        return false;
    }
    NiShadowGeneratorPtr keep = generator;
    generator->ReleaseAllShadowMaps();
    RemoveGenerator(manager->m_kActiveGenerators, generator);
    RemoveGenerator(manager->m_kGenerators, generator);
    return true;
}

const NiShadowManager::GeneratorList* NiShadowManager::GetShadowGenerators()
{
    return ms_pkShadowManager != nullptr ? &ms_pkShadowManager->m_kGenerators : nullptr;
}

const NiShadowManager::GeneratorList* NiShadowManager::GetActiveShadowGenerators()
{
    return ms_pkShadowManager != nullptr ? &ms_pkShadowManager->m_kActiveGenerators : nullptr;
}

bool NiShadowManager::ActivateShadowGenerator(NiShadowGenerator* generator)
{
    NiShadowManager* manager = ms_pkShadowManager;
    if (manager == nullptr || generator == nullptr)
    {
        return false;
    }
    if (FindGenerator(manager->m_kActiveGenerators, generator) != nullptr)
    {
        return true;
    }
    if (manager->m_kActiveGenerators.GetSize() >= manager->m_uiMaxActiveShadowGenerators)
    {
        return false;
    }
    manager->m_kActiveGenerators.AddTail(generator);
    return true;
}

bool NiShadowManager::DeactivateShadowGenerator(NiShadowGenerator* generator)
{
    NiShadowManager* manager = ms_pkShadowManager;
    if (manager == nullptr || generator == nullptr)
    {
        return false;
    }
    RemoveGenerator(manager->m_kActiveGenerators, generator);
    return true;
}

void NiShadowManager::SwitchOffShadowGenerator(NiShadowGenerator* generator, bool updateReceivers)
{
    NiShadowManager* manager = ms_pkShadowManager;
    if (manager == nullptr || generator == nullptr)
    {
        return;
    }
    NiShadowGeneratorPtr keep = generator;
    RemoveGenerator(manager->m_kActiveGenerators, generator);
    generator->SetActive(false, updateReceivers);
}

void NiShadowManager::SetMaxActiveShadowGenerators(uint32_t count)
{
    NiShadowManager* manager = ms_pkShadowManager;
    if (manager == nullptr)
    {
        return;
    }
    // The most recently activated generators give way first.
    while (manager->m_kActiveGenerators.GetSize() > count)
    {
        SwitchOffShadowGenerator(manager->m_kActiveGenerators.GetTail(), true);
    }
    manager->m_uiMaxActiveShadowGenerators = count;
}

uint32_t NiShadowManager::GetMaxActiveShadowGenerators()
{
    return ms_pkShadowManager != nullptr ? ms_pkShadowManager->m_uiMaxActiveShadowGenerators : 0;
}

void NiShadowManager::MarkActiveShadowMapsDirty()
{
    if (ms_pkShadowManager == nullptr)
    {
        return;
    }
    ForEachIn(ms_pkShadowManager->m_kActiveGenerators,
              [](NiShadowGenerator* generator)
              {
                  if (generator != nullptr)
                  {
                      generator->MarkShadowMapsDirty();
                  }
              });
}

bool NiShadowManager::RegisterClickGenerator(NiShadowClickGenerator* clickGenerator)
{
    NiShadowManager* manager = ms_pkShadowManager;
    if (manager == nullptr || clickGenerator == nullptr)
    {
        return false;
    }
    NiPointer<NiShadowClickGenerator> keep = clickGenerator;
    for (const auto& registered : manager->m_kClickGenerators)
    {
        if (registered->GetName() == clickGenerator->GetName())
        {
            return false;
        }
    }
    manager->m_kClickGenerators.push_back(clickGenerator);
    return true;
}

bool NiShadowManager::SetActiveClickGenerator(const NiFixedString& name)
{
    NiShadowManager* manager = ms_pkShadowManager;
    if (manager == nullptr)
    {
        return false;
    }
    for (const auto& registered : manager->m_kClickGenerators)
    {
        if (registered->GetName() == name)
        {
            return SetActiveClickGenerator(registered);
        }
    }
    return false;
}

bool NiShadowManager::SetActiveClickGenerator(NiShadowClickGenerator* clickGenerator)
{
    NiShadowManager* manager = ms_pkShadowManager;
    if (manager == nullptr || clickGenerator == nullptr)
    {
        return false;
    }
    int32_t index = -1;
    for (size_t i = 0; i < manager->m_kClickGenerators.size(); ++i)
    {
        if (manager->m_kClickGenerators[i] == clickGenerator)
        {
            index = static_cast<int32_t>(i);
            break;
        }
    }
    if (index < 0)
    {
        return false;
    }
    manager->m_iActiveClickGenerator = index;
    // The maps go back to the pool with the old callbacks, so none is lost to it.
    ForEachIn(manager->m_kGenerators,
              [](NiShadowGenerator* generator)
              {
                  if (generator != nullptr)
                  {
                      generator->ReleaseAllShadowMaps();
                  }
              });
    ForEachIn(manager->m_kGenerators,
              [](NiShadowGenerator* generator) { PrepareShadowGenerator(generator); });
    return true;
}

NiShadowClickGenerator* NiShadowManager::GetActiveClickGenerator()
{
    NiShadowManager* manager = ms_pkShadowManager;
    if (manager == nullptr || manager->m_iActiveClickGenerator < 0)
    {
        return nullptr;
    }
    return manager->m_kClickGenerators[static_cast<size_t>(manager->m_iActiveClickGenerator)];
}

void NiShadowManager::PrepareShadowGenerator(NiShadowGenerator* generator)
{
    NiShadowClickGenerator* clickGenerator = GetActiveClickGenerator();
    if (clickGenerator == nullptr || generator == nullptr || generator->GetAssignedDynamicEffect() == nullptr)
    {
        return;
    }
    switch (NiShadowGenerator::GetLightIndex(generator->GetAssignedDynamicEffect()->GetEffectType()))
    {
    case NiShadowGenerator::LIGHT_SPOT:
        clickGenerator->PrepareSpotLightShadowGenerator(generator);
        break;
    case NiShadowGenerator::LIGHT_POINT:
        clickGenerator->PreparePointLightShadowGenerator(generator);
        break;
    case NiShadowGenerator::LIGHT_DIRECTIONAL:
        clickGenerator->PrepareDirectionalLightShadowGenerator(generator);
        break;
    default:
        break;
    }
}

const NiShadowManager::RenderClickList* NiShadowManager::GetRenderClicks()
{
    NiShadowManager* manager = ms_pkShadowManager;
    if (manager == nullptr)
    {
        return nullptr;
    }
    manager->m_kRenderClicks.RemoveAll();
    NiShadowClickGenerator* clickGenerator = GetActiveClickGenerator();
    if (manager->m_bActive && clickGenerator != nullptr)
    {
        clickGenerator->GenerateRenderClicks(manager->m_kActiveGenerators);
    }
    return &manager->m_kRenderClicks;
}

const NiShadowManager::RenderClickList* NiShadowManager::GetRenderClickList()
{
    return ms_pkShadowManager != nullptr ? &ms_pkShadowManager->m_kRenderClicks : nullptr;
}

void NiShadowManager::AppendRenderClick(NiRenderClick* click)
{
    if (ms_pkShadowManager != nullptr && click != nullptr)
    {
        ms_pkShadowManager->m_kRenderClicks.AddTail(click);
    }
}

void NiShadowManager::SetCamera(NiCamera* camera)
{
    NiShadowManager* manager = ms_pkShadowManager;
    if (manager == nullptr)
    {
        return;
    }
    manager->m_spCamera = camera;
    manager->m_spShadowClickValidator->SetCamera(camera);
}

NiCamera* NiShadowManager::GetCamera()
{
    return ms_pkShadowManager != nullptr ? ms_pkShadowManager->m_spCamera : nullptr;
}

void NiShadowManager::SetCullingProcess(NiCullingProcess* culler)
{
    NiShadowManager* manager = ms_pkShadowManager;
    if (manager == nullptr)
    {
        return;
    }
    manager->m_spCullingProcess = culler;
    manager->m_spShadowClickValidator->SetCullingProcess(culler);
    ForEachIn(manager->m_kShadowMaps,
              [culler](NiShadowMap* map) { SetClickCuller(map->GetRenderClick(), culler); });
    ForEachIn(manager->m_kShadowCubeMaps,
              [culler](NiShadowCubeMap* map)
              {
                  for (uint32_t face = 0; face < NiShadowCubeMap::kFaceCount; ++face)
                  {
                      SetClickCuller(map->GetFaceRenderClick(face), culler);
                  }
              });
}

NiCullingProcess* NiShadowManager::GetCullingProcess()
{
    return ms_pkShadowManager != nullptr ? ms_pkShadowManager->m_spCullingProcess : nullptr;
}

bool NiShadowManager::SetShaderModelSupport(uint32_t vertexMajor, uint32_t pixelMajor)
{
    NiShadowManager* manager = ms_pkShadowManager;
    if (manager == nullptr)
    {
        return false;
    }
    manager->m_bShaderModelSupport = vertexMajor > 1 && pixelMajor > 1;
    if (!manager->m_bShaderModelSupport)
    {
        Deactivate();
    }
    return manager->m_bShaderModelSupport;
}

bool NiShadowManager::GetShaderModelSupport()
{
    return ms_pkShadowManager != nullptr && ms_pkShadowManager->m_bShaderModelSupport;
}

bool NiShadowManager::GetActive()
{
    return ms_pkShadowManager != nullptr && ms_pkShadowManager->m_bActive;
}

void NiShadowManager::Deactivate()
{
    NiShadowManager* manager = ms_pkShadowManager;
    if (manager == nullptr || !manager->m_bActive)
    {
        return;
    }
    manager->m_bActive = false;
    ForEachIn(manager->m_kGenerators,
              [](NiShadowGenerator* generator)
              {
                  if (generator != nullptr)
                  {
                      generator->SetActive(false, true);
                      generator->UpdateReceivers();
                  }
              });
}

NiMaterial* NiShadowManager::GetShadowWriteMaterial(uint32_t lightIndex)
{
    if (ms_pkShadowManager == nullptr || lightIndex >= 3)
    {
        return nullptr;
    }
    return ms_pkShadowManager->m_aspShadowWriteMaterials[lightIndex];
}

NiMaterialSwapProcessor* NiShadowManager::GetMaterialSwapProcessor(uint32_t lightIndex)
{
    if (ms_pkShadowManager == nullptr || lightIndex >= 3)
    {
        return nullptr;
    }
    return ms_pkShadowManager->m_aspMaterialSwapProcessors[lightIndex];
}

NiShadowClickValidator* NiShadowManager::GetShadowClickValidator()
{
    return ms_pkShadowManager != nullptr ? ms_pkShadowManager->m_spShadowClickValidator : nullptr;
}

bool NiShadowManager::WithinBudget(uint32_t extra) const
{
    return static_cast<uint64_t>(m_uiTextureMemoryInUse) + extra <= m_uiTextureMemoryBudget;
}

NiShadowMap* NiShadowManager::CreateShadowMap(uint32_t width, uint32_t height,
                                              const NiTexture::FormatPrefs& prefs)
{
    NiShadowManager* manager = ms_pkShadowManager;
    if (manager == nullptr)
    {
        return nullptr;
    }
    width = width >= kMaxShadowMapEdge ? kMaxShadowMapEdge : width;
    height = height >= kMaxShadowMapEdge ? kMaxShadowMapEdge : height;
    const uint32_t estimate = NiShadowMap::EstimateTextureSize(width, height, prefs);
    if (!manager->WithinBudget(estimate))
    {
        manager->m_pfnPurgeShadowMaps(estimate, manager->m_kActiveGenerators, manager->m_kFreeShadowMaps,
                                      manager->m_kFreeShadowCubeMaps, false);
        if (!manager->WithinBudget(estimate))
        {
            return nullptr;
        }
    }
    auto* map = new NiShadowMap;
    manager->m_kShadowMaps.AddTail(map);
    if (!manager->InitializeShadowMap(map, width, height, prefs))
    {
        manager->m_kShadowMaps.Remove(map);
        delete map;
        return nullptr;
    }
    manager->m_kFreeShadowMaps.AddTail(map);
    manager->m_uiTextureMemoryInUse =
        SaturatingAdd(manager->m_uiTextureMemoryInUse, map->GetTextureSizeEstimate());
    return map;
}

bool NiShadowManager::InitializeShadowMap(NiShadowMap* map, uint32_t width, uint32_t height,
                                          const NiTexture::FormatPrefs& prefs)
{
    NiRenderer* renderer = NiRenderer::GetRenderer();
    map->SetMapType(NiShadowMap::TYPE_SHADOWMAP);
    NiRenderedTexturePtr texture = NiRenderedTexture::Create(renderer, width, height, prefs, 0);
    if (texture == nullptr)
    {
        return false;
    }
    map->SetTexture(texture);
    NiPointer<NiShadowRenderClick> click = MakeShadowClick(m_spShadowClickValidator, m_spCullingProcess);
    NiDepthStencilBufferPtr depth = FindDepthStencilBuffer(texture->GetBuffer());
    NiRenderTargetGroupPtr group =
        depth != nullptr ? NiRenderTargetGroup::Create(renderer, depth, texture->GetBuffer()) : nullptr;
    if (group == nullptr)
    {
        map->Release();
        return false;
    }
    click->SetRenderTargetGroup(group);
    map->SetRenderClick(click);
    map->SetFilterMode(NiTexturingProperty::FILTER_NEAREST_MIPNEAREST);
    map->SetClampMode(NiTexturingProperty::CLAMP_S_CLAMP_T);
    return true;
}

NiShadowCubeMap* NiShadowManager::CreateShadowCubeMap(uint32_t edge, const NiTexture::FormatPrefs& prefs)
{
    NiShadowManager* manager = ms_pkShadowManager;
    if (manager == nullptr)
    {
        return nullptr;
    }
    edge = edge >= kMaxShadowMapEdge ? kMaxShadowMapEdge : edge;
    const uint32_t estimate =
        NiShadowMap::EstimateTextureSize(edge, edge, prefs, NiShadowCubeMap::kFaceCount);
    if (!manager->WithinBudget(estimate))
    {
        manager->m_pfnPurgeShadowMaps(estimate, manager->m_kActiveGenerators, manager->m_kFreeShadowMaps,
                                      manager->m_kFreeShadowCubeMaps, false);
        if (!manager->WithinBudget(estimate))
        {
            return nullptr;
        }
    }
    auto* map = new NiShadowCubeMap;
    manager->m_kShadowCubeMaps.AddTail(map);
    if (!manager->InitializeShadowCubeMap(map, edge, prefs))
    {
        manager->m_kShadowCubeMaps.Remove(map);
        delete map;
        return nullptr;
    }
    manager->m_kFreeShadowCubeMaps.AddTail(map);
    manager->m_uiTextureMemoryInUse =
        SaturatingAdd(manager->m_uiTextureMemoryInUse, map->GetTextureSizeEstimate());
    return map;
}

bool NiShadowManager::InitializeShadowCubeMap(NiShadowCubeMap* map, uint32_t edge,
                                              const NiTexture::FormatPrefs& prefs)
{
    map->Release();
    map->SetMapType(NiShadowMap::TYPE_SHADOWMAP_CUBE);
    NiRenderer* renderer = NiRenderer::GetRenderer();
    NiRenderedCubeMapPtr texture =
        renderer != nullptr ? NiRenderedCubeMap::Create(edge, renderer, prefs) : nullptr;
    if (texture == nullptr)
    {
        map->Release();
        return false;
    }
    map->SetTexture(texture);
    for (uint32_t face = 0; face < NiShadowCubeMap::kFaceCount; ++face)
    {
        NiPointer<NiShadowRenderClick> click = MakeShadowClick(m_spShadowClickValidator, m_spCullingProcess);
        Ni2DBuffer* faceBuffer = texture->GetFaceBuffer(face);
        NiDepthStencilBufferPtr depth = FindDepthStencilBuffer(faceBuffer);
        NiRenderTargetGroupPtr group =
            depth != nullptr ? NiRenderTargetGroup::Create(renderer, depth, faceBuffer) : nullptr;
        if (group == nullptr)
        {
            map->Release();
            return false;
        }
        click->SetRenderTargetGroup(group);
        map->SetFaceRenderClick(face, click);
    }
    map->SetFilterMode(NiTexturingProperty::FILTER_NEAREST_MIPNEAREST);
    map->SetClampMode(NiTexturingProperty::CLAMP_S_CLAMP_T);
    return true;
}

NiDepthStencilBuffer* NiShadowManager::FindDepthStencilBuffer(Ni2DBuffer* colorBuffer)
{
    NiShadowManager* manager = ms_pkShadowManager;
    NiRenderer* renderer = NiRenderer::GetRenderer();
    if (manager == nullptr || renderer == nullptr || colorBuffer == nullptr)
    {
        return nullptr;
    }
    // Maps of one size share a depth buffer.
    for (NiTListIterator pos = manager->m_kShadowMaps.GetHeadPos(); pos != nullptr;)
    {
        if (NiDepthStencilBuffer* depth = CompatibleDepth(
                *renderer, manager->m_kShadowMaps.GetNext(pos)->GetRenderClick(), colorBuffer))
        {
            return depth;
        }
    }
    for (NiTListIterator pos = manager->m_kShadowCubeMaps.GetHeadPos(); pos != nullptr;)
    {
        NiShadowCubeMap* map = manager->m_kShadowCubeMaps.GetNext(pos);
        for (uint32_t face = 0; face < NiShadowCubeMap::kFaceCount; ++face)
        {
            if (NiDepthStencilBuffer* depth =
                    CompatibleDepth(*renderer, map->GetFaceRenderClick(face), colorBuffer))
            {
                return depth;
            }
        }
    }
    return NiDepthStencilBuffer::CreateCompatible(colorBuffer, renderer);
}

bool NiShadowManager::DeleteShadowMap(NiShadowMap* map)
{
    NiShadowManager* manager = ms_pkShadowManager;
    if (manager == nullptr || map == nullptr)
    {
        return false;
    }
    // Only maps of the pool are touched; a pointer to anything else is not dereferenced.
    if (manager->m_kShadowMaps.FindPos(map) != nullptr)
    {
        manager->DestroyShadowMap(map);
        return true;
    }
    for (NiTListIterator pos = manager->m_kShadowCubeMaps.GetHeadPos(); pos != nullptr;)
    {
        NiShadowCubeMap* cube = manager->m_kShadowCubeMaps.GetNext(pos);
        if (static_cast<NiShadowMap*>(cube) == map)
        {
            manager->DestroyShadowCubeMap(cube);
            return true;
        }
    }
    return false;
}

bool NiShadowManager::DeleteShadowCubeMap(NiShadowCubeMap* map)
{
    NiShadowManager* manager = ms_pkShadowManager;
    if (manager == nullptr || map == nullptr || manager->m_kShadowCubeMaps.FindPos(map) == nullptr)
    {
        return false;
    }
    manager->DestroyShadowCubeMap(map);
    return true;
}

void NiShadowManager::DestroyShadowMap(NiShadowMap* map)
{
    // A generator holding the map lets go of it first, so that none keeps a pointer to it.
    if (NiShadowGenerator* generator = map->GetClickGenerator(); generator != nullptr)
    {
        generator->ReleaseAllShadowMaps();
    }
    m_kFreeShadowMaps.Remove(map);
    m_kShadowMaps.Remove(map);
    const uint32_t estimate = map->GetTextureSizeEstimate();
    m_uiTextureMemoryInUse = estimate > m_uiTextureMemoryInUse ? 0 : m_uiTextureMemoryInUse - estimate;
    delete map;
}

void NiShadowManager::DestroyShadowCubeMap(NiShadowCubeMap* map)
{
    if (NiShadowGenerator* generator = map->GetClickGenerator(); generator != nullptr)
    {
        generator->ReleaseAllShadowMaps();
    }
    m_kFreeShadowCubeMaps.Remove(map);
    m_kShadowCubeMaps.Remove(map);
    const uint32_t estimate = map->GetTextureSizeEstimate();
    m_uiTextureMemoryInUse = estimate > m_uiTextureMemoryInUse ? 0 : m_uiTextureMemoryInUse - estimate;
    delete map;
}

void NiShadowManager::DeleteAllShadowMaps()
{
    NiShadowManager* manager = ms_pkShadowManager;
    if (manager == nullptr)
    {
        return;
    }
    manager->m_kFreeShadowMaps.RemoveAll();
    while (!manager->m_kShadowMaps.IsEmpty())
    {
        manager->DestroyShadowMap(manager->m_kShadowMaps.GetHead());
    }
}

void NiShadowManager::DeleteAllShadowCubeMaps()
{
    NiShadowManager* manager = ms_pkShadowManager;
    if (manager == nullptr)
    {
        return;
    }
    manager->m_kFreeShadowCubeMaps.RemoveAll();
    while (!manager->m_kShadowCubeMaps.IsEmpty())
    {
        manager->DestroyShadowCubeMap(manager->m_kShadowCubeMaps.GetHead());
    }
}

namespace
{
template <class MapList>
auto FindClosest(const MapList& list, uint64_t texels, const NiTexture::FormatPrefs& prefs, bool exact,
                 NiTListIterator* poolEntry, bool cube)
{
    decltype(list.GetHead()) best = nullptr;
    NiTListIterator bestPos = nullptr;
    uint64_t bestDifference = UINT64_MAX;
    for (NiTListIterator pos = list.GetHeadPos(); pos != nullptr; pos = list.GetNextPos(pos))
    {
        auto* map = list.Get(pos);
        NiTexture* texture = map != nullptr ? map->GetTexture() : nullptr;
        if (texture == nullptr || !(texture->GetFormatPreferences() == prefs))
        {
            continue;
        }
        const uint64_t size =
            cube ? uint64_t{texture->GetWidth()} : uint64_t{texture->GetWidth()} * texture->GetHeight();
        const uint64_t difference = size > texels ? size - texels : texels - size;
        if (difference == 0)
        {
            best = map;
            bestPos = pos;
            break;
        }
        if (!exact && difference < bestDifference)
        {
            best = map;
            bestPos = pos;
            bestDifference = difference;
        }
    }
    if (poolEntry != nullptr)
    {
        *poolEntry = best != nullptr ? bestPos : nullptr;
    }
    return best;
}
} // namespace

NiShadowMap* NiShadowManager::FindShadowMap(uint32_t width, uint32_t height,
                                            const NiTexture::FormatPrefs& prefs, bool exact,
                                            NiTListIterator* poolEntry)
{
    if (ms_pkShadowManager == nullptr)
    {
        return nullptr;
    }
    return FindClosest(ms_pkShadowManager->m_kFreeShadowMaps, uint64_t{width} * height, prefs, exact,
                       poolEntry, false);
}

NiShadowCubeMap* NiShadowManager::FindShadowCubeMap(uint32_t edge, const NiTexture::FormatPrefs& prefs,
                                                    bool exact, NiTListIterator* poolEntry)
{
    if (ms_pkShadowManager == nullptr)
    {
        return nullptr;
    }
    return FindClosest(ms_pkShadowManager->m_kFreeShadowCubeMaps, edge, prefs, exact, poolEntry, true);
}

const NiShadowManager::ShadowMapList* NiShadowManager::GetShadowMaps()
{
    return ms_pkShadowManager != nullptr ? &ms_pkShadowManager->m_kShadowMaps : nullptr;
}

const NiShadowManager::ShadowMapList* NiShadowManager::GetFreeShadowMaps()
{
    return ms_pkShadowManager != nullptr ? &ms_pkShadowManager->m_kFreeShadowMaps : nullptr;
}

const NiShadowManager::ShadowCubeMapList* NiShadowManager::GetShadowCubeMaps()
{
    return ms_pkShadowManager != nullptr ? &ms_pkShadowManager->m_kShadowCubeMaps : nullptr;
}

const NiShadowManager::ShadowCubeMapList* NiShadowManager::GetFreeShadowCubeMaps()
{
    return ms_pkShadowManager != nullptr ? &ms_pkShadowManager->m_kFreeShadowCubeMaps : nullptr;
}

void NiShadowManager::RemoveFromFreePool(NiShadowMap* map, NiTListIterator poolEntry)
{
    NiShadowManager* manager = ms_pkShadowManager;
    if (manager == nullptr || map == nullptr)
    {
        return;
    }
    if (map->GetMapType() == NiShadowMap::TYPE_SHADOWMAP_CUBE)
    {
        auto* cube = static_cast<NiShadowCubeMap*>(map);
        if (poolEntry != nullptr && manager->m_kFreeShadowCubeMaps.Get(poolEntry) == cube)
        {
            manager->m_kFreeShadowCubeMaps.RemovePos(poolEntry);
        }
        else
        {
            manager->m_kFreeShadowCubeMaps.Remove(cube);
        }
        return;
    }
    if (poolEntry != nullptr && manager->m_kFreeShadowMaps.Get(poolEntry) == map)
    {
        manager->m_kFreeShadowMaps.RemovePos(poolEntry);
    }
    else
    {
        manager->m_kFreeShadowMaps.Remove(map);
    }
}

void NiShadowManager::ReturnToFreePool(NiShadowMap* map)
{
    NiShadowManager* manager = ms_pkShadowManager;
    if (manager == nullptr || map == nullptr)
    {
        return;
    }
    if (map->GetMapType() == NiShadowMap::TYPE_SHADOWMAP_CUBE)
    {
        auto* cube = static_cast<NiShadowCubeMap*>(map);
        if (manager->m_kFreeShadowCubeMaps.FindPos(cube) == nullptr &&
            manager->m_kShadowCubeMaps.FindPos(cube))
        {
            manager->m_kFreeShadowCubeMaps.AddTail(cube);
        }
        return;
    }
    if (manager->m_kFreeShadowMaps.FindPos(map) == nullptr && manager->m_kShadowMaps.FindPos(map) != nullptr)
    {
        manager->m_kFreeShadowMaps.AddTail(map);
    }
}

uint32_t NiShadowManager::GetMaxTextureMemoryAllocation()
{
    return ms_pkShadowManager != nullptr ? ms_pkShadowManager->m_uiTextureMemoryBudget : 0;
}

uint32_t NiShadowManager::GetCurrentTextureMemoryAllocation()
{
    return ms_pkShadowManager != nullptr ? ms_pkShadowManager->m_uiTextureMemoryInUse : 0;
}

void NiShadowManager::SetPurgeShadowMapsCallback(PurgeFunction function)
{
    if (ms_pkShadowManager != nullptr)
    {
        ms_pkShadowManager->m_pfnPurgeShadowMaps = function != nullptr ? function : &DefaultPurgeShadowMaps;
    }
}

NiShadowManager::PurgeFunction NiShadowManager::GetPurgeShadowMapsCallback()
{
    return ms_pkShadowManager != nullptr ? ms_pkShadowManager->m_pfnPurgeShadowMaps : nullptr;
}

bool NiShadowManager::DefaultPurgeShadowMaps(uint32_t neededBytes, GeneratorList& activeGenerators,
                                             ShadowMapList& freeShadowMaps,
                                             ShadowCubeMapList& freeShadowCubeMaps, bool mayDeactivate)
{
    NiShadowManager* manager = ms_pkShadowManager;
    if (manager == nullptr)
    {
        return false;
    }
    const uint32_t start = manager->m_uiTextureMemoryInUse;
    auto done = [manager, start, neededBytes]()
    {
        const uint32_t inUse = manager->m_uiTextureMemoryInUse;
        return inUse <= manager->m_uiTextureMemoryBudget && start - inUse >= neededBytes;
    };
    // Cube maps are the larger, so they go first.
    while (!done() && !freeShadowCubeMaps.IsEmpty())
    {
        manager->DestroyShadowCubeMap(freeShadowCubeMaps.GetHead());
    }
    while (!done() && !freeShadowMaps.IsEmpty())
    {
        manager->DestroyShadowMap(freeShadowMaps.GetHead());
    }
    while (mayDeactivate && !done() && !activeGenerators.IsEmpty())
    {
        SwitchOffShadowGenerator(activeGenerators.GetHead(), false);
        while (!freeShadowCubeMaps.IsEmpty())
        {
            manager->DestroyShadowCubeMap(freeShadowCubeMaps.GetHead());
        }
        while (!freeShadowMaps.IsEmpty())
        {
            manager->DestroyShadowMap(freeShadowMaps.GetHead());
        }
    }
    return done();
}
