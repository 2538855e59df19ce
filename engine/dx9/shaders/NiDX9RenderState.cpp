// The renderer's cache of device states, the properties turned into states, and the saved copy a pass
// restores from.
#include "engine/dx9/shaders/NiDX9RenderState.h"

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiStencilProperty.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/core/math/NiTransform.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/shaders/NiDX9ShaderConstantCache.h"
#include "engine/scene/NiDitherProperty.h"
#include "engine/scene/NiFogProperty.h"
#include "engine/scene/NiShadeProperty.h"
#include "engine/scene/NiSpecularProperty.h"
#include "engine/scene/NiWireframeProperty.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3D9States.h"

#include <bit>
#include <cstdint>

namespace d3d = plat::d3d9;

uint32_t NiDX9RenderState::ms_uiMaxTextureStages = 2;
uint32_t NiDX9RenderState::ms_uiMaxSamplers = 2;
uint32_t NiDX9RenderState::ms_uiMaxSimultaneousTextures = 2;

namespace
{
struct StatePair
{
    uint32_t m_uiState;
    uint32_t m_uiValue;
};

constexpr uint32_t kEndOfTable = 0xFFFFFFFFu;

constexpr uint32_t F(float value)
{
    return std::bit_cast<uint32_t>(value);
}

// The device's documented defaults; ZENABLE is patched to 1 when a manager is made.
StatePair s_akDefaultRenderStates[] = {
    {d3d::RS_ZENABLE, 0},
    {d3d::RS_FILLMODE, 3},
    {d3d::RS_SHADEMODE, 2},
    {d3d::RS_ZWRITEENABLE, 1},
    {d3d::RS_ALPHATESTENABLE, 0},
    {d3d::RS_LASTPIXEL, 1},
    {d3d::RS_SRCBLEND, 2},
    {d3d::RS_DESTBLEND, 1},
    {d3d::RS_CULLMODE, 3},
    {d3d::RS_ZFUNC, 4},
    {d3d::RS_ALPHAREF, 0},
    {d3d::RS_ALPHAFUNC, 8},
    {d3d::RS_DITHERENABLE, 0},
    {d3d::RS_ALPHABLENDENABLE, 0},
    {d3d::RS_FOGENABLE, 0},
    {d3d::RS_SPECULARENABLE, 0},
    {d3d::RS_FOGCOLOR, 0},
    {d3d::RS_FOGTABLEMODE, 0},
    {d3d::RS_FOGSTART, F(0.0f)},
    {d3d::RS_FOGEND, F(1.0f)},
    {d3d::RS_FOGDENSITY, F(1.0f)},
    {d3d::RS_RANGEFOGENABLE, 0},
    {d3d::RS_STENCILENABLE, 0},
    {d3d::RS_STENCILFAIL, 1},
    {d3d::RS_STENCILZFAIL, 1},
    {d3d::RS_STENCILPASS, 1},
    {d3d::RS_STENCILFUNC, 8},
    {d3d::RS_STENCILREF, 0},
    {d3d::RS_STENCILMASK, 0xFFFFFFFFu},
    {d3d::RS_STENCILWRITEMASK, 0xFFFFFFFFu},
    {d3d::RS_TEXTUREFACTOR, 0xFFFFFFFFu},
    {d3d::RS_WRAP0 + 0, 0},
    {d3d::RS_WRAP0 + 1, 0},
    {d3d::RS_WRAP0 + 2, 0},
    {d3d::RS_WRAP0 + 3, 0},
    {d3d::RS_WRAP0 + 4, 0},
    {d3d::RS_WRAP0 + 5, 0},
    {d3d::RS_WRAP0 + 6, 0},
    {d3d::RS_WRAP0 + 7, 0},
    {d3d::RS_CLIPPING, 1},
    {d3d::RS_LIGHTING, 1},
    {d3d::RS_AMBIENT, 0},
    {d3d::RS_FOGVERTEXMODE, 0},
    {d3d::RS_COLORVERTEX, 1},
    {d3d::RS_LOCALVIEWER, 1},
    {d3d::RS_NORMALIZENORMALS, 0},
    {d3d::RS_DIFFUSEMATERIALSOURCE, 1},
    {d3d::RS_SPECULARMATERIALSOURCE, 2},
    {d3d::RS_AMBIENTMATERIALSOURCE, 0},
    {d3d::RS_EMISSIVEMATERIALSOURCE, 0},
    {d3d::RS_VERTEXBLEND, 0},
    {d3d::RS_CLIPPLANEENABLE, 0},
    {d3d::RS_POINTSIZE, F(1.0f)},
    {d3d::RS_POINTSIZE_MIN, F(1.0f)},
    {d3d::RS_POINTSPRITEENABLE, 0},
    {d3d::RS_POINTSCALEENABLE, 0},
    {d3d::RS_POINTSCALE_A, F(1.0f)},
    {d3d::RS_POINTSCALE_B, F(0.0f)},
    {d3d::RS_POINTSCALE_C, F(0.0f)},
    {d3d::RS_MULTISAMPLEANTIALIAS, 1},
    {d3d::RS_MULTISAMPLEMASK, 0xFFFFFFFFu},
    {d3d::RS_PATCHEDGESTYLE, 0},
    {d3d::RS_DEBUGMONITORTOKEN, 0},
    {d3d::RS_POINTSIZE_MAX, F(64.0f)},
    {d3d::RS_INDEXEDVERTEXBLENDENABLE, 0},
    {d3d::RS_COLORWRITEENABLE, 0xF},
    {d3d::RS_TWEENFACTOR, F(0.0f)},
    {d3d::RS_BLENDOP, 1},
    {d3d::RS_POSITIONDEGREE, 3},
    {d3d::RS_NORMALDEGREE, 1},
    {d3d::RS_SCISSORTESTENABLE, 0},
    {d3d::RS_SLOPESCALEDEPTHBIAS, F(0.0f)},
    {d3d::RS_ANTIALIASEDLINEENABLE, 0},
    {d3d::RS_MINTESSELLATIONLEVEL, F(1.0f)},
    {d3d::RS_MAXTESSELLATIONLEVEL, F(1.0f)},
    {d3d::RS_ADAPTIVETESS_X, F(0.0f)},
    {d3d::RS_ADAPTIVETESS_Y, F(0.0f)},
    {d3d::RS_ADAPTIVETESS_Z, F(1.0f)},
    {d3d::RS_ADAPTIVETESS_W, F(0.0f)},
    {d3d::RS_ENABLEADAPTIVETESSELLATION, 0},
    {d3d::RS_TWOSIDEDSTENCILMODE, 0},
    {d3d::RS_CCW_STENCILFAIL, 1},
    {d3d::RS_CCW_STENCILZFAIL, 1},
    {d3d::RS_CCW_STENCILPASS, 1},
    {d3d::RS_CCW_STENCILFUNC, 8},
    {d3d::RS_COLORWRITEENABLE1, 0xF},
    {d3d::RS_COLORWRITEENABLE2, 0xF},
    {d3d::RS_COLORWRITEENABLE3, 0xF},
    {d3d::RS_BLENDFACTOR, 0xFFFFFFFFu},
    {d3d::RS_SRGBWRITEENABLE, 0},
    {d3d::RS_DEPTHBIAS, F(0.0f)},
    {d3d::RS_WRAP8 + 0, 0},
    {d3d::RS_WRAP8 + 1, 0},
    {d3d::RS_WRAP8 + 2, 0},
    {d3d::RS_WRAP8 + 3, 0},
    {d3d::RS_WRAP8 + 4, 0},
    {d3d::RS_WRAP8 + 5, 0},
    {d3d::RS_WRAP8 + 6, 0},
    {d3d::RS_WRAP8 + 7, 0},
    {d3d::RS_SEPARATEALPHABLENDENABLE, 0},
    {d3d::RS_SRCBLENDALPHA, 2},
    {d3d::RS_DESTBLENDALPHA, 1},
    {d3d::RS_BLENDOPALPHA, 1},
    {kEndOfTable, 0},
};
static_assert(sizeof(s_akDefaultRenderStates) / sizeof(StatePair) ==
              NiDX9RenderState::kDefaultRenderStateCount + 1);

// TEXCOORDINDEX takes the stage number; stages after the first disable COLOROP and ALPHAOP.
constexpr StatePair s_akDefaultStageStates[] = {
    {d3d::TSS_COLOROP, d3d::TOP_MODULATE},
    {d3d::TSS_COLORARG1, d3d::TA_TEXTURE},
    {d3d::TSS_COLORARG2, d3d::TA_CURRENT},
    {d3d::TSS_ALPHAOP, d3d::TOP_SELECTARG1},
    {d3d::TSS_ALPHAARG1, d3d::TA_TEXTURE},
    {d3d::TSS_ALPHAARG2, d3d::TA_CURRENT},
    {d3d::TSS_BUMPENVMAT00, 0},
    {d3d::TSS_BUMPENVMAT01, 0},
    {d3d::TSS_BUMPENVMAT10, 0},
    {d3d::TSS_BUMPENVMAT11, 0},
    {d3d::TSS_TEXCOORDINDEX, 0},
    {d3d::TSS_BUMPENVLSCALE, 0},
    {d3d::TSS_BUMPENVLOFFSET, 0},
    {d3d::TSS_TEXTURETRANSFORMFLAGS, 0},
    {d3d::TSS_COLORARG0, d3d::TA_CURRENT},
    {d3d::TSS_ALPHAARG0, d3d::TA_CURRENT},
    {d3d::TSS_RESULTARG, d3d::TA_CURRENT},
};

constexpr StatePair s_akDefaultSamplerStates[] = {
    {d3d::SAMP_ADDRESSU, d3d::TADDRESS_WRAP},
    {d3d::SAMP_ADDRESSV, d3d::TADDRESS_WRAP},
    {d3d::SAMP_ADDRESSW, d3d::TADDRESS_WRAP},
    {d3d::SAMP_BORDERCOLOR, 0},
    {d3d::SAMP_MAGFILTER, d3d::TEXF_POINT},
    {d3d::SAMP_MINFILTER, d3d::TEXF_POINT},
    {d3d::SAMP_MIPFILTER, d3d::TEXF_NONE},
    {d3d::SAMP_MIPMAPLODBIAS, 0},
    {d3d::SAMP_MAXMIPLEVEL, 0},
    {d3d::SAMP_MAXANISOTROPY, 1},
    {d3d::SAMP_SRGBTEXTURE, 0},
    {d3d::SAMP_ELEMENTINDEX, 0},
    {d3d::SAMP_DMAPOFFSET, 256},
};

// Values no real vertex format or shader takes, so that a restore always re-applies.
template <typename T> T* Unreal()
{
    return reinterpret_cast<T*>(uintptr_t{1});
}

void NoPostDraw(NiDX9RenderState*) {}

uint32_t StatePackChannel(float value)
{
    // Truncated and masked to 8 bits; a product outside the integer range (or NaN) packs as 0.
    const double product = static_cast<double>(value) * 255.0;
    if (!(product > -2147483648.0 && product < 2147483648.0))
    {
        return 0;
    }
    return static_cast<uint32_t>(static_cast<int32_t>(product)) & 0xFF;
}

// The flag word of a property, or of the engine's default property of its kind when there is none.
// The default of a kind is kept in the slot of its own type, as a state's properties are.
template <typename T> uint32_t FlagsOrDefault(const T* property, int32_t type)
{
    if (property == nullptr)
    {
        property = static_cast<const T*>(NiPropertyState::GetDefaultProperty(type));
    }
    return property != nullptr ? property->GetFlags() : 0;
}
} // namespace

