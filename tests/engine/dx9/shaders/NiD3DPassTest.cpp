// Render-state groups, stage-state groups, texture stages and passes with their pools, on the
// recording device.
#include "engine/dx9/shaders/NiD3DPass.h"
#include "engine/core/NiFixedString.h"
#include "engine/core/math/NiBound.h"
#include "engine/core/math/NiMatrix3.h"
#include "engine/core/math/NiPoint3.h"
#include "engine/core/math/NiTransform.h"
#include "engine/dx9/shaders/NiD3DObjectPool.h"
#include "engine/dx9/shaders/NiD3DRenderStateGroup.h"
#include "engine/dx9/shaders/NiD3DTextureStage.h"
#include "engine/dx9/shaders/NiD3DTextureStageGroup.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "platform/d3d9/D3D9States.h"
#include "tests/engine/dx9/shaders/D3DShaderTestScope.h"

#include <sstream>
#include <string>

namespace
{
using namespace dx9test;

std::string Call(const char* name, std::initializer_list<uint32_t> arguments)
{
    std::string text = std::string(name) + "(";
    bool first = true;
    for (const uint32_t argument : arguments)
    {
        text += (first ? "" : ", ") + std::to_string(argument);
        first = false;
    }
    return text + ")";
}

class D3DPassTest : public D3DShaderTest
{
protected:
    void SetUp() override
    {
        D3DShaderTest::SetUp();
        ASSERT_NE(CreateRenderer(), nullptr) << NiDX9Renderer::GetLastErrorString();
        m_pkState = m_spRenderer->GetRenderState();
        Log().Clear();
    }
    void TearDown() override
    {
        NiDX9RenderState::SetStageCounts(8, 16, 8);
        D3DShaderTest::TearDown();
    }
    bool Logged(const std::string& line, const char* name)
    {
        for (const std::string& call : Calls(name))
        {
            if (call == line)
            {
                return true;
            }
        }
        return false;
    }

