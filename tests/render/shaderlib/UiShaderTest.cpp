// The interface shader: its declarations and their choice by vertex colours, the screen
// parameters of the current target, the colour without vertex colours, the base map switch,
// the states it puts back, its registry record, and quads drawn on the OpenGL device at exact
// pixel rectangles.
#include "render/shaderlib/UiShader.h"

#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiShaderDeclaration.h"
#include "engine/dx9/resources/NiGeometryBufferData.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "platform/d3d9/D3D9States.h"
#include "tests/render/shaderlib/ProgramShaderTestScope.h"

#include <gtest/gtest.h>

namespace programshadertest
{
namespace
{

struct Expected
{
    int32_t input;
    uint32_t type;
};

void ExpectEntries(NiShaderDeclaration* declaration, const std::vector<Expected>& expected)
{
    ASSERT_NE(declaration, nullptr);
    ASSERT_EQ(declaration->GetEntriesInUse(0), expected.size());
    for (uint32_t i = 0; i < expected.size(); ++i)
    {
        const NiShaderDeclaration::Entry* entry = declaration->GetEntry(i, 0);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->m_eInput, expected[i].input) << "entry " << i;
        EXPECT_EQ(entry->m_eType, expected[i].type) << "entry " << i;
    }
}

const NiTransform kIdentity;
const NiBound kBound;

class UiShaderTest : public ProgramShaderTest
{
protected:
    UiShader* Shader()
    {
        m_spShader = new UiShader;
        return m_spShader;
    }
    void Update(NiTriShape* shape)
    {
        ASSERT_EQ(m_spShader->UpdatePipeline(shape, nullptr, nullptr, shape->GetPropertyState(), nullptr,
                                             kIdentity, kBound),
                  0u);
    }
    int32_t Parameter(ShaderProgramBindings* program, const char* name)
    {
        ShaderConstantBinding* binding = program->Find(name);
        return binding != nullptr ? binding->GetInt() : -99;
    }
    void TearDown() override
    {
        m_spShader = nullptr;
        ProgramShaderTest::TearDown();
    }

