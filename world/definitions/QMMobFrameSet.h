// A raw frame-set asset (types 16 and 18): the record kept whole for the renderer, which
// decodes its frames, with its three header words and a bounds-checked view of its frame table.
#pragma once

#include "files/assets/IAsset.h"

#include <cstdint>
#include <memory>

class Blob;

class QMMobFrameSet final : public IAsset
{
public:
    // Where the renderer finds its frame table: entry count and offset, 16-byte entries.
    static constexpr uint32_t kFrameTableCountOffset = 32;
    static constexpr uint32_t kFrameTableOffsetOffset = 36;
    static constexpr uint32_t kFrameTableEntrySize = 16;

    explicit QMMobFrameSet(std::shared_ptr<Blob> record);
    ~QMMobFrameSet() override;

    uint32_t GetMemorySize() const override;
    bool CanRelease() const override { return true; }

    // Reads the header words and checks the frame table; false (ok cleared) when the record is
    // too short for either. The asset stays usable: missing words are 0, and a frame table that
    // does not lie inside the record is reported as empty.
    bool Read(uint32_t& cursor, bool& ok);

    uint32_t GetWord0() const { return m_word0; }
    uint32_t GetWord1() const { return m_word1; }
    uint32_t GetWord2() const { return m_word2; }
    const uint8_t* GetData() const { return m_data; }
    uint32_t GetSize() const;
    const std::shared_ptr<Blob>& GetRecord() const { return m_record; }

    // Entry count and offset of a frame table that lies wholly inside the record; 0 and 0 otherwise.
    bool HasFrameTable() const { return m_frameTableValid; }
    uint32_t GetFrameTableCount() const { return m_frameTableValid ? m_frameTableCount : 0; }
    uint32_t GetFrameTableOffset() const { return m_frameTableValid ? m_frameTableOffset : 0; }

private:
    uint32_t m_word0 = 0;
    uint32_t m_word1 = 0;
    uint32_t m_word2 = 0;
    const uint8_t* m_data = nullptr;
    std::shared_ptr<Blob> m_record;
    uint32_t m_frameTableCount = 0;
    uint32_t m_frameTableOffset = 0;
    bool m_frameTableValid = false;
};