NiDX9RenderState* NiDX9RenderState::Create(NiDX9Renderer* renderer, const d3d::Caps& caps)
{
    if (renderer == nullptr || renderer->GetD3DDevice() == nullptr)
    {
        return nullptr;
    }
    auto* state = new NiDX9RenderState(renderer, caps);
    state->ReadCaps();
    for (uint32_t i = 0; i < kRenderStates && s_akDefaultRenderStates[i].m_uiState != kEndOfTable; ++i)
    {
        if (s_akDefaultRenderStates[i].m_uiState == d3d::RS_ZENABLE)
        {
            s_akDefaultRenderStates[i].m_uiValue = 1;
        }
    }
    state->m_uiFlags |= 0x2;
    state->m_pkShaderConstantCache = new NiDX9ShaderConstantCache(renderer, renderer->GetD3DDevice(), caps,
                                                                  renderer->IsSoftwareVertexProcessing());
    state->m_pkShaderConstantCache->IncRefCount();
    state->m_pkShaderConstantCache->SetRenderState(state);
    return state;
}

NiDX9RenderState::NiDX9RenderState(NiDX9Renderer* renderer, const d3d::Caps& caps)
    : m_auiVertexBlendModes{0, 1, 1, 2, 3}, m_auiAlphaMapping{2,  1, 3, 4, 9, 10, 5, 6, 7, 8,
                                                              11, 8, 2, 3, 4, 5,  6, 7, 1},
      m_spDefaultAlpha(new NiAlphaProperty), m_auiStencilMapping{1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4,
                                                                 5, 6, 2, 3, 2, 3, 3, 2, 1, 1, 0},
      m_auiZBufferTestMapping{8, 2, 3, 4, 5, 6, 7, 1}, m_kCaps(caps), m_pkRenderer(renderer),
      m_pfnPostDraw(&NoPostDraw)
{
    SetD3DDevice(renderer->GetD3DDevice());
}

