// Programs of the OpenGL Direct3D device: 40 programs, 20 fixed-function states and 20 translated
// fixture pixel programs (blobs made once, as a shader cache would hold them), drawn cold (blob
// validation, GLSL compile and link, or text generation, compile and link, at the first draw)
// and warm (drawn again after a Reset, answered by the program cache), in the same run, with the
// fixed-function text generation and the blob validation as steps of their own. Goal: a warm
// pass costs at most 1/50 of a cold one.
// Time is wall time and CPU the whole process's, the software rasteriser's threads included
// (they do the pixel work outside the timed thread); rates follow wall time.
#include "platform/d3d9/FixedFunction.h"
#include "platform/d3d9/GlDevice.h"
#include "platform/d3d9/GlDirect3D.h"
#include "platform/d3d9/GlShaderTranslation.h"
#include "platform/d3dx/ShaderBlob.h"

#include "bench/GlBench.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
namespace d3d = plat::d3d9;

constexpr int kStates = 40;
constexpr int kFixedStates = 20;

// Fixture pixel program i: a constant register times a texture, with i folded into the text so
// that every program is compiled on its own.
std::vector<uint32_t> FixtureProgram(int i)
{
    plat::d3dx::ShaderBlob blob;
    blob.stage = plat::d3dx::ShaderStage::Pixel;
    blob.profile = plat::d3dx::ShaderProfile::ps_2_0;
    blob.blockName = "PixelConstants";
    blob.blockSize = 16;
    plat::d3dx::BlobConstant tint;
    tint.name = "tint";
    tint.registerIndex = static_cast<uint16_t>(i % 8);
    tint.registerCount = 1;
    tint.columns = 4;
    tint.bytes = 16;
    tint.glslName = "tint";
    blob.constants.push_back(tint);
    plat::d3dx::BlobConstant sampler;
    sampler.name = "base";
    sampler.registerSet = plat::d3dx::RegisterSet::Sampler;
    sampler.registerCount = 1;
    sampler.parameterClass = plat::d3dx::ParameterClass::Object;
    sampler.type = plat::d3dx::ParameterType::Sampler2D;
    sampler.bytes = 4;
    sampler.glslName = "ps_base";
    blob.constants.push_back(sampler);
    plat::d3dx::BlobSemantic input;
    input.usage = plat::d3dx::SemanticUsage::TexCoord;
    input.glslName = "qm_TEXCOORD0";
    blob.semantics.push_back(input);
    plat::d3dx::BlobSemantic output;
    output.direction = plat::d3dx::SemanticDirection::Output;
    output.usage = plat::d3dx::SemanticUsage::Color;
    output.glslName = "qm_Target0";
    blob.semantics.push_back(output);
    blob.glsl =
        "#version 330 core\nlayout(std140) uniform PixelConstants { vec4 tint; };\n"
        "uniform sampler2D ps_base;\nin vec4 qm_TEXCOORD0;\nlayout(location = 0) out vec4 qm_Target0;\n"
        "void main()\n{\n    vec4 c = texture(ps_base, qm_TEXCOORD0.xy) * tint;\n"
        "    qm_Target0 = c * " +
        std::to_string(1.0 + i / 100.0) + ";\n}\n";
    std::vector<uint8_t> bytes;
    plat::d3dx::WriteShaderBlob(blob, bytes);
    std::vector<uint32_t> words((bytes.size() + 3) / 4, 0);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    return words;
}

const std::vector<std::vector<uint32_t>>& FixturePrograms()
{
    static const std::vector<std::vector<uint32_t>> programs = []
    {
        std::vector<std::vector<uint32_t>> list;
        for (int i = 0; i < kStates - kFixedStates; ++i)
        {
            list.push_back(FixtureProgram(i));
        }
        return list;
    }();
    return programs;
}

struct Vertex
{
    float x, y, z;
    float nx, ny, nz;
    uint32_t color;
    float u, v;
};
constexpr uint32_t kFvf = d3d::FVF_XYZ | d3d::FVF_NORMAL | d3d::FVF_DIFFUSE | d3d::FVF_TEX1;

