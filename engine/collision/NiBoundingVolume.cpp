// The volume readers by type code, the guarded stream entry, and the conversion hooks.
#include "engine/collision/NiBoundingVolume.h"

#include "engine/collision/NiBoxBV.h"
#include "engine/collision/NiCapsuleBV.h"
#include "engine/collision/NiHalfSpaceBV.h"
#include "engine/collision/NiSphereBV.h"
#include "engine/collision/NiUnionBV.h"
#include "engine/core/NiStream.h"
#include "engine/core/math/NiBound.h"

#include <new>

namespace
{
NiBoundingVolume::ReaderFunction s_readers[NiBoundingVolume::BV_MAX] = {};
NiSphereBV* s_sharedSphere = nullptr;
// Unions read their members through the stream entry; this bounds the nesting.
thread_local uint32_t s_readDepth = 0;

template <class Volume> NiBoundingVolume* ReadVolume(NiStream& stream)
{
    Volume* volume = new Volume;
    volume->LoadBinary(stream);
    return volume;
}

// The obsolete kind: three points and three floats, of which a sphere keeps the first point and
// the third float.
NiBoundingVolume* ReadObsoleteVolume(NiStream& stream)
{
    NiPoint3 points[3];
    for (NiPoint3& point : points)
    {
        point.LoadBinary(stream);
    }
    float values[3] = {0.0f, 0.0f, 0.0f};
    stream.ReadArray(values, 3);
    return new NiSphereBV(points[0], values[2]);
}
} // namespace

void NiBoundingVolume::LoadBinary(NiStream&) {}

void NiBoundingVolume::SaveBinary(NiStream& stream) const
{
    stream.Write(Type());
}

NiBoundingVolume* NiBoundingVolume::CreateFromStream(NiStream& stream)
{
    int32_t type = -1;
    if (!stream.Read(type))
    {
        return nullptr;
    }
    // The block's length is unknown, so a volume of an unknown kind cannot be stepped over.
    ReaderFunction reader = type >= 0 && type < BV_MAX ? s_readers[type] : nullptr;
    if (reader == nullptr || s_readDepth >= kMaxReadDepth)
    {
        stream.MarkCorrupt();
        return nullptr;
    }
    NiBoundingVolume* volume = nullptr;
    ++s_readDepth;
    try
    {
        volume = reader(stream);
    }
    catch (const std::bad_alloc&)
    {
        volume = nullptr;
    }
    --s_readDepth;
    if (volume != nullptr && stream.IsCorrupt())
    {
        delete volume;
        volume = nullptr;
    }
    if (volume == nullptr)
    {
        stream.MarkCorrupt();
    }
    return volume;
}

void NiBoundingVolume::SetReader(uint32_t type, ReaderFunction reader)
{
    if (type < BV_MAX)
    {
        s_readers[type] = reader;
    }
}

NiBoundingVolume::ReaderFunction NiBoundingVolume::GetReader(uint32_t type)
{
    return type < BV_MAX ? s_readers[type] : nullptr;
}

void NiBoundingVolume::InstallReaders()
{
    SetReader(SPHERE_BV, &ReadVolume<NiSphereBV>);
    SetReader(BOX_BV, &ReadVolume<NiBoxBV>);
    SetReader(CAPSULE_BV, &ReadVolume<NiCapsuleBV>);
    SetReader(LOZENGE_BV, &ReadObsoleteVolume);
    SetReader(UNION_BV, &ReadVolume<NiUnionBV>);
    SetReader(HALFSPACE_BV, &ReadVolume<NiHalfSpaceBV>);
}

void NiBoundingVolume::RemoveReaders()
{
    for (ReaderFunction& reader : s_readers)
    {
        reader = nullptr;
    }
}

NiSphereBV* NiBoundingVolume::ConvertToSharedSphere(const NiBound& bound)
{
    if (s_sharedSphere != nullptr)
    {
        s_sharedSphere->SetCenter(bound.GetCenter());
        s_sharedSphere->SetRadius(bound.GetRadius());
    }
    return s_sharedSphere;
}

NiSphereBV* NiBoundingVolume::ConvertToNewSphere(const NiBound& bound)
{
    return new NiSphereBV(bound.GetCenter(), bound.GetRadius());
}

NiBoxBV* NiBoundingVolume::ConvertPointsToNewBox(uint16_t count, const NiPoint3* points)
{
    if (count == 0 || points == nullptr)
    {
        return nullptr;
    }
    return new NiBoxBV(NiBox::ComputeFromPoints(count, points));
}

void NiBoundingVolume::CreateSharedSphere()
{
    if (s_sharedSphere == nullptr)
    {
        s_sharedSphere = new NiSphereBV;
    }
}

void NiBoundingVolume::DestroySharedSphere()
{
    delete s_sharedSphere;
    s_sharedSphere = nullptr;
}
