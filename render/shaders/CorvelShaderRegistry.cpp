// The thirteen records of the Corvel registry.
#include "render/shaders/CorvelShaderRegistry.h"

#include "render/shaderlib/ColorShader.h"
#include "render/shaderlib/DepthOnlyShader.h"
#include "render/shaderlib/NewWaterShader.h"
#include "render/shaderlib/ShadowMapShader.h"
#include "render/shaderlib/SimpleFFP.h"
#include "render/shaderlib/UIDecalShader.h"
#include "render/shaderlib/UiShader.h"
#include "render/shaderlib/VCAlphaTextureBlendShader.h"
#include "render/shaders/CorvelPostProcessShader.h"
#include "render/shaders/GenericShader.h"
#include "render/shaders/IronhelmShaders.h"

namespace
{

constexpr uint32_t kPixel20 = 0xFFFF0200u;
constexpr uint32_t kVertex20 = 0xFFFE0200u;
constexpr uint32_t kPixel00 = 0xFFFF0000u;
constexpr uint32_t kVertex00 = 0xFFFE0000u;

NiShader* MakeSimpleFFP()
{
    return new SimpleFFP;
}

template <class Shader> NiShader* CreateShaderOf()
{
    return new Shader;
}

NiShader* MakeUiShader()
{
    return new UiShader;
}

NiShader* MakeVCAlphaTextureBlendShader()
{
    return new VCAlphaTextureBlendShader;
}

} // namespace

std::vector<CorvelShaderRegistryEntry> MakeCorvelShaderRegistry()
{
    return {
        {GenericShader::kName, nullptr, &CreateShaderOf<GenericShader>, kPixel20, kVertex20},
        {IronhelmCharacterShader::kName, &IronhelmCharacterShader::CreateDescription,
         &CreateShaderOf<IronhelmCharacterShader>, kPixel20, kVertex20},
        {IronhelmFixtureShader::kName, &IronhelmFixtureShader::CreateDescription,
         &CreateShaderOf<IronhelmFixtureShader>, kPixel20, kVertex20},
        {IronhelmFixtureBlendShader::kName, &IronhelmFixtureBlendShader::CreateDescription,
         &CreateShaderOf<IronhelmFixtureBlendShader>, kPixel20, kVertex20},
        {"CorvelColorShader", nullptr, &CreateShaderOf<ColorShader>, kPixel20, kVertex20},
        {"VCAlphaTextureBlender", &VCAlphaTextureBlendShader::CreateDescription,
         &MakeVCAlphaTextureBlendShader, kPixel20, kVertex20},
        {"CorvelDepthOnlyShader", nullptr, &CreateShaderOf<DepthOnlyShader>, kPixel20, kVertex20},
        {"CorvelShadowMapShader", nullptr, &CreateShaderOf<ShadowMapShader>, kPixel20, kVertex20},
        {"SimpleFFP", nullptr, &MakeSimpleFFP, kPixel00, kVertex00},
        {"CorvelNewWaterShader", nullptr, &CreateShaderOf<NewWaterShader>, kPixel20, kVertex20},
        {"UiShader", nullptr, &MakeUiShader, kPixel20, kVertex20},
        {"CorvelUIDecalShader", nullptr, &CreateShaderOf<UIDecalShader>, kPixel20, kVertex20},
        {CorvelPostProcessShader::kName, nullptr, &CreateShaderOf<CorvelPostProcessShader>, kPixel20,
         kVertex20},
    };
}

void RegisterCorvelShaders()
{
    CorvelShaderLibrary::SetShaderRegistry(MakeCorvelShaderRegistry());
}
