// The catalogue of custom housing pieces (asset type 20): per component number, piece sets placed
// in a category and a group, restricted to expansion bits, with a tooltip and their tiles, multis
// and windows as (part, value) pairs. The house designer builds its menus from filtered queries.
#pragma once

#include "files/assets/IAsset.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct HousingPiecePair
{
    uint32_t part = 0;
    // A tile's item graphic, or (in the multis list) the id of a multi collection.
    uint32_t value = 0;

    bool operator==(const HousingPiecePair&) const = default;
};

using HousingPiecePairs = std::vector<HousingPiecePair>;

struct HousingPieceSet
{
    uint32_t category = 0;
    uint32_t group = 0;
    uint32_t expansionBits = 0;
    // 0 when the set has none.
    uint32_t tooltip = 0;
    HousingPiecePairs tiles;
    HousingPiecePairs multis;
    HousingPiecePairs windows;
};

// What a query looks at; the defaults match everything.
struct HousingPieceFilter
{
    // 0 = every component.
    uint32_t component = 0;
    // -1 = every category.
    int32_t category = -1;
    // -1 = every group.
    int32_t group = -1;
    // A piece set matches when its expansion bits share at least one bit with these.
    uint32_t expansionBits = 0xFFFFFFFFu;
    // 0 = every pair.
    uint32_t part = 0;
};

// The filter in words, for the log line of a query that finds nothing.
std::string DescribeHousingPieceFilter(const HousingPieceFilter& filter);

class QMCustomHousingPieces final : public IAsset
{
public:
    // 4 + 16 per component + 64 per piece set + 8 per pair.
    uint32_t GetMemoryUsage() const;
    uint32_t GetMemorySize() const override { return GetMemoryUsage(); }

    // Replaces whatever the component number held before.
    void SetComponent(uint32_t number, std::vector<HousingPieceSet> pieceSets);
    uint32_t GetComponentCount() const { return static_cast<uint32_t>(m_components.size()); }
    // Null for a number that is not in the catalogue.
    const std::vector<HousingPieceSet>* FindComponent(uint32_t number) const;

    // Every matching pair of the list from every matching piece set; true when any was found.
    bool GetTiles(const HousingPieceFilter& filter, HousingPiecePairs& out) const;
    bool GetMultis(const HousingPieceFilter& filter, HousingPiecePairs& out) const;
    bool GetWindows(const HousingPieceFilter& filter, HousingPiecePairs& out) const;
    // The one nonzero tooltip of the matching piece sets (0 when none); false when a second
    // matching set has a tooltip too, `out` then keeping the first.
    bool GetTooltip(const HousingPieceFilter& filter, uint32_t& out) const;
    // Lowest and highest category over the sets of matching components whose expansion bits
    // match; false (outputs untouched) when there is none.
    bool GetCategoryRange(const HousingPieceFilter& filter, uint32_t& lowest, uint32_t& highest) const;
    // The expansion bits of the last set, in walking order, of a matching component and category;
    // false (output untouched) when there is none.
    bool GetCategoryExpansions(const HousingPieceFilter& filter, uint32_t& bits) const;
    // Lowest and highest group over the sets whose component, category and expansion bits match.
    bool GetGroupRange(const HousingPieceFilter& filter, uint32_t& lowest, uint32_t& highest) const;

private:
    bool GetPairs(const HousingPieceFilter& filter, HousingPiecePairs HousingPieceSet::*list,
                  HousingPiecePairs& out) const;

    std::map<uint32_t, std::vector<HousingPieceSet>> m_components;
};
