// Property states: the twelve counted slots and the class-level defaults they start from.
#include "engine/core/NiPropertyState.h"

namespace
{
NiPropertyPtr s_defaults[NiProperty::MAX_TYPES];

bool ValidType(int32_t type)
{
    return type >= 0 && type < NiProperty::MAX_TYPES;
}
} // namespace

NiPropertyState::NiPropertyState()
{
    for (int32_t i = 0; i < NiProperty::MAX_TYPES; ++i)
    {
        m_aspProps[i] = s_defaults[i];
    }
}

NiPropertyState::NiPropertyState(const NiPropertyState& other) : NiRefObject()
{
    *this = other;
}

NiPropertyState& NiPropertyState::operator=(const NiPropertyState& other)
{
    for (int32_t i = 0; i < NiProperty::MAX_TYPES; ++i)
    {
        m_aspProps[i] = other.m_aspProps[i];
    }
    return *this;
}

NiPropertyState::~NiPropertyState()
{
    for (int32_t i = NiProperty::MAX_TYPES; i-- > 0;)
    {
        m_aspProps[i] = nullptr;
    }
}

void NiPropertyState::SetProperty(NiProperty* property)
{
    if (property == nullptr)
    {
        return;
    }
    const int32_t type = property->Type();
    if (ValidType(type))
    {
        m_aspProps[type] = property;
    }
}

uint32_t NiPropertyState::GetProperties(NiProperty* properties[NiProperty::MAX_TYPES]) const
{
    for (int32_t i = 0; i < NiProperty::MAX_TYPES; ++i)
    {
        properties[i] = m_aspProps[i];
    }
    return NiProperty::MAX_TYPES;
}

void NiPropertyState::SetDefaultProperty(NiProperty* property)
{
    if (property != nullptr && ValidType(property->Type()))
    {
        s_defaults[property->Type()] = property;
    }
}

NiProperty* NiPropertyState::GetDefaultProperty(int32_t type)
{
    return ValidType(type) ? static_cast<NiProperty*>(s_defaults[type]) : nullptr;
}

void NiPropertyState::ReleaseDefaultProperties()
{
    for (int32_t i = NiProperty::MAX_TYPES; i-- > 0;)
    {
        s_defaults[i] = nullptr;
    }
}
