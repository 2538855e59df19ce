// The OpenGL device's shadowed states: render, texture-stage and sampler states, transforms,
// lights, material, viewport, scissor and clip planes, their defaults, and which of them call for
// another program or another fixed-function block.
#include "platform/d3d9/GlDevice.h"

#include "platform/d3d9/D3D9States.h"
#include "platform/d3d9/GlDeviceCommon.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace plat::d3d9
{
namespace
{
// The render states that FillFixedState reads (ActiveClipPlanes among them). Keep it with
// FillFixedState (GlDeviceFixedBlock.cpp).
bool FixedBlockReads(uint32_t state)
{
    switch (state)
    {
    case RS_AMBIENT:
    case RS_FOGCOLOR:
    case RS_FOGSTART:
    case RS_FOGEND:
    case RS_FOGDENSITY:
    case RS_TEXTUREFACTOR:
    case RS_POINTSIZE:
    case RS_POINTSIZE_MIN:
    case RS_POINTSIZE_MAX:
    case RS_POINTSCALE_A:
    case RS_POINTSCALE_B:
    case RS_POINTSCALE_C:
    case RS_ALPHAREF:
    case RS_CLIPPING:
    case RS_CLIPPLANEENABLE:
        return true;
    default:
        return false;
    }
}

// The render states that SelectProgram reads: only a change of one of them can call for another
// program. Keep it with the program's key (GlDeviceProgramKeys.cpp).
bool ProgramReads(uint32_t state)
{
    if ((state >= RS_WRAP0 && state < RS_WRAP0 + 8) || (state >= RS_WRAP8 && state < RS_WRAP8 + 8))
    {
        return true;
    }
    switch (state)
    {
    case RS_ALPHAFUNC:
    case RS_ALPHATESTENABLE:
    case RS_AMBIENTMATERIALSOURCE:
    case RS_COLORVERTEX:
    case RS_DIFFUSEMATERIALSOURCE:
    case RS_EMISSIVEMATERIALSOURCE:
    case RS_FOGENABLE:
    case RS_FOGTABLEMODE:
    case RS_FOGVERTEXMODE:
    case RS_INDEXEDVERTEXBLENDENABLE:
    case RS_LIGHTING:
    case RS_LOCALVIEWER:
    case RS_NORMALIZENORMALS:
    case RS_POINTSCALEENABLE:
    case RS_POINTSPRITEENABLE:
    case RS_RANGEFOGENABLE:
    case RS_SHADEMODE:
    case RS_SPECULARENABLE:
    case RS_SPECULARMATERIALSOURCE:
    case RS_SRGBWRITEENABLE:
    case RS_VERTEXBLEND:
        return true;
    default:
        return false;
    }
}

} // namespace

void GlDevice::SetDefaultStates()
{
    std::fill(std::begin(m_renderStates), std::end(m_renderStates), 0u);
    uint32_t* rs = m_renderStates;
    rs[RS_ZENABLE] = m_parameters.enableAutoDepthStencil ? 1 : 0;
    rs[RS_FILLMODE] = 3;
    rs[RS_SHADEMODE] = 2;
    rs[RS_ZWRITEENABLE] = 1;
    rs[RS_LASTPIXEL] = 1;
    rs[RS_SRCBLEND] = 2;
    rs[RS_DESTBLEND] = 1;
    rs[RS_CULLMODE] = 3;
    rs[RS_ZFUNC] = 4;
    rs[RS_ALPHAFUNC] = 8;
    rs[RS_FOGEND] = FloatBits(1.0f);
    rs[RS_FOGDENSITY] = FloatBits(1.0f);
    rs[RS_STENCILFAIL] = rs[RS_STENCILZFAIL] = rs[RS_STENCILPASS] = 1;
    rs[RS_STENCILFUNC] = 8;
    rs[RS_STENCILMASK] = rs[RS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    rs[RS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[RS_CLIPPING] = 1;
    rs[RS_LIGHTING] = 1;
    rs[RS_COLORVERTEX] = 1;
    rs[RS_LOCALVIEWER] = 1;
    rs[RS_DIFFUSEMATERIALSOURCE] = 1;
    rs[RS_SPECULARMATERIALSOURCE] = 2;
    rs[RS_POINTSIZE] = FloatBits(1.0f);
    rs[RS_POINTSIZE_MIN] = FloatBits(1.0f);
    rs[RS_POINTSIZE_MAX] = FloatBits(64.0f);
    rs[RS_MULTISAMPLEANTIALIAS] = 1;
    rs[RS_MULTISAMPLEMASK] = 0xFFFFFFFFu;
    rs[RS_COLORWRITEENABLE] = 0xF;
    rs[RS_COLORWRITEENABLE1] = rs[RS_COLORWRITEENABLE1 + 1] = rs[RS_COLORWRITEENABLE1 + 2] = 0xF;
    rs[RS_BLENDOP] = 1;
    rs[RS_CCW_STENCILFAIL] = rs[RS_CCW_STENCILZFAIL] = rs[RS_CCW_STENCILPASS] = 1;
    rs[RS_CCW_STENCILFUNC] = 8;
    rs[RS_BLENDFACTOR] = 0xFFFFFFFFu;
    rs[RS_SRCBLENDALPHA] = 2;
    rs[RS_DESTBLENDALPHA] = 1;
    rs[RS_BLENDOPALPHA] = 1;
    for (uint32_t stage = 0; stage < kMaxTextureStages; ++stage)
    {
        uint32_t* ts = m_stageStates[stage];
        std::fill(ts, ts + kMaxTextureStageStates, 0u);
        ts[TSS_COLOROP] = stage == 0 ? 4 : 1;
        ts[TSS_COLORARG1] = 2;
        ts[TSS_COLORARG2] = 1;
        ts[TSS_ALPHAOP] = stage == 0 ? 2 : 1;
        ts[TSS_ALPHAARG1] = 2;
        ts[TSS_ALPHAARG2] = 1;
        ts[TSS_TEXCOORDINDEX] = stage;
        ts[TSS_COLORARG0] = ts[TSS_ALPHAARG0] = ts[TSS_RESULTARG] = 1;
    }
    for (uint32_t stage = 0; stage < kMaxSamplerUnits; ++stage)
    {
        uint32_t* ss = m_samplerStates[stage];
        std::fill(ss, ss + kMaxSamplerStates, 0u);
        ss[SAMP_ADDRESSU] = ss[SAMP_ADDRESSV] = ss[SAMP_ADDRESSW] = 1;
        ss[SAMP_MAGFILTER] = ss[SAMP_MINFILTER] = 1;
        ss[SAMP_MAXANISOTROPY] = 1;
        m_samplersDirty[stage] = true;
    }
    for (Matrix& matrix : m_transforms)
    {
        matrix = Matrix();
        for (int i = 0; i < 4; ++i)
        {
            matrix.m[i][i] = 1.0f;
        }
    }
    m_lights.clear();
    m_material = Material();
    std::memset(m_clipPlanes, 0, sizeof(m_clipPlanes));
    ++m_clipPlaneSerial;
    m_paletteDirty = true;
    m_fvf = 0;
    m_fvfElements.clear();
    m_rasterDirty = true;
    m_fixedDirty = true;
    ProgramStatesChanged();
}

Result GlDevice::SetViewport(const Viewport& viewport)
{
    if (std::memcmp(&viewport, &m_viewport, sizeof(Viewport)) == 0)
    {
        return kOk;
    }
    m_viewport = viewport;
    m_fixedDirty = true;
    m_rasterDirty = true;
    return kOk;
}

Result GlDevice::GetViewport(Viewport& viewport) const
{
    viewport = m_viewport;
    return kOk;
}

Result GlDevice::SetScissorRect(const Rect& rect)
{
    if (rect.left > rect.right || rect.top > rect.bottom)
    {
        return kErrorInvalidCall;
    }
    m_scissor = rect;
    m_rasterDirty = true;
    return kOk;
}

Result GlDevice::GetScissorRect(Rect& rect) const
{
    rect = m_scissor;
    return kOk;
}

Result GlDevice::SetClipPlane(uint32_t index, const float* plane)
{
    if (plane == nullptr || index >= kMaxClipPlanes || index >= m_caps.maxUserClipPlanes)
    {
        return kErrorInvalidCall;
    }
    if (std::memcmp(m_clipPlanes[index], plane, sizeof(m_clipPlanes[index])) != 0)
    {
        std::memcpy(m_clipPlanes[index], plane, sizeof(m_clipPlanes[index]));
        ++m_clipPlaneSerial;
        m_fixedDirty = true;
    }
    return kOk;
}

uint32_t GlDevice::ActiveClipPlanes() const
{
    // Turning clipping off turns the user planes off with it.
    const uint32_t usable = (1u << std::min(m_caps.maxUserClipPlanes, kMaxClipPlanes)) - 1u;
    return m_renderStates[RS_CLIPPING] != 0 ? m_renderStates[RS_CLIPPLANEENABLE] & usable : 0u;
}

Result GlDevice::GetClipPlane(uint32_t index, float* plane) const
{
    if (plane == nullptr || index >= kMaxClipPlanes || index >= m_caps.maxUserClipPlanes)
    {
        return kErrorInvalidCall;
    }
    std::memcpy(plane, m_clipPlanes[index], sizeof(m_clipPlanes[index]));
    return kOk;
}

Result GlDevice::SetTransform(uint32_t state, const Matrix& matrix)
{
    if (state >= std::size(m_transforms))
    {
        return kErrorInvalidCall;
    }
    if (std::memcmp(&m_transforms[state], &matrix, sizeof(Matrix)) != 0)
    {
        m_transforms[state] = matrix;
        m_fixedDirty = true;
        m_paletteDirty = m_paletteDirty || state == TS_VIEW ||
                         (state >= TS_WORLD && state < TS_WORLD + kFixedPaletteMatrices);
    }
    return kOk;
}

Result GlDevice::GetTransform(uint32_t state, Matrix& matrix) const
{
    if (state >= std::size(m_transforms))
    {
        return kErrorInvalidCall;
    }
    matrix = m_transforms[state];
    return kOk;
}

Result GlDevice::SetRenderState(uint32_t state, uint32_t value)
{
    if (state >= kMaxRenderStates)
    {
        return kErrorInvalidCall;
    }
    if (m_renderStates[state] != value)
    {
        m_renderStates[state] = value;
        if (state == RS_CLIPPLANEENABLE || state == RS_CLIPPING)
        {
            ++m_clipPlaneSerial;
        }
        m_rasterDirty = true;
        // Nor do they change the fixed-function block.
        m_fixedDirty = m_fixedDirty || FixedBlockReads(state);
        // Blend, depth and stencil switches between draws keep the program.
        if (ProgramReads(state))
        {
            ProgramStatesChanged();
        }
    }
    return kOk;
}

Result GlDevice::GetRenderState(uint32_t state, uint32_t& value) const
{
    if (state >= kMaxRenderStates)
    {
        return kErrorInvalidCall;
    }
    value = m_renderStates[state];
    return kOk;
}

Result GlDevice::SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value)
{
    if (stage >= kMaxTextureStages || state >= kMaxTextureStageStates)
    {
        return kErrorInvalidCall;
    }
    if (m_stageStates[stage][state] != value)
    {
        m_stageStates[stage][state] = value;
        m_fixedDirty = true;
        ProgramStatesChanged();
    }
    return kOk;
}

Result GlDevice::SetSamplerState(uint32_t sampler, uint32_t state, uint32_t value)
{
    const uint32_t slot = SamplerSlot(sampler);
    if (slot >= kMaxSamplerUnits || state >= kMaxSamplerStates)
    {
        return kErrorInvalidCall;
    }
    sampler = slot;
    if (m_samplerStates[sampler][state] != value)
    {
        m_samplerStates[sampler][state] = value;
        m_samplersDirty[sampler] = true;
        // sRGB decoding is done by the generated program.
        if (state == SAMP_SRGBTEXTURE)
        {
            ProgramStatesChanged();
        }
    }
    return kOk;
}

Result GlDevice::SetLight(uint32_t index, const Light& light)
{
    if (light.type < LIGHT_POINT || light.type > LIGHT_DIRECTIONAL)
    {
        return kErrorInvalidCall;
    }
    m_lights[index].light = light;
    m_fixedDirty = true;
    ProgramStatesChanged();
    return kOk;
}

Result GlDevice::LightEnable(uint32_t index, bool enable)
{
    // Enabling a light that was never set gives it Direct3D's default: a white directional light.
    LightSlot& slot = m_lights[index];
    if (enable && slot.light.diffuse.r == 0.0f && slot.light.diffuse.g == 0.0f &&
        slot.light.diffuse.b == 0.0f && slot.light.direction.z == 0.0f && slot.light.direction.x == 0.0f &&
        slot.light.direction.y == 0.0f)
    {
        slot.light.type = LIGHT_DIRECTIONAL;
        slot.light.diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
        slot.light.direction = {0.0f, 0.0f, 1.0f};
    }
    slot.enabled = enable;
    m_fixedDirty = true;
    ProgramStatesChanged();
    return kOk;
}

Result GlDevice::SetMaterial(const Material& material)
{
    if (std::memcmp(&material, &m_material, sizeof(Material)) == 0)
    {
        return kOk;
    }
    m_material = material;
    m_fixedDirty = true;
    return kOk;
}

} // namespace plat::d3d9