NiDX9RenderState::~NiDX9RenderState()
{
    m_spDefaultAlpha = nullptr;
    SetD3DDevice(nullptr);
    if (m_pkShaderConstantCache != nullptr)
    {
        m_pkShaderConstantCache->SetRenderState(nullptr);
        m_pkShaderConstantCache->DecRefCount();
        m_pkShaderConstantCache = nullptr;
    }
    auto* material =
        NiDynamicCast(NiMaterialProperty, NiPropertyState::GetDefaultProperty(NiProperty::MATERIAL));
    NiDX9MaterialRecord::Release(material, m_kMaterialSlot);
}

void NiDX9RenderState::ReadCaps()
{
    constexpr uint32_t kTableFogCaps = d3d::PRASTERCAPS_FOGTABLE | d3d::PRASTERCAPS_WFOG;
    if ((m_kCaps.rasterCaps & kTableFogCaps) == kTableFogCaps)
    {
        m_uiFlags |= kTableFog;
    }
    else
    {
        m_uiFlags &= ~kTableFog;
    }
    m_bSoftwareVP = m_pkRenderer != nullptr && m_pkRenderer->IsSoftwareVertexProcessing() &&
                    !m_pkRenderer->IsMixedVertexProcessing();
}

void NiDX9RenderState::SetD3DDevice(d3d::Device* device)
{
    if (device == m_pkD3DDevice)
    {
        return;
    }
    if (device != nullptr)
    {
        device->AddRef();
    }
    if (m_pkD3DDevice != nullptr)
    {
        m_pkD3DDevice->Release();
    }
    m_pkD3DDevice = device;
    if (m_pkShaderConstantCache != nullptr)
    {
        m_pkShaderConstantCache->SetD3DDevice(device);
    }
}

void NiDX9RenderState::SetStageCounts(uint32_t stages, uint32_t samplers, uint32_t simultaneousTextures)
{
    ms_uiMaxTextureStages = stages < kTextureStages ? stages : kTextureStages;
    ms_uiMaxSamplers = samplers < kTextureStages ? samplers : kTextureStages;
    ms_uiMaxSimultaneousTextures =
        simultaneousTextures < kTextureStages ? simultaneousTextures : kTextureStages;
}

