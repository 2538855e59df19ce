// What each light, sky and rim policy writes, checked through the register copies of a cached
// generic state: exact negation of directions, colours without the dimmer, colour scales, falloff,
// both positions, the shadow matrix and coefficient, the sky pair, the rim register, untouched w
// components, the buffer per lighting mode, and lights released while their state lives.
#include "render/lighting_states/LightingStatePolicies.h"
#include "render/shaderlib/LightingShaderStates.h"
#include "tests/render/lighting_states/LightingStateTestScope.h"

#include <bit>
#include <cmath>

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

TEST_F(LightingStatePoliciesTest, DirectionsAreNegatedExactlyAndColoursCopiedWithoutTheDimmer)
{
    // Valid rotations whose first column is the direction.
    const NiMatrix3 rotations[] = {
        NiMatrix3(NiPoint3(0, 0, 1), NiPoint3(0, 1, 0), NiPoint3(-1, 0, 0)),
        NiMatrix3(NiPoint3(0, 0, -1), NiPoint3(0, 1, 0), NiPoint3(1, 0, 0)),
        NiMatrix3(NiPoint3(-0.0f, 1, 0), NiPoint3(-1, -0.0f, 0), NiPoint3(0, 0, 1)),
    };
    for (const NiMatrix3& rotation : rotations)
    {
        m_kLights.clear();
        m_spEffects = new NiDynamicEffectState;
        MakeShader(LightingShader::kHybrid);
        NiDirectionalLight* light = Add(new NiDirectionalLight);
        light->SetRotate(rotation);
        light->Update(0.0f);
        light->SetDiffuseColor(NiColor(1, 1, 1));
        light->SetSpecularColor(NiColor(0.5f, 0.25f, 0.125f));
        light->SetDimmer(0.5f);
        const NiPoint3 d = light->GetWorldDirection();
        const NiPoint3 written(-0.0f - d.x, -0.0f - d.y, -0.0f - d.z);
        // Every case has a zero component, whose sign flips.
        ASSERT_TRUE(d.x == 0.0f || d.y == 0.0f || d.z == 0.0f);
        ASSERT_TRUE(Gather());
        Capture();
        ASSERT_NE(Create(25), nullptr);
        EXPECT_TRUE(m_spState->Update(nullptr, nullptr));
        const float* direction = Registers(Bindings().lights[0].direction);
        const float* colour = Registers(Bindings().lights[0].colour);
        const float* specular = Registers(Bindings().lights[0].specular);
        ASSERT_NE(direction, nullptr);
        ASSERT_NE(colour, nullptr);
        ASSERT_NE(specular, nullptr);
        EXPECT_EQ(Bits(direction[0]), Bits(written.x));
        EXPECT_EQ(Bits(direction[1]), Bits(written.y));
        EXPECT_EQ(Bits(direction[2]), Bits(written.z));
        EXPECT_NE(std::signbit(direction[0]), std::signbit(d.x));
        EXPECT_NE(std::signbit(direction[1]), std::signbit(d.y));
        EXPECT_NE(std::signbit(direction[2]), std::signbit(d.z));
        EXPECT_EQ(direction[3], kMarker);
        EXPECT_EQ(colour[0], 1.0f);
        EXPECT_EQ(specular[1], 0.25f);
        EXPECT_EQ(colour[3], kMarker);
        EXPECT_EQ(specular[3], kMarker);
        EXPECT_FALSE(InVertexCopy(colour)) << "hybrid lighting colours lie in the pixel copy";
        EXPECT_EQ(ChangedFloats(), 9u);
    }
}

