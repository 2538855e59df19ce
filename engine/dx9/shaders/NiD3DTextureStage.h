// One device texture stage of a pass: its texture, its stage-state group and its
// texture-coordinate transform; pooled and reference counted by the passes that hold it.
#pragma once

#include "engine/core/NiFixedString.h"
#include "engine/core/NiPointer.h"
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

class NiD3DTextureStageGroup;
class NiDX9Renderer;
class NiDX9RenderState;
class NiGlobalConstantEntry;
class NiMatrix3;
class NiPoint3;
class NiTexture;
template <class T> class NiD3DObjectPool;
namespace plat::d3d9
{
class Device;
}

class NiD3DTextureStage
{
public:
    // Transform mode: bits 28-31 the source, bits 0-27 the kind + 1 (0 sends the source as is).
    static constexpr uint32_t kSourceMask = 0xF0000000u;
    static constexpr uint32_t kSourceShift = 28;
    static constexpr uint32_t kKindMask = 0x0FFFFFFFu;
    static constexpr uint32_t SOURCE_DIRECT = 0;
    static constexpr uint32_t SOURCE_GLOBAL = 1;
    static constexpr uint32_t SOURCE_STAGE = 2;

    // Fills a stage's coordinate source, transform flags and matrix for a texture effect.
    using TexCoordCallback = void (*)(const NiMatrix3& rotation, const NiPoint3& translation,
                                      NiD3DTextureStage* stage, bool save, NiDX9Renderer* renderer);
    static constexpr uint32_t kTexCoordCallbacks = 5;

    NiD3DTextureStage();
    ~NiD3DTextureStage();
    NiD3DTextureStage(const NiD3DTextureStage&) = delete;
    NiD3DTextureStage& operator=(const NiD3DTextureStage&) = delete;

    static NiD3DTextureStage* CreateNewStage();
    static void ReturnStageToPool(NiD3DTextureStage* stage);
    void IncRefCount() { ++m_iRefCount; }
    // Returns the stage to its pool at 0.
    void DecRefCount();
    int32_t GetRefCount() const { return m_iRefCount; }

    uint32_t GetStage() const { return m_uiStage; }
    void SetStage(uint32_t stage) { m_uiStage = stage; }
    NiTexture* GetTexture() const { return m_pkTexture; }
    void SetTexture(NiTexture* texture) { m_pkTexture = texture; }
    NiD3DTextureStageGroup* GetTextureStageGroup() const { return m_pkGroup; }
    uint32_t GetTransformMode() const { return m_uiTransformMode; }
    void SetTransformMode(uint32_t mode, const NiFixedString& globalName = NiFixedString());
    NiGlobalConstantEntry* GetGlobalConstant() const;
    plat::d3d9::Matrix& GetTextureTransformation() { return m_kTextureTransform; }
    const plat::d3d9::Matrix& GetTextureTransformation() const { return m_kTextureTransform; }
    bool GetUseTextureTransformation() const { return m_bUseTextureTransform; }
    void SetUseTextureTransformation(bool use) { m_bUseTextureTransform = use; }
    bool IsPooled() const { return m_bPooled; }
    // Where a generated material's sampler finds its texture at draw time: a map of the texturing
    // property (map id) or an object of the effect state (object-texture word: kind << 8 | index).
    uint32_t GetMapID() const { return m_uiMapID; }
    void SetMapID(uint32_t id) { m_uiMapID = id; }
    uint16_t GetObjTextureFlags() const { return m_usObjTextureFlags; }
    void SetObjTextureFlags(uint16_t flags) { m_usObjTextureFlags = flags; }

    void SetStageState(uint32_t state, uint32_t value, bool save = false);
    void SetSamplerState(uint32_t index, uint32_t value);
    void SetClampMode(uint32_t mode);
    void SetFilterMode(uint32_t mode);

    bool ApplyStage(uint32_t stage);
    bool SetupTexture(uint32_t stage);
    static void DisableStagesFrom(uint32_t firstStage);

    // Shader-system state.
    static void CreatePool();
    static void DestroyPool();
    static NiD3DObjectPool<NiD3DTextureStage>* GetPool() { return ms_pkPool; }
    static void SetRenderer(NiDX9Renderer* renderer);
    static NiDX9Renderer* GetRenderer() { return ms_pkRenderer; }
    static void InstallTexCoordCallbacks();
    static void RemoveTexCoordCallbacks();
    static TexCoordCallback GetTexCoordCallback(uint32_t kind)
    {
        return kind < kTexCoordCallbacks ? ms_apfnTexCoord[kind] : nullptr;
    }
    // Filled by the renderer from the device capabilities.
    static void SetClampTable(uint32_t mode, uint32_t addressU, uint32_t addressV);
    static void SetFilterTable(uint32_t mode, uint32_t minFilter, uint32_t magFilter, uint32_t mipFilter);
    static void SetProjectedTextureFlags(uint32_t flags) { ms_uiProjectedFlags = flags; }
    static uint32_t GetProjectedTextureFlags() { return ms_uiProjectedFlags; }

private:
    void Clear();
    void SendTransform(uint32_t stage);

    uint32_t m_uiStage = 0;
    NiTexture* m_pkTexture = nullptr;
    uint32_t m_uiReserved = 0;
    uint32_t m_uiMapID = 0;
    uint16_t m_usObjTextureFlags = 0;
    NiD3DTextureStageGroup* m_pkGroup = nullptr;
    uint32_t m_uiTransformMode = 0;
    NiPointer<NiGlobalConstantEntry> m_spGlobalConstant;
    plat::d3d9::Matrix m_kTextureTransform{};
    bool m_bUseTextureTransform = false;
    bool m_bPooled = false;
    int32_t m_iRefCount = 0;

    static NiD3DObjectPool<NiD3DTextureStage>* ms_pkPool;
    static plat::d3d9::Device* ms_pkD3DDevice;
    static NiDX9Renderer* ms_pkRenderer;
    static NiDX9RenderState* ms_pkRenderState;
    static TexCoordCallback ms_apfnTexCoord[kTexCoordCallbacks];
    static uint32_t ms_auiClamp[4][2];
    static uint32_t ms_auiFilter[6][3];
    static uint32_t ms_uiProjectedFlags;
};