int32_t NiDX9RenderState::ConvertSamplerState(uint32_t index)
{
    return index <= 12 ? static_cast<int32_t>(index + 1) : -1;
}

uint32_t NiDX9RenderState::GetDefaultRenderState(uint32_t state)
{
    for (uint32_t i = 0; i < kRenderStates && s_akDefaultRenderStates[i].m_uiState != kEndOfTable; ++i)
    {
        if (s_akDefaultRenderStates[i].m_uiState == state)
        {
            return s_akDefaultRenderStates[i].m_uiValue;
        }
    }
    return kUnknownState;
}

// Full reset

void NiDX9RenderState::InitRenderState()
{
    InitRenderStates();

    m_bDeclarationActive = false;
    m_uiFVF = 0;
    m_uiSavedFVF = 1;
    m_pkDeclaration = nullptr;
    m_pkSavedDeclaration = Unreal<d3d::VertexDeclaration>();
    m_pkVertexShader = nullptr;
    m_pkSavedVertexShader = Unreal<d3d::VertexShader>();
    m_pkPixelShader = nullptr;
    m_pkSavedPixelShader = Unreal<d3d::PixelShader>();

    InitTextureStageStates();
    ClearTextures();

    m_kMaterialSlot.m_pkCurrent = nullptr;
    NiDX9MaterialRecord::UpdateDefault(m_kMaterialSlot);
    m_kMaterialSlot.m_bChanged = true;

    SetRenderState(d3d::RS_CULLMODE, d3d::CULL_CW);
    SetRenderState(d3d::RS_FILLMODE, d3d::FILL_SOLID);
    SetRenderState(d3d::RS_SHADEMODE, d3d::SHADE_GOURAUD);
    SetRenderState(d3d::RS_ALPHABLENDENABLE, 0);
    SetRenderState(d3d::RS_SRCBLEND, d3d::BLEND_SRCALPHA);
    SetRenderState(d3d::RS_DESTBLEND, d3d::BLEND_INVSRCALPHA);
    SetRenderState(d3d::RS_ALPHATESTENABLE, 0);
    SetRenderState(d3d::RS_ALPHAFUNC, d3d::CMP_ALWAYS);
    SetRenderState(d3d::RS_ALPHAREF, 0);
    SetRenderState(d3d::RS_ZFUNC, d3d::CMP_ALWAYS);
    SetRenderState(d3d::RS_ZWRITEENABLE, 0);
    SetRenderState(d3d::RS_DITHERENABLE, 0);
    SetRenderState(d3d::RS_SPECULARENABLE, 0);
    SetRenderState(d3d::RS_FOGENABLE, 0);
    SetRenderState(d3d::RS_FOGTABLEMODE, HasTableFog() ? d3d::FOG_LINEAR : d3d::FOG_NONE);
    SetRenderState(d3d::RS_FOGVERTEXMODE, d3d::FOG_LINEAR);
    SetRenderState(d3d::RS_RANGEFOGENABLE, 0);
    SetRenderState(d3d::RS_FOGCOLOR, 0);
    SetRenderState(d3d::RS_NORMALIZENORMALS, 1);
    SetRenderState(d3d::RS_ZENABLE, 1);
    SetRenderState(d3d::RS_COLORVERTEX, 1);

    const auto* fog = NiDynamicCast(NiFogProperty, NiPropertyState::GetDefaultProperty(NiProperty::FOG));
    if (fog != nullptr)
    {
        const NiColor& color = fog->GetFogColor();
        SetFogColor(color.r, color.g, color.b);
    }
    else
    {
        SetFogColor(0.0f, 0.0f, 0.0f);
    }
}

// Render states

void NiDX9RenderState::SendRenderState(uint32_t state, uint32_t value)
{
    m_pkD3DDevice->SetRenderState(state, value);
    m_akRenderStates[state].m_uiCurrent = value;
    ++m_uiStateChanges;
}

uint32_t NiDX9RenderState::GetRenderState(uint32_t state) const
{
    return state < kRenderStates ? m_akRenderStates[state].m_uiCurrent : kUnknownState;
}

void NiDX9RenderState::SetRenderStateSaved(uint32_t state, uint32_t value)
{
    if (state >= kRenderStates)
    {
        return;
    }
    Entry& entry = m_akRenderStates[state];
    const uint32_t previous = entry.m_uiCurrent;
    if (previous != value)
    {
        m_pkD3DDevice->SetRenderState(state, value);
    }
    entry.m_uiSaved = previous;
    entry.m_uiCurrent = value;
    ++m_uiStateChanges;
}

void NiDX9RenderState::RestoreRenderState(uint32_t state)
{
    if (state >= kRenderStates)
    {
        return;
    }
    Entry& entry = m_akRenderStates[state];
    if (entry.m_uiSaved != entry.m_uiCurrent)
    {
        m_pkD3DDevice->SetRenderState(state, entry.m_uiSaved);
        entry.m_uiCurrent = entry.m_uiSaved;
        ++m_uiStateChanges;
    }
}

void NiDX9RenderState::SaveRenderStates()
{
    for (Entry& entry : m_akRenderStates)
    {
        entry.m_uiSaved = entry.m_uiCurrent;
    }
}

