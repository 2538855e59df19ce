// The fixed-function sprite shaders' per-pass states on the recording device: the stage tables of
// each class, nearest filtering forced on the sprite map, stages disabled for missing maps, the
// texture transform, the depth-only shader's z and colour-write states, pass 1 and the base
// shader's lighting step.
#include "render/gameshaders/QMSpriteShaders.h"
#include "engine/core/NiGeometry.h"
#include "engine/core/NiTextureTransform.h"
#include "engine/dx9/shaders/NiD3DPass.h"
#include "engine/dx9/shaders/NiD3DRenderStateGroup.h"
#include "engine/dx9/shaders/NiD3DTextureStage.h"
#include "engine/dx9/shaders/NiD3DTextureStageGroup.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "platform/d3d9/D3D9States.h"
#include "tests/render/gameshaders/GameShaderTestScope.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace
{
namespace d3d = plat::d3d9;
using gameshadertest::GameShaderTest;

// A stage's states as written (saved or not), by state number.
std::map<uint32_t, uint32_t> StatesOf(NiD3DTextureStage* stage)
{
    std::map<uint32_t, uint32_t> states;
    for (uint32_t state = 0; state < NiD3DTextureStageGroup::kStageStates; ++state)
    {
        uint32_t value = 0;
        bool saved = false;
        if (stage->GetTextureStageGroup()->GetStageState(state, value, saved))
        {
            states[state] = value;
        }
    }
    return states;
}

uint32_t StateOf(NiD3DTextureStage* stage, uint32_t state)
{
    const auto states = StatesOf(stage);
    const auto found = states.find(state);
    return found != states.end() ? found->second : 0xDEADu;
}

class SpriteStatesTest : public GameShaderTest
{
protected:
    void SetUp() override
    {
        GameShaderTest::SetUp();
        ASSERT_NE(Start(), nullptr);
        m_spTexturing = new NiTexturingProperty;
        m_pkState = std::make_unique<NiPropertyState>();
        m_pkState->SetProperty(m_spTexturing);
        auto* alpha = new NiAlphaProperty;
        alpha->SetAlphaBlending(true);
        alpha->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCALPHA);
        alpha->SetDestBlendMode(NiAlphaProperty::ALPHA_INVSRCALPHA);
        m_pkState->SetProperty(alpha);
    }
    void TearDown() override
    {
        // Its default properties live in the engine's memory.
        m_pkState.reset();
        m_spTexturing = nullptr;
        GameShaderTest::TearDown();
    }

    template <class S> NiPointer<S> Make()
    {
        NiPointer<S> shader = new S;
        EXPECT_TRUE(shader->Initialize());
        return shader;
    }

    // Runs the per-pass set-up of the shader's current pass (pass 0 after FirstPass).
    void SetupPass(QMBaseShader* shader)
    {
        shader->SetupPassStates(nullptr, nullptr, nullptr, m_pkState.get(), nullptr, m_kWorld, m_kBound);
    }

    NiD3DTextureStage* Stage(QMBaseShader* shader, uint32_t index)
    {
        return shader->GetPass(0)->GetStage(index);
    }

    NiPointer<NiTexturingProperty> m_spTexturing;
    std::unique_ptr<NiPropertyState> m_pkState;
    NiTransform m_kWorld;
    NiBound m_kBound;
};

