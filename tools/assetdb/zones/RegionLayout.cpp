// Reading a region's layout file into the table of where its zones lie.
#include "tools/assetdb/zones/RegionLayout.h"

#include "tools/assetdb/zones/RegionLoader.h"
#include "tools/assetdb/zones/ZoneMessages.h"

#include <cstdlib>
#include <string>
#include <tinyxml.h>
#include <vector>

namespace tessmor
{

LayoutResult ParseRegionLayout(const char* text, size_t length, const char* regionName, LayoutTable& table)
{
    // The parser wants a NUL-terminated text; anything after an embedded NUL is not read.
    const std::string copy(text, length);
    TiXmlDocument document;
    document.Parse(copy.c_str());
    if (document.Error())
    {
        ZoneMessage("\nError parsing %s.layout: %s\n", regionName, document.ErrorDesc());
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
