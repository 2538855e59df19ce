// The frame of a cached lighting state: construction, the order of the policies' Bind and Write,
// states without a lighting shader, deletion through the root, and the light-map and draw-verdict
// policy every state ends with.
#include "render/lighting_states/CachedLightingShaderStateTemplate.h"
#include "tests/render/lighting_states/LightingStateTestScope.h"

#include <string>

namespace lightingstatetest
{
namespace
{
std::string g_calls;

template <char Name> struct RecordingPolicy
{
    static constexpr bool kEmpty = false;
    void Bind(CachedShaderState*, NiGeometry*, LightingShaderBindings&)
    {
        g_calls += std::string("B") + Name;
    }
    bool Write()
    {
        g_calls += std::string("W") + Name;
        return true;
    }
};

TEST(CachedLightingShaderStateFrameTest, PoliciesBindAndWriteInBaseOrderSkippingEmptyOnes)
{
    using State =
        CachedLightingShaderStateTemplate<RecordingPolicy<'a'>, NullUpdater<1>, RecordingPolicy<'c'>,
                                          RecordingPolicy<'d'>, NullUpdater<4>>;
    LightingShaderBindings bindings;
    g_calls.clear();
    std::unique_ptr<CachedLightingShaderState> state(State::Create(nullptr, nullptr, bindings, nullptr));
    EXPECT_EQ(g_calls, "BaBcBd");
    g_calls.clear();
    EXPECT_TRUE(state->Update(nullptr, nullptr));
    EXPECT_EQ(g_calls, "WaWcWd");
}

TEST(CachedLightingShaderStateFrameTest, MultipliersAreBlackAfterConstruction)
{
    CachedLightingShaderStateTemplate<NullUpdater<0>, NullUpdater<1>, NullUpdater<2>, NullUpdater<3>,
                                      NullUpdater<4>>
        state;
    for (const NiColor& colour : state.m_akMultiplier)
    {
        EXPECT_EQ(colour, NiColor(0, 0, 0));
    }
}

// The lit test shader, counting the checks of its type: each fetch of the geometry's lighting
// shader makes exactly one.
class FetchCountingShader : public litshadertest::TestLitShader
{
public:
    using TestLitShader::TestLitShader;
    const NiRTTI* GetRTTI() const override
    {
        ++fetches;
        return TestLitShader::GetRTTI();
    }
    mutable int32_t fetches = 0;
};

// Making a state fetches the shader once per policy that is not empty, the light-map policy
// included; a frame's update fetches nothing.
TEST_F(LightingStateTest, EachPolicyThatIsNotEmptyFetchesTheShaderOnce)
{
    MakeShader<FetchCountingShader>(LightingShader::kHybrid);
    auto* shader = static_cast<FetchCountingShader*>(static_cast<litshadertest::TestLitShader*>(m_spShader));
    Add(new CorvelAmbientLight);
    Add(new NiDirectionalLight);
    ASSERT_TRUE(Gather());
    Capture();
    struct Case
    {
        int32_t index;
        int32_t fetches;
    };
    // Nothing, one light, two lights, vertex sky, vertex sky and three lights, rim only, all five.
    for (const Case& c :
         {Case{0, 1}, Case{25, 2}, Case{55, 3}, Case{125, 2}, Case{156, 5}, Case{375, 2}, Case{743, 6}})
    {
        shader->fetches = 0;
        ASSERT_NE(Create(c.index), nullptr) << c.index;
        EXPECT_EQ(shader->fetches, c.fetches) << c.index;
        shader->fetches = 0;
        m_spState->Update(nullptr, m_spShape);
        EXPECT_EQ(shader->fetches, 0) << c.index;
    }
}

// Every class of the table, for a geometry without a lighting shader: a state that writes nothing
// and lets the geometry be drawn.
TEST_F(LightingStateTest, WithoutALightingShaderAStateWritesNothing)
{
    MakeShader(LightingShader::kHybrid);
    Capture();
    NiPointer<NiTriShape> bare = new NiTriShape(static_cast<NiTriShapeData*>(m_spShape->GetModelData()));
    for (int32_t i = 0; i < kLightingShaderStateCount; ++i)
    {
        std::unique_ptr<CachedLightingShaderState> state(
            LightingStateFactoryTable[static_cast<size_t>(i)](m_spGeneric.get(), bare, Bindings(), nullptr));
        if (state == nullptr)
        {
            continue;
        }
        EXPECT_TRUE(state->Update(nullptr, bare)) << i;
    }
    EXPECT_EQ(ChangedFloats(), 0u);
}

// The generic state deletes its lighting state through the root (a sanitizer build sees a wrong
// size or a skipped member here).
TEST_F(LightingStateTest, TheGenericStateDeletesItsLightingStateThroughTheRoot)
{
    MakeShader(LightingShader::kHybrid);
    Add(new NiDirectionalLight);
    ASSERT_TRUE(Gather());
    Capture();
    auto* generic = static_cast<CachedGenericShaderState*>(m_spGeneric.get());
    generic->SetLightingState(Create(25));
    m_spState.release();
    ASSERT_NE(generic->GetLightingState(), nullptr);
    generic->SetLightingState(LightingStateFactoryTable[749](generic, m_spShape, Bindings(), nullptr));
    EXPECT_EQ(generic->GetLightingState(), nullptr);
}

TEST_F(LightingStateTest, LightMapMultipliersAreColourTimesScaleEveryFrame)
{
    MakeShader(LightingShader::kHybrid);
    NiColor scale(0.5f, 1.0f, 2.0f);
    FixtureLightMaps maps;
    maps.maps = {{NiColor(1, 1, 1), &scale}, {NiColor(0.2f, 0.4f, 0.6f), nullptr}};
    maps.count = 2;
    ASSERT_TRUE(Gather(&maps));
    Capture();
    ASSERT_NE(Create(0), nullptr);
    const float* m0 = Registers(Bindings().diffuseLightmapMultiplier[0]);
    const float* m1 = Registers(Bindings().diffuseLightmapMultiplier[1]);
    const float* m2 = Registers(Bindings().diffuseLightmapMultiplier[2]);
    ASSERT_NE(m0, nullptr);
    ASSERT_NE(m1, nullptr);
    ASSERT_NE(m2, nullptr);
    EXPECT_TRUE(m_spState->Update(nullptr, nullptr));
    EXPECT_EQ(m0[0], 0.5f);
    EXPECT_EQ(m0[1], 1.0f);
    EXPECT_EQ(m0[2], 2.0f);
    EXPECT_EQ(m0[3], kMarker);
    EXPECT_FLOAT_EQ(m1[0], 0.2f);
    EXPECT_FLOAT_EQ(m1[1], 0.4f);
    EXPECT_FLOAT_EQ(m1[2], 0.6f);
    EXPECT_EQ(m1[3], kMarker);
    EXPECT_EQ(m2[0], kMarker) << "no third entry";
    EXPECT_EQ(ChangedFloats(), 6u);

    // The scale is read every frame; the provider's colours only at creation.
    scale = NiColor(1, 1, 1);
    maps.maps[1].colour = NiColor(1, 1, 1);
    m_spState->Update(nullptr, nullptr);
    EXPECT_EQ(m0[0], 1.0f);
    EXPECT_FLOAT_EQ(m1[0], 0.2f);
}

TEST_F(LightingStateTest, EntriesBeyondTheProgramsLightMapsGoToTheSink)
{
    FixtureOptions options;
    options.lightMapValues = 2; // one light map
    MakeShader(LightingShader::kHybrid, options);
    FixtureLightMaps maps;
    maps.maps = {{NiColor(0.1f, 0.2f, 0.3f)}, {NiColor(0.4f, 0.5f, 0.6f)}, {NiColor(0.7f, 0.8f, 0.9f)}};
    maps.count = 3;
    ASSERT_TRUE(Gather(&maps));
    Capture();
    ASSERT_NE(Create(0), nullptr);
    m_spState->Update(nullptr, nullptr);
    const float* m0 = Registers(Bindings().diffuseLightmapMultiplier[0]);
    ASSERT_NE(m0, nullptr);
    EXPECT_FLOAT_EQ(m0[2], 0.3f);
    EXPECT_EQ(ChangedFloats(), 3u);
    EXPECT_FLOAT_EQ(DummyConstantSlot[0], 0.7f) << "the last entry's write lands in the sink";
}

// A provider reporting more light maps than a state has entries for is held to four.
TEST_F(LightingStateTest, AProvidersCountIsHeldToFourEntries)
{
    MakeShader(LightingShader::kHybrid);
    FixtureLightMaps maps;
    maps.count = 9;
    ASSERT_TRUE(Gather(&maps));
    Capture();
    ASSERT_NE(Create(0), nullptr);
    auto* misc = dynamic_cast<MiscLightingStateUpdater*>(m_spState.get());
    ASSERT_NE(misc, nullptr);
    EXPECT_EQ(misc->m_iMultiplierCount, 4);
    m_spState->Update(nullptr, nullptr);
    EXPECT_EQ(ChangedFloats(), 12u);
}

TEST_F(LightingStateTest, BlendedGeometryIsNotReplayedAfterAllWrites)
{
    MakeShader(LightingShader::kHybrid);
    auto* directional = Add(new NiDirectionalLight);
    directional->SetDiffuseColor(NiColor(0.25f, 0.5f, 0.75f));
    NiPointer<NiAlphaProperty> alpha = new NiAlphaProperty;
    alpha->SetAlphaBlending(true);
    m_spShape->AttachProperty(alpha);
    ASSERT_TRUE(Gather());
    Capture();
    ASSERT_NE(Create(25), nullptr);
    EXPECT_FALSE(m_spState->Update(nullptr, nullptr));
    const float* colour = Registers(Bindings().lights[0].colour);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour[1], 0.5f) << "written before the verdict";

