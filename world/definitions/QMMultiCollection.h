// A multi collection (asset type 19): the components of a house, boat or other structure, each
// an item graphic at an offset from the multi's reference point, with the bounds and radius of
// the offsets; and the wrapped tile distance that multis measure with.
#pragma once

#include "files/assets/IAsset.h"
#include "world/objects/ObjectTypes.h"

#include <cstdint>
#include <string>
#include <vector>

struct QMMultiComponent
{
    uint16_t itemId = 0;
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;
    uint16_t reserved = 0;
    bool firstFlag = false;
    bool secondFlag = false;
    std::vector<std::string> tags;
};

// What GetComponent hands out: the offsets widened to 32 bits.
struct QMMultiComponentInfo
{
    uint16_t itemId = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    uint16_t reserved = 0;
    bool firstFlag = false;
    bool secondFlag = false;
    std::vector<std::string> tags;
};

// Distance in cells (the larger axis distance), with the wrap of the first facets' 5120 x 4096
// map; 9999 when exactly one point lies at x 5120 or beyond. z is ignored.
int32_t WrappedTileDistance(const QMCellPosition& a, const QMCellPosition& b);

class QMMultiCollection final : public IAsset
{
public:
    static constexpr int32_t kFarDistance = 9999;

    QMMultiCollection(uint32_t collectionId, uint32_t componentCount);

    uint32_t GetMemorySize() const override;
    bool CanRelease() const override { return false; }

    // False for an index outside the collection; otherwise stores and widens the bounds.
    bool SetComponent(uint32_t index, uint16_t itemId, int16_t x, int16_t y, int16_t z, bool firstFlag,
                      bool secondFlag, std::vector<std::string> tags);
    // False (out untouched) for an index outside the collection.
    bool GetComponent(uint32_t index, QMMultiComponentInfo& out) const;
    // The same without copying the tags (out.tags left empty).
    bool GetComponentWithoutTags(uint32_t index, QMMultiComponentInfo& out) const;

    uint32_t GetCollectionId() const { return m_collectionId; }
    uint32_t GetComponentCount() const { return static_cast<uint32_t>(m_components.size()); }
    const std::string& GetName() const { return m_name; }
    bool IsBoundsPending() const { return m_boundsPending; }
    QMCellPosition GetMin() const { return {m_minX, m_minY, m_minZ}; }
    QMCellPosition GetMax() const { return {m_maxX, m_maxY, m_maxZ}; }
    int32_t GetRadius() const { return m_radius; }

private:
    uint32_t m_collectionId = 0;
    std::vector<QMMultiComponent> m_components;
    std::string m_name;
    bool m_boundsPending = true;
    int32_t m_minX = 0;
    int32_t m_minY = 0;
    int32_t m_minZ = 0;
    int32_t m_maxX = 0;
    int32_t m_maxY = 0;
    int32_t m_maxZ = 0;
    int32_t m_radius = 0;
};
