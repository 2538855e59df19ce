// The effective render state of a scene object: one property per property type, inherited from
// the parent and overridden by the object's own properties. States are shared between an object
// and its parent whenever the object adds no property of its own.
#pragma once

#include "engine/core/NiProperty.h"
#include "engine/core/NiRefObject.h"

class NiPropertyState : public NiRefObject
{
public:
    // Every slot holds its class's default property.
    NiPropertyState();
    NiPropertyState(const NiPropertyState& other);
    NiPropertyState& operator=(const NiPropertyState& other);
    ~NiPropertyState() override;

    // Stores the property in the slot of its type; null is ignored.
    void SetProperty(NiProperty* property);
    // Copies the twelve slots, in type order, into a caller's array; returns 12.
    uint32_t GetProperties(NiProperty* properties[NiProperty::MAX_TYPES]) const;
    // The effective property of a type; null for an unknown type. Inline: every draw's shader
    // constants ask for several.
    NiProperty* GetProperty(int32_t type) const
    {
        return type >= 0 && type < NiProperty::MAX_TYPES ? static_cast<NiProperty*>(m_aspProps[type])
                                                         : nullptr;
    }
    NiProperty* operator[](int32_t type) const { return GetProperty(type); }

    // The class-level default of each property type, which every new state starts from. Each
    // property class installs its default at engine start-up; the core library releases them.
    static void SetDefaultProperty(NiProperty* property);
    static NiProperty* GetDefaultProperty(int32_t type);
    static void ReleaseDefaultProperties();

private:
    NiPropertyPtr m_aspProps[NiProperty::MAX_TYPES];
};

NiSmartPointer(NiPropertyState);

// The state's property of a type, else the class default of that type (also for a null state).
template <class T> const T* NiGetPropertyOrDefault(const NiPropertyState* state, int32_t type)
{
    NiProperty* property = state != nullptr ? state->GetProperty(type) : nullptr;
    if (property == nullptr)
    {
        property = NiPropertyState::GetDefaultProperty(type);
    }
    return static_cast<const T*>(property);
}
