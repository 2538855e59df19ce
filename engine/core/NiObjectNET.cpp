// Named objects: extra data sorted by name handle with default names, the controller list, and
// their cloning, comparison and viewer lines.
#include "engine/core/NiObjectNET.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiExtraData.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"

#include "engine/core/NiTimeController.h"
#include "engine/core/NiViewerStrings.h"
#include <algorithm>
#include <cstring>
#include <vector>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

NiImplementRTTI(NiObjectNET, NiObject);

namespace
{
// Entries are ordered by the address of their name handle; the whole address is compared, so
// the order is a strict one on 64-bit machines too.
bool HandleLess(const NiFixedString& a, const NiFixedString& b)
{
    return std::less<const char*>()(static_cast<const char*>(a), static_cast<const char*>(b));
}

// The class name up to "ExtraData" (nothing when it is absent or leads), then "ED" and the
// entry count cut to five characters.
NiFixedString DefaultExtraDataName(const NiExtraData* extra, uint32_t usedSize)
{
    const char* className = extra->GetRTTI()->GetName();
    if (className == nullptr || className[0] == '\0')
    {
        return NiFixedString();
    }
    const char* found = std::strstr(className, "ExtraData");
    std::string name;
    if (found != nullptr && found != className)
    {
        name.assign(className, static_cast<size_t>(found - className));
    }
    // Formatted whole, then cut to five characters: entry 1000 is named ...ED100.
    char suffix[16];
    std::snprintf(suffix, sizeof(suffix), "ED%03u", usedSize);
    suffix[5] = '\0';
    name += suffix;
    return NiFixedString(name.c_str());
}
} // namespace

NiObjectNET::NiObjectNET() = default;

NiObjectNET::~NiObjectNET()
{
    RemoveAllExtraData();
    m_spControllers = nullptr;
}

bool NiObjectNET::AddExtraData(NiExtraData* extra)
{
    if (extra == nullptr)
    {
        return false;
    }
    if (!extra->GetName().Exists())
    {
        extra->SetName(DefaultExtraDataName(extra, m_usExtraDataSize));
    }
    return InsertExtraData(extra);
}

bool NiObjectNET::AddExtraData(const NiFixedString& name, NiExtraData* extra)
{
    if (!name.Exists() || extra == nullptr)
    {
        return false;
    }
    if (!extra->GetName().Exists())
    {
        extra->SetName(name);
    }
    else if (!(extra->GetName() == name))
    {
        return false;
    }
    return InsertExtraData(extra);
}

bool NiObjectNET::InsertExtraData(NiExtraData* extra)
{
    if (m_usExtraDataSize == m_usMaxExtraDataSize)
    {
        // The counts are 16-bit: a full array of 65535 entries refuses more rather than wrap.
        uint32_t capacity = m_usMaxExtraDataSize == 0 ? 1u : 2u * m_usMaxExtraDataSize + 1u;
        if (capacity > 0xFFFFu)
        {
            capacity = 0xFFFFu;
        }
        if (capacity <= m_usExtraDataSize || !SetExtraDataSize(capacity))
        {
            return false;
        }
    }
    extra->IncRefCount();
    uint32_t index = m_usExtraDataSize++;
    m_ppkExtra[index] = extra;
    while (index > 0 && HandleLess(extra->GetName(), m_ppkExtra[index - 1]->GetName()))
    {
        m_ppkExtra[index] = m_ppkExtra[index - 1];
        m_ppkExtra[index - 1] = extra;
        --index;
    }
    if (index > 0 && m_ppkExtra[index - 1]->GetName() == extra->GetName())
    {
        RemoveExtraDataAt(index);
        return false;
    }
    return true;
}

int32_t NiObjectNET::FindExtraData(const NiFixedString& name) const
{
    int32_t low = 0;
    int32_t high = static_cast<int32_t>(m_usExtraDataSize) - 1;
    while (low <= high)
    {
        const int32_t middle = (low + high) / 2;
        const NiFixedString& entryName = m_ppkExtra[middle]->GetName();
        if (entryName == name)
        {
            return middle;
        }
        if (HandleLess(entryName, name))
        {
            low = middle + 1;
        }
        else
        {
            high = middle - 1;
        }
    }
    return -1;
}

NiExtraData* NiObjectNET::GetExtraData(const NiFixedString& name) const
{
    if (!name.Exists())
    {
        return nullptr;
    }
    const int32_t index = FindExtraData(name);
    return index >= 0 ? m_ppkExtra[index] : nullptr;
}

bool NiObjectNET::RemoveExtraData(const NiFixedString& name)
{
    if (!name.Exists())
    {
        return false;
    }
    const int32_t index = FindExtraData(name);
    return index >= 0 && RemoveExtraDataAt(static_cast<uint32_t>(index));
}

