// A plane n . p = c; a point is on its positive side when n . p - c > 0.
#pragma once

class NiBound;
class NiStream;

#include "engine/core/math/NiPoint3.h"

class NiPlane
{
public:
    // Scene-file form: each float one 4-byte element.
    void LoadBinary(NiStream& stream);
    void SaveBinary(NiStream& stream) const;
    NiPlane() = default;
    explicit NiPlane(const NiPoint3& normal) : m_kNormal(normal) {}
    NiPlane(const NiPoint3& normal, float constant) : m_kNormal(normal), m_fConstant(constant) {}
    NiPlane(const NiPoint3& normal, const NiPoint3& point) : m_kNormal(normal), m_fConstant(normal * point) {}
    NiPlane(const NiPoint3& p0, const NiPoint3& p1, const NiPoint3& p2);

    const NiPoint3& GetNormal() const { return m_kNormal; }
    float GetConstant() const { return m_fConstant; }
    void SetNormal(const NiPoint3& normal) { m_kNormal = normal; }
    void SetConstant(float constant) { m_fConstant = constant; }
    float Distance(const NiPoint3& p) const { return m_kNormal * p - m_fConstant; }
    float Dot(const NiPoint3& p) const { return m_kNormal * p; }

    enum Side
    {
        NO_SIDE = 0,
        POSITIVE_SIDE = 1,
        NEGATIVE_SIDE = 2
    };
    // Where a sphere lies: a sphere that only touches the plane counts as on that side.
    int WhichSide(const NiBound& bound) const;

    bool operator==(const NiPlane& p) const
    {
        return m_kNormal == p.m_kNormal && m_fConstant == p.m_fConstant;
    }

private:
    NiPoint3 m_kNormal;
    float m_fConstant = 0.0f;
};
