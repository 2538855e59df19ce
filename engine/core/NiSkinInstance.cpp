// Skin instances: bone binding, software skinning, the skinned bound, cloning and streaming.
#include "engine/core/NiSkinInstance.h"

#include "engine/core/NiAVObject.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiSkinData.h"
#include "engine/core/NiSkinPartition.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/core/math/NiBound.h"
#include "engine/core/math/NiTransform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

NiImplementRTTI(NiSkinInstance, NiObject);

NiSkinInstance::NiSkinInstance() = default;

NiSkinInstance::NiSkinInstance(NiSkinData* skinData, NiAVObject* rootParent, NiAVObject** bones)
    : m_spSkinData(skinData), m_pkRootParent(rootParent)
{
    const uint32_t count = GetBoneCount();
    AllocateBones(count);
    for (uint32_t b = 0; bones != nullptr && b < count; ++b)
    {
        m_ppkBones[b] = bones[b];
    }
}

NiSkinInstance::~NiSkinInstance()
{
    NiFree(m_ppkBones);
    m_ppkBones = nullptr;
    NiRenderer::RemoveSkinInstance(this);
    m_spSkinPartition = nullptr;
    m_spSkinData = nullptr;
}

void NiSkinInstance::AllocateBones(uint32_t count)
{
    NiFree(m_ppkBones);
    m_ppkBones = nullptr;
    if (count > 0)
    {
        m_ppkBones = static_cast<NiAVObject**>(NiMalloc(sizeof(NiAVObject*) * count));
        std::fill(m_ppkBones, m_ppkBones + count, nullptr);
    }
    m_uiFileBones = count;
}

NiSkinData* NiSkinInstance::GetSkinData() const
{
    return m_spSkinData;
}

void NiSkinInstance::SetSkinData(NiSkinData* skinData)
{
    m_spSkinData = skinData;
    // The bone array always matches the data's bone count, keeping the bones that still fit.
    const uint32_t count = GetBoneCount();
    if (count != m_uiFileBones)
    {
        NiAVObject** old = m_ppkBones;
        const uint32_t oldCount = m_uiFileBones;
        m_ppkBones = nullptr;
        AllocateBones(count);
        for (uint32_t b = 0; old != nullptr && b < std::min(count, oldCount); ++b)
        {
            m_ppkBones[b] = old[b];
        }
        NiFree(old);
    }
}

NiSkinPartition* NiSkinInstance::GetSkinPartition() const
{
    return m_spSkinPartition;
}

void NiSkinInstance::SetSkinPartition(NiSkinPartition* partition)
{
    m_spSkinPartition = partition;
}

uint32_t NiSkinInstance::GetBoneCount() const
{
    return m_spSkinData != nullptr ? m_spSkinData->GetBoneCount() : 0;
}

bool NiSkinInstance::QueryFeature(uint32_t kind) const
{
    const NiSkinPartition* partition = m_spSkinPartition;
    if (kind == 1)
    {
        return partition != nullptr;
    }
    if (partition == nullptr || partition->GetPartitionCount() == 0 || partition->GetPartitions() == nullptr)
    {
        return false;
    }
    if (kind == 2)
    {
        return partition->GetPartitions()[0].m_usBones > 4;
    }
    // Other kinds belong to the renderer's data of the first partition, which is opaque here:
    // without a renderer that answers for it, the skin has none of them.
    return false;
}

void NiSkinInstance::SetBone(uint32_t index, NiAVObject* bone)
{
    if (m_ppkBones != nullptr && index < m_uiFileBones)
    {
        m_ppkBones[index] = bone;
    }
}

// ---------------------------------------------------------------------------------------------
// Software skinning