void NiDX9RenderState::RestoreRenderStates()
{
    for (uint32_t state = 0; state < kRenderStates; ++state)
    {
        Entry& entry = m_akRenderStates[state];
        if (entry.m_uiSaved != entry.m_uiCurrent)
        {
            m_pkD3DDevice->SetRenderState(state, entry.m_uiSaved);
            entry.m_uiCurrent = entry.m_uiSaved;
            ++m_uiStateChanges;
        }
    }
}

void NiDX9RenderState::InitRenderStates()
{
    for (uint32_t i = 0; i < kRenderStates && s_akDefaultRenderStates[i].m_uiState != kEndOfTable; ++i)
    {
        const StatePair& pair = s_akDefaultRenderStates[i];
        Entry& entry = m_akRenderStates[pair.m_uiState];
        entry.m_uiCurrent = pair.m_uiValue;
        ++m_uiStateChanges;
        entry.m_uiSaved = pair.m_uiValue;
        m_pkD3DDevice->SetRenderState(pair.m_uiState, pair.m_uiValue);
    }
}

// Texture-stage and sampler states

void NiDX9RenderState::SendTextureStageState(uint32_t stage, uint32_t state, uint32_t value)
{
    m_pkD3DDevice->SetTextureStageState(stage, state, value);
    m_akTextureStageStates[stage][state].m_uiCurrent = value;
}

void NiDX9RenderState::RestoreTextureStageState(uint32_t stage, uint32_t state)
{
    if (stage >= kTextureStages || state >= kTextureStageStates)
    {
        return;
    }
    Entry& entry = m_akTextureStageStates[stage][state];
    if (entry.m_uiSaved != entry.m_uiCurrent)
    {
        m_pkD3DDevice->SetTextureStageState(stage, state, entry.m_uiSaved);
        entry.m_uiCurrent = entry.m_uiSaved;
    }
}

void NiDX9RenderState::SetTextureStageStateSaved(uint32_t stage, uint32_t state, uint32_t value)
{
    if (stage >= kTextureStages || state >= kTextureStageStates)
    {
        return;
    }
    Entry& entry = m_akTextureStageStates[stage][state];
    const uint32_t previous = entry.m_uiCurrent;
    if (previous != value)
    {
        m_pkD3DDevice->SetTextureStageState(stage, state, value);
    }
    entry.m_uiSaved = previous;
    entry.m_uiCurrent = value;
}

void NiDX9RenderState::SetSamplerStateSaved(uint32_t sampler, uint32_t state, uint32_t value)
{
    if (sampler >= kTextureStages || state >= kSamplerStates)
    {
        return;
    }
    Entry& entry = m_akSamplerStates[sampler][state];
    const uint32_t previous = entry.m_uiCurrent;
    if (previous != value)
    {
        m_pkD3DDevice->SetSamplerState(sampler, state, value);
    }
    entry.m_uiSaved = previous;
    entry.m_uiCurrent = value;
    ++m_uiStateChanges;
}

void NiDX9RenderState::SendSamplerState(uint32_t sampler, uint32_t state, uint32_t value)
{
    m_pkD3DDevice->SetSamplerState(sampler, state, value);
    m_akSamplerStates[sampler][state].m_uiCurrent = value;
    ++m_uiStateChanges;
}

uint32_t NiDX9RenderState::GetSamplerState(uint32_t sampler, uint32_t state) const
{
    if (sampler >= kTextureStages || state >= kSamplerStates)
    {
        return kUnknownState;
    }
    return m_akSamplerStates[sampler][state].m_uiCurrent;
}

void NiDX9RenderState::RestoreSamplerState(uint32_t sampler, uint32_t state)
{
    if (sampler >= kTextureStages || state >= kSamplerStates)
    {
        return;
    }
    Entry& entry = m_akSamplerStates[sampler][state];
    if (entry.m_uiSaved != entry.m_uiCurrent)
    {
        m_pkD3DDevice->SetSamplerState(sampler, state, entry.m_uiSaved);
        entry.m_uiCurrent = entry.m_uiSaved;
        ++m_uiStateChanges;
    }
}

void NiDX9RenderState::SaveTextureStageStates()
{
    for (uint32_t stage = 0; stage < ms_uiMaxTextureStages; ++stage)
    {
        for (Entry& entry : m_akTextureStageStates[stage])
        {
            entry.m_uiSaved = entry.m_uiCurrent;
        }
    }
    for (uint32_t sampler = 0; sampler < ms_uiMaxSamplers; ++sampler)
    {
        for (Entry& entry : m_akSamplerStates[sampler])
        {
            entry.m_uiSaved = entry.m_uiCurrent;
        }
    }
}

void NiDX9RenderState::RestoreTextureStageStates()
{
    for (uint32_t stage = 0; stage < ms_uiMaxTextureStages; ++stage)
    {
        for (uint32_t state = 0; state < kTextureStageStates; ++state)
        {
            RestoreTextureStageState(stage, state);
        }
    }
    for (uint32_t sampler = 0; sampler < ms_uiMaxSamplers; ++sampler)
    {
        for (uint32_t state = 0; state < kSamplerStates; ++state)
        {
            RestoreSamplerState(sampler, state);
        }
    }
}

