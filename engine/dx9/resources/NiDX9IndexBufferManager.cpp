// Index packing, the shared point and line index buffers and the pooled index-buffer rings.
#include "engine/dx9/resources/NiDX9IndexBufferManager.h"

#include "platform/d3d9/D3D9Interfaces.h"

#include <cstring>

namespace d3d = plat::d3d9;

NiDX9IndexBufferManager::NiDX9IndexBufferManager(d3d::Device* device) : m_pkDevice(device)
{
    if (m_pkDevice != nullptr)
    {
        m_pkDevice->AddRef();
    }
}

NiDX9IndexBufferManager::~NiDX9IndexBufferManager()
{
    for (uint32_t pool = 0; pool < m_akRings.size(); ++pool)
    {
        ReleaseRings(pool);
    }
    if (m_pkDevice != nullptr)
    {
        m_pkDevice->Release();
    }
    if (m_pkPointBuffer != nullptr)
    {
        m_pkPointBuffer->Release();
    }
    if (m_pkLineBuffer != nullptr)
    {
        m_pkLineBuffer->Release();
    }
}

void NiDX9IndexBufferManager::ReleaseRings(uint32_t pool)
{
    for (auto& [key, ring] : m_akRings[pool])
    {
        for (d3d::IndexBuffer*& buffer : ring.m_apkBuffers)
        {
            if (buffer != nullptr)
            {
                buffer->Release();
                buffer = nullptr;
            }
        }
    }
    m_akRings[pool].clear();
}

d3d::IndexBuffer* NiDX9IndexBufferManager::PackBuffer(d3d::IndexBuffer* existing, uint32_t capacity,
                                                      const uint16_t* indices, uint32_t used,
                                                      uint32_t& length, uint32_t usage)
{
    if (m_pkDevice == nullptr || indices == nullptr || used > capacity || capacity > 0x7FFFFFFFu)
    {
        return nullptr;
    }
    d3d::IndexBuffer* buffer = nullptr;
    d3d::BufferDesc desc;
    if (existing != nullptr && d3d::Succeeded(existing->GetDesc(desc)) && desc.format == d3d::FMT_INDEX16 &&
        desc.type == d3d::RTYPE_INDEXBUFFER && desc.usage == usage && desc.pool == d3d::POOL_MANAGED &&
        desc.size >= capacity * 2)
    {
        buffer = existing;
    }
    else
    {
        if (!d3d::Succeeded(m_pkDevice->CreateIndexBuffer(capacity * 2, usage, d3d::FMT_INDEX16,
                                                          d3d::POOL_MANAGED, &buffer)) ||
            buffer == nullptr)
        {
            return nullptr;
        }
        length = capacity * 2;
    }
    if (used > 0)
    {
        void* data = nullptr;
        if (!d3d::Succeeded(buffer->Lock(0, used * 2, &data, 0)) || data == nullptr)
        {
            buffer->Unlock();
            if (buffer != existing)
            {
                buffer->Release();
            }
            return nullptr;
        }
        std::memcpy(data, indices, used * 2);
        buffer->Unlock();
    }
    return buffer;
}

bool NiDX9IndexBufferManager::PrepareTemp(d3d::IndexBuffer*& buffer, uint32_t bytes)
{
    d3d::BufferDesc desc;
    if (buffer != nullptr && d3d::Succeeded(buffer->GetDesc(desc)) && desc.format == d3d::FMT_INDEX16 &&
        desc.type == d3d::RTYPE_INDEXBUFFER && desc.usage == 0 && desc.pool == d3d::POOL_MANAGED &&
        desc.size >= bytes)
    {
        return true;
    }
    if (buffer != nullptr)
    {
        buffer->Release();
        buffer = nullptr;
    }
    if (m_pkDevice == nullptr || !d3d::Succeeded(m_pkDevice->CreateIndexBuffer(bytes, 0, d3d::FMT_INDEX16,
                                                                               d3d::POOL_MANAGED, &buffer)))
    {
        buffer = nullptr;
        return false;
    }
    return buffer != nullptr;
}

