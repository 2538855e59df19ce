// Constant blocks and bindings: the layout after the compiler's names change, keys, registers of
// the current program, and applying a program with its constants and samplers on the recording
// device.
#include "render/shaderlib/ShaderConstantBlock.h"

#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/dx9/shaders/NiDX9ShaderConstantCache.h"
#include "platform/d3d9/D3D9States.h"
#include "render/shaderlib/TargetedShaderCompiler.h"
#include "tests/render/shaderlib/StudioLibraryTestScope.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace blocktest
{
namespace d3d = plat::d3d9;

const char* const kVertexSource = R"(//# target vs_2_0
//# param MODE 3
float4x4 viewProj;
float4 tint;
#if MODE == 1
#error this permutation has no program
#endif
float4 main(float4 position : POSITION) : POSITION
{
#if MODE == 2
    return mul(position, viewProj);
#else
    return mul(position, viewProj) + tint;
#endif
}
)";

const char* const kPixelSource = R"(//# target ps_2_0
sampler2D baseSampler;
float4 color;
float4 main(float2 uv : TEXCOORD0) : COLOR
{
    return tex2D(baseSampler, uv) * color;
}
)";

class ShaderConstantBlockTest : public shaderlibtest::StudioLibraryTest
{
protected:
    void SetUp() override
    {
        StudioLibraryTest::SetUp();
        m_kFiles.Put("Block.vsh", kVertexSource);
        m_kFiles.Put("Block.psh", kPixelSource);
        StartLibrary();
    }

    const ShaderConstantBlock::Entry* EntryNamed(const ShaderConstantBlock& block, const std::string& name)
    {
        for (const ShaderConstantBlock::Entry& entry : block.GetEntries())
        {
            if (entry.name == name)
            {
                return &entry;
            }
        }
        return nullptr;
    }
};

TEST_F(ShaderConstantBlockTest, AttachFailsForTheOtherStageAndForAMissingSource)
{
    ShaderConstantBlock block;
    EXPECT_FALSE(block.AttachPixelProgram("Block.vsh"));
    EXPECT_EQ(block.GetCompiler(), nullptr);
    EXPECT_FALSE(block.AttachVertexProgram("Missing.vsh"));
    EXPECT_FALSE(block.AttachVertexProgram(nullptr));
    EXPECT_TRUE(block.AttachVertexProgram("Block.vsh"));
    EXPECT_EQ(block.GetStage(), 0);
    // A failed attach leaves the block without any compiler.
    EXPECT_FALSE(block.AttachVertexProgram("Missing.vsh"));
    EXPECT_EQ(block.GetCompiler(), nullptr);
    EXPECT_EQ(block.GetStage(), -1);

    // The force flag skips the stage check.
    ShaderConstantBlock forced;
    CorvelShaderLibrary::SetForceFlag(true);
    EXPECT_TRUE(forced.AttachPixelProgram("Block.vsh"));
}

