// Little-endian byte builder for the binary records that tests, benchmarks and fuzz seeds feed
// to the record decoders; kind-specific writers are built on it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

class RecordWriter
{
public:
    template <typename T> RecordWriter& Put(T value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        if constexpr (std::is_integral_v<T>)
        {
            auto u = static_cast<std::make_unsigned_t<T>>(value);
            for (size_t i = 0; i < sizeof(T); ++i)
                m_bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
        }
        else
        {
            uint8_t raw[sizeof(T)];
            std::memcpy(raw, &value, sizeof(T));
            m_bytes.insert(m_bytes.end(), raw, raw + sizeof(T));
        }
        return *this;
    }
    RecordWriter& U8(uint8_t v) { return Put(v); }
    RecordWriter& U16(uint16_t v) { return Put(v); }
    RecordWriter& U32(uint32_t v) { return Put(v); }
    RecordWriter& U64(uint64_t v) { return Put(v); }
    RecordWriter& I32(int32_t v) { return Put(v); }
    RecordWriter& F32(float v) { return Put(v); }
    RecordWriter& F64(double v) { return Put(v); }
    RecordWriter& Bytes(const void* data, size_t size)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), p, p + size);
        return *this;
    }
    RecordWriter& Text(std::string_view text) { return Bytes(text.data(), text.size()); }

    // Overwrites a 32-bit field written earlier (counts and offsets known only later).
    void PatchU32(size_t offset, uint32_t value)
    {
        for (size_t i = 0; i < 4; ++i)
            m_bytes.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
    }

    size_t Size() const { return m_bytes.size(); }
    const std::vector<uint8_t>& Data() const { return m_bytes; }
    std::vector<uint8_t> Take() { return std::move(m_bytes); }
    // Cuts the record short, for tests of truncated input.
    std::vector<uint8_t> Truncated(size_t size) const
    {
        return std::vector<uint8_t>(
            m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(std::min(size, m_bytes.size())));
    }

private:
    std::vector<uint8_t> m_bytes;
};
