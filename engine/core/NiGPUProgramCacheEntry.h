// One program of a GPU program cache: the compiled program and the resource descriptors that go
// with it.
#pragma once

#include "engine/core/NiGPUProgram.h"
#include "engine/core/NiGPUResourceDescriptor.h"

class NiGPUProgramCacheEntry : public NiRefObject
{
public:
    NiGPUProgramCacheEntry();
    ~NiGPUProgramCacheEntry() override;

    NiGPUProgram* GetProgram() const { return m_spProgram; }
    void SetProgram(NiGPUProgram* program) { m_spProgram = program; }
    void AppendDescriptor(NiGPUResourceDescriptor* descriptor) { m_kDescriptors.Add(descriptor); }
    NiGPUResourceDescriptorArray& GetDescriptors() { return m_kDescriptors; }
    const NiGPUResourceDescriptorArray& GetDescriptors() const { return m_kDescriptors; }

private:
    NiGPUProgramPtr m_spProgram;
    NiGPUResourceDescriptorArray m_kDescriptors;
};

NiSmartPointer(NiGPUProgramCacheEntry);