TEST_F(ShaderConstantBlockTest, ParametersComeFirstThenCompilerConstantsThenBindingOnlyNames)
{
    ShaderConstantBlock block;
    ASSERT_TRUE(block.AttachVertexProgram("Block.vsh"));
    ShaderConstantBinding mode(kShaderConstantParameter);
    ShaderConstantBinding unknown(kShaderConstantParameter);
    mode.Attach("mode", block); // names match without regard to case
    unknown.Attach("NOT_A_PARAMETER", block);
    EXPECT_EQ(mode.GetIndex(), ~0);
    EXPECT_EQ(mode.GetData(), block.GetData());

    // Before any program was compiled the compiler knows no constants: the unknown parameter is
    // the only entry, laid out after the one parameter.
    ASSERT_EQ(block.GetEntries().size(), 1u);
    EXPECT_EQ(block.GetEntries()[0].kind, kShaderConstantParameter);
    EXPECT_EQ(block.GetEntries()[0].offset, 4u);
    EXPECT_EQ(unknown.GetIndex(), 0);

    // Compiling a permutation teaches the compiler "viewProj" and "tint": they take entries 0 and
    // 1 (constant ids), and the binding-only parameter moves behind them.
    mode.SetInt(0);
    ASSERT_TRUE(block.IsCurrentProgramUsable());
    const std::vector<ShaderConstantInfo>& infos = block.GetCompiler()->GetConstantInfos();
    ASSERT_EQ(infos.size(), 2u);
    ASSERT_EQ(block.GetEntries().size(), 3u);
    EXPECT_EQ(block.GetEntries()[0].name, infos[0].name);
    EXPECT_EQ(block.GetEntries()[1].name, infos[1].name);
    EXPECT_EQ(block.GetEntries()[2].name, "NOT_A_PARAMETER");
    EXPECT_EQ(block.GetEntries()[2].kind, kShaderConstantParameter);
    EXPECT_EQ(unknown.GetIndex(), 2);
    EXPECT_EQ(block.GetEntries()[0].offset, 16u); // 4 bytes of parameters, aligned to 16
    for (const ShaderConstantBlock::Entry& entry : block.GetEntries())
    {
        EXPECT_EQ(entry.offset % ShaderConstantBlock::GetElementAlignment(entry.kind), 0u) << entry.name;
    }
}

TEST_F(ShaderConstantBlockTest, AFloatBindingKeepsOrGrowsTheCompilersEntry)
{
    ShaderConstantBlock block;
    ASSERT_TRUE(block.AttachVertexProgram("Block.vsh"));
    ASSERT_TRUE(block.IsCurrentProgramUsable()); // viewProj is now known with 4 registers
    ShaderConstantBinding shorter(kShaderConstantFloatVector);
    shorter.Attach("viewProj", block, 2);
    ASSERT_NE(EntryNamed(block, "viewProj"), nullptr);
    EXPECT_EQ(EntryNamed(block, "viewProj")->size, 64u);

    ShaderConstantBinding longer(kShaderConstantFloatVector);
    longer.Attach("viewProj", block, 6);
    EXPECT_EQ(EntryNamed(block, "viewProj")->size, 96u);
    EXPECT_EQ(shorter.GetData(), longer.GetData());
}

TEST_F(ShaderConstantBlockTest, ValuesSurviveARelayout)
{
    ShaderConstantBlock block;
    ASSERT_TRUE(block.AttachVertexProgram("Block.vsh"));
    ShaderConstantBinding mode(kShaderConstantParameter);
    ShaderConstantBinding tint(kShaderConstantFloatVector);
    ShaderConstantBinding extra(kShaderConstantFloatVector);
    mode.Attach("MODE", block);
    tint.Attach("tint", block);
    extra.Attach("notInTheSource", block);
    mode.SetInt(2);
    tint.SetFloat4(1, 2, 3, 4);
    extra.SetFloat4(5, 6, 7, 8);
    const uint8_t* before = block.GetData();

    // The compiler learns its names on the first compile; the block is laid out anew.
    ASSERT_TRUE(block.IsCurrentProgramUsable());
    EXPECT_NE(block.GetData(), before);
    EXPECT_EQ(mode.GetInt(), 2);
    const float tintValue[4] = {1, 2, 3, 4};
    const float extraValue[4] = {5, 6, 7, 8};
    EXPECT_EQ(std::memcmp(tint.GetFloats(), tintValue, 16), 0);
    EXPECT_EQ(std::memcmp(extra.GetFloats(), extraValue, 16), 0);
}

