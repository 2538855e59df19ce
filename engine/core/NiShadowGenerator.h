// Makes one light cast shadows: its technique, flags, caster and receiver exclusions, depth bias,
// size hint and shadow-camera ranges. Its shadow maps are reached through callbacks that a shadow
// click generator installs; the shadow manager keeps the map pool and the generator lists.
#pragma once

#include "engine/core/NiObject.h"
#include "engine/core/NiTPointerList.h"

#include <cstdint>

class NiDynamicEffect;
class NiDynamicEffectState;
class NiGeometry;
class NiNode;
class NiPropertyState;
class NiShadowMap;
class NiShadowTechnique;
class NiSkinInstance;

class NiShadowGenerator : public NiObject
{
    NiDeclareRTTI;

public:
    // Flag bits; bits 10 to 15 stay zero.
    enum : uint16_t
    {
        DIRTY_SHADOWMAP = 0x0001,
        DIRTY_RENDERVIEWS = 0x0002,
        STATIC = 0x0004,
        ACTIVE = 0x0008,
        RENDER_BACKFACES = 0x0010,
        STRICTLY_OBSERVE_SIZE_HINT = 0x0020,
        AUTO_CALC_NEARCLIPPING = 0x0040,
        AUTO_CALC_FARCLIPPING = 0x0080,
        AUTO_CALC_DIR_FRUSTUM_WIDTH = 0x0100,
        AUTO_CALC_DIR_FRUSTUM_POSITION = 0x0200,
        DEFAULT_FLAGS = 0x03DB,
    };

    // Index of per-light-type tables, from the light's effect code.
    enum LightIndex : uint32_t
    {
        LIGHT_DIRECTIONAL = 0,
        LIGHT_POINT = 1,
        LIGHT_SPOT = 2,
        LIGHT_NONE = 3,
    };
    static uint32_t GetLightIndex(uint8_t effectType);

    // Map index that asks the get-map callback for the generator's only map.
    static constexpr uint32_t kAnyMapIndex = 255;
    static constexpr uint16_t kDefaultSizeHint = 1024;
    // Constant ids the default shader-constant callback answers.
    static constexpr uint32_t kDepthBiasConstant = 28;
    static constexpr uint32_t kVSMPowerEpsilonConstant = 29;

    using GetShadowMapFunction = NiShadowMap* (*)(NiShadowGenerator* generator, uint32_t face,
                                                  uint32_t mapIndex);
    using AssignShadowMapFunction = bool (*)(NiShadowGenerator* generator, uint32_t face, NiShadowMap* map,
                                             uint32_t mapIndex);
    using GetShadowMapByIndexFunction = NiShadowMap* (*)(NiShadowGenerator* generator, uint32_t index);
    using GetShadowMapCountFunction = uint32_t (*)(NiShadowGenerator* generator);
    // Writes four floats for a shader constant; false when the id is not one it knows.
    using GetShaderConstantDataFunction = bool (*)(float* output, NiShadowGenerator* generator,
                                                   uint32_t constantId, const NiPropertyState* propertyState,
                                                   NiGeometry* geometry, NiSkinInstance* skin,
                                                   NiDynamicEffectState* effectState);
    using ReleaseAllShadowMapsFunction = void (*)(NiShadowGenerator* generator);

    using NodeList = NiTPointerList<NiNode*>;
    using GeometryList = NiTPointerList<NiGeometry*>;

    NiShadowGenerator();
    // The active bit follows the light's switch.
    explicit NiShadowGenerator(NiDynamicEffect* light);
    ~NiShadowGenerator() override;