    NiDX9RenderState* m_pkState = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Render-state groups

TEST_F(D3DPassTest, AStateSetTwiceKeepsOneNodeAndASaveFlagChangeMovesIt)
{
    NiD3DRenderStateGroup* group = NiD3DRenderStateGroup::GetFreeRenderStateGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->IsPooled());
    group->SetRenderState(d3d::RS_SRCBLEND, d3d::BLEND_ONE, false);
    group->SetRenderState(d3d::RS_SRCBLEND, d3d::BLEND_ZERO, false);
    EXPECT_EQ(group->GetStateCount(), 1u);
    EXPECT_EQ(group->GetSavedStateCount(), 0u);
    group->SetRenderState(d3d::RS_DESTBLEND, d3d::BLEND_ONE, false);
    group->SetRenderState(d3d::RS_SRCBLEND, d3d::BLEND_SRCALPHA, true);
    EXPECT_EQ(group->GetStateCount(), 1u);
    EXPECT_EQ(group->GetSavedStateCount(), 1u);
    uint32_t value = 0;
    bool saved = false;
    ASSERT_TRUE(group->GetRenderState(d3d::RS_SRCBLEND, value, saved));
    EXPECT_EQ(value, d3d::BLEND_SRCALPHA);
    EXPECT_TRUE(saved);
    ASSERT_TRUE(group->GetRenderState(d3d::RS_DESTBLEND, value, saved));
    EXPECT_FALSE(saved);
    EXPECT_EQ(group->GetStates()->m_uiState, static_cast<uint32_t>(d3d::RS_DESTBLEND));
    group->RemoveRenderState(d3d::RS_SRCBLEND);
    group->RemoveRenderState(d3d::RS_FOGENABLE);
    EXPECT_EQ(group->GetSavedStateCount(), 0u);
    EXPECT_FALSE(group->GetRenderState(d3d::RS_SRCBLEND, value, saved));
    NiD3DRenderStateGroup::ReleaseRenderStateGroup(group);
    EXPECT_EQ(group->GetStateCount(), 0u);
}

TEST_F(D3DPassTest, PlainStatesRestoreNothing)
{
    NiD3DRenderStateGroup* group = NiD3DRenderStateGroup::GetFreeRenderStateGroup();
    group->SetRenderState(d3d::RS_FOGCOLOR, 0x12345678u, false);
    group->SetRenderStates();
    EXPECT_EQ(m_pkState->GetRenderState(d3d::RS_FOGCOLOR), 0x12345678u);
    Log().Clear();
    group->RestoreRenderStates();
    EXPECT_EQ(Log().GetCalls().size(), 0u);
    EXPECT_EQ(m_pkState->GetRenderState(d3d::RS_FOGCOLOR), 0x12345678u);
    NiD3DRenderStateGroup::ReleaseRenderStateGroup(group);
}

TEST_F(D3DPassTest, ApplyingTwiceThenRestoringGivesTheValueBeforeTheSecondApply)
{
    m_pkState->SetRenderState(d3d::RS_TEXTUREFACTOR, 7);
    NiD3DRenderStateGroup* first = NiD3DRenderStateGroup::GetFreeRenderStateGroup();
    first->SetRenderState(d3d::RS_TEXTUREFACTOR, 8, true);
    NiD3DRenderStateGroup* second = NiD3DRenderStateGroup::GetFreeRenderStateGroup();
    second->SetRenderState(d3d::RS_TEXTUREFACTOR, 9, true);
    first->SetRenderStates();
    second->SetRenderStates();
    EXPECT_EQ(m_pkState->GetRenderState(d3d::RS_TEXTUREFACTOR), 9u);
    Log().Clear();
    second->RestoreRenderStates();
    EXPECT_EQ(m_pkState->GetRenderState(d3d::RS_TEXTUREFACTOR), 8u);
    EXPECT_EQ(Calls("SetRenderState"),
              std::vector<std::string>{Call("SetRenderState", {d3d::RS_TEXTUREFACTOR, 8})});
    NiD3DRenderStateGroup::ReleaseRenderStateGroup(first);
    NiD3DRenderStateGroup::ReleaseRenderStateGroup(second);
}

// ---------------------------------------------------------------------------------------------
// Pools

TEST_F(D3DPassTest, ADoubleReturnLeavesOneFreeEntry)
{
    NiD3DObjectPool<int> pool(2);
    int* a = pool.Take();
    EXPECT_EQ(pool.GetFreeCount(), 1u);
    pool.Return(a);
    pool.Return(a);
    EXPECT_EQ(pool.GetFreeCount(), 2u);

    NiD3DTextureStage* stage = NiD3DTextureStage::CreateNewStage();
    const size_t free = NiD3DTextureStage::GetPool()->GetFreeCount();
    NiD3DTextureStage::ReturnStageToPool(stage);
    NiD3DTextureStage::ReturnStageToPool(stage);
    EXPECT_EQ(NiD3DTextureStage::GetPool()->GetFreeCount(), free + 1);
}

// A pass back in its pool keeps none of its program texts, whichever of them it had.
TEST_F(D3DPassTest, AReturnedPassLetsGoOfItsProgramTexts)
{
    NiD3DPass* pass = NiD3DPass::CreateNewPass();
    ASSERT_NE(pass, nullptr);
    pass->SetPixelText(1, NiFixedString("PixelEntry"));
    pass->SetVertexText(2, NiFixedString("vs_2_0"));
    NiD3DPass::ReturnPassToPool(pass);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_FALSE(pass->GetPixelText(i).Exists()) << i;
        EXPECT_FALSE(pass->GetVertexText(i).Exists()) << i;
    }
}

TEST_F(D3DPassTest, TheNinthPassAddsABlockOfSixteen)
{
    // The library's static data gives a fresh pass pool.
    RestartLibrary();
    NiD3DObjectPool<NiD3DPass>* pool = NiD3DPass::GetPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->GetAllocatedCount(), 0u);
    NiD3DPass* passes[9] = {};
    for (int i = 0; i < 8; ++i)
    {
        passes[i] = NiD3DPass::CreateNewPass();
    }
    EXPECT_EQ(pool->GetAllocatedCount(), 8u);
    EXPECT_EQ(pool->GetFreeCount(), 0u);
    passes[8] = NiD3DPass::CreateNewPass();
    EXPECT_EQ(pool->GetAllocatedCount(), 24u);
    EXPECT_EQ(pool->GetFreeCount(), 15u);
    for (NiD3DPass* pass : passes)
    {
        EXPECT_EQ(pass->GetRefCount(), 1);
        pass->DecRefCount();
    }
    EXPECT_EQ(pool->GetFreeCount(), 24u);
}