void NiDX9RenderState::InitTextureStageStates()
{
    for (uint32_t stage = 0; stage < ms_uiMaxTextureStages; ++stage)
    {
        for (const StatePair& pair : s_akDefaultStageStates)
        {
            uint32_t value = pair.m_uiValue;
            if (pair.m_uiState == d3d::TSS_TEXCOORDINDEX)
            {
                value = stage;
            }
            else if (stage > 0 && (pair.m_uiState == d3d::TSS_COLOROP || pair.m_uiState == d3d::TSS_ALPHAOP))
            {
                value = d3d::TOP_DISABLE;
            }
            Entry& entry = m_akTextureStageStates[stage][pair.m_uiState];
            entry.m_uiCurrent = value;
            entry.m_uiSaved = value;
            m_pkD3DDevice->SetTextureStageState(stage, pair.m_uiState, value);
        }
    }
    for (uint32_t sampler = 0; sampler < ms_uiMaxSamplers; ++sampler)
    {
        for (const StatePair& pair : s_akDefaultSamplerStates)
        {
            Entry& entry = m_akSamplerStates[sampler][pair.m_uiState];
            entry.m_uiCurrent = pair.m_uiValue;
            entry.m_uiSaved = pair.m_uiValue;
            ++m_uiStateChanges;
            m_pkD3DDevice->SetSamplerState(sampler, pair.m_uiState, pair.m_uiValue);
        }
    }
}

void NiDX9RenderState::SendTexture(uint32_t stage, d3d::BaseTexture* texture)
{
    m_pkD3DDevice->SetTexture(stage, texture);
    m_apkTextures[stage] = texture;
}

void NiDX9RenderState::ClearTextures()
{
    for (d3d::BaseTexture*& texture : m_apkTextures)
    {
        texture = nullptr;
    }
}

// Shaders and vertex formats

void NiDX9RenderState::SetVertexShader(d3d::VertexShader* shader)
{
    if (m_pkVertexShader != shader)
    {
        m_pkD3DDevice->SetVertexShader(shader);
        m_pkVertexShader = shader;
    }
}

void NiDX9RenderState::SetPixelShader(d3d::PixelShader* shader)
{
    if (m_pkPixelShader != shader)
    {
        m_pkD3DDevice->SetPixelShader(shader);
        m_pkPixelShader = shader;
    }
}

void NiDX9RenderState::ClearVertexShader(d3d::VertexShader* shader)
{
    if (shader == nullptr)
    {
        return;
    }
    if (m_pkVertexShader == shader)
    {
        m_pkD3DDevice->SetVertexShader(nullptr);
        m_pkVertexShader = nullptr;
    }
    if (m_pkSavedVertexShader == shader)
    {
        m_pkSavedVertexShader = nullptr;
    }
}

void NiDX9RenderState::ClearPixelShader(d3d::PixelShader* shader)
{
    if (shader == nullptr)
    {
        return;
    }
    if (m_pkPixelShader == shader)
    {
        m_pkD3DDevice->SetPixelShader(nullptr);
        m_pkPixelShader = nullptr;
    }
    if (m_pkSavedPixelShader == shader)
    {
        m_pkSavedPixelShader = nullptr;
    }
}

void NiDX9RenderState::SetFVF(uint32_t fvf)
{
    if (fvf == 0)
    {
        return;
    }
    if (m_bDeclarationActive || m_uiFVF != fvf)
    {
        m_pkD3DDevice->SetFVF(fvf);
        m_uiFVF = fvf;
    }
    m_bDeclarationActive = false;
}

void NiDX9RenderState::SetDeclaration(d3d::VertexDeclaration* declaration)
{
    if (declaration == nullptr)
    {
        return;
    }
    if (!m_bDeclarationActive || m_pkDeclaration != declaration)
    {
        m_pkD3DDevice->SetVertexDeclaration(declaration);
        m_pkDeclaration = declaration;
    }
    m_bDeclarationActive = true;
}

void NiDX9RenderState::SaveShaderState()
{
    m_uiSavedFVF = m_uiFVF;
    m_pkSavedDeclaration = m_pkDeclaration;
    m_pkSavedVertexShader = m_pkVertexShader;
    m_pkSavedPixelShader = m_pkPixelShader;
}

void NiDX9RenderState::RestoreShaderState()
{
    // The markers left by a reset stand for "nothing saved" and never reach the device.
    if (m_uiSavedFVF != 0 && m_uiSavedFVF != 1)
    {
        SetFVF(m_uiSavedFVF);
    }
    if (m_pkSavedDeclaration != nullptr && m_pkSavedDeclaration != Unreal<d3d::VertexDeclaration>())
    {
        SetDeclaration(m_pkSavedDeclaration);
    }
    if (m_pkSavedPixelShader != Unreal<d3d::PixelShader>())
    {
        SetPixelShader(m_pkSavedPixelShader);
    }
    if (m_pkSavedVertexShader != Unreal<d3d::VertexShader>())
    {
        SetVertexShader(m_pkSavedVertexShader);
    }
}

void NiDX9RenderState::SetSoftwareVertexProcessing(bool software)
{
    if (software == m_bSoftwareVP || m_pkRenderer == nullptr || !m_pkRenderer->IsMixedVertexProcessing())
    {
        return;
    }
    m_pkD3DDevice->SetSoftwareVertexProcessing(software);
    m_bSoftwareVP = software;
    // A program made for one processing mode is not used in the other.
    ClearVertexShader(m_pkVertexShader);
}

