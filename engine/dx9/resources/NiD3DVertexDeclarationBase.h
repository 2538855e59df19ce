// The renderer's half of a shader declaration: the renderer, its vertex-buffer manager and the
// device, and the operations a Direct3D declaration adds to the engine's.
#pragma once

#include "engine/core/NiShaderDeclaration.h"
#include "engine/core/NiSkinPartition.h"

#include <cstdint>

class NiDX9Renderer;
class NiDX9VertexBufferManager;
class NiGeometryData;
class NiSkinInstance;
struct NiVBChip;

namespace plat::d3d9
{
class Device;
class VertexDeclaration;
} // namespace plat::d3d9

class NiD3DVertexDeclarationBase : public NiShaderDeclaration
{
    NiDeclareRTTI;

public:
    ~NiD3DVertexDeclarationBase() override;

    virtual bool SetConstantData(uint32_t, uint32_t, uint32_t) { return true; }
    // 0 for a stream out of range.
    virtual uint32_t GetVertexStride(uint32_t stream) = 0;
    virtual void SetSoftwareVertexProcessing(bool) {}
    virtual bool GetSoftwareVertexProcessing() const { return false; }
    // Packs the stream's entries of the geometry (or of the partition) into its chip, or into
    // the destination when given. The chip, or null.
    virtual NiVBChip* PackStream(NiGeometryData* data, NiSkinInstance* skin,
                                 NiSkinPartition::Partition* partition, uint16_t mask, NiVBChip* chip,
                                 uint32_t stream, uint8_t* destination) = 0;
    virtual bool GetDeclaration(plat::d3d9::VertexDeclaration*& declaration, uint32_t& streamCount) = 0;
    virtual plat::d3d9::VertexDeclaration* GetD3DDeclaration() { return nullptr; }

    NiDX9Renderer* GetRenderer() const { return m_pkRenderer; }
    NiDX9VertexBufferManager* GetVBManager() const { return m_pkVBManager; }
    plat::d3d9::Device* GetD3DDevice() const { return m_pkDevice; }

protected:
    NiD3DVertexDeclarationBase() = default;
    // Holds one reference on the device.
    void SetRenderer(NiDX9Renderer* renderer);

    NiDX9Renderer* m_pkRenderer = nullptr;
    NiDX9VertexBufferManager* m_pkVBManager = nullptr;
    plat::d3d9::Device* m_pkDevice = nullptr;
};
