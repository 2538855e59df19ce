// Bit-field path mappings.
#include "files/assets/BitmaskFileNameMapper.h"

#include "files/assets/XmlValues.h"

#include <bit>
#include <cstring>
#include <tinyxml.h>

bool BitmaskFileMapper::BuildFileName(uint32_t number, std::string& out) const
{
    std::string text = directory;
    for (const BitmaskSection& section : sections)
    {
        const std::string value = FormatPadded((number & section.mask) >> section.shift, section.padding);
        if (!section.isDirectory)
        {
            text += section.prefix + value;
            continue;
        }
        const std::string part = section.prefix + value;
        std::string found;
        if (section.patternMatch && FindFirstLooseMatch(text + part + "*", found))
            text += found + "/";
        else
            text += part + "/";
    }
    out = text + suffix;
    return true;
}

bool BitmaskFileNameMapper::ParseElement(const char* name, const TiXmlElement* element)
{
    if (name == nullptr || std::strcmp(name, "bitmaskmap") != 0)
        return false;
    auto entry = std::make_shared<BitmaskFileMapper>();
    const auto typeId = static_cast<uint8_t>(ReadUInt32Attribute(element, "resourcetype", 0));
    entry->packed = ReadFormatAttribute(element);
    XmlGetStringAttribute(element, "directory", entry->directory);
    XmlGetStringAttribute(element, "suffix", entry->suffix);
    for (const TiXmlElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement())
    {
        if (child->Value() == nullptr || std::strcmp(child->Value(), "section") != 0)
            continue;
        BitmaskSection section;
        std::string text;
        if (XmlGetStringAttribute(child, "mask", text))
            ParseHexUInt32Text(text.c_str(), section.mask);
        if (section.mask == 0)
            continue;
        section.shift = static_cast<uint32_t>(std::countr_zero(section.mask));
        XmlGetStringAttribute(child, "prefix", section.prefix);
        section.padding = ReadUInt32Attribute(child, "padding", 0);
        section.patternMatch = ReadUInt32Attribute(child, "patternMatch", 0) != 0;
        section.isDirectory = ReadUInt32Attribute(child, "isDirectory", 0) != 0;
        entry->sections.push_back(std::move(section));
    }
    m_entries[typeId].push_back(std::move(entry));
    return true;
}

bool BitmaskFileNameMapper::MapToFile(uint32_t number, uint32_t typeWord, FileMapping& out) const
{
    return MapThroughEntries(m_entries, number, typeWord, out);
}
