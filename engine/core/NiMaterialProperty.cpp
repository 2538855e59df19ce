// The material property: unique indices, defaults, stream form, cloning and comparison.
#include "engine/core/NiMaterialProperty.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

#include <atomic>

NiImplementRTTI(NiMaterialProperty, NiProperty);

namespace
{
// Incremented before use: the first material property gets 2.
std::atomic<int32_t> s_indexCounter{1};
std::atomic<NiMaterialProperty::PurgeCallback> s_purge{nullptr};
} // namespace

NiMaterialProperty::NiMaterialProperty() : m_iIndex(++s_indexCounter) {}

NiMaterialProperty::~NiMaterialProperty()
{
    if (PurgeCallback purge = s_purge.load())
    {
        purge(this);
    }
}

void NiMaterialProperty::SetPurgeCallback(PurgeCallback callback)
{
    s_purge.store(callback);
}

void NiMaterialProperty::StaticStartup()
{
    NiPropertyState::SetDefaultProperty(new NiMaterialProperty);
}

NiObject* NiMaterialProperty::CreateClone(NiCloningProcess& cloning)
{
    // The clone keeps its own index and has no renderer data.
    auto* clone = new NiMaterialProperty;
    CopyMembers(clone, cloning);
    clone->m_amb = m_amb;
    clone->m_diff = m_diff;
    clone->m_spec = m_spec;
    clone->m_emit = m_emit;
    clone->m_fShine = m_fShine;
    clone->m_fAlpha = m_fAlpha;
    return clone;
}

void NiMaterialProperty::LoadBinary(NiStream& stream)
{
    NiProperty::LoadBinary(stream);
    m_amb.LoadBinary(stream);
    m_diff.LoadBinary(stream);
    m_spec.LoadBinary(stream);
    m_emit.LoadBinary(stream);
    stream.Read(m_fShine);
    stream.Read(m_fAlpha);
}

void NiMaterialProperty::SaveBinary(NiStream& stream)
{
    NiProperty::SaveBinary(stream);
    m_amb.SaveBinary(stream);
    m_diff.SaveBinary(stream);
    m_spec.SaveBinary(stream);
    m_emit.SaveBinary(stream);
    stream.Write(m_fShine);
    stream.Write(m_fAlpha);
}

bool NiMaterialProperty::IsEqual(NiObject* object)
{
    if (!NiProperty::IsEqual(object))
    {
        return false;
    }
    const auto* other = static_cast<NiMaterialProperty*>(object);
    return m_amb == other->m_amb && m_diff == other->m_diff && m_spec == other->m_spec &&
           m_emit == other->m_emit && m_fShine == other->m_fShine && m_fAlpha == other->m_fAlpha;
}

void NiMaterialProperty::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiProperty::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString(GetRTTI()->GetName()));
    NiAddViewerString(strings, NiGetViewerString("m_amb", m_amb));
    NiAddViewerString(strings, NiGetViewerString("m_diff", m_diff));
    NiAddViewerString(strings, NiGetViewerString("m_spec", m_spec));
    NiAddViewerString(strings, NiGetViewerString("m_emit", m_emit));
    NiAddViewerString(strings, NiGetViewerString("m_fShine", m_fShine));
    NiAddViewerString(strings, NiGetViewerString("m_fAlpha", m_fAlpha));
}
