// Modifier base: defaults, streaming of the common fields, cloning and comparison.
#include "engine/particles/NiPSysModifier.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/particles/NiParticleSystem.h"

NiImplementRTTI(NiPSysModifier, NiObject);

NiPSysModifier::NiPSysModifier(const char* name, uint32_t order) : m_kName(name), m_uiOrder(order) {}

void NiPSysModifier::InitializeNewParticle(NiPSysData*, uint16_t) {}

void NiPSysModifier::OnSystemReset() {}

void NiPSysModifier::CopyMembers(NiPSysModifier* dest, NiCloningProcess& cloning)
{
    cloning.GetCloneMap().SetAt(this, dest);
    dest->m_kName = m_kName;
    dest->m_uiOrder = m_uiOrder;
    dest->m_bActive = m_bActive;
}

void NiPSysModifier::ProcessClone(NiCloningProcess& cloning)
{
    NiObject::ProcessClone(cloning);
    auto* clone = static_cast<NiPSysModifier*>(cloning.FindClone(this));
    if (clone == nullptr || clone == this)
    {
        return;
    }
    auto* system = static_cast<NiParticleSystem*>(cloning.FindClone(m_pkTarget));
    clone->m_pkTarget = system != nullptr ? system : m_pkTarget;
}

void NiPSysModifier::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
    stream.LoadName(m_kName);
    stream.Read(m_uiOrder);
    // The owning system sets the pointer when it adds the modifier.
    stream.ReadLinkID();
    uint8_t active = 1;
    stream.Read(active);
    m_bActive = active != 0;
}

void NiPSysModifier::LinkObject(NiStream& stream)
{
    NiObject::LinkObject(stream);
    stream.GetObjectFromLinkID();
}

bool NiPSysModifier::RegisterStreamables(NiStream& stream)
{
    if (!NiObject::RegisterStreamables(stream))
    {
        return false;
    }
    stream.RegisterFixedString(m_kName);
    return true;
}

void NiPSysModifier::SaveBinary(NiStream& stream)
{
    NiObject::SaveBinary(stream);
    stream.SaveFixedString(m_kName);
    stream.Write(m_uiOrder);
    stream.SaveLinkID(m_pkTarget);
    const uint8_t active = m_bActive ? 1 : 0;
    stream.Write(active);
}

bool NiPSysModifier::IsEqual(NiObject* object)
{
    if (!NiObject::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiPSysModifier*>(object);
    return m_kName == other->m_kName && m_uiOrder == other->m_uiOrder && m_bActive == other->m_bActive;
}

void NiPSysModifier::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiObject::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysModifier"));
    NiAddViewerString(strings, NiGetViewerString("Name", static_cast<const char*>(m_kName)));
    NiAddViewerString(strings, NiGetViewerString("Order", m_uiOrder));
    NiAddViewerString(strings, NiGetViewerString("Active", m_bActive));
}