bool NiObjectNET::RemoveExtraDataAt(uint32_t index)
{
    if (index >= m_usExtraDataSize)
    {
        return false;
    }
    NiExtraData* removed = m_ppkExtra[index];
    for (uint32_t i = index + 1; i < m_usExtraDataSize; ++i)
    {
        m_ppkExtra[i - 1] = m_ppkExtra[i];
    }
    --m_usExtraDataSize;
    m_ppkExtra[m_usExtraDataSize] = nullptr;
    removed->DecRefCount();
    return true;
}

void NiObjectNET::RemoveAllExtraData()
{
    while (m_usExtraDataSize > 0)
    {
        RemoveExtraDataAt(m_usExtraDataSize - 1u);
    }
    NiFree(m_ppkExtra);
    m_ppkExtra = nullptr;
    m_usMaxExtraDataSize = 0;
}

bool NiObjectNET::SetExtraDataSize(uint32_t capacity)
{
    // Shrinking below the entries held would drop data; the array holds at most 65535.
    if (capacity == 0 || capacity < m_usExtraDataSize || capacity > 0xFFFFu)
    {
        return false;
    }
    auto** entries = static_cast<NiExtraData**>(NiMalloc(sizeof(NiExtraData*) * capacity));
    if (entries == nullptr)
    {
        return false;
    }
    for (uint32_t i = 0; i < capacity; ++i)
    {
        entries[i] = i < m_usExtraDataSize ? m_ppkExtra[i] : nullptr;
    }
    NiFree(m_ppkExtra);
    m_ppkExtra = entries;
    m_usMaxExtraDataSize = static_cast<uint16_t>(capacity);
    return true;
}

NiExtraData* NiObjectNET::GetExtraDataAt(uint32_t index) const
{
    return index < m_usExtraDataSize ? m_ppkExtra[index] : nullptr;
}

NiTimeController* NiObjectNET::GetControllers() const
{
    return m_spControllers;
}

void NiObjectNET::PrependController(NiTimeController* controller)
{
    if (controller == nullptr)
    {
        return;
    }
    controller->SetNext(m_spControllers);
    m_spControllers = controller;
}

void NiObjectNET::SetControllers(NiTimeController* controller)
{
    m_spControllers = controller;
}

void NiObjectNET::RemoveController(NiTimeController* controller)
{
    if (controller == nullptr)
    {
        return;
    }
    NiTimeControllerPtr keep = controller;
    if (m_spControllers == controller)
    {
        m_spControllers = controller->GetNext();
        controller->SetNext(nullptr);
        return;
    }
    for (NiTimeController* previous = m_spControllers; previous != nullptr; previous = previous->GetNext())
    {
        if (previous->GetNext() == controller)
        {
            previous->SetNext(controller->GetNext());
            controller->SetNext(nullptr);
            return;
        }
    }
}

void NiObjectNET::RemoveAllControllers()
{
    m_spControllers = nullptr;
}

NiTimeController* NiObjectNET::GetController(const NiRTTI* rtti) const
{
    for (NiTimeController* controller = m_spControllers; controller != nullptr;
         controller = controller->GetNext())
    {
        if (NiIsKindOf(rtti, controller))
        {
            return controller;
        }
    }
    return nullptr;
}

void NiObjectNET::CopyMembers(NiObjectNET* dest, NiCloningProcess& cloning)
{
    cloning.GetCloneMap().SetAt(this, dest);

    switch (cloning.GetCopyType())
    {
    case NiCloningProcess::COPY_EXACT:
        dest->m_kName = m_kName;
        break;
    case NiCloningProcess::COPY_UNIQUE:
        if (m_kName.Exists())
        {
            std::string unique(static_cast<const char*>(m_kName));
            unique += cloning.GetAppendCharacter();
            dest->m_kName = unique.c_str();
        }
        break;
    default:
        break;
    }

    for (uint32_t i = 0; i < m_usExtraDataSize; ++i)
    {
        NiExtraData* extra = m_ppkExtra[i];
        if (extra->IsCloneable())
        {
            NiObject* clone = cloning.CloneObject(extra);
            if (clone != nullptr)
            {
                dest->AddExtraData(static_cast<NiExtraData*>(clone));
            }
        }
    }

    if (m_spControllers != nullptr)
    {
        dest->m_spControllers = static_cast<NiTimeController*>(cloning.CloneObject(m_spControllers));
    }
}

void NiObjectNET::ProcessClone(NiCloningProcess& cloning)
{
    NiObject::ProcessClone(cloning);
    for (uint32_t i = 0; i < m_usExtraDataSize; ++i)
    {
        m_ppkExtra[i]->ProcessClone(cloning);
    }
    if (m_spControllers != nullptr)
    {
        m_spControllers->ProcessClone(cloning);
    }
}

