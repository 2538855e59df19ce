// What each light, sky and rim policy writes, checked through the register copies of a cached
// generic state: exact negation of directions, colours without the dimmer, colour scales, falloff,
// both positions, the shadow matrix and coefficient, the sky pair, the rim register, untouched w
// components, the buffer per lighting mode, and lights released while their state lives.
#include "render/lighting_states/LightingStatePolicies.h"
#include "render/shaderlib/LightingShaderStates.h"
#include "tests/render/lighting_states/LightingStateTestScope.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <iterator>
#include <vector>

namespace lightingstatetest
{
namespace
{
class DerivedAmbientLight : public CorvelAmbientLight
{
    NiDeclareRTTI;
};
NiImplementRTTI(DerivedAmbientLight, CorvelAmbientLight);

uint32_t Bits(float value)
{
    return std::bit_cast<uint32_t>(value);
}

class LightingStatePoliciesTest : public LightingStateTest
{
protected:
    NiDirectionalLight* Directional(const NiPoint3& worldDirection, NiDirectionalLight* light = nullptr)
    {
        light = Add(light != nullptr ? light : new NiDirectionalLight);
        // The world direction is the first column of the world rotation.
        light->SetRotate(NiMatrix3(worldDirection, NiPoint3(0, 1, 0), NiPoint3(0, 0, 1)));
        light->Update(0.0f);
        return light;
    }
    bool InVertexCopy(const float* slot) const
    {
        return slot >= m_spGeneric->GetVertexRegisters() &&
               slot < m_spGeneric->GetVertexRegisters() + 4 * m_spGeneric->GetVertexRegisterCount();
    }
};

// The constants a vector names, with the light slot where one applies.
enum class Constant
{
    Rim,
    BaseAmbient,
    Sky,
    Coefficients,
    Colour,
    Specular,
    Direction,
    Falloff,
    VertexPosition,
    PixelPosition,
    Matrix,
    ShadowCoefficient,
};

ShaderConstantBinding& BindingOf(LightingShaderBindings& b, Constant constant, int32_t slot)
{
    switch (constant)
    {
    case Constant::Rim:
        return b.rimlightColorFalloff;
    case Constant::BaseAmbient:
        return b.baseAmbientColor;
    case Constant::Sky:
        return b.skylightColor;
    case Constant::Coefficients:
        return b.ambientCoefficients;
    case Constant::Colour:
        return b.lights[slot].colour;
    case Constant::Specular:
        return b.lights[slot].specular;
    case Constant::Direction:
        return b.lights[slot].direction;
    case Constant::Falloff:
        return b.lights[slot].falloff;
    case Constant::VertexPosition:
        return b.lights[slot].vertexPosition;
    case Constant::PixelPosition:
        return b.lights[slot].pixelPosition;
    case Constant::Matrix:
        return b.lights[slot].shadowMatrix;
    case Constant::ShadowCoefficient:
        break;
    }
    return b.lights[slot].lightMapShadowCoefficients;
}

constexpr float kKeep = kMarker; // a component the frame leaves as it was

// One register after a frame: x, y, z and w compared bit for bit.
struct ExpectedRegister
{
    Constant constant;
    int32_t slot;
    int32_t offset; // register within the constant
    bool vertex;    // in the vertex program's copy
    float value[4];
};

struct VectorCase
{
    const char* name;
    int32_t mode;
    int32_t index;
    FixtureOptions options;
    std::function<void()> scene;
    std::vector<ExpectedRegister> registers;
    // Floats of both copies that differ from the marker: nothing else is written.
    size_t changed;
};

// The register vectors of every light, sky and rim policy in one table. Each case makes the state
// at its index for a fresh scene, runs one frame and checks the named registers and that nothing
// else changed, the shared sink included.
TEST_F(LightingStatePoliciesTest, EveryPolicyWritesItsVectors)
{
    constexpr int32_t kHybrid = LightingShader::kHybrid;
    constexpr int32_t kVertex = LightingShader::kPerVertex;
    const auto sun = [this](const NiMatrix3& rotation)
    {
        NiDirectionalLight* light = Add(new NiDirectionalLight);
        light->SetRotate(rotation);
        light->Update(0.0f);
        light->SetDiffuseColor(NiColor(1, 1, 1));
        light->SetSpecularColor(NiColor(0.5f, 0.25f, 0.125f));
        light->SetDimmer(0.5f);
    };
    const auto shadowed = [this](bool generator)
    {
        auto* light =
            static_cast<CorvelDirectionalLight*>(Directional(NiPoint3(1, 0, 0), new CorvelDirectionalLight));
        light->SetDiffuseColor(NiColor(1, 0.5f, 0.25f));
        light->SetSpecularColor(NiColor(0, 0, 0));
        light->SetShadowParameters(0.25f, 0.5f, 0.75f);
        if (generator)
        {
            auto* shadows = new CorvelShadowGenerator;
            float matrix[16];
            for (int i = 0; i < 16; ++i)
                matrix[i] = static_cast<float>(i + 10);
            shadows->SetWorldToLightMatrix(matrix);
            CorvelShadowGenerator::AttachToLight(shadows, light);
        }
    };
    const auto ambient = [this](NiAmbientLight* light, const NiColor& sky)
    {
        Add(light)->SetAmbientColor(NiColor(0.1f, 0.2f, 0.3f));
        if (auto* studio = NiDynamicCast(CorvelAmbientLight, light))
            studio->SetSkyLightColour(sky.r, sky.g, sky.b);
    };
    const auto rim = [this](NiAmbientLight* light, float falloff)
    {
        Add(light)->SetDimmer(0.5f);
        if (auto* studio = NiDynamicCast(CorvelAmbientLight, light))
        {
            studio->SetRimLightColour(0.3f, 0.2f, 0.1f);
            if (falloff > 0.0f)
                studio->SetRimLightFalloff(falloff);
        }
    };
    const NiColor black(0, 0, 0);
    FixtureOptions seven;
    seven.ambientTypeValues = 3;
    FixtureOptions withoutRim;
    withoutRim.missing = {"rimlight_color_falloff"};
    const VectorCase cases[] = {
        // Directions are negated as -0 - v; colours are copied without the dimmer.
        {"direction (0, 0, 1)",
         kHybrid,
         25,
         {},
         [&] { sun(NiMatrix3(NiPoint3(0, 0, 1), NiPoint3(0, 1, 0), NiPoint3(-1, 0, 0))); },
         {{Constant::Direction, 0, 0, false, {-0.0f, -0.0f, -1.0f, kKeep}},
          {Constant::Colour, 0, 0, false, {1, 1, 1, kKeep}},
          {Constant::Specular, 0, 0, false, {0.5f, 0.25f, 0.125f, kKeep}}},
         9},
        {"direction (0, 0, -1)",
         kHybrid,
         25,
         {},
         [&] { sun(NiMatrix3(NiPoint3(0, 0, -1), NiPoint3(0, 1, 0), NiPoint3(1, 0, 0))); },
         {{Constant::Direction, 0, 0, false, {-0.0f, -0.0f, 1.0f, kKeep}}},
         9},
        {"direction (-0, 1, 0): the signs of zero flip",
         kHybrid,
         25,
         {},
         [&] { sun(NiMatrix3(NiPoint3(-0.0f, 1, 0), NiPoint3(-1, -0.0f, 0), NiPoint3(0, 0, 1))); },
         {{Constant::Direction, 0, 0, false, {0.0f, -1.0f, -0.0f, kKeep}}},
         9},
        // Point lights: colours through the colour scale, falloff x and y, both positions.
        {"studio point light with colour scale (0.5, 1, 2)",
         kVertex,
         50,
         {},
         [this]
         {
             auto* light = Add(new CorvelPointLight);
             light->SetRange(1000.0f);
             light->SetFalloff(0.7f, 0.2f);
             NiPointer<CorvelLightColourFilter> scale = new CorvelLightColourFilter;
             scale->m_kDiffuse = NiColor(0.5f, 1, 2);
             scale->m_kSpecular = NiColor(2, 2, 2);
             light->SetColourScale(scale);
             light->SetDiffuseColor(NiColor(1, 1, 1));
             light->SetSpecularColor(NiColor(0.25f, 0.25f, 0.25f));
             light->SetTranslate(NiPoint3(0.5f, 0, 0));
             light->Update(0.0f);
         },
         {{Constant::Colour, 0, 0, true, {0.5f, 1, 2, kKeep}},
          {Constant::Specular, 0, 0, true, {0.5f, 0.5f, 0.5f, kKeep}},
          {Constant::Falloff, 0, 0, true, {0.7f, 0.2f, kKeep, kKeep}},
          {Constant::VertexPosition, 0, 0, true, {0.5f, 0, 0, kKeep}},
          {Constant::PixelPosition, 0, 0, false, {0.5f, 0, 0, kKeep}}},
         14},
        {"plain point light: falloff (1, 0), colours unscaled",
         kHybrid,
         50,
         {},
         [this]
         {
             auto* light = Add(new NiPointLight);
             light->SetDiffuseColor(NiColor(0.9f, 0.9f, 0.9f));
             light->SetSpecularColor(NiColor(0.1f, 0.2f, 0.3f));
             light->SetTranslate(NiPoint3(0.4f, 0, 0));
             light->Update(0.0f);
         },
         {{Constant::Colour, 0, 0, false, {0.9f, 0.9f, 0.9f, kKeep}},
          {Constant::Specular, 0, 0, false, {0.1f, 0.2f, 0.3f, kKeep}},
          {Constant::Falloff, 0, 0, true, {1, 0, kKeep, kKeep}},
          {Constant::VertexPosition, 0, 0, true, {0.4f, 0, 0, kKeep}},
          {Constant::PixelPosition, 0, 0, false, {0.4f, 0, 0, kKeep}}},
         14},
        // The shadow-mapped light: the transposed matrix (never its fourth register) and the
        // coefficient only while a generator is attached.
        {"shadow-mapped light without a generator",
         kHybrid,
         100,
         {},
         [&] { shadowed(false); },
         {{Constant::Direction, 0, 0, false, {-1.0f, -0.0f, -0.0f, kKeep}},
          {Constant::Colour, 0, 0, false, {1, 0.5f, 0.25f, kKeep}},
          {Constant::Specular, 0, 0, false, {0, 0, 0, kKeep}},
          {Constant::Matrix, 0, 0, true, {kKeep, kKeep, kKeep, kKeep}},
          {Constant::Matrix, 0, 2, true, {kKeep, kKeep, kKeep, kKeep}},
          {Constant::ShadowCoefficient, 0, 0, false, {kKeep, kKeep, kKeep, kKeep}}},
         9},
        {"shadow-mapped light with a generator",
         kHybrid,
         100,
         {},
         [&] { shadowed(true); },
         {{Constant::Matrix, 0, 0, true, {10, 14, 18, 22}},
          {Constant::Matrix, 0, 1, true, {11, 15, 19, 23}},
          {Constant::Matrix, 0, 2, true, {12, 16, 20, 24}},
          {Constant::Matrix, 0, 3, true, {kKeep, kKeep, kKeep, kKeep}},
          {Constant::ShadowCoefficient, 0, 0, false, {0.25f, 0.5f, 0.75f, kKeep}},
          {Constant::Direction, 0, 0, false, {-1.0f, -0.0f, -0.0f, kKeep}}},
         9 + 12 + 3},
        // Vertex sky: ambient plus half the sky, then minus half the sky, w 0; only for exactly the
        // the Corvel ambient light and the two-register form.
        {"vertex sky, black sky",
         kHybrid,
         125,
         {},
         [&] { ambient(new CorvelAmbientLight, black); },
         {{Constant::Coefficients, 0, 0, true, {0.1f, 0.2f, 0.3f, 0.0f}},
          {Constant::Coefficients, 0, 1, true, {-0.0f, -0.0f, -0.0f, 0.0f}}},
         8},
        {"vertex sky (0.5, 1, 0)",
         kHybrid,
         125,
         {},
         [&] { ambient(new CorvelAmbientLight, NiColor(0.5f, 1.0f, 0.0f)); },
         {{Constant::Coefficients, 0, 0, true, {0.1f + 0.25f, 0.2f + 0.5f, 0.3f, 0.0f}},
          {Constant::Coefficients, 0, 1, true, {-0.25f, -0.5f, -0.0f, 0.0f}}},
         8},
        {"vertex sky: a plain ambient light binds none",
         kHybrid,
         125,
         {},
         [&] { ambient(new NiAmbientLight, black); },
         {},
         0},
        {"vertex sky: a derived ambient light binds none",
         kHybrid,
         125,
         {},
         [&] { ambient(new DerivedAmbientLight, NiColor(0.5f, 1.0f, 0.0f)); },
         {},
         0},
        {"vertex sky: the seven-register form is left alone",
         kHybrid,
         125,
         seven,
         [&] { ambient(new CorvelAmbientLight, NiColor(0.5f, 1.0f, 0.0f)); },
         {},
         0},
        // Pixel sky: base ambient with w 0, the sky colour (black for a light without one) with w
        // untouched, for any ambient class.
        {"pixel sky, hybrid",
         kHybrid,
         250,
         {},
         [&] { ambient(new CorvelAmbientLight, NiColor(0.4f, 0.5f, 0.6f)); },
         {{Constant::BaseAmbient, 0, 0, false, {0.1f, 0.2f, 0.3f, 0.0f}},
          {Constant::Sky, 0, 0, false, {0.4f, 0.5f, 0.6f, kKeep}}},
         7},
        {"pixel sky, hybrid, plain ambient",
         kHybrid,
         250,
         {},
         [&] { ambient(new NiAmbientLight, black); },
         {{Constant::BaseAmbient, 0, 0, false, {0.1f, 0.2f, 0.3f, 0.0f}},
          {Constant::Sky, 0, 0, false, {0, 0, 0, kKeep}}},
         7},
        {"pixel sky, vertex lighting",
         kVertex,
         250,
         {},
         [&] { ambient(new CorvelAmbientLight, NiColor(0.4f, 0.5f, 0.6f)); },
         {{Constant::BaseAmbient, 0, 0, true, {0.1f, 0.2f, 0.3f, 0.0f}},
          {Constant::Sky, 0, 0, false, {0.4f, 0.5f, 0.6f, kKeep}}},
         7},
        {"pixel sky, vertex lighting, plain ambient",
         kVertex,
         250,
         {},
         [&] { ambient(new NiAmbientLight, black); },
         {{Constant::BaseAmbient, 0, 0, true, {0.1f, 0.2f, 0.3f, 0.0f}},
          {Constant::Sky, 0, 0, false, {0, 0, 0, kKeep}}},
         7},
        // Rim: colour without the dimmer and the reciprocal falloff, only for exactly the Corvel
        // ambient light and a program that has the constant.
        {"rim (0.3, 0.2, 0.1) at falloff 0.5",
         kHybrid,
         375,
         {},
         [&] { rim(new CorvelAmbientLight, 0.5f); },
         {{Constant::Rim, 0, 0, false, {0.3f, 0.2f, 0.1f, 2.0f}}},
         4},
        {"rim at the default falloff",
         kVertex,
         375,
         {},
         [&] { rim(new CorvelAmbientLight, 0.0f); },
         {{Constant::Rim, 0, 0, true, {0.3f, 0.2f, 0.1f, 6.6666665f}}},
         4},
        {"rim: a derived ambient light binds none",
         kHybrid,
         375,
         {},
         [&] { rim(new DerivedAmbientLight, 0.5f); },
         {},
         0},
        {"rim: a plain ambient light binds none",
         kHybrid,
         375,
         {},
         [&] { rim(new NiAmbientLight, 0.5f); },
         {},
         0},
        {"rim: a program without the constant gets nothing",
         kHybrid,
         375,
         withoutRim,
         [&] { rim(new CorvelAmbientLight, 0.5f); },
         {},
         0},
    };
    for (const VectorCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_kLights.clear();
        m_spEffects = new NiDynamicEffectState;
        MakeShader(c.mode, c.options);
        c.scene();
        ASSERT_TRUE(Gather());
        Capture();
        std::fill(std::begin(DummyConstantSlot), std::end(DummyConstantSlot), 42.0f);
        ASSERT_NE(Create(c.index), nullptr);
        EXPECT_TRUE(m_spState->Update(nullptr, nullptr));
        for (const ExpectedRegister& r : c.registers)
        {
            const float* slot = Registers(BindingOf(Bindings(), r.constant, r.slot));
            ASSERT_NE(slot, nullptr) << static_cast<int>(r.constant);
            slot += 4 * r.offset;
            EXPECT_EQ(InVertexCopy(slot), r.vertex) << static_cast<int>(r.constant);
            for (int i = 0; i < 4; ++i)
            {
                EXPECT_EQ(Bits(slot[i]), Bits(r.value[i]))
                    << "constant " << static_cast<int>(r.constant) << " register " << r.offset
                    << " component " << i << ": " << slot[i] << " for " << r.value[i];
            }
        }
        EXPECT_EQ(ChangedFloats(), c.changed);
        for (float value : DummyConstantSlot)
            EXPECT_EQ(value, 42.0f) << "nothing goes to the shared sink";
    }
}

// Hybrid lighting, entry 50, one Corvel point light in slot 0, with programs that put its
// constants at pixel registers 3 to 5 and vertex registers 8 and 9: colours and the pixel position
// in the pixel copy, falloff and the vertex position in the vertex copy, every w untouched.
TEST_F(LightingStatePoliciesTest, APointLightAtKnownRegisters)
{
    FixtureOptions options;
    options.pixelRegisters = {{"light0_color", 3}, {"light0_color_specular", 4}, {"light0_position", 5}};
    options.vertexRegisters = {{"light0_falloff", 8}, {"light0_position", 9}};
    MakeShader(LightingShader::kHybrid, options);
    auto* light = Add(new CorvelPointLight);
    light->SetFalloff(0.7f, 0.2f);
    light->SetRange(1000.0f);
    light->SetDiffuseColor(NiColor(1, 0.5f, 0.25f));
    light->SetSpecularColor(NiColor(0, 0, 0));
    light->SetTranslate(NiPoint3(10, 20, 30));
    light->Update(0.0f);
    ASSERT_TRUE(Gather());
    Capture();
    const LightSlotBindings& slot = Bindings().lights[0];
    ASSERT_EQ(GetConstantRegister(slot.colour), 3);
    ASSERT_EQ(GetConstantRegister(slot.specular), 4);
    ASSERT_EQ(GetConstantRegister(slot.pixelPosition), 5);
    ASSERT_EQ(GetConstantRegister(slot.falloff), 8);
    ASSERT_EQ(GetConstantRegister(slot.vertexPosition), 9);
    ASSERT_NE(Create(50), nullptr);
    EXPECT_TRUE(m_spState->Update(nullptr, nullptr));

    const float* c = m_spGeneric->GetPixelRegisters();
    const float* v = m_spGeneric->GetVertexRegisters();
    const float pixel[3][4] = {{1, 0.5f, 0.25f, kKeep}, {0, 0, 0, kKeep}, {10, 20, 30, kKeep}};
    const float vertex[2][4] = {{0.7f, 0.2f, kKeep, kKeep}, {10, 20, 30, kKeep}};
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c[4 * (3 + r) + i], pixel[r][i]) << "pixel c" << 3 + r << " component " << i;
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(v[4 * (8 + r) + i], vertex[r][i]) << "vertex c" << 8 + r << " component " << i;
    EXPECT_EQ(ChangedFloats(), 14u);

