// The engine's run-time type records: one per class, compared by address, each naming its class
// and pointing at its base class's record; and the kind tests built on them.
#pragma once

class NiObject;

class NiRTTI
{
public:
    constexpr NiRTTI(const char* name, const NiRTTI* baseRTTI) : m_name(name), m_baseRTTI(baseRTTI) {}
    NiRTTI(const NiRTTI&) = delete;
    NiRTTI& operator=(const NiRTTI&) = delete;

    const char* GetName() const { return m_name; }
    const NiRTTI* GetBaseRTTI() const { return m_baseRTTI; }
    // Whether `record` (null: no class) is `base` or one of the records below it derives from it.
    static bool Derives(const NiRTTI* record, const NiRTTI* base)
    {
        for (; record != nullptr; record = record->GetBaseRTTI())
        {
            if (record == base)
            {
                return true;
            }
        }
        return false;
    }

private:
    const char* m_name;
    const NiRTTI* m_baseRTTI;
};

bool NiIsExactKindOf(const NiRTTI* rtti, const NiObject* object);
bool NiIsKindOf(const NiRTTI* rtti, const NiObject* object);
NiObject* NiObjectDynamicCast(const NiRTTI* rtti, NiObject* object);

// The kind cast of classes with type records that are not scene objects (shaders, materials,
// render clicks and views): `object` as a `T`, or null.
template <class T, class U> T* NiRTTICast(U* object)
{
    return object != nullptr && NiRTTI::Derives(object->GetRTTI(), &T::ms_RTTI) ? static_cast<T*>(object)
                                                                                : nullptr;
}

// Declares a class's type record and its GetRTTI override; NiImplementRTTI defines them.
#define NiDeclareRTTI                                                                                        \
public:                                                                                                      \
    static const NiRTTI ms_RTTI;                                                                             \
    const NiRTTI* GetRTTI() const override                                                                   \
    {                                                                                                        \
        return &ms_RTTI;                                                                                     \
    }

#define NiImplementRTTI(classname, baseclassname)                                                            \
    const NiRTTI classname::ms_RTTI(#classname, &baseclassname::ms_RTTI)

// The type record of a class, and kind tests by class name.
#define NiGetRTTI(classname) (&classname::ms_RTTI)
#define NiIsKindOfClass(classname, object) NiIsKindOf(&classname::ms_RTTI, object)
#define NiIsExactKindOfClass(classname, object) NiIsExactKindOf(&classname::ms_RTTI, object)
#define NiDynamicCast(classname, object)                                                                     \
    static_cast<classname*>(NiObjectDynamicCast(&classname::ms_RTTI, object))
