// String tables: parsing the UTF-16 sources, writing the cache file and serving texts from it.
// The cache is a loose, user-writable file, so its structure is checked before it is trusted;
// a cache that does not hold together is rebuilt.
#include "core/text/StringTable.h"

#include "core/text/SafeString.h"
#include "core/text/StringTableFiles.h"
#include "core/text/VariableDataWriter.h"

#include <cstdarg>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace
{
constexpr size_t kHeaderSize = 16;
constexpr size_t kEntrySize = 8;
// A key field is read into a buffer of this many units; longer keys are cut.
constexpr size_t kKeyFieldUnits = 4096;

constexpr char kNotUnicode[] = "Error Loading StringTable %s, file is not UNICODE.\n";

char16_t g_sharedBuffer[StringTable::kSharedBufferSize];

uint32_t TableLe32(const uint8_t* p)
{
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

void PutLe32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

IStringTableFiles& DefaultFiles()
{
    static LooseStringTableFiles files;
    return files;
}

// The units after the byte-order mark, in host order; false when the mark is missing or (for
// a file that may not be big-endian) of the other order. A trailing odd byte is ignored.
bool ReadUnits(const std::vector<uint8_t>& bytes, bool allowBigEndian, std::vector<char16_t>& units)
{
    units.clear();
    if (bytes.size() < 2)
        return false;
    const unsigned mark = bytes[0] | (bytes[1] << 8);
    bool big;
    if (mark == 0xFEFF)
        big = false;
    else if (mark == 0xFFFE && allowBigEndian)
        big = true;
    else
        return false;
    const size_t count = (bytes.size() - 2) / 2;
    units.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t lo = bytes[2 + 2 * i + (big ? 1 : 0)];
        const uint8_t hi = bytes[2 + 2 * i + (big ? 0 : 1)];
        units[i] = static_cast<char16_t>(lo | (hi << 8));
    }
    return true;
}

struct Line
{
    std::u16string_view key;
    bool hasTab;
    std::u16string_view text;
};

// Calls visit for every line: lines end at CR or LF and a run of them ends one line only.
template <typename Visit> void ForEachLine(const std::vector<char16_t>& units, Visit visit)
{
    const size_t n = units.size();
    size_t pos = 0;
    while (pos < n)
    {
        const size_t start = pos;
        while (pos < n && units[pos] != u'\r' && units[pos] != u'\n')
            ++pos;
        const std::u16string_view line(units.data() + start, pos - start);
        const size_t tab = line.find(u'\t');
        if (tab == std::u16string_view::npos)
            visit(Line{line, false, {}});
        else
            visit(Line{line.substr(0, tab), true, line.substr(tab + 1)});
        while (pos < n && (units[pos] == u'\r' || units[pos] == u'\n'))
            ++pos;
    }
}

// Keys keep the low byte of each unit and are cut to kKeyLength characters (and at a 0 byte,
// where the stored key ends anyway).
std::string KeyOf(std::u16string_view field)
{
    if (field.size() > kKeyFieldUnits - 1)
        field = field.substr(0, kKeyFieldUnits - 1);
    std::string key;
    for (char16_t u : field)
    {
        const char c = static_cast<char>(u & 0xFF);
        if (c == 0 || key.size() == StringTable::kKeyLength)
            break;
        key.push_back(c);
    }
    return key;
}
} // namespace

bool IsStringTableCacheSound(const uint8_t* bytes, size_t size)
{
    if (!bytes || size < kHeaderSize)
        return false;
    const uint64_t count = TableLe32(bytes + 12);
    if (kHeaderSize + kEntrySize * count > size)
        return false;
    // Keys and texts never share bytes in a cache this program writes, so scanning more than
    // the file's size means a damaged file (and keeps the check linear).
    uint64_t budget = size;
    for (uint64_t i = 0; i < count; ++i)
    {
        const size_t keyOffset = TableLe32(bytes + kHeaderSize + kEntrySize * i);
        const size_t textOffset = TableLe32(bytes + kHeaderSize + kEntrySize * i + 4);
        if (keyOffset >= size || textOffset >= size)
            return false;
        const void* keyEnd = std::memchr(bytes + keyOffset, 0, size - keyOffset);
        if (!keyEnd)
            return false;
        const size_t keyBytes = static_cast<const uint8_t*>(keyEnd) - (bytes + keyOffset) + 1;
        if (keyBytes > budget)
            return false;
        budget -= keyBytes;
        size_t p = textOffset;
        for (;;)
        {
            if (size - p < 2 || budget < 2)
                return false;
            budget -= 2;
            if (bytes[p] == 0 && bytes[p + 1] == 0)
                break;
            p += 2;
        }
    }
    return true;
}