    // Flags, one accessor pair per bit.
    uint16_t GetFlags() const { return m_uFlags; }
    void SetFlags(uint16_t flags) { m_uFlags = static_cast<uint16_t>(flags & 0x03FF); }
    bool GetRenderViewsDirty() const { return GetBit(DIRTY_RENDERVIEWS); }
    void SetRenderViewsDirty(bool dirty) { SetBit(DIRTY_RENDERVIEWS, dirty); }
    bool GetStatic() const { return GetBit(STATIC); }
    void SetStatic(bool isStatic) { SetBit(STATIC, isStatic); }
    bool GetActive() const { return GetBit(ACTIVE); }
    bool GetRenderBackfaces() const { return GetBit(RENDER_BACKFACES); }
    void SetRenderBackfaces(bool backfaces) { SetBit(RENDER_BACKFACES, backfaces); }
    bool GetStrictlyObserveSizeHint() const { return GetBit(STRICTLY_OBSERVE_SIZE_HINT); }
    void SetStrictlyObserveSizeHint(bool strict) { SetBit(STRICTLY_OBSERVE_SIZE_HINT, strict); }
    bool GetAutoCalcNearClippingDist() const { return GetBit(AUTO_CALC_NEARCLIPPING); }
    void SetAutoCalcNearClippingDist(bool on) { SetBit(AUTO_CALC_NEARCLIPPING, on); }
    bool GetAutoCalcFarClippingDist() const { return GetBit(AUTO_CALC_FARCLIPPING); }
    void SetAutoCalcFarClippingDist(bool on) { SetBit(AUTO_CALC_FARCLIPPING, on); }
    bool GetAutoCalcDirLightFrustumWidth() const { return GetBit(AUTO_CALC_DIR_FRUSTUM_WIDTH); }
    void SetAutoCalcDirLightFrustumWidth(bool on) { SetBit(AUTO_CALC_DIR_FRUSTUM_WIDTH, on); }
    bool GetAutoCalcDirLightFrustumPosition() const { return GetBit(AUTO_CALC_DIR_FRUSTUM_POSITION); }
    void SetAutoCalcDirLightFrustumPosition(bool on) { SetBit(AUTO_CALC_DIR_FRUSTUM_POSITION, on); }

    NiShadowTechnique* GetShadowTechnique() const { return m_pkShadowTechnique; }
    void SetShadowTechnique(NiShadowTechnique* technique) { m_pkShadowTechnique = technique; }
    float GetDepthBias() const { return m_fDepthBias; }
    void SetDepthBias(float bias) { m_fDepthBias = bias; }
    float GetNearClippingDist() const { return m_fNearClippingDist; }
    void SetNearClippingDist(float distance) { m_fNearClippingDist = distance; }
    float GetFarClippingDist() const { return m_fFarClippingDist; }
    void SetFarClippingDist(float distance) { m_fFarClippingDist = distance; }
    float GetDirLightFrustumWidth() const { return m_fDirLightFrustumWidth; }
    void SetDirLightFrustumWidth(float width) { m_fDirLightFrustumWidth = width; }
    uint16_t GetSizeHint() const { return m_usSizeHint; }
    void SetSizeHint(uint16_t size) { m_usSizeHint = size; }
    NiDynamicEffect* GetAssignedDynamicEffect() const { return m_pkDynEffect; }
    // Only stores the pointer: the shadow manager links the light back when it registers us.
    void SetAssignedDynamicEffect(NiDynamicEffect* light) { m_pkDynEffect = light; }
    void* GetExtraData() const { return m_pvExtraData; }
    void SetExtraData(void* data) { m_pvExtraData = data; }

    // Callbacks, null until a click generator installs them.
    GetShadowMapFunction GetGetShadowMapFunction() const { return m_pfnGetShadowMap; }
    void SetGetShadowMapFunction(GetShadowMapFunction function) { m_pfnGetShadowMap = function; }
    AssignShadowMapFunction GetAssignShadowMapFunction() const { return m_pfnAssignShadowMap; }
    void SetAssignShadowMapFunction(AssignShadowMapFunction function) { m_pfnAssignShadowMap = function; }
    GetShadowMapByIndexFunction GetGetShadowMapByIndexFunction() const { return m_pfnGetShadowMapByIndex; }
    void SetGetShadowMapByIndexFunction(GetShadowMapByIndexFunction function)
    {
        m_pfnGetShadowMapByIndex = function;
    }
    GetShadowMapCountFunction GetGetShadowMapCountFunction() const { return m_pfnGetShadowMapCount; }
    void SetGetShadowMapCountFunction(GetShadowMapCountFunction function)
    {
        m_pfnGetShadowMapCount = function;
    }
    GetShaderConstantDataFunction GetGetShaderConstantDataFunction() const
    {
        return m_pfnGetShaderConstantData;
    }
    void SetGetShaderConstantDataFunction(GetShaderConstantDataFunction function)
    {
        m_pfnGetShaderConstantData = function;
    }
    ReleaseAllShadowMapsFunction GetReleaseAllShadowMapsFunction() const { return m_pfnReleaseAllShadowMaps; }
    void SetReleaseAllShadowMapsFunction(ReleaseAllShadowMapsFunction function)
    {
        m_pfnReleaseAllShadowMaps = function;
    }
    // Installs the single-map callbacks below.
    void SetDefaultCallbacks();

