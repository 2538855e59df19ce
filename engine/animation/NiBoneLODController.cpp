// Bone LOD controller: applying a level, the list edits, the file block with its link counts
// bounded by the bytes present, cloning and comparison. A level whose lists are missing (never
// stored, or emptied by an edit) counts as an empty list.
#include "engine/animation/NiBoneLODController.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiGeometry.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

#include <algorithm>

NiImplementRTTI(NiBoneLODController, NiTimeController);

NiBoneLODController::~NiBoneLODController()
{
    ClearLODData();
}

void NiBoneLODController::ClearLODData()
{
    m_kLODBones.clear();
    m_kLODSkins.clear();
    m_kSkinGeometries.clear();
}

bool NiBoneLODController::IsTargetValid(NiObjectNET* target) const
{
    return target != nullptr && NiIsKindOf(&NiNode::ms_RTTI, target);
}

bool NiBoneLODController::ApplyBoneLOD(int32_t lod)
{
    if (m_uiNumLODs == 0 || lod == m_iLOD || lod < -1 ||
        (lod >= 0 && static_cast<uint32_t>(lod) >= m_uiNumLODs))
    {
        return false;
    }
    for (size_t i = 0; i < m_kLODBones.size(); ++i)
    {
        if (m_kLODBones[i] == nullptr)
        {
            continue;
        }
        const bool active = lod != -1 && i >= static_cast<size_t>(lod);
        for (NiNode* bone : *m_kLODBones[i])
        {
            if (bone != nullptr)
            {
                bone->SetSelectiveUpdate(active);
            }
        }
    }
    for (NiGeometry* geometry : m_kSkinGeometries)
    {
        if (geometry != nullptr)
        {
            geometry->SetAppCulled(true);
            geometry->SetSelectiveUpdate(false);
        }
    }
    if (lod != -1 && static_cast<size_t>(lod) < m_kLODSkins.size() && m_kLODSkins[lod] != nullptr)
    {
        for (SkinPair& pair : *m_kLODSkins[lod])
        {
            if (pair.m_pkGeometry == nullptr)
            {
                continue;
            }
            pair.m_pkGeometry->SetAppCulled(false);
            pair.m_pkGeometry->SetSelectiveUpdate(true);
            if (pair.m_pkGeometry->GetSkinInstance() != pair.m_spSkinInstance)
            {
                pair.m_pkGeometry->SetSkinInstance(pair.m_spSkinInstance);
            }
        }
    }
    m_iLOD = lod;
    return true;
}

void NiBoneLODController::SetNumberOfBoneLODs(uint32_t count)
{
    m_uiNumLODs = count;
    m_kLODBones.resize(count);
    m_kLODSkins.resize(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (m_kLODBones[i] == nullptr)
        {
            m_kLODBones[i] = std::make_unique<BoneList>();
        }
        if (m_kLODSkins[i] == nullptr)
        {
            m_kLODSkins[i] = std::make_unique<SkinList>();
        }
    }
}

void NiBoneLODController::AddBone(uint32_t lod, NiNode* bone)
{
    if (lod >= m_kLODBones.size())
    {
        m_kLODBones.resize(lod + 1);
    }
    if (m_kLODBones[lod] == nullptr)
    {
        m_kLODBones[lod] = std::make_unique<BoneList>();
    }
    m_kLODBones[lod]->push_back(bone);
}

void NiBoneLODController::AddSkin(uint32_t lod, NiGeometry* geometry, NiSkinInstance* skin)
{
    if (lod >= m_kLODSkins.size())
    {
        m_kLODSkins.resize(lod + 1);
    }
    if (m_kLODSkins[lod] == nullptr)
    {
        m_kLODSkins[lod] = std::make_unique<SkinList>();
    }
    m_kLODSkins[lod]->push_back(SkinPair{geometry, skin});
}

void NiBoneLODController::AddSkinGeometry(NiGeometry* geometry)
{
    m_kSkinGeometries.push_back(geometry);
}

const NiBoneLODController::BoneList* NiBoneLODController::GetBoneList(uint32_t lod) const
{
    return lod < m_kLODBones.size() ? m_kLODBones[lod].get() : nullptr;
}

