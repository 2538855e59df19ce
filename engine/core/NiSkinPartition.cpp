// Skin partitions: building them from skin data and a mesh, joining them, and their file form.
#include "engine/core/NiSkinPartition.h"

#include "engine/core/NiRenderer.h"
#include "engine/core/NiSkinData.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTriBasedGeomData.h"
#include "engine/core/NiTriShapeData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <tuple>
#include <vector>

NiImplementRTTI(NiSkinPartition, NiObject);

namespace
{
constexpr uint32_t kBoneTableBuckets = 37;
constexpr uint32_t kMaxPartitionsToMerge = 256;

struct Influence
{
    uint16_t m_bone;
    float m_weight;
};
using InfluenceList = std::vector<Influence>;
using BoneSet = std::vector<uint16_t>; // sorted, no repeats

void Normalize(InfluenceList& list)
{
    float sum = 0.0f;
    for (const Influence& influence : list)
    {
        sum += influence.m_weight;
    }
    if (sum > 0.0f)
    {
        const float inverse = 1.0f / sum;
        for (Influence& influence : list)
        {
            influence.m_weight *= inverse;
        }
    }
}

bool SameBones(const InfluenceList& a, const InfluenceList& b)
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (a[i].m_bone != b[i].m_bone)
        {
            return false;
        }
    }
    return true;
}

bool IsSubset(const BoneSet& inner, const BoneSet& outer)
{
    return std::includes(outer.begin(), outer.end(), inner.begin(), inner.end());
}

BoneSet Union(const BoneSet& a, const BoneSet& b)
{
    BoneSet result;
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(result));
    return result;
}

size_t CommonCount(const BoneSet& a, const BoneSet& b)
{
    BoneSet result;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(result));
    return result.size();
}

template <class T> T* CopyPartitionArray(const std::vector<T>& values)
{
    if (values.empty())
    {
        return nullptr;
    }
    T* array = new T[values.size()];
    std::copy(values.begin(), values.end(), array);
    return array;
}

// The bone to drop from an over-full triangle: smallest largest-weight, ties going to the entry
// a 37-bucket table walk meets first (buckets in order, newest entry of a bucket first).
struct TableEntry
{
    uint16_t m_bone;
    float m_maxWeight;
    uint32_t m_order;
};

std::vector<TableEntry> BuildBoneTable(const std::vector<InfluenceList>& influences,
                                       const uint16_t corners[3])
{
    std::vector<TableEntry> table;
    for (int c = 0; c < 3; ++c)
    {
        for (const Influence& influence : influences[corners[c]])
        {
            auto found = std::find_if(table.begin(), table.end(),
                                      [&](const TableEntry& e) { return e.m_bone == influence.m_bone; });
            if (found == table.end())
            {
                table.push_back({influence.m_bone, influence.m_weight, static_cast<uint32_t>(table.size())});
            }
            else
            {
                found->m_maxWeight = std::max(found->m_maxWeight, influence.m_weight);
            }
        }
    }
    return table;
}

uint16_t ChooseBoneToDrop(const std::vector<TableEntry>& table)
{
    const TableEntry* best = nullptr;
    for (uint32_t bucket = 0; bucket < kBoneTableBuckets; ++bucket)
    {
        for (auto it = table.rbegin(); it != table.rend(); ++it)
        {
            if (it->m_bone % kBoneTableBuckets != bucket)
            {
                continue;
            }
            if (best == nullptr || it->m_maxWeight < best->m_maxWeight)
            {
                best = &*it;
            }
        }
    }
    return best->m_bone;
}

bool IsDegenerate(const uint16_t corners[3])
{
    return corners[0] == corners[1] || corners[1] == corners[2] || corners[0] == corners[2];
}

