// Raw frame-set assets and the check of their frame table.
#include "world/definitions/QMMobFrameSet.h"

#include "files/assets/Blob.h"

#include <utility>

QMMobFrameSet::QMMobFrameSet(std::shared_ptr<Blob> record) : m_record(std::move(record)) {}

QMMobFrameSet::~QMMobFrameSet() = default;

uint32_t QMMobFrameSet::GetMemorySize() const
{
    return static_cast<uint32_t>(sizeof(*this) + m_word2);
}

uint32_t QMMobFrameSet::GetSize() const
{
    return m_record ? m_record->GetSize() : 0;
}

bool QMMobFrameSet::Read(uint32_t& cursor, bool& ok)
{
    if (!m_record)
    {
        ok = false;
        return false;
    }
    const bool wordsRead = ReadBlobValue(*m_record, cursor, m_word0, ok) &&
                           ReadBlobValue(*m_record, cursor, m_word1, ok) &&
                           ReadBlobValue(*m_record, cursor, m_word2, ok);
    m_data = m_record->GetData();

    // The renderer walks the frame table by the count and offset stored in the record; a table
    // reaching past the end must never be handed to it.
    bool tableOk = true;
    uint32_t tableCursor = kFrameTableCountOffset;
    uint32_t count = 0;
    uint32_t offset = 0;
    if (ReadBlobValue(*m_record, tableCursor, count, tableOk) &&
        ReadBlobValue(*m_record, tableCursor, offset, tableOk))
    {
        const uint64_t end = uint64_t{offset} + uint64_t{count} * kFrameTableEntrySize;
        tableOk = end <= m_record->GetSize();
    }
    if (tableOk)
    {
        m_frameTableCount = count;
        m_frameTableOffset = offset;
        m_frameTableValid = true;
    }
    else
    {
        ok = false;
    }
    return wordsRead && tableOk;
}
