// The collider chain, the planar and spherical colliders, and their manager.
#include "engine/particles/NiPSysColliders.h"

#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/particles/NiPSysData.h"
#include "engine/particles/NiPSysLifeCycleModifiers.h"
#include "engine/particles/NiPSysReferenceObject.h"

#include <algorithm>
#include <cmath>

NiImplementRTTI(NiPSysCollider, NiObject);
NiImplementRTTI(NiPSysPlanarCollider, NiPSysCollider);
NiImplementRTTI(NiPSysSphericalCollider, NiPSysCollider);
NiImplementRTTI(NiPSysColliderManager, NiPSysModifier);

namespace
{
constexpr float kColliderContact = 0.001f;

void ReadColliderPoint(NiStream& stream, NiPoint3& point)
{
    stream.Read(point.x);
    stream.Read(point.y);
    stream.Read(point.z);
}

void WriteColliderPoint(NiStream& stream, const NiPoint3& point)
{
    stream.Write(point.x);
    stream.Write(point.y);
    stream.Write(point.z);
}

bool ReadColliderBool(NiStream& stream)
{
    uint8_t value = 0;
    stream.Read(value);
    return value != 0;
}

void WriteColliderBool(NiStream& stream, bool value)
{
    const uint8_t byte = value ? 1 : 0;
    stream.Write(byte);
}

NiPSysCollider* LinkedCollider(NiStream& stream)
{
    return stream.GetLinkedObject<NiPSysCollider>();
}

bool SameColliderChain(NiPSysCollider* a, NiPSysCollider* b)
{
    if (a == nullptr || b == nullptr)
    {
        return a == b;
    }
    return a->IsEqual(b);
}

NiTransform SystemWorldTransform(NiParticleSystem* system)
{
    return system != nullptr ? system->GetWorldTransform() : NiTransform();
}

// The nudge that keeps a contact point on the particle's side of the plane.
float OvershootStep()
{
    static const float step = std::pow(2.0f, -21.0f);
    return step;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Collider chain

NiPSysCollider::~NiPSysCollider() = default;

void NiPSysCollider::SetNext(NiPSysCollider* next)
{
    m_spNext = next;
}

NiParticleSystem* NiPSysCollider::GetSystem() const
{
    return m_pkManager != nullptr ? m_pkManager->GetSystemPointer() : nullptr;
}

NiPSysCollider* NiPSysCollider::TestNext(bool found, float start, float& end, NiPSysData* data,
                                         uint16_t particle)
{
    if (m_spNext != nullptr)
    {
        if (NiPSysCollider* later = m_spNext->Test(start, end, data, particle))
        {
            return later;
        }
    }
    return found ? this : nullptr;
}

void NiPSysCollider::Resolve(float time, NiPSysData* data, uint16_t particle)
{
    data->GetVertices()[particle] = m_kCollisionPoint;
    if (m_bSpawnOnCollide && m_pkSpawnModifier != nullptr)
    {
        m_pkSpawnModifier->SpawnParticles(time, m_fCollisionTime, particle, GetSystem());
    }
    if (m_bDieOnCollide)
    {
        data->RemoveParticle(particle);
    }
}

void NiPSysCollider::CopyMembers(NiPSysCollider* dest, NiCloningProcess& cloning)
{
    cloning.GetCloneMap().SetAt(this, dest);
    dest->m_fBounce = m_fBounce;
    dest->m_bSpawnOnCollide = m_bSpawnOnCollide;
    dest->m_bDieOnCollide = m_bDieOnCollide;
    if (m_spNext != nullptr)
    {
        dest->m_spNext = static_cast<NiPSysCollider*>(m_spNext->Clone(cloning));
    }
}

void NiPSysCollider::ProcessClone(NiCloningProcess& cloning)
{
    NiObject::ProcessClone(cloning);
    auto* clone = static_cast<NiPSysCollider*>(cloning.FindClone(this));
    if (clone != nullptr && clone != this)
    {
        clone->m_pkSpawnModifier = psysref::CloneOrSame(cloning, m_pkSpawnModifier);
        clone->m_pkManager = psysref::CloneOrSame(cloning, m_pkManager);
    }
    if (m_spNext != nullptr)
    {
        m_spNext->ProcessClone(cloning);
    }
}

void NiPSysCollider::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
    stream.Read(m_fBounce);
    m_bSpawnOnCollide = ReadColliderBool(stream);
    m_bDieOnCollide = ReadColliderBool(stream);
    stream.ReadLinkID();
    stream.ReadLinkID();
    stream.ReadLinkID();
}

void NiPSysCollider::LinkObject(NiStream& stream)
{
    NiObject::LinkObject(stream);
    stream.GetUncountedLink<&NiPSysCollider::m_pkSpawnModifier>(this);
    stream.GetUncountedLink<&NiPSysCollider::m_pkManager>(this);
    NiPSysCollider* next = LinkedCollider(stream);
    // The chain is walked recursively, so it must end: a link that closes a loop fails the load.
    // Links made earlier never form a loop, so this walk ends.
    for (NiPSysCollider* walk = next; walk != nullptr; walk = walk->m_spNext)
    {
        if (walk == this)
        {
            stream.MarkCorrupt();
            next = nullptr;
            break;
        }
    }
    m_spNext = next;
}

void NiPSysCollider::PostLinkObject(NiStream& stream)
{
    NiObject::PostLinkObject(stream);
    // Neither pointer is counted: keep the manager only when its chain holds this collider, and
    // the spawn modifier only when the manager's system keeps it.
    if (m_pkManager != nullptr)
    {
        bool held = false;
        for (NiPSysCollider* walk = m_pkManager->GetColliders(); walk != nullptr; walk = walk->m_spNext)
        {
            if (walk == this)
            {
                held = true;
                break;
            }
        }
        if (!held)
        {
            m_pkManager = nullptr;
        }
    }
    NiParticleSystem* system = GetSystem();
    if (m_pkSpawnModifier != nullptr && (system == nullptr || !system->HasModifier(m_pkSpawnModifier)))
    {
        m_pkSpawnModifier = nullptr;
    }
}

bool NiPSysCollider::RegisterStreamables(NiStream& stream)
{
    if (!NiObject::RegisterStreamables(stream))
    {
        return false;
    }
    if (m_spNext != nullptr)
    {
        m_spNext->RegisterStreamables(stream);
    }
    return true;
}

void NiPSysCollider::SaveBinary(NiStream& stream)
{
    NiObject::SaveBinary(stream);
    stream.Write(m_fBounce);
    WriteColliderBool(stream, m_bSpawnOnCollide);
    WriteColliderBool(stream, m_bDieOnCollide);
    stream.SaveLinkID(m_pkSpawnModifier);
    stream.SaveLinkID(m_pkManager);
    stream.SaveLinkID(m_spNext);
}

bool NiPSysCollider::IsEqual(NiObject* object)
{
    if (!NiObject::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiPSysCollider*>(object);
    return m_fBounce == other->m_fBounce && m_bSpawnOnCollide == other->m_bSpawnOnCollide &&
           m_bDieOnCollide == other->m_bDieOnCollide &&
           psysref::SameObject(m_pkSpawnModifier, other->m_pkSpawnModifier) &&
           (m_pkManager == nullptr) == (other->m_pkManager == nullptr) &&
           SameColliderChain(m_spNext, other->m_spNext);
}

void NiPSysCollider::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiObject::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysCollider"));
    NiAddViewerString(strings, NiGetViewerString("Bounce", m_fBounce));
    NiAddViewerString(strings, NiGetViewerString("Spawn on Collide", m_bSpawnOnCollide));
    NiAddViewerString(strings, NiGetViewerString("Die on Collide", m_bDieOnCollide));
    NiAddViewerString(strings, NiGetViewerString("Spawn Modifier",
                                                 m_pkSpawnModifier != nullptr
                                                     ? static_cast<const char*>(m_pkSpawnModifier->GetName())
                                                     : "None"));
    NiAddViewerString(strings, NiGetViewerString("Manager", static_cast<const void*>(m_pkManager)));
    if (m_spNext != nullptr)
    {
        m_spNext->GetViewerStrings(strings);
    }
}

// ---------------------------------------------------------------------------------------------
// Planar collider

NiPSysPlanarCollider::NiPSysPlanarCollider(const NiPoint3& xAxis, const NiPoint3& yAxis)
    : m_kXAxis(xAxis), m_kYAxis(yAxis)
{
}

bool NiPSysPlanarCollider::IsInside(const NiPoint3& point) const
{
    const NiPoint3 x = m_kRotation * m_kXAxis;
    const NiPoint3 y = m_kRotation * m_kYAxis;
    const NiPoint3 offset = point - m_kCentre;
    const float alongX = x * offset;
    const float alongY = y * offset;
    return alongX * alongX * x.SqrLength() < m_fHalfWidthSqr &&
           alongY * alongY * y.SqrLength() < m_fHalfHeightSqr;
}

void NiPSysPlanarCollider::PrepareUpdate()
{
    const bool computed = m_kNormal != NiPoint3(0.0f, 0.0f, 0.0f) || m_fPlaneConstant != 0.0f;
    NiParticleSystem* system = GetSystem();
    const bool unchanged = computed && (m_pkColliderObj == nullptr ||
                                        (m_pkColliderObj->GetWorldTransform() == m_kLastColliderTransform &&
                                         SystemWorldTransform(system) == m_kLastSystemTransform));
    if (!unchanged)
    {
        m_kCentre = NiPoint3(0.0f, 0.0f, 0.0f);
        m_kRotation = NiMatrix3::IDENTITY;
        m_kNormal = m_kXAxis.Cross(m_kYAxis);
        m_kNormal.Unitize();
        float width = m_fWidth;
        float height = m_fHeight;
        if (m_pkColliderObj != nullptr)
        {
            const NiTransform transform = psysref::ObjectToSystem(system, m_pkColliderObj);
            m_kCentre = transform.m_Translate;
            m_kRotation = transform.m_Rotate;
            m_kNormal = m_kRotation * m_kNormal;
            m_kNormal.Unitize();
            width *= transform.m_fScale;
            height *= transform.m_fScale;
            m_kLastColliderTransform = m_pkColliderObj->GetWorldTransform();
            m_kLastSystemTransform = SystemWorldTransform(system);
        }
        m_fHalfWidthSqr = (width * 0.5f) * (width * 0.5f);
        m_fHalfHeightSqr = (height * 0.5f) * (height * 0.5f);
        m_fPlaneConstant = m_kNormal * m_kCentre;
    }
    if (m_spNext != nullptr)
    {
        m_spNext->PrepareUpdate();
    }
}

NiPSysCollider* NiPSysPlanarCollider::Test(float start, float& end, NiPSysData* data, uint16_t particle)
{
    const NiPoint3& p = data->GetVertices()[particle];
    const NiPoint3& v = data->GetParticleInfo()[particle].m_kVelocity;
    const float before = m_kNormal * p - m_fPlaneConstant;
    bool found = false;
    if (std::fabs(before) < kColliderContact)
    {
        if (!IsInside(p))
        {
            return TestNext(false, start, end, data, particle);
        }
        end = start;
        m_fCollisionTime = start;
        m_kCollisionPoint = p;
        return this;
    }
    const float span = end - start;
    const float change = m_kNormal * (v * span);
    float after = before + change;
    if (std::fabs(after) < kColliderContact)
    {
        after = 0.0f;
    }
    if (after * before < 0.0f)
    {
        const float tau = -(span / change) * before;
        NiPoint3 contact = p + v * tau;
        if ((m_kNormal * contact - m_fPlaneConstant) * before < 0.0f)
        {
            const float largest =
                std::max(std::fabs(contact.x), std::max(std::fabs(contact.y), std::fabs(contact.z)));
            const NiPoint3 nudge = m_kNormal * (OvershootStep() * largest);
            if (before < 0.0f)
            {
                contact -= nudge;
            }
            else
            {
                contact += nudge;
            }
        }
        if (IsInside(contact))
        {
            end = start + tau;
            m_fCollisionTime = start + tau;
            m_kCollisionPoint = contact;
            found = true;
        }
    }
    return TestNext(found, start, end, data, particle);
}

void NiPSysPlanarCollider::Resolve(float time, NiPSysData* data, uint16_t particle)
{
    NiPoint3& v = data->GetParticleInfo()[particle].m_kVelocity;
    const float along = m_kNormal * v;
    if (m_fCollisionTime == time && along < kColliderContact)
    {
        v -= m_kNormal * along;
    }
    else
    {
        v = (v - m_kNormal * (2.0f * along)) * m_fBounce;
    }
    NiPSysCollider::Resolve(time, data, particle);
}

NiObject* NiPSysPlanarCollider::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiPSysPlanarCollider;
    CopyMembers(clone, cloning);
    clone->m_fWidth = m_fWidth;
    clone->m_fHeight = m_fHeight;
    clone->m_kXAxis = m_kXAxis;
    clone->m_kYAxis = m_kYAxis;
    return clone;
}

