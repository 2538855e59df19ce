// A staging copy of the vertex- and pixel-shader constant registers: writers fill it register by
// register, each bank remembers the range written since the last send, and one commit before each
// draw sends every touched bank in a single device call.
#pragma once

#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <cstring>

class NiDX9Renderer;
class NiDX9RenderState;

namespace plat::d3d9
{
class Device;
} // namespace plat::d3d9

class NiDX9ShaderConstantCache : public NiRefObject
{
public:
    enum Bank : uint32_t
    {
        VERTEX_FLOAT,
        PIXEL_FLOAT,
        VERTEX_INT,
        PIXEL_INT,
        VERTEX_BOOL,
        PIXEL_BOOL,
        BANK_COUNT
    };

    // Vertex float registers of a device without hardware constants that processes vertices in
    // software.
    static constexpr uint32_t kSoftwareVertexFloatRegisters = 8192;

    // softwareVertexProcessing: whether the device was created able to process vertices in software.
    NiDX9ShaderConstantCache(NiDX9Renderer* renderer, plat::d3d9::Device* device,
                             const plat::d3d9::Caps& caps, bool softwareVertexProcessing);
    ~NiDX9ShaderConstantCache() override;

    // The render-state manager whose software-processing mode decides whether the software bank
    // is sent.
    void SetRenderState(NiDX9RenderState* renderState) { m_pkRenderState = renderState; }
    void SetD3DDevice(plat::d3d9::Device* device);
    NiDX9Renderer* GetRenderer() const { return m_pkRenderer; }

    uint32_t GetRegisterCount(Bank bank) const { return bank < BANK_COUNT ? m_auiCount[bank] : 0; }
    // Bytes of one register: 16 for float and integer banks, 4 for boolean banks.
    static uint32_t GetRegisterSize(Bank bank) { return bank == VERTEX_BOOL || bank == PIXEL_BOOL ? 4 : 16; }
    bool IsSoftwareBank() const { return m_bSoftware; }

    // Copies count registers from data into the staging buffer from register start; false (and
    // nothing written) when the registers do not all fit in the bank.
    // Inline: every constant of every draw comes through here.
    bool SetRegisters(Bank bank, uint32_t start, const void* data, uint32_t count)
    {
        if (bank >= BANK_COUNT || data == nullptr || count == 0)
        {
            return false;
        }
        // Compared without forming start + count, which a register number from a file could overflow.
        const uint32_t total = m_auiCount[bank];
        if (start > total || count > total - start)
        {
            return false;
        }
        const uint32_t size = GetRegisterSize(bank);
        char* target = static_cast<char*>(m_apvStaging[bank]) + size_t{start} * size;
        // A matrix or a vector, the usual writes, as fixed-size copies.
        if (size == 16 && count == 4)
        {
            std::memcpy(target, data, 64);
        }
        else if (size == 16 && count == 1)
        {
            std::memcpy(target, data, 16);
        }
        else
        {
            std::memcpy(target, data, size_t{count} * size);
        }
        MarkDirty(bank, start, start + count);
        return true;
    }
    bool SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count)
    {
        return SetRegisters(VERTEX_FLOAT, start, data, count);
    }
    bool SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count)
    {
        return SetRegisters(PIXEL_FLOAT, start, data, count);
    }
    bool SetVertexShaderConstantI(uint32_t start, const int32_t* data, uint32_t count)
    {
        return SetRegisters(VERTEX_INT, start, data, count);
    }
    bool SetPixelShaderConstantI(uint32_t start, const int32_t* data, uint32_t count)
    {
        return SetRegisters(PIXEL_INT, start, data, count);
    }
    bool SetVertexShaderConstantB(uint32_t start, const int32_t* data, uint32_t count)
    {
        return SetRegisters(VERTEX_BOOL, start, data, count);
    }
    bool SetPixelShaderConstantB(uint32_t start, const int32_t* data, uint32_t count)
    {
        return SetRegisters(PIXEL_BOOL, start, data, count);
    }

    // For writers that fill the staging buffer themselves: the buffer (null for an empty bank), the
    // spare buffer of the same size, and widening the dirty range to [low, high) (clamped to the
    // bank).
    void* GetStagingBuffer(Bank bank) const { return bank < BANK_COUNT ? m_apvStaging[bank] : nullptr; }
    void* GetSpareBuffer(Bank bank) const { return bank < BANK_COUNT ? m_apvSpare[bank] : nullptr; }
    void MarkDirty(Bank bank, uint32_t low, uint32_t high)
    {
        if (bank >= BANK_COUNT)
        {
            return;
        }
        if (high > m_auiCount[bank])
        {
            high = m_auiCount[bank];
        }
        if (low >= high)
        {
            return;
        }
        if (low < m_auiLow[bank])
        {
            m_auiLow[bank] = low;
        }
        if (high > m_auiHigh[bank])
        {
            m_auiHigh[bank] = high;
        }
    }
    bool IsDirty(Bank bank) const { return bank < BANK_COUNT && m_auiLow[bank] < m_auiHigh[bank]; }

    // Sends every touched bank in one call each and empties the ranges.
    void Commit();

private:
    void* m_apvStaging[BANK_COUNT] = {};
    void* m_apvSpare[BANK_COUNT] = {};
    uint32_t m_auiCount[BANK_COUNT] = {};
    uint32_t m_auiLow[BANK_COUNT] = {};
    uint32_t m_auiHigh[BANK_COUNT] = {};
    bool m_bSoftware = false;
    plat::d3d9::Device* m_pkD3DDevice = nullptr;
    NiDX9Renderer* m_pkRenderer = nullptr;
    NiDX9RenderState* m_pkRenderState = nullptr;
};

NiSmartPointer(NiDX9ShaderConstantCache);
