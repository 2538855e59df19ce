// The process-wide owner of what shadow rendering shares: the shadow techniques, the click
// generators, the lists of all and of active shadow generators, the pool of shadow maps with its
// memory budget, the shadow-write materials with their material-swap processors, the shadow-click
// validator, and the main camera and culling process. It exists only between Initialize and
// Shutdown; every operation answers null, false or nothing without it.
#pragma once

#include "engine/core/NiCamera.h"
#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiFixedString.h"
#include "engine/core/NiMaterial.h"
#include "engine/core/NiMemObject.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiShadowGenerator.h"
#include "engine/core/NiTPointerList.h"
#include "engine/core/NiTexture.h"

#include <cstdint>
#include <vector>

class Ni2DBuffer;
class NiDepthStencilBuffer;
class NiMaterialSwapProcessor;
class NiRenderClick;
class NiShadowClickGenerator;
class NiShadowClickValidator;
class NiShadowCubeMap;
class NiShadowMap;
class NiShadowTechnique;

class NiShadowManager : public NiMemObject
{
public:
    static constexpr uint32_t MAX_ACTIVE_SHADOWTECHNIQUE_SLOTS = 4;
    static constexpr uint32_t MAX_KNOWN_SHADOWTECHNIQUES = 16;
    static constexpr uint32_t kDefaultMaxActiveShadowGenerators = 8;
    static constexpr uint32_t kDefaultTextureMemoryBudget = 67108864; // 64 MiB
    // Longest edge a shadow map gets.
    static constexpr uint32_t kMaxShadowMapEdge = 2048;

    using GeneratorList = NiTPointerList<NiShadowGeneratorPtr>;
    using ShadowMapList = NiTPointerList<NiShadowMap*>;
    using ShadowCubeMapList = NiTPointerList<NiShadowCubeMap*>;
    using RenderClickList = NiTPointerList<NiRenderClick*>;
    // Frees pool memory for a map of `neededBytes`; true when memory in use plus the need is
    // within the budget afterwards.
    using PurgeFunction = bool (*)(uint32_t neededBytes, GeneratorList& activeGenerators,
                                   ShadowMapList& freeShadowMaps, ShadowCubeMapList& freeShadowCubeMaps,
                                   bool mayDeactivate);

    // Names the shadow code shares, interned with the core library whether or not the manager
    // runs: "ShadowCubeMap", and by light index "DirShadow", "PointShadow", "SpotShadow".
    static void CreateSharedNames();
    static void ReleaseSharedNames();
    static const NiFixedString& GetShadowCubeMapName();
    static const NiFixedString& GetLightShadowName(uint32_t lightIndex);

    // Start and stop; Initialize is false when the manager exists already.
    static bool Initialize();
    static void Shutdown();
    static NiShadowManager* GetShadowManager() { return ms_pkShadowManager; }

    // Techniques. Registering fails (with a debug line) when the slot or the id is taken.
    static bool RegisterShadowTechnique(NiShadowTechnique* technique, uint16_t slot, uint16_t techniqueID);
    // The text of the last refused registration (empty when none).
    static const char* GetLastErrorMessage();
    static NiShadowTechnique* GetActiveShadowTechnique(const NiFixedString& name);
    static NiShadowTechnique* GetActiveShadowTechnique(uint16_t slot);
    static NiShadowTechnique* GetKnownShadowTechnique(const NiFixedString& name);
    static NiShadowTechnique* GetKnownShadowTechnique(uint16_t techniqueID);

    // Generators.
    static bool AddShadowGenerator(NiShadowGenerator* generator);
    static bool RemoveShadowGenerator(NiShadowGenerator* generator);
    static const GeneratorList* GetShadowGenerators();
    static const GeneratorList* GetActiveShadowGenerators();
    // The activation list that NiShadowGenerator::SetActive goes through: activating fails when
    // the list is full; deactivating removes the generator.
    static bool ActivateShadowGenerator(NiShadowGenerator* generator);
    static bool DeactivateShadowGenerator(NiShadowGenerator* generator);
    // Removes the generator from the active list, clears its active bit, releases its maps and
    // fixes its light code.
    static void SwitchOffShadowGenerator(NiShadowGenerator* generator, bool updateReceivers);
    static void SetMaxActiveShadowGenerators(uint32_t count);
    static uint32_t GetMaxActiveShadowGenerators();
    static void MarkActiveShadowMapsDirty();

    // Click generators.
    static bool RegisterClickGenerator(NiShadowClickGenerator* clickGenerator);
    static bool SetActiveClickGenerator(const NiFixedString& name);
    static bool SetActiveClickGenerator(NiShadowClickGenerator* clickGenerator);
    static NiShadowClickGenerator* GetActiveClickGenerator();
    // Lets the active click generator install its callbacks in the generator, by light type.
    static void PrepareShadowGenerator(NiShadowGenerator* generator);

    // The frame's clicks: emptied, then filled by the active click generator.
    static const RenderClickList* GetRenderClicks();
    static const RenderClickList* GetRenderClickList();
    static void AppendRenderClick(NiRenderClick* click);

    static void SetCamera(NiCamera* camera);
    static NiCamera* GetCamera();
    static void SetCullingProcess(NiCullingProcess* culler);
    static NiCullingProcess* GetCullingProcess();

