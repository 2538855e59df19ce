// One pass of a D3D shader: its render-state group, texture stages, optional vertex and pixel
// programs with their constant maps, and the software-vertex-processing choice. Pooled; counted
// by the shader's pass array and its current-pass pointer.
#pragma once

#include "engine/core/NiFixedString.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiSkinPartition.h"

#include <cstdint>

class NiBound;
class NiD3DPixelShader;
class NiD3DRenderStateGroup;
class NiD3DShaderConstantMap;
class NiD3DTextureStage;
class NiD3DVertexShader;
class NiDX9Renderer;
class NiDX9RenderState;
class NiDynamicEffectState;
class NiGeometry;
class NiGeometryBufferData;
class NiPropertyState;
class NiSkinInstance;
class NiTransform;
template <class T> class NiD3DObjectPool;
namespace plat::d3d9
{
class Device;
}

class NiD3DPass
{
public:
    static constexpr uint32_t kMaxStages = 16;

    NiD3DPass();
    virtual ~NiD3DPass();
    NiD3DPass(const NiD3DPass&) = delete;
    NiD3DPass& operator=(const NiD3DPass&) = delete;

    virtual uint32_t SetupShaderPrograms(NiGeometry* geometry, const NiSkinInstance* skin,
                                         const NiSkinPartition::Partition* partition,
                                         NiGeometryBufferData* bufferData,
                                         const NiPropertyState* propertyState,
                                         const NiDynamicEffectState* effectState, const NiTransform& world,
                                         const NiBound& worldBound, uint32_t pass);
    virtual uint32_t SetupRenderingPass(NiGeometry* geometry, const NiSkinInstance* skin,
                                        NiGeometryBufferData* bufferData,
                                        const NiPropertyState* propertyState,
                                        const NiDynamicEffectState* effectState, const NiTransform& world,
                                        const NiBound& worldBound);
    virtual uint32_t PostProcessRenderingPass(uint32_t pass);

    static NiD3DPass* CreateNewPass();
    static void ReturnPassToPool(NiD3DPass* pass);
    void IncRefCount() { ++m_iRefCount; }
    // Returns the pass to its pool at 0.
    void DecRefCount();
    int32_t GetRefCount() const { return m_iRefCount; }
    bool IsPooled() const { return m_bPooled; }

    // 1 when the index is at or beyond the samplers in use.
    uint32_t SetStage(uint32_t index, NiD3DTextureStage* stage);
    NiD3DTextureStage* GetStage(uint32_t index) const
    {
        return index < kMaxStages ? m_apkStages[index] : nullptr;
    }
    uint32_t GetStageArraySize() const { return m_uiArraySize; }
    bool HasRoomForStages(uint32_t count) const;
    uint32_t GetCurrentStage() const { return m_uiCurrentStage; }
    uint32_t GetStageCount() const { return m_uiStageCount; }
    uint32_t GetTexturedStageCount() const { return m_uiTexturedStageCount; }

    NiD3DRenderStateGroup* GetRenderStateGroup() const { return m_pkRenderStateGroup; }
    void SetRenderStateGroup(NiD3DRenderStateGroup* group) { m_pkRenderStateGroup = group; }
    // The pass's group, taken from the pool when it has none.
    NiD3DRenderStateGroup* GetOrCreateRenderStateGroup();

    NiD3DPixelShader* GetPixelShader() const;
    void SetPixelShader(NiD3DPixelShader* program);
    NiD3DVertexShader* GetVertexShader() const;
    void SetVertexShader(NiD3DVertexShader* program);
    NiD3DShaderConstantMap* GetPixelConstantMap() const;
    void SetPixelConstantMap(NiD3DShaderConstantMap* map);
    NiD3DShaderConstantMap* GetVertexConstantMap() const;
    void SetVertexConstantMap(NiD3DShaderConstantMap* map);
    bool GetSoftwareVertexProcessing() const { return m_bSoftwareVP; }
    void SetSoftwareVertexProcessing(bool software) { m_bSoftwareVP = software; }
    // Program texts the pass keeps for its owner: 0 file name, 1 entry point, 2 target.
    const NiFixedString& GetPixelText(uint32_t index) const { return m_akPixelText[index % 3]; }
    void SetPixelText(uint32_t index, const NiFixedString& text) { m_akPixelText[index % 3] = text; }
    const NiFixedString& GetVertexText(uint32_t index) const { return m_akVertexText[index % 3]; }
    void SetVertexText(uint32_t index, const NiFixedString& text) { m_akVertexText[index % 3] = text; }

    // Shader-system state.
    static void CreatePool();
    static void DestroyPool();
    static NiD3DObjectPool<NiD3DPass>* GetPool() { return ms_pkPool; }
    static void SetRenderer(NiDX9Renderer* renderer);

private:
    void Clear();

    uint32_t m_uiCurrentStage = 0;
    uint32_t m_uiStageCount = 0;
    uint32_t m_uiTexturedStageCount = 0;
    uint32_t m_uiArraySize = 0;
    NiD3DTextureStage* m_apkStages[kMaxStages] = {};
    NiD3DRenderStateGroup* m_pkRenderStateGroup = nullptr;
    NiPointer<NiD3DShaderConstantMap> m_spPixelConstantMap;
    NiFixedString m_akPixelText[3];
    NiPointer<NiD3DPixelShader> m_spPixelShader;
    NiPointer<NiD3DShaderConstantMap> m_spVertexConstantMap;
    NiFixedString m_akVertexText[3];
    NiPointer<NiD3DVertexShader> m_spVertexShader;
    bool m_bSoftwareVP = false;
    bool m_bPooled = false;
    int32_t m_iRefCount = 0;

    static NiD3DObjectPool<NiD3DPass>* ms_pkPool;
    static plat::d3d9::Device* ms_pkD3DDevice;
    static NiDX9Renderer* ms_pkRenderer;
    static NiDX9RenderState* ms_pkRenderState;
};
