// The render-state manager on the recording device: property mappings, no redundant device
// calls, vertex formats, the reset defaults, fog arithmetic, refused indices and material records.
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiStencilProperty.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/core/math/NiTransform.h"
#include "engine/scene/NiFogProperty.h"
#include "engine/scene/NiWireframeProperty.h"
#include "platform/d3d9/D3D9States.h"
#include "tests/engine/dx9/DX9RendererTestScope.h"

#include <bit>
#include <cmath>

namespace
{
using namespace dx9test;

uint32_t F(float value)
{
    return std::bit_cast<uint32_t>(value);
}

class NiDX9RenderStateTest : public DX9RendererTest
{
protected:
    void SetUp() override
    {
        DX9RendererTest::SetUp();
        ASSERT_NE(CreateRenderer(), nullptr) << NiDX9Renderer::GetLastErrorString();
        m_pkState = m_spRenderer->GetRenderState();
        ASSERT_NE(m_pkState, nullptr);
        Log().Clear();
    }

    // The device calls of every kind, as "name(arguments)" lines.
    std::vector<std::string> AllCalls()
    {
        std::vector<std::string> calls;
        for (const d3d::RecordedCall& call : Log().GetCalls())
        {
            calls.push_back(call.ToString());
        }
        return calls;
    }
    uint32_t RS(uint32_t state) const { return m_pkState->GetRenderState(state); }

