// A block of NUL-ended strings that other blocks refer to by byte offset; sequences of some
// file versions store their block names this way.
#pragma once

#include "engine/core/NiObject.h"

#include <cstdint>
#include <memory>

class NiStringPalette : public NiObject
{
    NiDeclareRTTI;

public:
    NiStringPalette() = default;

    // Appends a string and answers its offset.
    uint32_t AddString(const char* text);
    // The string starting at an offset; null for -1 and for offsets whose string does not
    // start and end inside the buffer.
    const char* GetString(uint32_t offset) const;
    // Whether an offset read from a file is -1 or names a string that ends inside the buffer.
    bool IsValidOffset(uint32_t offset) const;

    const char* GetBuffer() const { return m_pcBuffer.get(); }
    uint32_t GetAllocatedSize() const { return m_uiAllocatedSize; }
    uint32_t GetLength() const { return m_uiLength; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream&) override {}
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;

    static constexpr uint32_t kNullOffset = 0xFFFFFFFF;

private:
    std::unique_ptr<char[]> m_pcBuffer;
    uint32_t m_uiAllocatedSize = 0;
    uint32_t m_uiLength = 0;
};
NiSmartPointer(NiStringPalette);
