// One facet's description from the game data: its label, its size in cells and its named
// areas, each made of rectangles. The radar, the course map and the world manager read it.
#pragma once

#include "files/assets/IAsset.h"

#include <cstdint>
#include <memory>
#include <vector>

class Blob;

struct FacetAreaRect
{
    uint32_t x1 = 0;
    uint32_t y1 = 0;
    uint32_t x2 = 0;
    uint32_t y2 = 0;
};

struct FacetArea
{
    uint32_t index = 0;
    uint32_t label = 0;
    uint8_t values[3] = {0, 0, 0};
    uint8_t mapIndex = 0xFF;
    std::vector<FacetAreaRect> rects;
};

class QMFacetDefinition final : public IAsset
{
public:
    QMFacetDefinition(uint8_t leadByte, uint32_t label, uint32_t width, uint32_t height, uint8_t headerValue0,
                      uint8_t headerValue1, uint8_t headerValue2);

    // Reads a stored record front to back. Counts are bounded by the bytes present and the first
    // field that does not fit ends the read (ok cleared); what was read is kept.
    static std::shared_ptr<QMFacetDefinition> Read(const Blob& record, bool& ok);

    uint32_t GetMemorySize() const override;

    uint8_t GetLeadByte() const { return m_leadByte; }
    uint32_t GetLabel() const { return m_label; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    uint8_t GetHeaderValue0() const { return m_headerValue0; }
    uint8_t GetHeaderValue1() const { return m_headerValue1; }
    uint8_t GetHeaderValue2() const { return m_headerValue2; }
    uint32_t GetAreaCount() const { return static_cast<uint32_t>(m_areas.size()); }
    uint32_t GetAreaLabel(uint32_t area) const;
    void GetAreaValues(bool& ok, uint32_t area, uint8_t& a, uint8_t& b, uint8_t& c) const;
    // -1 (stored 0xFF) means the facet's own map.
    int8_t GetAreaMapIndex(uint32_t area) const;
    // An area without rectangles gives (0xFFFFFFFF, 0xFFFFFFFF, 0, 0).
    void GetAreaBounds(bool& ok, uint32_t area, uint32_t& minX, uint32_t& minY, uint32_t& maxX,
                       uint32_t& maxY) const;
    uint32_t GetAreaRectCount(uint32_t area) const;
    void GetAreaRect(bool& ok, uint32_t area, uint32_t rect, uint32_t& x1, uint32_t& y1, uint32_t& x2,
                     uint32_t& y2) const;

    void AddArea(uint32_t index, uint32_t label, uint8_t value0, uint8_t value1, uint8_t value2,
                 uint8_t mapIndex);
    // False, and nothing added, for an area position past the list.
    bool AddAreaRect(uint32_t area, uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2);

private:
    uint8_t m_leadByte;
    uint32_t m_label;
    uint32_t m_width;
    uint32_t m_height;
    uint8_t m_headerValue0;
    uint8_t m_headerValue1;
    uint8_t m_headerValue2;
    std::vector<FacetArea> m_areas;
};
