// A lit test shader over the lighting shader: per-pixel diffuse lighting from an ambient colour
// and up to three lights per pass (directional N.L, point lights by their falloff), with a pixel
// program that refuses three point lights in one pass, so that point lights split over passes.
// It gathers in each pass's set-up, as the Corvel lit shaders do.
#pragma once

#include "engine/core/NiGeometry.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/core/math/NiColor.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/shaders/NiD3DPass.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "platform/d3d9/D3D9States.h"
#include "render/shaderlib/LightingShader.h"
#include "render/shaderlib/LightingShaderBindings.h"
#include "render/shaderlib/ShaderProgramBindings.h"
#include "render/shaderlib/StudioProgramSteps.h"
#include "tests/support/render/MemoryShaderFiles.h"

namespace litshadertest
{

inline const char* const kLitPixel = R"(//# target ps_2_0
//# param LIGHT_TYPE_0 5
//# param LIGHT_TYPE_1 5
//# param LIGHT_TYPE_2 5
//# param AMBIENT_TYPE 3
//# param DIFFUSE_LIGHTMAP_COUNT 3
//# param USE_AMBIENT_TEXTURE
#if (LIGHT_TYPE_0 == 2 || LIGHT_TYPE_0 == 3) && (LIGHT_TYPE_1 == 2 || LIGHT_TYPE_1 == 3) && (LIGHT_TYPE_2 == 2 || LIGHT_TYPE_2 == 3)
#error three point lights in one pass
#endif
float4 baseAmbientColor;
float4 light0_color;
float4 light0_direction;
float4 light0_position;
float4 light0_falloff;
float4 light1_color;
float4 light1_direction;
float4 light1_position;
float4 light1_falloff;
float4 light2_color;
float4 light2_direction;
float4 light2_position;
float4 light2_falloff;

struct PixelInput
{
    float3 normal : TEXCOORD0;
    float3 world : TEXCOORD1;
};

float3 Light(int kind, float4 color, float4 direction, float4 position, float4 falloff, float3 world,
             float3 normal)
{
    if (kind == 2 || kind == 3)
    {
        float3 offset = position.xyz - world;
        float d = length(offset);
        float3 toLight = d > 0.0001 ? offset / d : float3(0.0, 0.0, 0.0);
        float attenuation = d <= 1.0 ? 1.0 : (kind == 3 ? falloff.x * d * d + 1.0 : falloff.x / d + falloff.y);
        return color.rgb * saturate(dot(normal, toLight)) * max(attenuation, 0.0);
    }
    return color.rgb * saturate(dot(normal, direction.xyz));
}

float4 main(PixelInput input) : COLOR0
{
    float3 normal = normalize(input.normal);
    float3 color = baseAmbientColor.rgb;
#if LIGHT_TYPE_0 > 0
    color += Light(LIGHT_TYPE_0, light0_color, light0_direction, light0_position, light0_falloff, input.world, normal);
#endif
#if LIGHT_TYPE_1 > 0
    color += Light(LIGHT_TYPE_1, light1_color, light1_direction, light1_position, light1_falloff, input.world, normal);
#endif
#if LIGHT_TYPE_2 > 0
    color += Light(LIGHT_TYPE_2, light2_color, light2_direction, light2_position, light2_falloff, input.world, normal);
#endif
    return float4(color, 1.0);
}
)";

inline const char* const kLitVertex = R"(//# target vs_2_0
float4x4 viewProjMatrix;
float4x3 worldTransform;

struct VertexInput
{
    float3 position : POSITION;
    float3 normal : NORMAL;
};

struct VertexOutput
{
    float4 position : POSITION;
    float3 normal : TEXCOORD0;
    float3 world : TEXCOORD1;
};

VertexOutput main(VertexInput input)
{
    VertexOutput output;
    float3 world = mul(float4(input.position, 1.0), worldTransform);
    output.position = mul(float4(world, 1.0), viewProjMatrix);
    output.normal = mul(input.normal, (float3x3)worldTransform);
    output.world = world;
    return output;
}
)";

inline void PutLitSources(qm::test::MemoryShaderFiles& files)
{
    files.Put("TestLit.psh", kLitPixel);
    files.Put("TestLit.vsh", kLitVertex);
}

class TestLitProgram final : public ShaderProgramBindings
{
public:
    bool Load(const char* source, bool vertex, const char* layout)
    {
        return LoadWithLayout(source, vertex, layout);
    }
};

class TestLitShader : public LightingShader
{
public:
    explicit TestLitShader(int32_t lightingMode = kPerPixel, int32_t maxPasses = 4)
        : m_iMode(lightingMode), m_iMaxPasses(maxPasses), m_kDeclarations(1)
    {
        SetName(NiFixedString("TestLitShader"));
        if (NiD3DPass* pass = NiD3DPass::CreateNewPass())
        {
            SetPass(0, pass);
            pass->DecRefCount();
        }
        SetPassCount(1);
    }
    ~TestLitShader() override
    {
        m_kDeclarations.clear();
        SetShaderDecl(nullptr);
    }