    NiPointer<UiShader> m_spShader;
};

TEST_F(UiShaderTest, InitialisesWithBothDeclarationsAndTheProgramsBindings)
{
    UiShader* shader = Shader();
    EXPECT_STREQ(shader->GetName(), "UiShader");
    EXPECT_EQ(shader->GetPassCount(), 1u);
    EXPECT_TRUE(shader->GetUsePropertyState());
    EXPECT_FALSE(shader->GetUseLightManager());
    EXPECT_EQ(shader->GetDeclaration(0), nullptr);
    ASSERT_TRUE(shader->Initialize());
    EXPECT_TRUE(shader->IsInitialized());
    EXPECT_TRUE(shader->Initialize());
    EXPECT_STREQ(shader->GetRTTI()->GetName(), "UiShader");
    EXPECT_EQ(shader->GetRTTI()->GetBaseRTTI(), &CorvelBaseShader::ms_RTTI);

    ExpectEntries(shader->GetDeclaration(UiShader::kWithVertexColors),
                  {{NiShaderDeclaration::SHADERPARAM_COLOR, CorvelProgramShader::kColor},
                   {NiShaderDeclaration::SHADERPARAM_POSITION, CorvelProgramShader::kFloat3},
                   {NiShaderDeclaration::SHADERPARAM_TEXCOORD0, CorvelProgramShader::kFloat2}});
    ExpectEntries(shader->GetDeclaration(UiShader::kWithoutVertexColors),
                  {{NiShaderDeclaration::SHADERPARAM_POSITION, CorvelProgramShader::kFloat3},
                   {NiShaderDeclaration::SHADERPARAM_TEXCOORD0, CorvelProgramShader::kFloat2}});

    ShaderProgramBindings* vertex = shader->GetVertexProgram();
    ShaderProgramBindings* pixel = shader->GetPixelProgram();
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(pixel, nullptr);
    EXPECT_EQ(vertex->GetSourceName(), "UiShader.vsh");
    EXPECT_EQ(pixel->GetSourceName(), "UiShader.psh");
    EXPECT_EQ(vertex->GetBlock().GetStage(), 0);
    EXPECT_EQ(pixel->GetBlock().GetStage(), 2);
    for (const char* name : {"color", "screenParams", "USE_VERTEX_COLORS", "USE_TEXTURE"})
    {
        EXPECT_NE(vertex->Find(name), nullptr) << name;
    }
    for (const char* name : {"USE_TEXTURE", "BaseMapSampler"})
    {
        EXPECT_NE(pixel->Find(name), nullptr) << name;
    }
    // The sources declare every parameter the shader sets.
    ShaderCompiler* vertexCompiler = vertex->GetBlock().GetCompiler();
    ASSERT_NE(vertexCompiler, nullptr);
    EXPECT_NE(vertexCompiler->FindParameter("USE_VERTEX_COLORS"), nullptr);
    EXPECT_NE(vertexCompiler->FindParameter("USE_TEXTURE"), nullptr);
    ASSERT_NE(pixel->GetBlock().GetCompiler(), nullptr);
    EXPECT_NE(pixel->GetBlock().GetCompiler()->FindParameter("USE_TEXTURE"), nullptr);
}

TEST_F(UiShaderTest, AMissingSourceFailsTheInitialisation)
{
    m_kFiles.Remove("UiShader.vsh");
    UiShader* shader = Shader();
    EXPECT_FALSE(shader->Initialize());
    EXPECT_FALSE(shader->IsInitialized());
}

TEST_F(UiShaderTest, TheDeclarationFollowsTheVertexColours)
{
    UiShader* shader = Shader();
    ASSERT_TRUE(shader->Initialize());
    const NiColorA white(1, 1, 1, 1);
    EXPECT_EQ(shader->SelectDeclaration(MakePixelQuad(0, 0, 4, 4, &white), nullptr),
              UiShader::kWithVertexColors);
    NiPointer<NiTriShape> plain = MakePixelQuad(0, 0, 4, 4, nullptr);
    EXPECT_EQ(shader->SelectDeclaration(plain, nullptr), UiShader::kWithoutVertexColors);
    EXPECT_EQ(shader->SelectDeclaration(nullptr, nullptr), UiShader::kWithoutVertexColors);
}

TEST_F(UiShaderTest, ScreenParametersComeFromTheCurrentTarget)
{
    ASSERT_EQ(NiDX9Renderer::RecreateWithSize(m_spRenderer, 800, 600), NiDX9Renderer::RECREATESTATUS_OK);
    UiShader* shader = Shader();
    ASSERT_TRUE(shader->Initialize());
    NiTriShape* quad = Keep(MakePixelQuad(0, 0, 8, 8, nullptr));
    Update(quad);
    const float* params = shader->GetScreenParams();
    ASSERT_NE(params, nullptr);
    EXPECT_FLOAT_EQ(params[0], 0.0025f);
    EXPECT_FLOAT_EQ(params[1], 2.0f / 600.0f);
    EXPECT_FLOAT_EQ(params[2], 0.00125f);
    EXPECT_FLOAT_EQ(params[3], 1.0f / 600.0f);
    EXPECT_NEAR(params[1], 0.0033333, 1e-6);
    EXPECT_NEAR(params[3], 0.0016667, 1e-6);
}

TEST_F(UiShaderTest, WithoutVertexColoursTheColourIsTheMaterialsOrWhite)
{
    UiShader* shader = Shader();
    ASSERT_TRUE(shader->Initialize());
    ShaderProgramBindings* vertex = shader->GetVertexProgram();

    NiTriShape* plain = Keep(MakePixelQuad(0, 0, 8, 8, nullptr));
    vertex->Find("color")->SetFloat4(0.2f, 0.2f, 0.2f, 0.2f);
    Update(plain);
    EXPECT_EQ(Parameter(vertex, "USE_VERTEX_COLORS"), 0);
    const float* color = shader->GetColor();
    EXPECT_FLOAT_EQ(color[0], 1.0f);
    EXPECT_FLOAT_EQ(color[1], 1.0f);
    EXPECT_FLOAT_EQ(color[2], 1.0f);
    EXPECT_FLOAT_EQ(color[3], 1.0f);

    auto* material = new NiMaterialProperty;
    material->SetDiffuseColor(NiColor(0.25f, 0.5f, 0.75f));
    material->SetAlpha(0.5f);
    NiTriShape* tinted = Keep(MakePixelQuad(0, 0, 8, 8, nullptr), {material});
    Update(tinted);
    EXPECT_FLOAT_EQ(color[0], 0.25f);
    EXPECT_FLOAT_EQ(color[1], 0.5f);
    EXPECT_FLOAT_EQ(color[2], 0.75f);
    EXPECT_FLOAT_EQ(color[3], 0.5f);

    // Vertex colours win over the material, and the colour constant is left alone.
    const NiColorA red(1, 0, 0, 1);
    NiTriShape* colored = Keep(MakePixelQuad(0, 0, 8, 8, &red), {new NiMaterialProperty});
    Update(colored);
    EXPECT_EQ(Parameter(vertex, "USE_VERTEX_COLORS"), 1);
    EXPECT_FLOAT_EQ(color[0], 0.25f);
}

TEST_F(UiShaderTest, ABaseMapTurnsTheTextureOnInBothProgramsAndSetsTheSampler)
{
    UiShader* shader = Shader();
    ASSERT_TRUE(shader->Initialize());
    ShaderProgramBindings* vertex = shader->GetVertexProgram();
    ShaderProgramBindings* pixel = shader->GetPixelProgram();
    NiTexture* texture = Texture(4, 4);

    NiTriShape* textured = Keep(
        MakePixelQuad(0, 0, 8, 8, nullptr),
        {BaseTexturing(texture, NiTexturingProperty::WRAP_S_CLAMP_T, NiTexturingProperty::FILTER_BILERP)});
    Update(textured);
    EXPECT_EQ(Parameter(vertex, "USE_TEXTURE"), 1);
    EXPECT_EQ(Parameter(pixel, "USE_TEXTURE"), 1);
    const ShaderSamplerValue* sampler = pixel->Find("BaseMapSampler")->GetSampler();
    EXPECT_EQ(sampler->texture, texture);
    EXPECT_EQ(sampler->clampMode, 2);
    EXPECT_EQ(sampler->filterMode, 1);
    EXPECT_EQ(sampler->srgb, 0);

    // Without a base map the sampler keeps its last value.
    NiTriShape* plain = Keep(MakePixelQuad(0, 0, 8, 8, nullptr), {new NiTexturingProperty});
    Update(plain);
    EXPECT_EQ(Parameter(vertex, "USE_TEXTURE"), 0);
    EXPECT_EQ(Parameter(pixel, "USE_TEXTURE"), 0);
    EXPECT_EQ(sampler->texture, texture);
}

TEST_F(UiShaderTest, ProgramsTurnFogOffAndTheDrawPutsLightingBack)
{
    UiShader* shader = Shader();
    ASSERT_TRUE(shader->Initialize());
    NiDX9RenderState* state = m_spRenderer->GetRenderState();
    NiTriShape* quad = Keep(MakePixelQuad(0, 0, 8, 8, nullptr));
    state->SetRenderState(plat::d3d9::RS_LIGHTING, 1);
    state->SetRenderState(plat::d3d9::RS_FOGENABLE, 1);
    NiGeometryBufferData buffer;
    ASSERT_EQ(shader->PreProcessPipeline(quad, nullptr, &buffer, quad->GetPropertyState(), nullptr, kIdentity,
                                         kBound),
              0u);
    Update(quad);
    state->SetRenderState(plat::d3d9::RS_LIGHTING, 0);
    shader->SetupShaderPrograms(quad, nullptr, nullptr, &buffer, quad->GetPropertyState(), nullptr, kIdentity,
                                kBound);
    EXPECT_EQ(state->GetRenderState(plat::d3d9::RS_FOGENABLE), 0u);
    EXPECT_GE(shader->GetVertexProgram()->GetBlock().GetCurrentProgram(), 0);
    EXPECT_GE(shader->GetPixelProgram()->GetBlock().GetCurrentProgram(), 0);
    shader->PostProcessPipeline(quad, nullptr, &buffer, quad->GetPropertyState(), nullptr, kIdentity, kBound);
    EXPECT_EQ(state->GetRenderState(plat::d3d9::RS_LIGHTING), 1u);
}

TEST_F(UiShaderTest, TheRegistryMakesItByName)
{
    NiPointer<NiShader> shader = m_spLibrary->GetShader(m_spRenderer, "UiShader", 0);
    ASSERT_NE(shader, nullptr);
    EXPECT_TRUE(dynamic_cast<UiShader*>(static_cast<NiShader*>(shader)) != nullptr);
    EXPECT_TRUE(shader->IsInitialized());
}

// Quads on a 64 x 64 target: a 2 x 2 texture over exactly 16 x 16 pixels (8 x 8 a texel), a
// vertex-coloured quad, the texture times vertex colours, and a quad in its material's colour
// with its alpha blended over the clear colour.
TEST_F(ProgramShaderGlTest, UiQuadsCoverExactPixelRectangles)
{
    UiShader* shader = MakeShader<UiShader>();
    ASSERT_NE(shader, nullptr);
    NiTexture* quadrants =
        Texture(2, 2,
                [](uint32_t x, uint32_t y)
                {
                    static const uint32_t texels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
                    return texels[y * 2 + x];
                });
    Add(MakePixelQuad(4, 4, 20, 20, nullptr), shader, {BaseTexturing(quadrants)});
    const NiColorA yellow(1, 1, 0, 1);
    Add(MakePixelQuad(24, 4, 40, 20, &yellow), shader);
    const NiColorA halfRed(0.5f, 1, 1, 1);
    Add(MakePixelQuad(44, 4, 60, 20, &halfRed), shader, {BaseTexturing(quadrants)});
    auto* material = new NiMaterialProperty;
    material->SetDiffuseColor(NiColor(0, 1, 1));
    material->SetAlpha(0.5f);
    auto* blend = new NiAlphaProperty;
    blend->SetAlphaBlending(true);
    blend->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCALPHA);
    blend->SetDestBlendMode(NiAlphaProperty::ALPHA_INVSRCALPHA);
    Add(MakePixelQuad(4, 28, 60, 36, nullptr), shader, {material, blend});
    Add(MakePixelQuad(5, 44, 6, 45, &yellow), shader);