    NiDX9RenderState* m_pkState = nullptr;
};

TEST_F(NiDX9RenderStateTest, ZBufferWithTheWriteBitOnlyEnablesWithAlwaysAndWrites)
{
    NiZBufferPropertyPtr z = new NiZBufferProperty;
    z->SetFlags(0x2 | (1 << 2));
    m_pkState->SetZBuffer(z);
    EXPECT_EQ(RS(d3d::RS_ZENABLE), 1u);
    EXPECT_EQ(RS(d3d::RS_ZFUNC), d3d::CMP_ALWAYS);
    EXPECT_EQ(RS(d3d::RS_ZWRITEENABLE), 1u);
    EXPECT_EQ(Device().GetShadowRenderState(d3d::RS_ZFUNC), d3d::CMP_ALWAYS);

    z->SetFlags(0x1 | (3 << 2));
    m_pkState->SetZBuffer(z);
    EXPECT_EQ(RS(d3d::RS_ZFUNC), 4u);
    EXPECT_EQ(RS(d3d::RS_ZWRITEENABLE), 0u);

    z->SetFlags(0);
    m_pkState->SetZBuffer(z);
    EXPECT_EQ(RS(d3d::RS_ZENABLE), 0u);
}

TEST_F(NiDX9RenderStateTest, StencilCullModeFollowsDrawModeAndSwapFlag)
{
    struct Case
    {
        uint32_t drawMode;
        bool swap;
        uint32_t cull;
    };
    const Case cases[] = {
        {0, false, d3d::CULL_CW},   {0, true, d3d::CULL_CCW},  {1, false, d3d::CULL_CW},
        {1, true, d3d::CULL_CCW},   {2, false, d3d::CULL_CCW}, {2, true, d3d::CULL_CW},
        {3, false, d3d::CULL_NONE}, {3, true, d3d::CULL_NONE},
    };
    NiStencilPropertyPtr stencil = new NiStencilProperty;
    for (const Case& c : cases)
    {
        m_spRenderer->SetLeftRightSwap(c.swap);
        EXPECT_EQ(m_spRenderer->GetLeftRightSwap(), c.swap);
        stencil->SetDrawMode(c.drawMode);
        m_pkState->SetStencil(stencil);
        EXPECT_EQ(RS(d3d::RS_CULLMODE), c.cull) << "draw mode " << c.drawMode << " swap " << c.swap;
    }
}

TEST_F(NiDX9RenderStateTest, EnabledStencilMapsFunctionActionsReferenceAndMask)
{
    NiStencilPropertyPtr stencil = new NiStencilProperty;
    stencil->SetStencilOn(true);
    stencil->SetStencilFunction(2);        // EQUAL
    stencil->SetStencilFailAction(1);      // ZERO
    stencil->SetStencilPassZFailAction(3); // INCREMENT
    stencil->SetStencilPassAction(2);      // REPLACE
    stencil->SetStencilReference(7);
    stencil->SetStencilMask(0xF0);
    m_pkState->SetStencil(stencil);
    EXPECT_EQ(RS(d3d::RS_STENCILENABLE), 1u);
    EXPECT_EQ(RS(d3d::RS_STENCILFUNC), 3u);
    EXPECT_EQ(RS(d3d::RS_STENCILFAIL), 2u);
    EXPECT_EQ(RS(d3d::RS_STENCILZFAIL), 4u);
    EXPECT_EQ(RS(d3d::RS_STENCILPASS), 3u);
    EXPECT_EQ(RS(d3d::RS_STENCILREF), 7u);
    EXPECT_EQ(RS(d3d::RS_STENCILMASK), 0xF0u);
}

TEST_F(NiDX9RenderStateTest, AlphaBlendAndTestMapToDeviceValues)
{
    NiAlphaPropertyPtr alpha = new NiAlphaProperty;
    alpha->SetAlphaBlending(true);
    alpha->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCALPHA);
    alpha->SetDestBlendMode(NiAlphaProperty::ALPHA_INVSRCALPHA);
    alpha->SetAlphaTesting(true);
    alpha->SetTestMode(NiAlphaProperty::TEST_GREATER);
    alpha->SetTestRef(0x80);
    m_pkState->SetAlpha(alpha);
    EXPECT_EQ(RS(d3d::RS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(RS(d3d::RS_SRCBLEND), 5u);
    EXPECT_EQ(RS(d3d::RS_DESTBLEND), 6u);
    EXPECT_EQ(RS(d3d::RS_ALPHATESTENABLE), 1u);
    EXPECT_EQ(RS(d3d::RS_ALPHAFUNC), 5u);
    EXPECT_EQ(RS(d3d::RS_ALPHAREF), 0x80u);

    // Without blending the blend functions stay as they were.
    alpha->SetAlphaBlending(false);
    alpha->SetSrcBlendMode(NiAlphaProperty::ALPHA_ONE);
    m_pkState->SetAlpha(alpha);
    EXPECT_EQ(RS(d3d::RS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(RS(d3d::RS_SRCBLEND), 5u);
}

TEST_F(NiDX9RenderStateTest, FogUsesTheCameraRangeAndMaximumFogValue)
{
    m_pkState->SetCameraNearAndFar(1.0f, 101.0f);
    m_spRenderer->SetMaxFogValue(0.5f);
    NiFogPropertyPtr fog = new NiFogProperty;
    fog->SetFog(true);
    fog->SetDepth(0.5f);
    fog->SetFogColor(NiColor(1.0f, 0.5f, 0.0f));
    m_pkState->SetFog(fog);
    EXPECT_EQ(RS(d3d::RS_FOGENABLE), 1u);
    EXPECT_EQ(RS(d3d::RS_FOGDENSITY), F(1.0f / 50.0f));
    EXPECT_EQ(RS(d3d::RS_FOGSTART), F(51.0f));
    EXPECT_EQ(RS(d3d::RS_FOGEND), F(151.0f));
    // The recording adapter has table fog: z-linear fog is table fog.
    EXPECT_EQ(RS(d3d::RS_FOGTABLEMODE), d3d::FOG_LINEAR);
    EXPECT_EQ(RS(d3d::RS_FOGVERTEXMODE), d3d::FOG_NONE);
    EXPECT_EQ(RS(d3d::RS_RANGEFOGENABLE), 0u);
    EXPECT_EQ(RS(d3d::RS_FOGCOLOR), 0xFFFF7F00u);

    fog->SetFogFunction(1);
    m_pkState->SetFog(fog);
    EXPECT_EQ(RS(d3d::RS_FOGTABLEMODE), d3d::FOG_NONE);
    EXPECT_EQ(RS(d3d::RS_FOGVERTEXMODE), d3d::FOG_LINEAR);
    EXPECT_EQ(RS(d3d::RS_RANGEFOGENABLE), 1u);

    fog->SetFogFunction(2);
    m_pkState->SetFog(fog);
    EXPECT_EQ(RS(d3d::RS_FOGENABLE), 0u);
}

TEST_F(NiDX9RenderStateTest, CameraDataGiveTheFogRange)
{
    NiFrustum frustum(-1.0f, 1.0f, 1.0f, -1.0f, 2.0f, 500.0f, false);
    ASSERT_TRUE(m_spRenderer->BeginFrame());
    ASSERT_TRUE(m_spRenderer->BeginUsingRenderTargetGroup(m_spRenderer->GetDefaultRenderTargetGroup(), 0));
    m_spRenderer->Do_SetCameraData(NiPoint3(0, 0, 0), NiPoint3(1, 0, 0), NiPoint3(0, 1, 0), NiPoint3(0, 0, 1),
                                   frustum, NiRect<float>(0.0f, 1.0f, 1.0f, 0.0f));
    EXPECT_FLOAT_EQ(m_pkState->GetCameraNear(), 2.0f);
    EXPECT_FLOAT_EQ(m_pkState->GetCameraFar(), 500.0f);
    EXPECT_FLOAT_EQ(m_pkState->GetCameraDepthRange(), 498.0f);
    m_spRenderer->Do_SetScreenSpaceCameraData(nullptr);
    EXPECT_FLOAT_EQ(m_pkState->GetCameraNear(), 1.0f);
    EXPECT_FLOAT_EQ(m_pkState->GetCameraDepthRange(), 9999.0f);
}

TEST_F(NiDX9RenderStateTest, MaximumFogValueOfZeroOrBelowIsReplaced)
{
    m_spRenderer->SetMaxFogValue(0.0f);
    EXPECT_FLOAT_EQ(m_spRenderer->GetMaxFogValue(), 0.00001f);
    EXPECT_NEAR(m_pkState->GetMaxFogFactor(), 99999.0f, 1.0f);
    m_spRenderer->SetMaxFogValue(-3.0f);
    EXPECT_FLOAT_EQ(m_spRenderer->GetMaxFogValue(), 0.00001f);
    m_spRenderer->SetMaxFogValue(0.25f);
    EXPECT_FLOAT_EQ(m_pkState->GetMaxFogFactor(), 3.0f);
}

TEST_F(NiDX9RenderStateTest, TheSamePropertyStateTwiceSendsNothingTheSecondTime)
{
    NiPropertyStatePtr state = new NiPropertyState;
    NiAlphaPropertyPtr alpha = new NiAlphaProperty;
    alpha->SetAlphaBlending(true);
    NiFogPropertyPtr fog = new NiFogProperty;
    fog->SetFog(true);
    NiWireframePropertyPtr wire = new NiWireframeProperty;
    wire->SetFlags(1);
    NiMaterialPropertyPtr material = new NiMaterialProperty;
    state->SetProperty(alpha);
    state->SetProperty(fog);
    state->SetProperty(wire);
    state->SetProperty(material);
    m_pkState->SetProperties(state);
    EXPECT_FALSE(Log().GetCalls().empty());
    EXPECT_EQ(Calls("SetMaterial").size(), 1u);
    EXPECT_EQ(RS(d3d::RS_FILLMODE), d3d::FILL_WIREFRAME);

    Log().Clear();
    m_pkState->SetProperties(state);
    EXPECT_EQ(AllCalls(), std::vector<std::string>{});
}

TEST_F(NiDX9RenderStateTest, RestoreRightAfterSaveSendsNothing)
{
    m_pkState->SetRenderState(d3d::RS_ALPHAREF, 3);
    m_pkState->SetTextureStageState(0, d3d::TSS_COLOROP, d3d::TOP_SELECTARG1);
    m_pkState->SetSamplerState(1, d3d::SAMP_MAGFILTER, 2);
    m_pkState->SaveRenderStates();
    m_pkState->SaveTextureStageStates();
    m_pkState->SaveShaderState();
    Log().Clear();
    m_pkState->RestoreRenderStates();
    m_pkState->RestoreTextureStageStates();
    m_pkState->RestoreShaderState();
    EXPECT_EQ(AllCalls(), std::vector<std::string>{});

    // A change after the save is put back with one call.
    m_pkState->SetRenderState(d3d::RS_ALPHAREF, 9);
    m_pkState->SetSamplerState(1, d3d::SAMP_MAGFILTER, 1);
    Log().Clear();
    m_pkState->RestoreRenderStates();
    m_pkState->RestoreTextureStageStates();
    EXPECT_EQ(AllCalls(), (std::vector<std::string>{"SetRenderState(24, 3)", "SetSamplerState(1, 5, 2)"}));
}

TEST_F(NiDX9RenderStateTest, SettingAStateToItsValueMakesNoCall)
{
    // After the reset the table's values are known; state 250 is outside the table.
    m_pkState->SetRenderState(d3d::RS_FILLMODE, d3d::FILL_SOLID);
    m_pkState->SetRenderState(d3d::RS_LASTPIXEL, 1);
    EXPECT_EQ(AllCalls(), std::vector<std::string>{});
    EXPECT_EQ(m_pkState->GetRenderState(250), NiDX9RenderState::kUnknownState);
    m_pkState->SetRenderState(250, 0);
    m_pkState->SetRenderState(250, 0);
    EXPECT_EQ(AllCalls(), std::vector<std::string>{"SetRenderState(250, 0)"});
}

TEST_F(NiDX9RenderStateTest, InitRenderStatesSendsTheWholeDefaultTable)
{
    m_pkState->InitRenderStates();
    EXPECT_EQ(Calls("SetRenderState").size(), NiDX9RenderState::kDefaultRenderStateCount);
    // ZENABLE is on in the table of a created manager.
    EXPECT_EQ(NiDX9RenderState::GetDefaultRenderState(d3d::RS_ZENABLE), 1u);
    EXPECT_EQ(NiDX9RenderState::GetDefaultRenderState(d3d::RS_POINTSIZE_MAX), F(64.0f));
    EXPECT_EQ(NiDX9RenderState::GetDefaultRenderState(1), NiDX9RenderState::kUnknownState);
}

TEST_F(NiDX9RenderStateTest, VertexFormatRules)
{
    // The reset leaves no vertex format; 0 and null change nothing.
    m_pkState->SetFVF(0);
    m_pkState->SetDeclaration(nullptr);
    EXPECT_EQ(AllCalls(), std::vector<std::string>{});

    m_pkState->SetFVF(0x152);
    m_pkState->SetFVF(0x152);
    EXPECT_EQ(Calls("SetFVF").size(), 1u);

    d3d::VertexDeclaration* declaration = nullptr;
    const d3d::VertexElement elements[] = {{0, 0, 2, 0, 0, 0}, d3d::kDeclarationEnd};
    ASSERT_EQ(Device().CreateVertexDeclaration(elements, &declaration), d3d::kOk);
    m_pkState->SetDeclaration(declaration);
    m_pkState->SetDeclaration(declaration);
    EXPECT_EQ(Calls("SetVertexDeclaration").size(), 1u);

    // After a declaration the same FVF goes to the device again, and the declaration after it.
    m_pkState->SetFVF(0x152);
    EXPECT_EQ(Calls("SetFVF").size(), 2u);
    m_pkState->SetDeclaration(declaration);
    EXPECT_EQ(Calls("SetVertexDeclaration").size(), 2u);
    m_pkState->ClearTextures();
    declaration->Release();
}

TEST_F(NiDX9RenderStateTest, ResetRestoresStageDefaults)
{
    m_pkState->SetTextureStageState(0, d3d::TSS_COLOROP, d3d::TOP_SELECTARG1);
    m_pkState->SetTextureStageState(1, d3d::TSS_COLOROP, d3d::TOP_MODULATE);
    m_pkState->SetTextureStageState(3, d3d::TSS_ALPHAOP, d3d::TOP_MODULATE);
    m_pkState->SetSamplerState(0, d3d::SAMP_ADDRESSU, 3);
    Log().Clear();
    ASSERT_TRUE(NiDX9Renderer::Recreate(m_spRenderer));

    EXPECT_EQ(m_pkState->GetTextureStageState(0, d3d::TSS_COLOROP), d3d::TOP_MODULATE);
    EXPECT_EQ(m_pkState->GetTextureStageState(0, d3d::TSS_ALPHAOP), d3d::TOP_SELECTARG1);
    EXPECT_EQ(m_pkState->GetSamplerState(0, d3d::SAMP_ADDRESSU), d3d::TADDRESS_WRAP);
    const uint32_t stages = NiDX9RenderState::GetMaxTextureStages();
    ASSERT_EQ(stages, 8u);
    for (uint32_t stage = 1; stage < stages; ++stage)
    {
        EXPECT_EQ(m_pkState->GetTextureStageState(stage, d3d::TSS_COLOROP), d3d::TOP_DISABLE) << stage;
        EXPECT_EQ(m_pkState->GetTextureStageState(stage, d3d::TSS_ALPHAOP), d3d::TOP_DISABLE) << stage;
        EXPECT_EQ(m_pkState->GetTextureStageState(stage, d3d::TSS_TEXCOORDINDEX), stage);
    }
    const std::vector<std::string> stageCalls = Calls("SetTextureStageState");
    EXPECT_NE(std::find(stageCalls.begin(), stageCalls.end(), "SetTextureStageState(0, 1, 4)"),
              stageCalls.end());
    EXPECT_NE(std::find(stageCalls.begin(), stageCalls.end(), "SetTextureStageState(3, 4, 1)"),
              stageCalls.end());
    // Shader model 3: every sampler is in use.
    EXPECT_EQ(NiDX9RenderState::GetMaxSamplers(), 16u);
    EXPECT_EQ(Calls("SetSamplerState").size(), 16u * 13u);

    // The property-driven states of an object without properties.
    EXPECT_EQ(Device().GetShadowRenderState(d3d::RS_CULLMODE), d3d::CULL_CW);
    EXPECT_EQ(Device().GetShadowRenderState(d3d::RS_ZFUNC), d3d::CMP_ALWAYS);
    EXPECT_EQ(Device().GetShadowRenderState(d3d::RS_ZWRITEENABLE), 0u);
    EXPECT_EQ(Device().GetShadowRenderState(d3d::RS_NORMALIZENORMALS), 1u);
    EXPECT_EQ(Device().GetShadowRenderState(d3d::RS_FOGTABLEMODE), d3d::FOG_LINEAR);

    // Nothing was saved since the reset: restoring sends nothing.
    Log().Clear();
    m_pkState->RestoreShaderState();
    EXPECT_EQ(AllCalls(), std::vector<std::string>{});
}

TEST_F(NiDX9RenderStateTest, IndicesPastTheCachesAreRefused)
{
    m_pkState->SetSamplerState(200, d3d::SAMP_ADDRESSU, 3);
    m_pkState->SetSamplerState(0, 14, 1);
    m_pkState->RestoreSamplerState(200, 1);
    m_pkState->SetTextureStageState(16, d3d::TSS_COLOROP, 1);
    m_pkState->SetTextureStageState(0, 33, 1);
    m_pkState->RestoreTextureStageState(0, 40);
    m_pkState->SetRenderState(256, 1);
    m_pkState->SetRenderState(0xFFFFFFFFu, 1);
    m_pkState->SetTexture(16, nullptr);
    m_pkState->SetTexture(200, reinterpret_cast<d3d::BaseTexture*>(uintptr_t{16}));
    EXPECT_EQ(AllCalls(), std::vector<std::string>{});
    EXPECT_EQ(m_pkState->GetSamplerState(200, 1), NiDX9RenderState::kUnknownState);
    EXPECT_EQ(m_pkState->GetTextureStageState(0, 33), NiDX9RenderState::kUnknownState);
    EXPECT_EQ(m_pkState->GetRenderState(256), NiDX9RenderState::kUnknownState);
    EXPECT_EQ(m_pkState->GetTexture(200), nullptr);
}

TEST_F(NiDX9RenderStateTest, StageCountsStayWithinTheCaches)
{
    const uint32_t stages = NiDX9RenderState::GetMaxTextureStages();
    const uint32_t samplers = NiDX9RenderState::GetMaxSamplers();
    const uint32_t textures = NiDX9RenderState::GetMaxSimultaneousTextures();
    NiDX9RenderState::SetStageCounts(40, 300, 17);
    EXPECT_EQ(NiDX9RenderState::GetMaxTextureStages(), 16u);
    EXPECT_EQ(NiDX9RenderState::GetMaxSamplers(), 16u);
    EXPECT_EQ(NiDX9RenderState::GetMaxSimultaneousTextures(), 16u);
    NiDX9RenderState::SetStageCounts(stages, samplers, textures);
}

TEST_F(NiDX9RenderStateTest, SamplerIndexConversion)
{
    EXPECT_EQ(NiDX9RenderState::ConvertSamplerState(0), 1);
    EXPECT_EQ(NiDX9RenderState::ConvertSamplerState(12), 13);
    EXPECT_EQ(NiDX9RenderState::ConvertSamplerState(13), -1);
}

TEST_F(NiDX9RenderStateTest, BoneCountAndNormalizeNormals)
{
    const uint32_t blend[] = {0, 1, 1, 2, 3};
    for (uint32_t bones = 0; bones < 5; ++bones)
    {
        m_pkState->SetBoneCount(bones);
        EXPECT_EQ(RS(d3d::RS_VERTEXBLEND), blend[bones]) << bones;
    }
    NiTransform transform;
    transform.MakeIdentity();
    m_pkState->UpdateNormalizeNormals(transform);
    EXPECT_EQ(RS(d3d::RS_NORMALIZENORMALS), 0u);
    transform.m_fScale = 1.5f;
    m_pkState->UpdateNormalizeNormals(transform);
    EXPECT_EQ(RS(d3d::RS_NORMALIZENORMALS), 1u);
    transform.m_fScale = 1.0f;
    m_pkState->SetBoneScale(true);
    m_pkState->UpdateNormalizeNormals(transform);
    EXPECT_EQ(RS(d3d::RS_NORMALIZENORMALS), 1u);
}

TEST_F(NiDX9RenderStateTest, MaterialRecordFollowsItsPropertyRevision)
{
    NiMaterialPropertyPtr material = new NiMaterialProperty;
    material->SetDiffuseColor(NiColor(0.25f, 0.5f, 0.75f));
    material->SetAlpha(0.5f);
    material->SetShineness(10.0f);
    m_pkState->SetMaterial(material);
    EXPECT_EQ(Calls("SetMaterial"), std::vector<std::string>{"SetMaterial(0.25, 0.5, 0.75, 0.5, 10)"});
    m_pkState->SetMaterial(material);
    EXPECT_EQ(Calls("SetMaterial").size(), 1u);

    // A change without a new revision is not seen; the new revision sends it.
    material->SetDiffuseColor(NiColor(1.0f, 1.0f, 1.0f));
    m_pkState->SetMaterial(material);
    EXPECT_EQ(Calls("SetMaterial").size(), 1u);
    material->SetRevisionID(material->GetRevisionID() + 1);
    m_pkState->SetMaterial(material);
    EXPECT_EQ(Calls("SetMaterial").size(), 2u);

    // Another material, then back: each switch reaches the device.
    m_pkState->SetMaterial(nullptr);
    m_pkState->SetMaterial(material);
    EXPECT_EQ(Calls("SetMaterial").size(), 4u);
}

TEST_F(NiDX9RenderStateTest, AMaterialPropertyGoingAwayDropsItsRecord)
{
    NiMaterialPropertyPtr material = new NiMaterialProperty;
    m_pkState->SetMaterial(material);
    ASSERT_NE(material->GetRendererData(), nullptr);
    EXPECT_EQ(m_pkState->GetMaterialSlot().m_pkCurrent, material->GetRendererData());
    material = nullptr;
    EXPECT_EQ(m_pkState->GetMaterialSlot().m_pkCurrent, nullptr);

    // Through the renderer's purge slot as well.
    NiMaterialPropertyPtr other = new NiMaterialProperty;
    m_pkState->SetMaterial(other);
    m_spRenderer->PurgeMaterial(other);
    EXPECT_EQ(other->GetRendererData(), nullptr);
    EXPECT_EQ(m_pkState->GetMaterialSlot().m_pkCurrent, nullptr);
    // The next use makes a record again and sends it.
    Log().Clear();
    m_pkState->SetMaterial(other);
    EXPECT_EQ(Calls("SetMaterial").size(), 1u);
}

TEST_F(NiDX9RenderStateTest, ClearVertexShaderForgetsCurrentAndSaved)
{
    d3d::VertexShader* shader = nullptr;
    const uint32_t code[] = {0xFFFE0300u, 0x0000FFFFu};
    ASSERT_EQ(Device().CreateVertexShader(code, 2, &shader), d3d::kOk);
    m_pkState->SetVertexShader(shader);
    m_pkState->SaveShaderState();
    Log().Clear();
    m_pkState->ClearVertexShader(shader);
    EXPECT_EQ(AllCalls(), std::vector<std::string>{"SetVertexShader(null)"});
    EXPECT_EQ(m_pkState->GetVertexShader(), nullptr);
    // The saved shader is gone too: restoring sends nothing.
    Log().Clear();
    m_pkState->RestoreShaderState();
    EXPECT_EQ(AllCalls(), std::vector<std::string>{});
    shader->Release();
}

TEST_F(NiDX9RenderStateTest, SoftwareVertexProcessingNeedsAMixedDevice)
{
    m_pkState->SetSoftwareVertexProcessing(true);
    EXPECT_FALSE(m_pkState->GetSoftwareVertexProcessing());
    EXPECT_EQ(AllCalls(), std::vector<std::string>{});
}

TEST_F(NiDX9RenderStateTest, PostDrawCallbackIsReplaceableAndNullRestoresTheDefault)
{
    static int calls = 0;
    calls = 0;
    m_pkState->SetPostDrawCallback([](NiDX9RenderState*) { ++calls; });
    m_pkState->CallPostDrawCallback();
    EXPECT_EQ(calls, 1);
    m_pkState->SetPostDrawCallback(nullptr);
    m_pkState->CallPostDrawCallback();
    EXPECT_EQ(calls, 1);
}

class NiDX9RenderStateMixedTest : public DX9RendererTest
{
};

TEST_F(NiDX9RenderStateMixedTest, SwitchingModesOnAMixedDeviceClearsTheVertexShader)
{
    ASSERT_NE(CreateRenderer(0x28, NiDX9Renderer::DEVDESC_HAL_MIXEDVERTEX), nullptr);
    NiDX9RenderState* state = m_spRenderer->GetRenderState();
    EXPECT_FALSE(state->GetSoftwareVertexProcessing());
    d3d::VertexShader* shader = nullptr;
    const uint32_t code[] = {0xFFFE0300u, 0x0000FFFFu};
    ASSERT_EQ(Device().CreateVertexShader(code, 2, &shader), d3d::kOk);
    state->SetVertexShader(shader);
    Log().Clear();
    state->SetSoftwareVertexProcessing(true);
    state->SetSoftwareVertexProcessing(true);
    EXPECT_TRUE(state->GetSoftwareVertexProcessing());
    EXPECT_EQ(Log().GetNames(), (std::vector<std::string>{"SetSoftwareVertexProcessing", "SetVertexShader"}));
    EXPECT_EQ(state->GetVertexShader(), nullptr);
    shader->Release();
}

TEST_F(NiDX9RenderStateMixedTest, ASoftwareDeviceStartsInSoftwareMode)
{
    ASSERT_NE(CreateRenderer(0x28, NiDX9Renderer::DEVDESC_HAL_SWVERTEX), nullptr);
    EXPECT_TRUE(m_spRenderer->GetRenderState()->GetSoftwareVertexProcessing());
}
} // namespace
