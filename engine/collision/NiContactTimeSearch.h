// The first time at which two convex volumes moving at constant velocities over [0, T] touch: a
// Newton iteration on a normalised distance of time, f(t) = d(t)^2 / r^2 - 1, with the distance
// and the contact construction supplied per pair of volume kinds by a derived class. Made on the
// stack of a find test, searched once and read.
#pragma once

#include "engine/collision/NiCollisionShapes.h"

#include <cstdint>

class NiContactTimeSearch
{
public:
    enum State : int32_t
    {
        NOT_RUN = 0,
        NO_CONTACT = 1,
        CONTACT = 2,
        PENETRATING = 3,
    };

    static constexpr float kNoContact = 3.4028235e38f;

    explicit NiContactTimeSearch(float interval);
    virtual ~NiContactTimeSearch() = default;
    NiContactTimeSearch(const NiContactTimeSearch&) = delete;
    NiContactTimeSearch& operator=(const NiContactTimeSearch&) = delete;

    // v1 moves the first volume, v2 the second.
    virtual void FindContact(const NiPoint3& v1, const NiPoint3& v2) { Search(v1, v2); }

    State GetState() const { return m_eState; }
    float GetContactTime() const { return m_fContactTime; }
    const NiPoint3& GetContactPoint() const { return m_kContactPoint; }
    const NiPoint3& GetContactNormal() const { return m_kContactNormal; }
    int32_t GetIterationLimit() const { return m_iIterationLimit; }
    void SetIterationLimit(int32_t limit) { m_iIterationLimit = limit; }
    // Distance evaluations of the last search.
    uint32_t GetDistanceEvaluations() const { return m_uiEvaluations; }

protected:
    virtual void Search(const NiPoint3& v1, const NiPoint3& v2);
    // f(t); also stores the parameters of the closest points for ComputeContact.
    virtual float Distance(const NiPoint3& v1, const NiPoint3& v2, float time) = 0;
    virtual void ComputeContact(const NiPoint3& v1, const NiPoint3& v2) = 0;

    float Evaluate(const NiPoint3& v1, const NiPoint3& v2, float time);
    void Finish(State state, float time, const NiPoint3& v1, const NiPoint3& v2);
    // The contact of two volumes round the closest points q1 (of the first, whose radius is
    // radius1) and q2: on the first one's surface at the contact time, or midway when they overlap
    // from the start.
    void SetContactBetween(const NiPoint3& q1, float radius1, const NiPoint3& q2, const NiPoint3& v1,
                           const NiPoint3& v2);
    // The contact at face parameters (s, t) of the triangle, facing away from its normal, carried to
    // the contact time unless the volumes overlap from the start.
    void SetContactOnTriangle(const NiTrigon& triangle, float s, float t, const NiPoint3& triangleVelocity);

    float m_fInterval;
    float m_fStep = 0.001f;
    float m_fInverseStep = 999.99994f;
    float m_fTolerance = 0.0001f;
    int32_t m_iIterationLimit = 32;
    State m_eState = NOT_RUN;
    float m_fContactTime = kNoContact;
    NiPoint3 m_kContactPoint = NiPoint3(kNoContact, kNoContact, kNoContact);
    NiPoint3 m_kContactNormal = NiPoint3(kNoContact, kNoContact, kNoContact);
    uint32_t m_uiEvaluations = 0;
};

class NiBoxSphereContactSearch : public NiContactTimeSearch
{
public:
    NiBoxSphereContactSearch(const NiBox& box, const NiSphere& sphere, float interval);

protected:
    float Distance(const NiPoint3& v1, const NiPoint3& v2, float time) override;
    void ComputeContact(const NiPoint3& v1, const NiPoint3& v2) override;

private:
    NiBox m_kBox;
    NiSphere m_kSphere;
    float m_fScale;
    float m_afBoxCoordinate[3] = {kNoContact, kNoContact, kNoContact};
};

class NiBoxCapsuleContactSearch : public NiContactTimeSearch
{
public:
    NiBoxCapsuleContactSearch(const NiBox& box, const NiCapsule& capsule, float interval);

protected:
    float Distance(const NiPoint3& v1, const NiPoint3& v2, float time) override;
    void ComputeContact(const NiPoint3& v1, const NiPoint3& v2) override;

private:
    NiBox m_kBox;
    NiCapsule m_kCapsule;
    float m_fScale;
    float m_afBoxCoordinate[3] = {kNoContact, kNoContact, kNoContact};
};

class NiCapsuleSphereContactSearch : public NiContactTimeSearch
{
public:
    NiCapsuleSphereContactSearch(const NiCapsule& capsule, const NiSphere& sphere, float interval);

protected:
    float Distance(const NiPoint3& v1, const NiPoint3& v2, float time) override;
    void ComputeContact(const NiPoint3& v1, const NiPoint3& v2) override;

private:
    NiCapsule m_kCapsule;
    NiSphere m_kSphere;
    float m_fScale;
    float m_fSegmentParameter = kNoContact;
};

class NiCapsuleCapsuleContactSearch : public NiContactTimeSearch
{
public:
    NiCapsuleCapsuleContactSearch(const NiCapsule& capsule0, const NiCapsule& capsule1, float interval);

protected:
    float Distance(const NiPoint3& v1, const NiPoint3& v2, float time) override;
    void ComputeContact(const NiPoint3& v1, const NiPoint3& v2) override;

private:
    NiCapsule m_kCapsule0;
    NiCapsule m_kCapsule1;
    float m_fScale;
    float m_fParameter0 = kNoContact;
    float m_fParameter1 = kNoContact;
};

// The triangle is a, b, c with its edges taken as c - a and b - a.
class NiCapsuleTriangleContactSearch : public NiContactTimeSearch
{
public:
    NiCapsuleTriangleContactSearch(const NiPoint3& a, const NiPoint3& b, const NiCapsule& capsule,
                                   float interval, const NiPoint3& c);

protected:
    float Distance(const NiPoint3& v1, const NiPoint3& v2, float time) override;
    void ComputeContact(const NiPoint3& v1, const NiPoint3& v2) override;

private:
    NiTrigon m_kTriangle;
    NiCapsule m_kCapsule;
    float m_fScale;
    float m_fS = kNoContact;
    float m_fT = kNoContact;
};

class NiSphereTriangleContactSearch : public NiContactTimeSearch
{
public:
    NiSphereTriangleContactSearch(const NiPoint3& a, const NiPoint3& b, const NiSphere& sphere,
                                  float interval, const NiPoint3& c);

protected:
    float Distance(const NiPoint3& v1, const NiPoint3& v2, float time) override;
    void ComputeContact(const NiPoint3& v1, const NiPoint3& v2) override;

private:
    NiTrigon m_kTriangle;
    NiSphere m_kSphere;
    float m_fScale;
    float m_fS = kNoContact;
    float m_fT = kNoContact;
};