TEST_F(SpriteStatesTest, SpriteStageZeroModulatesTheSpriteByTheVertexColourWithNearestFiltering)
{
    for (const bool mob : {false, true})
    {
        NiPointer<QMBaseShader> shader = mob ? NiPointer<QMBaseShader>(Make<QMSpriteShaderMob>())
                                             : NiPointer<QMBaseShader>(Make<QMSpriteShaderFFP>());
        EXPECT_STREQ(shader->GetName(), mob ? "QMSpriteShaderMob" : "QMSpriteShader");
        m_spTexturing->SetShaderMap(0, ShaderMapOf(Texture(), 1));
        shader->FirstPass();
        SetupPass(shader);
        NiD3DTextureStage* stage = Stage(shader, 0);
        EXPECT_EQ(stage->GetTexture(), m_spTexturing->GetShaderMap(0)->GetTexture());
        EXPECT_EQ(StateOf(stage, d3d::TSS_COLOROP), d3d::TOP_MODULATE);
        EXPECT_EQ(StateOf(stage, d3d::TSS_COLORARG1), d3d::TA_TEXTURE);
        EXPECT_EQ(StateOf(stage, d3d::TSS_COLORARG2), d3d::TA_DIFFUSE);
        EXPECT_EQ(StateOf(stage, d3d::TSS_ALPHAOP), d3d::TOP_MODULATE);
        EXPECT_EQ(StateOf(stage, d3d::TSS_ALPHAARG1), d3d::TA_TEXTURE);
        EXPECT_EQ(StateOf(stage, d3d::TSS_ALPHAARG2), d3d::TA_DIFFUSE);
        EXPECT_EQ(StateOf(stage, d3d::TSS_TEXCOORDINDEX), 1u);
        EXPECT_EQ(StateOf(stage, d3d::TSS_RESULTARG), d3d::TA_CURRENT);
        EXPECT_EQ(StateOf(stage, d3d::TSS_TEXTURETRANSFORMFLAGS), d3d::TTFF_DISABLE);
        // The map keeps nearest filtering; its clamp mode stays.
        EXPECT_EQ(m_spTexturing->GetShaderMap(0)->GetFilterMode(), 0u);
        EXPECT_EQ(m_spTexturing->GetShaderMap(0)->GetClampMode(), 3u);
        // Without a shader map 1 the second stage is off.
        NiD3DTextureStage* second = Stage(shader, 1);
        EXPECT_EQ(second->GetTexture(), nullptr);
        EXPECT_EQ(StateOf(second, d3d::TSS_COLOROP), d3d::TOP_DISABLE);
        EXPECT_EQ(StateOf(second, d3d::TSS_ALPHAOP), d3d::TOP_DISABLE);
    }
}

TEST_F(SpriteStatesTest, ASecondTextureModulatesTheCurrentColourAndKeepsItsAlpha)
{
    NiPointer<QMSpriteShaderFFP> shader = Make<QMSpriteShaderFFP>();
    m_spTexturing->SetShaderMap(0, ShaderMapOf(Texture()));
    m_spTexturing->SetShaderMap(1, ShaderMapOf(Texture(), 2));
    shader->FirstPass();
    SetupPass(shader);
    NiD3DTextureStage* second = Stage(shader, 1);
    EXPECT_EQ(second->GetTexture(), m_spTexturing->GetShaderMap(1)->GetTexture());
    EXPECT_EQ(StateOf(second, d3d::TSS_COLOROP), d3d::TOP_MODULATE);
    EXPECT_EQ(StateOf(second, d3d::TSS_COLORARG1), d3d::TA_TEXTURE);
    EXPECT_EQ(StateOf(second, d3d::TSS_COLORARG2), d3d::TA_CURRENT);
    EXPECT_EQ(StateOf(second, d3d::TSS_ALPHAOP), d3d::TOP_SELECTARG1);
    EXPECT_EQ(StateOf(second, d3d::TSS_ALPHAARG1), d3d::TA_CURRENT);
    EXPECT_EQ(StateOf(second, d3d::TSS_TEXCOORDINDEX), 2u);
    // The second map's own filter is left alone.
    EXPECT_EQ(m_spTexturing->GetShaderMap(1)->GetFilterMode(), 4u);
}

TEST_F(SpriteStatesTest, ShadowKeepsTheMapFilterAndTheUiShaderMakesTheBaseMapNearest)
{
    NiPointer<QMSpriteShaderShadow> shadow = Make<QMSpriteShaderShadow>();
    m_spTexturing->SetShaderMap(0, ShaderMapOf(Texture()));
    shadow->FirstPass();
    SetupPass(shadow);
    EXPECT_EQ(m_spTexturing->GetShaderMap(0)->GetFilterMode(), 4u);
    EXPECT_EQ(StateOf(Stage(shadow, 0), d3d::TSS_COLOROP), d3d::TOP_MODULATE);
    EXPECT_EQ(StateOf(Stage(shadow, 0), d3d::TSS_ALPHAARG2), d3d::TA_DIFFUSE);
    EXPECT_EQ(shadow->GetPass(0)->GetStage(1), nullptr);

    NiPointer<QMSpriteUIShaderFFP> ui = Make<QMSpriteUIShaderFFP>();
    m_spTexturing->SetBaseTexture(Texture());
    m_spTexturing->SetBaseFilterMode(4);
    ui->FirstPass();
    SetupPass(ui);
    EXPECT_EQ(m_spTexturing->GetBaseMap()->GetFilterMode(), 0u);
    EXPECT_EQ(Stage(ui, 0)->GetTexture(), m_spTexturing->GetBaseMap()->GetTexture());
    EXPECT_EQ(StateOf(Stage(ui, 0), d3d::TSS_ALPHAOP), d3d::TOP_MODULATE);
}

