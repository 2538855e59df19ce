// Particle data: construction, the live count, particle removal, array ownership, streaming with
// the conversion of old quaternion rotations, comparison and viewer lines.
#include "engine/scene/NiParticlesData.h"

#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiParticlesData, NiGeometryData);

namespace
{
template <class T> T* AllocateArray(uint32_t count)
{
    return count == 0 ? nullptr : static_cast<T*>(NiMalloc(sizeof(T) * count));
}

float* MakeOnes(uint32_t count)
{
    float* values = AllocateArray<float>(count);
    for (uint32_t i = 0; values != nullptr && i < count; ++i)
    {
        values[i] = 1.0f;
    }
    return values;
}

template <class T> void ReplaceArray(T*& array, T* replacement)
{
    if (array != replacement)
    {
        NiFree(array);
    }
    array = replacement;
}

template <class T> bool ArraysEqual(const T* a, const T* b, uint32_t count)
{
    if (a == nullptr || b == nullptr)
    {
        return a == b;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!(a[i] == b[i]))
        {
            return false;
        }
    }
    return true;
}

// Reads a presence byte and, when set, `count` elements of `floatsEach` floats into a new array.
// Null when absent; false when the file is too short (the load is then marked corrupt).
template <class T> bool ReadOptionalArray(NiStream& stream, uint32_t count, uint32_t floatsEach, T*& array)
{
    array = nullptr;
    uint8_t present = 0;
    if (!stream.Read(present))
    {
        return false;
    }
    if (present == 0 || count == 0)
    {
        return true;
    }
    const uint32_t bytes = count * floatsEach * 4u;
    if (bytes > stream.GetRemainingInput())
    {
        stream.MarkCorrupt();
        return false;
    }
    array = AllocateArray<T>(count);
    if (array == nullptr)
    {
        stream.MarkCorrupt();
        return false;
    }
    return stream.ReadArray(reinterpret_cast<float*>(array), count * floatsEach);
}

template <class T>
void WriteOptionalArray(NiStream& stream, const T* array, uint32_t count, uint32_t floatsEach)
{
    const uint8_t present = array != nullptr ? 1 : 0;
    stream.Write(present);
    if (array != nullptr && count != 0)
    {
        stream.WriteArray(reinterpret_cast<const float*>(array), count * floatsEach);
    }
}
} // namespace

static_assert(sizeof(NiQuaternion) == 16 && sizeof(NiPoint3) == 12,
              "particle arrays are read and written as packed floats");

NiParticlesData::NiParticlesData()
{
    SetConsistency(VOLATILE);
}

NiParticlesData::NiParticlesData(uint16_t vertices, NiPoint3* vertex, NiPoint3* normal, NiColorA* color,
                                 NiQuaternion* rotations, float* rotationAngles, NiPoint3* rotationAxes)
    : NiGeometryData(vertices, vertex, normal, color, nullptr, 0, 0), m_pfRadii(MakeOnes(vertices)),
      m_pfSizes(MakeOnes(vertices)), m_pkRotations(rotations), m_pfRotationAngles(rotationAngles),
      m_pkRotationAxes(rotationAxes)
{
    SetConsistency(VOLATILE);
}

NiParticlesData::~NiParticlesData()
{
    NiFree(m_pfRadii);
    NiFree(m_pfSizes);
    NiFree(m_pkRotations);
    NiFree(m_pfRotationAngles);
    NiFree(m_pkRotationAxes);
}

void NiParticlesData::SetActiveVertexCount(uint16_t active)
{
    m_usActiveVertices = active < m_usVertices ? active : m_usVertices;
}

void NiParticlesData::RemoveParticle(uint16_t particle)
{
    if (particle >= m_usActiveVertices)
    {
        return;
    }
    const uint16_t last = static_cast<uint16_t>(m_usActiveVertices - 1);
    if (particle != last)
    {
        if (m_pkVertex != nullptr)
        {
            m_pkVertex[particle] = m_pkVertex[last];
        }
        if (m_pkColor != nullptr)
        {
            m_pkColor[particle] = m_pkColor[last];
        }
        if (m_pkNormal != nullptr)
        {
            m_pkNormal[particle] = m_pkNormal[last];
        }
        if (m_pfRadii != nullptr)
        {
            m_pfRadii[particle] = m_pfRadii[last];
        }
        if (m_pfSizes != nullptr)
        {
            m_pfSizes[particle] = m_pfSizes[last];
        }
        if (m_pkRotations != nullptr)
        {
            m_pkRotations[particle] = m_pkRotations[last];
        }
        if (m_pfRotationAngles != nullptr)
        {
            m_pfRotationAngles[particle] = m_pfRotationAngles[last];
        }
        if (m_pkRotationAxes != nullptr)
        {
            m_pkRotationAxes[particle] = m_pkRotationAxes[last];
        }
    }
    m_usActiveVertices = last;
}

void NiParticlesData::SetRadii(float* radii)
{
    ReplaceArray(m_pfRadii, radii);
}

