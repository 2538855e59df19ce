// Colliders: planes (rectangles) and spheres placed by scene objects that particles bounce off,
// and the modifier that holds a chain of them and finds each particle's earliest collision.
#pragma once

#include "engine/core/NiObject.h"
#include "engine/core/math/NiMatrix3.h"
#include "engine/core/math/NiPoint3.h"
#include "engine/core/math/NiTransform.h"
#include "engine/particles/NiPSysModifier.h"

class NiAVObject;
class NiPSysColliderManager;
class NiPSysSpawnModifier;

class NiPSysCollider : public NiObject
{
    NiDeclareRTTI;

public:
    ~NiPSysCollider() override;

    // The collider of the chain from here with the earliest collision of particle `particle`
    // within [start, end], or null; `end` is lowered to each collision found.
    virtual NiPSysCollider* Test(float start, float& end, NiPSysData* data, uint16_t particle) = 0;
    // Bounces the particle, places it on the contact point, then spawns from it or removes it.
    virtual void Resolve(float time, NiPSysData* data, uint16_t particle);
    // Brings the shapes of this collider and the rest of the chain up to date.
    virtual void PrepareUpdate() = 0;

    float GetBounce() const { return m_fBounce; }
    void SetBounce(float bounce) { m_fBounce = bounce; }
    bool GetSpawnOnCollide() const { return m_bSpawnOnCollide; }
    void SetSpawnOnCollide(bool spawn) { m_bSpawnOnCollide = spawn; }
    bool GetDieOnCollide() const { return m_bDieOnCollide; }
    void SetDieOnCollide(bool die) { m_bDieOnCollide = die; }
    NiPSysSpawnModifier* GetSpawnModifier() const { return m_pkSpawnModifier; }
    void SetSpawnModifier(NiPSysSpawnModifier* modifier) { m_pkSpawnModifier = modifier; }
    NiPSysColliderManager* GetManager() const { return m_pkManager; }
    void SetManager(NiPSysColliderManager* manager) { m_pkManager = manager; }
    NiPSysCollider* GetNext() const { return m_spNext; }
    void SetNext(NiPSysCollider* next);
    const NiPoint3& GetCollisionPoint() const { return m_kCollisionPoint; }
    float GetCollisionTime() const { return m_fCollisionTime; }

    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    void PostLinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void ProcessClone(NiCloningProcess& cloning) override;

protected:
    NiPSysCollider() = default;
    void CopyMembers(NiPSysCollider* dest, NiCloningProcess& cloning);
    // The end of Test: the rest of the chain's answer when it found an earlier collision, else
    // this collider when it found one.
    NiPSysCollider* TestNext(bool found, float start, float& end, NiPSysData* data, uint16_t particle);
    // The space the shapes are worked out in: the manager's particle system, or none.
    NiParticleSystem* GetSystem() const;

    float m_fBounce = 1.0f;
    bool m_bSpawnOnCollide = false;
    bool m_bDieOnCollide = false;
    // Not counted: both live in the same particle system as this collider.
    NiPSysSpawnModifier* m_pkSpawnModifier = nullptr;
    NiPSysColliderManager* m_pkManager = nullptr;
    NiPoint3 m_kCollisionPoint = NiPoint3(0.0f, 0.0f, 0.0f);
    float m_fCollisionTime = 0.0f;
    NiPointer<NiPSysCollider> m_spNext;
};

NiSmartPointer(NiPSysCollider);

class NiPSysPlanarCollider : public NiPSysCollider
{
    NiDeclareRTTI;

public:
    NiPSysPlanarCollider() = default;
    NiPSysPlanarCollider(const NiPoint3& xAxis, const NiPoint3& yAxis);

    NiPSysCollider* Test(float start, float& end, NiPSysData* data, uint16_t particle) override;
    void Resolve(float time, NiPSysData* data, uint16_t particle) override;
    void PrepareUpdate() override;