class Scene
{
public:
    Scene()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("GALLIUM_DRIVER", "llvmpipe", 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("LP_NUM_THREADS", "0", 1);
        // Mesa's own disk cache would make cold programs warm.
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        std::string error;
        m_direct3D = d3d::GlDirect3D::Create({}, error);
        if (m_direct3D == nullptr)
        {
            return;
        }
        m_parameters.backBufferWidth = 64;
        m_parameters.backBufferHeight = 64;
        m_parameters.backBufferFormat = d3d::FMT_X8R8G8B8;
        m_parameters.enableAutoDepthStencil = true;
        m_parameters.autoDepthStencilFormat = d3d::FMT_D24S8;
        d3d::Device* device = nullptr;
        m_direct3D->CreateDevice(0, d3d::DEVTYPE_HAL, nullptr, 0, m_parameters, &device);
        m_device = static_cast<d3d::GlDevice*>(device);
        m_device->CreateTexture(4, 4, 1, 0, d3d::FMT_A8R8G8B8, d3d::POOL_MANAGED, &m_texture);
        m_device->CreateVertexBuffer(sizeof(Vertex) * 3, 0, kFvf, d3d::POOL_MANAGED, &m_buffer);
        void* data = nullptr;
        m_buffer->Lock(0, 0, &data, 0);
        const Vertex triangle[3] = {{-1, -1, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 1},
                                    {0, 1, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0.5f, 0},
                                    {1, -1, 0.5f, 0, 0, -1, 0xFFFFFFFF, 1, 1}};
        std::memcpy(data, triangle, sizeof(triangle));
        m_buffer->Unlock();
    }

    ~Scene()
    {
        if (m_device != nullptr)
        {
            ReleasePrograms();
            m_device->SetStreamSource(0, nullptr, 0, 0);
            m_device->SetTexture(0, nullptr);
            m_buffer->Release();
            m_texture->Release();
            m_device->Release();
        }
        if (m_direct3D != nullptr)
        {
            m_direct3D->Release();
        }
    }

    bool Ready() const { return m_device != nullptr; }

    // State i: lighting with up to three lights, fog kinds, one or two stages with a changing operation.
    void Apply(int i)
    {
        m_device->SetFVF(kFvf);
        m_device->SetStreamSource(0, m_buffer, 0, sizeof(Vertex));
        m_device->SetTexture(0, m_texture);
        m_device->SetRenderState(22, 1);
        m_device->SetRenderState(137, static_cast<uint32_t>(i % 2));
        for (uint32_t light = 0; light < 3; ++light)
        {
            d3d::Light l;
            l.type = static_cast<d3d::LightType>(1 + light);
            l.diffuse = {1, 1, 1, 1};
            l.direction = {0, 0, 1};
            l.range = 10;
            l.attenuation0 = 1;
            m_device->SetLight(light, l);
            m_device->LightEnable(light, static_cast<int>(light) < (i / 2) % 4);
        }
        m_device->SetRenderState(28, (i / 8) % 2);
        m_device->SetRenderState(140, static_cast<uint32_t>((i / 8) % 4));
        m_device->SetTextureStageState(0, 1, static_cast<uint32_t>(2 + (i % 5)));
        m_device->SetTextureStageState(1, 1, (i / 5) % 2 == 0 ? 1u : 4u);
        m_device->SetTextureStageState(1, 2, 1);
        m_device->SetTextureStageState(1, 3, 3);
    }

    // Creates the fixture programs (cold: validated and compiled here).
    void CreatePrograms()
    {
        ReleasePrograms();
        for (const std::vector<uint32_t>& code : FixturePrograms())
        {
            d3d::PixelShader* shader = nullptr;
            m_device->CreatePixelShader(code.data(), static_cast<uint32_t>(code.size()), &shader);
            m_programs.push_back(shader);
        }
    }

    void ReleasePrograms()
    {
        m_device->SetPixelShader(nullptr);
        for (d3d::PixelShader* shader : m_programs)
        {
            if (shader != nullptr)
            {
                shader->Release();
            }
        }
        m_programs.clear();
    }