// ---------------------------------------------------------------------------------------------
// Passes

TEST_F(D3DPassTest, SetStageBeyondTheSamplersAnswersOne)
{
    NiDX9RenderState::SetStageCounts(8, 8, 8);
    NiD3DPass* pass = NiD3DPass::CreateNewPass();
    NiD3DTextureStage* stage = NiD3DTextureStage::CreateNewStage();
    EXPECT_EQ(pass->SetStage(15, stage), 1u);
    EXPECT_EQ(pass->GetStageCount(), 0u);
    EXPECT_EQ(pass->SetStage(0, stage), 0u);
    EXPECT_EQ(stage->GetRefCount(), 2);
    EXPECT_EQ(pass->GetCurrentStage(), 1u);
    stage->SetTexture(Texture(4, 4));
    EXPECT_EQ(pass->SetStage(1, stage), 0u);
    EXPECT_EQ(pass->GetTexturedStageCount(), 1u);
    EXPECT_EQ(pass->GetCurrentStage(), 2u);
    EXPECT_TRUE(pass->HasRoomForStages(6));
    EXPECT_FALSE(pass->HasRoomForStages(7));
    EXPECT_EQ(pass->SetStage(1, nullptr), 0u);
    EXPECT_EQ(pass->GetCurrentStage(), 1u);
    EXPECT_EQ(pass->GetStageCount(), 2u);
    stage->DecRefCount();
    pass->DecRefCount();
    EXPECT_EQ(stage->GetRefCount(), 0);
}

TEST_F(D3DPassTest, StagesEndingAtOneWithFourSamplersDisableTheRest)
{
    NiDX9RenderState::SetStageCounts(4, 4, 4);
    NiD3DPass* pass = NiD3DPass::CreateNewPass();
    NiD3DTextureStage* stage = NiD3DTextureStage::CreateNewStage();
    stage->SetStageState(d3d::TSS_COLOROP, d3d::TOP_SELECTARG1);
    pass->SetStage(0, stage);
    stage->DecRefCount();
    for (uint32_t i = 1; i < 4; ++i)
    {
        m_pkState->SetTextureStageState(i, d3d::TSS_COLOROP, d3d::TOP_MODULATE);
        m_pkState->SetTextureStageState(i, d3d::TSS_ALPHAOP, d3d::TOP_MODULATE);
    }
    Log().Clear();
    const NiTransform world;
    const NiBound bound;
    EXPECT_EQ(pass->SetupRenderingPass(nullptr, nullptr, nullptr, nullptr, nullptr, world, bound), 1u);
    EXPECT_TRUE(Logged(Call("SetTextureStageState", {0, d3d::TSS_COLOROP, d3d::TOP_SELECTARG1}),
                       "SetTextureStageState"));
    for (uint32_t i = 1; i < 4; ++i)
    {
        EXPECT_EQ(m_pkState->GetTextureStageState(i, d3d::TSS_COLOROP), d3d::TOP_DISABLE) << i;
        EXPECT_EQ(m_pkState->GetTextureStageState(i, d3d::TSS_ALPHAOP), d3d::TOP_DISABLE) << i;
        EXPECT_TRUE(Logged(Call("SetTextureStageState", {i, d3d::TSS_COLOROP, d3d::TOP_DISABLE}),
                           "SetTextureStageState"))
            << i;
    }
    pass->DecRefCount();
}

// ---------------------------------------------------------------------------------------------
// Stage-state groups and stages

