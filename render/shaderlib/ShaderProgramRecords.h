// Program records as the compilers store them and as cache files hold them: the hash that finds
// identical programs and the check every record passes before it is stored or taken from a file.
#pragma once

#include "render/shaderlib/ShaderCompiler.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace shaderlib
{

constexpr size_t kRecordHeaderBytes = 8;

// Adler-32 seeded with 0 over the record with its index word taken as zero.
uint32_t HashProgramRecord(const uint8_t* record, size_t size);

// Whether a record is one this compiler can use: its size adds up, its target is of the
// compiler's stage, its code is a shader blob of this translator version for that target, and
// every constant entry names a known constant of the entry's kind, lies within the target's
// register files and is the blob's own constant at the same registers.
bool CheckProgramRecord(const uint8_t* record, size_t size, int32_t targetKind,
                        const std::vector<ShaderConstantInfo>& names);

bool EqualNoCase(std::string_view a, std::string_view b);

inline uint32_t ReadU16(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}

inline uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline void PutU16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

inline void SetU32(uint8_t* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        p[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

} // namespace shaderlib
