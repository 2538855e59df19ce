// One draw's constants through a constant map (world-view-projection, world, view-projection, a
// palette of 20 skinning matrices, material diffuse, fog colour and fog range) against the same
// values computed and copied into a register array by hand, in the same run. The counter
// "allocs" is operator new calls per SetShaderConstants. Goals: the map within twice the hand
// code's time, and no allocation per call. The hand code does less than the map must: it walks no
// entries, checks no bone index against the palette, keeps no range of written registers and
// writes a plain array rather than the renderer's register cache. Both sides use one scene, made
// on first use and kept for every repetition of both: each side then measures the same steady
// case, not wherever a new scene's blocks happened to land in the heap.
#include "engine/core/NiInit.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiSkinInstance.h"
#include "engine/core/NiSkinPartition.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/math/NiBound.h"
#include "engine/core/math/NiFrustum.h"
#include "engine/core/math/NiTransform.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/shaders/NiD3DShaderConstantMap.h"
#include "engine/dx9/shaders/NiD3DShaderProgram.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/dx9/shaders/NiDX9ShaderConstantCache.h"
#include "engine/scene/NiFogProperty.h"
#include "platform/d3d9/RecordingDevice.h"
#include "platform/d3dx/D3DXMath.h"

#include "bench/CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
namespace d3d = plat::d3d9;
namespace d3dx = plat::d3dx;
using Entry = NiShaderConstantMapEntry;

constexpr uint32_t kBones = 20;

float s_afBones[kBones * 16];
float s_afSkinToWorld[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

bool SkinSource(NiSkinInstance*, const void*, NiD3DSkinConstants& out)
{
    out.m_pfSkinToWorld = s_afSkinToWorld;
    out.m_pfBoneMatrices = s_afBones;
    out.m_uiBoneMatrixCount = kBones;
    out.m_uiRegistersPerBone = 4;
    return true;
}

d3d::Direct3D* RecordingEntryPoint(uint32_t sdkVersion)
{
    return d3d::CreateRecordingDirect3D(sdkVersion, d3d::AdapterProfile::MakeDefault());
}

struct Scene
{
    NiDX9RendererPtr m_spRenderer;
    NiD3DShaderProgramPtr m_spProgram;
    NiD3DShaderConstantMapPtr m_spMap;
    NiPointer<NiTriShape> m_spGeometry;
    NiPointer<NiPropertyState> m_spProperties;
    NiPointer<NiSkinInstance> m_spSkin;
    NiSkinPartition::Partition m_kPartition;
    uint16_t m_ausBones[kBones];
    NiTransform m_kWorld;
    NiBound m_kBound;

    Scene()
    {
        NiDX9Renderer::SetDirect3DEntryPoint(&RecordingEntryPoint);
        NiInit(nullptr);
        m_spRenderer = NiDX9Renderer::Create(0x28, nullptr, nullptr, 0, 1);
        const NiFrustum frustum(-0.5f, 0.5f, 0.4f, -0.4f, 1.0f, 1000.0f, false);
        m_spRenderer->Do_SetCameraData({1, 2, 10}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}, frustum,
                                       NiRect<float>(0, 1, 1, 0));
        m_kWorld.m_Rotate.MakeZRotation(0.3f);
        m_kWorld.m_Translate = {4, 5, 6};
        for (uint32_t i = 0; i < kBones * 16; ++i)
        {
            s_afBones[i] = static_cast<float>(i);
        }
        for (uint16_t i = 0; i < kBones; ++i)
        {
            m_ausBones[i] = static_cast<uint16_t>(kBones - 1 - i);
        }
        m_kPartition.m_pusBones = m_ausBones;
        m_kPartition.m_usBones = kBones;
        NiD3DShaderConstantMap::SetSkinConstantSource(&SkinSource);
        m_spSkin = new NiSkinInstance;
        m_spGeometry = new NiTriShape;
        m_spProperties = new NiPropertyState;
        NiMaterialProperty* material = new NiMaterialProperty;
        material->SetDiffuseColor({0.5f, 0.25f, 1.0f});
        m_spProperties->SetProperty(material);
        NiFogProperty* fog = new NiFogProperty;
        fog->SetDepth(0.5f);
        m_spProperties->SetProperty(fog);

        m_spProgram = new NiD3DVertexShader;
        m_spMap = new NiD3DShaderConstantMap(NiD3DShaderProgram::PROGRAM_VERTEX);
        m_spMap->AddPredefinedEntry("WorldViewProj", 0, 0, nullptr);
        m_spMap->AddPredefinedEntry("World", 0, 4, nullptr);
        m_spMap->AddPredefinedEntry("ViewProj", 0, 8, nullptr);
        m_spMap->AddPredefinedEntry("SkinBoneMatrix4", kBones << 16, 12, nullptr);
        m_spMap->AddPredefinedEntry("MaterialDiffuse", 0, 92, nullptr);
        m_spMap->AddPredefinedEntry("FogColor", 0, 93, nullptr);
        m_spMap->AddPredefinedEntry("FogNearFar", 0, 94, nullptr);
    }
    ~Scene()
    {
        // The bone list is the scene's own array, not the partition's.
        m_kPartition.m_pusBones = nullptr;
        NiD3DShaderConstantMap::SetSkinConstantSource(nullptr);
        m_spMap = nullptr;
        m_spProgram = nullptr;
        m_spSkin = nullptr;
        m_spGeometry = nullptr;
        m_spProperties = nullptr;
        m_spRenderer = nullptr;
        NiShutdown();
    }
};

