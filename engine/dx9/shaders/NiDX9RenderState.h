// The renderer's one cache of device state: render, texture-stage and sampler states, textures,
// shaders and vertex formats reach the device only when they differ from what it already has.
// It also turns the engine's properties into device states and keeps a saved copy of every state
// so that what a pass changes for one draw can be put back.
#pragma once

#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"
#include "engine/dx9/shaders/NiDX9MaterialRecord.h"
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

class NiAlphaProperty;
class NiDitherProperty;
class NiDX9Renderer;
class NiDX9ShaderConstantCache;
class NiFogProperty;
class NiMaterialProperty;
class NiPropertyState;
class NiShadeProperty;
class NiSpecularProperty;
class NiStencilProperty;
class NiTransform;
class NiWireframeProperty;
class NiZBufferProperty;

namespace plat::d3d9
{
class BaseTexture;
class Device;
class PixelShader;
class VertexDeclaration;
class VertexShader;
} // namespace plat::d3d9

class NiDX9RenderState : public NiRefObject
{
public:
    static constexpr uint32_t kRenderStates = 256;
    static constexpr uint32_t kTextureStages = 16;
    static constexpr uint32_t kTextureStageStates = 33;
    static constexpr uint32_t kSamplerStates = 14;
    // The value every cache entry starts with, so that the first set of a state reaches the device.
    static constexpr uint32_t kUnknownState = 0x7FFFFFFF;
    static constexpr uint32_t kDefaultRenderStateCount = 103;

    using PostDrawCallback = void (*)(NiDX9RenderState* renderState);

    // The manager for the renderer's device; none without a renderer or device.
    static NiDX9RenderState* Create(NiDX9Renderer* renderer, const plat::d3d9::Caps& caps);
    ~NiDX9RenderState() override;

    void SetRenderer(NiDX9Renderer* renderer) { m_pkRenderer = renderer; }
    void SetD3DDevice(plat::d3d9::Device* device);
    plat::d3d9::Device* GetD3DDevice() const { return m_pkD3DDevice; }
    NiDX9ShaderConstantCache* GetShaderConstantCache() const { return m_pkShaderConstantCache; }

    // The full reset: defaults, vertex formats, stages, textures, material and property states.
    void InitRenderState();

    // Render states. Numbers at or above 256 are refused. The compare is inline: most sets find
    // the value already in place.
    void SetRenderState(uint32_t state, uint32_t value)
    {
        if (state < kRenderStates && m_akRenderStates[state].m_uiCurrent != value)
        {
            SendRenderState(state, value);
        }
    }
    uint32_t GetRenderState(uint32_t state) const;
    // Sets a state that a state group puts back later: the value it replaces becomes the saved one.
    void SetRenderStateSaved(uint32_t state, uint32_t value);
    // Puts one state back to its saved value when they differ.
    void RestoreRenderState(uint32_t state);
    void SaveRenderStates();
    void RestoreRenderStates();
    void InitRenderStates();