// One studio point light in slot 0, hybrid lighting: colours and the pixel position in the pixel
// copy, falloff and the vertex position in the vertex copy, every w untouched.
TEST_F(LightingStatePoliciesTest, APointLightWritesColoursFalloffAndBothPositions)
{
    MakeShader(LightingShader::kHybrid);
    auto* light = Add(new CorvelPointLight);
    light->SetFalloff(0.7f, 0.2f);
    light->SetRange(1000.0f);
    light->SetDiffuseColor(NiColor(1, 0.5f, 0.25f));
    light->SetSpecularColor(NiColor(0, 0, 0));
    light->SetTranslate(NiPoint3(10, 20, 30));
    light->Update(0.0f);
    ASSERT_TRUE(Gather());
    Capture();
    ASSERT_NE(Create(50), nullptr);
    EXPECT_TRUE(m_spState->Update(nullptr, nullptr));
    const LightSlotBindings& slot = Bindings().lights[0];
    const float* colour = Registers(slot.colour);
    const float* specular = Registers(slot.specular);
    const float* pixelPosition = Registers(slot.pixelPosition);
    const float* falloff = Registers(slot.falloff);
    const float* vertexPosition = Registers(slot.vertexPosition);
    ASSERT_TRUE(colour && specular && pixelPosition && falloff && vertexPosition);
    EXPECT_FALSE(InVertexCopy(colour));
    EXPECT_FALSE(InVertexCopy(pixelPosition));
    EXPECT_TRUE(InVertexCopy(falloff));
    EXPECT_TRUE(InVertexCopy(vertexPosition));
    EXPECT_EQ(colour[1], 0.5f);
    EXPECT_EQ(specular[0], 0.0f);
    EXPECT_EQ(pixelPosition[2], 30.0f);
    EXPECT_EQ(vertexPosition[1], 20.0f);
    EXPECT_FLOAT_EQ(falloff[0], 0.7f);
    EXPECT_FLOAT_EQ(falloff[1], 0.2f);
    EXPECT_EQ(falloff[2], kMarker);
    for (const float* r : {colour, specular, pixelPosition, falloff, vertexPosition})
        EXPECT_EQ(r[3], kMarker);
    EXPECT_EQ(ChangedFloats(), 14u);

    // Moving the light reaches both positions on the next frame.
    light->SetTranslate(NiPoint3(1, 2, 3));
    light->Update(0.0f);
    m_spState->Update(nullptr, nullptr);
    EXPECT_EQ(pixelPosition[0], 1.0f);
    EXPECT_EQ(vertexPosition[0], 1.0f);
}

TEST_F(LightingStatePoliciesTest, ColourScalesAndPlainPointLightFalloff)
{
    MakeShader(LightingShader::kPerVertex);
    auto* studio = Add(new CorvelPointLight);
    studio->SetRange(1000.0f);
    NiPointer<CorvelLightColourFilter> scale = new CorvelLightColourFilter;
    scale->m_kDiffuse = NiColor(0.5f, 1, 2);
    scale->m_kSpecular = NiColor(2, 2, 2);
    studio->SetColourScale(scale);
    studio->SetDiffuseColor(NiColor(1, 1, 1));
    studio->SetSpecularColor(NiColor(0.25f, 0.25f, 0.25f));
    studio->SetTranslate(NiPoint3(0.5f, 0, 0));
    auto* plain = Add(new NiPointLight);
    plain->SetDiffuseColor(NiColor(0.9f, 0.9f, 0.9f));
    plain->SetTranslate(NiPoint3(0.4f, 0, 0));
    studio->Update(0.0f);
    plain->Update(0.0f);
    ASSERT_TRUE(Gather());
    Capture();
    const LightRecord* first = GetFirstPassSlotRecord(*m_spShader, 0);
    ASSERT_NE(first, nullptr);
    const int32_t studioSlot = first->source == studio ? 0 : 1;
    ASSERT_NE(Create(60), nullptr); // two fast-falloff point lights
    m_spState->Update(nullptr, nullptr);
    const LightSlotBindings& s = Bindings().lights[studioSlot];
    const LightSlotBindings& p = Bindings().lights[1 - studioSlot];
    const float* colour = Registers(s.colour);
    const float* specular = Registers(s.specular);
    const float* plainFalloff = Registers(p.falloff);
    const float* plainColour = Registers(p.colour);
    ASSERT_TRUE(colour && specular && plainFalloff && plainColour);
    EXPECT_TRUE(InVertexCopy(colour)) << "vertex lighting colours lie in the vertex copy";
    EXPECT_EQ(colour[0], 0.5f);
    EXPECT_EQ(colour[1], 1.0f);
    EXPECT_EQ(colour[2], 2.0f);
    EXPECT_EQ(specular[0], 0.5f);
    EXPECT_EQ(plainFalloff[0], 1.0f);
    EXPECT_EQ(plainFalloff[1], 0.0f);
    EXPECT_FLOAT_EQ(plainColour[0], 0.9f);

    // The fast and the slow instance write the same.
    std::vector<float> fast(m_spGeneric->GetVertexRegisters(),
                            m_spGeneric->GetVertexRegisters() + 4 * m_spGeneric->GetVertexRegisterCount());
    Capture();
    ASSERT_NE(Create(90), nullptr); // slow-falloff lights in slots 0 and 1
    m_spState->Update(nullptr, nullptr);
    EXPECT_TRUE(std::equal(fast.begin(), fast.end(), m_spGeneric->GetVertexRegisters()));
}

