// Base of every shader: a name, the implementation (variant) of that name, and whether it has
// been initialized. Renderer shaders override the operations; the base answers neutrally.
#pragma once

#include "engine/core/NiFixedString.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiRTTI.h"
#include "engine/core/NiRefObject.h"

#include <cstdint>

class NiGeometry;

class NiShader : public NiRefObject
{
public:
    static const NiRTTI ms_RTTI;
    virtual const NiRTTI* GetRTTI() const { return &ms_RTTI; }

    NiShader() = default;

    virtual bool IsInitialized() { return m_bInitialized; }
    virtual bool Initialize()
    {
        m_bInitialized = true;
        return true;
    }
    virtual bool SetupGeometry(NiGeometry* geometry);
    virtual uint32_t FirstPass() { return 0; }
    virtual uint32_t NextPass() { return 0; }
    virtual bool SupportsGenericConfiguration() { return false; }
    virtual bool SetApplyPropertyState(bool apply);

    const NiFixedString& GetName() const { return m_kName; }
    void SetName(const NiFixedString& name) { m_kName = name; }
    uint32_t GetImplementation() const { return m_uiImplementation; }
    void SetImplementation(uint32_t implementation) { m_uiImplementation = implementation; }

private:
    NiFixedString m_kName;
    uint32_t m_uiImplementation = 0;
    bool m_bInitialized = false;
};

NiSmartPointer(NiShader);