const NiBoneLODController::SkinList* NiBoneLODController::GetSkinList(uint32_t lod) const
{
    return lod < m_kLODSkins.size() ? m_kLODSkins[lod].get() : nullptr;
}

void NiBoneLODController::RemoveSkinGeometry(NiGeometry* geometry)
{
    for (size_t i = 0; i < m_kLODSkins.size(); ++i)
    {
        SkinList* list = m_kLODSkins[i].get();
        if (list == nullptr)
        {
            continue;
        }
        for (size_t p = 0; p < list->size();)
        {
            if ((*list)[p].m_pkGeometry == geometry)
            {
                (*list)[p] = std::move(list->back());
                list->pop_back();
            }
            else
            {
                ++p;
            }
        }
        if (list->empty())
        {
            m_kLODSkins[i].reset();
        }
    }
    while (!m_kLODSkins.empty() && m_kLODSkins.back() == nullptr)
    {
        m_kLODSkins.pop_back();
    }
    for (size_t g = 0; g < m_kSkinGeometries.size(); ++g)
    {
        if (m_kSkinGeometries[g] == geometry)
        {
            m_kSkinGeometries[g] = m_kSkinGeometries.back();
            m_kSkinGeometries.pop_back();
            break;
        }
    }
}

void NiBoneLODController::ReplaceSkinGeometry(NiGeometry* oldGeometry, NiGeometry* newGeometry)
{
    for (auto& list : m_kLODSkins)
    {
        if (list == nullptr)
        {
            continue;
        }
        for (SkinPair& pair : *list)
        {
            if (pair.m_pkGeometry == oldGeometry)
            {
                pair.m_pkGeometry = newGeometry;
            }
        }
    }
}

void NiBoneLODController::CollectSkinsAndInstances(std::vector<NiGeometry*>& geometries,
                                                   std::vector<NiSkinInstance*>& instances) const
{
    for (const auto& list : m_kLODSkins)
    {
        if (list == nullptr)
        {
            continue;
        }
        for (const SkinPair& pair : *list)
        {
            geometries.push_back(pair.m_pkGeometry);
            instances.push_back(pair.m_spSkinInstance);
        }
    }
}

void NiBoneLODController::ReapplyStoredLOD()
{
    const int32_t stored = m_iLOD;
    m_iLOD = -1;
    ApplyBoneLOD(stored);
}

// ---------------------------------------------------------------------------------------------
// Streaming

void NiBoneLODController::LoadBinary(NiStream& stream)
{
    NiTimeController::LoadBinary(stream);
    ClearLODData();
    m_kLoadedBoneCounts.clear();
    m_kLoadedSkinCounts.clear();
    m_uiLoadedGeometryCount = 0;
    uint32_t listCount = 0;
    stream.Read(m_iLOD);
    stream.Read(m_uiNumLODs);
    stream.Read(listCount);
    if (stream.IsCorrupt() || listCount > stream.GetRemainingInput() / 4)
    {
        stream.MarkCorrupt();
        return;
    }
    for (uint32_t i = 0; i < listCount; ++i)
    {
        uint32_t count = 0;
        stream.Read(count);
        if (stream.IsCorrupt() || count > stream.GetRemainingInput() / 4)
        {
            stream.MarkCorrupt();
            return;
        }
        for (uint32_t b = 0; b < count; ++b)
        {
            stream.ReadLinkID();
        }
        m_kLoadedBoneCounts.push_back(count);
    }
    stream.Read(listCount);
    if (stream.IsCorrupt() || listCount > stream.GetRemainingInput() / 4)
    {
        stream.MarkCorrupt();
        return;
    }
    for (uint32_t i = 0; i < listCount; ++i)
    {
        uint32_t count = 0;
        stream.Read(count);
        if (stream.IsCorrupt() || count > stream.GetRemainingInput() / 8)
        {
            stream.MarkCorrupt();
            return;
        }
        for (uint32_t p = 0; p < count; ++p)
        {
            stream.ReadLinkID();
            stream.ReadLinkID();
        }
        m_kLoadedSkinCounts.push_back(count);
    }
    stream.Read(m_uiLoadedGeometryCount);
    if (stream.IsCorrupt() || m_uiLoadedGeometryCount > stream.GetRemainingInput() / 4)
    {
        stream.MarkCorrupt();
        m_uiLoadedGeometryCount = 0;
        return;
    }
    for (uint32_t g = 0; g < m_uiLoadedGeometryCount; ++g)
    {
        stream.ReadLinkID();
    }
}