// Destroyed after main returns, before the engine's own statics (made during its construction).
Scene& SharedScene()
{
    static Scene s_scene;
    return s_scene;
}

// Operator new calls per iteration of the timed loop. Both rows report it: a column only one
// row sets breaks the CSV output when the other row comes first.
void ReportAllocations(benchmark::State& state, uint64_t allocations)
{
    state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_SetShaderConstants(benchmark::State& state)
{
    Scene& scene = SharedScene();
    const uint64_t before = benchalloc::ThreadAllocations();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(scene.m_spMap->SetShaderConstants(
            scene.m_spProgram, scene.m_spGeometry, scene.m_spSkin, &scene.m_kPartition, nullptr,
            scene.m_spProperties, nullptr, scene.m_kWorld, scene.m_kBound, 0));
    }
    ReportAllocations(state, benchalloc::ThreadAllocations() - before);
}
BENCHMARK(BM_SetShaderConstants);

// The same values computed and copied by hand into a register array.
void BM_HandComputed(benchmark::State& state)
{
    Scene& scene = SharedScene();
    static float registers[96 * 4];
    NiDX9Renderer* renderer = scene.m_spRenderer;
    NiDX9RenderState* renderState = renderer->GetRenderState();
    const NiMaterialProperty* material =
        static_cast<const NiMaterialProperty*>(scene.m_spProperties->GetProperty(NiProperty::MATERIAL));
    const NiFogProperty* fog =
        static_cast<const NiFogProperty*>(scene.m_spProperties->GetProperty(NiProperty::FOG));
    const uint64_t before = benchalloc::ThreadAllocations();
    for (auto _ : state)
    {
        d3d::Matrix world;
        const NiTransform& t = scene.m_kWorld;
        for (uint32_t r = 0; r < 3; ++r)
        {
            for (uint32_t c = 0; c < 3; ++c)
            {
                world.m[r][c] = t.m_Rotate.GetEntry(c, r) * t.m_fScale;
            }
        }
        world.m[3][0] = t.m_Translate.x;
        world.m[3][1] = t.m_Translate.y;
        world.m[3][2] = t.m_Translate.z;
        world.m[3][3] = 1.0f;
        d3d::Matrix worldView;
        d3d::Matrix wvp;
        d3d::Matrix viewProj;
        d3dx::D3DXMatrixMultiply(&worldView, &world, &renderer->GetViewMatrix());
        d3dx::D3DXMatrixMultiply(&wvp, &worldView, &renderer->GetProjectionMatrix());
        d3dx::D3DXMatrixMultiply(&viewProj, &renderer->GetViewMatrix(), &renderer->GetProjectionMatrix());
        std::memcpy(&registers[0], wvp.m, 64);
        std::memcpy(&registers[16], world.m, 64);
        std::memcpy(&registers[32], viewProj.m, 64);
        for (uint32_t i = 0; i < kBones; ++i)
        {
            std::memcpy(&registers[48 + i * 16], &s_afBones[scene.m_ausBones[i] * 16], 64);
        }
        const NiColor& diffuse = material->GetDiffuseColor();
        const float materialValue[4] = {diffuse.r, diffuse.g, diffuse.b, material->GetAlpha()};
        std::memcpy(&registers[92 * 4], materialValue, 16);
        const NiColor& color = fog->GetFogColor();
        const float fogColor[4] = {color.r, color.g, color.b, 1.0f};
        std::memcpy(&registers[93 * 4], fogColor, 16);
        const float range = (renderState->GetCameraFar() - renderState->GetCameraNear()) * fog->GetDepth();
        const float nearFar[4] = {renderState->GetCameraFar() - range,
                                  renderState->GetCameraFar() + range * renderState->GetMaxFogFactor(), 0, 0};
        std::memcpy(&registers[94 * 4], nearFar, 16);
        benchmark::DoNotOptimize(registers);
        benchmark::ClobberMemory();
    }
    ReportAllocations(state, benchalloc::ThreadAllocations() - before);
}
BENCHMARK(BM_HandComputed);

} // namespace
