// 10 000 draws alternating two Corvel program pairs (10 vertex and 6 pixel float registers, three
// samplers) through the constant blocks' Apply*Program and one constant commit per draw on the
// OpenGL back-end, against a bare loop making the same shader switches, constant uploads, texture
// binds and draws straight on the device, in the same run; each frame is presented. Goal: the
// blocks within 1.5x of the bare loop.
// Time is wall time and CPU the whole process's, the software rasteriser's threads included
// (they do the pixel work outside the timed thread); rates follow wall time.
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/dx9/shaders/NiDX9ShaderConstantCache.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/GlDirect3D.h"
#include "render/shaderlib/CorvelShaderLibrary.h"
#include "render/shaderlib/ShaderConstantBlock.h"
#include "tests/support/render/MemoryShaderFiles.h"

#include "bench/GlBench.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace d3d = plat::d3d9;

constexpr int kDraws = 10000;

std::string VertexSource(const char* scale)
{
    return std::string(R"(//# target vs_2_0
float4x4 viewProj;
float4 extra[6];
struct VSOut { float4 position : POSITION; float2 uv : TEXCOORD0; };
VSOut main(float4 position : POSITION, float2 uv : TEXCOORD0)
{
    VSOut o;
    float4 sum = extra[0] + extra[1] + extra[2] + extra[3] + extra[4] + extra[5];
    o.position = mul(position, viewProj) + sum * 0.0001;
    o.uv = uv * )") +
           scale + R"(;
    return o;
}
)";
}

std::string PixelSource(const char* scale)
{
    return std::string(R"(//# target ps_2_0
sampler2D s0;
sampler2D s1;
sampler2D s2;
float4 p[6];
float4 main(float2 uv : TEXCOORD0) : COLOR
{
    return (tex2D(s0, uv) * p[0] + tex2D(s1, uv) * p[1] + tex2D(s2, uv) * p[2] + p[3] + p[4] + p[5]) * )") +
           scale + R"(;
}
)";
}

struct Vertex
{
    float x, y, z;
    float u, v;
};

struct Pair
{
    std::unique_ptr<ShaderConstantBlock> vertex = std::make_unique<ShaderConstantBlock>();
    std::unique_ptr<ShaderConstantBlock> pixel = std::make_unique<ShaderConstantBlock>();
    std::vector<std::unique_ptr<ShaderConstantBinding>> bindings;
    d3d::VertexShader* vertexShader = nullptr;
    d3d::PixelShader* pixelShader = nullptr;
    d3d::BaseTexture* textures[3] = {};
};

