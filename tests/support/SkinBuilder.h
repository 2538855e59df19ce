// Builders of skin data for tests: bone records from literal (vertex, weight) pairs.
#pragma once

#include "engine/core/NiSkinData.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace skintest
{
struct BoneSpec
{
    std::vector<std::pair<uint16_t, float>> m_weights;
    NiTransform m_skinToBone;
    bool m_hasArray = true;
};

// An array-new block of bone records with their weight arrays, as NiSkinData adopts them.
inline NiSkinData::BoneData* MakeBones(const std::vector<BoneSpec>& specs)
{
    auto* bones = new NiSkinData::BoneData[specs.size()];
    for (size_t b = 0; b < specs.size(); ++b)
    {
        bones[b].m_kSkinToBone = specs[b].m_skinToBone;
        bones[b].m_usVerts = static_cast<uint16_t>(specs[b].m_weights.size());
        if (specs[b].m_hasArray)
        {
            bones[b].m_pkBoneVertData = new NiSkinData::BoneVertData[specs[b].m_weights.size() + 1];
            for (size_t i = 0; i < specs[b].m_weights.size(); ++i)
            {
                bones[b].m_pkBoneVertData[i].m_usVert = specs[b].m_weights[i].first;
                bones[b].m_pkBoneVertData[i].m_fWeight = specs[b].m_weights[i].second;
            }
        }
    }
    return bones;
}

inline NiSkinDataPtr MakeSkinData(const std::vector<BoneSpec>& specs, const std::vector<NiPoint3>& vertices,
                                  const NiTransform& rootParentToSkin = NiTransform())
{
    return new NiSkinData(static_cast<uint32_t>(specs.size()), MakeBones(specs), rootParentToSkin,
                          vertices.empty() ? nullptr : vertices.data());
}

// The (vertex, weight) pairs of one bone.
inline std::vector<std::pair<uint16_t, float>> Pairs(const NiSkinData::BoneData& bone)
{
    std::vector<std::pair<uint16_t, float>> pairs;
    for (uint32_t i = 0; bone.m_pkBoneVertData != nullptr && i < bone.m_usVerts; ++i)
    {
        pairs.emplace_back(bone.m_pkBoneVertData[i].m_usVert, bone.m_pkBoneVertData[i].m_fWeight);
    }
    return pairs;
}
} // namespace skintest