namespace
{
NiPoint3& At(NiPoint3* base, unsigned int index, unsigned int stride)
{
    return *reinterpret_cast<NiPoint3*>(reinterpret_cast<char*>(base) + static_cast<size_t>(index) * stride);
}

void Clear(NiPoint3* base, unsigned int count, unsigned int stride)
{
    if (stride == sizeof(NiPoint3))
    {
        std::memset(static_cast<void*>(base), 0, sizeof(NiPoint3) * count);
        return;
    }
    for (unsigned int i = 0; i < count; ++i)
    {
        At(base, i, stride) = NiPoint3(0.0f, 0.0f, 0.0f);
    }
}
} // namespace

void NiSkinInstance::DeformVertices(NiPoint3* dstVerts, const NiPoint3* srcNBT, NiSkinInstance* skin,
                                    const NiPoint3* srcVerts, unsigned int vertices, NiPoint3* dstNormals,
                                    NiPoint3* dstBinormals, NiPoint3* dstTangents, unsigned int stride)
{
    if (skin == nullptr || dstVerts == nullptr || srcVerts == nullptr || stride < sizeof(NiPoint3))
    {
        return;
    }
    NiSkinData* data = skin->m_spSkinData;
    if (data == nullptr)
    {
        return;
    }
    const bool normals = srcNBT != nullptr && dstNormals != nullptr;
    const bool nbt = normals && dstBinormals != nullptr && dstTangents != nullptr;
    const NiPoint3* srcNormals = srcNBT;
    const NiPoint3* srcBinormals = nbt ? srcNBT + vertices : nullptr;
    const NiPoint3* srcTangents = nbt ? srcNBT + 2 * static_cast<size_t>(vertices) : nullptr;

    NiTransform rootWorld;
    if (skin->m_pkRootParent != nullptr)
    {
        rootWorld = skin->m_pkRootParent->GetWorldTransform();
    }
    const NiTransform worldToSkin = data->GetRootParentToSkin() * rootWorld.Invert();

    Clear(dstVerts, vertices, stride);
    if (normals)
    {
        Clear(dstNormals, vertices, stride);
    }
    if (nbt)
    {
        Clear(dstBinormals, vertices, stride);
        Clear(dstTangents, vertices, stride);
    }

    const uint32_t bones = std::min(data->GetBoneCount(), skin->m_uiFileBones);
    for (uint32_t b = 0; b < bones; ++b)
    {
        const NiAVObject* boneObject = skin->m_ppkBones[b];
        const NiSkinData::BoneData& bone = data->GetBoneData()[b];
        // A missing bone moves nothing.
        if (boneObject == nullptr || bone.m_pkBoneVertData == nullptr)
        {
            continue;
        }
        const NiTransform t = worldToSkin * boneObject->GetWorldTransform() * bone.m_kSkinToBone;
        const NiMatrix3& rotation = t.m_Rotate;
        const NiMatrix3 scaledRotation = rotation * t.m_fScale;
        for (uint32_t i = 0; i < bone.m_usVerts; ++i)
        {
            const uint32_t v = bone.m_pkBoneVertData[i].m_usVert;
            // Weights naming vertices this mesh does not have are ignored.
            if (v >= vertices)
            {
                continue;
            }
            const float w = bone.m_pkBoneVertData[i].m_fWeight;
            At(dstVerts, v, stride) += (scaledRotation * srcVerts[v] + t.m_Translate) * w;
            if (normals)
            {
                At(dstNormals, v, stride) += (rotation * srcNormals[v]) * w;
            }
            if (nbt)
            {
                At(dstBinormals, v, stride) += (rotation * srcBinormals[v]) * w;
                At(dstTangents, v, stride) += (rotation * srcTangents[v]) * w;
            }
        }
    }

    if (normals)
    {
        NiPoint3::UnitizeVectors(dstNormals, vertices, stride);
    }
    if (nbt)
    {
        NiPoint3::UnitizeVectors(dstBinormals, vertices, stride);
        NiPoint3::UnitizeVectors(dstTangents, vertices, stride);
    }
}