TEST_F(SpriteStatesTest, AMissingMapOrTextureDisablesItsStageAndTheSetUpGoesOn)
{
    NiPointer<QMSpriteShaderFFP> shader = Make<QMSpriteShaderFFP>();
    auto* empty = new NiTexturingProperty::ShaderMap;
    m_spTexturing->SetShaderMap(0, empty);
    m_spTexturing->SetShaderMap(1, new NiTexturingProperty::ShaderMap);
    shader->FirstPass();
    SetupPass(shader);
    for (uint32_t index : {0u, 1u})
    {
        EXPECT_EQ(Stage(shader, index)->GetTexture(), nullptr);
        EXPECT_EQ(StateOf(Stage(shader, index), d3d::TSS_COLOROP), d3d::TOP_DISABLE);
        EXPECT_EQ(StateOf(Stage(shader, index), d3d::TSS_ALPHAOP), d3d::TOP_DISABLE);
    }
    // No texturing property at all.
    auto none = std::make_unique<NiPropertyState>();
    shader->SetupPassStates(nullptr, nullptr, nullptr, none.get(), nullptr, m_kWorld, m_kBound);
    EXPECT_EQ(StateOf(Stage(shader, 0), d3d::TSS_COLOROP), d3d::TOP_DISABLE);
}

TEST_F(SpriteStatesTest, ATextureTransformGivesTheStageItsMatrixWithCount2)
{
    NiPointer<QMSpriteShaderShadow> shader = Make<QMSpriteShaderShadow>();
    NiTexturingProperty::ShaderMap* map = ShaderMapOf(Texture());
    auto* transform = new NiTextureTransform;
    transform->SetTranslate(NiPoint2(0.25f, 0.5f));
    transform->SetScale(NiPoint2(2.0f, 3.0f));
    map->SetTextureTransform(transform);
    m_spTexturing->SetShaderMap(0, map);
    shader->FirstPass();
    SetupPass(shader);
    NiD3DTextureStage* stage = Stage(shader, 0);
    EXPECT_TRUE(stage->GetUseTextureTransformation());
    EXPECT_EQ(StateOf(stage, d3d::TSS_TEXTURETRANSFORMFLAGS), d3d::TTFF_COUNT2);
    const float* m = transform->GetMatrix();
    const d3d::Matrix& out = stage->GetTextureTransformation();
    for (int row = 0; row < 3; ++row)
    {
        EXPECT_FLOAT_EQ(out.m[row][0], m[row]);
        EXPECT_FLOAT_EQ(out.m[row][1], m[3 + row]);
        EXPECT_FLOAT_EQ(out.m[row][2], 0.0f);
        EXPECT_FLOAT_EQ(out.m[row][3], 0.0f);
    }
    EXPECT_FLOAT_EQ(out.m[3][0], 0.0f);
    EXPECT_FLOAT_EQ(out.m[3][3], 0.0f);
}

TEST_F(SpriteStatesTest, PassOneChangesOnlyTheBlendAndFogStates)
{
    NiPointer<QMSpriteShaderFFP> shader = Make<QMSpriteShaderFFP>();
    NiD3DPass* second = NiD3DPass::CreateNewPass();
    shader->SetPass(1, second);
    second->DecRefCount();
    m_spTexturing->SetShaderMap(0, ShaderMapOf(Texture()));
    shader->FirstPass();
    SetupPass(shader);
    const auto before = StatesOf(Stage(shader, 0));
    NiTexture* texture = Stage(shader, 0)->GetTexture();
    m_spTexturing->SetShaderMap(0, ShaderMapOf(Texture(), 3));
    shader->NextPass();
    ASSERT_EQ(shader->GetCurrentPassIndex(), 1u);
    SetupPass(shader);
    EXPECT_EQ(StatesOf(Stage(shader, 0)), before);
    EXPECT_EQ(Stage(shader, 0)->GetTexture(), texture);
    NiD3DRenderStateGroup* group = second->GetRenderStateGroup();
    ASSERT_NE(group, nullptr);
    uint32_t value = 0;
    bool saved = true;
    ASSERT_TRUE(group->GetRenderState(d3d::RS_SRCBLEND, value, saved));
    EXPECT_EQ(value, 5u); // SRCALPHA
    EXPECT_FALSE(saved);
    ASSERT_TRUE(group->GetRenderState(d3d::RS_DESTBLEND, value, saved));
    EXPECT_EQ(value, 6u); // INVSRCALPHA
    ASSERT_TRUE(group->GetRenderState(d3d::RS_FOGENABLE, value, saved));
    EXPECT_EQ(value, 0u);
}