d3d::IndexBuffer* NiDX9IndexBufferManager::ResizeTempPointConnectivity(uint32_t points)
{
    if (points == 0 || points > 0xFFFFu / 4 + 1)
    {
        return nullptr;
    }
    const uint32_t bytes = points * 12;
    d3d::BufferDesc desc;
    const bool reuse = m_pkPointBuffer != nullptr && d3d::Succeeded(m_pkPointBuffer->GetDesc(desc)) &&
                       desc.format == d3d::FMT_INDEX16 && desc.usage == 0 && desc.pool == d3d::POOL_MANAGED &&
                       desc.size >= bytes;
    if (reuse)
    {
        return m_pkPointBuffer;
    }
    if (!PrepareTemp(m_pkPointBuffer, bytes))
    {
        return nullptr;
    }
    m_uiPointBufferSize = bytes;
    void* data = nullptr;
    if (!d3d::Succeeded(m_pkPointBuffer->Lock(0, bytes, &data, 0)) || data == nullptr)
    {
        m_pkPointBuffer->Unlock();
        m_pkPointBuffer->Release();
        m_pkPointBuffer = nullptr;
        return nullptr;
    }
    auto* out = static_cast<uint16_t*>(data);
    for (uint32_t i = 0; i < points; ++i)
    {
        const auto base = static_cast<uint16_t>(4 * i);
        const uint16_t quad[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                  base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)};
        std::memcpy(out + 6 * i, quad, sizeof(quad));
    }
    m_pkPointBuffer->Unlock();
    return m_pkPointBuffer;
}

d3d::IndexBuffer* NiDX9IndexBufferManager::ResizeTempLineConnectivity(uint32_t vertices, const bool* connect,
                                                                      uint32_t& indexCount)
{
    indexCount = 0;
    if (vertices == 0 || vertices > 0x10000u || connect == nullptr)
    {
        return nullptr;
    }
    const uint32_t bytes = vertices * 4 + 4;
    if (!PrepareTemp(m_pkLineBuffer, bytes))
    {
        return nullptr;
    }
    m_uiLineBufferSize = bytes;
    void* data = nullptr;
    if (!d3d::Succeeded(m_pkLineBuffer->Lock(0, bytes, &data, 0)) || data == nullptr)
    {
        m_pkLineBuffer->Unlock();
        m_pkLineBuffer->Release();
        m_pkLineBuffer = nullptr;
        return nullptr;
    }
    auto* out = static_cast<uint16_t*>(data);
    for (uint32_t i = 0; i + 1 < vertices; ++i)
    {
        if (connect[i])
        {
            out[indexCount++] = static_cast<uint16_t>(i);
            out[indexCount++] = static_cast<uint16_t>(i + 1);
        }
    }
    if (connect[vertices - 1])
    {
        out[indexCount++] = static_cast<uint16_t>(vertices - 1);
        out[indexCount++] = 0;
    }
    m_pkLineBuffer->Unlock();
    return m_pkLineBuffer;
}

d3d::IndexBuffer* NiDX9IndexBufferManager::CreateIndexBuffer(uint32_t length, uint32_t usage,
                                                             d3d::Format format, d3d::Pool pool)
{
    if (m_pkDevice == nullptr || static_cast<uint32_t>(pool) > 2)
    {
        return nullptr;
    }
    Ring& ring = m_akRings[pool][(usage << 16) + (static_cast<uint32_t>(format) & 0xFFFF)];
    d3d::IndexBuffer*& slot = ring.m_apkBuffers[ring.m_ucNext];
    d3d::BufferDesc desc;
    if (slot != nullptr && !(d3d::Succeeded(slot->GetDesc(desc)) && desc.size >= length))
    {
        slot->Release();
        slot = nullptr;
    }
    if (slot == nullptr &&
        (!d3d::Succeeded(m_pkDevice->CreateIndexBuffer(length, usage, format, pool, &slot)) ||
         slot == nullptr))
    {
        slot = nullptr;
        return nullptr;
    }
    ring.m_ucNext = static_cast<uint8_t>((ring.m_ucNext + 1) % ring.m_apkBuffers.size());
    return slot;
}

void NiDX9IndexBufferManager::ReleaseBuffers()
{
    ReleaseRings(d3d::POOL_DEFAULT);
    if (m_pkPointBuffer != nullptr)
    {
        m_pkPointBuffer->Release();
        m_pkPointBuffer = nullptr;
    }
    if (m_pkLineBuffer != nullptr)
    {
        m_pkLineBuffer->Release();
        m_pkLineBuffer = nullptr;
    }
}
