// Shared pieces of the file-name mappers.
#include "files/assets/IFileNameMapper.h"

#include "core/text/StringCompare.h"
#include "files/assets/ResourceTypeRegistry.h"
#include "files/assets/XmlValues.h"
#include "files/fs/FileSystem.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
// '*' any run, '?' one character, letters in any case (the operating system's file search).
bool WildcardMatch(const char* pattern, const char* name)
{
    const char* starPattern = nullptr;
    const char* starName = nullptr;
    while (*name != 0)
    {
        if (*pattern == '*')
        {
            starPattern = ++pattern;
            starName = name;
        }
        else if (*pattern == '?' || (*pattern != 0 && AsciiLower(*pattern) == AsciiLower(*name)))
        {
            ++pattern;
            ++name;
        }
        else if (starPattern != nullptr)
        {
            pattern = starPattern;
            name = ++starName;
        }
        else
        {
            return false;
        }
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == 0;
}
} // namespace

uint32_t IFileNameMapper::ActiveFormat(uint8_t typeId) const
{
    return m_registry != nullptr ? m_registry->GetFormat(typeId) : kFormatRaw;
}

uint32_t ReadUInt32Attribute(const TiXmlElement* element, const char* name, uint32_t fallback)
{
    std::string text;
    uint32_t value = fallback;
    if (XmlGetStringAttribute(element, name, text) && ParseUInt32Text(text.c_str(), value))
        return value;
    return fallback;
}

uint32_t ReadFormatAttribute(const TiXmlElement* element)
{
    std::string text;
    return XmlGetStringAttribute(element, "fileFormat", text) && text == "packed" ? kFormatPacked
                                                                                  : kFormatRaw;
}

bool FindFirstLooseMatch(const std::string& pattern, std::string& foundName)
{
    const size_t slash = pattern.find_last_of("/\\");
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string_view whole(pattern);
    const std::string folder(whole.substr(0, nameStart > 0 ? nameStart - 1 : 0));
    const std::string namePattern(whole.substr(nameStart));
    const std::string madePath = FileSystem::MakeDiskPath(folder.c_str(), false);
    const std::string diskFolder = madePath.empty() ? std::string(1, '.') : madePath;
    std::vector<std::string> names;
    FileSystem::ListFolder(diskFolder.c_str(), names);
    for (const std::string& name : names)
    {
        if (WildcardMatch(namePattern.c_str(), name.c_str()))
        {
            foundName = name;
            return true;
        }
    }
    return false;
}

std::string FormatPadded(uint32_t value, uint32_t padding)
{
    // A hand-edited map could ask for billions of digits; no number needs more than 64.
    char digits[80];
    const int width = static_cast<int>(std::min<uint32_t>(padding, 64));
    const int length = std::snprintf(digits, sizeof(digits), "%0*u", width, value);
    return std::string(digits, length > 0 ? static_cast<size_t>(length) : 0);
}