// Removes entry `index` by moving the last entry into its place.
template <class T> void RemoveSwapLast(std::vector<T>& values, size_t index)
{
    values[index] = std::move(values.back());
    values.pop_back();
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Partition records

NiSkinPartition::Partition::~Partition()
{
    delete[] m_pusBones;
    delete[] m_pfWeights;
    delete[] m_pusVertexMap;
    delete[] m_pucBonePalette;
    delete[] m_pusTriList;
    delete[] m_pusStripLengths;
}

uint32_t NiSkinPartition::Partition::GetIndexCount() const
{
    if (m_usStrips == 0)
    {
        return 3u * m_usTriangles;
    }
    uint32_t sum = 0;
    for (uint32_t s = 0; m_pusStripLengths != nullptr && s < m_usStrips; ++s)
    {
        sum += m_pusStripLengths[s];
    }
    return sum;
}

bool NiSkinPartition::Partition::IsConsistent(uint32_t skinBones, uint32_t meshVertices) const
{
    for (uint32_t i = 0; m_pusBones != nullptr && i < m_usBones; ++i)
    {
        if (m_pusBones[i] >= skinBones)
        {
            return false;
        }
    }
    for (uint32_t i = 0; m_pusVertexMap != nullptr && i < m_usVertices; ++i)
    {
        if (m_pusVertexMap[i] >= meshVertices)
        {
            return false;
        }
    }
    const uint32_t indices = GetIndexCount();
    for (uint32_t i = 0; m_pusTriList != nullptr && i < indices; ++i)
    {
        if (m_pusTriList[i] >= m_usVertices)
        {
            return false;
        }
    }
    const uint32_t paletteEntries = static_cast<uint32_t>(m_usVertices) * m_usBonesPerVertex;
    for (uint32_t i = 0; m_pucBonePalette != nullptr && i < paletteEntries; ++i)
    {
        if (m_pucBonePalette[i] >= m_usBones)
        {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Object

NiSkinPartition::~NiSkinPartition()
{
    // The renderer drops the partitions' buffer data while they are still whole.
    if (m_pkPartitions != nullptr)
    {
        NiRenderer::RemoveSkinPartitionRendererData(this);
    }
    delete[] m_pkPartitions;
}

void NiSkinPartition::SetPartitions(uint32_t count, Partition* partitions)
{
    delete[] m_pkPartitions;
    m_pkPartitions = partitions;
    m_uiPartitions = partitions != nullptr ? count : 0;
}

bool NiSkinPartition::IsConsistent(uint32_t skinBones, uint32_t meshVertices) const
{
    for (uint32_t p = 0; p < m_uiPartitions; ++p)
    {
        if (!m_pkPartitions[p].IsConsistent(skinBones, meshVertices))
        {
            return false;
        }
    }
    return true;
}

bool NiSkinPartition::MakeWholeMeshPartition(NiTriBasedGeomData* meshData, NiSkinData* skinData)
{
    const uint32_t vertices = meshData->GetVertexCount();
    const uint32_t triangles = meshData->GetTriangleCount();
    const uint32_t bones = skinData->GetBoneCount();
    auto* partition = new Partition[1];
    Partition& out = partition[0];
    out.m_usVertices = static_cast<uint16_t>(vertices);
    out.m_usTriangles = static_cast<uint16_t>(triangles);
    out.m_usBones = static_cast<uint16_t>(bones);
    out.m_usBonesPerVertex = 4;
    out.m_pusBones = bones > 0 ? new uint16_t[bones] : nullptr;
    for (uint32_t b = 0; b < bones; ++b)
    {
        out.m_pusBones[b] = static_cast<uint16_t>(b);
    }
    out.m_pusVertexMap = vertices > 0 ? new uint16_t[vertices] : nullptr;
    out.m_pfWeights = vertices > 0 ? new float[vertices * 4]() : nullptr;
    out.m_pucBonePalette = vertices > 0 ? new uint8_t[vertices * 4]() : nullptr;
    for (uint32_t v = 0; v < vertices; ++v)
    {
        out.m_pusVertexMap[v] = static_cast<uint16_t>(v);
    }
    out.m_pusTriList = triangles > 0 ? new uint16_t[triangles * 3] : nullptr;
    for (uint32_t t = 0; t < triangles; ++t)
    {
        meshData->GetTriangleIndices(static_cast<uint16_t>(t), out.m_pusTriList[3 * t],
                                     out.m_pusTriList[3 * t + 1], out.m_pusTriList[3 * t + 2]);
    }
    for (uint32_t b = 0; b < bones; ++b)
    {
        const NiSkinData::BoneData& bone = skinData->GetBoneData()[b];
        for (uint32_t i = 0; bone.m_pkBoneVertData != nullptr && i < bone.m_usVerts; ++i)
        {
            const uint32_t v = bone.m_pkBoneVertData[i].m_usVert;
            const float weight = bone.m_pkBoneVertData[i].m_fWeight;
            if (v >= vertices)
            {
                continue;
            }
            float* slots = out.m_pfWeights + 4 * v;
            int smallest = -1;
            for (int s = 0; s < 4; ++s)
            {
                if (slots[s] < weight && (smallest < 0 || slots[s] < slots[smallest]))
                {
                    smallest = s;
                }
            }
            if (smallest >= 0)
            {
                slots[smallest] = weight;
                out.m_pucBonePalette[4 * v + smallest] = static_cast<uint8_t>(b);
            }
        }
    }
    for (uint32_t v = 0; v < vertices; ++v)
    {
        float* slots = out.m_pfWeights + 4 * v;
        const float sum = slots[0] + slots[1] + slots[2] + slots[3];
        if (sum > 0.0f && std::fabs(sum - 1.0f) > 0.0001f)
        {
            for (int s = 0; s < 4; ++s)
            {
                slots[s] /= sum;
            }
        }
    }
    SetPartitions(1, partition);
    return true;
}

bool NiSkinPartition::MakePartitions(NiTriBasedGeomData* meshData, NiSkinData* skinData,
                                     uint16_t bonesPerPartition, bool needPalette)
{
    SetPartitions(0, nullptr);
    if (meshData == nullptr || skinData == nullptr || bonesPerPartition < 4 ||
        meshData->GetVertices() == nullptr)
    {
        return false;
    }
    const uint32_t vertexCount = meshData->GetVertexCount();
    const uint32_t triangleCount = meshData->GetTriangleCount();
    const uint32_t boneCount = skinData->GetBoneCount();
    if (bonesPerPartition >= boneCount && NiIsKindOfClass(NiTriShapeData, meshData))
    {
        return MakeWholeMeshPartition(meshData, skinData);
    }

    // 1. Influences per vertex, bones in order.
    std::vector<InfluenceList> influences(vertexCount);
    for (uint32_t b = 0; b < boneCount; ++b)
    {
        const NiSkinData::BoneData& bone = skinData->GetBoneData()[b];
        for (uint32_t i = 0; bone.m_pkBoneVertData != nullptr && i < bone.m_usVerts; ++i)
        {
            const uint32_t v = bone.m_pkBoneVertData[i].m_usVert;
            if (v < vertexCount)
            {
                influences[v].push_back({static_cast<uint16_t>(b), bone.m_pkBoneVertData[i].m_fWeight});
            }
        }
    }
    for (InfluenceList& list : influences)
    {
        Normalize(list);
    }

    // 2. Drop bones until every triangle fits a partition; equal-position vertices with the same
    // bones lose the same bone so seams stay closed.
    const NiPoint3* positions = meshData->GetVertices();
    std::map<std::tuple<float, float, float>, std::vector<uint16_t>> samePosition;
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        samePosition[{positions[v].x, positions[v].y, positions[v].z}].push_back(static_cast<uint16_t>(v));
    }
    std::vector<std::array<uint16_t, 3>> corners(triangleCount);
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        meshData->GetTriangleIndices(static_cast<uint16_t>(t), corners[t][0], corners[t][1], corners[t][2]);
        for (uint16_t& corner : corners[t])
        {
            if (corner >= vertexCount)
            {
                return false;
            }
        }
    }
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        const uint16_t* tri = corners[t].data();
        if (IsDegenerate(tri))
        {
            continue;
        }
        std::vector<TableEntry> table = BuildBoneTable(influences, tri);
        while (table.size() > bonesPerPartition)
        {
            const uint16_t drop = ChooseBoneToDrop(table);
            for (int c = 0; c < 3; ++c)
            {
                const InfluenceList pattern = influences[tri[c]];
                const NiPoint3& p = positions[tri[c]];
                for (uint16_t u : samePosition[{p.x, p.y, p.z}])
                {
                    InfluenceList& list = influences[u];
                    if (u != tri[c] && !SameBones(list, pattern))
                    {
                        continue;
                    }
                    auto found = std::find_if(list.begin(), list.end(),
                                              [&](const Influence& i) { return i.m_bone == drop; });
                    if (found == list.end())
                    {
                        continue;
                    }
                    list.erase(found);
                    if (list.empty())
                    {
                        return false;
                    }
                    Normalize(list);
                }
            }
            table = BuildBoneTable(influences, tri);
        }
    }
    for (InfluenceList& list : influences)
    {
        if (list.size() > 4)
        {
            std::stable_sort(list.begin(), list.end(),
                             [](const Influence& a, const Influence& b) { return a.m_weight > b.m_weight; });
            list.resize(4);
            Normalize(list);
        }
    }

    // 3. The distinct maximal bone sets of the triangles.
    auto triangleSet = [&](const uint16_t* tri)
    {
        BoneSet set;
        for (int c = 0; c < 3; ++c)
        {
            for (const Influence& influence : influences[tri[c]])
            {
                set.push_back(influence.m_bone);
            }
        }
        std::sort(set.begin(), set.end());
        set.erase(std::unique(set.begin(), set.end()), set.end());
        return set;
    };
    std::vector<BoneSet> sets;
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        if (IsDegenerate(corners[t].data()))
        {
            continue;
        }
        BoneSet set = triangleSet(corners[t].data());
        if (std::any_of(sets.begin(), sets.end(), [&](const BoneSet& s) { return IsSubset(set, s); }))
        {
            continue;
        }
        for (size_t i = 0; i < sets.size();)
        {
            if (IsSubset(sets[i], set))
            {
                RemoveSwapLast(sets, i);
            }
            else
            {
                ++i;
            }
        }
        sets.push_back(std::move(set));
    }

    // 4. Join the pair sharing the most bones while the union fits.
    for (;;)
    {
        size_t bestI = 0;
        size_t bestJ = 0;
        long bestCommon = -1;
        for (size_t i = 0; i < sets.size(); ++i)
        {
            for (size_t j = i + 1; j < sets.size(); ++j)
            {
                if (Union(sets[i], sets[j]).size() > bonesPerPartition)
                {
                    continue;
                }
                const long common = static_cast<long>(CommonCount(sets[i], sets[j]));
                if (common > bestCommon)
                {
                    bestCommon = common;
                    bestI = i;
                    bestJ = j;
                }
            }
        }
        if (bestCommon < 0)
        {
            break;
        }
        sets[bestI] = Union(sets[bestI], sets[bestJ]);
        RemoveSwapLast(sets, bestJ);
        size_t merged = bestI;
        for (size_t k = 0; k < sets.size();)
        {
            if (k != merged && IsSubset(sets[k], sets[merged]))
            {
                if (merged == sets.size() - 1)
                {
                    merged = k;
                }
                RemoveSwapLast(sets, k);
            }
            else
            {
                ++k;
            }
        }
    }

    // 5. Each triangle to the first used set holding its bones, else the first holding them.
    std::vector<std::vector<uint32_t>> assigned(sets.size());
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        if (IsDegenerate(corners[t].data()))
        {
            continue;
        }
        const BoneSet set = triangleSet(corners[t].data());
        size_t target = sets.size();
        for (size_t s = 0; s < sets.size() && target == sets.size(); ++s)
        {
            if (!assigned[s].empty() && IsSubset(set, sets[s]))
            {
                target = s;
            }
        }
        for (size_t s = 0; s < sets.size() && target == sets.size(); ++s)
        {
            if (IsSubset(set, sets[s]))
            {
                target = s;
            }
        }
        if (target < sets.size())
        {
            assigned[target].push_back(t);
        }
    }
    for (size_t s = 0; s < sets.size();)
    {
        if (assigned[s].empty())
        {
            RemoveSwapLast(sets, s);
            RemoveSwapLast(assigned, s);
        }
        else
        {
            ++s;
        }
    }

    // 6. One partition per set.
    auto* partitions = sets.empty() ? nullptr : new Partition[sets.size()];
    for (size_t s = 0; s < sets.size(); ++s)
    {
        Partition& out = partitions[s];
        const BoneSet& set = sets[s];
        const uint32_t bones = std::max<uint32_t>(static_cast<uint32_t>(set.size()), 4u);
        out.m_usBones = static_cast<uint16_t>(bones);
        out.m_pusBones = new uint16_t[bones]();
        std::copy(set.begin(), set.end(), out.m_pusBones);

        std::vector<uint16_t> vertexMap;
        std::vector<int32_t> local(vertexCount, -1);
        std::vector<uint16_t> triList;
        for (uint32_t t : assigned[s])
        {
            for (uint16_t corner : corners[t])
            {
                if (local[corner] < 0)
                {
                    local[corner] = static_cast<int32_t>(vertexMap.size());
                    vertexMap.push_back(corner);
                }
                triList.push_back(static_cast<uint16_t>(local[corner]));
            }
        }
        out.m_usVertices = static_cast<uint16_t>(vertexMap.size());
        out.m_usTriangles = static_cast<uint16_t>(assigned[s].size());
        out.m_pusVertexMap = CopyPartitionArray(vertexMap);
        out.m_pusTriList = CopyPartitionArray(triList);

        auto paletteIndex = [&](uint16_t bone)
        { return static_cast<uint32_t>(std::lower_bound(set.begin(), set.end(), bone) - set.begin()); };
        if (bonesPerPartition != 4)
        {
            out.m_usBonesPerVertex = 4;
            out.m_pfWeights = new float[vertexMap.size() * 4]();
            out.m_pucBonePalette = new uint8_t[vertexMap.size() * 4]();
            for (size_t v = 0; v < vertexMap.size(); ++v)
            {
                std::vector<std::pair<float, uint8_t>> row;
                for (const Influence& influence : influences[vertexMap[v]])
                {
                    row.emplace_back(influence.m_weight,
                                     static_cast<uint8_t>(paletteIndex(influence.m_bone)));
                }
                row.resize(4, {0.0f, uint8_t(0)});
                std::stable_sort(row.begin(), row.end(),
                                 [](const auto& a, const auto& b) { return a.first > b.first; });
                for (size_t k = 0; k < 4; ++k)
                {
                    out.m_pfWeights[4 * v + k] = row[k].first;
                    out.m_pucBonePalette[4 * v + k] = row[k].second;
                }
            }
        }
        else
        {
            out.m_usBonesPerVertex = static_cast<uint16_t>(bones);
            out.m_pfWeights = new float[vertexMap.size() * bones]();
            for (size_t v = 0; v < vertexMap.size(); ++v)
            {
                for (const Influence& influence : influences[vertexMap[v]])
                {
                    out.m_pfWeights[bones * v + paletteIndex(influence.m_bone)] = influence.m_weight;
                }
            }
            if (needPalette)
            {
                out.m_pucBonePalette = new uint8_t[vertexMap.size() * bones];
                for (size_t i = 0; i < vertexMap.size() * bones; ++i)
                {
                    out.m_pucBonePalette[i] = static_cast<uint8_t>(i % bones);
                }
            }
        }
    }
    SetPartitions(static_cast<uint32_t>(sets.size()), partitions);
    return true;
}

