// One program of a GPU program cache: the compiled program and the resource descriptors that go
// with it.
#pragma once

#include "engine/core/NiGPUProgram.h"
#include "engine/core/NiMaterialResource.h"

class NiGPUProgramCacheEntry : public NiRefObject
{
public:
    NiGPUProgramCacheEntry();
    ~NiGPUProgramCacheEntry() override;

    NiGPUProgram* GetProgram() const { return m_spProgram; }
    void SetProgram(NiGPUProgram* program) { m_spProgram = program; }
    void AppendDescriptor(NiMaterialResource* descriptor) { m_kDescriptors.Add(descriptor); }
    NiMaterialResourceArray& GetDescriptors() { return m_kDescriptors; }
    const NiMaterialResourceArray& GetDescriptors() const { return m_kDescriptors; }

private:
    NiGPUProgramPtr m_spProgram;
    NiMaterialResourceArray m_kDescriptors;
};

NiSmartPointer(NiGPUProgramCacheEntry);
