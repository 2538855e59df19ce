// The code a compiler stores is the D3DX substitute's blob: its GLSL must be text an OpenGL 3.3
// driver takes, for every permutation of a source.
#include "platform/d3dx/ShaderBlob.h"
#include "render/shaderlib/TargetedShaderCompiler.h"
#include "tests/support/render/MemoryShaderFiles.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <gtest/gtest.h>

#include <string>

namespace
{

std::string ParseGlsl330(const std::string& text, EShLanguage stage)
{
    glslang::InitializeProcess();
    std::string log;
    {
        glslang::TShader shader(stage);
        const char* strings[] = {text.c_str()};
        shader.setStrings(strings, 1);
        if (!shader.parse(GetDefaultResources(), 330, false, EShMsgDefault))
        {
            log = shader.getInfoLog();
        }
    }
    glslang::FinalizeProcess();
    return log;
}

TEST(ShaderCompilerGlsl, EveryPermutationsGlslPassesTheGlsl330FrontEnd)
{
    qm::test::MemoryShaderFiles files;
    files.Put("Lit.vsh", R"(//# target vs_2_0
//# param LIGHTS 3
//# param SKINNED
float4x4 viewProj;
float4 lightDirections[2];
row_major float4x3 bones[4];
struct VSOut { float4 position : POSITION; float4 color : COLOR0; float2 uv : TEXCOORD0; };
VSOut main(float4 position : POSITION, float3 normal : NORMAL, float2 uv : TEXCOORD0, float4 index : BLENDINDICES)
{
    VSOut o;
    float4 p = position;
#if SKINNED
    p = float4(mul(position, bones[(int)index.x]), 1);
#endif
    o.position = mul(p, viewProj);
    o.color = 0;
#if LIGHTS > 0
    o.color += saturate(dot(normal, lightDirections[0].xyz));
#endif
#if LIGHTS > 1
    o.color += saturate(dot(normal, lightDirections[1].xyz));
#endif
    o.uv = uv;
    return o;
}
)");
    files.Put("Lit.psh", R"(//# target ps_2_0
//# param USE_TEXTURE
sampler2D baseMap;
float4 main(float4 color : COLOR0, float2 uv : TEXCOORD0) : COLOR
{
#if USE_TEXTURE
    color *= tex2D(baseMap, uv);
#endif
    return color;
}
)");
    VertexShaderCompiler vertex("Lit.vsh", &files);
    PixelShaderCompiler pixel("Lit.psh", &files);
    ASSERT_TRUE(vertex.LoadCache());
    ASSERT_TRUE(pixel.LoadCache());
    struct Stage
    {
        ShaderCompiler* compiler;
        EShLanguage language;
    };
    for (const Stage& stage : {Stage{&vertex, EShLangVertex}, Stage{&pixel, EShLangFragment}})
    {
        for (uint64_t key = 0; key < stage.compiler->GetPermutationCount(); ++key)
        {
            SCOPED_TRACE(stage.compiler->GetSourcePath() + " key " + std::to_string(key));
            const int32_t index = stage.compiler->GetProgram(key);
            ASSERT_GE(index, 0);
            const ShaderCompiler::ProgramRecord record = stage.compiler->GetProgramRecord(index);
            plat::d3dx::ShaderBlob blob;
            ASSERT_TRUE(plat::d3dx::ReadShaderBlob(record.GetCode(), record.GetCodeSize(), blob));
            EXPECT_EQ(ParseGlsl330(blob.glsl, stage.language), "") << blob.glsl;
        }
    }
    EXPECT_EQ(vertex.GetProgramCount(), 6u);
    EXPECT_EQ(pixel.GetProgramCount(), 2u);
}

} // namespace