    // Texture-stage and sampler states. Stages and samplers at or above 16, stage states at or
    // above 33 and sampler states at or above 14 are refused.
    // Inline so that the common call, which finds the value already set, costs no call.
    void SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value)
    {
        if (stage < kTextureStages && state < kTextureStageStates &&
            m_akTextureStageStates[stage][state].m_uiCurrent != value)
        {
            SendTextureStageState(stage, state, value);
        }
    }
    uint32_t GetTextureStageState(uint32_t stage, uint32_t state) const
    {
        return stage < kTextureStages && state < kTextureStageStates
                   ? m_akTextureStageStates[stage][state].m_uiCurrent
                   : kUnknownState;
    }
    void RestoreTextureStageState(uint32_t stage, uint32_t state);
    void SetTextureStageStateSaved(uint32_t stage, uint32_t state, uint32_t value);
    void SetSamplerState(uint32_t sampler, uint32_t state, uint32_t value)
    {
        if (sampler < kTextureStages && state < kSamplerStates &&
            m_akSamplerStates[sampler][state].m_uiCurrent != value)
        {
            SendSamplerState(sampler, state, value);
        }
    }
    uint32_t GetSamplerState(uint32_t sampler, uint32_t state) const;
    // Counts every change of a cached render or sampler state, so that a caller that set the
    // device itself can tell whether anyone else has changed it since.
    uint32_t GetStateChangeCount() const { return m_uiStateChanges; }
    void RestoreSamplerState(uint32_t sampler, uint32_t state);
    void SetSamplerStateSaved(uint32_t sampler, uint32_t state, uint32_t value);
    void SaveTextureStageStates();
    void RestoreTextureStageStates();
    void InitTextureStageStates();
    void SetTexture(uint32_t stage, plat::d3d9::BaseTexture* texture)
    {
        if (stage < kTextureStages && m_apkTextures[stage] != texture)
        {
            SendTexture(stage, texture);
        }
    }
    plat::d3d9::BaseTexture* GetTexture(uint32_t stage) const
    {
        return stage < kTextureStages ? m_apkTextures[stage] : nullptr;
    }
    // Forgets the cached textures without telling the device.
    void ClearTextures();

    // Shaders and vertex formats.
    void SetVertexShader(plat::d3d9::VertexShader* shader);
    plat::d3d9::VertexShader* GetVertexShader() const { return m_pkVertexShader; }
    void SetPixelShader(plat::d3d9::PixelShader* shader);
    plat::d3d9::PixelShader* GetPixelShader() const { return m_pkPixelShader; }
    // Called before a vertex program is released, so that neither cache entry keeps it.
    void ClearVertexShader(plat::d3d9::VertexShader* shader);
    void ClearPixelShader(plat::d3d9::PixelShader* shader);
    void SetFVF(uint32_t fvf);
    uint32_t GetFVF() const { return m_uiFVF; }
    void SetDeclaration(plat::d3d9::VertexDeclaration* declaration);
    plat::d3d9::VertexDeclaration* GetDeclaration() const { return m_pkDeclaration; }
    // Whether the declaration, not the FVF, is the one in use.
    bool IsDeclarationActive() const { return m_bDeclarationActive; }
    void SaveShaderState();
    void RestoreShaderState();
    void SetSoftwareVertexProcessing(bool software);
    bool GetSoftwareVertexProcessing() const { return m_bSoftwareVP; }

    // Engine properties.
    void SetProperties(const NiPropertyState* state);
    void SetWireframe(const NiWireframeProperty* property);
    void SetShade(const NiShadeProperty* property);
    void SetAlpha(const NiAlphaProperty* property);
    void SetZBuffer(const NiZBufferProperty* property);
    void SetDither(const NiDitherProperty* property);
    void SetSpecular(const NiSpecularProperty* property);
    void SetStencil(const NiStencilProperty* property);
    // Null stands for the engine's default material property.
    void SetMaterial(NiMaterialProperty* property);
    void SetFog(const NiFogProperty* property);
    void SetBoneCount(uint32_t bonesPerVertex);
    // D3DRS_VERTEXBLEND value for a bone count per vertex (counts above 4 read as 4).
    uint32_t GetVertexBlendMode(uint32_t bonesPerVertex) const
    {
        return m_auiVertexBlendModes[bonesPerVertex <= 4 ? bonesPerVertex : 4];
    }
    // Device blend value of an engine blend function (ONE ... SRCALPHASAT, 0-10); 0 beyond.
    uint32_t GetD3DBlendMode(uint32_t function) const
    {
        return function < 11 ? m_auiAlphaMapping[function] : 0;
    }
    void UpdateNormalizeNormals(const NiTransform& transform);
    void PurgeMaterial(NiMaterialProperty* material);
    NiDX9MaterialRecord::Slot& GetMaterialSlot() { return m_kMaterialSlot; }

    // Camera and fog values the renderer keeps here.
    void SetCameraNearAndFar(float nearDepth, float farDepth);
    float GetCameraNear() const { return m_fCameraNear; }
    float GetCameraFar() const { return m_fCameraFar; }
    float GetCameraDepthRange() const { return m_fCameraDepthRange; }
    // A value of 0 or below is replaced by 0.00001.
    void SetMaxFogValue(float value);
    float GetMaxFogValue() const { return m_fMaxFogValue; }
    float GetMaxFogFactor() const { return m_fMaxFogFactor; }
    uint32_t GetFogColor() const { return m_uiFogColor; }
    // Mirrors the projection and swaps the cull modes of the stencil property.
    void SetLeftRightSwap(bool swap) { m_auiStencilMapping[kSwapFlag] = swap ? 1 : 0; }
    bool GetLeftRightSwap() const { return m_auiStencilMapping[kSwapFlag] != 0; }
    bool HasTableFog() const { return (m_uiFlags & kTableFog) != 0; }

    // Set by the renderer's bone-matrix computation and cleared after every draw.
    void SetBoneScale(bool scaled) { m_bBoneScale = scaled; }
    bool GetBoneScale() const { return m_bBoneScale; }

    // Called after every geometry the renderer draws; null installs the empty default.
    void SetPostDrawCallback(PostDrawCallback callback);
    void CallPostDrawCallback() { m_pfnPostDraw(this); }

    // Stage, sampler and texture counts the caches work over; 2 each until the renderer has read
    // the device capabilities. Values are kept at or below 16.
    static void SetStageCounts(uint32_t stages, uint32_t samplers, uint32_t simultaneousTextures);
    static uint32_t GetMaxTextureStages() { return ms_uiMaxTextureStages; }
    static uint32_t GetMaxSamplers() { return ms_uiMaxSamplers; }
    static uint32_t GetMaxSimultaneousTextures() { return ms_uiMaxSimultaneousTextures; }
    // The engine's sampler-state index 0-12 as a device sampler state; -1 for any other index.
    static int32_t ConvertSamplerState(uint32_t index);
    // The value the default table holds for a render state, or kUnknownState when it has none.
    static uint32_t GetDefaultRenderState(uint32_t state);