// Engine properties

void NiDX9RenderState::SetProperties(const NiPropertyState* state)
{
    if (state == nullptr)
    {
        return;
    }
    // A property state keeps each property in the slot of its own type, so the slot says the class.
    const auto slot = [state](int32_t type) { return state->GetProperty(type); };
    SetWireframe(static_cast<const NiWireframeProperty*>(slot(NiProperty::WIREFRAME)));
    SetShade(static_cast<const NiShadeProperty*>(slot(NiProperty::SHADE)));
    SetAlpha(static_cast<const NiAlphaProperty*>(slot(NiProperty::ALPHA)));
    SetZBuffer(static_cast<const NiZBufferProperty*>(slot(NiProperty::ZBUFFER)));
    SetDither(static_cast<const NiDitherProperty*>(slot(NiProperty::DITHER)));
    SetSpecular(static_cast<const NiSpecularProperty*>(slot(NiProperty::SPECULAR)));
    SetStencil(static_cast<const NiStencilProperty*>(slot(NiProperty::STENCIL)));
    SetMaterial(static_cast<NiMaterialProperty*>(slot(NiProperty::MATERIAL)));
    SetFog(static_cast<const NiFogProperty*>(slot(NiProperty::FOG)));
}

void NiDX9RenderState::SetWireframe(const NiWireframeProperty* property)
{
    const bool on = (FlagsOrDefault(property, NiProperty::WIREFRAME) & 0x1) != 0;
    SetRenderState(d3d::RS_FILLMODE, on ? d3d::FILL_WIREFRAME : d3d::FILL_SOLID);
}

void NiDX9RenderState::SetShade(const NiShadeProperty* property)
{
    const bool smooth = (FlagsOrDefault(property, NiProperty::SHADE) & 0x1) != 0;
    SetRenderState(d3d::RS_SHADEMODE, smooth ? d3d::SHADE_GOURAUD : d3d::SHADE_FLAT);
}

void NiDX9RenderState::SetAlpha(const NiAlphaProperty* property)
{
    if (property == nullptr)
    {
        property = m_spDefaultAlpha;
    }
    const uint32_t flags = property->GetFlags();
    if ((flags & 0x1) != 0)
    {
        SetRenderState(d3d::RS_ALPHABLENDENABLE, 1);
        SetRenderState(d3d::RS_SRCBLEND, m_auiAlphaMapping[(flags >> 1) & 0xF]);
        SetRenderState(d3d::RS_DESTBLEND, m_auiAlphaMapping[(flags >> 5) & 0xF]);
    }
    else
    {
        SetRenderState(d3d::RS_ALPHABLENDENABLE, 0);
    }
    if ((flags & 0x200) != 0)
    {
        SetRenderState(d3d::RS_ALPHATESTENABLE, 1);
        SetRenderState(d3d::RS_ALPHAFUNC, m_auiAlphaMapping[11 + ((flags >> 10) & 0x7)]);
        SetRenderState(d3d::RS_ALPHAREF, property->GetTestRef());
    }
    else
    {
        SetRenderState(d3d::RS_ALPHATESTENABLE, 0);
    }
}

void NiDX9RenderState::SetZBuffer(const NiZBufferProperty* property)
{
    const uint32_t flags = FlagsOrDefault(property, NiProperty::ZBUFFER);
    const bool test = (flags & 0x1) != 0;
    const bool write = (flags & 0x2) != 0;
    if (test || write)
    {
        SetRenderState(d3d::RS_ZENABLE, 1);
        // Functions past the eight the engine names compare as ALWAYS.
        const uint32_t function = (flags >> 2) & 0xF;
        SetRenderState(d3d::RS_ZFUNC,
                       test && function < 8 ? m_auiZBufferTestMapping[function] : d3d::CMP_ALWAYS);
    }
    else
    {
        SetRenderState(d3d::RS_ZENABLE, 0);
    }
    SetRenderState(d3d::RS_ZWRITEENABLE, write ? 1 : 0);
}

void NiDX9RenderState::SetDither(const NiDitherProperty* property)
{
    SetRenderState(d3d::RS_DITHERENABLE, FlagsOrDefault(property, NiProperty::DITHER) & 0x1);
}

void NiDX9RenderState::SetSpecular(const NiSpecularProperty* property)
{
    SetRenderState(d3d::RS_SPECULARENABLE, FlagsOrDefault(property, NiProperty::SPECULAR) & 0x1);
}