void NiPSysPlanarCollider::ProcessClone(NiCloningProcess& cloning)
{
    auto* clone = static_cast<NiPSysPlanarCollider*>(cloning.FindClone(this));
    if (clone != nullptr && clone != this)
    {
        clone->m_pkColliderObj = psysref::CloneOrSame(cloning, m_pkColliderObj);
    }
    NiPSysCollider::ProcessClone(cloning);
}

void NiPSysPlanarCollider::LoadBinary(NiStream& stream)
{
    NiPSysCollider::LoadBinary(stream);
    stream.ReadLinkID();
    stream.Read(m_fWidth);
    stream.Read(m_fHeight);
    ReadColliderPoint(stream, m_kXAxis);
    ReadColliderPoint(stream, m_kYAxis);
}

void NiPSysPlanarCollider::LinkObject(NiStream& stream)
{
    NiPSysCollider::LinkObject(stream);
    stream.GetUncountedLink<&NiPSysPlanarCollider::m_pkColliderObj>(this);
}

void NiPSysPlanarCollider::SaveBinary(NiStream& stream)
{
    NiPSysCollider::SaveBinary(stream);
    stream.SaveLinkID(m_pkColliderObj);
    stream.Write(m_fWidth);
    stream.Write(m_fHeight);
    WriteColliderPoint(stream, m_kXAxis);
    WriteColliderPoint(stream, m_kYAxis);
}

