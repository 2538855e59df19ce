// The twelve records of the studio registry. Records whose class is not part of the program yet
// answer none (STANDINS.md) until their classes arrive.
#include "render/shaders/CorvelShaderRegistry.h"

#include "render/shaderlib/SimpleFFP.h"
#include "render/shaderlib/UiShader.h"
#include "render/shaderlib/VCAlphaTextureBlendShader.h"

namespace
{

constexpr uint32_t kPixel20 = 0xFFFF0200u;
constexpr uint32_t kVertex20 = 0xFFFE0200u;
constexpr uint32_t kPixel00 = 0xFFFF0000u;
constexpr uint32_t kVertex00 = 0xFFFE0000u;

NiShader* NotBuiltYet()
{
    return nullptr;
}

NiShader* MakeSimpleFFP()
{
    return new SimpleFFP;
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
        {"CorvelGeneric", nullptr, &NotBuiltYet, kPixel20, kVertex20},
        {"IHM_Character", nullptr, &NotBuiltYet, kPixel20, kVertex20},
        {"IHM_Fixture", nullptr, &NotBuiltYet, kPixel20, kVertex20},
        {"IHM_Fixture_Blend", nullptr, &NotBuiltYet, kPixel20, kVertex20},
        {"CorvelColorShader", nullptr, &NotBuiltYet, kPixel20, kVertex20},
        {"VCAlphaTextureBlender", &VCAlphaTextureBlendShader::CreateDescription,
         &MakeVCAlphaTextureBlendShader, kPixel20, kVertex20},
        {"CorvelDepthOnlyShader", nullptr, &NotBuiltYet, kPixel20, kVertex20},
        {"CorvelShadowMapShader", nullptr, &NotBuiltYet, kPixel20, kVertex20},
        {"SimpleFFP", nullptr, &MakeSimpleFFP, kPixel00, kVertex00},
        {"CorvelNewWaterShader", nullptr, &NotBuiltYet, kPixel20, kVertex20},
        {"UiShader", nullptr, &MakeUiShader, kPixel20, kVertex20},
        {"CorvelUIDecalShader", nullptr, &NotBuiltYet, kPixel20, kVertex20},
    };
}

void RegisterCorvelShaders()
{
    CorvelShaderLibrary::SetShaderRegistry(MakeCorvelShaderRegistry());
}