TEST_F(D3DPassTest, AStageStateSetSavedThenPlainKeepsOnePlainEntry)
{
    NiD3DTextureStageGroup* group = NiD3DTextureStageGroup::GetFreeStageGroup();
    group->SetStageState(d3d::TSS_COLOROP, d3d::TOP_ADD, true);
    EXPECT_EQ(group->GetSavedStageStateCount(), 1u);
    group->SetStageState(d3d::TSS_COLOROP, d3d::TOP_MODULATE, false);
    EXPECT_EQ(group->GetSavedStageStateCount(), 0u);
    EXPECT_EQ(group->GetStageStateCount(), 1u);
    group->SetStageState(40, 1, false);
    EXPECT_EQ(group->GetStageStateCount(), 1u);
    uint32_t value = 0;
    bool saved = true;
    bool third = true;
    ASSERT_TRUE(group->GetStageState(d3d::TSS_COLOROP, value, saved));
    EXPECT_EQ(value, d3d::TOP_MODULATE);
    EXPECT_FALSE(saved);
    group->SetSamplerState(2, 9);
    ASSERT_TRUE(group->GetSamplerState(2, value, saved, third));
    EXPECT_EQ(value, 9u);
    EXPECT_FALSE(third);
    group->SetSamplerState(14, 1);
    EXPECT_EQ(group->GetSamplerStateCount(), 1u);
    NiD3DTextureStageGroup::ReleaseStageGroup(group);
    EXPECT_EQ(group->GetStageStateCount(), 0u);
}

// Applying a group sends the states it holds now: not one removed, moved between its sets or left
// from its last use before the pool gave it out again, and the last state index too.
TEST_F(D3DPassTest, AGroupAppliesExactlyTheStatesItHoldsNow)
{
    NiD3DTextureStageGroup* group = NiD3DTextureStageGroup::GetFreeStageGroup();
    group->SetStageState(d3d::TSS_ALPHAOP, d3d::TOP_ADD, false);
    group->SetSamplerState(d3d::SAMP_MAXANISOTROPY - 1, 4);
    NiD3DTextureStageGroup::ReleaseStageGroup(group);
    group = NiD3DTextureStageGroup::GetFreeStageGroup();
    group->SetStageState(d3d::TSS_COLOROP, d3d::TOP_ADD, true);
    group->SetStageState(d3d::TSS_COLOROP, d3d::TOP_MODULATE, false);
    group->SetStageState(d3d::TSS_COLORARG1, d3d::TA_DIFFUSE, false);
    group->RemoveStageState(d3d::TSS_COLORARG1);
    group->SetStageState(NiD3DTextureStageGroup::kStageStates - 1, 7, true);
    group->SetSamplerState(d3d::SAMP_ADDRESSU - 1, d3d::TADDRESS_CLAMP);
    group->SetSamplerState(d3d::SAMP_MINFILTER - 1, d3d::TEXF_POINT);
    group->RemoveSamplerState(d3d::SAMP_MINFILTER - 1);
    Log().Clear();
    group->SetStageStates(3);
    group->SetSamplerStates(3);
    EXPECT_EQ(m_pkState->GetTextureStageState(3, d3d::TSS_COLOROP), static_cast<uint32_t>(d3d::TOP_MODULATE));
    EXPECT_EQ(m_pkState->GetTextureStageState(3, NiD3DTextureStageGroup::kStageStates - 1), 7u);
    EXPECT_EQ(m_pkState->GetSamplerState(3, d3d::SAMP_ADDRESSU), static_cast<uint32_t>(d3d::TADDRESS_CLAMP));
    EXPECT_TRUE(Logged(Call("SetTextureStageState", {3, d3d::TSS_COLOROP, d3d::TOP_MODULATE}),
                       "SetTextureStageState"));
    for (const std::string& call : Calls("SetTextureStageState"))
    {
        EXPECT_NE(call.find("(3, "), std::string::npos) << call;
        EXPECT_EQ(call.find("(3, " + std::to_string(d3d::TSS_COLORARG1) + ","), std::string::npos) << call;
        EXPECT_EQ(call.find("(3, " + std::to_string(d3d::TSS_ALPHAOP) + ","), std::string::npos) << call;
    }
    for (const std::string& call : Calls("SetSamplerState"))
    {
        EXPECT_EQ(call.find("(3, " + std::to_string(d3d::SAMP_MINFILTER) + ","), std::string::npos) << call;
        EXPECT_EQ(call.find("(3, " + std::to_string(d3d::SAMP_MAXANISOTROPY) + ","), std::string::npos)
            << call;
    }
    NiD3DTextureStageGroup::ReleaseStageGroup(group);
}

