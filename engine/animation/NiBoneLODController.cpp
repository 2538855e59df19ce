// Bone LOD controller: applying a level, the list edits, the file block with its link counts
// bounded by the bytes present, cloning and comparison, and the builder from marker strings. A level whose
// lists are missing (never stored, or emptied by an edit) counts as an empty list.
#include "engine/animation/NiBoneLODController.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiGeometry.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiSkinData.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiSystem.h"
#include "engine/core/NiTriBasedGeom.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/scene/NiStringExtraData.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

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

namespace
{
// A count of lists, each a count of entries of the given number of links (read and dropped; the
// link step resolves them), keeping each list's entry count. A count beyond the bytes left
// marks the stream corrupt and answers false.
bool ReadLinkLists(NiStream& stream, uint32_t linksPerEntry, std::vector<uint32_t>& counts)
{
    uint32_t listCount = 0;
    stream.Read(listCount);
    if (stream.IsCorrupt() || listCount > stream.GetRemainingInput() / 4)
    {
        stream.MarkCorrupt();
        return false;
    }
    for (uint32_t i = 0; i < listCount; ++i)
    {
        uint32_t count = 0;
        stream.Read(count);
        if (stream.IsCorrupt() || count > stream.GetRemainingInput() / (4 * linksPerEntry))
        {
            stream.MarkCorrupt();
            return false;
        }
        for (uint32_t e = 0; e < count * linksPerEntry; ++e)
        {
            stream.ReadLinkID();
        }
        counts.push_back(count);
    }
    return true;
}
} // namespace