    // Moving the light reaches both positions on the next frame.
    light->SetTranslate(NiPoint3(1, 2, 3));
    light->Update(0.0f);
    m_spState->Update(nullptr, nullptr);
    EXPECT_EQ(c[4 * 5], 1.0f);
    EXPECT_EQ(v[4 * 9], 1.0f);
}

// The fast and the slow falloff instances differ only in their programs.
TEST_F(LightingStatePoliciesTest, FastAndSlowPointLightInstancesWriteTheSame)
{
    MakeShader(LightingShader::kPerVertex);
    auto* studio = Add(new CorvelPointLight);
    studio->SetRange(1000.0f);
    studio->SetFalloff(0.7f, 0.2f);
    studio->SetDiffuseColor(NiColor(1, 1, 1));
    studio->SetTranslate(NiPoint3(0.5f, 0, 0));
    auto* plain = Add(new NiPointLight);
    plain->SetDiffuseColor(NiColor(0.9f, 0.9f, 0.9f));
    plain->SetTranslate(NiPoint3(0.4f, 0, 0));
    studio->Update(0.0f);
    plain->Update(0.0f);
    ASSERT_TRUE(Gather());
    Capture();
    ASSERT_NE(Create(60), nullptr); // fast-falloff point lights in slots 0 and 1
    m_spState->Update(nullptr, nullptr);
    EXPECT_EQ(ChangedFloats(), 28u);
    std::vector<float> fast(m_spGeneric->GetVertexRegisters(),
                            m_spGeneric->GetVertexRegisters() + 4 * m_spGeneric->GetVertexRegisterCount());
    Capture();
    ASSERT_NE(Create(90), nullptr); // slow-falloff point lights in slots 0 and 1
    m_spState->Update(nullptr, nullptr);
    EXPECT_TRUE(std::equal(fast.begin(), fast.end(), m_spGeneric->GetVertexRegisters()));
}

// A matrix constant the program gives two registers gets two: nothing past it is written.
TEST_F(LightingStatePoliciesTest, AShortMatrixConstantIsWrittenOnlyAsFarAsItReaches)
{
    FixtureOptions options;
    options.matrixRegisters = 2;
    MakeShader(LightingShader::kHybrid, options);
    auto* light =
        static_cast<CorvelDirectionalLight*>(Directional(NiPoint3(1, 0, 0), new CorvelDirectionalLight));
    NiPointer<CorvelShadowGenerator> generator = new CorvelShadowGenerator;
    const float matrix[16] = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26};
    generator->SetWorldToLightMatrix(matrix);
    CorvelShadowGenerator::AttachToLight(generator, light);
    ASSERT_TRUE(Gather());
    Capture();
    ASSERT_NE(Create(100), nullptr);
    m_spState->Update(nullptr, nullptr);
    EXPECT_EQ(ChangedFloats(), 9u + 8u + 3u);
}