void NiDX9RenderState::SetStencil(const NiStencilProperty* property)
{
    if (property == nullptr)
    {
        property =
            static_cast<const NiStencilProperty*>(NiPropertyState::GetDefaultProperty(NiProperty::STENCIL));
    }
    const uint32_t flags = property != nullptr ? property->GetFlags() : 0;
    if ((flags & 0x1) != 0)
    {
        // Functions and actions past the ones the engine names fall back to the last named one.
        const auto function = [](uint32_t value) { return value < 8 ? value : 7; };
        const auto action = [](uint32_t value) { return value < 6 ? value : 0; };
        SetRenderState(d3d::RS_STENCILENABLE, 1);
        SetRenderState(d3d::RS_STENCILFUNC, m_auiStencilMapping[function((flags >> 12) & 0xF)]);
        SetRenderState(d3d::RS_STENCILREF, property->GetStencilReference());
        SetRenderState(d3d::RS_STENCILMASK, property->GetStencilMask());
        SetRenderState(d3d::RS_STENCILFAIL, m_auiStencilMapping[8 + action((flags >> 1) & 0x7)]);
        SetRenderState(d3d::RS_STENCILZFAIL, m_auiStencilMapping[8 + action((flags >> 4) & 0x7)]);
        SetRenderState(d3d::RS_STENCILPASS, m_auiStencilMapping[8 + action((flags >> 7) & 0x7)]);
    }
    else
    {
        SetRenderState(d3d::RS_STENCILENABLE, 0);
    }
    const uint32_t drawMode = (flags >> 10) & 0x3;
    SetRenderState(d3d::RS_CULLMODE, m_auiStencilMapping[14 + 2 * drawMode + m_auiStencilMapping[kSwapFlag]]);
}

void NiDX9RenderState::SetMaterial(NiMaterialProperty* property)
{
    NiDX9MaterialRecord::Update(property, m_kMaterialSlot);
    if (m_kMaterialSlot.m_bChanged && m_kMaterialSlot.m_pkCurrent != nullptr)
    {
        m_kMaterialSlot.m_bChanged = false;
        m_pkD3DDevice->SetMaterial(m_kMaterialSlot.m_pkCurrent->GetMaterial());
    }
}

void NiDX9RenderState::SetFog(const NiFogProperty* property)
{
    if (property == nullptr)
    {
        property = static_cast<const NiFogProperty*>(NiPropertyState::GetDefaultProperty(NiProperty::FOG));
    }
    if (property == nullptr || (property->GetFlags() & 0x1) == 0)
    {
        SetRenderState(d3d::RS_FOGENABLE, 0);
        return;
    }
    SetRenderState(d3d::RS_FOGENABLE, 1);
    const float depth = m_fCameraDepthRange * property->GetDepth();
    SetRenderState(d3d::RS_FOGDENSITY, F(1.0f / depth));
    SetRenderState(d3d::RS_FOGSTART, F(m_fCameraFar - depth));
    SetRenderState(d3d::RS_FOGEND, F(m_fCameraFar + m_fMaxFogFactor * depth));
    switch ((property->GetFlags() >> 1) & 0x3)
    {
    case 0:
        if (HasTableFog())
        {
            SetRenderState(d3d::RS_FOGTABLEMODE, d3d::FOG_LINEAR);
            SetRenderState(d3d::RS_FOGVERTEXMODE, d3d::FOG_NONE);
        }
        SetRenderState(d3d::RS_RANGEFOGENABLE, 0);
        break;
    case 1:
        if (HasTableFog())
        {
            SetRenderState(d3d::RS_FOGTABLEMODE, d3d::FOG_NONE);
            SetRenderState(d3d::RS_FOGVERTEXMODE, d3d::FOG_LINEAR);
        }
        SetRenderState(d3d::RS_RANGEFOGENABLE, 1);
        break;
    default:
        SetRenderState(d3d::RS_FOGENABLE, 0);
        break;
    }
    const NiColor& color = property->GetFogColor();
    if (color.r != m_afFogColor[0] || color.g != m_afFogColor[1] || color.b != m_afFogColor[2])
    {
        SetFogColor(color.r, color.g, color.b);
    }
    SetRenderState(d3d::RS_FOGCOLOR, m_uiFogColor);
}

void NiDX9RenderState::SetFogColor(float r, float g, float b)
{
    m_afFogColor[0] = r;
    m_afFogColor[1] = g;
    m_afFogColor[2] = b;
    m_uiFogColor = 0xFF000000u | StatePackChannel(r) << 16 | StatePackChannel(g) << 8 | StatePackChannel(b);
}

void NiDX9RenderState::SetBoneCount(uint32_t bonesPerVertex)
{
    SetRenderState(d3d::RS_VERTEXBLEND, m_auiVertexBlendModes[bonesPerVertex <= 4 ? bonesPerVertex : 4]);
}

void NiDX9RenderState::UpdateNormalizeNormals(const NiTransform& transform)
{
    const float scale = transform.m_fScale;
    const bool unit = scale >= 0.99f && scale <= 1.01f && !m_bBoneScale;
    SetRenderState(d3d::RS_NORMALIZENORMALS, unit ? 0 : 1);
}

void NiDX9RenderState::PurgeMaterial(NiMaterialProperty* material)
{
    NiDX9MaterialRecord::Release(material, m_kMaterialSlot);
}

void NiDX9RenderState::SetCameraNearAndFar(float nearDepth, float farDepth)
{
    m_fCameraNear = nearDepth;
    m_fCameraFar = farDepth;
    m_fCameraDepthRange = farDepth - nearDepth;
}

void NiDX9RenderState::SetMaxFogValue(float value)
{
    if (value <= 0.0f)
    {
        value = 0.00001f;
    }
    m_fMaxFogValue = value;
    m_fMaxFogFactor = 1.0f / value - 1.0f;
}

void NiDX9RenderState::SetPostDrawCallback(PostDrawCallback callback)
{
    m_pfnPostDraw = callback != nullptr ? callback : &NoPostDraw;
}
