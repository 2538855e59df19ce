// The union volume: owned members in an engine pointer array, read and written as a count and
// complete member volumes.
#include "engine/collision/NiUnionBV.h"

#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

#include <cstdio>

namespace
{
// The smallest member a file can hold: an empty union's code and count.
constexpr uint32_t kSmallestMemberBytes = 8;
} // namespace

NiUnionBV::NiUnionBV() : m_kMembers(2, 1) {}

NiUnionBV::~NiUnionBV()
{
    RemoveAllBoundingVolumes();
}

int32_t NiUnionBV::AddBoundingVolume(NiBoundingVolume* volume)
{
    if (volume == nullptr)
    {
        return -1;
    }
    for (uint32_t i = 0; i < m_kMembers.GetSize(); ++i)
    {
        if (m_kMembers.GetAt(i) == volume)
        {
            return static_cast<int32_t>(i);
        }
    }
    const uint16_t index = m_kMembers.AddFirstEmpty(volume);
    if (index == m_kMembers.kInvalidIndex)
    {
        delete volume;
        return -1;
    }
    return index;
}

void NiUnionBV::RemoveBoundingVolume(NiBoundingVolume* volume)
{
    for (uint32_t i = 0; i < m_kMembers.GetSize(); ++i)
    {
        if (volume != nullptr && m_kMembers.GetAt(i) == volume)
        {
            m_kMembers.RemoveAt(i);
            delete volume;
            return;
        }
    }
}

void NiUnionBV::RemoveAllBoundingVolumes()
{
    for (uint32_t i = 0; i < m_kMembers.GetSize(); ++i)
    {
        delete m_kMembers.GetAt(i);
    }
    m_kMembers.RemoveAll();
}

void NiUnionBV::LoadBinary(NiStream& stream)
{
    uint32_t count = 0;
    if (!stream.Read(count))
    {
        return;
    }
    if (count > stream.GetRemainingInput() / kSmallestMemberBytes)
    {
        stream.MarkCorrupt();
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        NiBoundingVolume* member = CreateFromStream(stream);
        if (member == nullptr)
        {
            return;
        }
        if (AddBoundingVolume(member) < 0)
        {
            stream.MarkCorrupt();
            return;
        }
    }
}

void NiUnionBV::SaveBinary(NiStream& stream) const
{
    NiBoundingVolume::SaveBinary(stream);
    stream.Write(m_kMembers.GetEffectiveSize());
    for (uint32_t i = 0; i < m_kMembers.GetSize(); ++i)
    {
        if (const NiBoundingVolume* member = m_kMembers.GetAt(i))
        {
            member->SaveBinary(stream);
        }
    }
}

void NiUnionBV::UpdateWorldData(const NiBoundingVolume& model, const NiTransform& world)
{
    if (model.Type() != UNION_BV)
    {
        return;
    }
    const NiUnionBV& other = static_cast<const NiUnionBV&>(model);
    const uint32_t count = GetSize() < other.GetSize() ? GetSize() : other.GetSize();
    for (uint32_t i = 0; i < count; ++i)
    {
        NiBoundingVolume* member = m_kMembers.GetAt(i);
        const NiBoundingVolume* source = other.m_kMembers.GetAt(i);
        if (member != nullptr && source != nullptr)
        {
            member->UpdateWorldData(*source, world);
        }
    }
}

NiBoundingVolume* NiUnionBV::Create() const
{
    NiUnionBV* created = new NiUnionBV;
    for (uint32_t i = 0; i < GetSize(); ++i)
    {
        if (const NiBoundingVolume* member = m_kMembers.GetAt(i))
        {
            created->AddBoundingVolume(member->Create());
        }
    }
    return created;
}

NiBoundingVolume* NiUnionBV::Clone() const
{
    NiUnionBV* clone = new NiUnionBV;
    for (uint32_t i = 0; i < GetSize(); ++i)
    {
        if (const NiBoundingVolume* member = m_kMembers.GetAt(i))
        {
            clone->AddBoundingVolume(member->Clone());
        }
    }
    return clone;
}

void NiUnionBV::Copy(const NiBoundingVolume& other)
{
    if (other.Type() != UNION_BV || &other == this)
    {
        return;
    }
    const NiUnionBV& source = static_cast<const NiUnionBV&>(other);
    RemoveAllBoundingVolumes();
    for (uint32_t i = 0; i < source.GetSize(); ++i)
    {
        if (const NiBoundingVolume* member = source.m_kMembers.GetAt(i))
        {
            NiBoundingVolume* copy = member->Create();
            copy->Copy(*member);
            m_kMembers.SetAtGrow(i, copy);
        }
    }
}

bool NiUnionBV::IsEqual(const NiBoundingVolume& other) const
{
    if (other.Type() != UNION_BV)
    {
        return false;
    }
    const NiUnionBV& union2 = static_cast<const NiUnionBV&>(other);
    if (GetSize() != union2.GetSize())
    {
        return false;
    }
    for (uint32_t i = 0; i < GetSize(); ++i)
    {
        const NiBoundingVolume* a = m_kMembers.GetAt(i);
        const NiBoundingVolume* b = union2.m_kMembers.GetAt(i);
        if (a == nullptr || b == nullptr)
        {
            if (a != b)
            {
                return false;
            }
            continue;
        }
        if (!a->IsEqual(*b))
        {
            return false;
        }
    }
    return true;
}

void NiUnionBV::AddViewerStrings(const char* name, NiViewerStringsArray* strings) const
{
    NiAddViewerString(strings, NiGetViewerString(name, "UNION_BV"));
    for (uint32_t i = 0; i < GetSize(); ++i)
    {
        if (const NiBoundingVolume* member = m_kMembers.GetAt(i))
        {
            char label[32];
            std::snprintf(label, sizeof(label), "   child %i", static_cast<int>(i));
            member->AddViewerStrings(label, strings);
        }
    }
}
