// Source descriptors attach their fixed names in order, whether or not the source declares them;
// only the source load decides the result.
#include "render/shaderlib/ShaderProgramBindings.h"

#include "tests/render/shaderlib/StudioLibraryTestScope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bindingstest
{

const char* const kVertexLightPixel = R"(//# target ps_2_0
//# param USE_DARK_MAP
sampler2D diffuseSampler;
sampler2D darkSampler;
float4 fogColor;
float4 main(float2 uv : TEXCOORD0) : COLOR
{
    float4 c = tex2D(diffuseSampler, uv);
#if USE_DARK_MAP
    c *= tex2D(darkSampler, uv);
#endif
    return c + fogColor;
}
)";

class ShaderProgramBindingsTest : public shaderlibtest::StudioLibraryTest
{
protected:
    std::vector<std::string> Names(const ShaderProgramBindings& set)
    {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < set.GetBindingCount(); ++i)
        {
            names.push_back(set.GetBinding(i)->GetName());
        }
        return names;
    }
};

TEST_F(ShaderProgramBindingsTest, TheGenericPixelSourceGetsAll48Bindings)
{
    m_kFiles.Put("GenericShader_VertexLight.psh", kVertexLightPixel);
    StartLibrary();
    GenericPixelProgramPtr program = new GenericPixelProgram;
    ASSERT_TRUE(program->Load("GenericShader_VertexLight.psh"));
    EXPECT_FALSE(program->IsVertexProgram());
    ASSERT_EQ(program->GetBindingCount(), 48u);
    EXPECT_EQ(program->GetBinding(0)->GetName(), "darkSampler");
    EXPECT_EQ(program->GetBinding(46)->GetName(), "TEXTURE_COLORSPACE");
    EXPECT_EQ(program->GetBinding(47)->GetName(), "HAS_NORMAL");
    for (uint32_t i = 0; i < program->GetBindingCount(); ++i)
    {
        EXPECT_EQ(program->GetBinding(i)->GetOwner(), &program->GetBlock()) << i;
        EXPECT_NE(program->GetBinding(i)->GetData(), nullptr) << i;
    }

    // Names the source declares take effect; the others stay attached without one.
    program->Find("USE_DARK_MAP")->SetInt(1);
    EXPECT_EQ(program->GetBlock().GetProgramKey(), 1u);
    program->Apply(m_spRenderer->GetRenderState());
    EXPECT_GE(ShaderConstantBinding::GetRegister(program->Find("darkSampler"), &program->GetBlock()), 0);
    EXPECT_EQ(ShaderConstantBinding::GetRegister(program->Find("glowSampler"), &program->GetBlock()), -1);
}

TEST_F(ShaderProgramBindingsTest, FixedSourcesBindTheirNamesInOrder)
{
    StartLibrary();
    ColorVertexProgramPtr color = new ColorVertexProgram;
    EXPECT_FALSE(color->Load()); // no such source here; the bindings are attached all the same
    EXPECT_EQ(Names(*color), (std::vector<std::string>{"bonePalette", "BONES_PER_VERTEX", "viewProjMatrix",
                                                       "worldTransform"}));
    EXPECT_EQ(color->Find("bonePalette")->GetCount(), 150);
    EXPECT_EQ(color->Find("worldTransform")->GetCount(), 3);

    DepthOnlyPixelProgramPtr depth = new DepthOnlyPixelProgram;
    depth->Load();
    EXPECT_EQ(Names(*depth), (std::vector<std::string>{"alphaSampler", "NEED_ALPHA"}));
    EXPECT_EQ(depth->Find("alphaSampler")->GetKind(), kShaderConstantSampler);

    WaterPixelProgramPtr water = new WaterPixelProgram;
    water->Load();
    ASSERT_NE(water->Find("REFLECTION_COLORSPACE"), nullptr);
    EXPECT_EQ(water->Find("REFLECTION_COLORSPACE")->GetKind(), kShaderConstantParameter);
    EXPECT_EQ(water->GetBindingCount(), 14u);

    GenericVertexProgramPtr generic = new GenericVertexProgram;
    generic->Load("GenericShader_HybridLight.vsh");
    EXPECT_EQ(generic->GetBindingCount(), 30u);
    EXPECT_TRUE(generic->IsVertexProgram());
    EXPECT_EQ(generic->GetSourceName(), "GenericShader_HybridLight.vsh");
}

} // namespace bindingstest