void NiSkinInstance::UpdateModelBound(NiBound& bound)
{
    NiSkinData* data = m_spSkinData;
    if (data == nullptr)
    {
        return;
    }
    const uint32_t bones = std::min(data->GetBoneCount(), m_uiFileBones);
    bool first = true;
    NiBound merged;
    for (uint32_t b = 0; b < bones; ++b)
    {
        const NiAVObject* boneObject = m_ppkBones[b];
        if (boneObject == nullptr)
        {
            continue;
        }
        if (!first && !boneObject->GetSelectiveUpdate())
        {
            continue;
        }
        NiBound world;
        world.Update(data->GetBoneData()[b].m_kBound, boneObject->GetWorldTransform());
        if (first)
        {
            merged = world;
            first = false;
        }
        else
        {
            merged.Merge(world);
        }
    }
    NiTransform rootWorld;
    if (m_pkRootParent != nullptr)
    {
        rootWorld = m_pkRootParent->GetWorldTransform();
    }
    bound.Update(merged, data->GetRootParentToSkin() * rootWorld.Invert());
}

// ---------------------------------------------------------------------------------------------
// Cloning, comparison, viewer lines

NiObject* NiSkinInstance::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiSkinInstance;
    clone->m_spSkinData = m_spSkinData;
    clone->m_spSkinPartition = m_spSkinPartition;
    auto cloned = [&](NiAVObject* source) -> NiAVObject*
    {
        if (source == nullptr)
        {
            return nullptr;
        }
        NiObject* found = cloning.FindClone(source);
        return found != nullptr ? static_cast<NiAVObject*>(found) : source;
    };
    clone->m_pkRootParent = cloned(m_pkRootParent);
    const uint32_t count = GetBoneCount();
    clone->AllocateBones(count);
    for (uint32_t b = 0; b < count && b < m_uiFileBones; ++b)
    {
        clone->m_ppkBones[b] = cloned(m_ppkBones[b]);
    }
    return clone;
}

bool NiSkinInstance::IsEqual(NiObject* object)
{
    if (!NiObject::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiSkinInstance*>(object);
    if ((m_spSkinData == nullptr) != (other->m_spSkinData == nullptr) ||
        (m_spSkinData != nullptr && !m_spSkinData->IsEqual(other->m_spSkinData)))
    {
        return false;
    }
    if (m_spSkinPartition == nullptr)
    {
        return other->m_spSkinPartition == nullptr;
    }
    return other->m_spSkinPartition != nullptr && m_spSkinPartition->IsEqual(other->m_spSkinPartition);
}

void NiSkinInstance::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiObject::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiSkinInstance"));
    if (m_pkRootParent != nullptr)
    {
        NiAddViewerString(
            strings, NiGetViewerString("Root Parent", static_cast<const char*>(m_pkRootParent->GetName())));
    }
    if (m_spSkinData == nullptr)
    {
        return;
    }
    const uint32_t partitions = m_spSkinPartition != nullptr ? m_spSkinPartition->GetPartitionCount() : 0;
    NiAddViewerString(strings, NiGetViewerString("Hardware partitions", partitions));
    const uint32_t count = std::min(GetBoneCount(), m_uiFileBones);
    NiAddViewerString(strings, NiGetViewerString("Bone Count", count));
    std::vector<std::string> named;
    uint32_t unnamed = 0;
    for (uint32_t b = 0; b < count; ++b)
    {
        const char* name =
            m_ppkBones[b] != nullptr ? static_cast<const char*>(m_ppkBones[b]->GetName()) : nullptr;
        if (name != nullptr)
        {
            named.emplace_back(name);
        }
        else
        {
            ++unnamed;
        }
    }
    std::sort(named.begin(), named.end());
    named.insert(named.end(), unnamed, "<noname>");
    for (size_t i = 0; i < named.size(); ++i)
    {
        char label[16];
        std::snprintf(label, sizeof(label), "  %3d", static_cast<int>(i));
        NiAddViewerString(strings, NiGetViewerString(label, named[i].c_str()));
    }
}

// ---------------------------------------------------------------------------------------------
// Streaming