bool NiPSysPlanarCollider::IsEqual(NiObject* object)
{
    if (!NiPSysCollider::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiPSysPlanarCollider*>(object);
    return psysref::SameObject(m_pkColliderObj, other->m_pkColliderObj) && m_fWidth == other->m_fWidth &&
           m_fHeight == other->m_fHeight && !(m_kXAxis != other->m_kXAxis) && !(m_kYAxis != other->m_kYAxis);
}

void NiPSysPlanarCollider::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPSysCollider::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysPlanarCollider"));
    NiAddViewerString(strings, NiGetViewerString("Collider Object", psysref::NameOrNone(m_pkColliderObj)));
    NiAddViewerString(strings, NiGetViewerString("Width", m_fWidth));
    NiAddViewerString(strings, NiGetViewerString("Height", m_fHeight));
    NiAddViewerString(strings, NiGetViewerString("X-Axis", m_kXAxis));
    NiAddViewerString(strings, NiGetViewerString("Y-Axis", m_kYAxis));
}

// ---------------------------------------------------------------------------------------------
// Spherical collider

void NiPSysSphericalCollider::PrepareUpdate()
{
    NiParticleSystem* system = GetSystem();
    const bool unchanged = m_bComputed && m_pkColliderObj != nullptr &&
                           m_pkColliderObj->GetWorldTransform() == m_kLastColliderTransform &&
                           SystemWorldTransform(system) == m_kLastSystemTransform;
    if (!unchanged)
    {
        if (m_pkColliderObj != nullptr)
        {
            const NiTransform transform = psysref::ObjectToSystem(system, m_pkColliderObj);
            m_kCentre = transform.m_Translate;
            m_fScaledRadius = m_fRadius * transform.m_fScale;
            m_kLastColliderTransform = m_pkColliderObj->GetWorldTransform();
            m_kLastSystemTransform = SystemWorldTransform(system);
        }
        else
        {
            // Without an object the sphere sits at the system's origin, unscaled.
            m_kCentre = NiPoint3(0.0f, 0.0f, 0.0f);
            m_fScaledRadius = m_fRadius;
        }
        m_fScaledRadiusSqr = m_fScaledRadius * m_fScaledRadius;
        m_bComputed = true;
    }
    if (m_spNext != nullptr)
    {
        m_spNext->PrepareUpdate();
    }
}

