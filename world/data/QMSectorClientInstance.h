// A sector of 64 x 64 squares as the game data stores it (asset type 9): the terrain and the
// statics of one facet region, with the border data of the next sectors so that a chunk can be
// loaded from its own sector alone.
#pragma once

#include "files/assets/IAsset.h"
#include "world/data/QMSectorClientInstanceSquare.h"

#include <map>
#include <memory>
#include <utility>

class Blob;

class QMSectorClientInstance final : public IAsset
{
public:
    static constexpr int32_t kSectorSize = 64;

    QMSectorClientInstance(int32_t facet, int32_t sectorId) : m_facet(facet), m_sectorId(sectorId) {}

    // Null when a square is cut short or an edge direction code is above 7; bytes left over
    // after the last square clear ok but keep the sector.
    static std::shared_ptr<QMSectorClientInstance> Read(const Blob& record, bool& ok);

    uint32_t GetMemorySize() const override;
    bool IsValid() const { return true; }
    bool IsClientInstance() const { return true; }
    // Heights and tiles of the places around the sector come from its border squares' edge
    // data; outputs are untouched when nothing is known.
    void GetSquareData(int32_t x, int32_t y, int8_t& z, uint32_t& tileId) const;
    int32_t GetFacet() const { return m_facet; }
    int32_t GetSectorId() const { return m_sectorId; }
    const QMSectorClientInstanceSquare* GetSquare(int32_t x, int32_t y) const;
    QMSectorClientInstanceSquare& AddSquare(int32_t x, int32_t y, int8_t z, int32_t tileId);

private:
    int32_t m_facet;
    int32_t m_sectorId;
    std::map<std::pair<int32_t, int32_t>, std::shared_ptr<QMSectorClientInstanceSquare>> m_squares;
};

// The (dx, dy) of a stored edge direction code 0..7.
bool SectorEdgeDirection(uint8_t code, int8_t& dx, int8_t& dy);
