// The growable byte buffer that every message and every received chunk lives in. Buffers are
// always held through shared pointers: a message, a send queue and a receive queue may share one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class INetBuffer
{
public:
    virtual uint8_t* GetData() = 0;
    virtual uint32_t GetSize() const = 0;
    virtual uint8_t* GetDataAt(uint32_t index) = 0;
    virtual void Resize(uint32_t size) = 0;
    virtual ~INetBuffer() = default;
};

class BasicNetBuffer final : public INetBuffer
{
public:
    BasicNetBuffer() = default;
    explicit BasicNetBuffer(uint32_t size) : m_bytes(size, 0) {}
    BasicNetBuffer(const uint8_t* data, uint32_t size) : m_bytes(data, data + size) {}

    // Null while the buffer has never held bytes.
    uint8_t* GetData() override { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    const uint8_t* GetData() const { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    uint32_t GetSize() const override { return static_cast<uint32_t>(m_bytes.size()); }
    uint8_t* GetDataAt(uint32_t index) override { return m_bytes.data() + index; }
    // New bytes are 0; a smaller size drops the tail.
    void Resize(uint32_t size) override;
    // Appends bytes; capacity grows to the larger of twice the old size and the new size.
    void Append(const uint8_t* data, uint32_t size);
    void Reserve(uint32_t capacity) { m_bytes.reserve(capacity); }

private:
    std::vector<uint8_t> m_bytes;
};

using NetBufferPtr = std::shared_ptr<BasicNetBuffer>;