NiPSysCollider* NiPSysSphericalCollider::Test(float start, float& end, NiPSysData* data, uint16_t particle)
{
    const NiPoint3& p = data->GetVertices()[particle];
    const NiPoint3& v = data->GetParticleInfo()[particle].m_kVelocity;
    const NiPoint3 offset = p - m_kCentre;
    const float surface = offset.SqrLength() - m_fScaledRadiusSqr;
    const float speedSqr = v.SqrLength();
    bool found = false;
    // A particle on the surface, or one not moving, meets nothing here.
    if (std::fabs(surface) > kColliderContact && speedSqr != 0.0f)
    {
        const bool inside = -surface > kColliderContact;
        float closest = -(v * offset);
        if (inside || closest > 0.0f)
        {
            closest /= speedSqr;
            const float nearestSqr = (p + v * closest - m_kCentre).SqrLength();
            if (inside || m_fScaledRadiusSqr > nearestSqr)
            {
                const float half = std::sqrt((m_fScaledRadiusSqr - nearestSqr) / speedSqr);
                const float tau = inside ? closest + half : closest - half;
                if (tau < end - start)
                {
                    end = start + tau;
                    m_fCollisionTime = start + tau;
                    m_kCollisionPoint = p + v * tau;
                    found = true;
                }
            }
        }
    }
    return TestNext(found, start, end, data, particle);
}

