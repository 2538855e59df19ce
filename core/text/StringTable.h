// Named strings from a tab-separated UTF-16 text file, served by index out of a compact cache
// file that is rebuilt only when the source files' archive stamps change. A fallback table,
// when named, decides which strings exist and in which order; the primary overrides texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class IStringTableFiles;

class StringTable
{
public:
    static constexpr uint32_t kCacheVersion = 10;
    static constexpr size_t kKeyLength = 49;
    static constexpr size_t kSharedBufferSize = 4096;

    // Stores the names; nothing is read. files is not owned; null means loose files under the
    // working folder.
    StringTable(const char* tableName, const char* fallbackTableName, const char* cacheFileName,
                IStringTableFiles* files = nullptr);
    virtual ~StringTable();
    StringTable(const StringTable&) = delete;
    StringTable& operator=(const StringTable&) = delete;

    bool Load(bool allowLooseFiles);
    // Makes sure the cache file is current; only while not loaded.
    bool BuildCache(bool allowLooseFiles);
    void Unload();

    // The entry's text, valid until Unload; the empty text for an unknown index or when not
    // loaded.
    const char16_t* GetEntryText(uint32_t index) const;
    const char* GetEntryKey(uint32_t index) const;
    // Copies the text (at most 4095 units) into the process-wide buffer of GetSharedBuffer.
    bool CopyStringToBuffer(uint32_t index) const;
    bool AssignString(uint32_t index, std::u16string& target) const;
    uint32_t GetCount() const { return m_loaded ? m_count : 0; }
    bool IsLoaded() const { return m_loaded; }
    const char* GetLastErrorText() const { return m_lastError; }

    static const char16_t* GetSharedBuffer();

private:
    struct Entry
    {
        uint32_t keyOffset;
        uint32_t textOffset;
    };

    bool BuildCache(bool allowLooseFiles, bool force);
    bool LoadCacheBytes(std::vector<uint8_t> bytes);
    void SetError(const char* format, ...) __attribute__((format(printf, 2, 3)));

    std::string m_tableName;
    std::string m_fallbackTableName;
    std::string m_cacheFileName;
    uint32_t m_version = 0;
    uint32_t m_primaryStamp = 0;
    uint32_t m_fallbackStamp = 0;
    uint32_t m_count = 0;
    bool m_loaded = false;
    std::vector<Entry> m_entries;
    std::vector<uint8_t> m_cache;
    // Texts copied out of the cache, since a UTF-16 text there may start at an odd offset.
    std::vector<char16_t> m_texts;
    std::vector<uint32_t> m_textStart;
    char m_lastError[256] = {};
    IStringTableFiles* m_files;
};

// Checks a cache file's structure: the header and entry array fit, every key and text lies
// inside the file and ends with its terminator there, and no text is shared or overlapping
// beyond the file's size. Used before a cache is trusted.
bool IsStringTableCacheSound(const uint8_t* bytes, size_t size);