TEST_F(D3DPassTest, AStageWithoutTextureBindsNullAndSendsNoTransform)
{
    m_pkState->SetSamplerState(0, d3d::SAMP_MIPFILTER, d3d::TEXF_LINEAR);
    NiD3DTextureStage* stage = NiD3DTextureStage::CreateNewStage();
    stage->SetTransformMode(NiD3DTextureStage::SOURCE_STAGE << NiD3DTextureStage::kSourceShift);
    Log().Clear();
    EXPECT_TRUE(stage->ApplyStage(0));
    EXPECT_EQ(m_pkState->GetTexture(0), nullptr);
    EXPECT_EQ(Log().Count("SetTransform"), 0u);
    EXPECT_EQ(m_pkState->GetSamplerState(0, d3d::SAMP_MIPFILTER), static_cast<uint32_t>(d3d::TEXF_LINEAR));
    stage->DecRefCount();
}

TEST_F(D3DPassTest, ATextureWithoutMipmapsTurnsLinearMipFilteringOff)
{
    NiD3DTextureStage* stage = NiD3DTextureStage::CreateNewStage();
    stage->SetTexture(Texture(8, 8));
    stage->SetFilterMode(2);
    EXPECT_TRUE(stage->ApplyStage(0));
    EXPECT_NE(m_pkState->GetTexture(0), nullptr);
    EXPECT_EQ(m_pkState->GetSamplerState(0, d3d::SAMP_MINFILTER), static_cast<uint32_t>(d3d::TEXF_LINEAR));
    EXPECT_EQ(m_pkState->GetSamplerState(0, d3d::SAMP_MIPFILTER), static_cast<uint32_t>(d3d::TEXF_NONE));

    NiD3DTextureStage* mipmapped = NiD3DTextureStage::CreateNewStage();
    mipmapped->SetTexture(Texture(8, 8, true));
    mipmapped->SetFilterMode(2);
    mipmapped->ApplyStage(1);
    EXPECT_EQ(m_pkState->GetSamplerState(1, d3d::SAMP_MIPFILTER), static_cast<uint32_t>(d3d::TEXF_LINEAR));
    stage->DecRefCount();
    mipmapped->DecRefCount();
}

TEST_F(D3DPassTest, ConditionalNonPowerOfTwoSupportClampsAndClearsTheWrapStates)
{
    Profile().caps.textureCaps |= d3d::PTEXTURECAPS_POW2 | d3d::PTEXTURECAPS_NONPOW2CONDITIONAL;
    RestartLibrary();
    ASSERT_NE(CreateRenderer(), nullptr);
    m_pkState = m_spRenderer->GetRenderState();
    ASSERT_NE(m_spRenderer->GetFlags() & NiRenderer::CAPS_NONPOW2_CONDITIONAL_TEXT, 0u);
    for (uint32_t i = 0; i < 8; ++i)
    {
        m_pkState->SetRenderState(d3d::RS_WRAP0 + i, 1);
        m_pkState->SetRenderState(d3d::RS_WRAP8 + i, 3);
    }
    NiD3DTextureStage* stage = NiD3DTextureStage::CreateNewStage();
    stage->SetTexture(Texture(12, 8));
    stage->SetClampMode(3);
    stage->ApplyStage(0);
    EXPECT_EQ(m_pkState->GetSamplerState(0, d3d::SAMP_ADDRESSU), d3d::TADDRESS_CLAMP);
    EXPECT_EQ(m_pkState->GetSamplerState(0, d3d::SAMP_ADDRESSV), d3d::TADDRESS_CLAMP);
    for (uint32_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(m_pkState->GetRenderState(d3d::RS_WRAP0 + i), 0u) << i;
        EXPECT_EQ(m_pkState->GetRenderState(d3d::RS_WRAP8 + i), 0u) << i;
    }
    stage->DecRefCount();
}

