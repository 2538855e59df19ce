// The table of single files.
#include "files/assets/SimpleFileNameMapper.h"

#include "files/assets/XmlValues.h"

#include <cstring>
#include <tinyxml.h>

bool SimpleFileNameMapper::ParseElement(const char* name, const TiXmlElement* element)
{
    if (name == nullptr || std::strcmp(name, "simplemap") != 0)
        return false;
    FileMapping mapping;
    mapping.resourceTypeId = static_cast<uint8_t>(ReadUInt32Attribute(element, "resourcetype", 0));
    std::string text;
    uint32_t number = 0;
    if (XmlGetStringAttribute(element, "resourcenumber", text) && ParseUInt32Text(text.c_str(), number))
    {
        mapping.assetId = (uint64_t{mapping.resourceTypeId} << 56) + number;
    }
    else
    {
        uint64_t id = 0;
        if (XmlGetStringAttribute(element, "id", text))
            ParseUInt64Text(text.c_str(), id);
        mapping.assetId = id;
    }
    XmlGetStringAttribute(element, "filename", mapping.fileName);
    mapping.packed = ReadFormatAttribute(element);
    m_entries[{mapping.packed, mapping.assetId}] = mapping;
    return true;
}

bool SimpleFileNameMapper::MapToFile(uint32_t number, uint32_t typeWord, FileMapping& out) const
{
    const uint32_t format = ActiveFormat(static_cast<uint8_t>(typeWord >> 24));
    const uint64_t assetId = (uint64_t{typeWord} << 32) + number;
    const auto it = m_entries.find({format, assetId});
    if (it == m_entries.end())
        return false;
    out = it->second;
    return true;
}