void NiPSysSphericalCollider::Resolve(float time, NiPSysData* data, uint16_t particle)
{
    NiPoint3& v = data->GetParticleInfo()[particle].m_kVelocity;
    const NiPoint3 normal = (m_kCollisionPoint - m_kCentre) / m_fScaledRadius;
    const float along = v * normal;
    v = (v - normal * (2.0f * along)) * m_fBounce;
    NiPSysCollider::Resolve(time, data, particle);
}

NiObject* NiPSysSphericalCollider::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiPSysSphericalCollider;
    CopyMembers(clone, cloning);
    clone->m_fRadius = m_fRadius;
    return clone;
}

void NiPSysSphericalCollider::ProcessClone(NiCloningProcess& cloning)
{
    auto* clone = static_cast<NiPSysSphericalCollider*>(cloning.FindClone(this));
    if (clone != nullptr && clone != this)
    {
        clone->m_pkColliderObj = psysref::CloneOrSame(cloning, m_pkColliderObj);
    }
    NiPSysCollider::ProcessClone(cloning);
}

void NiPSysSphericalCollider::LoadBinary(NiStream& stream)
{
    NiPSysCollider::LoadBinary(stream);
    stream.ReadLinkID();
    stream.Read(m_fRadius);
}

void NiPSysSphericalCollider::LinkObject(NiStream& stream)
{
    NiPSysCollider::LinkObject(stream);
    stream.GetUncountedLink<&NiPSysSphericalCollider::m_pkColliderObj>(this);
}

void NiPSysSphericalCollider::SaveBinary(NiStream& stream)
{
    NiPSysCollider::SaveBinary(stream);
    stream.SaveLinkID(m_pkColliderObj);
    stream.Write(m_fRadius);
}

bool NiPSysSphericalCollider::IsEqual(NiObject* object)
{
    if (!NiPSysCollider::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiPSysSphericalCollider*>(object);
    return psysref::SameObject(m_pkColliderObj, other->m_pkColliderObj) && m_fRadius == other->m_fRadius;
}

void NiPSysSphericalCollider::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPSysCollider::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysSphericalCollider"));
    NiAddViewerString(strings, NiGetViewerString("Collider Object", psysref::NameOrNone(m_pkColliderObj)));
    NiAddViewerString(strings, NiGetViewerString("Radius", m_fRadius));
}

// ---------------------------------------------------------------------------------------------
// Manager

NiPSysColliderManager::NiPSysColliderManager(const char* name, NiPSysCollider* first)
    : NiPSysModifier(name, ORDER_COLLIDER), m_spColliders(first)
{
}

NiPSysColliderManager::~NiPSysColliderManager()
{
    ReleaseChain();
}

