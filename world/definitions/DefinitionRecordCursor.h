// The bounded front-to-back reader that the animation and multi record readers share: fields are
// read with the blob's bounded reader, and the first field that does not fit stops the read, so
// counts from a damaged record can never drive long loops or large allocations.
#pragma once

#include "files/assets/Blob.h"

#include <cstdint>
#include <memory>

class DefinitionRecordCursor
{
public:
    DefinitionRecordCursor(const std::shared_ptr<Blob>& record, bool& ok) : m_record(record), m_ok(ok) {}

    // False (ok cleared, value untouched) once the record is exhausted.
    template <typename T> bool Read(T& value)
    {
        if (m_stopped)
        {
            m_ok = false;
            return false;
        }
        if (!ReadBlobValue(*m_record, m_cursor, value, m_ok))
        {
            m_stopped = true;
            return false;
        }
        return true;
    }

    uint32_t Remaining() const
    {
        const uint32_t size = m_record->GetSize();
        return m_cursor < size ? size - m_cursor : 0;
    }

    // The count limited to the entries of at least `minimumEntrySize` bytes that the rest of the
    // record can hold; a larger count clears ok.
    uint32_t BoundCount(uint32_t count, uint32_t minimumEntrySize)
    {
        const uint32_t fit = Remaining() / minimumEntrySize;
        if (count <= fit)
            return count;
        m_ok = false;
        return fit;
    }

    void Stop()
    {
        m_stopped = true;
        m_ok = false;
    }
    bool Stopped() const { return m_stopped; }

    const std::shared_ptr<Blob>& Record() const { return m_record; }
    uint32_t& Cursor() { return m_cursor; }
    bool& Ok() { return m_ok; }

private:
    const std::shared_ptr<Blob>& m_record;
    bool& m_ok;
    uint32_t m_cursor = 0;
    bool m_stopped = false;
};