TEST_F(ShaderConstantBlockTest, LockingDefersTheLayoutAndTheLastUnlockLaysOut)
{
    ShaderConstantBlock block;
    ASSERT_TRUE(block.AttachVertexProgram("Block.vsh"));
    ShaderConstantBinding tint(kShaderConstantFloatVector);
    block.Lock();
    block.Lock();
    tint.Attach("tint", block);
    EXPECT_TRUE(block.IsRelayoutPending());
    EXPECT_EQ(tint.GetData(), nullptr);
    block.Unlock();
    EXPECT_EQ(tint.GetData(), nullptr);
    block.Unlock();
    EXPECT_FALSE(block.IsRelayoutPending());
    ASSERT_NE(tint.GetData(), nullptr);

    // Even with nothing pending, the unlock to zero lays the block out again.
    const uint8_t* before = block.GetData();
    block.Lock();
    block.Unlock();
    EXPECT_NE(block.GetData(), before);
    EXPECT_EQ(tint.GetData(), block.GetData() + EntryNamed(block, "tint")->offset);
}

TEST_F(ShaderConstantBlockTest, KeysUseTheDefaultForValuesOutOfRange)
{
    ShaderConstantBlock block;
    ASSERT_TRUE(block.AttachVertexProgram("Block.vsh"));
    ShaderConstantBinding mode(kShaderConstantParameter);
    mode.Attach("MODE", block);
    mode.SetInt(2);
    EXPECT_EQ(block.GetProgramKey(), 2u);
    mode.SetInt(7);
    EXPECT_EQ(block.GetProgramKey(), 0u);
    mode.SetInt(-1);
    EXPECT_EQ(block.GetProgramKey(), 0u);

    ShaderConstantBlock detached;
    EXPECT_EQ(detached.GetProgramKey(), 0u);
}

TEST_F(ShaderConstantBlockTest, GetRegisterAnswersOnlyForTheBindingsOwnBlock)
{
    ShaderConstantBlock block;
    ShaderConstantBlock other;
    ASSERT_TRUE(block.AttachVertexProgram("Block.vsh"));
    ASSERT_TRUE(other.AttachVertexProgram("Block.vsh"));
    ShaderConstantBinding tint(kShaderConstantFloatVector);
    ShaderConstantBinding otherTint(kShaderConstantFloatVector);
    ShaderConstantBinding unused(kShaderConstantFloatVector);
    tint.Attach("tint", block);
    otherTint.Attach("tint", other);
    unused.Attach("notInTheSource", block);

    EXPECT_EQ(ShaderConstantBinding::GetRegister(&tint, &block), -1); // no program yet
    block.ApplyVertexProgram(m_spRenderer->GetRenderState());
    other.ApplyVertexProgram(m_spRenderer->GetRenderState());
    const int32_t reg = ShaderConstantBinding::GetRegister(&tint, &block);
    EXPECT_GE(reg, 0);
    EXPECT_EQ(ShaderConstantBinding::GetRegister(&otherTint, &other), reg);
    EXPECT_EQ(ShaderConstantBinding::GetRegister(&otherTint, &block), -1);
    EXPECT_EQ(ShaderConstantBinding::GetRegister(&unused, &block), -1);
    EXPECT_EQ(ShaderConstantBinding::GetRegister(nullptr, &block), -1);
}