bool NiSkinPartition::MergePartitions(uint16_t maxBones, uint16_t bonesPerVertex)
{
    if (m_uiPartitions == 0 || m_uiPartitions > kMaxPartitionsToMerge)
    {
        return false;
    }
    const bool strips = m_pkPartitions[0].m_usStrips != 0;
    for (uint32_t p = 0; p < m_uiPartitions; ++p)
    {
        const Partition& part = m_pkPartitions[p];
        if (part.m_usBones > maxBones / 2 || part.m_usBonesPerVertex > bonesPerVertex ||
            part.m_pvRendererData != nullptr || (part.m_usStrips != 0) != strips)
        {
            return false;
        }
    }
    if (m_uiPartitions == 1)
    {
        return true;
    }

    // Consecutive groups whose bone lists together fit.
    std::vector<std::pair<uint32_t, uint32_t>> groups; // first, end
    std::vector<std::vector<uint16_t>> unions;
    for (uint32_t p = 0; p < m_uiPartitions; ++p)
    {
        const Partition& part = m_pkPartitions[p];
        std::vector<uint16_t> joined = unions.empty() ? std::vector<uint16_t>() : unions.back();
        for (uint32_t b = 0; b < part.m_usBones; ++b)
        {
            if (std::find(joined.begin(), joined.end(), part.m_pusBones[b]) == joined.end())
            {
                joined.push_back(part.m_pusBones[b]);
            }
        }
        if (!groups.empty() && joined.size() <= maxBones)
        {
            groups.back().second = p + 1;
            unions.back() = std::move(joined);
            continue;
        }
        groups.emplace_back(p, p + 1);
        unions.emplace_back(part.m_pusBones, part.m_pusBones + part.m_usBones);
    }

    const bool withIndices = bonesPerVertex < maxBones;
    auto* merged = new Partition[groups.size()];
    for (size_t g = 0; g < groups.size(); ++g)
    {
        const std::vector<uint16_t>& bones = unions[g];
        std::vector<float> weights;
        std::vector<uint16_t> vertexMap;
        std::vector<uint8_t> palette;
        std::vector<uint16_t> indices;
        uint32_t triangles = 0;
        uint32_t offset = 0;
        for (uint32_t p = groups[g].first; p < groups[g].second; ++p)
        {
            const Partition& part = m_pkPartitions[p];
            for (uint32_t v = 0; v < part.m_usVertices; ++v)
            {
                vertexMap.push_back(part.m_pusVertexMap != nullptr ? part.m_pusVertexMap[v] : uint16_t(0));
                std::vector<float> row(withIndices ? bonesPerVertex : bones.size(), 0.0f);
                std::vector<uint8_t> rowIndices(bonesPerVertex, 0);
                for (uint32_t k = 0; k < part.m_usBonesPerVertex; ++k)
                {
                    const float weight = part.m_pfWeights != nullptr
                                             ? part.m_pfWeights[v * part.m_usBonesPerVertex + k]
                                             : 0.0f;
                    const uint32_t slot = part.m_pucBonePalette != nullptr
                                              ? part.m_pucBonePalette[v * part.m_usBonesPerVertex + k]
                                              : k;
                    const uint16_t bone = slot < part.m_usBones ? part.m_pusBones[slot] : uint16_t(0xFFFF);
                    const auto found = std::find(bones.begin(), bones.end(), bone);
                    const uint32_t position = static_cast<uint32_t>(found - bones.begin());
                    if (withIndices)
                    {
                        row[k] = weight;
                        rowIndices[k] = found == bones.end() ? uint8_t(255) : static_cast<uint8_t>(position);
                    }
                    else if (found != bones.end())
                    {
                        row[position] += weight;
                    }
                }
                weights.insert(weights.end(), row.begin(), row.end());
                if (withIndices)
                {
                    palette.insert(palette.end(), rowIndices.begin(), rowIndices.end());
                }
            }
            const uint32_t count = part.GetIndexCount();
            if (strips && !indices.empty() && count > 0)
            {
                // Stitch with degenerate triangles, keeping the next strip's winding.
                const bool odd = (indices.size() % 2) != 0;
                indices.push_back(indices.back());
                indices.push_back(static_cast<uint16_t>(part.m_pusTriList[0] + offset));
                if (odd)
                {
                    indices.push_back(static_cast<uint16_t>(part.m_pusTriList[0] + offset));
                }
            }
            for (uint32_t i = 0; part.m_pusTriList != nullptr && i < count; ++i)
            {
                indices.push_back(static_cast<uint16_t>(part.m_pusTriList[i] + offset));
            }
            triangles += part.m_usTriangles;
            offset += part.m_usVertices;
        }
        Partition& out = merged[g];
        out.m_usVertices = static_cast<uint16_t>(vertexMap.size());
        out.m_usBones = static_cast<uint16_t>(bones.size());
        out.m_usBonesPerVertex = withIndices ? bonesPerVertex : static_cast<uint16_t>(bones.size());
        out.m_pusBones = CopyPartitionArray(bones);
        out.m_pusVertexMap = CopyPartitionArray(vertexMap);
        out.m_pfWeights = CopyPartitionArray(weights);
        out.m_pucBonePalette = CopyPartitionArray(palette);
        out.m_pusTriList = CopyPartitionArray(indices);
        if (strips)
        {
            out.m_usStrips = indices.empty() ? 0 : 1;
            out.m_pusStripLengths =
                indices.empty() ? nullptr : new uint16_t[1]{static_cast<uint16_t>(indices.size())};
            out.m_usTriangles = static_cast<uint16_t>(indices.size() >= 2 ? indices.size() - 2 : 0);
        }
        else
        {
            out.m_usTriangles = static_cast<uint16_t>(triangles);
        }
    }
    SetPartitions(static_cast<uint32_t>(groups.size()), merged);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Streaming

namespace
{
template <class T> bool ReadPartitionArray(NiStream& stream, T*& array, uint32_t count)
{
    uint8_t present = 0;
    stream.Read(present);
    if (present == 0 || count == 0 || stream.IsCorrupt())
    {
        return !stream.IsCorrupt();
    }
    if (count > stream.GetRemainingInput() / sizeof(T))
    {
        stream.MarkCorrupt();
        return false;
    }
    array = new T[count];
    stream.ReadArray(array, count);
    return !stream.IsCorrupt();
}

template <class T> void WritePartitionArray(NiStream& stream, const T* array, uint32_t count)
{
    const uint8_t present = array != nullptr ? 1 : 0;
    stream.Write(present);
    if (array != nullptr && count > 0)
    {
        stream.WriteArray(array, count);
    }
}
} // namespace

void NiSkinPartition::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
    uint32_t count = 0;
    stream.Read(count);
    // Each record takes at least its five counts and four presence bytes.
    if (stream.IsCorrupt() || count > stream.GetRemainingInput() / 14u)
    {
        stream.MarkCorrupt();
        return;
    }
    if (count == 0)
    {
        return;
    }
    auto* partitions = new Partition[count];
    SetPartitions(count, partitions);
    for (uint32_t p = 0; p < count; ++p)
    {
        Partition& part = partitions[p];
        stream.Read(part.m_usVertices);
        stream.Read(part.m_usTriangles);
        stream.Read(part.m_usBones);
        stream.Read(part.m_usStrips);
        stream.Read(part.m_usBonesPerVertex);
        if (stream.IsCorrupt() || part.m_usBones > stream.GetRemainingInput() / 2u)
        {
            stream.MarkCorrupt();
            return;
        }
        if (part.m_usBones > 0)
        {
            part.m_pusBones = new uint16_t[part.m_usBones];
            stream.ReadArray(part.m_pusBones, part.m_usBones);
        }
        const uint32_t perVertex = static_cast<uint32_t>(part.m_usVertices) * part.m_usBonesPerVertex;
        if (!ReadPartitionArray(stream, part.m_pusVertexMap, part.m_usVertices) ||
            !ReadPartitionArray(stream, part.m_pfWeights, perVertex))
        {
            return;
        }
        if (part.m_usStrips > 0)
        {
            if (part.m_usStrips > stream.GetRemainingInput() / 2u)
            {
                stream.MarkCorrupt();
                return;
            }
            part.m_pusStripLengths = new uint16_t[part.m_usStrips];
            stream.ReadArray(part.m_pusStripLengths, part.m_usStrips);
        }
        if (!ReadPartitionArray(stream, part.m_pusTriList, part.GetIndexCount()) ||
            !ReadPartitionArray(stream, part.m_pucBonePalette, perVertex))
        {
            return;
        }
        // Triangle corners and palette indices must stay inside the partition's own tables.
        if (!part.IsConsistent(0x10000u, 0x10000u))
        {
            stream.MarkCorrupt();
            return;
        }
    }
}

