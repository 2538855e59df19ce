// Scene-file stream: the part that engine objects use while reading and registering themselves.
// The reader and writer (header, object tables, link indices, save and load) build on this class.
#pragma once

#include "engine/core/NiMemObject.h"
#include "engine/core/NiTPointerMap.h"

#include <cstdint>

class NiBinaryStream;
class NiObject;
class NiObjectGroup;

class NiStream : public NiMemObject
{
public:
    // Version a.b.c.d packed as a << 24 | b << 16 | c << 8 | d.
    static constexpr uint32_t kCurrentVersion = 0x14030009; // 20.3.0.9

    NiStream() = default;
    virtual ~NiStream() = default;
    NiStream(const NiStream&) = delete;
    NiStream& operator=(const NiStream&) = delete;

    // Registers an object for saving; false when it was registered before.
    virtual bool RegisterSaveObject(NiObject* object);

    uint32_t GetFileVersion() const { return m_fileVersion; }
    void SetFileVersion(uint32_t version) { m_fileVersion = version; }
    // The stream being read, set only during a load.
    NiBinaryStream* GetInputStream() const { return m_input; }
    void SetInputStream(NiBinaryStream* input) { m_input = input; }
    // The object group of an index read from the file; null while no group table is loaded.
    NiObjectGroup* GetGroupFromID(uint32_t id) const;

private:
    uint32_t m_fileVersion = kCurrentVersion;
    NiBinaryStream* m_input = nullptr;
    NiTPointerMap<const NiObject*, uint32_t> m_registered;
};
