// Scene-file builders for tests: whole files written from scene graphs built in code through the
// engine's writer, and raw byte builders for files the writer would never produce.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class NiObject;

namespace niftest
{
// The bytes of a file holding the given top-level objects (null entries are left out).
std::vector<uint8_t> SaveScene(const std::vector<NiObject*>& topLevel);
// Writes those bytes to a path; false when the file cannot be written.
bool WriteScene(const std::string& path, const std::vector<NiObject*>& topLevel);

// Little-endian byte assembly of a scene file, field by field.
class NifBytes
{
public:
    NifBytes& Line(const std::string& text);
    NifBytes& U8(uint8_t value);
    NifBytes& U16(uint16_t value);
    NifBytes& U32(uint32_t value);
    NifBytes& F32(float value);
    // u32 length, then the characters.
    NifBytes& Text(const std::string& text);
    NifBytes& Bytes(const std::vector<uint8_t>& bytes);
    // Header line, version, byte order (when the version carries it), user version 0, count.
    NifBytes& Header(uint32_t version, uint32_t objectCount, uint8_t byteOrder = 1);
    // An NiNode record of a 20.3.0.9 file: name index, no extra data, identity transform, no
    // properties, the given children and no effects.
    NifBytes& NodeRecord(uint32_t nameIndex, const std::vector<uint32_t>& children = {});
    const std::vector<uint8_t>& Get() const { return m_bytes; }
    size_t Size() const { return m_bytes.size(); }

private:
    std::vector<uint8_t> m_bytes;
};

// The 82-byte record size of NodeRecord without children.
constexpr uint32_t kEmptyNodeRecordSize = 82;
} // namespace niftest