void NiBoneLODController::LinkObject(NiStream& stream)
{
    NiTimeController::LinkObject(stream);
    for (uint32_t count : m_kLoadedBoneCounts)
    {
        auto list = std::make_unique<BoneList>();
        for (uint32_t b = 0; b < count; ++b)
        {
            list->push_back(NiDynamicCast(NiNode, stream.GetObjectFromLinkID()));
        }
        m_kLODBones.push_back(std::move(list));
    }
    for (uint32_t count : m_kLoadedSkinCounts)
    {
        auto list = std::make_unique<SkinList>();
        for (uint32_t p = 0; p < count; ++p)
        {
            SkinPair pair;
            pair.m_pkGeometry = NiDynamicCast(NiGeometry, stream.GetObjectFromLinkID());
            pair.m_spSkinInstance = NiDynamicCast(NiSkinInstance, stream.GetObjectFromLinkID());
            list->push_back(pair);
        }
        m_kLODSkins.push_back(std::move(list));
    }
    for (uint32_t g = 0; g < m_uiLoadedGeometryCount; ++g)
    {
        m_kSkinGeometries.push_back(NiDynamicCast(NiGeometry, stream.GetObjectFromLinkID()));
    }
    m_kLoadedBoneCounts.clear();
    m_kLoadedSkinCounts.clear();
    m_uiLoadedGeometryCount = 0;
}

void NiBoneLODController::PostLinkObject(NiStream& stream)
{
    NiTimeController::PostLinkObject(stream);
    ReapplyStoredLOD();
}

bool NiBoneLODController::RegisterStreamables(NiStream& stream)
{
    if (!NiTimeController::RegisterStreamables(stream))
    {
        return false;
    }
    for (const auto& list : m_kLODSkins)
    {
        if (list == nullptr)
        {
            continue;
        }
        for (const SkinPair& pair : *list)
        {
            if (pair.m_spSkinInstance != nullptr)
            {
                pair.m_spSkinInstance->RegisterStreamables(stream);
            }
        }
    }
    return true;
}

void NiBoneLODController::SaveBinary(NiStream& stream)
{
    NiTimeController::SaveBinary(stream);
    stream.Write(m_iLOD);
    stream.Write(m_uiNumLODs);
    stream.Write(static_cast<uint32_t>(m_kLODBones.size()));
    for (const auto& list : m_kLODBones)
    {
        stream.Write(static_cast<uint32_t>(list != nullptr ? list->size() : 0));
        if (list != nullptr)
        {
            for (NiNode* bone : *list)
            {
                stream.SaveLinkID(bone);
            }
        }
    }
    stream.Write(static_cast<uint32_t>(m_kLODSkins.size()));
    for (const auto& list : m_kLODSkins)
    {
        stream.Write(static_cast<uint32_t>(list != nullptr ? list->size() : 0));
        if (list != nullptr)
        {
            for (const SkinPair& pair : *list)
            {
                stream.SaveLinkID(pair.m_pkGeometry);
                stream.SaveLinkID(pair.m_spSkinInstance);
            }
        }
    }
    stream.Write(static_cast<uint32_t>(m_kSkinGeometries.size()));
    for (NiGeometry* geometry : m_kSkinGeometries)
    {
        stream.SaveLinkID(geometry);
    }
}

// ---------------------------------------------------------------------------------------------
// Cloning and comparison

NiObject* NiBoneLODController::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiBoneLODController;
    CopyMembers(clone, cloning);
    clone->m_iLOD = m_iLOD;
    clone->m_uiNumLODs = m_uiNumLODs;
    return clone;
}