    bool Initialize() override
    {
        if (IsInitialized())
            return true;
        if (!LightingShader::Initialize())
            return false;
        SetInitialized(true);
        m_spPixel = new TestLitProgram;
        m_spVertex = new TestLitProgram;
        if (!m_spPixel->Load("TestLit.psh", false, "") ||
            !m_spVertex->Load("TestLit.vsh", true, "c:viewProjMatrix:4 c:worldTransform:3"))
        {
            SetInitialized(false);
            return false;
        }
        SetLightingMode(m_iMode);
        BindLightConstants(m_iMode, m_kBindings, m_spVertex->GetBlock(), m_spPixel->GetBlock());
        CreateStudioDeclarations(m_pkD3DRenderer, m_kDeclarations,
                                 [](uint32_t, std::vector<StudioDeclarationEntry>& entries)
                                 {
                                     entries.push_back({NiShaderDeclaration::SHADERPARAM_POSITION, 2});
                                     entries.push_back({NiShaderDeclaration::SHADERPARAM_NORMAL, 2});
                                 });
        return true;
    }

    uint32_t UpdatePipeline(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*, const NiPropertyState*,
                            const NiDynamicEffectState*, const NiTransform&, const NiBound&) override
    {
        SetPassCount(1);
        ResetLightPasses();
        return 0;
    }
    uint32_t SetupRenderingPass(NiGeometry* geometry, const NiSkinInstance* skin,
                                NiGeometryBufferData* buffer, const NiPropertyState* properties,
                                const NiDynamicEffectState* effects, const NiTransform& world,
                                const NiBound& bound) override
    {
        const auto* material =
            properties != nullptr
                ? static_cast<const NiMaterialProperty*>(properties->GetProperty(NiProperty::MATERIAL))
                : nullptr;
        const auto* vertexColours =
            properties != nullptr
                ? static_cast<const NiVertexColorProperty*>(properties->GetProperty(NiProperty::VERTEX_COLOR))
                : nullptr;
        m_bLastGatherFitted = GatherLights(m_kBindings, effects, bound, 0.0f, material, vertexColours,
                                           NiColor(1.0f, 1.0f, 1.0f), nullptr, false, m_iMaxPasses);
        return LightingShader::SetupRenderingPass(geometry, skin, buffer, properties, effects, world, bound);
    }
    uint32_t SetupTransformations(NiGeometry* geometry, const NiSkinInstance* skin,
                                  const NiSkinPartition::Partition* partition, NiGeometryBufferData*,
                                  const NiPropertyState*, const NiDynamicEffectState*,
                                  const NiTransform& world, const NiBound&) override
    {
        WriteViewProjection(m_pkD3DRenderer, m_spVertex->Find("viewProjMatrix"));
        SetSkinningConstants(geometry, skin, partition, world, nullptr, nullptr,
                             m_spVertex->Find("worldTransform"));
        return 0;
    }
    uint32_t SetupShaderPrograms(NiGeometry*, const NiSkinInstance*, const NiSkinPartition::Partition*,
                                 NiGeometryBufferData*, const NiPropertyState*, const NiDynamicEffectState*,
                                 const NiTransform&, const NiBound&) override
    {
        ApplyStudioPrograms(m_pkD3DRenderState, m_pkD3DRenderer, m_spPixel, m_spVertex);
        SetRenderState(plat::d3d9::RS_FOGENABLE, 0);
        return 0;
    }
    NiGeometryBufferData* PrepareGeometryForRendering(NiGeometry* geometry,
                                                      const NiSkinPartition::Partition* partition,
                                                      NiGeometryBufferData* buffer,
                                                      const NiPropertyState* properties) override
    {
        SetShaderDecl(m_kDeclarations[0]);
        NiGeometryBufferData* prepared =
            NiD3DShader::PrepareGeometryForRendering(geometry, partition, buffer, properties);
        UseGeometryDeclaration(m_pkD3DRenderState, prepared);
        return prepared;
    }

    LightingShaderBindings& GetBindings() { return m_kBindings; }
    ShaderProgramBindings* GetPixelProgram() const { return m_spPixel; }
    ShaderProgramBindings* GetVertexProgram() const { return m_spVertex; }
    bool GetLastGatherFitted() const { return m_bLastGatherFitted; }
    void SetMaxPassesPerDraw(int32_t passes) { m_iMaxPasses = passes; }

private:
    int32_t m_iMode;
    int32_t m_iMaxPasses;
    bool m_bLastGatherFitted = false;
    NiPointer<TestLitProgram> m_spPixel;
    NiPointer<TestLitProgram> m_spVertex;
    LightingShaderBindings m_kBindings;
    std::vector<NiShaderDeclarationPtr> m_kDeclarations;
};

} // namespace litshadertest