void NiParticlesData::SetSizes(float* sizes)
{
    ReplaceArray(m_pfSizes, sizes);
}

void NiParticlesData::SetRotations(NiQuaternion* rotations)
{
    ReplaceArray(m_pkRotations, rotations);
}

void NiParticlesData::SetRotationAngles(float* angles)
{
    ReplaceArray(m_pfRotationAngles, angles);
}

void NiParticlesData::SetRotationAxes(NiPoint3* axes)
{
    ReplaceArray(m_pkRotationAxes, axes);
}

// ---------------------------------------------------------------------------------------------
// Streaming

void NiParticlesData::LoadBinary(NiStream& stream)
{
    NiGeometryData::LoadBinary(stream);
    if (stream.IsCorrupt())
    {
        return;
    }
    const uint32_t count = m_usVertices;

    float* radii = nullptr;
    if (!ReadOptionalArray(stream, count, 1, radii))
    {
        return;
    }
    SetRadii(radii != nullptr ? radii : MakeOnes(count));

    uint16_t active = 0;
    if (!stream.Read(active))
    {
        return;
    }
    // Every per-particle loop runs to the live count: it may never pass the arrays.
    SetActiveVertexCount(active);

    float* sizes = nullptr;
    if (!ReadOptionalArray(stream, count, 1, sizes))
    {
        return;
    }
    SetSizes(sizes != nullptr ? sizes : MakeOnes(count));

    NiQuaternion* rotations = nullptr;
    if (!ReadOptionalArray(stream, count, 4, rotations))
    {
        return;
    }
    SetRotations(rotations);

    if (stream.GetFileVersion() >= kVersionRotationAngles)
    {
        float* angles = nullptr;
        if (!ReadOptionalArray(stream, count, 1, angles))
        {
            return;
        }
        SetRotationAngles(angles);
        NiPoint3* axes = nullptr;
        if (!ReadOptionalArray(stream, count, 3, axes))
        {
            return;
        }
        SetRotationAxes(axes);
        return;
    }

    // Older files rotate by quaternions; the data keeps the angle-and-axis form only.
    if (m_pkRotations != nullptr)
    {
        float* angles = AllocateArray<float>(count);
        NiPoint3* axes = AllocateArray<NiPoint3>(count);
        if (angles == nullptr || axes == nullptr)
        {
            NiFree(angles);
            NiFree(axes);
            stream.MarkCorrupt();
            return;
        }
        for (uint32_t i = 0; i < count; ++i)
        {
            m_pkRotations[i].ToAngleAxis(angles[i], axes[i]);
        }
        SetRotationAngles(angles);
        SetRotationAxes(axes);
        SetRotations(nullptr);
    }
}

void NiParticlesData::SaveBinary(NiStream& stream)
{
    NiGeometryData::SaveBinary(stream);
    const uint32_t count = m_usVertices;
    WriteOptionalArray(stream, m_pfRadii, count, 1);
    stream.Write(m_usActiveVertices);
    WriteOptionalArray(stream, m_pfSizes, count, 1);
    // Stored values are snapped, in memory too, as every saved quaternion is.
    for (uint32_t i = 0; m_pkRotations != nullptr && i < count; ++i)
    {
        m_pkRotations[i].Snap();
    }
    WriteOptionalArray(stream, m_pkRotations, count, 4);
    WriteOptionalArray(stream, m_pfRotationAngles, count, 1);
    WriteOptionalArray(stream, m_pkRotationAxes, count, 3);
}

bool NiParticlesData::IsEqual(NiObject* object)
{
    if (!NiGeometryData::IsEqual(object))
    {
        return false;
    }
    const auto* other = static_cast<NiParticlesData*>(object);
    const uint32_t active = m_usActiveVertices;
    return ArraysEqual(m_pfRadii, other->m_pfRadii, m_usVertices) &&
           ArraysEqual(m_pfSizes, other->m_pfSizes, active) &&
           ArraysEqual(m_pkRotations, other->m_pkRotations, active) &&
           ArraysEqual(m_pfRotationAngles, other->m_pfRotationAngles, active) &&
           ArraysEqual(m_pkRotationAxes, other->m_pkRotationAxes, active);
}

void NiParticlesData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiGeometryData::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiParticlesData"));
    NiAddViewerString(strings, NiGetViewerString("m_pfRadii", static_cast<const void*>(m_pfRadii)));
    NiAddViewerString(strings, NiGetViewerString("m_pfSizes", static_cast<const void*>(m_pfSizes)));
    NiAddViewerString(strings, NiGetViewerString("m_pkRotations", static_cast<const void*>(m_pkRotations)));
    NiAddViewerString(strings,
                      NiGetViewerString("m_pfRotationAngles", static_cast<const void*>(m_pfRotationAngles)));
    NiAddViewerString(strings,
                      NiGetViewerString("m_pkRotationAxes", static_cast<const void*>(m_pkRotationAxes)));
}
