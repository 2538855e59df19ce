// Queries over the housing catalogue: components in ascending number, piece sets and pairs in
// record order.
#include "world/definitions/QMCustomHousingPieces.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace
{

bool HousingComponentMatches(const HousingPieceFilter& filter, uint32_t number)
{
    return filter.component == 0 || filter.component == number;
}

bool HousingCategoryMatches(const HousingPieceFilter& filter, const HousingPieceSet& set)
{
    return filter.category == -1 || static_cast<uint32_t>(filter.category) == set.category;
}

bool HousingGroupMatches(const HousingPieceFilter& filter, const HousingPieceSet& set)
{
    return filter.group == -1 || static_cast<uint32_t>(filter.group) == set.group;
}

bool HousingExpansionMatches(const HousingPieceFilter& filter, const HousingPieceSet& set)
{
    return (filter.expansionBits & set.expansionBits) != 0;
}

bool HousingSetMatches(const HousingPieceFilter& filter, const HousingPieceSet& set)
{
    return HousingCategoryMatches(filter, set) && HousingGroupMatches(filter, set) &&
           HousingExpansionMatches(filter, set);
}

} // namespace

std::string DescribeHousingPieceFilter(const HousingPieceFilter& filter)
{
    char text[128];
    std::snprintf(text, sizeof(text), "component %u, category %d, group %d, expansion bits 0x%X, part %u",
                  filter.component, filter.category, filter.group, filter.expansionBits, filter.part);
    return text;
}

uint32_t QMCustomHousingPieces::GetMemoryUsage() const
{
    uint32_t usage = 4;
    for (const auto& [number, sets] : m_components)
    {
        usage += 16;
        for (const HousingPieceSet& set : sets)
        {
            usage += 64;
            usage += 8 * static_cast<uint32_t>(set.tiles.size() + set.multis.size() + set.windows.size());
        }
    }
    return usage;
}

void QMCustomHousingPieces::SetComponent(uint32_t number, std::vector<HousingPieceSet> pieceSets)
{
    m_components[number] = std::move(pieceSets);
}

const std::vector<HousingPieceSet>* QMCustomHousingPieces::FindComponent(uint32_t number) const
{
    const auto found = m_components.find(number);
    return found != m_components.end() ? &found->second : nullptr;
}

bool QMCustomHousingPieces::GetPairs(const HousingPieceFilter& filter,
                                     HousingPiecePairs HousingPieceSet::*list, HousingPiecePairs& out) const
{
    out.clear();
    for (const auto& [number, sets] : m_components)
    {
        if (!HousingComponentMatches(filter, number))
            continue;
        for (const HousingPieceSet& set : sets)
        {
            if (!HousingSetMatches(filter, set))
                continue;
            for (const HousingPiecePair& pair : set.*list)
            {
                if (filter.part == 0 || filter.part == pair.part)
                    out.push_back(pair);
            }
        }
    }
    return !out.empty();
}

bool QMCustomHousingPieces::GetTiles(const HousingPieceFilter& filter, HousingPiecePairs& out) const
{
    return GetPairs(filter, &HousingPieceSet::tiles, out);
}

bool QMCustomHousingPieces::GetMultis(const HousingPieceFilter& filter, HousingPiecePairs& out) const
{
    return GetPairs(filter, &HousingPieceSet::multis, out);
}

bool QMCustomHousingPieces::GetWindows(const HousingPieceFilter& filter, HousingPiecePairs& out) const
{
    return GetPairs(filter, &HousingPieceSet::windows, out);
}

bool QMCustomHousingPieces::GetTooltip(const HousingPieceFilter& filter, uint32_t& out) const
{
    out = 0;
    bool found = false;
    for (const auto& [number, sets] : m_components)
    {
        if (!HousingComponentMatches(filter, number))
            continue;
        for (const HousingPieceSet& set : sets)
        {
            if (set.tooltip == 0 || !HousingSetMatches(filter, set))
                continue;
            if (found)
                return false;
            out = set.tooltip;
            found = true;
        }
    }
    return true;
}

bool QMCustomHousingPieces::GetCategoryRange(const HousingPieceFilter& filter, uint32_t& lowest,
                                             uint32_t& highest) const
{
    bool found = false;
    uint32_t low = 0;
    uint32_t high = 0;
    for (const auto& [number, sets] : m_components)
    {
        if (!HousingComponentMatches(filter, number))
            continue;
        for (const HousingPieceSet& set : sets)
        {
            if (!HousingExpansionMatches(filter, set))
                continue;
            low = found ? std::min(low, set.category) : set.category;
            high = found ? std::max(high, set.category) : set.category;
            found = true;
        }
    }
    if (found)
    {
        lowest = low;
        highest = high;
    }
    return found;
}

bool QMCustomHousingPieces::GetCategoryExpansions(const HousingPieceFilter& filter, uint32_t& bits) const
{
    bool found = false;
    for (const auto& [number, sets] : m_components)
    {
        if (!HousingComponentMatches(filter, number))
            continue;
        for (const HousingPieceSet& set : sets)
        {
            if (!HousingCategoryMatches(filter, set))
                continue;
            bits = set.expansionBits;
            found = true;
        }
    }
    return found;
}

bool QMCustomHousingPieces::GetGroupRange(const HousingPieceFilter& filter, uint32_t& lowest,
                                          uint32_t& highest) const
{
    bool found = false;
    uint32_t low = 0;
    uint32_t high = 0;
    for (const auto& [number, sets] : m_components)
    {
        if (!HousingComponentMatches(filter, number))
            continue;
        for (const HousingPieceSet& set : sets)
        {
            if (!HousingCategoryMatches(filter, set) || !HousingExpansionMatches(filter, set))
                continue;
            low = found ? std::min(low, set.group) : set.group;
            high = found ? std::max(high, set.group) : set.group;
            found = true;
        }
    }
    if (found)
    {
        lowest = low;
        highest = high;
    }
    return found;
}