d3d::Matrix LastTransform(d3d::CallLog& log)
{
    d3d::Matrix matrix;
    for (const d3d::RecordedCall& call : log.GetCalls())
    {
        if (call.name == "SetTransform")
        {
            std::vector<float> values;
            std::istringstream text(call.arguments.substr(call.arguments.find('[') + 1));
            float value = 0.0f;
            while (text >> value)
            {
                values.push_back(value);
            }
            for (size_t i = 0; i < 16 && i < values.size(); ++i)
            {
                matrix.m[i / 4][i % 4] = values[i];
            }
        }
    }
    return matrix;
}

TEST_F(D3DPassTest, KindThreeMapsZAndYToTheUnitSquare)
{
    NiD3DTextureStage* stage = NiD3DTextureStage::CreateNewStage();
    stage->SetTexture(Texture(8, 8));
    stage->SetTransformMode((NiD3DTextureStage::SOURCE_STAGE << NiD3DTextureStage::kSourceShift) | 4);
    Log().Clear();
    stage->ApplyStage(0);
    ASSERT_EQ(Log().Count("SetTransform"), 1u);
    const d3d::Matrix m = LastTransform(Log());
    // Row vector (x, y, z, 1) times the matrix.
    const float x = 0.3f;
    const float y = -0.4f;
    const float z = 0.8f;
    const float u = x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0];
    const float v = x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1];
    EXPECT_FLOAT_EQ(u, 0.5f * z + 0.5f);
    EXPECT_FLOAT_EQ(v, 0.5f * y + 0.5f);

    stage->SetTransformMode((NiD3DTextureStage::SOURCE_STAGE << NiD3DTextureStage::kSourceShift) | 7);
    Log().Clear();
    stage->ApplyStage(0);
    EXPECT_EQ(Log().Count("SetTransform"), 0u);
    stage->SetTransformMode(NiD3DTextureStage::SOURCE_DIRECT << NiD3DTextureStage::kSourceShift | 7);
    stage->SetUseTextureTransformation(true);
    stage->GetTextureTransformation().m[3][0] = 0.25f;
    Log().Clear();
    stage->ApplyStage(0);
    ASSERT_EQ(Log().Count("SetTransform"), 1u);
    EXPECT_FLOAT_EQ(LastTransform(Log()).m[3][0], 0.25f);
    stage->DecRefCount();
}

TEST_F(D3DPassTest, TheEnvironmentCallbackUsesTheReflectionVectorAndTheRotationOnly)
{
    NiD3DTextureStage* stage = NiD3DTextureStage::CreateNewStage();
    NiMatrix3 rotation;
    rotation.MakeIdentity();
    const NiPoint3 translation(1.0f, 2.0f, 3.0f);
    NiD3DTextureStage::TexCoordCallback callback = NiD3DTextureStage::GetTexCoordCallback(2);
    ASSERT_NE(callback, nullptr);
    callback(rotation, translation, stage, false, m_spRenderer);
    uint32_t value = 0;
    bool saved = true;
    ASSERT_TRUE(stage->GetTextureStageGroup()->GetStageState(d3d::TSS_TEXCOORDINDEX, value, saved));
    EXPECT_EQ(value, d3d::TSS_TCI_CAMERASPACEREFLECTIONVECTOR);
    EXPECT_FALSE(saved);
    ASSERT_TRUE(stage->GetTextureStageGroup()->GetStageState(d3d::TSS_TEXTURETRANSFORMFLAGS, value, saved));
    EXPECT_EQ(value, d3d::TTFF_COUNT2);
    EXPECT_TRUE(stage->GetUseTextureTransformation());
    const d3d::Matrix& m = stage->GetTextureTransformation();
    EXPECT_FLOAT_EQ(m.m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(m.m[3][1], 2.0f);
    EXPECT_FLOAT_EQ(m.m[3][2], 3.0f);
    EXPECT_FLOAT_EQ(m.m[3][3], 0.0f);
    EXPECT_EQ(NiD3DTextureStage::GetTexCoordCallback(5), nullptr);
    stage->DecRefCount();
}
} // namespace