    // The single-map callbacks: the extra-data word holds the generator's one map.
    static NiShadowMap* SingleShadowMapGetShadowMap(NiShadowGenerator* generator, uint32_t face,
                                                    uint32_t mapIndex);
    static bool SingleShadowMapAssignShadowMap(NiShadowGenerator* generator, uint32_t face, NiShadowMap* map,
                                               uint32_t mapIndex);
    static NiShadowMap* SingleShadowMapGetShadowMapByIndex(NiShadowGenerator* generator, uint32_t index);
    static uint32_t SingleShadowMapGetShadowMapCount(NiShadowGenerator* generator);
    static bool SingleShadowMapGetShaderConstantData(float* output, NiShadowGenerator* generator,
                                                     uint32_t constantId,
                                                     const NiPropertyState* propertyState,
                                                     NiGeometry* geometry, NiSkinInstance* skin,
                                                     NiDynamicEffectState* effectState);
    static void SingleShadowMapReleaseAllShadowMaps(NiShadowGenerator* generator);

    // Map access through the callbacks (null or 0 without them).
    NiShadowMap* GetShadowMap(uint32_t face = 0, uint32_t mapIndex = 0);
    NiShadowMap* GetOwnedShadowMap(uint32_t index);
    uint32_t GetShadowMapCount();
    bool GetShaderConstantData(float* output, uint32_t constantId, const NiPropertyState* propertyState,
                               NiGeometry* geometry = nullptr, NiSkinInstance* skin = nullptr,
                               NiDynamicEffectState* effectState = nullptr);

    // Whether the generator ends in the requested state.
    bool SetActive(bool active, bool updateReceivers = false);
    void MarkShadowMapsDirty();
    bool AreShadowMapsDirty();
    // Takes a map from the manager's free pool (by the pool entry when the caller has it).
    bool AssignShadowMap(NiShadowMap* map, uint32_t face = 0, NiTListIterator poolEntry = nullptr,
                         uint32_t mapIndex = 0);
    void ReleaseAllShadowMaps();
    void UpdateReceivers();
    GeometryList& GetCasterGeometryList(GeometryList& casters);
    GeometryList& GetReceiverGeometryList(GeometryList& receivers);
    bool IsUnaffectedReceiverNode(NiNode* node) const;
    bool IsUnaffectedReceiverGeometry(NiGeometry* geometry) const;
    bool UsingDefaultDepthBias() const;

    // Caster and receiver exclusions.
    void AttachUnaffectedCasterNode(NiNode* node);
    void DetachUnaffectedCasterNode(NiNode* node);
    void DetachAllUnaffectedCasterNodes();
    const NodeList& GetUnaffectedCasterNodeList() const { return m_kUnaffectedCasterList; }
    void AttachUnaffectedReceiverNode(NiNode* node);
    void DetachUnaffectedReceiverNode(NiNode* node);
    void DetachAllUnaffectedReceiverNodes();
    const NodeList& GetUnaffectedReceiverNodeList() const { return m_kUnaffectedReceiverList; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void ProcessClone(NiCloningProcess& cloning) override;
    bool StreamCanSkip() override { return true; }

    // The stream's create function for "NiShadowGenerator".
    static NiObject* CreateObject();

    // Oldest file version that stores the clipping distances and frustum width.
    static constexpr uint32_t kFirstVersionWithClipping = 0x14030007; // 20.3.0.7

private:
    bool GetBit(uint16_t mask) const { return (m_uFlags & mask) != 0; }
    void SetBit(uint16_t mask, bool on)
    {
        m_uFlags = static_cast<uint16_t>(on ? (m_uFlags | mask) : (m_uFlags & ~mask));
    }
    // The light code follows the active bit.
    void UpdateLightCode();
    void CollectGeometry(GeometryList& list, const NodeList& generatorNodes) const;

    uint16_t m_uFlags = DEFAULT_FLAGS;
    NiShadowTechnique* m_pkShadowTechnique = nullptr;
    NodeList m_kUnaffectedCasterList;
    NodeList m_kUnaffectedReceiverList;
    GetShadowMapFunction m_pfnGetShadowMap = nullptr;
    AssignShadowMapFunction m_pfnAssignShadowMap = nullptr;
    GetShadowMapByIndexFunction m_pfnGetShadowMapByIndex = nullptr;
    GetShadowMapCountFunction m_pfnGetShadowMapCount = nullptr;
    GetShaderConstantDataFunction m_pfnGetShaderConstantData = nullptr;
    ReleaseAllShadowMapsFunction m_pfnReleaseAllShadowMaps = nullptr;
    NiDynamicEffect* m_pkDynEffect = nullptr;
    void* m_pvExtraData = nullptr;
    float m_fDepthBias = 0.0f;
    float m_fNearClippingDist = 0.0f;
    float m_fFarClippingDist = 0.0f;
    float m_fDirLightFrustumWidth = 0.0f;
    uint16_t m_usSizeHint = kDefaultSizeHint;
};

NiSmartPointer(NiShadowGenerator);
