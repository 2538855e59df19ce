// A named block of shader data that any shader can bind: its attribute type, the largest size
// ever set and the data, kept by the shader factory under the name.
#pragma once

#include "engine/core/NiFixedString.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"

#include <cstdint>

class NiGlobalConstantEntry : public NiRefObject
{
public:
    NiGlobalConstantEntry(const NiFixedString& name, uint32_t type, uint32_t dataSize, const void* data);
    ~NiGlobalConstantEntry() override;

    const NiFixedString& GetKey() const { return m_kKey; }
    uint32_t GetType() const { return m_eType; }
    uint32_t GetDataSize() const { return m_uiDataSize; }
    void* GetDataSource() const { return m_pvDataSource; }
    // The block never shrinks: a larger size replaces it (the old contents are not kept), a
    // smaller one writes the front of it; null data leaves the contents as they are.
    void SetData(uint32_t dataSize, const void* data);

    // How many registrations share the entry; the factory drops it when the last one goes.
    uint32_t GetRegistrationCount() const { return m_uiRegistrations; }
    void AddRegistration() { ++m_uiRegistrations; }
    // The registrations left.
    uint32_t RemoveRegistration() { return m_uiRegistrations > 0 ? --m_uiRegistrations : 0; }

private:
    NiFixedString m_kKey;
    uint32_t m_eType;
    uint32_t m_uiDataSize = 0;
    void* m_pvDataSource = nullptr;
    uint32_t m_uiRegistrations = 1;
};

NiSmartPointer(NiGlobalConstantEntry);