StringTable::StringTable(const char* tableName, const char* fallbackTableName, const char* cacheFileName,
                         IStringTableFiles* files)
    : m_tableName(tableName ? tableName : ""),
      m_fallbackTableName(fallbackTableName ? fallbackTableName : ""),
      m_cacheFileName(cacheFileName ? cacheFileName : ""), m_files(files ? files : &DefaultFiles())
{
}

StringTable::~StringTable()
{
    Unload();
}

void StringTable::SetError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    SafeVFormat(m_lastError, sizeof m_lastError, format, args);
    va_end(args);
}

const char16_t* StringTable::GetSharedBuffer()
{
    return g_sharedBuffer;
}

bool StringTable::BuildCache(bool allowLooseFiles)
{
    return BuildCache(allowLooseFiles, false);
}

bool StringTable::BuildCache(bool allowLooseFiles, bool force)
{
    if (m_loaded)
    {
        SetError("Called BuildCache() after loading!\n");
        return false;
    }
    IStringTableFiles& files = *m_files;
    const int mode = allowLooseFiles ? 3 : 2;
    const std::string* source = nullptr;
    uint32_t primaryStamp = 0;
    uint32_t fallbackStamp = 0;
    if (files.FileExists(m_tableName, mode))
    {
        source = &m_tableName;
        primaryStamp = files.GetArchivedStamp(m_tableName);
    }
    const bool fallbackInUse = !m_fallbackTableName.empty() && m_fallbackTableName != m_tableName &&
                               files.FileExists(m_fallbackTableName, mode);
    if (fallbackInUse)
    {
        if (!source)
            source = &m_fallbackTableName;
        fallbackStamp = files.GetArchivedStamp(m_fallbackTableName);
    }
    if (!source)
    {
        SetError("String table file doesn't exist! (tableName = %s, fallbackTableName = %s)\n",
                 m_tableName.c_str(), m_fallbackTableName.c_str());
        return false;
    }

    if (!force)
    {
        std::vector<uint8_t> cache;
        if (files.ReadWholeFile(m_cacheFileName, 1, cache) && cache.size() >= kHeaderSize &&
            TableLe32(cache.data()) == kCacheVersion && TableLe32(cache.data() + 4) == primaryStamp &&
            TableLe32(cache.data() + 8) == fallbackStamp &&
            IsStringTableCacheSound(cache.data(), cache.size()))
            return true;
    }

    m_version = kCacheVersion;
    m_primaryStamp = primaryStamp;
    m_fallbackStamp = fallbackStamp;
    m_count = 0;
    if (!files.WriteLooseFile(m_cacheFileName, nullptr, 0))
    {
        SetError("Couldn't open cache file (%s) for writing.\n", m_cacheFileName.c_str());
        return false;
    }

    // The primary's texts override the fallback's where both name a key.
    std::unordered_map<std::string, std::u16string> overrides;
    std::vector<uint8_t> bytes;
    std::vector<char16_t> units;
    if (fallbackInUse && source == &m_tableName)
    {
        if (!files.ReadWholeFile(*source, mode, bytes) || !ReadUnits(bytes, false, units))
        {
            SetError(kNotUnicode, source->c_str());
            return false;
        }
        ForEachLine(units,
                    [&](const Line& line)
                    {
                        if (line.hasTab)
                            overrides[KeyOf(line.key)].assign(line.text);
                    });
    }

    const std::string& defining = fallbackInUse ? m_fallbackTableName : *source;
    if (!files.ReadWholeFile(defining, mode, bytes) || !ReadUnits(bytes, true, units))
    {
        SetError(kNotUnicode, m_tableName.c_str());
        return false;
    }

    VariableDataWriter data;
    data.Reserve(static_cast<uint32_t>(bytes.size() < UINT32_MAX ? bytes.size() : UINT32_MAX));
    std::vector<Entry> entries;
    bool fits = true;
    static constexpr char16_t kZeroUnit = 0;
    ForEachLine(units,
                [&](const Line& line)
                {
                    const std::string key = KeyOf(line.key);
                    Entry entry;
                    entry.keyOffset = data.GetSize();
                    fits = fits && data.AppendBytes(key.c_str(), static_cast<uint32_t>(key.size() + 1));
                    entry.textOffset = data.GetSize();
                    const auto over = overrides.find(key);
                    const std::u16string_view text = (over != overrides.end() && !over->second.empty())
                                                         ? std::u16string_view(over->second)
                                                         : line.text;
                    fits = fits && data.AppendWide(text.data(), static_cast<uint32_t>(text.size()));
                    fits = fits && data.AppendWide(&kZeroUnit, 1);
                    entries.push_back(entry);
                });
    const uint64_t base = kHeaderSize + kEntrySize * uint64_t{entries.size()};
    if (!fits || base + data.GetSize() > UINT32_MAX)
    {
        SetError("Couldn't open cache file (%s) for writing.\n", m_cacheFileName.c_str());
        return false;
    }
    m_count = static_cast<uint32_t>(entries.size());

    std::vector<uint8_t> out(static_cast<size_t>(base) + data.GetSize());
    PutLe32(out.data(), m_version);
    PutLe32(out.data() + 4, m_primaryStamp);
    PutLe32(out.data() + 8, m_fallbackStamp);
    PutLe32(out.data() + 12, m_count);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        PutLe32(out.data() + kHeaderSize + kEntrySize * i,
                static_cast<uint32_t>(entries[i].keyOffset + base));
        PutLe32(out.data() + kHeaderSize + kEntrySize * i + 4,
                static_cast<uint32_t>(entries[i].textOffset + base));
    }
    if (data.GetSize())
        std::memcpy(out.data() + base, data.GetBuffer(), data.GetSize());
    if (!files.WriteLooseFile(m_cacheFileName, out.data(), out.size()))
    {
        SetError("Couldn't open cache file (%s) for writing.\n", m_cacheFileName.c_str());
        return false;
    }
    return true;
}

