// The game shaders' program blocks over the recording device: programs taken from a current
// compiled-program cache beside the source without running the HLSL compiler, a stale or missing
// cache compiled as before, device objects made at a program's first apply, and attaches that fail.
#include "render/gameshaders/QMProgramBlock.h"
#include "render/gameshaders/QMSpriteShaderHLSL.h"
#include "render/shaderlib/ShaderDirectorySearch.h"
#include "render/shaderlib/TargetedShaderCompiler.h"
#include "tests/render/gameshaders/GameShaderTestScope.h"
#include "tests/support/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
using gameshadertest::GameShaderTest;

enum class CacheState
{
    None,
    Current,
    // Written, then the source changed under it.
    Stale,
};

// Compiles every permutation of the source and writes its cache beside it, as the data installer
// does.
template <class Compiler> bool WriteCache(const std::string& folder, const std::string& source)
{
    ShaderDirectorySearch search({folder});
    Compiler compiler(source, &search);
    if (!compiler.LoadCache())
    {
        return false;
    }
    for (uint64_t key = 0; key < compiler.GetPermutationCount(); ++key)
    {
        if (compiler.GetProgram(key) < 0)
        {
            return false;
        }
    }
    return compiler.SaveCache();
}

class ProgramBlockTest : public GameShaderTest
{
protected:
    void SetUp() override
    {
        GameShaderTest::SetUp();
        for (const char* name : {"QMSprite.psh", "QMSprite.vsh"})
        {
            std::filesystem::copy_file(std::filesystem::path(gameshadertest::SourceShaderFolder()) / name,
                                       m_folder / name);
        }
        gameshadertest::ShaderFolder() = m_folder.Path();
        // The library's second folder is relative to the working folder.
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_folder.Path());
    }
    void TearDown() override
    {
        std::filesystem::current_path(m_previous);
        GameShaderTest::TearDown();
    }

    void Prepare(CacheState state)
    {
        if (state == CacheState::None)
        {
            return;
        }
        ASSERT_TRUE(WriteCache<PixelShaderCompiler>(m_folder.Path(), "QMSprite.psh"));
        ASSERT_TRUE(WriteCache<VertexShaderCompiler>(m_folder.Path(), "QMSprite.vsh"));
        if (state == CacheState::Stale)
        {
            for (const char* name : {"QMSprite.psh", "QMSprite.vsh"})
            {
                std::ofstream(m_folder / name, std::ios::app) << "\n// edited\n";
            }
        }
    }

    ScopedTempFolder m_folder;
    std::filesystem::path m_previous;
};

struct CacheCase
{
    CacheState state;
    // HLSL compiles per stage after the shader's set-up, and after drawing with the hue on.
    uint32_t compilesAtSetUp;
    uint32_t compilesAfterHue;
};

class ProgramCacheCases : public ProgramBlockTest, public ::testing::WithParamInterface<CacheCase>
{
};

TEST_P(ProgramCacheCases, TheHlslCompilerRunsOnlyForProgramsTheCacheDoesNotHold)
{
    const CacheCase c = GetParam();
    Prepare(c.state);
    NiDX9Renderer* renderer = Start();
    ASSERT_NE(renderer, nullptr);
    Log().Clear();
    NiPointer<QMSpriteShaderHLSL> shader = new QMSpriteShaderHLSL;
    ASSERT_TRUE(shader->Initialize());
    QMProgramBlock& pixel = shader->GetPixelBlock();
    QMProgramBlock& vertex = shader->GetVertexBlock();
    EXPECT_EQ(pixel.GetCompileCount(), c.compilesAtSetUp);
    EXPECT_EQ(vertex.GetCompileCount(), c.compilesAtSetUp);
    // Nothing is handed to the device before a program is drawn with.
    EXPECT_EQ(Log().Count("CreatePixelShader"), 0u);
    EXPECT_EQ(Log().Count("CreateVertexShader"), 0u);

    pixel.SetParameter(0, 1); // HAS_HUE_TEX
    EXPECT_TRUE(pixel.Apply(renderer->GetRenderState()));
    EXPECT_TRUE(vertex.Apply(renderer->GetRenderState()));
    EXPECT_EQ(pixel.GetCompileCount(), c.compilesAfterHue);
    EXPECT_EQ(vertex.GetCompileCount(), c.compilesAtSetUp);
    EXPECT_EQ(Log().Count("CreatePixelShader"), 1u);
    EXPECT_EQ(Log().Count("CreateVertexShader"), 1u);
    // A program applied again keeps its device object.
    EXPECT_TRUE(pixel.Apply(renderer->GetRenderState()));
    EXPECT_EQ(Log().Count("CreatePixelShader"), 1u);
}

