// The four colour spaces and the shared ones. The sRGB transfer functions are the asset
// database's, so that fog colours, sky records and shaders convert alike.
#include "render/shaderlib/ColorSpace.h"

#include "assetdb/util/ColorRecords.h"
#include "render/shaderlib/ShaderConstantBlock.h"

#include <cmath>
#include <string>

namespace
{

void Copy(float* dst, const float* src)
{
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
}

void SquareRoot(float* dst, const float* src)
{
    dst[0] = std::sqrt(src[0]);
    dst[1] = std::sqrt(src[1]);
    dst[2] = std::sqrt(src[2]);
}

void Square(float* dst, const float* src)
{
    dst[0] = src[0] * src[0];
    dst[1] = src[1] * src[1];
    dst[2] = src[2] * src[2];
}

// Released at exit when the library never released them.
ColorSpacePtr s_spLinear;
ColorSpacePtr s_spSRGB;
ColorSpacePtr s_spOutput;

} // namespace

ColorSpace::ColorSpace(uint32_t id, uint32_t inputValue, uint8_t srgbRead, uint32_t outputValue,
                       uint8_t srgbWrite, uint8_t linear, Conversion fromLinear, Conversion toLinear)
    : m_id(id), m_inputValue(inputValue), m_srgbRead(srgbRead), m_outputValue(outputValue),
      m_srgbWrite(srgbWrite), m_linear(linear), m_fromLinear(fromLinear), m_toLinear(toLinear)
{
}

ColorSpaceLinear::ColorSpaceLinear() : ColorSpace(0, 0, 0, 0, 0, 1, &Copy, &Copy) {}

ColorSpaceSRGB::ColorSpaceSRGB()
    : ColorSpace(1, 0, 1, 0, 1, 0, &tessmor::LinearToSrgbRgb, &tessmor::SrgbToLinearRgb)
{
}

ColorSpaceSRGBToSqrt::ColorSpaceSRGBToSqrt() : ColorSpace(2, 1, 0, 1, 0, 0, &SquareRoot, &Square) {}

ColorSpaceSqrt::ColorSpaceSqrt() : ColorSpace(3, 1, 0, 2, 0, 0, &SquareRoot, &Square) {}

void CreateDefaultColorSpaces()
{
    s_spLinear = new ColorSpaceLinear;
    s_spSRGB = new ColorSpaceSRGB;
    SetOutputColorSpace(s_spSRGB);
}

void ReleaseDefaultColorSpaces()
{
    s_spOutput = nullptr;
    s_spSRGB = nullptr;
    s_spLinear = nullptr;
}

ColorSpace* GetLinearColorSpace()
{
    return s_spLinear;
}

ColorSpace* GetSRGBColorSpace()
{
    return s_spSRGB;
}

ColorSpace* GetOutputColorSpace()
{
    return s_spOutput;
}

void SetLinearColorSpace(ColorSpace* space)
{
    s_spLinear = space;
}

void SetSRGBColorSpace(ColorSpace* space)
{
    s_spSRGB = space;
}

void SetOutputColorSpace(ColorSpace* space)
{
    if (space != s_spOutput)
    {
        s_spOutput = space;
    }
}

void DeclareColorSpaceParameter(ShaderConstantBinding& binding, const char* name, ShaderConstantBlock& block)
{
    const std::string composed = std::string(name != nullptr ? name : "") + "_COLORSPACE";
    binding.Attach(composed.c_str(), block);
}

void DeclareOutputColorSpaceParameter(ShaderConstantBinding& binding, ShaderConstantBlock& block)
{
    binding.Attach("OUTPUT_COLORSPACE", block);
}
