// The staging copy of the shader constant registers, with each bank's written range sent in one call before a
// draw.
#include "engine/dx9/shaders/NiDX9ShaderConstantCache.h"

#include "engine/core/NiMemory.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "platform/d3d9/D3D9Interfaces.h"

#include <cstring>

namespace
{
uint32_t MajorVersion(uint32_t version)
{
    return (version >> 8) & 0xFF;
}

uint32_t PixelFloatCount(uint32_t major)
{
    switch (major)
    {
    case 1:
        return 8;
    case 2:
        return 32;
    case 3:
        return 224;
    default:
        return 0;
    }
}

uint32_t IntCount(uint32_t major)
{
    return major == 2 || major == 3 ? 16 : 0;
}

uint32_t BoolCount(uint32_t major, const plat::d3d9::ShaderCaps& caps20)
{
    if (major == 2)
    {
        return caps20.dynamicFlowControlDepth != 0 ? 16 : 0;
    }
    return major == 3 ? 16 : 0;
}
} // namespace

NiDX9ShaderConstantCache::NiDX9ShaderConstantCache(NiDX9Renderer* renderer, plat::d3d9::Device* device,
                                                   const plat::d3d9::Caps& caps,
                                                   bool softwareVertexProcessing)
    : m_pkRenderer(renderer)
{
    SetD3DDevice(device);
    const uint32_t vertexMajor = MajorVersion(caps.vertexShaderVersion);
    const uint32_t pixelMajor = MajorVersion(caps.pixelShaderVersion);
    m_auiCount[VERTEX_FLOAT] = caps.maxVertexShaderConst;
    if (m_auiCount[VERTEX_FLOAT] == 0 && softwareVertexProcessing)
    {
        m_auiCount[VERTEX_FLOAT] = kSoftwareVertexFloatRegisters;
        m_bSoftware = true;
    }
    m_auiCount[PIXEL_FLOAT] = PixelFloatCount(pixelMajor);
    m_auiCount[VERTEX_INT] = IntCount(vertexMajor);
    m_auiCount[PIXEL_INT] = IntCount(pixelMajor);
    m_auiCount[VERTEX_BOOL] = BoolCount(vertexMajor, caps.vs20Caps);
    m_auiCount[PIXEL_BOOL] = BoolCount(pixelMajor, caps.ps20Caps);

    for (uint32_t bank = 0; bank < BANK_COUNT; ++bank)
    {
        m_auiLow[bank] = m_auiCount[bank];
        m_auiHigh[bank] = 0;
        if (m_auiCount[bank] == 0)
        {
            continue;
        }
        const size_t bytes = size_t{m_auiCount[bank]} * GetRegisterSize(static_cast<Bank>(bank));
        m_apvStaging[bank] = NiAlignedMalloc(bytes, 16);
        m_apvSpare[bank] = NiAlignedMalloc(bytes, 16);
        std::memset(m_apvStaging[bank], 0, bytes);
        std::memset(m_apvSpare[bank], 0, bytes);
    }
}

NiDX9ShaderConstantCache::~NiDX9ShaderConstantCache()
{
    for (uint32_t bank = 0; bank < BANK_COUNT; ++bank)
    {
        NiAlignedFree(m_apvStaging[bank]);
        NiAlignedFree(m_apvSpare[bank]);
    }
    SetD3DDevice(nullptr);
}

void NiDX9ShaderConstantCache::SetD3DDevice(plat::d3d9::Device* device)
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
}

void NiDX9ShaderConstantCache::Commit()
{
    if (m_bSoftware && (m_pkRenderState == nullptr || !m_pkRenderState->GetSoftwareVertexProcessing()))
    {
        m_auiLow[VERTEX_FLOAT] = m_auiCount[VERTEX_FLOAT];
        m_auiHigh[VERTEX_FLOAT] = 0;
    }
    if (m_pkD3DDevice != nullptr)
    {
        const auto floats = [this](Bank bank)
        {
            return reinterpret_cast<const float*>(static_cast<const char*>(m_apvStaging[bank]) +
                                                  size_t{m_auiLow[bank]} * GetRegisterSize(bank));
        };
        const auto ints = [this](Bank bank)
        {
            return reinterpret_cast<const int32_t*>(static_cast<const char*>(m_apvStaging[bank]) +
                                                    size_t{m_auiLow[bank]} * GetRegisterSize(bank));
        };
        const auto range = [this](Bank bank) { return m_auiHigh[bank] - m_auiLow[bank]; };
        if (IsDirty(VERTEX_FLOAT))
        {
            m_pkD3DDevice->SetVertexShaderConstantF(m_auiLow[VERTEX_FLOAT], floats(VERTEX_FLOAT),
                                                    range(VERTEX_FLOAT));
        }
        if (IsDirty(PIXEL_FLOAT))
        {
            m_pkD3DDevice->SetPixelShaderConstantF(m_auiLow[PIXEL_FLOAT], floats(PIXEL_FLOAT),
                                                   range(PIXEL_FLOAT));
        }
        if (IsDirty(VERTEX_BOOL))
        {
            m_pkD3DDevice->SetVertexShaderConstantB(m_auiLow[VERTEX_BOOL], ints(VERTEX_BOOL),
                                                    range(VERTEX_BOOL));
        }
        if (IsDirty(PIXEL_BOOL))
        {
            m_pkD3DDevice->SetPixelShaderConstantB(m_auiLow[PIXEL_BOOL], ints(PIXEL_BOOL), range(PIXEL_BOOL));
        }
        if (IsDirty(VERTEX_INT))
        {
            m_pkD3DDevice->SetVertexShaderConstantI(m_auiLow[VERTEX_INT], ints(VERTEX_INT),
                                                    range(VERTEX_INT));
        }
        if (IsDirty(PIXEL_INT))
        {
            m_pkD3DDevice->SetPixelShaderConstantI(m_auiLow[PIXEL_INT], ints(PIXEL_INT), range(PIXEL_INT));
        }
    }
    for (uint32_t bank = 0; bank < BANK_COUNT; ++bank)
    {
        m_auiLow[bank] = m_auiCount[bank];
        m_auiHigh[bank] = 0;
    }
}
