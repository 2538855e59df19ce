// The colour spaces the Corvel shaders keep colours and textures in: the parameter values that
// select matching code paths in their programs, whether the device converts from sRGB when it
// samples and to sRGB when it writes, and the conversions to and from linear RGB. One shared
// space is the output space, in which the shaders write their results.
#pragma once

#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"

#include <cstdint>

class ShaderConstantBinding;
class ShaderConstantBlock;

class ColorSpace : public NiRefObject
{
public:
    using Conversion = void (*)(float* dst, const float* src);

    ~ColorSpace() override = default;

    uint32_t GetId() const { return m_id; }
    // The value of a texture's "<name>_COLORSPACE" parameter for a texture in this space.
    uint32_t GetInputValue() const { return m_inputValue; }
    bool GetSrgbRead() const { return m_srgbRead != 0; }
    // The value of "OUTPUT_COLORSPACE" while this is the output space.
    uint32_t GetOutputValue() const { return m_outputValue; }
    bool GetSrgbWrite() const { return m_srgbWrite != 0; }
    bool IsLinear() const { return m_linear != 0; }
    // Three channels; dst may be src.
    void FromLinear(float* dst, const float* src) const { m_fromLinear(dst, src); }
    void ToLinear(float* dst, const float* src) const { m_toLinear(dst, src); }

protected:
    ColorSpace(uint32_t id, uint32_t inputValue, uint8_t srgbRead, uint32_t outputValue, uint8_t srgbWrite,
               uint8_t linear, Conversion fromLinear, Conversion toLinear);

private:
    uint32_t m_id;
    uint32_t m_inputValue;
    uint8_t m_srgbRead;
    uint32_t m_outputValue;
    uint8_t m_srgbWrite;
    uint8_t m_linear;
    Conversion m_fromLinear;
    Conversion m_toLinear;
};

NiSmartPointer(ColorSpace);

class ColorSpaceLinear final : public ColorSpace
{
public:
    ColorSpaceLinear();
};

class ColorSpaceSRGB final : public ColorSpace
{
public:
    ColorSpaceSRGB();
};

class ColorSpaceSRGBToSqrt final : public ColorSpace
{
public:
    ColorSpaceSRGBToSqrt();
};

class ColorSpaceSqrt final : public ColorSpace
{
public:
    ColorSpaceSqrt();
};

// The shared linear, sRGB and output spaces; the output space starts as the sRGB one.
void CreateDefaultColorSpaces();
void ReleaseDefaultColorSpaces();
ColorSpace* GetLinearColorSpace();
ColorSpace* GetSRGBColorSpace();
ColorSpace* GetOutputColorSpace();
void SetLinearColorSpace(ColorSpace* space);
void SetSRGBColorSpace(ColorSpace* space);
void SetOutputColorSpace(ColorSpace* space);

// Declares the parameter binding name + "_COLORSPACE" on the block (the binding keeps the
// composed name), respectively "OUTPUT_COLORSPACE".
void DeclareColorSpaceParameter(ShaderConstantBinding& binding, const char* name, ShaderConstantBlock& block);
void DeclareOutputColorSpaceParameter(ShaderConstantBinding& binding, ShaderConstantBlock& block);