bool NiObjectNET::RegisterStreamables(NiStream& stream)
{
    if (!NiObject::RegisterStreamables(stream))
    {
        return false;
    }
    stream.RegisterFixedString(m_kName);
    std::vector<NiExtraData*> extras(m_usExtraDataSize);
    const uint32_t count = GetSortedStreamableExtraData(extras.data());
    for (uint32_t i = 0; i < count; ++i)
    {
        extras[i]->RegisterStreamables(stream);
    }
    if (m_spControllers != nullptr)
    {
        m_spControllers->RegisterStreamables(stream);
    }
    return true;
}

bool NiObjectNET::IsEqual(NiObject* object)
{
    if (!NiObject::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiObjectNET*>(object);
    if (!(m_kName == other->m_kName))
    {
        return false;
    }

    uint32_t mine = 0;
    uint32_t theirs = 0;
    for (;;)
    {
        while (mine < m_usExtraDataSize && !m_ppkExtra[mine]->IsStreamable())
        {
            ++mine;
        }
        while (theirs < other->m_usExtraDataSize && !other->m_ppkExtra[theirs]->IsStreamable())
        {
            ++theirs;
        }
        const bool mineEnded = mine >= m_usExtraDataSize;
        const bool theirsEnded = theirs >= other->m_usExtraDataSize;
        if (mineEnded || theirsEnded)
        {
            if (mineEnded != theirsEnded)
            {
                return false;
            }
            break;
        }
        if (!m_ppkExtra[mine]->IsEqual(other->m_ppkExtra[theirs]))
        {
            return false;
        }
        ++mine;
        ++theirs;
    }

    NiTimeController* a = m_spControllers;
    NiTimeController* b = other->m_spControllers;
    while (a != nullptr && b != nullptr)
    {
        if (!a->IsEqual(b))
        {
            return false;
        }
        a = a->GetNext();
        b = b->GetNext();
    }
    return a == nullptr && b == nullptr;
}

void NiObjectNET::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiObject::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiObjectNET"));
    NiAddViewerString(strings, NiGetViewerString("m_kName", static_cast<const char*>(m_kName)));
    for (uint32_t i = 0; i < m_usExtraDataSize; ++i)
    {
        m_ppkExtra[i]->GetViewerStrings(strings);
    }
    for (NiTimeController* controller = m_spControllers; controller != nullptr;
         controller = controller->GetNext())
    {
        controller->GetViewerStrings(strings);
    }
}

uint32_t NiObjectNET::GetSortedStreamableExtraData(NiExtraData** out) const
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < m_usExtraDataSize; ++i)
    {
        if (m_ppkExtra[i]->IsStreamable())
        {
            out[count++] = m_ppkExtra[i];
        }
    }
    std::stable_sort(out, out + count,
                     [](NiExtraData* a, NiExtraData* b)
                     {
                         const char* nameA = a->GetName();
                         const char* nameB = b->GetName();
                         if (nameA == nullptr || nameB == nullptr)
                         {
                             return nameA == nullptr && nameB != nullptr;
                         }
                         return std::strcmp(nameA, nameB) < 0;
                     });
    return count;
}

void NiObjectNET::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
    stream.LoadName(m_kName);
    // Extra-data counts are 16-bit in memory: larger counts mark a broken file.
    if (stream.ReadMultipleLinkIDs() > 0xFFFFu)
    {
        stream.MarkCorrupt();
    }
    stream.ReadLinkID();
}

void NiObjectNET::LinkObject(NiStream& stream)
{
    NiObject::LinkObject(stream);
    const uint32_t count = stream.GetNumberOfLinkIDs();
    if (count != 0 && count <= 0xFFFFu)
    {
        SetExtraDataSize(count);
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        NiExtraData* extra = stream.GetLinkedObject<NiExtraData>();
        if (extra != nullptr)
        {
            AddExtraData(extra);
        }
    }
    SetControllers(stream.GetLinkedObject<NiTimeController>());
}

void NiObjectNET::PostLinkObject(NiStream& stream)
{
    NiObject::PostLinkObject(stream);
    for (uint32_t i = m_usExtraDataSize; i > 0; --i)
    {
        if (std::strcmp(m_ppkExtra[i - 1]->GetRTTI()->GetName(), "NiVertWeightsExtraData") == 0)
        {
            RemoveExtraDataAt(i - 1);
        }
    }
}

void NiObjectNET::SaveBinary(NiStream& stream)
{
    NiObject::SaveBinary(stream);
    stream.SaveFixedString(m_kName);
    std::vector<NiExtraData*> extras(m_usExtraDataSize);
    const uint32_t count = GetSortedStreamableExtraData(extras.data());
    stream.Write(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        stream.SaveLinkID(extras[i]);
    }
    NiTimeController* controller = m_spControllers;
    while (controller != nullptr && !controller->IsStreamable())
    {
        controller = controller->GetNext();
    }
    stream.SaveLinkID(controller);
}
