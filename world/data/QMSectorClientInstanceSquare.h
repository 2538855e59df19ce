// One square (cell) of a stored sector: terrain height and tile, up to three edge entries that
// describe the neighbouring places in the next sector, and the statics standing on it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QMStaticClientInstance
{
public:
    QMStaticClientInstance(uint32_t graphic, int8_t z, uint32_t hue) : m_graphic(graphic), m_z(z), m_hue(hue)
    {
    }
    bool IsClientInstance() const { return true; }
    int8_t GetZ() const { return m_z; }
    uint32_t GetGraphic() const { return m_graphic; }
    uint32_t GetHue() const { return m_hue; }

private:
    uint32_t m_graphic;
    int8_t m_z;
    uint32_t m_hue;
};

class QMSectorClientInstanceSquare
{
public:
    static constexpr size_t kEdgeSlots = 3;

    QMSectorClientInstanceSquare(int8_t z, int32_t tileId) : m_z(z), m_tileId(tileId) {}

    bool IsClientInstance() const { return true; }
    // False, outputs untouched, when no slot holds the direction.
    bool GetEdgeData(int8_t dx, int8_t dy, int8_t& z, uint32_t& tileId) const;
    // The first slot holding the direction, or else the first empty one, takes the values; a
    // fourth distinct direction is dropped.
    void SetEdgeData(int8_t dx, int8_t dy, int8_t z, uint32_t tileId);
    bool HasFlags(uint64_t mask) const { return (m_flags & mask) == mask; }
    // The static's position, or the static count when it is not one of this square's.
    size_t IndexOfStatic(const QMStaticClientInstance* instance) const;
    uint64_t GetFlags() const { return m_flags; }
    int8_t GetZ() const { return m_z; }
    int32_t GetTileId() const { return m_tileId; }
    size_t GetStaticCount() const { return m_statics.size(); }
    const std::shared_ptr<QMStaticClientInstance>& GetStatic(size_t index) const { return m_statics[index]; }
    bool HasStatic(uint32_t graphic, int8_t z) const;
    std::shared_ptr<QMStaticClientInstance> AddStatic(uint32_t graphic, int8_t z, uint32_t hue);
    uint32_t GetStaticsMemory() const { return static_cast<uint32_t>(24 * m_statics.size()); }

private:
    struct Edge
    {
        int8_t dx = 0;
        int8_t dy = 0;
        int8_t z = 0;
        uint32_t tileId = 0;
    };

    int8_t m_z;
    uint64_t m_flags = 0;
    int32_t m_tileId;
    std::array<Edge, kEdgeSlots> m_edges{};
    std::vector<std::shared_ptr<QMStaticClientInstance>> m_statics;
};
