// Builders of animation-set files for the tests: a byte writer that follows the binary body's
// byte order, the reference two-sequence file in either order, and reads from memory.
#pragma once

#include "engine/animation/NiAnimationSet.h"
#include "engine/core/NiMemStream.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kfmtest
{
class KfmBytes
{
public:
    // Numbers after the header are written byte-swapped when `swapped` is set.
    explicit KfmBytes(uint32_t version, bool swapped = false) : m_version(version), m_swapped(swapped) {}

    KfmBytes& Header(const std::string& version, char marker = 'b')
    {
        const std::string line = ";Lodestar KFM File Version " + version + marker + "\n";
        m_bytes.insert(m_bytes.end(), line.begin(), line.end());
        return *this;
    }
    KfmBytes& U8(uint8_t value)
    {
        m_bytes.push_back(value);
        return *this;
    }
    KfmBytes& U32(uint32_t value)
    {
        uint8_t bytes[4];
        std::memcpy(bytes, &value, 4);
        for (int i = 0; i < 4; ++i)
        {
            m_bytes.push_back(bytes[m_swapped ? 3 - i : i]);
        }
        return *this;
    }
    KfmBytes& F32(float value)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        return U32(bits);
    }
    // Length-prefixed characters; an empty text is written with length 0.
    KfmBytes& Str(const std::string& text)
    {
        U32(static_cast<uint32_t>(text.size()));
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        return *this;
    }
    const std::vector<uint8_t>& Get() const { return m_bytes; }
    uint32_t Version() const { return m_version; }

private:
    uint32_t m_version;
    bool m_swapped;
    std::vector<uint8_t> m_bytes;
};

// Two sequences (0 "idle.kf", 1 "walk.kf"), a blend 0 -> 1 of 0.5 s from "end" to "start", the
// shared cross-fade 1 -> 0 and one layer group; 212 bytes in version 2.2.0.0.
inline std::vector<uint8_t> ReferenceBinaryFile(bool swapped = false)
{
    KfmBytes bytes(0x02020000, swapped);
    bytes.Header("2.2.0.0").U8(swapped ? 0 : 1);
    bytes.Str("char.nif").Str("Root").U32(1).U32(2).F32(0.25f).F32(0.25f);
    bytes.U32(2);
    bytes.U32(0).Str("idle.kf").U32(0).U32(1);
    bytes.U32(1).U32(0).F32(0.5f).U32(1).Str("end").Str("start").U32(0);
    bytes.U32(1).Str("walk.kf").U32(0).U32(1);
    bytes.U32(0).U32(5);
    bytes.U32(1).U32(7).Str("upper").U32(1);
    bytes.U32(1).U32(2).F32(1.0f).F32(0.0f).F32(0.0f).U32(0xFFFFFFFE);
    return bytes.Get();
}

inline uint32_t ReadSet(NiAnimationSet& set, const std::vector<uint8_t>& bytes)
{
    NiMemStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return set.ReadFile(stream);
}

inline uint32_t ReadSet(NiAnimationSet& set, const std::string& text)
{
    return ReadSet(set, std::vector<uint8_t>(text.begin(), text.end()));
}
} // namespace kfmtest