TEST_F(ShaderConstantBlockTest, ApplyUploadsTheProgramsConstantsFromRegisterZero)
{
    NiDX9RenderState* state = m_spRenderer->GetRenderState();
    ShaderConstantBlock block;
    ASSERT_TRUE(block.AttachVertexProgram("Block.vsh"));
    ShaderConstantBinding viewProj(kShaderConstantFloatVector);
    ShaderConstantBinding tint(kShaderConstantFloatVector);
    viewProj.Attach("viewProj", block, 4);
    tint.Attach("tint", block);
    ASSERT_TRUE(block.IsCurrentProgramUsable());
    const float rows[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    viewProj.SetMatrix4Transposed(rows);
    tint.SetFloat4(0.5f, 0.25f, 0.125f, 1.0f);
    // A texture-coordinate index left by another draw is put back to the stage's own.
    state->SetTextureStageState(3, d3d::TSS_TEXCOORDINDEX, 0);
    state->GetShaderConstantCache()->Commit();
    Log().Clear();

    block.ApplyVertexProgram(state);
    ASSERT_GE(block.GetCurrentProgram(), 0);
    EXPECT_NE(state->GetVertexShader(), nullptr);
    EXPECT_EQ(Calls("SetVertexShader").size(), 1u);
    EXPECT_EQ(state->GetTextureStageState(3, d3d::TSS_TEXCOORDINDEX), 3u);

    const int32_t matrixRegister = ShaderConstantBinding::GetRegister(&viewProj, &block);
    const int32_t tintRegister = ShaderConstantBinding::GetRegister(&tint, &block);
    ASSERT_GE(matrixRegister, 0);
    ASSERT_GE(tintRegister, 0);
    const auto* staged = static_cast<const float*>(
        state->GetShaderConstantCache()->GetStagingBuffer(NiDX9ShaderConstantCache::VERTEX_FLOAT));
    const float column0[4] = {1, 5, 9, 13};
    EXPECT_EQ(std::memcmp(staged + 4 * matrixRegister, column0, 16), 0);
    const float tintValue[4] = {0.5f, 0.25f, 0.125f, 1.0f};
    EXPECT_EQ(std::memcmp(staged + 4 * tintRegister, tintValue, 16), 0);

    // The dirty range starts at register 0 and ends after the highest register written.
    state->GetShaderConstantCache()->Commit();
    const std::vector<std::string> uploads = Calls("SetVertexShaderConstantF");
    ASSERT_EQ(uploads.size(), 1u);
    const int32_t end = std::max(matrixRegister + 4, tintRegister + 1);
    const std::string tail = "], " + std::to_string(end) + ")";
    EXPECT_EQ(uploads[0].substr(uploads[0].size() - tail.size()), tail) << uploads[0];
    EXPECT_EQ(uploads[0].substr(0, 27), "SetVertexShaderConstantF(0,");

    // The same program again sets no shader.
    Log().Clear();
    block.ApplyVertexProgram(state);
    EXPECT_TRUE(Calls("SetVertexShader").empty());
}

TEST_F(ShaderConstantBlockTest, APermutationWithoutAProgramUnsetsTheShader)
{
    NiDX9RenderState* state = m_spRenderer->GetRenderState();
    ShaderConstantBlock block;
    ASSERT_TRUE(block.AttachVertexProgram("Block.vsh"));
    ShaderConstantBinding mode(kShaderConstantParameter);
    mode.Attach("MODE", block);
    block.ApplyVertexProgram(state);
    ASSERT_NE(state->GetVertexShader(), nullptr);

    mode.SetInt(1); // refused by the source's #error
    block.ApplyVertexProgram(state);
    EXPECT_EQ(block.GetCurrentProgram(), -1);
    EXPECT_EQ(state->GetVertexShader(), nullptr);
    EXPECT_FALSE(block.IsCurrentProgramUsable());

    // A block without a compiler makes no program current either.
    ShaderConstantBlock detached;
    detached.ApplyVertexProgram(state);
    EXPECT_EQ(detached.GetCurrentProgram(), -1);
}

TEST_F(ShaderConstantBlockTest, SamplersSetTextureAndSamplerStatesFromTheirElement)
{
    NiDX9RenderState* state = m_spRenderer->GetRenderState();
    ShaderConstantBlock block;
    ASSERT_TRUE(block.AttachPixelProgram("Block.psh"));
    ShaderConstantBinding sampler(kShaderConstantSampler);
    sampler.Attach("baseSampler", block);
    ASSERT_TRUE(block.IsCurrentProgramUsable());

    struct Case
    {
        bool mipmapped;
        uint8_t clamp;
        uint8_t filter;
        bool srgb;
        uint32_t addressU, addressV, minFilter, magFilter, mipFilter;
    };
    const Case cases[] = {
        // Trilinear on a texture without mipmaps: no mip filter.
        {false, 3, 2, false, d3d::TADDRESS_WRAP, d3d::TADDRESS_WRAP, d3d::TEXF_LINEAR, d3d::TEXF_LINEAR,
         d3d::TEXF_NONE},
        {true, 3, 2, true, d3d::TADDRESS_WRAP, d3d::TADDRESS_WRAP, d3d::TEXF_LINEAR, d3d::TEXF_LINEAR,
         d3d::TEXF_LINEAR},
        {true, 1, 4, false, d3d::TADDRESS_CLAMP, d3d::TADDRESS_WRAP, d3d::TEXF_POINT, d3d::TEXF_POINT,
         d3d::TEXF_LINEAR},
        {true, 2, 5, false, d3d::TADDRESS_WRAP, d3d::TADDRESS_CLAMP, d3d::TEXF_LINEAR, d3d::TEXF_LINEAR,
         d3d::TEXF_POINT},
    };
    for (const Case& c : cases)
    {
        NiTexture* texture = Texture(8, 8, c.mipmapped);
        sampler.SetSampler(texture, c.clamp, c.filter, c.srgb);
        block.ApplyPixelProgram(state);
        const int32_t unit = ShaderConstantBinding::GetRegister(&sampler, &block);
        ASSERT_GE(unit, 0);
        const auto s = static_cast<uint32_t>(unit);
        EXPECT_NE(state->GetTexture(s), nullptr);
        EXPECT_EQ(state->GetSamplerState(s, d3d::SAMP_ADDRESSU), c.addressU);
        EXPECT_EQ(state->GetSamplerState(s, d3d::SAMP_ADDRESSV), c.addressV);
        EXPECT_EQ(state->GetSamplerState(s, d3d::SAMP_MINFILTER), c.minFilter);
        EXPECT_EQ(state->GetSamplerState(s, d3d::SAMP_MAGFILTER), c.magFilter);
        EXPECT_EQ(state->GetSamplerState(s, d3d::SAMP_MIPFILTER), c.mipFilter);
        EXPECT_EQ(state->GetSamplerState(s, d3d::SAMP_SRGBTEXTURE), c.srgb ? 1u : 0u);
    }

    // An element without a texture unsets the texture.
    sampler.SetSampler(nullptr, 0, 0, false);
    block.ApplyPixelProgram(state);
    EXPECT_EQ(state->GetTexture(static_cast<uint32_t>(ShaderConstantBinding::GetRegister(&sampler, &block))),
              nullptr);
}

TEST_F(ShaderConstantBlockTest, RegisterUsageWritesOnlyInsideTheCallersArray)
{
    NiDX9RenderState* state = m_spRenderer->GetRenderState();
    ShaderConstantBlock block;
    ASSERT_TRUE(block.AttachPixelProgram("Block.psh"));
    ShaderConstantBinding sampler(kShaderConstantSampler);
    sampler.Attach("baseSampler", block);
    uint32_t floats = 99;
    uint32_t samplers = 99;
    EXPECT_FALSE(block.GetRegisterUsage(floats, samplers, nullptr, 0));

    NiTexture* texture = Texture(4, 4);
    sampler.SetSampler(texture, 0, 0, false);
    block.ApplyPixelProgram(state);
    const int32_t unit = ShaderConstantBinding::GetRegister(&sampler, &block);
    ASSERT_GE(unit, 0);
    NiTexture* textures[16] = {};
    ASSERT_TRUE(block.GetRegisterUsage(floats, samplers, textures, 16));
    EXPECT_EQ(floats, 1u); // "color"
    EXPECT_EQ(samplers, static_cast<uint32_t>(unit) + 1);
    EXPECT_EQ(textures[unit], texture);

    // An array too small for the sampler's index is left alone.
    NiTexture* none[1] = {nullptr};
    ASSERT_TRUE(block.GetRegisterUsage(floats, samplers, none, static_cast<uint32_t>(unit)));
    EXPECT_EQ(none[0], nullptr);
}

TEST_F(ShaderConstantBlockTest, RotationWritersFillRowsAndTheLastRegister)
{
    ShaderConstantBlock block;
    ShaderConstantBinding rows(kShaderConstantFloatVector);
    ShaderConstantBinding three(kShaderConstantFloatVector);
    rows.Attach("rows", block, 4);
    three.Attach("three", block, 3);
    const float rotation[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const float translation[3] = {10, 11, 12};
    rows.SetScaledRotationTranslation(rotation, translation, 2.0f);
    const float expected[16] = {2, 4, 6, 10, 8, 10, 12, 11, 14, 16, 18, 12, 0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(rows.GetFloats(), expected, sizeof(expected)), 0);

    rows.SetRotation(rotation);
    const float plain[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(rows.GetFloats(), plain, sizeof(plain)), 0);

    // With three registers the fourth is not written: "three" was attached last, so its entry
    // comes first and "rows" lies right behind it.
    ASSERT_EQ(three.GetData() + 48, rows.GetData());
    three.SetRotationTranslation(rotation, translation);
    const float threeRows[12] = {1, 2, 3, 10, 4, 5, 6, 11, 7, 8, 9, 12};
    EXPECT_EQ(std::memcmp(three.GetFloats(), threeRows, sizeof(threeRows)), 0);
    EXPECT_EQ(std::memcmp(rows.GetFloats(), plain, sizeof(plain)), 0);
}

TEST_F(ShaderConstantBlockTest, DestroyingTheBlockDetachesItsBindings)
{
    ShaderConstantBinding tint(kShaderConstantFloatVector);
    {
        ShaderConstantBlock block;
        tint.Attach("tint", block);
        EXPECT_EQ(tint.GetOwner(), &block);
    }
    EXPECT_EQ(tint.GetOwner(), nullptr);
    EXPECT_EQ(tint.GetData(), nullptr);
    tint.SetFloat4(1, 2, 3, 4); // writes nothing, and does not crash
}

} // namespace blocktest

namespace blocktest
{

class ShaderConstantBlockSmallBankTest : public shaderlibtest::StudioLibraryTest
{
};

TEST_F(ShaderConstantBlockSmallBankTest, EntriesPastTheDevicesBankAreSkipped)
{
    dx9test::Profile().caps.maxVertexShaderConst = 16;
    m_kFiles.Put("Far.vsh", R"(//# target vs_2_0
float4 nearValue;
float4 farValues[4] : register(c20);
float4 main(float4 position : POSITION) : POSITION
{
    return position + nearValue + farValues[0] + farValues[3];
}
)");
    StartLibrary();
    NiDX9RenderState* state = m_spRenderer->GetRenderState();
    NiDX9ShaderConstantCache* cache = state->GetShaderConstantCache();
    ASSERT_EQ(cache->GetRegisterCount(NiDX9ShaderConstantCache::VERTEX_FLOAT), 16u);
    ShaderConstantBlock block;
    ASSERT_TRUE(block.AttachVertexProgram("Far.vsh"));
    ShaderConstantBinding nearValue(kShaderConstantFloatVector);
    ShaderConstantBinding farValues(kShaderConstantFloatVector);
    nearValue.Attach("nearValue", block);
    farValues.Attach("farValues", block, 4);
    nearValue.SetFloat4(1, 2, 3, 4);
    farValues.SetFloat4(9, 9, 9, 9);
    block.ApplyVertexProgram(state);
    ASSERT_GE(block.GetCurrentProgram(), 0);
    ASSERT_EQ(ShaderConstantBinding::GetRegister(&farValues, &block), 20);
    EXPECT_EQ(block.GetSkippedEntryCount(), 1u);
    const int32_t nearRegister = ShaderConstantBinding::GetRegister(&nearValue, &block);
    ASSERT_GE(nearRegister, 0);
    const auto* staged =
        static_cast<const float*>(cache->GetStagingBuffer(NiDX9ShaderConstantCache::VERTEX_FLOAT));
    const float expected[4] = {1, 2, 3, 4};
    EXPECT_EQ(std::memcmp(staged + 4 * nearRegister, expected, 16), 0);
}

} // namespace blocktest