    void DrawAll()
    {
        m_device->BeginScene();
        for (int i = 0; i < kStates; ++i)
        {
            Apply(i % kFixedStates);
            m_device->SetPixelShader(i < kFixedStates ? nullptr
                                                      : m_programs[static_cast<size_t>(i - kFixedStates)]);
            m_device->DrawPrimitive(d3d::PT_TRIANGLELIST, 0, 1);
        }
        m_device->SetPixelShader(nullptr);
        m_device->EndScene();
    }

    void Reset()
    {
        m_device->SetStreamSource(0, nullptr, 0, 0);
        m_device->SetTexture(0, nullptr);
        d3d::PresentParameters parameters = m_parameters;
        m_device->Reset(parameters);
    }

    d3d::GlDevice* m_device = nullptr;

private:
    d3d::GlDirect3D* m_direct3D = nullptr;
    d3d::PresentParameters m_parameters;
    d3d::Texture* m_texture = nullptr;
    d3d::VertexBuffer* m_buffer = nullptr;
    std::vector<d3d::PixelShader*> m_programs;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_FixedFunctionTextOnly(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (int i = 0; i < kStates; ++i)
        {
            d3d::FixedVertexKey vertex;
            vertex.hasNormal = 1;
            vertex.hasColor0 = 1;
            vertex.lighting = static_cast<uint8_t>(i % 2);
            vertex.lightCount = static_cast<uint8_t>((i / 2) % 4);
            vertex.lightType[0] = 1;
            vertex.lightType[1] = 2;
            vertex.lightType[2] = 3;
            vertex.stageUsed[0] = 1;
            vertex.texCoordSize[0] = 2;
            d3d::FixedPixelKey pixel;
            pixel.stages[0].colorOp = static_cast<uint8_t>(2 + i % 5);
            pixel.stages[0].colorArg[1] = 2;
            pixel.stages[0].texture = 1;
            pixel.stages[1].colorOp = 1;
            benchmark::DoNotOptimize(d3d::GenerateFixedVertexShader(vertex, d3d::DefaultVaryingName));
            benchmark::DoNotOptimize(d3d::GenerateFixedPixelShader(pixel, d3d::DefaultVaryingName));
        }
    }
    state.SetItemsProcessed(state.iterations() * kStates);
}
BENCHMARK(BM_FixedFunctionTextOnly)->Unit(benchmark::kMicrosecond)->Apply(glbench::WallAndProcessTime);

void BM_ProgramBlobValidation(benchmark::State& state)
{
    const auto& programs = FixturePrograms();
    for (auto _ : state)
    {
        for (const std::vector<uint32_t>& code : programs)
        {
            d3d::GlShaderCode stage;
            std::string log;
            benchmark::DoNotOptimize(d3d::TranslateShaderCode(code.data(), static_cast<uint32_t>(code.size()),
                                                              false, {}, stage, log));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(programs.size()));
}
BENCHMARK(BM_ProgramBlobValidation)->Unit(benchmark::kMicrosecond)->Apply(glbench::WallAndProcessTime);

void BM_ProgramsCold(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.Ready())
    {
        state.SkipWithError("no OpenGL device");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.m_device->ClearProgramCache();
        scene.ReleasePrograms();
        state.ResumeTiming();
        scene.CreatePrograms();
        scene.DrawAll();
    }
    state.counters["linked"] = static_cast<double>(scene.m_device->GetStats().programsLinked);
    state.SetItemsProcessed(state.iterations() * kStates);
}
BENCHMARK(BM_ProgramsCold)->Unit(benchmark::kMillisecond)->Iterations(3)->Apply(glbench::WallAndProcessTime);

void BM_ProgramsWarmAfterReset(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.Ready())
    {
        state.SkipWithError("no OpenGL device");
        return;
    }
    if (scene.m_device->GetStats().draws == 0)
    {
        scene.CreatePrograms();
    }
    scene.DrawAll();
    scene.Reset();
    for (auto _ : state)
    {
        scene.DrawAll();
    }
    state.counters["cache hits"] = static_cast<double>(scene.m_device->GetStats().programCacheHits);
    state.SetItemsProcessed(state.iterations() * kStates);
}
BENCHMARK(BM_ProgramsWarmAfterReset)->Unit(benchmark::kMillisecond)->Apply(glbench::WallAndProcessTime);

} // namespace
