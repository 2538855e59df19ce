// Corvel shader compilers over two fixture sources (a vertex source of 12 permutations and a
// pixel source of 4), every permutation asked for: a cold load (no cache file: glslang and
// SPIRV-Cross for each permutation) against a cached one (the files a cold run saved: no compile
// at all), in the same run, and the device's shader objects made from the cached programs as a
// step of their own. Goal: a cached load with all its look-ups costs at most 1/20 of a cold one.
#include "platform/d3d9/RecordingDevice.h"
#include "render/shaderlib/TargetedShaderCompiler.h"
#include "tests/support/render/MemoryShaderFiles.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{

const char* const kVertexSource = R"(//# target vs_2_0 vs_3_0
//# param LIGHTS 3
//# param SKINNED
//# param FOG
float4x4 viewProj;
float4 lightDirections[2];
row_major float4x3 bones[8];
float4 fogParams;
struct VSOut { float4 position : POSITION; float4 color : COLOR0; float2 uv : TEXCOORD0; float fog : TEXCOORD1; };
VSOut main(float4 position : POSITION, float3 normal : NORMAL, float2 uv : TEXCOORD0, float4 index : BLENDINDICES)
{
    VSOut o;
    float4 p = position;
#if SKINNED
    p = float4(mul(position, bones[(int)index.x]), 1);
#endif
    o.position = mul(p, viewProj);
    o.color = 0.2;
#if LIGHTS > 0
    o.color += saturate(dot(normal, lightDirections[0].xyz));
#endif
#if LIGHTS > 1
    o.color += saturate(dot(normal, lightDirections[1].xyz));
#endif
    o.uv = uv;
    o.fog = 0;
#if FOG
    o.fog = saturate(o.position.z * fogParams.x + fogParams.y);
#endif
    return o;
}
)";

const char* const kPixelSource = R"(//# target ps_2_0
//# param USE_TEXTURE
//# param USE_FOG
sampler2D baseMap;
float4 fogColor;
float4 main(float4 color : COLOR0, float2 uv : TEXCOORD0, float fog : TEXCOORD1) : COLOR
{
#if USE_TEXTURE
    color *= tex2D(baseMap, uv);
#endif
#if USE_FOG
    color.rgb = lerp(color.rgb, fogColor.rgb, fog);
#endif
    return color;
}
)";

void PutSources(qm::test::MemoryShaderFiles& files)
{
    files.Put("Bench.vsh", kVertexSource);
    files.Put("Bench.psh", kPixelSource);
}

// Loads both compilers and asks for every permutation; false when a permutation has no program.
bool LoadAndAskAll(qm::test::MemoryShaderFiles& files, uint32_t& compiles)
{
    VertexShaderCompiler vertex("Bench.vsh", &files);
    PixelShaderCompiler pixel("Bench.psh", &files);
    if (!vertex.LoadCache() || !pixel.LoadCache())
    {
        return false;
    }
    for (ShaderCompiler* compiler :
         {static_cast<ShaderCompiler*>(&vertex), static_cast<ShaderCompiler*>(&pixel)})
    {
        for (uint64_t key = 0; key < compiler->GetPermutationCount(); ++key)
        {
            if (compiler->GetProgram(key) < 0)
            {
                return false;
            }
        }
    }
    compiles = vertex.GetCompileCount() + pixel.GetCompileCount();
    return true;
}

void BM_ShaderCompilersCold(benchmark::State& state)
{
    qm::test::MemoryShaderFiles files;
    PutSources(files);
    uint32_t compiles = 0;
    for (auto _ : state)
    {
        if (!LoadAndAskAll(files, compiles))
        {
            state.SkipWithError("a permutation did not compile");
            return;
        }
    }
    state.counters["compiles"] = compiles;
}
BENCHMARK(BM_ShaderCompilersCold)->Unit(benchmark::kMillisecond);

void BM_ShaderCompilersCached(benchmark::State& state)
{
    qm::test::MemoryShaderFiles files;
    PutSources(files);
    {
        VertexShaderCompiler vertex("Bench.vsh", &files);
        PixelShaderCompiler pixel("Bench.psh", &files);
        for (ShaderCompiler* compiler :
             {static_cast<ShaderCompiler*>(&vertex), static_cast<ShaderCompiler*>(&pixel)})
        {
            compiler->LoadCache();
            for (uint64_t key = 0; key < compiler->GetPermutationCount(); ++key)
            {
                compiler->GetProgram(key);
            }
            if (!compiler->SaveCache())
            {
                state.SkipWithError("the cache was not written");
                return;
            }
        }
    }
    uint32_t compiles = 0;
    for (auto _ : state)
    {
        if (!LoadAndAskAll(files, compiles) || compiles != 0)
        {
            state.SkipWithError("a cached permutation was compiled again");
            return;
        }
    }
    state.counters["compiles"] = compiles;
}
BENCHMARK(BM_ShaderCompilersCached)->Unit(benchmark::kMicrosecond);

// The device's shader objects of every cached program: a cost of the first draws, not of loading.
void BM_ShaderDeviceObjects(benchmark::State& state)
{
    qm::test::MemoryShaderFiles files;
    PutSources(files);
    VertexShaderCompiler vertex("Bench.vsh", &files);
    vertex.LoadCache();
    for (uint64_t key = 0; key < vertex.GetPermutationCount(); ++key)
    {
        vertex.GetProgram(key);
    }
    vertex.SaveCache();
    auto log = std::make_shared<plat::d3d9::CallLog>();
    plat::d3d9::PresentParameters parameters;
    auto* device =
        new plat::d3d9::RecordingDevice(log, plat::d3d9::AdapterProfile::MakeDefault(), parameters);
    VertexShaderCompiler warm("Bench.vsh", &files);
    warm.LoadCache();
    for (auto _ : state)
    {
        for (uint32_t i = 0; i < warm.GetProgramCount(); ++i)
        {
            benchmark::DoNotOptimize(warm.GetDeviceShader(static_cast<int32_t>(i), device));
        }
        state.PauseTiming();
        warm.Reset();
        warm.LoadCache();
        log->Clear();
        state.ResumeTiming();
    }
    state.counters["programs"] = warm.GetProgramCount();
    warm.Reset();
    device->Release();
}
BENCHMARK(BM_ShaderDeviceObjects)->Unit(benchmark::kMicrosecond);

} // namespace
