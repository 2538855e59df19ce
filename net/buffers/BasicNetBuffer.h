// The growable byte buffer that every message and every received chunk lives in. Buffers are
// always held through shared pointers: a message, a send queue and a receive queue may share one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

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
    // Most protocol messages are short: their bytes live inside the buffer object itself, so a
    // shared buffer made with make_shared costs one allocation.
    static constexpr uint32_t kInlineSize = 64;

    BasicNetBuffer() = default;
    explicit BasicNetBuffer(uint32_t size) { Resize(size); }
    BasicNetBuffer(const uint8_t* data, uint32_t size)
    {
        // Short ones straight into the inline bytes. A copy of exactly `size` bytes: fixed-size
        // copies would read past a shorter source as far as the compiler can tell (the decoder's
        // many short units take the padded constructor below instead).
        if (size != 0 && size <= kInlineSize)
        {
            std::memcpy(m_inline, data, size);
            m_size = size;
        }
        else
        {
            Append(data, size);
        }
    }
    // For a source that stays readable for kInlineSize bytes from data whatever the size: a
    // short one is taken with one fixed-size copy, which costs no guess at its length.
    struct PaddedSource
    {
    };
    BasicNetBuffer(const uint8_t* data, uint32_t size, PaddedSource)
    {
        if (size != 0 && size <= kInlineSize)
        {
            std::memcpy(m_inline, data, kInlineSize);
            m_size = size;
        }
        else
        {
            Append(data, size);
        }
    }
    BasicNetBuffer(const BasicNetBuffer&) = delete;
    BasicNetBuffer& operator=(const BasicNetBuffer&) = delete;

    // Null while the buffer holds no bytes.
    uint8_t* GetData() override { return m_size == 0 ? nullptr : m_data; }
    const uint8_t* GetData() const { return m_size == 0 ? nullptr : m_data; }
    uint32_t GetSize() const override { return m_size; }
    uint8_t* GetDataAt(uint32_t index) override { return m_data + index; }
    const uint8_t* GetDataAt(uint32_t index) const { return m_data + index; }
    // New bytes are 0; a smaller size drops the tail.
    void Resize(uint32_t size) override;
    // Appends bytes; capacity grows to the larger of twice the old size and the new size.
    void Append(const uint8_t* data, uint32_t size);
    void Reserve(uint32_t capacity);
    uint32_t GetCapacity() const { return m_capacity; }

private:
    void Grow(uint32_t needed);
    uint8_t* m_data = m_inline;
    uint32_t m_size = 0;
    uint32_t m_capacity = kInlineSize;
    std::unique_ptr<uint8_t[]> m_heap;
    uint8_t m_inline[kInlineSize];
};

using NetBufferPtr = std::shared_ptr<BasicNetBuffer>;