    NiAVObject* GetColliderObj() const { return m_pkColliderObj; }
    void SetColliderObj(NiAVObject* object) { m_pkColliderObj = object; }
    float GetWidth() const { return m_fWidth; }
    void SetWidth(float width) { m_fWidth = width; }
    float GetHeight() const { return m_fHeight; }
    void SetHeight(float height) { m_fHeight = height; }
    const NiPoint3& GetXAxis() const { return m_kXAxis; }
    void SetXAxis(const NiPoint3& axis) { m_kXAxis = axis; }
    const NiPoint3& GetYAxis() const { return m_kYAxis; }
    void SetYAxis(const NiPoint3& axis) { m_kYAxis = axis; }
    const NiPoint3& GetPlaneNormal() const { return m_kNormal; }
    float GetPlaneConstant() const { return m_fPlaneConstant; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void ProcessClone(NiCloningProcess& cloning) override;

private:
    bool IsInside(const NiPoint3& point) const;

    NiAVObject* m_pkColliderObj = nullptr;
    float m_fWidth = 1.0f;
    float m_fHeight = 1.0f;
    NiPoint3 m_kXAxis = NiPoint3(1.0f, 0.0f, 0.0f);
    NiPoint3 m_kYAxis = NiPoint3(0.0f, 1.0f, 0.0f);

    float m_fHalfWidthSqr = 0.0f;
    float m_fHalfHeightSqr = 0.0f;
    NiPoint3 m_kNormal = NiPoint3(0.0f, 0.0f, 0.0f);
    float m_fPlaneConstant = 0.0f;
    NiPoint3 m_kCentre = NiPoint3(0.0f, 0.0f, 0.0f);
    NiMatrix3 m_kRotation = NiMatrix3::IDENTITY;
    NiTransform m_kLastColliderTransform;
    NiTransform m_kLastSystemTransform;
};

class NiPSysSphericalCollider : public NiPSysCollider
{
    NiDeclareRTTI;

public:
    NiPSysSphericalCollider() = default;

    NiPSysCollider* Test(float start, float& end, NiPSysData* data, uint16_t particle) override;
    void Resolve(float time, NiPSysData* data, uint16_t particle) override;
    void PrepareUpdate() override;

    NiAVObject* GetColliderObj() const { return m_pkColliderObj; }
    void SetColliderObj(NiAVObject* object) { m_pkColliderObj = object; }
    float GetRadius() const { return m_fRadius; }
    void SetRadius(float radius) { m_fRadius = radius; }
    float GetScaledRadius() const { return m_fScaledRadius; }
    const NiPoint3& GetCentre() const { return m_kCentre; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void ProcessClone(NiCloningProcess& cloning) override;

private:
    NiAVObject* m_pkColliderObj = nullptr;
    float m_fRadius = 1.0f;

    bool m_bComputed = false;
    float m_fScaledRadius = 1.0f;
    float m_fScaledRadiusSqr = 1.0f;
    NiPoint3 m_kCentre = NiPoint3(0.0f, 0.0f, 0.0f);
    NiTransform m_kLastColliderTransform;
    NiTransform m_kLastSystemTransform;
};

class NiPSysColliderManager : public NiPSysModifier
{
    NiDeclareRTTI;

public:
    NiPSysColliderManager() = default;
    NiPSysColliderManager(const char* name, NiPSysCollider* first);
    ~NiPSysColliderManager() override;

    void Update(float time, NiPSysData* data) override;

    NiPSysCollider* GetColliders() const { return m_spColliders; }
    // Colliders of the chain it lets go stop naming it as their manager.
    void SetColliders(NiPSysCollider* first);
    // Unlinks the collider from the chain and clears its manager; one not in the chain is left.
    void RemoveCollider(NiPSysCollider* collider);

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void ProcessClone(NiCloningProcess& cloning) override;

private:
    void ReleaseChain();

    NiPSysColliderPtr m_spColliders;
};

NiSmartPointer(NiPSysColliderManager);