bool StringTable::Load(bool allowLooseFiles)
{
    if (m_loaded)
    {
        SetError("Attempted to Load() while already loaded!\n");
        return false;
    }
    if (!BuildCache(allowLooseFiles, false))
        return false;
    std::vector<uint8_t> bytes;
    if (!m_files->ReadWholeFile(m_cacheFileName, 1, bytes))
        return false;
    if (bytes.size() >= kHeaderSize && TableLe32(bytes.data() + 12) != 0 &&
        !IsStringTableCacheSound(bytes.data(), bytes.size()))
    {
        // Changed under us since it was checked: build it once more rather than trust it.
        if (!BuildCache(allowLooseFiles, true) || !m_files->ReadWholeFile(m_cacheFileName, 1, bytes))
            return false;
    }
    return LoadCacheBytes(std::move(bytes));
}

bool StringTable::LoadCacheBytes(std::vector<uint8_t> bytes)
{
    if (bytes.size() < kHeaderSize)
    {
        SetError("Error Loading StringTable %s, cache has no entries.\n", m_tableName.c_str());
        return false;
    }
    m_version = TableLe32(bytes.data());
    m_primaryStamp = TableLe32(bytes.data() + 4);
    m_fallbackStamp = TableLe32(bytes.data() + 8);
    m_count = TableLe32(bytes.data() + 12);
    if (m_count == 0)
    {
        SetError("Error Loading StringTable %s, cache has no entries.\n", m_tableName.c_str());
        return false;
    }
    if (!IsStringTableCacheSound(bytes.data(), bytes.size()))
    {
        SetError("Error Loading StringTable %s, cache file is damaged.\n", m_tableName.c_str());
        return false;
    }
    m_entries.resize(m_count);
    m_textStart.resize(m_count);
    m_texts.clear();
    for (uint32_t i = 0; i < m_count; ++i)
    {
        const uint8_t* e = bytes.data() + kHeaderSize + kEntrySize * i;
        m_entries[i] = Entry{TableLe32(e), TableLe32(e + 4)};
        m_textStart[i] = static_cast<uint32_t>(m_texts.size());
        for (size_t p = m_entries[i].textOffset;; p += 2)
        {
            const char16_t u = static_cast<char16_t>(bytes[p] | (bytes[p + 1] << 8));
            m_texts.push_back(u);
            if (u == 0)
                break;
        }
    }
    m_cache = std::move(bytes);
    m_loaded = true;
    return true;
}

void StringTable::Unload()
{
    m_loaded = false;
    m_entries.clear();
    m_entries.shrink_to_fit();
    m_cache.clear();
    m_cache.shrink_to_fit();
    m_texts.clear();
    m_texts.shrink_to_fit();
    m_textStart.clear();
    m_textStart.shrink_to_fit();
}

const char16_t* StringTable::GetEntryText(uint32_t index) const
{
    if (!m_loaded || index >= m_count)
        return u"";
    return m_texts.data() + m_textStart[index];
}

const char* StringTable::GetEntryKey(uint32_t index) const
{
    if (!m_loaded || index >= m_count)
        return "";
    return reinterpret_cast<const char*>(m_cache.data() + m_entries[index].keyOffset);
}

bool StringTable::CopyStringToBuffer(uint32_t index) const
{
    SafeWcsCopyN(g_sharedBuffer, kSharedBufferSize, GetEntryText(index), kSharedBufferSize - 1);
    return true;
}

bool StringTable::AssignString(uint32_t index, std::u16string& target) const
{
    target = GetEntryText(index);
    return true;
}
