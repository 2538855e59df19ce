// The glow inputs of the bloom and HDR bloom effects: the scene objects to draw glowing, each
// once, with the intensity the shaders scale its glow form by and whether it is drawn with the
// camera's near plane pulled close to the eye. Slots may be empty. Main thread only.
#pragma once

#include "engine/core/NiAVObject.h"
#include "engine/core/NiObject.h"
#include "engine/core/NiTArray.h"

#include <cstdint>

// One glow input.
class BloomObjectInfo : public NiObject
{
public:
    BloomObjectInfo(NiAVObject* object, bool nearPlane, float intensity)
        : m_object(object), m_nearPlane(nearPlane), m_intensity(intensity)
    {
    }

    NiAVObject* GetObject() const { return m_object; }
    // Clears the held object (its reference with it).
    void ReleaseObject() { m_object = nullptr; }
    bool GetNearPlane() const { return m_nearPlane; }
    float GetIntensity() const { return m_intensity; }

private:
    NiAVObjectPtr m_object;
    bool m_nearPlane;
    float m_intensity;
};

NiSmartPointer(BloomObjectInfo);

class GlowInputList
{
public:
    // Nothing changes while a filled slot holds the object; else a new input goes into the
    // first empty slot, or after the last.
    void Add(NiAVObject* object, float intensity, bool nearPlane);
    // Empties every slot holding the object.
    void Remove(NiAVObject* object);
    void RemoveAll() { m_inputs.RemoveAll(); }
    bool HasInputs() const { return m_inputs.GetEffectiveSize() != 0; }
    // Slots in use, empty ones included.
    uint32_t GetSize() const { return m_inputs.GetSize(); }
    BloomObjectInfo* GetAt(uint32_t index) const { return m_inputs.GetAt(index); }
    // Empties the slot, releasing its input.
    void RemoveAt(uint32_t index) { m_inputs.RemoveAt(index); }

private:
    NiTObjectArray<BloomObjectInfoPtr> m_inputs{0, 1};
};