class Scene
{
public:
    Scene()
    {
        setenv("GALLIUM_DRIVER", "llvmpipe", 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("LP_NUM_THREADS", "1", 1);
        glbench::StartEngineOnGl();
        NiImageConverterBase::SetImageConverter(new NiImageConverter);
        NiSourceTexture::SetUsePreloading(false);
        m_spRenderer = NiDX9Renderer::Create(0x28, nullptr, nullptr, 0, 1);
        if (m_spRenderer == nullptr ||
            NiDX9Renderer::RecreateWithSize(m_spRenderer, 64, 64) != NiDX9Renderer::RECREATESTATUS_OK)
        {
            m_spRenderer = nullptr;
            return;
        }
        m_kFiles.Put("A.vsh", VertexSource("1.0"));
        m_kFiles.Put("B.vsh", VertexSource("0.5"));
        m_kFiles.Put("A.psh", PixelSource("1.0"));
        m_kFiles.Put("B.psh", PixelSource("0.5"));
        m_spLibrary = new CorvelShaderLibrary({});
        m_spLibrary->SetShaderFiles(&m_kFiles);
        m_spLibrary->SetRenderer(m_spRenderer);
        for (int t = 0; t < 3; ++t)
        {
            NiPixelDataPtr pixels = new NiPixelData(4, 4, NiPixelFormat::RGBA32, 1, 1);
            std::memset(pixels->GetPixels(), 0x40 * (t + 1), pixels->GetSizeInBytes());
            NiTexture::FormatPrefs prefs;
            prefs.m_eMipMapped = NiTexture::FormatPrefs::NO;
            m_kTextures.emplace_back(static_cast<NiTexture*>(NiSourceTexture::Create(pixels, prefs)));
        }
        m_bReady = Build(m_kPairs[0], "A") && Build(m_kPairs[1], "B");

        d3d::Device* device = m_spRenderer->GetD3DDevice();
        device->CreateVertexBuffer(sizeof(Vertex) * 3, 0, d3d::FVF_XYZ | d3d::FVF_TEX1, d3d::POOL_MANAGED,
                                   &m_pkBuffer);
        void* data = nullptr;
        m_pkBuffer->Lock(0, 0, &data, 0);
        const Vertex triangle[3] = {
            {-0.5f, -0.5f, 0.5f, 0, 1}, {0, 0.5f, 0.5f, 0.5f, 0}, {0.5f, -0.5f, 0.5f, 1, 1}};
        std::memcpy(data, triangle, sizeof(triangle));
        m_pkBuffer->Unlock();
        for (float& value : m_afValues)
        {
            value = 0.25f;
        }
    }

    ~Scene()
    {
        if (m_pkBuffer != nullptr)
        {
            m_spRenderer->GetD3DDevice()->SetStreamSource(0, nullptr, 0, 0);
            m_pkBuffer->Release();
        }
        for (Pair& pair : m_kPairs)
        {
            pair.bindings.clear();
            pair.vertex.reset();
            pair.pixel.reset();
        }
        m_kTextures.clear();
        m_spLibrary = nullptr;
        m_spRenderer = nullptr;
        NiImageConverterBase::SetImageConverter(nullptr);
        NiShutdown();
    }

    bool Ready() const { return m_bReady; }

    // One frame of kDraws draws; `blocks` chooses the constant blocks or the bare device calls.
    void Frame(bool blocks)
    {
        NiDX9RenderState* state = m_spRenderer->GetRenderState();
        d3d::Device* device = m_spRenderer->GetD3DDevice();
        m_spRenderer->BeginFrame();
        m_spRenderer->BeginUsingRenderTargetGroup(m_spRenderer->GetDefaultRenderTargetGroup(),
                                                  NiRenderer::CLEAR_ALL);
        state->SetFVF(d3d::FVF_XYZ | d3d::FVF_TEX1);
        device->SetStreamSource(0, m_pkBuffer, 0, sizeof(Vertex));
        for (int i = 0; i < kDraws; ++i)
        {
            Pair& pair = m_kPairs[i & 1];
            if (blocks)
            {
                pair.vertex->ApplyVertexProgram(state);
                pair.pixel->ApplyPixelProgram(state);
                state->GetShaderConstantCache()->Commit();
            }
            else
            {
                device->SetVertexShader(pair.vertexShader);
                device->SetPixelShader(pair.pixelShader);
                device->SetVertexShaderConstantF(0, m_afValues, 10);
                device->SetPixelShaderConstantF(0, m_afValues, 6);
                for (uint32_t s = 0; s < 3; ++s)
                {
                    device->SetTexture(s, pair.textures[s]);
                }
            }
            device->DrawPrimitive(d3d::PT_TRIANGLELIST, 0, 1);
        }
        m_spRenderer->EndUsingRenderTargetGroup();
        m_spRenderer->EndFrame();
        m_spRenderer->DisplayFrame();
        // The next frame starts from an unknown device state in both loops.
        state->SetVertexShader(nullptr);
        state->SetPixelShader(nullptr);
    }

private:
    bool Build(Pair& pair, const std::string& name)
    {
        if (!pair.vertex->AttachVertexProgram((name + ".vsh").c_str()) ||
            !pair.pixel->AttachPixelProgram((name + ".psh").c_str()))
        {
            return false;
        }
        const auto add = [&](ShaderConstantBlock& block, int32_t kind, const char* binding, int32_t count)
        {
            pair.bindings.push_back(std::make_unique<ShaderConstantBinding>(kind));
            pair.bindings.back()->Attach(binding, block, count);
            return pair.bindings.back().get();
        };
        add(*pair.vertex, kShaderConstantFloatVector, "viewProj", 4)->SetFloat4(1, 0, 0, 0);
        add(*pair.vertex, kShaderConstantFloatVector, "extra", 6);
        add(*pair.pixel, kShaderConstantFloatVector, "p", 6);
        const char* samplers[3] = {"s0", "s1", "s2"};
        for (int s = 0; s < 3; ++s)
        {
            add(*pair.pixel, kShaderConstantSampler, samplers[s], 1)->SetSampler(m_kTextures[s], 3, 1, false);
        }
        NiDX9RenderState* state = m_spRenderer->GetRenderState();
        pair.vertex->ApplyVertexProgram(state);
        pair.pixel->ApplyPixelProgram(state);
        pair.vertexShader = state->GetVertexShader();
        pair.pixelShader = state->GetPixelShader();
        for (uint32_t s = 0; s < 3; ++s)
        {
            pair.textures[s] = state->GetTexture(s);
        }
        uint32_t floats = 0;
        uint32_t samplerCount = 0;
        return pair.vertexShader != nullptr && pair.pixelShader != nullptr &&
               pair.vertex->GetRegisterUsage(floats, samplerCount, nullptr, 0) && floats == 10 &&
               pair.pixel->GetRegisterUsage(floats, samplerCount, nullptr, 0) && floats == 6 &&
               samplerCount == 3;
    }

    NiDX9RendererPtr m_spRenderer;
    qm::test::MemoryShaderFiles m_kFiles;
    NiPointer<CorvelShaderLibrary> m_spLibrary;
    std::vector<NiTexturePtr> m_kTextures;
    Pair m_kPairs[2];
    d3d::VertexBuffer* m_pkBuffer = nullptr;
    float m_afValues[40] = {};
    bool m_bReady = false;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void Run(benchmark::State& state, bool blocks)
{
    Scene& scene = TheScene();
    if (!scene.Ready())
    {
        state.SkipWithError("no OpenGL device or the programs did not compile");
        return;
    }
    for (auto _ : state)
    {
        scene.Frame(blocks);
    }
    state.counters["time_per_draw"] =
        benchmark::Counter(static_cast<double>(kDraws) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ConstantBlocks(benchmark::State& state)
{
    Run(state, true);
}

void BM_BareDeviceCalls(benchmark::State& state)
{
    Run(state, false);
}

} // namespace

BENCHMARK(BM_ConstantBlocks)->Unit(benchmark::kMillisecond)->Apply(glbench::WallAndProcessTime);
BENCHMARK(BM_BareDeviceCalls)->Unit(benchmark::kMillisecond)->Apply(glbench::WallAndProcessTime);
