// Interned, immutable, shared string handle: copying is a count increment, comparing two handles
// is a pointer comparison, and the text is freed with its last handle.
#pragma once

#include "engine/core/NiGlobalStringTable.h"

#include <cstdint>

class NiFixedString
{
public:
    NiFixedString() = default;
    NiFixedString(const char* text);
    NiFixedString(const NiFixedString& other);
    ~NiFixedString();

    NiFixedString& operator=(const char* text);
    NiFixedString& operator=(const NiFixedString& other);

    operator const char*() const { return m_handle; }
    bool Exists() const { return m_handle != nullptr; }
    uint32_t GetLength() const { return NiGlobalStringTable::GetLength(m_handle); }

    // Same handle, or equal characters (case-sensitive); a null side matches only a null side.
    bool Equals(const char* text) const;
    bool operator==(const NiFixedString& other) const { return m_handle == other.m_handle; }
    bool operator==(const char* text) const { return Equals(text); }
    // Whether the text occurs at some position, letters compared without case (ASCII). True at
    // once when the text is this handle's own characters; false for a null or empty text or an
    // empty handle.
    bool ContainsNoCase(const char* text) const;

private:
    NiGlobalStringTable::GlobalStringHandle m_handle = nullptr;
};
