// The twelve records of the studio registry.
#include "render/shaders/CorvelShaderRegistry.h"

#include "render/shaderlib/ColorShader.h"
#include "render/shaderlib/DepthOnlyShader.h"
#include "render/shaderlib/NewWaterShader.h"
#include "render/shaderlib/ShadowMapShader.h"
#include "render/shaderlib/SimpleFFP.h"
#include "render/shaderlib/UIDecalShader.h"
#include "render/shaderlib/UiShader.h"
#include "render/shaderlib/VCAlphaTextureBlendShader.h"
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

template <class Shader> NiShader* Make()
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
        {GenericShader::kName, nullptr, &Make<GenericShader>, kPixel20, kVertex20},
        {IronhelmCharacterShader::kName, &IronhelmCharacterShader::CreateDescription,
         &Make<IronhelmCharacterShader>, kPixel20, kVertex20},
        {IronhelmFixtureShader::kName, &IronhelmFixtureShader::CreateDescription,
         &Make<IronhelmFixtureShader>, kPixel20, kVertex20},
        {IronhelmFixtureBlendShader::kName, &IronhelmFixtureBlendShader::CreateDescription,
         &Make<IronhelmFixtureBlendShader>, kPixel20, kVertex20},
        {"CorvelColorShader", nullptr, &Make<ColorShader>, kPixel20, kVertex20},
        {"VCAlphaTextureBlender", &VCAlphaTextureBlendShader::CreateDescription,
         &MakeVCAlphaTextureBlendShader, kPixel20, kVertex20},
        {"CorvelDepthOnlyShader", nullptr, &Make<DepthOnlyShader>, kPixel20, kVertex20},
        {"CorvelShadowMapShader", nullptr, &Make<ShadowMapShader>, kPixel20, kVertex20},
        {"SimpleFFP", nullptr, &MakeSimpleFFP, kPixel00, kVertex00},
        {"CorvelNewWaterShader", nullptr, &Make<NewWaterShader>, kPixel20, kVertex20},
        {"UiShader", nullptr, &MakeUiShader, kPixel20, kVertex20},
        {"CorvelUIDecalShader", nullptr, &Make<UIDecalShader>, kPixel20, kVertex20},
    };
}

void RegisterCorvelShaders()
{
    CorvelShaderLibrary::SetShaderRegistry(MakeCorvelShaderRegistry());
}