void NiSkinPartition::LinkObject(NiStream& stream)
{
    NiObject::LinkObject(stream);
}

bool NiSkinPartition::RegisterStreamables(NiStream& stream)
{
    return NiObject::RegisterStreamables(stream);
}

void NiSkinPartition::SaveBinary(NiStream& stream)
{
    NiObject::SaveBinary(stream);
    stream.Write(m_uiPartitions);
    for (uint32_t p = 0; p < m_uiPartitions; ++p)
    {
        const Partition& part = m_pkPartitions[p];
        stream.Write(part.m_usVertices);
        stream.Write(part.m_usTriangles);
        stream.Write(part.m_usBones);
        stream.Write(part.m_usStrips);
        stream.Write(part.m_usBonesPerVertex);
        if (part.m_usBones > 0)
        {
            stream.WriteArray(part.m_pusBones, part.m_usBones);
        }
        const uint32_t perVertex = static_cast<uint32_t>(part.m_usVertices) * part.m_usBonesPerVertex;
        WritePartitionArray(stream, part.m_pusVertexMap, part.m_usVertices);
        WritePartitionArray(stream, part.m_pfWeights, perVertex);
        if (part.m_usStrips > 0)
        {
            stream.WriteArray(part.m_pusStripLengths, part.m_usStrips);
        }
        WritePartitionArray(stream, part.m_pusTriList, part.GetIndexCount());
        WritePartitionArray(stream, part.m_pucBonePalette, perVertex);
    }
}