    qm::test::Image frame;
    ASSERT_TRUE(Draw(frame));
    EXPECT_TRUE(
        qm::test::MatchesGolden(qm::test::GoldenFolder("tests/render/golden"), "studio_ui_quads", frame));

    // Exact edges of the textured quad and its texels.
    EXPECT_TRUE(Near(frame, 3, 4, 31, 31, 31)) << "left of the first quad";
    EXPECT_TRUE(Near(frame, 4, 4, 255, 0, 0)) << "first column, red texel";
    EXPECT_TRUE(Near(frame, 11, 11, 255, 0, 0));
    EXPECT_TRUE(Near(frame, 12, 11, 0, 255, 0)) << "texel edge at 12";
    EXPECT_TRUE(Near(frame, 19, 19, 255, 255, 255)) << "last pixel, white texel";
    EXPECT_TRUE(Near(frame, 20, 19, 31, 31, 31)) << "right of the first quad";
    EXPECT_TRUE(Near(frame, 4, 3, 31, 31, 31)) << "above the first quad";
    EXPECT_TRUE(Near(frame, 4, 20, 31, 31, 31)) << "below the first quad";
    EXPECT_TRUE(Near(frame, 11, 12, 0, 0, 255)) << "texel edge at row 12";
    // The vertex-coloured quad.
    EXPECT_TRUE(Near(frame, 24, 4, 255, 255, 0));
    EXPECT_TRUE(Near(frame, 39, 19, 255, 255, 0));
    EXPECT_TRUE(Near(frame, 23, 10, 31, 31, 31));
    EXPECT_TRUE(Near(frame, 40, 10, 31, 31, 31));
    // Texture times vertex colour.
    EXPECT_TRUE(Near(frame, 46, 6, 128, 0, 0));
    EXPECT_TRUE(Near(frame, 58, 18, 128, 255, 255));
    // Half of the material's cyan over the clear colour.
    EXPECT_TRUE(Near(frame, 30, 30, 16, 143, 143));
    // One pixel.
    EXPECT_TRUE(Near(frame, 5, 44, 255, 255, 0));
    EXPECT_TRUE(Near(frame, 6, 44, 31, 31, 31));
    EXPECT_TRUE(Near(frame, 5, 45, 31, 31, 31));
}

} // namespace
} // namespace programshadertest