    // Both majors above 1 give support; otherwise the manager is deactivated and false returned.
    static bool SetShaderModelSupport(uint32_t vertexMajor, uint32_t pixelMajor);
    static bool GetShaderModelSupport();
    static bool GetActive();
    // Final: switches every generator off.
    static void Deactivate();

    // Shared drawing resources, by light index (0 directional, 1 point, 2 spot).
    static NiMaterial* GetShadowWriteMaterial(uint32_t lightIndex);
    static NiMaterialSwapProcessor* GetMaterialSwapProcessor(uint32_t lightIndex);
    static NiShadowClickValidator* GetShadowClickValidator();

    // The shadow-map pool.
    static NiShadowMap* CreateShadowMap(uint32_t width, uint32_t height, const NiTexture::FormatPrefs& prefs);
    static NiShadowCubeMap* CreateShadowCubeMap(uint32_t edge, const NiTexture::FormatPrefs& prefs);
    static bool DeleteShadowMap(NiShadowMap* map);
    static bool DeleteShadowCubeMap(NiShadowCubeMap* map);
    static void DeleteAllShadowMaps();
    static void DeleteAllShadowCubeMaps();
    // A free map of the format; with exact false the closest size (first one on ties). The pool
    // entry, when asked for, lets AssignShadowMap take the map out without a search.
    static NiShadowMap* FindShadowMap(uint32_t width, uint32_t height, const NiTexture::FormatPrefs& prefs,
                                      bool exact, NiTListIterator* poolEntry = nullptr);
    static NiShadowCubeMap* FindShadowCubeMap(uint32_t edge, const NiTexture::FormatPrefs& prefs, bool exact,
                                              NiTListIterator* poolEntry = nullptr);
    // A depth buffer of an existing map that fits the colour buffer, else a new one.
    static NiDepthStencilBuffer* FindDepthStencilBuffer(Ni2DBuffer* colorBuffer);
    static const ShadowMapList* GetShadowMaps();
    static const ShadowMapList* GetFreeShadowMaps();
    static const ShadowCubeMapList* GetShadowCubeMaps();
    static const ShadowCubeMapList* GetFreeShadowCubeMaps();
    // Moves a map between the free pool and assignment (a cube map goes to the cube pool).
    static void RemoveFromFreePool(NiShadowMap* map, NiTListIterator poolEntry = nullptr);
    static void ReturnToFreePool(NiShadowMap* map);
    static uint32_t GetMaxTextureMemoryAllocation();
    static uint32_t GetCurrentTextureMemoryAllocation();
    static void SetPurgeShadowMapsCallback(PurgeFunction function);
    static PurgeFunction GetPurgeShadowMapsCallback();
    static bool DefaultPurgeShadowMaps(uint32_t neededBytes, GeneratorList& activeGenerators,
                                       ShadowMapList& freeShadowMaps, ShadowCubeMapList& freeShadowCubeMaps,
                                       bool mayDeactivate);

    ~NiShadowManager();
    NiShadowManager(const NiShadowManager&) = delete;
    NiShadowManager& operator=(const NiShadowManager&) = delete;

private:
    NiShadowManager();

    bool WithinBudget(uint32_t extra) const;
    bool InitializeShadowMap(NiShadowMap* map, uint32_t width, uint32_t height,
                             const NiTexture::FormatPrefs& prefs);
    bool InitializeShadowCubeMap(NiShadowCubeMap* map, uint32_t edge, const NiTexture::FormatPrefs& prefs);
    void DestroyShadowMap(NiShadowMap* map);
    void DestroyShadowCubeMap(NiShadowCubeMap* map);

    static NiShadowManager* ms_pkShadowManager;

    NiShadowTechnique* m_apkActiveShadowTechniques[MAX_ACTIVE_SHADOWTECHNIQUE_SLOTS] = {};
    NiShadowTechnique* m_apkKnownShadowTechniques[MAX_KNOWN_SHADOWTECHNIQUES] = {};
    NiMaterialPtr m_aspShadowWriteMaterials[3];
    ShadowMapList m_kShadowMaps;
    ShadowMapList m_kFreeShadowMaps;
    ShadowCubeMapList m_kShadowCubeMaps;
    ShadowCubeMapList m_kFreeShadowCubeMaps;
    std::vector<NiPointer<NiShadowClickGenerator>> m_kClickGenerators;
    int32_t m_iActiveClickGenerator = -1;
    uint32_t m_uiTextureMemoryInUse = 0;
    PurgeFunction m_pfnPurgeShadowMaps = &DefaultPurgeShadowMaps;
    uint32_t m_uiMaxActiveShadowGenerators = kDefaultMaxActiveShadowGenerators;
    uint32_t m_uiTextureMemoryBudget = kDefaultTextureMemoryBudget;
    bool m_bActive = true;
    bool m_bShaderModelSupport = false;
    NiCameraPtr m_spCamera;
    NiCullingProcessPtr m_spCullingProcess;
    NiPointer<NiMaterialSwapProcessor> m_aspMaterialSwapProcessors[3];
    NiPointer<NiShadowClickValidator> m_spShadowClickValidator;
    GeneratorList m_kGenerators;
    GeneratorList m_kActiveGenerators;
    RenderClickList m_kRenderClicks;
    char m_acLastError[260] = {};
};
