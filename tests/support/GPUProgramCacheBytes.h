// Byte builder for GPU program cache files: the header and entries field by field, so that tests
// and fuzz seeds can hold files the cache would never write (old versions, other platforms,
// outdated stamps, oversized names and counts, truncations).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gpucachetest
{
// The program-data form the test caches use: a class-name string, a byte count and the bytes.
inline constexpr const char* kProgramClassName = "TestGPUProgram";

struct Descriptor
{
    // Empty text is written as a null string.
    std::string m_names[5];
    uint32_t m_values[4] = {1, 0, 0, 0};
};

class CacheBytes
{
public:
    CacheBytes& U8(uint8_t value)
    {
        m_bytes.push_back(value);
        return *this;
    }
    CacheBytes& U32(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
        {
            m_bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        }
        return *this;
    }
    // u32 length counting the zero byte, then the text and the zero; empty text is length 0.
    CacheBytes& String(const std::string& text)
    {
        if (text.empty())
        {
            return U32(0);
        }
        U32(static_cast<uint32_t>(text.size() + 1));
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        return U8(0);
    }
    CacheBytes& Raw(const std::vector<uint8_t>& bytes)
    {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    CacheBytes& Header(const std::string& platform, const std::string& language, const std::string& profile,
                       uint32_t version = 6, const std::string& text = "NiGPUProgram Cache File")
    {
        std::string padded = text;
        padded.resize(24, '\0');
        m_bytes.insert(m_bytes.end(), padded.begin(), padded.end());
        U8(1).U32(version);
        return String(platform).String(language).String(profile);
    }
    CacheBytes& FailedEntry(uint32_t stamp, const std::string& name) { return U32(stamp).String(name).U8(1); }
    CacheBytes& ProgramEntry(uint32_t stamp, const std::string& name, const std::vector<uint8_t>& code,
                             const std::vector<Descriptor>& descriptors = {})
    {
        U32(stamp).String(name).U8(0);
        String(kProgramClassName).U32(static_cast<uint32_t>(code.size())).Raw(code);
        U32(static_cast<uint32_t>(descriptors.size()));
        for (const Descriptor& descriptor : descriptors)
        {
            for (const std::string& name : descriptor.m_names)
            {
                String(name);
            }
            for (uint32_t value : descriptor.m_values)
            {
                U32(value);
            }
        }
        return *this;
    }
    const std::vector<uint8_t>& Get() const { return m_bytes; }
    std::string Text() const { return std::string(m_bytes.begin(), m_bytes.end()); }

private:
    std::vector<uint8_t> m_bytes;
};
} // namespace gpucachetest
