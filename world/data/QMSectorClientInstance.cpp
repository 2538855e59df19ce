// The sector record reader, the square and static operations and the border lookup.
#include "world/data/QMSectorClientInstance.h"

#include "files/assets/Blob.h"

#include <algorithm>

namespace
{
struct Direction
{
    int8_t dx;
    int8_t dy;
};
constexpr Direction kEdgeDirections[8] = {{-1, 0}, {-1, -1}, {0, -1}, {1, 0},
                                          {1, 1},  {0, 1},   {-1, 1}, {1, -1}};
} // namespace

bool SectorEdgeDirection(uint8_t code, int8_t& dx, int8_t& dy)
{
    if (code > 7)
        return false;
    dx = kEdgeDirections[code].dx;
    dy = kEdgeDirections[code].dy;
    return true;
}

bool QMSectorClientInstanceSquare::GetEdgeData(int8_t dx, int8_t dy, int8_t& z, uint32_t& tileId) const
{
    for (const Edge& edge : m_edges)
    {
        if (edge.dx == dx && edge.dy == dy && (dx != 0 || dy != 0))
        {
            z = edge.z;
            tileId = edge.tileId;
            return true;
        }
    }
    return false;
}

void QMSectorClientInstanceSquare::SetEdgeData(int8_t dx, int8_t dy, int8_t z, uint32_t tileId)
{
    for (Edge& edge : m_edges)
    {
        const bool empty = edge.dx == 0 && edge.dy == 0;
        if (empty || (edge.dx == dx && edge.dy == dy))
        {
            edge.dx = dx;
            edge.dy = dy;
            edge.z = z;
            edge.tileId = tileId;
            return;
        }
    }
}

size_t QMSectorClientInstanceSquare::IndexOfStatic(const QMStaticClientInstance* instance) const
{
    for (size_t i = 0; i < m_statics.size(); ++i)
    {
        if (m_statics[i].get() == instance)
            return i;
    }
    return m_statics.size();
}

bool QMSectorClientInstanceSquare::HasStatic(uint32_t graphic, int8_t z) const
{
    return std::any_of(m_statics.begin(), m_statics.end(),
                       [&](const auto& instance)
                       { return instance->GetGraphic() == graphic && instance->GetZ() == z; });
}

std::shared_ptr<QMStaticClientInstance> QMSectorClientInstanceSquare::AddStatic(uint32_t graphic, int8_t z,
                                                                                uint32_t hue)
{
    auto instance = std::make_shared<QMStaticClientInstance>(graphic, z, hue);
    m_statics.push_back(instance);
    return instance;
}

std::shared_ptr<QMSectorClientInstance> QMSectorClientInstance::Read(const Blob& record, bool& ok)
{
    uint32_t cursor = 0;
    uint8_t facet = 0;
    uint16_t sectorId = 0;
    if (!ReadBlobValue(record, cursor, facet, ok) || !ReadBlobValue(record, cursor, sectorId, ok))
        return nullptr;
    auto sector = std::make_shared<QMSectorClientInstance>(facet, sectorId);
    for (int32_t x = 0; x < kSectorSize; ++x)
    {
        for (int32_t y = 0; y < kSectorSize; ++y)
        {
            int8_t z = 0;
            uint16_t tileId = 0;
            uint8_t edgeCount = 0;
            if (!ReadBlobValue(record, cursor, z, ok) || !ReadBlobValue(record, cursor, tileId, ok))
                return nullptr;
            QMSectorClientInstanceSquare& square = sector->AddSquare(x, y, z, tileId);
            if (!ReadBlobValue(record, cursor, edgeCount, ok))
                return nullptr;
            for (uint8_t e = 0; e < edgeCount; ++e)
            {
                uint8_t code = 0;
                int8_t edgeZ = 0;
                uint32_t edgeTile = 0;
                int8_t dx = 0;
                int8_t dy = 0;
                if (!ReadBlobValue(record, cursor, code, ok))
                    return nullptr;
                if (!SectorEdgeDirection(code, dx, dy))
                {
                    ok = false;
                    return nullptr;
                }
                if (!ReadBlobValue(record, cursor, edgeZ, ok) || !ReadBlobValue(record, cursor, edgeTile, ok))
                    return nullptr;
                square.SetEdgeData(dx, dy, edgeZ, edgeTile);
            }
            uint8_t staticCount = 0;
            if (!ReadBlobValue(record, cursor, staticCount, ok))
                return nullptr;
            for (uint8_t s = 0; s < staticCount; ++s)
            {
                uint32_t graphic = 0;
                int8_t staticZ = 0;
                uint32_t hue = 0;
                if (!ReadBlobValue(record, cursor, graphic, ok) ||
                    !ReadBlobValue(record, cursor, staticZ, ok) || !ReadBlobValue(record, cursor, hue, ok))
                    return nullptr;
                square.AddStatic(graphic, staticZ, hue);
            }
        }
    }
    if (cursor < record.GetSize())
        ok = false;
    return sector;
}

uint32_t QMSectorClientInstance::GetMemorySize() const
{
    size_t size = sizeof(*this);
    for (const auto& [position, square] : m_squares)
        size += sizeof(*square) + square->GetStaticsMemory();
    return static_cast<uint32_t>(size);
}

void QMSectorClientInstance::GetSquareData(int32_t x, int32_t y, int8_t& z, uint32_t& tileId) const
{
    if (x >= 0 && x < kSectorSize && y >= 0 && y < kSectorSize)
    {
        if (const QMSectorClientInstanceSquare* square = GetSquare(x, y))
        {
            z = square->GetZ();
            tileId = static_cast<uint32_t>(square->GetTileId());
        }
        return;
    }
    const int8_t dx = x < 0 ? -1 : (x >= kSectorSize ? 1 : 0);
    const int8_t dy = y < 0 ? -1 : (y >= kSectorSize ? 1 : 0);
    const QMSectorClientInstanceSquare* square =
        GetSquare(std::clamp(x, 0, kSectorSize - 1), std::clamp(y, 0, kSectorSize - 1));
    if (square != nullptr)
        square->GetEdgeData(dx, dy, z, tileId);
}

const QMSectorClientInstanceSquare* QMSectorClientInstance::GetSquare(int32_t x, int32_t y) const
{
    auto found = m_squares.find({x, y});
    return found != m_squares.end() ? found->second.get() : nullptr;
}

QMSectorClientInstanceSquare& QMSectorClientInstance::AddSquare(int32_t x, int32_t y, int8_t z,
                                                                int32_t tileId)
{
    auto square = std::make_shared<QMSectorClientInstanceSquare>(z, tileId);
    QMSectorClientInstanceSquare& stored = *square;
    m_squares[{x, y}] = std::move(square);
    return stored;
}
