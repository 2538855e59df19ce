// The facet definition: its record reader and the area queries.
#include "world/data/QMFacetDefinition.h"

#include "files/assets/Blob.h"
#include "world/definitions/DefinitionRecordReader.h"

#include <algorithm>

namespace
{
constexpr uint32_t kAreaRecordSize = 16;
constexpr uint32_t kRectRecordSize = 16;
} // namespace

QMFacetDefinition::QMFacetDefinition(uint8_t leadByte, uint32_t label, uint32_t width, uint32_t height,
                                     uint8_t headerValue0, uint8_t headerValue1, uint8_t headerValue2)
    : m_leadByte(leadByte), m_label(label), m_width(width), m_height(height), m_headerValue0(headerValue0),
      m_headerValue1(headerValue1), m_headerValue2(headerValue2)
{
}

std::shared_ptr<QMFacetDefinition> QMFacetDefinition::Read(const Blob& record, bool& ok)
{
    uint32_t cursor = 0;
    uint8_t leadByte = 0;
    uint32_t label = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t header[3] = {0, 0, 0};
    ReadBlobValue(record, cursor, leadByte, ok) && ReadBlobValue(record, cursor, label, ok) &&
        ReadBlobValue(record, cursor, width, ok) && ReadBlobValue(record, cursor, height, ok) &&
        ReadBlobValue(record, cursor, header[0], ok) && ReadBlobValue(record, cursor, header[1], ok) &&
        ReadBlobValue(record, cursor, header[2], ok);
    auto definition =
        std::make_shared<QMFacetDefinition>(leadByte, label, width, height, header[0], header[1], header[2]);
    if (!ok)
        return definition;

    uint32_t areaCount = 0;
    if (!ReadBlobValue(record, cursor, areaCount, ok))
        return definition;
    for (uint32_t i = 0; i < areaCount; ++i)
    {
        // A whole area head must be there: a damaged count cannot append areas of unread fields.
        if (RecordEntriesLeft(record, cursor, kAreaRecordSize) == 0)
        {
            ok = false;
            return definition;
        }
        uint32_t index = 0;
        uint32_t areaLabel = 0;
        uint8_t values[3] = {0, 0, 0};
        uint8_t mapIndex = 0;
        ReadBlobValue(record, cursor, index, ok);
        ReadBlobValue(record, cursor, areaLabel, ok);
        ReadBlobValue(record, cursor, values[0], ok);
        ReadBlobValue(record, cursor, values[1], ok);
        ReadBlobValue(record, cursor, values[2], ok);
        ReadBlobValue(record, cursor, mapIndex, ok);
        definition->AddArea(index, areaLabel, values[0], values[1], values[2], mapIndex);
        uint32_t rectCount = 0;
        ReadBlobValue(record, cursor, rectCount, ok);
        for (uint32_t r = 0; r < rectCount; ++r)
        {
            if (RecordEntriesLeft(record, cursor, kRectRecordSize) == 0)
            {
                ok = false;
                return definition;
            }
            FacetAreaRect rect;
            ReadBlobValue(record, cursor, rect.x1, ok);
            ReadBlobValue(record, cursor, rect.y1, ok);
            ReadBlobValue(record, cursor, rect.x2, ok);
            ReadBlobValue(record, cursor, rect.y2, ok);
            // Rectangles go to the area the index field names; an index past the list drops them.
            definition->AddAreaRect(index, rect.x1, rect.y1, rect.x2, rect.y2);
        }
    }
    return definition;
}

uint32_t QMFacetDefinition::GetMemorySize() const
{
    size_t size = sizeof(*this);
    for (const FacetArea& area : m_areas)
        size += sizeof(area) + area.rects.size() * sizeof(FacetAreaRect);
    return static_cast<uint32_t>(size);
}

uint32_t QMFacetDefinition::GetAreaLabel(uint32_t area) const
{
    return area < m_areas.size() ? m_areas[area].label : 0;
}

void QMFacetDefinition::GetAreaValues(bool& ok, uint32_t area, uint8_t& a, uint8_t& b, uint8_t& c) const
{
    ok = area < m_areas.size();
    if (!ok)
        return;
    a = m_areas[area].values[0];
    b = m_areas[area].values[1];
    c = m_areas[area].values[2];
}

int8_t QMFacetDefinition::GetAreaMapIndex(uint32_t area) const
{
    return area < m_areas.size() ? static_cast<int8_t>(m_areas[area].mapIndex) : 0;
}

void QMFacetDefinition::GetAreaBounds(bool& ok, uint32_t area, uint32_t& minX, uint32_t& minY, uint32_t& maxX,
                                      uint32_t& maxY) const
{
    ok = area < m_areas.size();
    if (!ok)
        return;
    minX = minY = 0xFFFFFFFFu;
    maxX = maxY = 0;
    for (const FacetAreaRect& rect : m_areas[area].rects)
    {
        minX = std::min(minX, rect.x1);
        minY = std::min(minY, rect.y1);
        maxX = std::max(maxX, rect.x2);
        maxY = std::max(maxY, rect.y2);
    }
}

uint32_t QMFacetDefinition::GetAreaRectCount(uint32_t area) const
{
    return area < m_areas.size() ? static_cast<uint32_t>(m_areas[area].rects.size()) : 0;
}

void QMFacetDefinition::GetAreaRect(bool& ok, uint32_t area, uint32_t rect, uint32_t& x1, uint32_t& y1,
                                    uint32_t& x2, uint32_t& y2) const
{
    ok = area < m_areas.size() && rect < m_areas[area].rects.size();
    if (!ok)
        return;
    const FacetAreaRect& found = m_areas[area].rects[rect];
    x1 = found.x1;
    y1 = found.y1;
    x2 = found.x2;
    y2 = found.y2;
}

void QMFacetDefinition::AddArea(uint32_t index, uint32_t label, uint8_t value0, uint8_t value1,
                                uint8_t value2, uint8_t mapIndex)
{
    FacetArea area;
    area.index = index;
    area.label = label;
    area.values[0] = value0;
    area.values[1] = value1;
    area.values[2] = value2;
    area.mapIndex = mapIndex;
    m_areas.push_back(std::move(area));
}

bool QMFacetDefinition::AddAreaRect(uint32_t area, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2)
{
    if (area >= m_areas.size())
        return false;
    m_areas[area].rects.push_back(FacetAreaRect{x1, y1, x2, y2});
    return true;
}
