// Directory-and-number mappings.
#include "files/assets/PatternFileNameMapper.h"

#include "files/assets/XmlValues.h"

#include <cstring>
#include <tinyxml.h>

bool PatternFileMapper::BuildFileName(uint32_t number, std::string& out) const
{
    const std::string text = directory + prefix + FormatPadded(number, padding) + suffix;
    if (!patternMatch)
    {
        out = text;
        return true;
    }
    std::string found;
    if (!FindFirstLooseMatch(text, found))
        return false;
    out = directory + found;
    return true;
}

bool PatternFileNameMapper::ParseElement(const char* name, const TiXmlElement* element)
{
    if (name == nullptr || std::strcmp(name, "patternmap") != 0)
        return false;
    auto entry = std::make_shared<PatternFileMapper>();
    const auto typeId = static_cast<uint8_t>(ReadUInt32Attribute(element, "resourcetype", 0));
    entry->packed = ReadFormatAttribute(element);
    XmlGetStringAttribute(element, "directory", entry->directory);
    XmlGetStringAttribute(element, "prefix", entry->prefix);
    XmlGetStringAttribute(element, "suffix", entry->suffix);
    entry->padding = ReadUInt32Attribute(element, "padding", 0);
    std::string text;
    int32_t match = 0;
    if (XmlGetStringAttribute(element, "patternMatch", text))
        ParseInt32Text(text.c_str(), match);
    entry->patternMatch = match != 0;
    m_entries[typeId].push_back(std::move(entry));
    return true;
}

bool PatternFileNameMapper::MapToFile(uint32_t number, uint32_t typeWord, FileMapping& out) const
{
    return MapThroughEntries(m_entries, number, typeWord, out);
}
