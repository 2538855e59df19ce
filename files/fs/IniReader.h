// Reads files of bracketed section headers and key=value lines (sound regions and similar).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TextBuffer;

class IniReader
{
public:
    explicit IniReader(TextBuffer* buffer);
    ~IniReader();
    IniReader(const IniReader&) = delete;
    IniReader& operator=(const IniReader&) = delete;

    // Makes the named section current; before the section index is built a header line that
    // continues after its closing bracket also matches.
    bool FindSection(const char* name);
    bool GoToSection(int index);
    int GetSectionCount();
    const char* GetSectionName(int index);
    // The trimmed text after '=' (up to a ';' comment) of `key` in the current section.
    bool GetValue(const char* key, char* destination, size_t capacity);
    int32_t GetInt(const char* key, int32_t defaultValue);
    float GetFloat(const char* key = "min_trigger_time");
    void GetString(const char* key, char* destination, size_t capacity, const char* defaultText);
    bool IsValid() const;

private:
    void BuildIndex();

    TextBuffer* m_buffer = nullptr;
    std::vector<std::pair<std::string, int32_t>> m_sections;
    int32_t m_sectionStart = 0;
    bool m_sectionFound = false;
    bool m_indexBuilt = false;
};