    // Switching blending off takes effect without a new state.
    alpha->SetAlphaBlending(false);
    EXPECT_TRUE(m_spState->Update(nullptr, nullptr));
    alpha->SetAlphaBlending(true);
    EXPECT_FALSE(m_spState->Update(nullptr, nullptr));
}

// The state holds its own reference: the property may leave the geometry while the state lives.
TEST_F(LightingStateTest, TheAlphaPropertyOutlivesItsGeometrysRelease)
{
    MakeShader(LightingShader::kHybrid);
    auto* alpha = new NiAlphaProperty;
    alpha->SetAlphaBlending(true);
    m_spShape->AttachProperty(alpha);
    ASSERT_TRUE(Gather());
    Capture();
    ASSERT_NE(Create(0), nullptr);
    m_spShape->DetachAllProperties();
    m_spShape->UpdateProperties();
    EXPECT_FALSE(m_spState->Update(nullptr, nullptr));
}

TEST_F(LightingStateTest, WithoutAnAlphaPropertyTheGeometryIsReplayed)
{
    MakeShader(LightingShader::kHybrid);
    ASSERT_TRUE(Gather());
    Capture();
    ASSERT_NE(Create(0), nullptr);
    EXPECT_TRUE(m_spState->Update(nullptr, nullptr));
    EXPECT_EQ(ChangedFloats(), 0u);
}

} // namespace
} // namespace lightingstatetest