void NiBoneLODController::LoadBinary(NiStream& stream)
{
    NiTimeController::LoadBinary(stream);
    ClearLODData();
    m_kLoadedBoneCounts.clear();
    m_kLoadedSkinCounts.clear();
    m_uiLoadedGeometryCount = 0;
    stream.Read(m_iLOD);
    stream.Read(m_uiNumLODs);
    // Bone lists hold one link an entry, skin lists two (the skin and its instance).
    if (!ReadLinkLists(stream, 1, m_kLoadedBoneCounts) || !ReadLinkLists(stream, 2, m_kLoadedSkinCounts))
    {
        return;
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

void NiBoneLODController::ClearLoadedLink(NiObject* linking, NiObject* target, uint32_t slot)
{
    auto* controller = static_cast<NiBoneLODController*>(linking);
    const auto clear = [&](auto& pointer)
    {
        if (pointer == target)
        {
            pointer = nullptr;
        }
    };
    for (const std::unique_ptr<BoneList>& list : controller->m_kLODBones)
    {
        if (slot < list->size())
        {
            return clear((*list)[slot]);
        }
        slot -= static_cast<uint32_t>(list->size());
    }
    for (const std::unique_ptr<SkinList>& list : controller->m_kLODSkins)
    {
        if (slot < list->size())
        {
            return clear((*list)[slot].m_pkGeometry);
        }
        slot -= static_cast<uint32_t>(list->size());
    }
    if (slot < controller->m_kSkinGeometries.size())
    {
        clear(controller->m_kSkinGeometries[slot]);
    }
}

void NiBoneLODController::LinkObject(NiStream& stream)
{
    NiTimeController::LinkObject(stream);
    // Bones and geometries are not counted: one that nothing of the file keeps is let go. The
    // links are numbered in the order read: bones by level, then skin pairs, then geometries.
    uint32_t slot = 0;
    for (uint32_t count : m_kLoadedBoneCounts)
    {
        auto list = std::make_unique<BoneList>();
        for (uint32_t b = 0; b < count; ++b)
        {
            list->push_back(stream.GetLinkedObject<NiNode>());
            stream.KeepUncountedLink(this, list->back(), &ClearLoadedLink, slot++);
        }
        m_kLODBones.push_back(std::move(list));
    }
    for (uint32_t count : m_kLoadedSkinCounts)
    {
        auto list = std::make_unique<SkinList>();
        for (uint32_t p = 0; p < count; ++p)
        {
            SkinPair pair;
            pair.m_pkGeometry = stream.GetLinkedObject<NiGeometry>();
            pair.m_spSkinInstance = stream.GetLinkedObject<NiSkinInstance>();
            list->push_back(pair);
            stream.KeepUncountedLink(this, pair.m_pkGeometry, &ClearLoadedLink, slot++);
        }
        m_kLODSkins.push_back(std::move(list));
    }
    for (uint32_t g = 0; g < m_uiLoadedGeometryCount; ++g)
    {
        m_kSkinGeometries.push_back(stream.GetLinkedObject<NiGeometry>());
        stream.KeepUncountedLink(this, m_kSkinGeometries.back(), &ClearLoadedLink, slot++);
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

// ---------------------------------------------------------------------------------------------
// Building from marker strings

namespace
{
constexpr char kBuildCaption[] = "Bone LOD Creation Error";
constexpr char kRootMarker[] = "NiBoneLOD#BoneRoot#";
constexpr char kBoneMarker[] = "NiBoneLOD#Bone#";
constexpr char kSkinMarker[] = "NiBoneLOD#Skin#";
// Levels past this are not taken from markers: no art has them, and each costs two lists.
constexpr long kMaxMarkedLevel = 1023;

// Skinned geometry and the levels it is shown at, in the order the search found them.
using SkinMap = std::vector<std::pair<NiGeometry*, std::set<int32_t>>>;
using LevelMap = std::map<NiAVObject*, int32_t>;

void ReportBoneLodFault(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    NiReportContentError(text, kBuildCaption);
}

const char* BoneLodNameOf(NiAVObject* object)
{
    return object != nullptr && object->GetName().Exists() ? static_cast<const char*>(object->GetName()) : "";
}

// The first string extra data of the object whose text contains the marker, and its index.
NiStringExtraData* FindBoneLodMarker(NiObjectNET* object, const char* marker, uint32_t& index)
{
    for (uint32_t i = 0; i < object->GetExtraDataSize(); ++i)
    {
        auto* text = NiDynamicCast(NiStringExtraData, object->GetExtraDataAt(i));
        if (text != nullptr && text->GetValue().Exists() && std::strstr(text->GetValue(), marker) != nullptr)
        {
            index = i;
            return text;
        }
    }
    return nullptr;
}

std::vector<std::string> SplitBoneLodMarker(const char* text)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (const char* c = text; *c != '\0'; ++c)
    {
        if (*c == '#')
        {
            if (!piece.empty())
            {
                pieces.push_back(piece);
            }
            piece.clear();
        }
        else
        {
            piece += *c;
        }
    }
    if (!piece.empty())
    {
        pieces.push_back(piece);
    }
    return pieces;
}

bool ParseBoneLodLevel(const std::string& text, int32_t& level)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || value < 0 || value > kMaxMarkedLevel)
    {
        return false;
    }
    level = static_cast<int32_t>(value);
    return true;
}

bool IsAtOrBelow(NiAVObject* object, NiNode* root)
{
    for (NiAVObject* at = object; at != nullptr; at = at->GetParent())
    {
        if (at == root)
        {
            return true;
        }
    }
    return false;
}

void FindBoneRoots(NiNode* node, std::vector<NiNode*>& roots)
{
    uint32_t index = 0;
    if (NiStringExtraData* marker = FindBoneLodMarker(node, kRootMarker, index))
    {
        if (std::strcmp(marker->GetValue(), kRootMarker) == 0)
        {
            node->RemoveExtraDataAt(index);
        }
        roots.push_back(node);
        return;
    }
    for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
    {
        if (auto* child = NiDynamicCast(NiNode, node->GetAt(i)))
        {
            FindBoneRoots(child, roots);
        }
    }
}

void CollectTriGeometry(NiAVObject* object, std::vector<NiGeometry*>& out)
{
    if (NiIsKindOf(&NiTriBasedGeom::ms_RTTI, object))
    {
        out.push_back(static_cast<NiGeometry*>(object));
        return;
    }
    if (auto* node = NiDynamicCast(NiNode, object))
    {
        for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
        {
            if (node->GetAt(i) != nullptr)
            {
                CollectTriGeometry(node->GetAt(i), out);
            }
        }
    }
}

void FindSkinMarkers(NiAVObject* object, NiNode* root, SkinMap& skins)
{
    uint32_t index = 0;
    if (NiStringExtraData* marker = FindBoneLodMarker(object, kSkinMarker, index))
    {
        const std::vector<std::string> pieces = SplitBoneLodMarker(marker->GetValue());
        int32_t first = 0;
        int32_t last = 0;
        if (pieces.size() >= 4 && pieces[0] == "NiBoneLOD" && pieces[1] == "Skin" &&
            ParseBoneLodLevel(pieces[2], first) && ParseBoneLodLevel(pieces[3], last))
        {
            const size_t exact =
                pieces[0].size() + pieces[1].size() + pieces[2].size() + pieces[3].size() + 4;
            if (pieces.size() == 4 && std::strlen(marker->GetValue()) == exact)
            {
                object->RemoveExtraDataAt(index);
            }
            std::vector<NiGeometry*> marked;
            CollectTriGeometry(object, marked);
            for (NiGeometry* geometry : marked)
            {
                NiSkinInstance* skin = geometry->GetSkinInstance();
                if (skin == nullptr || skin->GetBoneCount() == 0 || skin->GetBones()[0] == nullptr ||
                    !IsAtOrBelow(skin->GetBones()[0], root))
                {
                    continue;
                }
                auto entry = std::find_if(skins.begin(), skins.end(),
                                          [geometry](const auto& pair) { return pair.first == geometry; });
                if (entry == skins.end())
                {
                    skins.emplace_back(geometry, std::set<int32_t>());
                    entry = skins.end() - 1;
                }
                for (int32_t level = first; level <= last; ++level)
                {
                    entry->second.insert(level);
                }
            }
        }
    }
    if (auto* node = NiDynamicCast(NiNode, object))
    {
        for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
        {
            if (node->GetAt(i) != nullptr)
            {
                FindSkinMarkers(node->GetAt(i), root, skins);
            }
        }
    }
}

void FindBoneMarkers(NiNode* node, std::vector<std::pair<NiNode*, int32_t>>& marked)
{
    uint32_t index = 0;
    if (NiStringExtraData* marker = FindBoneLodMarker(node, kBoneMarker, index))
    {
        const std::vector<std::string> pieces = SplitBoneLodMarker(marker->GetValue());
        int32_t level = 0;
        if (pieces.size() >= 3 && pieces[0] == "NiBoneLOD" && pieces[1] == "Bone" &&
            ParseBoneLodLevel(pieces[2], level))
        {
            marked.emplace_back(node, level);
        }
    }
    for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
    {
        if (auto* child = NiDynamicCast(NiNode, node->GetAt(i)))
        {
            FindBoneMarkers(child, marked);
        }
    }
}

// Every node of the skeleton gets the coarsest level any bone below it needs.
int32_t PropagateBoneLODs(NiNode* node, LevelMap& levels)
{
    int32_t deepest = 0;
    for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
    {
        if (auto* child = NiDynamicCast(NiNode, node->GetAt(i)))
        {
            deepest = std::max(deepest, PropagateBoneLODs(child, levels));
        }
    }
    auto own = levels.find(node);
    if (own != levels.end())
    {
        return std::max(own->second, deepest);
    }
    levels[node] = deepest;
    return deepest;
}

struct KeptBone
{
    NiAVObject* m_pkBone = nullptr;
    NiTransform m_kSkinToBone;
    NiBound m_kBound;
    std::vector<NiSkinData::BoneVertData> m_kWeights;
};

// The bone data an object has in any mapped skin, or null.
const NiSkinData::BoneData* FindBoneInSkins(NiAVObject* bone, const SkinMap& skins)
{
    for (const auto& [geometry, levels] : skins)
    {
        NiSkinInstance* skin = geometry->GetSkinInstance();
        NiSkinData* data = skin != nullptr ? skin->GetSkinData() : nullptr;
        for (uint32_t b = 0; data != nullptr && b < skin->GetBoneCount() && b < data->GetBoneCount(); ++b)
        {
            if (skin->GetBones()[b] == bone)
            {
                return &data->GetBoneData()[b];
            }
        }
    }
    return nullptr;
}

NiSkinInstancePtr MakeLODSkinInstance(NiGeometry* geometry, int32_t lod, const LevelMap& levels,
                                      const SkinMap& skins)
{
    NiSkinInstance* old = geometry->GetSkinInstance();
    NiSkinData* oldData = old->GetSkinData();
    if (oldData == nullptr)
    {
        return nullptr;
    }
    NiGeometryData* model = geometry->GetModelData();
    const uint32_t vertexCount = model != nullptr ? model->GetVertexCount() : 0;
    auto weightsOf = [vertexCount](const NiSkinData::BoneData& data)
    {
        std::vector<NiSkinData::BoneVertData> weights;
        for (uint32_t i = 0; data.m_pkBoneVertData != nullptr && i < data.m_usVerts; ++i)
        {
            // Weights naming vertices the geometry does not have are dropped.
            if (data.m_pkBoneVertData[i].m_usVert < vertexCount)
            {
                weights.push_back(data.m_pkBoneVertData[i]);
            }
        }
        return weights;
    };

    std::vector<KeptBone> kept;
    std::vector<uint32_t> removed;
    const uint32_t boneCount = std::min(old->GetBoneCount(), oldData->GetBoneCount());
    for (uint32_t b = 0; b < boneCount; ++b)
    {
        NiAVObject* bone = old->GetBones()[b];
        auto level = levels.find(bone);
        if (level == levels.end())
        {
            continue;
        }
        if (level->second >= lod)
        {
            const NiSkinData::BoneData& data = oldData->GetBoneData()[b];
            kept.push_back(KeptBone{bone, data.m_kSkinToBone, data.m_kBound, weightsOf(data)});
        }
        else
        {
            removed.push_back(b);
        }
    }
    for (uint32_t b : removed)
    {
        NiAVObject* bone = old->GetBones()[b];
        const std::vector<NiSkinData::BoneVertData> weights = weightsOf(oldData->GetBoneData()[b]);
        for (NiAVObject* ancestor = bone->GetParent();; ancestor = ancestor->GetParent())
        {
            auto level = ancestor != nullptr ? levels.find(ancestor) : levels.end();
            if (level == levels.end())
            {
                ReportBoneLodFault(
                    "\"%s\" is not active at Bone LOD %d. It must have a bone above it that\n"
                    "is active at Bone LOD %d and that controls at least one vertex in a skin that is\n"
                    "active at Bone LOD %d.\n\nFix this problem in the art package and export again. "
                    "No Bone LODs will be\ncreated at this time.",
                    BoneLodNameOf(bone), lod, lod, lod);
                return nullptr;
            }
            if (level->second < lod)
            {
                continue;
            }
            auto target = std::find_if(kept.begin(), kept.end(),
                                       [ancestor](const KeptBone& k) { return k.m_pkBone == ancestor; });
            if (target == kept.end())
            {
                const NiSkinData::BoneData* data = FindBoneInSkins(ancestor, skins);
                if (data == nullptr)
                {
                    continue;
                }
                kept.push_back(KeptBone{ancestor, data->m_kSkinToBone, data->m_kBound, {}});
                target = kept.end() - 1;
            }
            target->m_kWeights.insert(target->m_kWeights.end(), weights.begin(), weights.end());
            break;
        }
    }

    auto* boneData = new NiSkinData::BoneData[kept.size()];
    std::vector<NiAVObject*> bones;
    for (size_t k = 0; k < kept.size(); ++k)
    {
        boneData[k].m_kSkinToBone = kept[k].m_kSkinToBone;
        boneData[k].m_kBound = kept[k].m_kBound;
        const size_t count = std::min<size_t>(kept[k].m_kWeights.size(), 0xFFFF);
        boneData[k].m_usVerts = static_cast<uint16_t>(count);
        boneData[k].m_pkBoneVertData = new NiSkinData::BoneVertData[count + 1];
        std::copy(kept[k].m_kWeights.begin(), kept[k].m_kWeights.begin() + static_cast<long>(count),
                  boneData[k].m_pkBoneVertData);
        boneData[k].SortAndMergeBoneData();
        bones.push_back(kept[k].m_pkBone);
    }
    NiSkinDataPtr data =
        new NiSkinData(static_cast<uint32_t>(kept.size()), boneData, oldData->GetRootParentToSkin(),
                       model != nullptr ? model->GetVertices() : nullptr);
    return new NiSkinInstance(data, old->GetRootParent(), bones.empty() ? nullptr : bones.data());
}

bool InitializeFromRoot(NiBoneLODController* controller, NiNode* root, const SkinMap& skins)
{
    controller->ClearLODData();
    std::vector<std::pair<NiNode*, int32_t>> marked;
    FindBoneMarkers(root, marked);
    int32_t deepest = 0;
    LevelMap levels;
    for (const auto& [bone, level] : marked)
    {
        deepest = std::max(deepest, level);
        levels[bone] = level;
    }
    const uint32_t lodCount = static_cast<uint32_t>(deepest) + 1;
    controller->SetNumberOfBoneLODs(lodCount);
    for (const auto& [bone, level] : marked)
    {
        controller->AddBone(static_cast<uint32_t>(level), bone);
    }
    PropagateBoneLODs(root, levels);
    for (const auto& [geometry, shown] : skins)
    {
        for (int32_t level : shown)
        {
            if (static_cast<uint32_t>(level) >= lodCount)
            {
                continue;
            }
            NiSkinInstancePtr skin = MakeLODSkinInstance(geometry, level, levels, skins);
            if (skin == nullptr)
            {
                return false;
            }
            controller->AddSkin(static_cast<uint32_t>(level), geometry, skin);
        }
    }
    for (const auto& entry : skins)
    {
        controller->AddSkinGeometry(entry.first);
    }
    controller->ApplyBoneLOD(-1);
    return true;
}
} // namespace

bool NiBoneLODController::BuildFromScene(NiNode* scene)
{
    if (scene == nullptr)
    {
        return false;
    }
    std::vector<NiNode*> roots;
    FindBoneRoots(scene, roots);
    if (roots.empty())
    {
        return false;
    }
    for (NiNode* root : roots)
    {
        SkinMap skins;
        FindSkinMarkers(root, root, skins);
        if (skins.empty())
        {
            ReportBoneLodFault(
                "No skin geometry has been defined for use with Bone LOD.\n\nFix this problem in the art "
                "package and export again. No Bone\nLODs will be created at this time.");
            return false;
        }
        for (const auto& [geometry, levels] : skins)
        {
            NiSkinInstance* skin = geometry->GetSkinInstance();
            NiSkinData* data = skin->GetSkinData();
            for (uint32_t b = 0; b < skin->GetBoneCount(); ++b)
            {
                NiAVObject* bone = skin->GetBones()[b];
                if (bone == nullptr || IsAtOrBelow(bone, root))
                {
                    continue;
                }
                bool weighted = false;
                if (data != nullptr && b < data->GetBoneCount())
                {
                    const NiSkinData::BoneData& boneData = data->GetBoneData()[b];
                    for (uint32_t i = 0; boneData.m_pkBoneVertData != nullptr && i < boneData.m_usVerts; ++i)
                    {
                        weighted = weighted || boneData.m_pkBoneVertData[i].m_fWeight > 1e-7f;
                    }
                }
                if (weighted)
                {
                    ReportBoneLodFault(
                        "Bone \"%s\" affecting skin \"%s\" is outside of the root bone hierarchy.\n\nFix "
                        "this "
                        "problem in the art package and export again. No Bone LODs will be \ncreated at this "
                        "time.",
                        BoneLodNameOf(bone), BoneLodNameOf(geometry));
                    return false;
                }
            }
        }
        NiBoneLODControllerPtr controller = new NiBoneLODController;
        controller->SetTarget(root);
        if (!InitializeFromRoot(controller, root, skins))
        {
            controller->SetTarget(nullptr);
            return false;
        }
        controller->ApplyBoneLOD(0);
    }
    return true;
}
