// A growable, zero-filled byte buffer that the string-table cache builder fills.
#pragma once

#include <cstdint>
#include <memory>

class VariableDataWriter
{
public:
    VariableDataWriter() = default;
    virtual ~VariableDataWriter();
    VariableDataWriter(const VariableDataWriter&) = delete;
    VariableDataWriter& operator=(const VariableDataWriter&) = delete;

    // Allocates n zero-filled bytes when nothing is allocated yet.
    void Reserve(uint32_t n);
    // False (and nothing appended) when the size would pass 4 GiB.
    bool AppendBytes(const void* data, uint32_t n);
    bool AppendWide(const char16_t* units, uint32_t count);

    const uint8_t* GetBuffer() const { return m_buffer.get(); }
    uint32_t GetSize() const { return m_size; }
    uint32_t GetCapacity() const { return m_capacity; }

private:
    std::unique_ptr<uint8_t[]> m_buffer;
    uint32_t m_capacity = 0;
    uint32_t m_size = 0;
};
