// Reading and writing the user's waypoints file through TinyXML, every attribute checked.
#include "game_ui/waypoints/WaypointFile.h"

#include "core/text/TextConvert.h"
#include "core/text/XmlParse.h"
#include "world/data/WorldCoordinates.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace qm_waypoints
{
const char kWaypointFileName[] = "waypoints.xml";

namespace
{
// Whole-text decimal with an optional minus sign; false on anything else or beyond 64 bits.
bool ParseWaypointDecimal(const char* text, bool allowSign, int64_t& value)
{
    if (text == nullptr)
        return false;
    const bool negative = allowSign && *text == '-';
    if (negative)
        ++text;
    if (*text == '\0')
        return false;
    uint64_t number = 0;
    for (; *text != '\0'; ++text)
    {
        if (*text < '0' || *text > '9')
            return false;
        number = number * 10 + static_cast<uint64_t>(*text - '0');
        if (number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return false;
    }
    value = negative ? -static_cast<int64_t>(number) : static_cast<int64_t>(number);
    return true;
}

bool ReadUnsigned32(const TiXmlElement& element, const char* name, uint32_t& value)
{
    int64_t number = 0;
    if (!ParseWaypointDecimal(element.Attribute(name), false, number) ||
        number > std::numeric_limits<uint32_t>::max())
        return false;
    value = static_cast<uint32_t>(number);
    return true;
}

std::u16string ReadWaypointName(const TiXmlElement& element)
{
    for (const TiXmlNode* child = element.FirstChild(); child != nullptr; child = child->NextSibling())
    {
        const TiXmlText* text = child->ToText();
        if (text == nullptr)
            continue;
        std::u16string name = Utf8ToUtf16String(text->Value());
        if (name.size() > kMaxWaypointNameUnits)
        {
            size_t length = kMaxWaypointNameUnits;
            // A high surrogate whose pair would be cut goes with it.
            if (name[length - 1] >= 0xD800 && name[length - 1] <= 0xDBFF)
                --length;
            name.resize(length);
        }
        return name;
    }
    return {};
}

bool ReadUserWaypointEntry(const TiXmlElement& element, uint32_t typeCount, UserWaypointEntry& entry)
{
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t facet = 0;
    uint32_t type = 0;
    int64_t z = 0;
    int64_t wideFacet = 0;
    if (!ReadUnsigned32(element, "x", x) || !ReadUnsigned32(element, "y", y) ||
        !ParseWaypointDecimal(element.Attribute("z"), true, z) ||
        !ParseWaypointDecimal(element.Attribute("facet"), false, wideFacet) ||
        !ReadUnsigned32(element, "type", type))
        return false;
    facet = static_cast<uint32_t>(std::min<int64_t>(wideFacet, 255));
    if (!IsValidFacet(static_cast<int32_t>(facet)) || x >= static_cast<uint32_t>(kFacetTable[facet].width) ||
        y >= static_cast<uint32_t>(kFacetTable[facet].height) || type >= typeCount)
        return false;
    entry.cell = {static_cast<int32_t>(x), static_cast<int32_t>(y),
                  static_cast<int8_t>(std::clamp<int64_t>(z, -128, 127))};
    entry.facet = static_cast<uint8_t>(facet);
    entry.type = static_cast<uint16_t>(type);
    entry.name = ReadWaypointName(element);
    return true;
}
} // namespace

bool ParseUserWaypoints(const std::string& text, uint32_t typeCount, std::vector<UserWaypointEntry>& entries)
{
    entries.clear();
    TiXmlDocument document;
    if (ParseXmlText(text, document) != XmlParseStatus::kOk)
        return false;
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr)
        return false;
    for (const TiXmlElement* element = root->FirstChildElement("waypoint"); element != nullptr;
         element = element->NextSiblingElement("waypoint"))
    {
        UserWaypointEntry entry;
        if (ReadUserWaypointEntry(*element, typeCount, entry))
            entries.push_back(std::move(entry));
    }
    return true;
}

std::string PrintUserWaypoints(const std::vector<UserWaypointEntry>& entries)
{
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", "yes"));
    auto* root = new TiXmlElement("root");
    document.LinkEndChild(root);
    for (const UserWaypointEntry& entry : entries)
    {
        auto* element = new TiXmlElement("waypoint");
        element->SetAttribute("x", entry.cell.x);
        element->SetAttribute("y", entry.cell.y);
        element->SetAttribute("z", entry.cell.z);
        element->SetAttribute("facet", entry.facet);
        element->SetAttribute("type", entry.type);
        element->LinkEndChild(new TiXmlText(Utf16ToUtf8String(entry.name).c_str()));
        root->LinkEndChild(element);
    }
    TiXmlPrinter printer;
    document.Accept(&printer);
    return printer.Str();
}
} // namespace qm_waypoints
