// Base of the records that describe what a shader library offers: a name and a description,
// each an owned copy (null when empty).
#pragma once

#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"

class NiShaderDescBase : public NiRefObject
{
public:
    NiShaderDescBase() = default;
    ~NiShaderDescBase() override;

    virtual const char* GetName() const { return m_pcName; }
    virtual const char* GetDescription() const { return m_pcDescription; }
    virtual void SetName(const char* text);
    virtual void SetDescription(const char* text);

private:
    char* m_pcName = nullptr;
    char* m_pcDescription = nullptr;
};

NiSmartPointer(NiShaderDescBase);
