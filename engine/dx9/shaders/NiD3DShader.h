// A D3D shader: passes with a shader-wide render-state group, a vertex declaration and
// shader-wide constant maps, and the pipeline the renderer runs for every geometry. Every shader
// class keeps this slot order.
#pragma once

#include "engine/dx9/shaders/NiD3DShaderInterface.h"

#include <cstdint>
#include <vector>

class NiD3DPass;
class NiD3DRenderStateGroup;
class NiD3DShaderConstantMap;

class NiD3DShader : public NiD3DShaderInterface
{
    NiDeclareRTTI;

public:
    static constexpr uint32_t kMaxDeclarationEntries = 15;

    NiD3DShader();
    ~NiD3DShader() override;

    bool SetupGeometry(NiGeometry* geometry) override;
    uint32_t PreProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                const NiDynamicEffectState* effectState, const NiTransform& world,
                                const NiBound& worldBound) override;
    uint32_t UpdatePipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                            NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                            const NiDynamicEffectState* effectState, const NiTransform& world,
                            const NiBound& worldBound) override;
    uint32_t SetupRenderingPass(NiGeometry* geometry, const NiSkinInstance* skin,
                                NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                const NiDynamicEffectState* effectState, const NiTransform& world,
                                const NiBound& worldBound) override;
    uint32_t SetupTransformations(NiGeometry* geometry, const NiSkinInstance* skin,
                                  const NiSkinPartition::Partition* partition,
                                  NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                  const NiDynamicEffectState* effectState, const NiTransform& world,
                                  const NiBound& worldBound) override;
    uint32_t SetupShaderPrograms(NiGeometry* geometry, const NiSkinInstance* skin,
                                 const NiSkinPartition::Partition* partition,
                                 NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                 const NiDynamicEffectState* effectState, const NiTransform& world,
                                 const NiBound& worldBound) override;
    NiGeometryBufferData* PrepareGeometryForRendering(NiGeometry* geometry,
                                                      const NiSkinPartition::Partition* partition,
                                                      NiGeometryBufferData* bufferData,
                                                      const NiPropertyState* propertyState) override;
    uint32_t PostProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                 NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                 const NiDynamicEffectState* effectState, const NiTransform& world,
                                 const NiBound& worldBound) override;
    // Slot 14: the declaration's entries, at most 15, then the end mark.
    bool GetVertexInputSemantics(NiShaderDeclaration::SemanticDesc* semantics) override;
    uint32_t FirstPass() override;
    uint32_t NextPass() override;
    // Slot 21: whether the pipeline applies the geometry's property state.
    bool SetApplyPropertyState(bool apply) override;

    NiShaderDeclaration* GetShaderDecl() const override;
    void SetShaderDecl(NiShaderDeclaration* declaration) override;
    void DestroyRendererData() override;
    void RecreateRendererData() override;
    bool GetVSPresentAllPasses() const override;
    bool GetVSPresentAnyPass() const override;
    bool GetPSPresentAllPasses() const override;
    bool GetPSPresentAnyPass() const override;
    // Slot 38.
    virtual void ResetPasses();

    uint32_t GetPassCount() const { return m_uiPassCount; }
    uint32_t GetCurrentPassIndex() const { return m_uiCurrentPass; }
    NiD3DPass* GetCurrentPass() const { return m_pkCurrentPass; }
    NiD3DPass* GetPass(uint32_t index) const;
    // Stores a pass (one count taken) at an index; the pass count follows the highest index.
    void SetPass(uint32_t index, NiD3DPass* pass);
    void SetPassCount(uint32_t count) { m_uiPassCount = count; }
    NiD3DRenderStateGroup* GetRenderStateGroup() const { return m_pkRenderStateGroup; }
    void SetRenderStateGroup(NiD3DRenderStateGroup* group) { m_pkRenderStateGroup = group; }
    NiD3DShaderConstantMap* GetPixelConstantMap() const;
    void SetPixelConstantMap(NiD3DShaderConstantMap* map);
    NiD3DShaderConstantMap* GetVertexConstantMap() const;
    void SetVertexConstantMap(NiD3DShaderConstantMap* map);
    bool GetUsePropertyState() const { return m_bUsePropertyState; }
    bool GetUseLightManager() const { return m_bUseLightManager; }
    void SetUseLightManager(bool use) { m_bUseLightManager = use; }

protected:
    void SetCurrentPass(NiD3DPass* pass);

    bool m_bUsePropertyState = true;
    bool m_bUseLightManager = false;
    NiShaderDeclarationPtr m_spShaderDecl;
    NiD3DRenderStateGroup* m_pkRenderStateGroup = nullptr;
    NiPointer<NiD3DShaderConstantMap> m_spPixelConstantMap;
    NiPointer<NiD3DShaderConstantMap> m_spVertexConstantMap;
    uint32_t m_uiCurrentPass = 0;
    uint32_t m_uiPassCount = 0;
    NiD3DPass* m_pkCurrentPass = nullptr;
    // Grows and never shrinks, so rebuilding passes per draw allocates nothing after warm-up.
    std::vector<NiD3DPass*> m_kPasses;
};

NiSmartPointer(NiD3DShader);
