// Builds localized string table records for tests, benchmarks and fuzz seeds: a 6-byte head,
// then per entry the string id, one unused byte, the text's byte length and the UTF-8 text.
#pragma once

#include "tools/datalib/RecordWriter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LocalizedStringRecordWriter
{
public:
    LocalizedStringRecordWriter& Add(uint32_t id, std::string_view utf8, uint8_t unused = 0)
    {
        m_entries.push_back({id, std::string(utf8), unused, std::nullopt});
        return *this;
    }
    // An entry whose length field says `length` whatever the text holds (damaged records).
    LocalizedStringRecordWriter& AddWithLength(uint32_t id, uint16_t length, std::string_view bytes)
    {
        m_entries.push_back({id, std::string(bytes), 0, length});
        return *this;
    }

    std::vector<uint8_t> Build() const
    {
        RecordWriter writer;
        writer.Text("LSTB").U16(1); // the head: the reader does not look at it
        for (const Entry& entry : m_entries)
        {
            writer.U32(entry.id).U8(entry.unused);
            writer.U16(entry.length ? *entry.length : static_cast<uint16_t>(entry.text.size()));
            writer.Text(entry.text);
        }
        return writer.Take();
    }

    // Where entry `index` starts in the built record.
    size_t EntryOffset(size_t index) const
    {
        size_t offset = 6;
        for (size_t i = 0; i < index && i < m_entries.size(); ++i)
            offset += 7 + m_entries[i].text.size();
        return offset;
    }

private:
    struct Entry
    {
        uint32_t id;
        std::string text;
        uint8_t unused;
        std::optional<uint16_t> length;
    };
    std::vector<Entry> m_entries;
};
