// The region layout file: the place of each zone of a region in the region's grid of zones.
#include "tools/assetdb/zones/RegionLayout.h"

#include "core/text/XmlParse.h"
#include "tools/assetdb/zones/RegionLoader.h"
#include "tools/assetdb/zones/ZoneMessages.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <tinyxml.h>
#include <vector>

namespace tessmor
{

LayoutResult ParseRegionLayout(const char* text, size_t length, const char* regionName, LayoutTable& table)
{
    // Anything after an embedded NUL is not read. The encoding comes from the text, as TinyXML's
    // own default takes it.
    TiXmlDocument document;
    const XmlParseStatus status =
        ParseXmlText(std::string_view(text, length), document, XmlParseLimits{.detectEncoding = true});
    if (document.Error())
    {
        ZoneMessage("\nError parsing %s.layout: %s\n", regionName, document.ErrorDesc());
        return LayoutResult::Failed;
    }
    if (status != XmlParseStatus::kOk && status != XmlParseStatus::kMalformed)
    {
        // Refused before parsing: too large, too deeply nested or nothing before a NUL.
        ZoneMessage("\nError parsing %s.layout: %s\n", regionName, XmlParseStatusName(status));
        return LayoutResult::Failed;
    }
    const TiXmlElement* root = document.FirstChildElement();
    // A document with no element at all (only a declaration or comments) places no zone.
    if (root == nullptr)
        return LayoutResult::Read;
    for (const TiXmlElement* zone = root->FirstChildElement("zone"); zone != nullptr;
         zone = zone->NextSiblingElement("zone"))
    {
        const char* number = zone->Attribute("number");
        const char* x = zone->Attribute("x");
        const char* y = zone->Attribute("y");
        if (number == nullptr || x == nullptr || y == nullptr)
        {
            ZoneMessage("\nERROR: Zone element in %s.layout is missing required attribute\n", regionName);
            return LayoutResult::Failed;
        }
        const int32_t n = std::atoi(number);
        const int32_t column = std::atoi(x);
        const int32_t row = std::atoi(y);
        if (static_cast<uint32_t>(n) - 1 > 998 || static_cast<uint32_t>(column) > 255 ||
            static_cast<uint32_t>(row) > 255)
        {
            ZoneMessage("\nERROR: Zone %s element in %s.layout has invalid attribute\n", number, regionName);
            return LayoutResult::Failed;
        }
        table[n] = {column, row};
    }
    return LayoutResult::Read;
}

LayoutResult ReadRegionLayout(int32_t /*region*/, const char* regionName, LayoutTable& table)
{
    std::vector<uint8_t> bytes;
    if (!ReadZoneFile(0, "regions", regionName, "layout", bytes))
        return LayoutResult::NoFile;
    return ParseRegionLayout(reinterpret_cast<const char*>(bytes.data()), bytes.size(), regionName, table);
}

} // namespace tessmor
