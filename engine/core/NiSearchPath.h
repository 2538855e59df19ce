// Candidate paths under which a file named inside a scene file (an image) is looked for: the
// name as stored, the bare file name, and both again below the folder of the scene being read.
#pragma once

#include "engine/core/NiMemObject.h"

#include <cstddef>
#include <cstdint>

class NiSearchPath : public NiMemObject
{
public:
    static constexpr uint32_t kMaxPath = 260;

    NiSearchPath() = default;
    virtual ~NiSearchPath() = default;

    virtual void Reset() { m_nextPath = 0; }
    // The next candidate into the buffer; false when none is left or it does not fit.
    virtual bool GetNextSearchPath(char* buffer, size_t capacity);

    // At most 259 characters are kept, standardised; null or empty clears it and restarts.
    void SetFilePath(const char* path);
    // Keeps the drive and folder of the given file name; null or empty clears it.
    void SetReferencePath(const char* fileName);
    const char* GetFilePath() const { return m_filePath; }
    const char* GetReferencePath() const { return m_referencePath; }

private:
    uint32_t m_nextPath = 0;
    char m_filePath[kMaxPath] = {};
    char m_referencePath[kMaxPath] = {};
};