INSTANTIATE_TEST_SUITE_P(ProgramBlockTest, ProgramCacheCases,
                         ::testing::Values(CacheCase{CacheState::None, 1, 2},
                                           CacheCase{CacheState::Current, 0, 0},
                                           CacheCase{CacheState::Stale, 1, 2}));

// The code a cache holds is the code a fresh compile gives: the device gets the same programs.
TEST_F(ProgramBlockTest, CachedProgramsReachTheDeviceAsFreshlyCompiledOnes)
{
    std::vector<std::vector<std::string>> created;
    for (const CacheState state : {CacheState::None, CacheState::Current})
    {
        Prepare(state);
        NiDX9Renderer* renderer = Start();
        ASSERT_NE(renderer, nullptr);
        Log().Clear();
        {
            NiPointer<QMSpriteShaderHLSL> shader = new QMSpriteShaderHLSL;
            ASSERT_TRUE(shader->Initialize());
            for (uint32_t hue = 0; hue < 2; ++hue)
            {
                shader->GetPixelBlock().SetParameter(0, hue);
                ASSERT_TRUE(shader->GetPixelBlock().Apply(renderer->GetRenderState()));
            }
            ASSERT_TRUE(shader->GetVertexBlock().Apply(renderer->GetRenderState()));
            std::vector<std::string> calls = Log().Find("CreatePixelShader");
            for (const std::string& call : Log().Find("CreateVertexShader"))
            {
                calls.push_back(call);
            }
            created.push_back(calls);
        }
        Restart();
    }
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[0].size(), 3u);
    EXPECT_EQ(created[1], created[0]);
}

struct AttachCase
{
    QMProgramBlock::Stage stage;
    const char* file;
    bool attached;
};

class AttachCases : public ProgramBlockTest, public ::testing::WithParamInterface<AttachCase>
{
};

TEST_P(AttachCases, AttachTakesOnlyASourceOfItsOwnStage)
{
    const AttachCase c = GetParam();
    ASSERT_NE(Start(), nullptr);
    QMProgramBlock block(c.stage);
    EXPECT_EQ(block.Attach(c.file), c.attached);
    EXPECT_EQ(block.IsAttached(), c.attached);
    EXPECT_EQ(block.GetProgramCount(), c.attached ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(ProgramBlockTest, AttachCases,
                         ::testing::Values(AttachCase{QMProgramBlock::PIXEL, "QMSprite.psh", true},
                                           AttachCase{QMProgramBlock::VERTEX, "QMSprite.vsh", true},
                                           AttachCase{QMProgramBlock::PIXEL, "QMSprite.vsh", false},
                                           AttachCase{QMProgramBlock::VERTEX, "QMSprite.psh", false},
                                           AttachCase{QMProgramBlock::PIXEL, "Missing.psh", false}));

TEST_F(ProgramBlockTest, ASourceThatDoesNotCompileIsNotAttached)
{
    ASSERT_TRUE(
        m_folder.WriteFile("Broken.psh", "//# target ps_2_0\nfloat4 main() : COLOR0 { return nothing; }\n"));
    ASSERT_NE(Start(), nullptr);
    QMProgramBlock block(QMProgramBlock::PIXEL);
    EXPECT_FALSE(block.Attach("Broken.psh"));
    EXPECT_FALSE(block.IsAttached());
}
} // namespace
