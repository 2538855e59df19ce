// INI reader over a TextBuffer: sections by name or index, values by key, all bounded.
#include "files/fs/IniReader.h"

#include "core/text/StringCompare.h"
#include "files/fs/TextBuffer.h"
#include "files/fs/TextLineReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{
void TrimBlanks(char* text)
{
    size_t start = 0;
    while (text[start] == ' ' || text[start] == '\t')
        ++start;
    size_t end = std::strlen(text);
    while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    std::memmove(text, text + start, end - start);
    text[end - start] = 0;
}

void CopyBounded(char* destination, size_t capacity, const char* text)
{
    if (destination == nullptr || capacity == 0)
        return;
    const size_t length = text != nullptr ? std::min(std::strlen(text), capacity - 1) : 0;
    if (length > 0)
        std::memcpy(destination, text, length);
    destination[length] = 0;
}
} // namespace

IniReader::IniReader(TextBuffer* buffer) : m_buffer(buffer) {}

IniReader::~IniReader() = default;

bool IniReader::IsValid() const
{
    return m_buffer != nullptr && m_buffer->HasData();
}

void IniReader::BuildIndex()
{
    m_sections.clear();
    m_indexBuilt = true;
    if (!IsValid())
        return;
    m_buffer->Seek(0);
    char line[128];
    while (!m_buffer->IsAtEnd())
    {
        while (m_buffer->PeekChar() == ' ' || m_buffer->PeekChar() == '\t')
            m_buffer->Seek(m_buffer->Tell() + 1);
        if (m_buffer->IsAtEnd())
            break;
        if (m_buffer->PeekChar() != '[')
        {
            m_buffer->SkipLine();
            continue;
        }
        m_buffer->ReadLine(line, sizeof(line));
        const char* close = std::strchr(line, ']');
        if (close != nullptr && close - line > 1)
            m_sections.emplace_back(std::string(line + 1, static_cast<size_t>(close - line - 1)),
                                    m_buffer->Tell());
    }
    m_buffer->Seek(0);
}

bool IniReader::FindSection(const char* name)
{
    m_sectionFound = false;
    if (name == nullptr || !IsValid())
        return false;
    if (m_indexBuilt)
    {
        for (const auto& [section, start] : m_sections)
        {
            if (::strcasecmp(section.c_str(), name) == 0)
            {
                m_sectionStart = start;
                m_sectionFound = true;
                return true;
            }
        }
        return false;
    }
    char pattern[128];
    std::snprintf(pattern, sizeof(pattern), "[%s]", name);
    const size_t patternLength = std::strlen(pattern);
    if (patternLength < 3)
        return false;
    m_buffer->Seek(0);
    char line[128];
    while (!m_buffer->IsAtEnd())
    {
        if (m_buffer->PeekChar() != '[')
        {
            m_buffer->SkipLine();
            continue;
        }
        m_buffer->ReadLine(line, sizeof(line));
        if (::strncasecmp(line, pattern, patternLength) == 0)
        {
            m_sectionStart = m_buffer->Tell();
            m_sectionFound = true;
            return true;
        }
    }
    return false;
}

bool IniReader::GoToSection(int index)
{
    if (!m_indexBuilt)
        BuildIndex();
    if (index < 0 || static_cast<size_t>(index) >= m_sections.size())
        return false;
    m_sectionStart = m_sections[index].second;
    m_sectionFound = true;
    return true;
}

int IniReader::GetSectionCount()
{
    if (!m_indexBuilt)
        BuildIndex();
    return static_cast<int>(m_sections.size());
}

const char* IniReader::GetSectionName(int index)
{
    if (!m_indexBuilt)
        BuildIndex();
    if (index < 0 || static_cast<size_t>(index) >= m_sections.size())
        return nullptr;
    return m_sections[index].first.c_str();
}

bool IniReader::GetValue(const char* key, char* destination, size_t capacity)
{
    if (destination != nullptr && capacity > 0)
        destination[0] = 0;
    if (!m_sectionFound || key == nullptr || key[0] == 0 || destination == nullptr || capacity == 0 ||
        !IsValid())
        return false;
    m_buffer->Seek(m_sectionStart);
    const size_t keyLength = std::strlen(key);
    char line[1024];
    while (!m_buffer->IsAtEnd())
    {
        const char first = m_buffer->PeekChar();
        if (first == '[')
            break;
        if (AsciiLower(first) != AsciiLower(key[0]))
        {
            m_buffer->SkipLine();
            continue;
        }
        m_buffer->ReadLine(line, sizeof(line));
        if (std::strlen(line) < keyLength || ::strncasecmp(line, key, keyLength) != 0)
            continue;
        const char* p = line + keyLength;
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p != '=')
            continue;
        ++p;
        size_t kept = 0;
        while (p[kept] != 0 && p[kept] != ';' && kept + 1 < capacity)
        {
            destination[kept] = p[kept];
            ++kept;
        }
        destination[kept] = 0;
        TrimBlanks(destination);
        return true;
    }
    return false;
}

int32_t IniReader::GetInt(const char* key, int32_t defaultValue)
{
    char value[30];
    if (!GetValue(key, value, sizeof(value)))
        return defaultValue;
    int32_t number = 0;
    return ParseInt32Text(value, &number) ? number : 0;
}

float IniReader::GetFloat(const char* key)
{
    char value[30];
    if (!GetValue(key, value, sizeof(value)))
        return 0.0f;
    float number = 0.0f;
    return ParseFloatText(value, &number) ? number : 0.0f;
}

void IniReader::GetString(const char* key, char* destination, size_t capacity, const char* defaultText)
{
    if (!GetValue(key, destination, capacity) || destination[0] == 0)
        CopyBounded(destination, capacity, defaultText);
}