void NiSkinInstance::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
    stream.ReadLinkID(); // skin data
    if (stream.GetFileVersion() > NiSkinData::kLastVersionWithDataPartition)
    {
        stream.ReadLinkID();
    }
    stream.ReadLinkID(); // root parent
    m_uiFileBones = stream.ReadMultipleLinkIDs();
}

void NiSkinInstance::LinkObject(NiStream& stream)
{
    NiObject::LinkObject(stream);
    m_spSkinData = stream.GetLinkedObject<NiSkinData>();
    if (stream.GetFileVersion() > NiSkinData::kLastVersionWithDataPartition)
    {
        m_spSkinPartition = stream.GetLinkedObject<NiSkinPartition>();
    }
    // Bones and the root parent are not owned: one that nothing of the file keeps is let go.
    const auto clear = [](NiObject* linking, NiObject* target, uint32_t slot)
    {
        auto* skin = static_cast<NiSkinInstance*>(linking);
        if (slot == kRootParentSlot && skin->m_pkRootParent == target)
        {
            skin->m_pkRootParent = nullptr;
        }
        else if (slot < skin->m_uiFileBones && skin->m_ppkBones[slot] == target)
        {
            skin->m_ppkBones[slot] = nullptr;
        }
    };
    m_pkRootParent = stream.GetLinkedObject<NiAVObject>();
    stream.KeepUncountedLink(this, m_pkRootParent, clear, kRootParentSlot);
    const uint32_t count = stream.GetNumberOfLinkIDs();
    AllocateBones(count);
    for (uint32_t b = 0; b < count; ++b)
    {
        m_ppkBones[b] = stream.GetLinkedObject<NiAVObject>();
        stream.KeepUncountedLink(this, m_ppkBones[b], clear, b);
    }
    // Every skinning loop runs over the data's bones, so the two counts must agree.
    if (GetBoneCount() != count)
    {
        stream.MarkCorrupt();
    }
}

void NiSkinInstance::PostLinkObject(NiStream& stream)
{
    NiObject::PostLinkObject(stream);
    if (m_spSkinData == nullptr)
    {
        return;
    }
    if (stream.GetFileVersion() <= NiSkinData::kLastVersionWithDataPartition)
    {
        m_spSkinPartition = m_spSkinData->GetSkinPartition();
        m_spSkinData->SetSkinPartition(nullptr);
    }
    // A partition naming bones the data does not have cannot be drawn; software skinning remains.
    if (m_spSkinPartition != nullptr && !m_spSkinPartition->IsConsistent(GetBoneCount(), 0x10000u))
    {
        m_spSkinPartition = nullptr;
    }
}

bool NiSkinInstance::RegisterStreamables(NiStream& stream)
{
    if (!NiObject::RegisterStreamables(stream))
    {
        return false;
    }
    if (m_spSkinData != nullptr)
    {
        m_spSkinData->RegisterStreamables(stream);
    }
    if (m_spSkinPartition != nullptr)
    {
        m_spSkinPartition->RegisterStreamables(stream);
    }
    if (m_pkRootParent != nullptr)
    {
        m_pkRootParent->RegisterStreamables(stream);
    }
    for (uint32_t b = 0; b < std::min(GetBoneCount(), m_uiFileBones); ++b)
    {
        if (m_ppkBones[b] != nullptr)
        {
            m_ppkBones[b]->RegisterStreamables(stream);
        }
    }
    return true;
}

void NiSkinInstance::SaveBinary(NiStream& stream)
{
    NiObject::SaveBinary(stream);
    stream.SaveLinkID(m_spSkinData);
    stream.SaveLinkID(m_spSkinPartition);
    stream.SaveLinkID(m_pkRootParent);
    const uint32_t count = GetBoneCount();
    stream.Write(count);
    for (uint32_t b = 0; b < count; ++b)
    {
        stream.SaveLinkID(b < m_uiFileBones ? m_ppkBones[b] : nullptr);
    }
}