// The state keeps its lights: the scene may release them while it lives.
TEST_F(LightingStatePoliciesTest, LightsReleasedByTheSceneStayValidForTheState)
{
    MakeShader(LightingShader::kHybrid);
    auto* ambient = Add(new CorvelAmbientLight);
    ambient->SetRimLightColour(0.3f, 0.2f, 0.1f);
    auto* point = Add(new CorvelPointLight);
    point->SetRange(1000.0f);
    point->SetColourScale(new CorvelLightColourFilter);
    point->SetDiffuseColor(NiColor(0.5f, 0.5f, 0.5f));
    auto* sun =
        static_cast<CorvelDirectionalLight*>(Directional(NiPoint3(1, 0, 0), new CorvelDirectionalLight));
    CorvelShadowGenerator::AttachToLight(new CorvelShadowGenerator, sun);
    ASSERT_TRUE(Gather());
    Capture();
    ASSERT_NE(Create(375 + 250 + 100 + 10), nullptr); // rim, pixel sky, shadow-mapped sun, point
    m_spEffects = nullptr;
    m_kLights.clear();
    m_spShader->ResetLightPasses();
    EXPECT_TRUE(m_spState->Update(nullptr, nullptr));
    EXPECT_GT(ChangedFloats(), 0u);
}

} // namespace
} // namespace lightingstatetest