TEST_F(LightingStatePoliciesTest, TheShadowMatrixIsWrittenTransposedOnlyWhileAGeneratorIsAttached)
{
    MakeShader(LightingShader::kHybrid);
    auto* light =
        static_cast<CorvelDirectionalLight*>(Directional(NiPoint3(1, 0, 0), new CorvelDirectionalLight));
    light->SetShadowParameters(0.25f, 0.5f, 0.75f);
    ASSERT_TRUE(Gather());
    Capture();
    // Without a generator only the colours and the direction change.
    ASSERT_NE(Create(100), nullptr);
    m_spState->Update(nullptr, nullptr);
    EXPECT_EQ(ChangedFloats(), 9u);

    NiPointer<CorvelShadowGenerator> generator = new CorvelShadowGenerator;
    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = static_cast<float>(i + 10);
    generator->SetWorldToLightMatrix(matrix);
    CorvelShadowGenerator::AttachToLight(generator, light);
    Capture();
    ASSERT_NE(Create(100), nullptr);
    m_spState->Update(nullptr, nullptr);
    const float* m = Registers(Bindings().lights[0].shadowMatrix);
    const float* coefficient = Registers(Bindings().lights[0].lightMapShadowCoefficients);
    ASSERT_TRUE(m && coefficient);
    EXPECT_TRUE(InVertexCopy(m));
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(m[4 * j + i], matrix[4 * i + j]) << "register " << j << " component " << i;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m[12 + i], kMarker) << "the fourth register is never written";
    EXPECT_EQ(coefficient[0], 0.25f);
    EXPECT_EQ(coefficient[2], 0.75f);
    EXPECT_EQ(coefficient[3], kMarker);
    EXPECT_EQ(ChangedFloats(), 9u + 12u + 3u);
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

TEST_F(LightingStatePoliciesTest, TheVertexSkyPairAndWhoGetsIt)
{
    struct Case
    {
        const char* name;
        NiAmbientLight* light;
        int32_t ambientTypeValues;
        size_t changed;
    };
    const Case cases[] = {
        {"studio ambient", new CorvelAmbientLight, 2, 8},
        {"plain ambient", new NiAmbientLight, 2, 0},
        {"derived ambient", new DerivedAmbientLight, 2, 0},
        {"seven coefficients", new CorvelAmbientLight, 3, 0},
    };
    for (const Case& c : cases)
    {
        m_kLights.clear();
        m_spEffects = new NiDynamicEffectState;
        FixtureOptions options;
        options.ambientTypeValues = c.ambientTypeValues;
        MakeShader(LightingShader::kHybrid, options);
        Add(c.light)->SetAmbientColor(NiColor(0.1f, 0.2f, 0.3f));
        ASSERT_TRUE(Gather());
        Capture();
        ASSERT_NE(Create(125), nullptr) << c.name;
        m_spState->Update(nullptr, nullptr);
        EXPECT_EQ(ChangedFloats(), c.changed) << c.name;
        if (c.changed == 0)
            continue;
        const float* r = Registers(Bindings().ambientCoefficients);
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(InVertexCopy(r));
        EXPECT_FLOAT_EQ(r[0], 0.1f);
        EXPECT_FLOAT_EQ(r[2], 0.3f);
        EXPECT_EQ(Bits(r[3]), Bits(0.0f));
        EXPECT_EQ(Bits(r[4]), Bits(-0.0f)) << "black sky halves to -0";
        EXPECT_EQ(Bits(r[7]), Bits(0.0f));
    }
}

TEST_F(LightingStatePoliciesTest, TheVertexSkyAddsAndTakesHalfTheSky)
{
    MakeShader(LightingShader::kHybrid);
    auto* ambient = Add(new CorvelAmbientLight);
    ambient->SetAmbientColor(NiColor(0.1f, 0.2f, 0.3f));
    ambient->SetSkyLightColour(0.5f, 1.0f, 0.0f);
    ASSERT_TRUE(Gather());
    Capture();
    ASSERT_NE(Create(125), nullptr);
    m_spState->Update(nullptr, nullptr);
    const float* r = Registers(Bindings().ambientCoefficients);
    ASSERT_NE(r, nullptr);
    EXPECT_FLOAT_EQ(r[0], 0.35f);
    EXPECT_FLOAT_EQ(r[1], 0.7f);
    EXPECT_FLOAT_EQ(r[4], -0.25f);
    EXPECT_FLOAT_EQ(r[5], -0.5f);
}

