// Skin data: bone records with their weights, bone bounds, weight edits and the scene-file form.
#include "engine/core/NiSkinData.h"

#include "engine/core/NiSkinPartition.h"
#include "engine/core/NiStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

NiImplementRTTI(NiSkinData, NiObject);

namespace
{
// Rotation, translation and scale, then the bound and the vertex count.
constexpr uint32_t kBoneRecordBytes = (9 + 3 + 1 + 4) * 4 + 2;
constexpr uint32_t kWeightBytes = 6;
} // namespace

NiSkinData::NiSkinData() = default;

NiSkinData::NiSkinData(uint32_t bones, BoneData* boneData, const NiTransform& rootParentToSkin,
                       const NiPoint3* vertices)
    : m_kRootParentToSkin(rootParentToSkin), m_pkBoneData(boneData), m_uiBones(bones)
{
    ComputeBoneBounds(vertices);
}

NiSkinData::~NiSkinData()
{
    FreeBones();
    m_spSkinPartition = nullptr;
}

void NiSkinData::FreeBones()
{
    if (m_pkBoneData != nullptr)
    {
        for (uint32_t b = 0; b < m_uiBones; ++b)
        {
            delete[] m_pkBoneData[b].m_pkBoneVertData;
            m_pkBoneData[b].m_pkBoneVertData = nullptr;
        }
        delete[] m_pkBoneData;
        m_pkBoneData = nullptr;
    }
    m_uiBones = 0;
}

NiSkinPartition* NiSkinData::GetSkinPartition() const
{
    return m_spSkinPartition;
}

void NiSkinData::SetSkinPartition(NiSkinPartition* partition)
{
    m_spSkinPartition = partition;
}

void NiSkinData::ComputeBoneBounds(const NiPoint3* vertices)
{
    if (m_pkBoneData == nullptr)
    {
        return;
    }
    std::vector<NiPoint3> scratch;
    for (uint32_t b = 0; b < m_uiBones; ++b)
    {
        BoneData& bone = m_pkBoneData[b];
        const NiTransform& t = bone.m_kSkinToBone;
        if (bone.m_pkBoneVertData == nullptr || bone.m_usVerts == 0 || vertices == nullptr)
        {
            bone.m_kBound.SetCenterAndRadius(t.m_Translate, 0.0f);
            continue;
        }
        scratch.resize(bone.m_usVerts);
        for (uint32_t i = 0; i < bone.m_usVerts; ++i)
        {
            scratch[i] = vertices[bone.m_pkBoneVertData[i].m_usVert];
        }
        NiBound local;
        local.ComputeFromData(bone.m_usVerts, scratch.data());
        bone.m_kBound.SetCenterAndRadius(t.m_Rotate * local.GetCenter() * t.m_fScale + t.m_Translate,
                                         local.GetRadius() * t.m_fScale);
    }
}

void NiSkinData::RemapVertices(const int32_t* oldToNew)
{
    if (m_pkBoneData == nullptr || oldToNew == nullptr)
    {
        return;
    }
    for (uint32_t b = 0; b < m_uiBones; ++b)
    {
        BoneData& bone = m_pkBoneData[b];
        if (bone.m_pkBoneVertData == nullptr)
        {
            continue;
        }
        auto* kept = new BoneVertData[bone.m_usVerts];
        uint16_t count = 0;
        for (uint32_t i = 0; i < bone.m_usVerts; ++i)
        {
            const int32_t entry = oldToNew[bone.m_pkBoneVertData[i].m_usVert];
            if (entry >= 0)
            {
                kept[count].m_usVert = static_cast<uint16_t>(entry);
                kept[count].m_fWeight = bone.m_pkBoneVertData[i].m_fWeight;
                ++count;
            }
        }
        delete[] bone.m_pkBoneVertData;
        bone.m_pkBoneVertData = kept;
        bone.m_usVerts = count;
    }
}

void NiSkinData::BoneData::SortAndMergeBoneData()
{
    if (m_pkBoneVertData == nullptr || m_usVerts == 0)
    {
        return;
    }
    BoneVertData* begin = m_pkBoneVertData;
    BoneVertData* end = m_pkBoneVertData + m_usVerts;
    std::sort(begin, end,
              [](const BoneVertData& a, const BoneVertData& b) { return a.m_usVert < b.m_usVert; });
    uint16_t distinct = 1;
    for (uint32_t i = 1; i < m_usVerts; ++i)
    {
        if (m_pkBoneVertData[i].m_usVert != m_pkBoneVertData[i - 1].m_usVert)
        {
            ++distinct;
        }
    }
    if (distinct == m_usVerts)
    {
        return;
    }
    auto* merged = new BoneVertData[distinct];
    int32_t out = -1;
    for (uint32_t i = 0; i < m_usVerts; ++i)
    {
        if (out < 0 || merged[out].m_usVert != m_pkBoneVertData[i].m_usVert)
        {
            ++out;
            merged[out].m_usVert = m_pkBoneVertData[i].m_usVert;
            merged[out].m_fWeight = 0.0f;
        }
        merged[out].m_fWeight += m_pkBoneVertData[i].m_fWeight;
    }
    delete[] m_pkBoneVertData;
    m_pkBoneVertData = merged;
    m_usVerts = distinct;
}

