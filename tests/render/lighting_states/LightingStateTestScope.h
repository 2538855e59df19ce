// Test scope for the cached lighting states on the recording device: a lit test shader over
// fixture programs that declare every lighting constant, a quad drawn with it, lights, a light-map
// provider, and cached generic states whose register copies are sized from the compiled
// programs and filled with a marker value.
#pragma once

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiDynamicEffectState.h"
#include "engine/core/NiSingleShaderMaterial.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/dx9/resources/NiGeometryBufferData.h"
#include "render/lighting_states/CachedLightingShaderState.h"
#include "render/lighting_states/ConstantSlots.h"
#include "render/lighting_states/LightingStateFactoryTable.h"
#include "render/shaderlib/CorvelLights.h"
#include "render/shaderlib/LightingShaderBindings.h"
#include "render/shaderlib/LightingShaderLights.h"
#include "render/shaders/CachedShaderState.h"
#include "tests/render/shaderlib/StudioLibraryTestScope.h"
#include "tests/render/shaderlib/TestLitShader.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace lightingstatetest
{
constexpr float kMarker = 7.0f;

// A cached generic state with register copies of the given sizes and no updaters of its own.
class TestGenericState final : public CachedGenericShaderState
{
public:
    static TestGenericState* Make(uint32_t vertexRegisters, uint32_t pixelRegisters)
    {
        const size_t block =
            sizeof(TestGenericState) + 16 + ComputeStorageSize(vertexRegisters, pixelRegisters, 0);
        auto* state = new (::operator new(block)) TestGenericState;
        state->LayOut(sizeof(TestGenericState), vertexRegisters, pixelRegisters, 0);
        state->m_uiVertexRegisters = vertexRegisters;
        state->m_uiPixelRegisters = pixelRegisters;
        state->m_uiStorageSize = ComputeStorageSize(vertexRegisters, pixelRegisters, 0);
        for (uint32_t i = 0; i < 4 * vertexRegisters; ++i)
            state->m_pfVertexRegisters[i] = kMarker;
        for (uint32_t i = 0; i < 4 * pixelRegisters; ++i)
            state->m_pfPixelRegisters[i] = kMarker;
        return state;
    }

private:
    TestGenericState() = default;
};

struct StateDeleter
{
    void operator()(CachedShaderState* state) const { delete state; }
};
using GenericStatePtr = std::unique_ptr<CachedShaderState, StateDeleter>;

// Fixture programs: every lighting constant used by both stages (the binding table picks the
// stage per lighting mode), the shadow matrices only by the vertex stage.
struct FixtureOptions
{
    // Values of DIFFUSE_LIGHTMAP_COUNT the pixel stage declares (its largest value is the count).
    int32_t lightMapValues = 5;
    // Values of AMBIENT_TYPE the vertex stage declares (three: the seven-register form).
    int32_t ambientTypeValues = 2;
    // Registers of each shadow matrix.
    int32_t matrixRegisters = 4;
    // Leave these constants out of both stages.
    std::vector<std::string> missing;
    // Constants placed at a given register of the vertex or the pixel stage.
    std::vector<std::pair<std::string, int32_t>> vertexRegisters;
    std::vector<std::pair<std::string, int32_t>> pixelRegisters;
};

inline std::string FixtureSource(bool vertex, const FixtureOptions& options)
{
    const bool seven = options.ambientTypeValues > 2;
    std::vector<std::string> constants = {"baseAmbientColor", "skylight_color", "rimlight_color_falloff"};
    for (int i = 0; i < 4; ++i)
        constants.push_back("diffuseLightmapMultiplier" + std::to_string(i));
    for (int n = 0; n < 3; ++n)
    {
        const std::string light = "light" + std::to_string(n);
        for (const char* suffix :
             {"_color", "_color_specular", "_direction", "_position", "_falloff", "_lightmapShadowCoeff"})
            constants.push_back(light + suffix);
    }
    std::string text = vertex ? "//# target vs_3_0\n" : "//# target ps_3_0\n";
    text += "//# param LIGHT_TYPE_0 5\n//# param LIGHT_TYPE_1 5\n//# param LIGHT_TYPE_2 5\n";
    if (vertex)
        text += "//# param AMBIENT_TYPE " + std::to_string(options.ambientTypeValues) + "\n";
    else
        text += "//# param DIFFUSE_LIGHTMAP_COUNT " + std::to_string(options.lightMapValues) + "\n";
    std::string sum = "float4(0.0, 0.0, 0.0, 0.0)";
    const auto missing = [&options](const std::string& name)
    {
        for (const std::string& m : options.missing)
            if (m == name)
                return true;
        return false;
    };
    const auto placed = [&](const std::string& name)
    {
        for (const auto& [constant, index] : vertex ? options.vertexRegisters : options.pixelRegisters)
            if (constant == name)
                return " : register(c" + std::to_string(index) + ")";
        return std::string();
    };
    for (const std::string& name : constants)
    {
        if (missing(name))
            continue;
        text += "float4 " + name + placed(name) + ";\n";
        sum += " + " + name;
    }
    if (!missing("ambientCoefficients"))
    {
        text += std::string("float4 ambientCoefficients[") + (seven ? "7" : "2") + "];\n";
        sum += seven ? " + ambientCoefficients[0] + ambientCoefficients[6]"
                     : " + ambientCoefficients[0] + ambientCoefficients[1]";
    }
    if (vertex)
    {
        text += "float4x4 viewProjMatrix;\nfloat4x3 worldTransform;\n";
        for (int n = 0; n < 2; ++n)
        {
            const std::string name = "light" + std::to_string(n) + "_worldToLightProjMatrix";
            if (missing(name))
                continue;
            text += "float4 " + name + "[" + std::to_string(options.matrixRegisters) + "];\n";
            for (int r = 0; r < options.matrixRegisters; ++r)
                sum += " + " + name + "[" + std::to_string(r) + "]";
        }
        text += "struct VertexInput { float3 position : POSITION; float3 normal : NORMAL; };\n"
                "struct VertexOutput { float4 position : POSITION; float4 colour : COLOR0; };\n"
                "VertexOutput main(VertexInput input)\n{\n    VertexOutput output;\n"
                "    float3 world = mul(float4(input.position, 1.0), worldTransform);\n"
                "    output.position = mul(float4(world, 1.0), viewProjMatrix);\n"
                "    output.colour = " +
                sum + ";\n    return output;\n}\n";
    }
    else
    {
        text += "float4 main(float4 colour : COLOR0) : COLOR0\n{\n    return colour + " + sum + ";\n}\n";
    }
    return text;
}

// A provider of fixed light maps.
class FixtureLightMaps final : public ILightMapProvider
{
public:
    NiTexture* GetAmbientTexture() const override { return nullptr; }
    uint8_t GetClampMode() const override { return 0; }
    uint32_t GetLightMapCount() const override { return count; }
    LightMap GetLightMap(uint32_t index) const override
    {
        LightMap map;
        map.colour = index < maps.size() ? maps[index].colour : NiColor(1, 1, 1);
        map.modulation = index < maps.size() ? maps[index].modulation : nullptr;
        return map;
    }

    struct Entry
    {
        NiColor colour;
        const NiColor* modulation = nullptr;
    };
    std::vector<Entry> maps;
    uint32_t count = 0;
};

class LightingStateTest : public shaderlibtest::StudioLibraryTest
{
protected:
    void SetUp() override
    {
        StudioLibraryTest::SetUp();
        ASSERT_NE(StartLibrary(), nullptr);
        m_spEffects = new NiDynamicEffectState;
        const NiPoint3 corners[4] = {NiPoint3(0, 0, 0), NiPoint3(1, 0, 0), NiPoint3(0, 1, 0),
                                     NiPoint3(1, 1, 0)};
        auto* positions = static_cast<NiPoint3*>(NiMalloc(sizeof(NiPoint3) * 4));
        std::copy(corners, corners + 4, positions);
        auto* triangles = static_cast<uint16_t*>(NiMalloc(sizeof(uint16_t) * 6));
        const uint16_t list[6] = {0, 2, 1, 1, 2, 3};
        std::copy(list, list + 6, triangles);
        m_spData = new NiTriShapeData(4, positions, nullptr, nullptr, nullptr, 0, 0, 2, triangles);
        m_spShape = new NiTriShape(m_spData);
    }
    void TearDown() override
    {
        m_spState.reset();
        m_spGeneric.reset();
        m_spShape = nullptr;
        m_spData = nullptr;
        m_spEffects = nullptr;
        m_kLights.clear();
        m_spShader = nullptr;
        StudioLibraryTest::TearDown();
    }

    // The lit shader in the mode over the fixture programs, set as the material of a new quad.
    template <class Shader = litshadertest::TestLitShader>
    void MakeShader(int32_t mode, const FixtureOptions& options = {})
    {
        // The library keeps its compilers by file name: a new one reads the new sources.
        m_spState.reset();
        m_spGeneric.reset();
        m_spShape = nullptr;
        m_spShader = nullptr;
        m_spLibrary = nullptr;
        ASSERT_NE(StartLibrary(), nullptr);
        m_spShape = new NiTriShape(m_spData);
        m_kFiles.Put("TestLit.vsh", FixtureSource(true, options));
        m_kFiles.Put("TestLit.psh", FixtureSource(false, options));
        m_spShader = new Shader(mode, 1);
        ASSERT_TRUE(m_spShader->Initialize());
        m_spShape->ApplyAndSetActiveMaterial(NiSingleShaderMaterial::Create(m_spShader, true));
        m_spShape->UpdateProperties();
        m_spShape->ComputeShaderFromMaterial();
    }
    template <class Light> Light* Add(Light* light)
    {
        m_kLights.emplace_back(light);
        m_spEffects->AddEffect(light);
        light->Update(0.0f);
        return light;
    }
    // Gathers the lights (and light maps) for the quad and records its properties.
    bool Gather(const ILightMapProvider* lightMaps = nullptr)
    {
        m_spShape->UpdateProperties();
        m_spShape->ComputeShaderFromMaterial();
        m_spShader->PreProcessPipeline(m_spShape, nullptr, &m_kBuffer, m_spShape->GetPropertyState(),
                                       m_spEffects, m_kWorld, m_kBound);
        return m_spShader->GatherLights(Bindings(), m_spEffects, m_kBound, 0.0f, nullptr, nullptr,
                                        NiColor(1, 1, 1), lightMaps, lightMaps != nullptr, 1);
    }
    // Makes both programs current and a cached generic state over their register counts.
    CachedShaderState* Capture()
    {
        ShaderConstantBlock& vertex = m_spShader->GetVertexProgram()->GetBlock();
        ShaderConstantBlock& pixel = m_spShader->GetPixelProgram()->GetBlock();
        vertex.ApplyVertexProgram(m_spRenderer->GetRenderState());
        pixel.ApplyPixelProgram(m_spRenderer->GetRenderState());
        uint32_t vertexRegisters = 0;
        uint32_t pixelRegisters = 0;
        uint32_t samplers = 0;
        EXPECT_TRUE(vertex.GetRegisterUsage(vertexRegisters, samplers, nullptr, 0));
        EXPECT_TRUE(pixel.GetRegisterUsage(pixelRegisters, samplers, nullptr, 0));
        m_spGeneric.reset(TestGenericState::Make(vertexRegisters, pixelRegisters));
        return m_spGeneric.get();
    }
    // The table's state at the index for the quad.
    CachedLightingShaderState* Create(int32_t index)
    {
        m_spState.reset(LightingStateFactoryTable[static_cast<size_t>(index)](m_spGeneric.get(), m_spShape,
                                                                              Bindings(), nullptr));
        return m_spState.get();
    }
    LightingShaderBindings& Bindings() { return m_spShader->GetBindings(); }

    // The registers of a binding inside the generic state; none when unresolved.
    float* Registers(const ShaderConstantBinding& binding)
    {
        ConstantSlot slot = ResolveConstantSlot(binding, *m_spGeneric);
        return slot == DummyConstantSlot ? nullptr : slot;
    }
    // How many floats of both copies differ from the marker.
    size_t ChangedFloats() const
    {
        size_t changed = 0;
        const CachedShaderState& s = *m_spGeneric;
        for (uint32_t i = 0; i < 4 * s.GetVertexRegisterCount(); ++i)
            changed += s.GetVertexRegisters()[i] != kMarker ? 1 : 0;
        for (uint32_t i = 0; i < 4 * s.GetPixelRegisterCount(); ++i)
            changed += s.GetPixelRegisters()[i] != kMarker ? 1 : 0;
        return changed;
    }

    NiPointer<litshadertest::TestLitShader> m_spShader;
    NiPointer<NiDynamicEffectState> m_spEffects;
    std::vector<NiPointer<NiLight>> m_kLights;
    NiPointer<NiTriShapeData> m_spData;
    NiPointer<NiTriShape> m_spShape;
    NiGeometryBufferData m_kBuffer;
    NiTransform m_kWorld;
    NiBound m_kBound;
    GenericStatePtr m_spGeneric;
    std::unique_ptr<CachedLightingShaderState> m_spState;
};

} // namespace lightingstatetest