TEST_F(LightingStatePoliciesTest, ThePixelSkyWritesBaseAmbientAndSkyPerMode)
{
    for (int32_t mode : {LightingShader::kHybrid, LightingShader::kPerVertex})
    {
        for (bool studio : {true, false})
        {
            m_kLights.clear();
            m_spEffects = new NiDynamicEffectState;
            MakeShader(mode);
            NiAmbientLight* light = studio ? new CorvelAmbientLight : new NiAmbientLight;
            Add(light)->SetAmbientColor(NiColor(0.1f, 0.2f, 0.3f));
            if (studio)
                static_cast<CorvelAmbientLight*>(light)->SetSkyLightColour(0.4f, 0.5f, 0.6f);
            ASSERT_TRUE(Gather());
            Capture();
            ASSERT_NE(Create(250), nullptr);
            m_spState->Update(nullptr, nullptr);
            const float* base = Registers(Bindings().baseAmbientColor);
            const float* sky = Registers(Bindings().skylightColor);
            ASSERT_TRUE(base && sky);
            EXPECT_EQ(InVertexCopy(base), mode == LightingShader::kPerVertex);
            EXPECT_FALSE(InVertexCopy(sky));
            EXPECT_FLOAT_EQ(base[1], 0.2f);
            EXPECT_EQ(base[3], 0.0f);
            EXPECT_FLOAT_EQ(sky[0], studio ? 0.4f : 0.0f);
            EXPECT_EQ(sky[3], kMarker);
        }
    }
}

TEST_F(LightingStatePoliciesTest, TheRimRegisterHoldsColourAndReciprocalFalloff)
{
    struct Case
    {
        int32_t mode;
        float falloff; // 0: the light's default
        float w;
    };
    for (const Case& c :
         {Case{LightingShader::kHybrid, 0.5f, 2.0f}, Case{LightingShader::kPerVertex, 0.0f, 6.6666665f}})
    {
        m_kLights.clear();
        m_spEffects = new NiDynamicEffectState;
        MakeShader(c.mode);
        auto* ambient = Add(new CorvelAmbientLight);
        ambient->SetRimLightColour(0.3f, 0.2f, 0.1f);
        if (c.falloff > 0.0f)
            ambient->SetRimLightFalloff(c.falloff);
        ambient->SetDimmer(0.5f);
        ASSERT_TRUE(Gather());
        Capture();
        ASSERT_NE(Create(375), nullptr);
        m_spState->Update(nullptr, nullptr);
        const float* rim = Registers(Bindings().rimlightColorFalloff);
        ASSERT_NE(rim, nullptr);
        EXPECT_EQ(InVertexCopy(rim), c.mode == LightingShader::kPerVertex);
        EXPECT_FLOAT_EQ(rim[0], 0.3f) << "the dimmer is not applied";
        EXPECT_FLOAT_EQ(rim[2], 0.1f);
        EXPECT_EQ(rim[3], c.w);
        EXPECT_EQ(ChangedFloats(), 4u);
    }
}

TEST_F(LightingStatePoliciesTest, NoRimForAnotherAmbientClassOrAProgramWithoutTheConstant)
{
    MakeShader(LightingShader::kHybrid);
    Add(new DerivedAmbientLight)->SetRimLightColour(0.3f, 0.2f, 0.1f);
    ASSERT_TRUE(Gather());
    Capture();
    ASSERT_NE(Create(375), nullptr);
    m_spState->Update(nullptr, nullptr);
    EXPECT_EQ(ChangedFloats(), 0u);

    m_kLights.clear();
    m_spEffects = new NiDynamicEffectState;
    FixtureOptions options;
    options.missing = {"rimlight_color_falloff"};
    MakeShader(LightingShader::kHybrid, options);
    Add(new CorvelAmbientLight)->SetRimLightColour(0.3f, 0.2f, 0.1f);
    ASSERT_TRUE(Gather());
    Capture();
    DummyConstantSlot[3] = 42.0f;
    ASSERT_NE(Create(375), nullptr);
    m_spState->Update(nullptr, nullptr);
    EXPECT_EQ(ChangedFloats(), 0u);
    EXPECT_EQ(DummyConstantSlot[3], 42.0f) << "the rim writes nothing, not even into the sink";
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
