// The renderable leaf of the scene graph: shared vertex data, an optional skin, the property and
// effect states the update passes push down, a list of material instances of which one is
// active, and the range of triangles drawn. The renderer draws it through RenderImmediate.
#pragma once

#include "engine/core/NiAVObject.h"
#include "engine/core/NiDynamicEffectState.h"
#include "engine/core/NiGeometryData.h"
#include "engine/core/NiMaterialInstance.h"
#include "engine/core/NiShaderDeclaration.h"
#include "engine/core/NiSkinInstance.h"

#include <cstdint>
#include <vector>

class NiRenderer;

class NiGeometry : public NiAVObject
{
    NiDeclareRTTI;

public:
    static constexpr uint32_t kDefaultExtraData = NiMaterialInstance::kDefaultExtraData;

    ~NiGeometry() override;

    // Slots added after the scene-object slots, in order.
    virtual void RenderImmediate(NiRenderer* renderer);
    // Null is ignored.
    virtual void SetModelData(NiGeometryData* data);
    virtual void SetDrawRange(uint16_t first, uint16_t count);
    virtual void CalculateNormals();
    // Static data unless a controller changes the vertices or the skin is deformed on the CPU.
    virtual void UpdateDataConsistency(bool assumeHardwareSkinning);

    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void ProcessClone(NiCloningProcess& cloning) override;
    void PostLinkObject(NiStream& stream) override;

    void ApplyTransform(const NiMatrix3& rotation, const NiPoint3& translation, bool onLeft) override;
    void SetMaterialNeedsUpdate(bool needsUpdate) override;
    void SetDefaultMaterialNeedsUpdateFlag(bool flag) override;
    bool SetSelectiveUpdateFlags(bool& selectiveUpdate, bool selectiveUpdateTransforms, bool& rigid) override;
    void UpdatePropertiesDownward(NiPropertyState* parentState) override;
    void UpdateEffectsDownward(NiDynamicEffectState* parentState) override;
    void UpdateWorldBound() override;
    void OnVisible(NiCullingProcess& culler) override;
    void PurgeRendererData(NiRenderer* renderer) override;

    NiGeometryData* GetModelData() const { return m_spModelData; }
    NiSkinInstance* GetSkinInstance() const;
    void SetSkinInstance(NiSkinInstance* skin);
    NiPropertyStatePtr GetPropertyState() const { return m_spPropertyState; }
    void SetPropertyState(NiPropertyState* state) { m_spPropertyState = state; }
    NiDynamicEffectState* GetEffectState() const;
    void SetEffectState(NiDynamicEffectState* state);
    uint16_t GetFirstDrawnTriangle() const { return m_usFirstDrawnTriangle; }
    uint16_t GetDrawnTriangleCount() const { return m_usDrawnTriangleCount; }
    uint32_t GetUserWord() const { return m_uiUserWord; }
    void SetUserWord(uint32_t word) { m_uiUserWord = word; }
    bool GetDefaultMaterialNeedsUpdateFlag() const { return m_bDefaultMaterialNeedsUpdate; }
    // The data's method bits, masked but not shifted.
    uint16_t GetNormalBinormalTangentMethod() const;
    // The data's answer, or else the skin's.
    bool ContainsVertexData(uint32_t semantic) const;
    // The declaration built for the geometry's materials.
    NiShaderDeclaration* GetShaderDeclaration() const { return m_spShaderDecl; }
    void SetShaderDeclaration(NiShaderDeclaration* declaration);

    // Material list.
    bool ApplyMaterial(NiMaterial* material, uint32_t extraData = kDefaultExtraData);
    bool ApplyAndSetActiveMaterial(NiMaterial* material, uint32_t extraData = kDefaultExtraData);
    bool SetActiveMaterial(NiMaterial* material);
    bool RemoveMaterial(NiMaterial* material);
    bool IsMaterialApplied(NiMaterial* material) const;
    uint32_t GetMaterialCount() const { return static_cast<uint32_t>(m_kMaterials.size()); }
    // Callers pass an index below the count.
    const NiMaterialInstance* GetMaterialInstanceAt(uint32_t index) const { return &m_kMaterials[index]; }
    NiMaterial* GetActiveMaterial() const;
    const NiMaterialInstance* GetActiveMaterialInstance() const;
    // The active material's shader, letting the material make or confirm it first; null without
    // an active material or when the material has none.
    NiShader* ComputeShaderFromMaterial();
    // The active material's last shader, without asking the material.
    NiShader* GetShaderFromMaterial() const;
    int32_t GetActiveMaterialIndex() const { return m_iActiveMaterial; }
    // The texturing property a material variation was first applied over; empty before that.
    NiProperty* GetSourceTexturingProperty() const { return m_spSourceTexturing; }
    void SetSourceTexturingProperty(NiProperty* property) { m_spSourceTexturing = property; }

protected:
    NiGeometry() = default;
    explicit NiGeometry(NiGeometryData* data);

    void CopyMembers(NiGeometry* dest, NiCloningProcess& cloning);
    int32_t FindMaterial(const NiMaterial* material) const;
    // Appends an instance, doubling the list's room when it is full.
    void AppendMaterialInstance(NiMaterial* material, uint32_t extraData);
    // Whether the current renderer deforms skins on the device; false with no renderer.
    static bool QueryRendererFlags(uint32_t& flags);

    uint32_t m_uiUserWord = 0;
    NiPropertyStatePtr m_spPropertyState;
    NiPointer<NiDynamicEffectState> m_spEffectState;
    NiGeometryDataPtr m_spModelData;
    NiPointer<NiSkinInstance> m_spSkinInstance;
    uint16_t m_usFirstDrawnTriangle = 0;
    uint16_t m_usDrawnTriangleCount = 0xFFFF;
    std::vector<NiMaterialInstance> m_kMaterials;
    int32_t m_iActiveMaterial = -1;
    NiShaderDeclarationPtr m_spShaderDecl;
    bool m_bDefaultMaterialNeedsUpdate = true;
    NiPropertyPtr m_spSourceTexturing;
};

NiSmartPointer(NiGeometry);
