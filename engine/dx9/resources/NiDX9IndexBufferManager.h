// Packs 16-bit index lists into managed index buffers and keeps the shared index buffers of
// point-sprite quads and line lists.
#pragma once

#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"
#include "platform/d3d9/D3D9Types.h"

#include <array>
#include <cstdint>
#include <map>

namespace plat::d3d9
{
class Device;
class IndexBuffer;
} // namespace plat::d3d9

class NiDX9IndexBufferManager : public NiRefObject
{
public:
    // Holds one reference on the device.
    explicit NiDX9IndexBufferManager(plat::d3d9::Device* device);
    ~NiDX9IndexBufferManager() override;

    // The existing buffer when it is a managed 16-bit one of the usage with room for the
    // capacity, else a new one (its length in `length`; the caller releases the old one). The
    // used indices are copied in. Null on failure.
    plat::d3d9::IndexBuffer* PackBuffer(plat::d3d9::IndexBuffer* existing, uint32_t capacity,
                                        const uint16_t* indices, uint32_t used, uint32_t& length,
                                        uint32_t usage);
    // Six indices per point: 4i, 4i+1, 4i+2, 4i, 4i+2, 4i+3.
    plat::d3d9::IndexBuffer* ResizeTempPointConnectivity(uint32_t points);
    // A pair per set connect flag, the last flag closing the strip; `indexCount` gets the count.
    plat::d3d9::IndexBuffer* ResizeTempLineConnectivity(uint32_t vertices, const bool* connect,
                                                        uint32_t& indexCount);
    // From the pool's ring of five buffers per usage and format; null for other pools.
    plat::d3d9::IndexBuffer* CreateIndexBuffer(uint32_t length, uint32_t usage, plat::d3d9::Format format,
                                               plat::d3d9::Pool pool);
    // Before a device reset: the default-pool rings and both temporary buffers.
    void ReleaseBuffers();

    uint32_t GetPointBufferSize() const { return m_uiPointBufferSize; }
    uint32_t GetLineBufferSize() const { return m_uiLineBufferSize; }

private:
    struct Ring
    {
        uint8_t m_ucNext = 0;
        std::array<plat::d3d9::IndexBuffer*, 5> m_apkBuffers{};
    };
    void ReleaseRings(uint32_t pool);
    // Reuses the buffer when it is a managed 16-bit one of usage 0 with `bytes`, else makes one.
    bool PrepareTemp(plat::d3d9::IndexBuffer*& buffer, uint32_t bytes);

    plat::d3d9::Device* m_pkDevice = nullptr;
    plat::d3d9::IndexBuffer* m_pkPointBuffer = nullptr;
    uint32_t m_uiPointBufferSize = 0;
    plat::d3d9::IndexBuffer* m_pkLineBuffer = nullptr;
    uint32_t m_uiLineBufferSize = 0;
    std::array<std::map<uint32_t, Ring>, 3> m_akRings;
};

NiSmartPointer(NiDX9IndexBufferManager);