namespace
{
template <class T> bool SameArray(const T* a, const T* b, uint32_t count)
{
    if ((a == nullptr) != (b == nullptr))
    {
        return false;
    }
    return a == nullptr || count == 0 || std::memcmp(a, b, sizeof(T) * count) == 0;
}
} // namespace

bool NiSkinPartition::IsEqual(NiObject* object)
{
    if (!NiObject::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiSkinPartition*>(object);
    if (m_uiPartitions != other->m_uiPartitions)
    {
        return false;
    }
    for (uint32_t p = 0; p < m_uiPartitions; ++p)
    {
        const Partition& a = m_pkPartitions[p];
        const Partition& b = other->m_pkPartitions[p];
        if (a.m_usVertices != b.m_usVertices || a.m_usTriangles != b.m_usTriangles ||
            a.m_usBones != b.m_usBones || a.m_usStrips != b.m_usStrips ||
            a.m_usBonesPerVertex != b.m_usBonesPerVertex)
        {
            return false;
        }
        const uint32_t perVertex = static_cast<uint32_t>(a.m_usVertices) * a.m_usBonesPerVertex;
        if (!SameArray(a.m_pusBones, b.m_pusBones, a.m_usBones) ||
            !SameArray(a.m_pusVertexMap, b.m_pusVertexMap, a.m_usVertices) ||
            !SameArray(a.m_pfWeights, b.m_pfWeights, perVertex) ||
            !SameArray(a.m_pusStripLengths, b.m_pusStripLengths, a.m_usStrips) ||
            !SameArray(a.m_pusTriList, b.m_pusTriList, a.GetIndexCount()) ||
            !SameArray(a.m_pucBonePalette, b.m_pucBonePalette, perVertex))
        {
            return false;
        }
    }
    return true;
}