private:
    // The device call and the cache update behind the setters' change test.
    void SendTextureStageState(uint32_t stage, uint32_t state, uint32_t value);
    void SendTexture(uint32_t stage, plat::d3d9::BaseTexture* texture);
    void SendSamplerState(uint32_t sampler, uint32_t state, uint32_t value);

    struct Entry
    {
        uint32_t m_uiCurrent = kUnknownState;
        uint32_t m_uiSaved = kUnknownState;
    };

    static constexpr uint32_t kTableFog = 0x1;
    static constexpr uint32_t kSwapFlag = 22;

    NiDX9RenderState(NiDX9Renderer* renderer, const plat::d3d9::Caps& caps);
    void ReadCaps();
    void SendRenderState(uint32_t state, uint32_t value);
    void SetFogColor(float r, float g, float b);

    uint32_t m_uiFlags = 0;
    uint32_t m_auiVertexBlendModes[5];
    uint32_t m_auiAlphaMapping[19];
    NiPointer<NiAlphaProperty> m_spDefaultAlpha;
    float m_fCameraNear = 0.0f;
    float m_fCameraFar = 1.0f;
    float m_fCameraDepthRange = 1.0f;
    float m_fMaxFogFactor = 0.0f;
    float m_fMaxFogValue = 1.0f;
    float m_afFogColor[3] = {0.0f, 0.0f, 0.0f};
    uint32_t m_uiFogColor = 0xFF000000u;
    uint32_t m_auiStencilMapping[23];
    NiDX9MaterialRecord::Slot m_kMaterialSlot;
    uint32_t m_auiZBufferTestMapping[8];

    uint32_t m_uiStateChanges = 0;
    Entry m_akRenderStates[kRenderStates];
    Entry m_akTextureStageStates[kTextureStages][kTextureStageStates];
    Entry m_akSamplerStates[kTextureStages][kSamplerStates];
    plat::d3d9::BaseTexture* m_apkTextures[kTextureStages] = {};

    plat::d3d9::VertexShader* m_pkVertexShader = nullptr;
    plat::d3d9::VertexShader* m_pkSavedVertexShader = nullptr;
    plat::d3d9::PixelShader* m_pkPixelShader = nullptr;
    plat::d3d9::PixelShader* m_pkSavedPixelShader = nullptr;

    NiDX9ShaderConstantCache* m_pkShaderConstantCache = nullptr;

    bool m_bBoneScale = false;
    bool m_bSoftwareVP = false;
    bool m_bDeclarationActive = false;
    uint32_t m_uiFVF = 0;
    uint32_t m_uiSavedFVF = 0;
    plat::d3d9::VertexDeclaration* m_pkDeclaration = nullptr;
    plat::d3d9::VertexDeclaration* m_pkSavedDeclaration = nullptr;

    plat::d3d9::Caps m_kCaps;
    plat::d3d9::Device* m_pkD3DDevice = nullptr;
    NiDX9Renderer* m_pkRenderer = nullptr;
    PostDrawCallback m_pfnPostDraw;

    static uint32_t ms_uiMaxTextureStages;
    static uint32_t ms_uiMaxSamplers;
    static uint32_t ms_uiMaxSimultaneousTextures;
};

NiSmartPointer(NiDX9RenderState);
