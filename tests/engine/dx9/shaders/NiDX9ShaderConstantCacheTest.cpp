// The shader-constant cache: bank sizes from the capabilities, dirty ranges sent in one call per
// bank and in bank order, refused writes, and the software bank sent only in software mode.
#include "engine/dx9/shaders/NiDX9ShaderConstantCache.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "tests/engine/dx9/DX9RendererTestScope.h"

namespace
{
using namespace dx9test;
using Cache = NiDX9ShaderConstantCache;

d3d::Caps MakeCaps(uint32_t vertexVersion, uint32_t pixelVersion, uint32_t vertexConstants, int32_t vsFlow,
                   int32_t psFlow)
{
    d3d::Caps caps;
    caps.vertexShaderVersion = vertexVersion;
    caps.pixelShaderVersion = pixelVersion;
    caps.maxVertexShaderConst = vertexConstants;
    caps.vs20Caps.dynamicFlowControlDepth = vsFlow;
    caps.ps20Caps.dynamicFlowControlDepth = psFlow;
    return caps;
}

class NiDX9ShaderConstantCacheTest : public DX9RendererTest
{
protected:
    void SetUp() override
    {
        DX9RendererTest::SetUp();
        ASSERT_NE(CreateRenderer(), nullptr) << NiDX9Renderer::GetLastErrorString();
        Log().Clear();
    }
    NiDX9ShaderConstantCachePtr MakeCache(const d3d::Caps& caps, bool software = false)
    {
        NiDX9ShaderConstantCachePtr cache =
            new Cache(m_spRenderer, m_spRenderer->GetD3DDevice(), caps, software);
        cache->SetRenderState(m_spRenderer->GetRenderState());
        return cache;
    }
    std::vector<std::string> ConstantCalls()
    {
        std::vector<std::string> calls;
        for (const d3d::RecordedCall& call : Log().GetCalls())
        {
            if (call.name.find("ShaderConstant") != std::string::npos)
            {
                calls.push_back(call.ToString());
            }
        }
        return calls;
    }
};

TEST_F(NiDX9ShaderConstantCacheTest, BankSizesFollowTheShaderVersions)
{
    struct Case
    {
        uint32_t vs;
        uint32_t ps;
        int32_t vsFlow;
        int32_t psFlow;
        uint32_t counts[Cache::BANK_COUNT];
    };
    // Counts in bank order: vertex float, pixel float, vertex int, pixel int, vertex bool, pixel bool.
    const Case cases[] = {
        {0xFFFE0101u, 0xFFFF0104u, 0, 0, {96, 8, 0, 0, 0, 0}},
        {0xFFFE0200u, 0xFFFF0200u, 0, 0, {96, 32, 16, 16, 0, 0}},
        {0xFFFE0200u, 0xFFFF0200u, 24, 24, {96, 32, 16, 16, 16, 16}},
        {0xFFFE0300u, 0xFFFF0300u, 0, 0, {96, 224, 16, 16, 16, 16}},
        {0, 0, 0, 0, {96, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        NiDX9ShaderConstantCachePtr cache = MakeCache(MakeCaps(c.vs, c.ps, 96, c.vsFlow, c.psFlow));
        for (uint32_t bank = 0; bank < Cache::BANK_COUNT; ++bank)
        {
            EXPECT_EQ(cache->GetRegisterCount(static_cast<Cache::Bank>(bank)), c.counts[bank])
                << std::hex << c.vs << " " << c.ps << " bank " << bank;
            EXPECT_EQ(cache->GetStagingBuffer(static_cast<Cache::Bank>(bank)) != nullptr,
                      c.counts[bank] != 0);
        }
        EXPECT_FALSE(cache->IsSoftwareBank());
    }
}

TEST_F(NiDX9ShaderConstantCacheTest, DirtyRegistersGoOutAsOneRange)
{
    NiDX9ShaderConstantCachePtr cache = MakeCache(MakeCaps(0xFFFE0300u, 0xFFFF0300u, 256, 0, 0));
    const float a[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const float b[4] = {9, 10, 11, 12};
    ASSERT_TRUE(cache->SetVertexShaderConstantF(4, a, 2));
    ASSERT_TRUE(cache->SetVertexShaderConstantF(10, b, 1));
    cache->Commit();
    const std::vector<std::string> calls = Log().Find("SetVertexShaderConstantF");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0],
              "SetVertexShaderConstantF(4, [1 2 3 4 5 6 7 8 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 9 10 11 12], 7)");

    Log().Clear();
    cache->Commit();
    EXPECT_EQ(ConstantCalls(), std::vector<std::string>{});
}

TEST_F(NiDX9ShaderConstantCacheTest, CommitSendsTheBanksInOrder)
{
    NiDX9ShaderConstantCachePtr cache = MakeCache(MakeCaps(0xFFFE0300u, 0xFFFF0300u, 256, 0, 0));
    const int32_t ints[4] = {1, 2, 3, 4};
    const float floats[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    ASSERT_TRUE(cache->SetPixelShaderConstantI(2, ints, 1));
    ASSERT_TRUE(cache->SetVertexShaderConstantI(1, ints, 1));
    ASSERT_TRUE(cache->SetPixelShaderConstantB(3, ints, 2));
    ASSERT_TRUE(cache->SetVertexShaderConstantB(0, ints, 1));
    ASSERT_TRUE(cache->SetPixelShaderConstantF(223, floats, 1));
    ASSERT_TRUE(cache->SetVertexShaderConstantF(0, floats, 1));
    cache->Commit();
    EXPECT_EQ(Log().GetNames(),
              (std::vector<std::string>{"SetVertexShaderConstantF", "SetPixelShaderConstantF",
                                        "SetVertexShaderConstantB", "SetPixelShaderConstantB",
                                        "SetVertexShaderConstantI", "SetPixelShaderConstantI"}));
    EXPECT_EQ(Log().Find("SetPixelShaderConstantB")[0], "SetPixelShaderConstantB(3, [1 2], 2)");
    EXPECT_EQ(Log().Find("SetPixelShaderConstantF")[0], "SetPixelShaderConstantF(223, [0.5 0.5 0.5 0.5], 1)");
}

TEST_F(NiDX9ShaderConstantCacheTest, WritesPastABankAreRefused)
{
    NiDX9ShaderConstantCachePtr cache = MakeCache(MakeCaps(0xFFFE0200u, 0xFFFF0200u, 256, 0, 0));
    const int32_t values[1024] = {};
    // A pixel shader 2.0 device without flow control has no pixel bool registers.
    EXPECT_EQ(cache->GetRegisterCount(Cache::PIXEL_BOOL), 0u);
    EXPECT_FALSE(cache->SetPixelShaderConstantB(0, values, 1));
    EXPECT_FALSE(cache->SetVertexShaderConstantF(254, reinterpret_cast<const float*>(values), 4));
    EXPECT_FALSE(cache->SetVertexShaderConstantF(0xFFFFFFFFu, reinterpret_cast<const float*>(values), 2));
    EXPECT_FALSE(cache->SetPixelShaderConstantI(16, values, 1));
    EXPECT_FALSE(cache->SetVertexShaderConstantF(0, nullptr, 1));
    EXPECT_TRUE(cache->SetVertexShaderConstantF(252, reinterpret_cast<const float*>(values), 4));
    cache->MarkDirty(Cache::PIXEL_FLOAT, 30, 500);
    cache->Commit();
    EXPECT_EQ(Log().GetNames(),
              (std::vector<std::string>{"SetVertexShaderConstantF", "SetPixelShaderConstantF"}));
    EXPECT_EQ(Log().GetCalls()[1].arguments.substr(0, 3), "30,");
}

TEST_F(NiDX9ShaderConstantCacheTest, TheSoftwareBankIsSentOnlyInSoftwareMode)
{
    RestartLibrary();
    ASSERT_NE(CreateRenderer(0x28, NiDX9Renderer::DEVDESC_HAL_MIXEDVERTEX), nullptr);
    NiDX9RenderState* state = m_spRenderer->GetRenderState();
    NiDX9ShaderConstantCachePtr cache = MakeCache(MakeCaps(0xFFFE0300u, 0xFFFF0300u, 0, 0, 0), true);
    EXPECT_TRUE(cache->IsSoftwareBank());
    EXPECT_EQ(cache->GetRegisterCount(Cache::VERTEX_FLOAT), Cache::kSoftwareVertexFloatRegisters);
    const float values[4] = {1, 2, 3, 4};
    Log().Clear();
    ASSERT_TRUE(cache->SetVertexShaderConstantF(8000, values, 1));
    cache->Commit();
    EXPECT_EQ(ConstantCalls(), std::vector<std::string>{});
    // The dropped range is not sent later either.
    state->SetSoftwareVertexProcessing(true);
    cache->Commit();
    EXPECT_EQ(ConstantCalls(), std::vector<std::string>{});
    ASSERT_TRUE(cache->SetVertexShaderConstantF(8191, values, 1));
    cache->Commit();
    EXPECT_EQ(ConstantCalls(), std::vector<std::string>{"SetVertexShaderConstantF(8191, [1 2 3 4], 1)"});
}

TEST_F(NiDX9ShaderConstantCacheTest, TheRenderStateManagerMakesItsCacheFromTheDeviceCaps)
{
    NiDX9ShaderConstantCache* cache = m_spRenderer->GetRenderState()->GetShaderConstantCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->GetRegisterCount(Cache::VERTEX_FLOAT), 256u);
    EXPECT_EQ(cache->GetRegisterCount(Cache::PIXEL_FLOAT), 224u);
    EXPECT_EQ(cache->GetRegisterCount(Cache::PIXEL_BOOL), 16u);
}
} // namespace