void NiBoneLODController::ProcessClone(NiCloningProcess& cloning)
{
    if (cloning.IsProcessed(this))
    {
        return;
    }
    NiTimeController::ProcessClone(cloning);
    auto* clone = NiDynamicCast(NiBoneLODController, cloning.FindClone(this));
    if (clone == nullptr || clone == this)
    {
        return;
    }
    auto cloneOf = [&cloning](NiObject* object) -> NiObject*
    {
        NiObject* found = object != nullptr ? cloning.FindClone(object) : nullptr;
        return found != nullptr ? found : object;
    };
    clone->ClearLODData();
    for (const auto& list : m_kLODBones)
    {
        if (list == nullptr)
        {
            clone->m_kLODBones.emplace_back();
            continue;
        }
        auto copy = std::make_unique<BoneList>();
        for (NiNode* bone : *list)
        {
            copy->push_back(static_cast<NiNode*>(cloneOf(bone)));
        }
        clone->m_kLODBones.push_back(std::move(copy));
    }
    for (const auto& list : m_kLODSkins)
    {
        if (list == nullptr)
        {
            clone->m_kLODSkins.emplace_back();
            continue;
        }
        auto copy = std::make_unique<SkinList>();
        for (const SkinPair& pair : *list)
        {
            SkinPair cloned;
            cloned.m_pkGeometry = static_cast<NiGeometry*>(cloneOf(pair.m_pkGeometry));
            if (pair.m_spSkinInstance != nullptr)
            {
                cloned.m_spSkinInstance =
                    NiDynamicCast(NiSkinInstance, cloning.CloneObject(pair.m_spSkinInstance));
                pair.m_spSkinInstance->ProcessClone(cloning);
            }
            copy->push_back(cloned);
        }
        clone->m_kLODSkins.push_back(std::move(copy));
    }
    for (NiGeometry* geometry : m_kSkinGeometries)
    {
        clone->m_kSkinGeometries.push_back(static_cast<NiGeometry*>(cloneOf(geometry)));
    }
    clone->ReapplyStoredLOD();
}

bool NiBoneLODController::IsEqual(NiObject* object)
{
    if (!NiTimeController::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiBoneLODController*>(object);
    if (m_iLOD != other->m_iLOD || m_uiNumLODs != other->m_uiNumLODs ||
        m_kLODBones.size() != other->m_kLODBones.size() || m_kLODSkins.size() != other->m_kLODSkins.size() ||
        m_kSkinGeometries.size() != other->m_kSkinGeometries.size())
    {
        return false;
    }
    auto sameObject = [](NiObject* a, NiObject* b)
    { return (a == nullptr) == (b == nullptr) && (a == nullptr || a->IsEqual(b)); };
    for (size_t i = 0; i < m_kLODBones.size(); ++i)
    {
        const BoneList* a = m_kLODBones[i].get();
        const BoneList* b = other->m_kLODBones[i].get();
        if ((a == nullptr) != (b == nullptr) || (a != nullptr && a->size() != b->size()))
        {
            return false;
        }
        for (size_t k = 0; a != nullptr && k < a->size(); ++k)
        {
            if (!sameObject((*a)[k], (*b)[k]))
            {
                return false;
            }
        }
    }
    for (size_t i = 0; i < m_kLODSkins.size(); ++i)
    {
        const SkinList* a = m_kLODSkins[i].get();
        const SkinList* b = other->m_kLODSkins[i].get();
        if ((a == nullptr) != (b == nullptr) || (a != nullptr && a->size() != b->size()))
        {
            return false;
        }
        for (size_t k = 0; a != nullptr && k < a->size(); ++k)
        {
            if (!sameObject((*a)[k].m_pkGeometry, (*b)[k].m_pkGeometry) ||
                !sameObject((*a)[k].m_spSkinInstance, (*b)[k].m_spSkinInstance))
            {
                return false;
            }
        }
    }
    for (size_t g = 0; g < m_kSkinGeometries.size(); ++g)
    {
        if (!sameObject(m_kSkinGeometries[g], other->m_kSkinGeometries[g]))
        {
            return false;
        }
    }
    return true;
}

void NiBoneLODController::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiTimeController::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiBoneLODController"));
    NiAddViewerString(strings, NiGetViewerString("m_iLOD", m_iLOD));
    NiAddViewerString(strings, NiGetViewerString("m_uiNumLODs", m_uiNumLODs));
}
