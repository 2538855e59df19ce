// The variance-shadow blur material's three descriptors. The bit positions name the blur
// programs in the program caches; shared fields keep the standard descriptors' positions, the
// kernel size sits where those keep the point-light count.
#pragma once

#include "engine/materials/NiStandardMaterialDescriptor.h"

struct NiVSMBlurMaterialDescriptor : public NiStandardDescriptorBase
{
    static constexpr uint32_t kSlots = 12;

    NI_DESCRIPTOR_ACCESSORS(TRANSFORM, 1, 0, 2)
    NI_DESCRIPTOR_ACCESSORS(APPLYMODE, 1, 9, 1)
    NI_DESCRIPTOR_ACCESSORS(BLURKERNELSIZE, 2, 4, 4)
    NI_DESCRIPTOR_ACCESSORS(SHADOWTECHNIQUE, 4, 28, 2)

    static NiVSMBlurMaterialDescriptor& Of(NiFragmentDescriptor& record)
    {
        return static_cast<NiVSMBlurMaterialDescriptor&>(record);
    }
    static const NiVSMBlurMaterialDescriptor& Of(const NiFragmentDescriptor& record)
    {
        return static_cast<const NiVSMBlurMaterialDescriptor&>(record);
    }

    // Map slot n (0-11): slots 0-5 in word 3 from bit 8, slots 6-11 in word 4 from bit 0, four
    // bits each (the set in three, then the has-transform flag).
    void SetMapTexCoord(uint32_t transformed, uint32_t set, uint32_t slot);
    void GetMapTexCoord(uint32_t slot, uint32_t& transformed, uint32_t& set) const;
};

struct NiVSMBlurVertexProgramDescriptor : public NiStandardDescriptorBase
{
    NI_DESCRIPTOR_ACCESSORS(TRANSFORM, 1, 0, 2)
    NI_DESCRIPTOR_ACCESSORS(OUTPUTWORLDPOS, 1, 2, 1)
    NI_DESCRIPTOR_ACCESSORS(UVSET00, 1, 28, 3)
    NI_DESCRIPTOR_ACCESSORS(UVSET00TEXOUTPUT, 1, 31, 1)

    static NiVSMBlurVertexProgramDescriptor& Of(NiFragmentDescriptor& record)
    {
        return static_cast<NiVSMBlurVertexProgramDescriptor&>(record);
    }
    static const NiVSMBlurVertexProgramDescriptor& Of(const NiFragmentDescriptor& record)
    {
        return static_cast<const NiVSMBlurVertexProgramDescriptor&>(record);
    }

    // Output n (0-11): output 0 in word 1 from bit 28, 1-8 in word 2, 9-11 in word 3.
    void SetOutputUV(uint32_t transformed, uint32_t set, uint32_t slot);
    void GetOutputUV(uint32_t slot, uint32_t& transformed, uint32_t& set) const;
};

struct NiVSMBlurPixelProgramDescriptor : public NiStandardDescriptorBase
{
    NI_DESCRIPTOR_ACCESSORS(APPLYMODE, 1, 0, 1)
    NI_DESCRIPTOR_ACCESSORS(BLURKERNELSIZE, 3, 28, 4)
    NI_DESCRIPTOR_ACCESSORS(SHADOWTECHNIQUE, 4, 24, 4)

    static NiVSMBlurPixelProgramDescriptor& Of(NiFragmentDescriptor& record)
    {
        return static_cast<NiVSMBlurPixelProgramDescriptor&>(record);
    }
    static const NiVSMBlurPixelProgramDescriptor& Of(const NiFragmentDescriptor& record)
    {
        return static_cast<const NiVSMBlurPixelProgramDescriptor&>(record);
    }

    // Slot n (0-11): 0-4 in word 2 from bit 12, 5-11 in word 3 from bit 0, four bits each; -1
    // outside 0-11.
    int32_t GetUVSetForMap(uint32_t slot) const;
    void ClearUVSetForMap(uint32_t slot);
};
