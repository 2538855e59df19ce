// The descriptor record of generated materials: a kind name and four words of bit fields whose
// meaning the material defines. One layout serves material descriptors and program descriptors;
// the renderer's fragment shaders keep a copy of the one they were made for.
#pragma once

#include "engine/core/NiFixedString.h"
#include "engine/core/NiRTTI.h"

#include <cstdint>

struct NiFragmentDescriptor
{
    static constexpr uint32_t kWordCount = 4;
    // Program names are "%.8X-%.8X-%.8X-%.8X": 35 characters and the terminator.
    static constexpr uint32_t kProgramNameSize = 36;

    NiFixedString m_kIdentifier;
    uint32_t m_auiWords[kWordCount] = {};

    // Same identifier handle and the same four words.
    bool operator==(const NiFragmentDescriptor& other) const;
    bool operator!=(const NiFragmentDescriptor& other) const { return !(*this == other); }

    // No identifier and four zero words.
    bool IsEmpty() const;
    void Clear();
    // The four words in upper-case hexadecimal; the identifier takes no part.
    void GetProgramName(char (&name)[kProgramNameSize]) const;
    // ((w1 * 33 + w2) * 33 + w3) * 33 + w4, wrapping in 32 bits.
    uint32_t GetHash() const;
};

// What a shader was made for: a polymorphic record with a type record of its own, so a material
// can tell its own shaders from others by a walk up the type chain.
class NiShaderInstanceDescriptor
{
public:
    static const NiRTTI ms_RTTI;
    virtual const NiRTTI* GetRTTI() const { return &ms_RTTI; }
    virtual ~NiShaderInstanceDescriptor() = default;

    bool IsKindOf(const NiRTTI* rtti) const;
};

// The instance descriptor of a fragment shader: a copy of its material's descriptor.
class NiFragmentShaderInstanceDescriptor : public NiShaderInstanceDescriptor
{
public:
    static const NiRTTI ms_RTTI;
    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }

    NiFragmentShaderInstanceDescriptor() = default;
    explicit NiFragmentShaderInstanceDescriptor(const NiFragmentDescriptor& descriptor)
        : m_kDescriptor(descriptor)
    {
    }

    // The fragment descriptor of `instance` when it is a fragment shader's, else null.
    static const NiFragmentDescriptor* GetDescriptorOf(const NiShaderInstanceDescriptor* instance);

    NiFragmentDescriptor m_kDescriptor;
};