void NiSkinData::SortAndMergeWeights()
{
    for (uint32_t b = 0; m_pkBoneData != nullptr && b < m_uiBones; ++b)
    {
        m_pkBoneData[b].SortAndMergeBoneData();
    }
}

uint32_t NiSkinData::GetReferencedVertexCount() const
{
    uint32_t count = 0;
    for (uint32_t b = 0; m_pkBoneData != nullptr && b < m_uiBones; ++b)
    {
        const BoneData& bone = m_pkBoneData[b];
        for (uint32_t i = 0; bone.m_pkBoneVertData != nullptr && i < bone.m_usVerts; ++i)
        {
            count = std::max<uint32_t>(count, bone.m_pkBoneVertData[i].m_usVert + 1u);
        }
    }
    return count;
}

void NiSkinData::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
    m_kRootParentToSkin.LoadBinary(stream);
    uint32_t bones = 0;
    stream.Read(bones);
    if (stream.GetFileVersion() <= kLastVersionWithDataPartition)
    {
        stream.ReadLinkID();
    }
    uint8_t hasWeights = 0;
    stream.Read(hasWeights);
    if (stream.IsCorrupt())
    {
        return;
    }
    // Bone indices are 16-bit wherever they are stored, and each record needs its bytes.
    if (bones > 0xFFFF || bones > stream.GetRemainingInput() / kBoneRecordBytes)
    {
        stream.MarkCorrupt();
        return;
    }
    m_uiBones = bones;
    m_pkBoneData = bones > 0 ? new BoneData[bones] : nullptr;
    for (uint32_t b = 0; b < bones; ++b)
    {
        BoneData& bone = m_pkBoneData[b];
        bone.m_kSkinToBone.LoadBinary(stream);
        bone.m_kBound.LoadBinary(stream);
        stream.Read(bone.m_usVerts);
        if (stream.IsCorrupt())
        {
            return;
        }
        if (hasWeights == 0)
        {
            continue;
        }
        if (bone.m_usVerts > stream.GetRemainingInput() / kWeightBytes)
        {
            bone.m_usVerts = 0;
            stream.MarkCorrupt();
            return;
        }
        bone.m_pkBoneVertData = new BoneVertData[bone.m_usVerts];
        for (uint32_t i = 0; i < bone.m_usVerts; ++i)
        {
            stream.Read(bone.m_pkBoneVertData[i].m_usVert);
            stream.Read(bone.m_pkBoneVertData[i].m_fWeight);
        }
    }
}

void NiSkinData::LinkObject(NiStream& stream)
{
    NiObject::LinkObject(stream);
    if (stream.GetFileVersion() <= kLastVersionWithDataPartition)
    {
        m_spSkinPartition = stream.GetLinkedObject<NiSkinPartition>();
    }
}

bool NiSkinData::RegisterStreamables(NiStream& stream)
{
    return NiObject::RegisterStreamables(stream);
}

void NiSkinData::SaveBinary(NiStream& stream)
{
    NiObject::SaveBinary(stream);
    m_kRootParentToSkin.SaveBinary(stream);
    stream.Write(m_uiBones);
    const uint8_t hasWeights = (m_uiBones > 0 && m_pkBoneData[0].m_pkBoneVertData != nullptr) ? 1 : 0;
    stream.Write(hasWeights);
    for (uint32_t b = 0; b < m_uiBones; ++b)
    {
        BoneData& bone = m_pkBoneData[b];
        bone.m_kSkinToBone.SaveBinary(stream);
        bone.m_kBound.SaveBinary(stream);
        stream.Write(bone.m_usVerts);
        if (hasWeights == 0)
        {
            continue;
        }
        for (uint32_t i = 0; i < bone.m_usVerts; ++i)
        {
            // A bone without an array where the first bone has one writes zero pairs' worth.
            const BoneVertData pair =
                bone.m_pkBoneVertData != nullptr ? bone.m_pkBoneVertData[i] : BoneVertData();
            stream.Write(pair.m_usVert);
            stream.Write(pair.m_fWeight);
        }
    }
}

bool NiSkinData::IsEqual(NiObject* object)
{
    if (!NiObject::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiSkinData*>(object);
    if (m_kRootParentToSkin != other->m_kRootParentToSkin || m_uiBones != other->m_uiBones)
    {
        return false;
    }
    for (uint32_t b = 0; b < m_uiBones; ++b)
    {
        const BoneData& mine = m_pkBoneData[b];
        const BoneData& theirs = other->m_pkBoneData[b];
        if (mine.m_kSkinToBone != theirs.m_kSkinToBone || mine.m_kBound != theirs.m_kBound ||
            mine.m_usVerts != theirs.m_usVerts)
        {
            return false;
        }
        if ((mine.m_pkBoneVertData == nullptr) != (theirs.m_pkBoneVertData == nullptr))
        {
            return false;
        }
        for (uint32_t i = 0; mine.m_pkBoneVertData != nullptr && i < mine.m_usVerts; ++i)
        {
            if (mine.m_pkBoneVertData[i].m_usVert != theirs.m_pkBoneVertData[i].m_usVert ||
                mine.m_pkBoneVertData[i].m_fWeight != theirs.m_pkBoneVertData[i].m_fWeight)
            {
                return false;
            }
        }
    }
    return true;
}