TEST_F(SpriteStatesTest, DepthOnlyKeepsTheZStatesAndGivesTheColourWritesBack)
{
    NiPointer<QMSpriteShaderDepthOnly> shader = Make<QMSpriteShaderDepthOnly>();
    NiDX9RenderState* renderState = m_spRenderer->GetRenderState();
    renderState->SetRenderState(d3d::RS_ZFUNC, 8);
    renderState->SetRenderState(d3d::RS_ZWRITEENABLE, 0);
    renderState->SetRenderState(d3d::RS_COLORWRITEENABLE, 0xF);
    renderState->SetRenderState(d3d::RS_LIGHTING, 1);

    // Without a textured shader map 0 nothing is written.
    shader->FirstPass();
    SetupPass(shader);
    EXPECT_EQ(renderState->GetRenderState(d3d::RS_ZFUNC), 8u);
    EXPECT_EQ(renderState->GetRenderState(d3d::RS_COLORWRITEENABLE), 0xFu);

    m_spTexturing->SetShaderMap(0, ShaderMapOf(Texture()));
    shader->PreProcessPipeline(nullptr, nullptr, nullptr, m_pkState.get(), nullptr, m_kWorld, m_kBound);
    EXPECT_EQ(renderState->GetRenderState(d3d::RS_LIGHTING), 0u);
    shader->FirstPass();
    SetupPass(shader);
    EXPECT_EQ(renderState->GetRenderState(d3d::RS_ZENABLE), 1u);
    EXPECT_EQ(renderState->GetRenderState(d3d::RS_ZWRITEENABLE), 1u);
    EXPECT_EQ(renderState->GetRenderState(d3d::RS_ZFUNC), 4u);
    EXPECT_EQ(renderState->GetRenderState(d3d::RS_COLORWRITEENABLE), 0u);
    EXPECT_EQ(StateOf(Stage(shader, 0), d3d::TSS_COLOROP), d3d::TOP_SELECTARG1);
    EXPECT_EQ(StateOf(Stage(shader, 0), d3d::TSS_ALPHAARG1), d3d::TA_TEXTURE);
    shader->PostProcessPipeline(nullptr, nullptr, nullptr, m_pkState.get(), nullptr, m_kWorld, m_kBound);
    EXPECT_EQ(renderState->GetRenderState(d3d::RS_ZENABLE), 1u);
    EXPECT_EQ(renderState->GetRenderState(d3d::RS_ZWRITEENABLE), 1u);
    EXPECT_EQ(renderState->GetRenderState(d3d::RS_ZFUNC), 4u);
    EXPECT_EQ(renderState->GetRenderState(d3d::RS_COLORWRITEENABLE), 0xFu);
    // The lighting state it found is put back.
    EXPECT_EQ(renderState->GetRenderState(d3d::RS_LIGHTING), 1u);
}

TEST_F(SpriteStatesTest, TheBaseShaderTurnsLightingOffOnlyWhenItIsOn)
{
    NiPointer<QMSpriteShaderFFP> shader = Make<QMSpriteShaderFFP>();
    NiDX9RenderState* renderState = m_spRenderer->GetRenderState();
    renderState->SetRenderState(d3d::RS_LIGHTING, 0);
    Log().Clear();
    shader->PreProcessPipeline(nullptr, nullptr, nullptr, m_pkState.get(), nullptr, m_kWorld, m_kBound);
    for (const std::string& call : Calls("SetRenderState"))
    {
        EXPECT_EQ(call.find("137,"), std::string::npos) << call;
    }
    renderState->SetRenderState(d3d::RS_LIGHTING, 1);
    shader->PreProcessPipeline(nullptr, nullptr, nullptr, m_pkState.get(), nullptr, m_kWorld, m_kBound);
    EXPECT_EQ(renderState->GetRenderState(d3d::RS_LIGHTING), 0u);
}

TEST_F(SpriteStatesTest, ASecondInitializeReturnsAtOnceWithTheCachedCaps)
{
    NiPointer<QMSpriteShaderFFP> shader = Make<QMSpriteShaderFFP>();
    const uint32_t textures = shader->GetMaxSimultaneousTextures();
    EXPECT_EQ(textures, m_spRenderer->GetDeviceCaps().maxSimultaneousTextures);
    EXPECT_EQ(shader->GetPerStageConstant(), (m_spRenderer->GetDeviceCaps().primitiveMiscCaps & 0x8000) != 0);
    EXPECT_TRUE(shader->Initialize());
    EXPECT_EQ(shader->GetMaxSimultaneousTextures(), textures);
}
} // namespace