void NiPSysColliderManager::ReleaseChain()
{
    // A collider kept alive elsewhere must not point back at a manager that let it go.
    for (NiPSysCollider* walk = m_spColliders; walk != nullptr; walk = walk->GetNext())
    {
        if (walk->GetManager() == this)
        {
            walk->SetManager(nullptr);
        }
    }
}

void NiPSysColliderManager::SetColliders(NiPSysCollider* first)
{
    if (first == m_spColliders)
    {
        return;
    }
    NiPSysColliderPtr keep = first;
    ReleaseChain();
    m_spColliders = first;
}

void NiPSysColliderManager::Update(float time, NiPSysData* data)
{
    if (m_spColliders != nullptr && data->GetActiveVertexCount() != 0)
    {
        m_spColliders->PrepareUpdate();
    }
    const float start = m_pkTarget != nullptr ? m_pkTarget->GetLastTime() : time;
    NiParticleInfo* info = data->GetParticleInfo();
    uint32_t i = 0;
    while (i < data->GetActiveVertexCount())
    {
        const auto index = static_cast<uint16_t>(i);
        float end = time;
        NiPSysCollider* hit =
            m_spColliders != nullptr ? m_spColliders->Test(start, end, data, index) : nullptr;
        if (hit == nullptr)
        {
            info[i].m_fLastUpdate = start;
            ++i;
            continue;
        }
        const bool dies = hit->GetDieOnCollide();
        hit->Resolve(time, data, index);
        if (dies)
        {
            // The last particle moved into this slot: test it here, keeping its own time.
            continue;
        }
        info[i].m_fLastUpdate = end;
        ++i;
    }
}

void NiPSysColliderManager::RemoveCollider(NiPSysCollider* collider)
{
    if (collider == nullptr)
    {
        return;
    }
    NiPSysCollider* previous = nullptr;
    for (NiPSysCollider* walk = m_spColliders; walk != nullptr; walk = walk->GetNext())
    {
        if (walk == collider)
        {
            // Held while the links move, so it outlives being unlinked.
            NiPSysColliderPtr keep = collider;
            collider->SetManager(nullptr);
            if (previous == nullptr)
            {
                m_spColliders = collider->GetNext();
            }
            else
            {
                previous->SetNext(collider->GetNext());
            }
            collider->SetNext(nullptr);
            return;
        }
        previous = walk;
    }
}

NiObject* NiPSysColliderManager::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiPSysColliderManager;
    CopyMembers(clone, cloning);
    if (m_spColliders != nullptr)
    {
        clone->m_spColliders = static_cast<NiPSysCollider*>(m_spColliders->Clone(cloning));
    }
    return clone;
}

void NiPSysColliderManager::ProcessClone(NiCloningProcess& cloning)
{
    NiPSysModifier::ProcessClone(cloning);
    if (m_spColliders != nullptr)
    {
        m_spColliders->ProcessClone(cloning);
    }
}

void NiPSysColliderManager::LoadBinary(NiStream& stream)
{
    NiPSysModifier::LoadBinary(stream);
    stream.ReadLinkID();
}

void NiPSysColliderManager::LinkObject(NiStream& stream)
{
    NiPSysModifier::LinkObject(stream);
    m_spColliders = LinkedCollider(stream);
}

bool NiPSysColliderManager::RegisterStreamables(NiStream& stream)
{
    if (!NiPSysModifier::RegisterStreamables(stream))
    {
        return false;
    }
    if (m_spColliders != nullptr)
    {
        m_spColliders->RegisterStreamables(stream);
    }
    return true;
}

void NiPSysColliderManager::SaveBinary(NiStream& stream)
{
    NiPSysModifier::SaveBinary(stream);
    stream.SaveLinkID(m_spColliders);
}

bool NiPSysColliderManager::IsEqual(NiObject* object)
{
    return NiPSysModifier::IsEqual(object) &&
           SameColliderChain(m_spColliders, static_cast<NiPSysColliderManager*>(object)->m_spColliders);
}

void NiPSysColliderManager::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPSysModifier::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysColliderManager"));
    if (m_spColliders != nullptr)
    {
        m_spColliders->GetViewerStrings(strings);
    }
}
