// Comparison and stream forms of the primitive shape records, and the box fitted to points.
#include "engine/collision/NiCollisionShapes.h"

#include "engine/core/NiStream.h"
#include "engine/core/math/NiMatrix3.h"

bool NiSegment::operator==(const NiSegment& other) const
{
    return m_kOrigin == other.m_kOrigin && m_kDirection == other.m_kDirection;
}

void NiSegment::LoadBinary(NiStream& stream)
{
    m_kOrigin.LoadBinary(stream);
    m_kDirection.LoadBinary(stream);
}

void NiSegment::SaveBinary(NiStream& stream) const
{
    m_kOrigin.SaveBinary(stream);
    m_kDirection.SaveBinary(stream);
}

NiPoint3 NiTrigon::GetNormal() const
{
    NiPoint3 normal = m_kEdge0.Cross(m_kEdge1);
    normal.Unitize();
    return normal;
}

bool NiTrigon::operator==(const NiTrigon& other) const
{
    return m_kOrigin == other.m_kOrigin && m_kEdge0 == other.m_kEdge0 && m_kEdge1 == other.m_kEdge1;
}

void NiTrigon::LoadBinary(NiStream& stream)
{
    m_kOrigin.LoadBinary(stream);
    m_kEdge0.LoadBinary(stream);
    m_kEdge1.LoadBinary(stream);
}

void NiTrigon::SaveBinary(NiStream& stream) const
{
    m_kOrigin.SaveBinary(stream);
    m_kEdge0.SaveBinary(stream);
    m_kEdge1.SaveBinary(stream);
}

bool NiParallelogram::operator==(const NiParallelogram& other) const
{
    return m_kOrigin == other.m_kOrigin && m_kEdge0 == other.m_kEdge0 && m_kEdge1 == other.m_kEdge1;
}

void NiParallelogram::LoadBinary(NiStream& stream)
{
    m_kOrigin.LoadBinary(stream);
    m_kEdge0.LoadBinary(stream);
    m_kEdge1.LoadBinary(stream);
}

void NiParallelogram::SaveBinary(NiStream& stream) const
{
    m_kOrigin.SaveBinary(stream);
    m_kEdge0.SaveBinary(stream);
    m_kEdge1.SaveBinary(stream);
}

NiBox::NiBox()
    : m_kCenter(0.0f, 0.0f, 0.0f), m_akAxis{NiPoint3::UNIT_X, NiPoint3::UNIT_Y, NiPoint3::UNIT_Z},
      m_afExtent{1.0f, 1.0f, 1.0f}
{
}

bool NiBox::operator==(const NiBox& other) const
{
    return m_kCenter == other.m_kCenter && m_akAxis[0] == other.m_akAxis[0] &&
           m_akAxis[1] == other.m_akAxis[1] && m_akAxis[2] == other.m_akAxis[2] &&
           m_afExtent[0] == other.m_afExtent[0] && m_afExtent[1] == other.m_afExtent[1] &&
           m_afExtent[2] == other.m_afExtent[2];
}

void NiBox::LoadBinary(NiStream& stream)
{
    m_kCenter.LoadBinary(stream);
    for (NiPoint3& axis : m_akAxis)
    {
        axis.LoadBinary(stream);
    }
    stream.ReadArray(m_afExtent, 3);
}

void NiBox::SaveBinary(NiStream& stream) const
{
    m_kCenter.SaveBinary(stream);
    for (const NiPoint3& axis : m_akAxis)
    {
        axis.SaveBinary(stream);
    }
    stream.WriteArray(m_afExtent, 3);
}

NiBox NiBox::ComputeFromPoints(uint16_t count, const NiPoint3* points)
{
    NiBox box;
    if (count == 0 || points == nullptr)
    {
        return box;
    }
    NiPoint3 mean(0.0f, 0.0f, 0.0f);
    NiPoint3 minimum = points[0];
    NiPoint3 maximum = points[0];
    for (uint32_t i = 0; i < count; ++i)
    {
        const NiPoint3& p = points[i];
        mean += p;
        minimum = NiPoint3(p.x < minimum.x ? p.x : minimum.x, p.y < minimum.y ? p.y : minimum.y,
                           p.z < minimum.z ? p.z : minimum.z);
        maximum = NiPoint3(p.x > maximum.x ? p.x : maximum.x, p.y > maximum.y ? p.y : maximum.y,
                           p.z > maximum.z ? p.z : maximum.z);
    }
    mean = mean / static_cast<float>(count);

    if (minimum.x == maximum.x || minimum.y == maximum.y || minimum.z == maximum.z)
    {
        // Flat along a world axis: the covariance is singular there, so keep the world axes.
        const NiPoint3 half = (maximum - minimum) * 0.5f;
        box.m_afExtent[0] = half.x > 0.0f ? half.x : 0.1f;
        box.m_afExtent[1] = half.y > 0.0f ? half.y : 0.1f;
        box.m_afExtent[2] = half.z > 0.0f ? half.z : 0.1f;
        box.m_kCenter = (minimum + maximum) * 0.5f;
        return box;
    }

    NiMatrix3 covariance;
    covariance.MakeZero();
    for (uint32_t i = 0; i < count; ++i)
    {
        const NiPoint3 d = points[i] - mean;
        const float v[3] = {d.x, d.y, d.z};
        for (unsigned r = 0; r < 3; ++r)
        {
            for (unsigned c = 0; c < 3; ++c)
            {
                covariance.SetEntry(r, c, covariance.GetEntry(r, c) + v[r] * v[c]);
            }
        }
    }
    float values[3];
    NiMatrix3 vectors;
    covariance.EigenSolveSymmetric(values, vectors);
    float low[3];
    float high[3];
    for (unsigned k = 0; k < 3; ++k)
    {
        box.m_akAxis[k] = vectors.GetRow(k);
        low[k] = high[k] = box.m_akAxis[k] * (points[0] - mean);
    }
    for (uint32_t i = 1; i < count; ++i)
    {
        const NiPoint3 d = points[i] - mean;
        for (unsigned k = 0; k < 3; ++k)
        {
            const float projection = box.m_akAxis[k] * d;
            low[k] = projection < low[k] ? projection : low[k];
            high[k] = projection > high[k] ? projection : high[k];
        }
    }
    box.m_kCenter = mean;
    for (unsigned k = 0; k < 3; ++k)
    {
        box.m_afExtent[k] = (high[k] - low[k]) * 0.5f;
        box.m_kCenter += box.m_akAxis[k] * ((high[k] + low[k]) * 0.5f);
    }
    return box;
}

bool NiCapsule::operator==(const NiCapsule& other) const
{
    return m_kSegment == other.m_kSegment && m_fRadius == other.m_fRadius;
}

void NiCapsule::LoadBinary(NiStream& stream)
{
    m_kSegment.LoadBinary(stream);
    stream.Read(m_fRadius);
}

void NiCapsule::SaveBinary(NiStream& stream) const
{
    m_kSegment.SaveBinary(stream);
    stream.Write(m_fRadius);
}

bool NiSphere::operator==(const NiSphere& other) const
{
    return m_kCenter == other.m_kCenter && m_fRadius == other.m_fRadius;
}

void NiSphere::LoadBinary(NiStream& stream)
{
    m_kCenter.LoadBinary(stream);
    stream.Read(m_fRadius);
}

void NiSphere::SaveBinary(NiStream& stream) const
{
    m_kCenter.SaveBinary(stream);
    stream.Write(m_fRadius);
}
